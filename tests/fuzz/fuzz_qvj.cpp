// QVJ device transcoder over the device-object tree fed bytes from a client:
// decoded into events; answers written while produced are drawn up to a
// bound, and values to write are encoded back as the device pushes them.

#include "fuzz_harness.h"

#include "QT_UTILS/UTILS_ByteSource.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeAnswer.h"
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
}

DRX_FUZZ_TARGET
{
    static CLASS_QVJ_TRANSCODER_DEVICE *const Transcoder = [] {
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
    return 0;
}
