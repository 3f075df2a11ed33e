// QVJ device transcoder over the device-object tree fed bytes from a client:
// decoded into events; answers written while produced are drawn up to a
// bound, and values to write are encoded back as the device pushes them.

#include "fuzz_harness.h"

#include "QT_UTILS/UTILS_ByteSource.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeAnswer.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreePlanRun.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/VARSMANAGER_ClassQvjTranscoderDevice.h"

namespace
{
// What is drawn of one streamed answer: the whole tree answers with 100 MB,
// and a fetch of it walks every leaf for little text. A slice ends at its
// bytes or after its first steps (no time given): the same slices every run
// of an input, and a few of them reach every kind of step of the answer
// (forms opened, leaves, a slice resumed) without walking the whole tree.
int const AnswerBytes = 4 * 1024;
int const AnswerSlices = 4;
int const SliceBytes = 1024;
// Steps of a whole form's segment, written by the helper threads: the
// default (8192) has each input with a whole-tree get write a segment of
// about 75 KB on this thread and a few more on the helpers (80 ms an input
// under the sanitizers, against 1 ms for any other); segments this small
// take the same code (cuts, holes, the window ahead) for a slice's worth.
int const SegmentSteps = 64;
} // namespace

DRX_FUZZ_TARGET
{
    static CLASS_QVJ_TRANSCODER_DEVICE *const Transcoder = [] {
        CLASS_VARS_TREE_PLAN::SetSegmentSteps(SegmentSteps);
        auto *Made = new CLASS_QVJ_TRANSCODER_DEVICE(DrxFuzz::DeviceObjectTree(), CLASS_QVJ_TRANSCODER::TERM_MODE_EOT,
                                                     CLASS_QVJ_TRANSCODER::TERM_MODE_EOT);
        Made->SetStreamedAnswers(true);
        return Made;
    }();
    QByteArray const Bytes = DrxFuzz::Input(Data, Size);
    QString const Key = QStringLiteral("127.0.0.1_1");
    Transcoder->RegisterBufferKey(Key);
    QList<CLASS_VARS_TRANSCODER::T_EVT_INFO> Events;
    QByteArray Answer;
    if (Transcoder->NewDataReceived(Bytes, Answer, Key))
        while (Transcoder->Decode(Events, Answer, Key))
        {
        }
    Transcoder->DecodeFromString(QString::fromUtf8(Bytes), Events, Answer);
    for (CLASS_VARS_TRANSCODER::T_EVT_INFO const &Event : Events)
    {
        if (Event.Value.userType() == qMetaTypeId<T_UTILS_BYTE_SOURCE>())
        {
            T_UTILS_BYTE_SOURCE const Source = Event.Value.value<T_UTILS_BYTE_SOURCE>();
            if (auto *Tree = dynamic_cast<CLASS_VARS_TREE_ANSWER *>(Source.data()))
                Tree->SetSliceTime(0);
            QByteArray Out;
            for (int Slice = 0; Slice < AnswerSlices && Out.size() < AnswerBytes; ++Slice)
                if (Source->Produce(Out, SliceBytes))
                    break;
            continue;
        }
        if (Event.EvtType == CLASS_VARS_TRANSCODER::WRITE_IDX && Event.VarDesc != nullptr)
        {
            QByteArray Out;
            Transcoder->Encode(Event, Out);
        }
    }
    Transcoder->UnregisterBufferKey(Key);
    // A dropped answer's helpers end their segments on their own: waited for
    // here, so that an input's work (and its memory) ends with it, and the
    // next input neither shares the processors nor is taken for a leak.
    Events.clear();
    CLASS_VARS_TREE_PLAN_RUN::WaitIdle();
    return 0;
}
