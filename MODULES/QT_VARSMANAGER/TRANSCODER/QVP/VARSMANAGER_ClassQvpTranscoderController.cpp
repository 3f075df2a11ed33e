/*
 * Turns events into command bytes for a device and turns the device's response lines back into
 * events. Variables are indexed by response code, because that is what incoming lines carry, while
 * outgoing messages take the command code straight from the variable. Decode works on the
 * reception buffer of one peer, which must be registered and fed beforehand; DecodeFromString
 * takes its text directly and needs no buffer. Both hand the parsing to the base class with the
 * value expected after the code.
 */
#include "VARSMANAGER_ClassQvpTranscoderController.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

CLASS_QVP_TRANSCODER_CONTROLLER::CLASS_QVP_TRANSCODER_CONTROLLER(QList<QList<CLASS_VARS *> const *> const &Lists,
                                                                 T_TERM_MODE EncodeMode, T_TERM_MODE DecodeMode,
                                                                 bool ReadAllFlag, bool IeeeFloatFlag,
                                                                 bool BoolArrayAsListFlag)
    : CLASS_QVP_TRANSCODER(Lists, EncodeMode, DecodeMode, ReadAllFlag, IeeeFloatFlag, BoolArrayAsListFlag)
{
    // Virtual dispatch does not reach further derived classes from a constructor, so the call
    // names its class outright. The code table is thus started before the first Decode.
    CLASS_QVP_TRANSCODER_CONTROLLER::SetVarsTableList(Lists);
}

CLASS_QVP_TRANSCODER_CONTROLLER::~CLASS_QVP_TRANSCODER_CONTROLLER() = default;

void CLASS_QVP_TRANSCODER_CONTROLLER::SetVarsTableList(QList<QList<CLASS_VARS *> const *> const &Lists)
{
    IndexCodes(Lists, &CLASS_VARS::GetRespStr);
}

bool CLASS_QVP_TRANSCODER_CONTROLLER::Decode(QList<T_EVT_INFO> &Events, QByteArray &, QString const &Key)
{
    T_RECEPTION *Reception = BufferOf(Key);
    if (Reception == nullptr)
    {
        QvTracesLevelError(
            "MODULES/QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderController Decode() Line " +
                QString::number(__LINE__) + " Buffer key (" + Key +
                ") is not register inside NotTreatedBuffer for controller decoding!",
            TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    if (!CutNextMessage(*Reception))
        return false;
    // A new message is cut on each call and decoded without a slice limit, so nothing of the
    // previous one is resumed.
    T_ERRORCODE Error = NO_ERROR;
    DecodeCommands(Reception->Message, &Reception->Next, VALUE_AFTER_CODE, Events, &Error);
    // True means a message was consumed, even if a command in it failed; the events decoded before
    // the failure stay in Events.
    return true;
}

bool CLASS_QVP_TRANSCODER_CONTROLLER::DecodeFromString(QString const &Text, QList<T_EVT_INFO> &Events, QByteArray &)
{
    QByteArray const Message = MessageFromString(Text);
    if (Message.isEmpty())
        return false;
    T_ERRORCODE Error = NO_ERROR;
    int Next = 0;
    return DecodeCommands(Message, &Next, VALUE_AFTER_CODE, Events, &Error);
}

void CLASS_QVP_TRANSCODER_CONTROLLER::Encode(T_EVT_INFO const &Event, QByteArray &Out)
{
    Out.clear();
    if (Event.VarDesc == nullptr)
        return;
    // The base appends index and value first and the code follows, the order a device reads with
    // VALUE_BEFORE_CODE.
    CLASS_QVP_TRANSCODER::Encode(Event, Out);
    Out.append(Event.VarDesc->GetCmdStr().toUtf8());
    Out.append(EncodeTerm);
}
