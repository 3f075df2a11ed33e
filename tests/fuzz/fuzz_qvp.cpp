// QVP device transcoder fed bytes from a client: decoded into events, and
// every event on a variable encoded back as the device answers it.

#include "fuzz_harness.h"

#include "catalogue/external/CATALOGUE_ExternalLists.h"

#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice.h"

DRX_FUZZ_TARGET
{
    static CLASS_QVP_TRANSCODER_DEVICE *const Transcoder = [] {
        DrxFuzz::Catalogue();
        return new CLASS_QVP_TRANSCODER_DEVICE({&VAR_EXT_Desc_List}, CLASS_QVP_TRANSCODER::TERM_LF,
                                               CLASS_QVP_TRANSCODER::TERM_LF, false, true, false, false);
    }();
    QByteArray const Bytes = DrxFuzz::Input(Data, Size);
    QString const Key = QStringLiteral("127.0.0.1_1");
    Transcoder->RegisterBufferKey(Key);
    QList<CLASS_VARS_TRANSCODER::T_EVT_INFO> Events;
    QByteArray Answer;
    // As one reception, then as the two halves of two receptions.
    if (Transcoder->NewDataReceived(Bytes, Answer, Key))
        while (Transcoder->Decode(Events, Answer, Key))
        {
        }
    for (QByteArray const &Part : {Bytes.left(Bytes.size() / 2), Bytes.mid(Bytes.size() / 2)})
        if (Transcoder->NewDataReceived(Part, Answer, Key))
            while (Transcoder->Decode(Events, Answer, Key))
            {
            }
    Transcoder->DecodeFromString(QString::fromUtf8(Bytes), Events, Answer);
    for (CLASS_VARS_TRANSCODER::T_EVT_INFO const &Event : Events)
    {
        if (Event.VarDesc == nullptr)
            continue;
        QByteArray Out;
        Transcoder->Encode(Event, Out);
    }
    Transcoder->UnregisterBufferKey(Key);
    return 0;
}
