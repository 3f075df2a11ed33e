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
    CLASS_QVP_TRANSCODER_DEVICE::SetVarsTableList(Lists);
}

CLASS_QVP_TRANSCODER_DEVICE::~CLASS_QVP_TRANSCODER_DEVICE() = default;

void CLASS_QVP_TRANSCODER_DEVICE::SetVarsTableList(QList<QList<CLASS_VARS *> const *> const &Lists)
{
    IndexCodes(Lists, &CLASS_VARS::GetCmdStr);
}

void CLASS_QVP_TRANSCODER_DEVICE::SetVarsTableListInBackground(QList<QList<CLASS_VARS *>> const &Lists)
{
    IndexCodesInBackground(Lists, &CLASS_VARS::GetCmdStr);
}

bool CLASS_QVP_TRANSCODER_DEVICE::Decode(QList<T_EVT_INFO> &Events, QByteArray &Answer, QString const &Key)
{
    QByteArray *Buffer = BufferOf(Key);
    if (Buffer == nullptr)
    {
        QvTracesLevelError("MODULES/QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice Decode() Line " +
                               QString::number(__LINE__) + " Buffer key (" + Key +
                               ") is not register inside NotTreatedBuffer for device decoding!",
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    // One message at a time, in a block kept from one to the next.
    if (Message.capacity() == 0)
        Message.reserve(256);
    if (!CutNextMessage(*Buffer, Message))
        return false;
    T_ERRORCODE Error = NO_ERROR;
    if (!DecodeCommands(Message, VALUE_BEFORE_CODE, Events, &Error) && Error != NO_ERROR && !SilentError)
        Answer.append(GetErrorStringFromErrorCode(Error).toUtf8());
    return true;
}

bool CLASS_QVP_TRANSCODER_DEVICE::DecodeFromString(QString const &Text, QList<T_EVT_INFO> &Events, QByteArray &Answer)
{
    QByteArray Text8 = MessageFromString(Text);
    if (Text8.isEmpty())
        return false;
    T_ERRORCODE Error = NO_ERROR;
    if (DecodeCommands(Text8, VALUE_BEFORE_CODE, Events, &Error))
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
    UTILS_AppendUtf8(Out, Event.VarDesc->GetRespStr());
    CLASS_QVP_TRANSCODER::Encode(Event, Out);
    Out.append(EncodeTerm);
}
