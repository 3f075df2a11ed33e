#include "VARSMANAGER_ClassQvpTranscoderDevice.h"

#include "QT_TRACES/TRACES_Interface.h"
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

bool CLASS_QVP_TRANSCODER_DEVICE::ExtractVarCommand(QByteArray const &Message, T_EVT_INFO &Event, int *Consumed,
                                                    T_ERRORCODE *Error) const
{
    *Error = E10;
    int Start = 0;
    int Stop = 0;
    if (!SearchForCommandStartAndStop(Message, 0, Message.size() - 1, &Start, &Stop))
        return false;
    CLASS_VARS *Var = nullptr;
    int Last = 0;
    QByteArray const Token = Message.mid(Start, Stop - Start + 1);
    if (!DecodeAndGetVarDesc(Token, Token.size(), &Var, &Last))
        return false;
    int const CodeLength = Last + 1;
    int LinearIndex = 0;
    QVariant Value;
    T_EVT_TYPE Type = READ_IDX;
    int End = 0;
    if (!DecodeAndGetIndexAndValue(Var, Message, 0, Start, &LinearIndex, &Value, &Type, Error, &End))
        return false;
    Event.EvtType = Type;
    Event.VarDesc = Var;
    Event.LinearIndex = LinearIndex;
    Event.Value = Type == WRITE_IDX ? Value : QVariant();
    *Consumed = End + CodeLength;
    return true;
}

bool CLASS_QVP_TRANSCODER_DEVICE::DecodeMessage(QByteArray Message, QList<T_EVT_INFO> &Events, T_ERRORCODE *Error) const
{
    while (!Message.isEmpty())
    {
        Events.append(T_EVT_INFO());
        int Consumed = 0;
        if (!ExtractVarCommand(Message, Events.last(), &Consumed, Error))
        {
            Events.removeLast();
            return false;
        }
        Message.remove(0, Consumed);
    }
    return true;
}

bool CLASS_QVP_TRANSCODER_DEVICE::Decode(QList<T_EVT_INFO> &Events, QByteArray &Answer, QString const &Key)
{
    QByteArray *Buffer = NotTreatedBuffer.value(Key, nullptr);
    if (Buffer == nullptr)
    {
        QvTracesLevelError("MODULES/QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice Decode() Line " +
                               QString::number(__LINE__) + " Buffer key (" + Key +
                               ") is not register inside NotTreatedBuffer for device decoding!",
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    QByteArray Message;
    if (!CutNextMessage(*Buffer, Message))
        return false;
    T_ERRORCODE Error = NO_ERROR;
    if (!DecodeMessage(Message, Events, &Error) && Error != NO_ERROR && !SilentError)
        Answer.append(GetErrorStringFromErrorCode(Error).toUtf8());
    return true;
}

bool CLASS_QVP_TRANSCODER_DEVICE::DecodeFromString(QString const &Text, QList<T_EVT_INFO> &Events, QByteArray &Answer)
{
    QByteArray const Message = MessageFromString(Text);
    if (Message.isEmpty())
        return false;
    T_ERRORCODE Error = NO_ERROR;
    if (DecodeMessage(Message, Events, &Error))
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
    Out.append(Event.VarDesc->GetRespStr().toUtf8());
    CLASS_QVP_TRANSCODER::Encode(Event, Out);
    Out.append(EncodeTerm);
}
