// QVB transcoder fed bytes from a client, with and without its checksums:
// decoded into events, and every event on a variable encoded back.

#include "fuzz_harness.h"

#include "catalogue/external/CATALOGUE_ExternalLists.h"

#include "QT_VARSMANAGER/TRANSCODER/QVB/VARSMANAGER_ClassQvbTranscoder.h"

// Two transcoders are built on the first input and kept for the process, so each input registers
// its buffer key before feeding bytes and unregisters it once the events are encoded. Both get the
// same bytes, each with its own event list.
DRX_FUZZ_TARGET
{
    static CLASS_QVB_TRANSCODER *const Transcoders[2] = {
        [] {
            // Elements of a braced list are initialised left to right, so this call, made in the
            // first, comes before either constructor receives the variable list.
            DrxFuzz::Catalogue();
            return new CLASS_QVB_TRANSCODER({&VAR_EXT_Desc_List}, false, true, false, true);
        }(),
        new CLASS_QVB_TRANSCODER({&VAR_EXT_Desc_List}, false, true, true, false)};
    QByteArray const Bytes = DrxFuzz::Input(Data, Size);
    QString const Key = QStringLiteral("127.0.0.1_1");
    for (CLASS_QVB_TRANSCODER *Transcoder : Transcoders)
    {
        Transcoder->RegisterBufferKey(Key);
        QList<CLASS_VARS_TRANSCODER::T_EVT_INFO> Events;
        QByteArray Answer;
        if (Transcoder->NewDataReceived(Bytes, Answer, Key))
            while (Transcoder->Decode(Events, Answer, Key))
            {
            }
        for (CLASS_VARS_TRANSCODER::T_EVT_INFO const &Event : Events)
        {
            if (Event.VarDesc == nullptr)
                continue;
            QByteArray Out;
            Transcoder->Encode(Event, Out);
        }
        Transcoder->UnregisterBufferKey(Key);
    }
    return 0;
}
