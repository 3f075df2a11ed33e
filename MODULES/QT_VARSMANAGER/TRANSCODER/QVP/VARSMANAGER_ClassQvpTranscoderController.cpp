#include "VARSMANAGER_ClassQvpTranscoderController.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

CLASS_QVP_TRANSCODER_CONTROLLER::CLASS_QVP_TRANSCODER_CONTROLLER(QList<QList<CLASS_VARS *> const *> const &Lists,
                                                                 T_TERM_MODE EncodeMode, T_TERM_MODE DecodeMode,
                                                                 bool ReadAllFlag, bool IeeeFloatFlag,
                                                                 bool BoolArrayAsListFlag)
    : CLASS_QVP_TRANSCODER(Lists, EncodeMode, DecodeMode, ReadAllFlag, IeeeFloatFlag, BoolArrayAsListFlag)
{
    CLASS_QVP_TRANSCODER_CONTROLLER::SetVarsTableList(Lists);
}

CLASS_QVP_TRANSCODER_CONTROLLER::~CLASS_QVP_TRANSCODER_CONTROLLER() = default;

void CLASS_QVP_TRANSCODER_CONTROLLER::SetVarsTableList(QList<QList<CLASS_VARS *> const *> const &Lists)
{
    IndexCodes(Lists, &CLASS_VARS::GetRespStr);
}

bool CLASS_QVP_TRANSCODER_CONTROLLER::ExtractVarCommand(QByteArray const &Message, T_EVT_INFO &Event, int *Consumed,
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
    // The response code stands at the start of a device line.
    int const CodeLength = Last + 1;
    int LinearIndex = 0;
    QVariant Value;
    T_EVT_TYPE Type = READ_IDX;
    int End = 0;
    if (!DecodeAndGetIndexAndValue(Var, Message, CodeLength, Message.size() - CodeLength, &LinearIndex, &Value, &Type,
                                   Error, &End))
        return false;
    Event.EvtType = Type;
    Event.VarDesc = Var;
    Event.LinearIndex = LinearIndex;
    Event.Value = Type == WRITE_IDX ? Value : QVariant();
    *Consumed = End;
    return true;
}

bool CLASS_QVP_TRANSCODER_CONTROLLER::DecodeMessage(QByteArray Message, QList<T_EVT_INFO> &Events) const
{
    while (!Message.isEmpty())
    {
        Events.append(T_EVT_INFO());
        int Consumed = 0;
        T_ERRORCODE Error = NO_ERROR;
        if (!ExtractVarCommand(Message, Events.last(), &Consumed, &Error) || Consumed <= 0)
        {
            Events.removeLast();
            return false;
        }
        Message.remove(0, Consumed);
    }
    return true;
}

bool CLASS_QVP_TRANSCODER_CONTROLLER::Decode(QList<T_EVT_INFO> &Events, QByteArray &, QString const &Key)
{
    QByteArray *Buffer = NotTreatedBuffer.value(Key, nullptr);
    if (Buffer == nullptr)
    {
        QvTracesLevelError(
            "MODULES/QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderController Decode() Line " +
                QString::number(__LINE__) + " Buffer key (" + Key +
                ") is not register inside NotTreatedBuffer for controller decoding!",
            TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    QByteArray Message;
    if (!CutNextMessage(*Buffer, Message))
        return false;
    DecodeMessage(Message, Events);
    return true;
}

bool CLASS_QVP_TRANSCODER_CONTROLLER::DecodeFromString(QString const &Text, QList<T_EVT_INFO> &Events, QByteArray &)
{
    QByteArray const Message = MessageFromString(Text);
    if (Message.isEmpty())
        return false;
    return DecodeMessage(Message, Events);
}

void CLASS_QVP_TRANSCODER_CONTROLLER::Encode(T_EVT_INFO const &Event, QByteArray &Out)
{
    Out.clear();
    if (Event.VarDesc == nullptr)
        return;
    CLASS_QVP_TRANSCODER::Encode(Event, Out);
    Out.append(Event.VarDesc->GetCmdStr().toUtf8());
    Out.append(EncodeTerm);
}
