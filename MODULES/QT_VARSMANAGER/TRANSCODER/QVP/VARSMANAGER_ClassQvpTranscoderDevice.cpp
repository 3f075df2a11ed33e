/*
 * Turns client commands into events and variable values into response lines. Incoming text is
 * matched against command codes, with index and value standing before the code; outgoing lines
 * start with the response code. Decode may need several calls for one message, the position being
 * kept in the peer's reception buffer between them, so the caller repeats it until it returns
 * false. Protocol errors are appended to the answer unless SilentError is set.
 */
#include "VARSMANAGER_ClassQvpTranscoderDevice.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_JsonText.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

CLASS_QVP_TRANSCODER_DEVICE::CLASS_QVP_TRANSCODER_DEVICE(QList<QList<CLASS_VARS *> const *> const &Lists,
                                                         T_TERM_MODE EncodeMode, T_TERM_MODE DecodeMode,
                                                         bool ReadAllFlag, bool IeeeFloatFlag, bool BoolArrayAsListFlag,
                                                         bool SilentErrorFlag)
    : CLASS_QVP_TRANSCODER(Lists, EncodeMode, DecodeMode, ReadAllFlag, IeeeFloatFlag, BoolArrayAsListFlag),
      SilentError(SilentErrorFlag)
{
    // Named with its class because a constructor does not dispatch to a further derived override.
    CLASS_QVP_TRANSCODER_DEVICE::SetVarsTableList(Lists);
}

CLASS_QVP_TRANSCODER_DEVICE::~CLASS_QVP_TRANSCODER_DEVICE() = default;

void CLASS_QVP_TRANSCODER_DEVICE::SetVarsTableList(QList<QList<CLASS_VARS *> const *> const &Lists)
{
    IndexCodes(Lists, &CLASS_VARS::GetCmdStr);
}

bool CLASS_QVP_TRANSCODER_DEVICE::Decode(QList<T_EVT_INFO> &Events, QByteArray &Answer, QString const &Key)
{
    T_RECEPTION *Reception = BufferOf(Key);
    if (Reception == nullptr)
    {
        QvTracesLevelError("MODULES/QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice Decode() Line " +
                               QString::number(__LINE__) + " Buffer key (" + Key +
                               ") is not register inside NotTreatedBuffer for device decoding!",
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    // A long message is decoded a slice of its commands a call: the caller
    // may stop between two and go on later.
    if (!Reception->InMessage() && !CutNextMessage(*Reception))
        return false;
    // A message of 600 commands takes three calls, of 256, 256 and 88. InMessage() holds after the
    // first two, so no new message is cut until the third has moved Next to the end.
    T_ERRORCODE Error = NO_ERROR;
    // A failing command moves Next to the end of the message: the commands behind it are given up
    // and at most one error is answered per message.
    if (!DecodeCommands(Reception->Message, &Reception->Next, VALUE_BEFORE_CODE, Events, &Error, DECODE_SLICE) &&
        Error != NO_ERROR && !SilentError)
        Answer.append(GetErrorStringFromErrorCode(Error).toUtf8());
    return true;
}

bool CLASS_QVP_TRANSCODER_DEVICE::DecodeFromString(QString const &Text, QList<T_EVT_INFO> &Events, QByteArray &Answer)
{
    QByteArray const Text8 = MessageFromString(Text);
    if (Text8.isEmpty())
        return false;
    T_ERRORCODE Error = NO_ERROR;
    int Next = 0;
    // No slice limit here, since Next is local and could not be resumed by a later call. On
    // failure the events decoded before the bad command remain in Events although false is
    // returned.
    if (DecodeCommands(Text8, &Next, VALUE_BEFORE_CODE, Events, &Error))
        return true;
    if (Error != NO_ERROR && !SilentError)
        Answer.append(GetErrorString(Error).toUtf8());
    return false;
}

void CLASS_QVP_TRANSCODER_DEVICE::Encode(T_EVT_INFO const &Event, QByteArray &Out)
{
    Out.clear();
    if (Event.VarDesc == nullptr)
        return;
    // Room for most messages at once.
    Out.reserve(64);
    // The code goes first and the base then appends index and value, the order the controller
    // reads with VALUE_AFTER_CODE.
    UTILS_AppendUtf8(Out, Event.VarDesc->GetRespStr());
    CLASS_QVP_TRANSCODER::Encode(Event, Out);
    Out.append(EncodeTerm);
}
