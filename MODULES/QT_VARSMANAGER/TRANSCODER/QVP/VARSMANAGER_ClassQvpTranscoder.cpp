#include "VARSMANAGER_ClassQvpTranscoder.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_JsonText.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsForms.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <QBitArray>
#include <QTextCodec>

#include <cstring>
#include <limits>

namespace
{
char const *const SOURCE_PATH = "MODULES/QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoder";

void TraceError(char const *Function, int Line, QString const &Message)
{
    QvTracesLevelError(QString::fromLatin1(SOURCE_PATH) + " " + QString::fromLatin1(Function) + "() Line " +
                           QString::number(Line) + " " + Message,
                       TRACES_MESSAGE_TYPE_MESSAGE);
}

void TraceDecodeError(char const *Function, int Line, QByteArray const &Buffer, int Start, int Length)
{
    TraceError(Function, Line,
               "Decode Error - dataBuffer.size()=" + QString::number(Buffer.size()) +
                   " startIndex=" + QString::number(Start) + " bufferSize=" + QString::number(Length));
}

bool OutOfBuffer(QByteArray const &Buffer, int Start, int Length)
{
    return Length <= 0 || Start < 0 || static_cast<qint64>(Start) + Length > Buffer.size();
}

// A number over Length bytes from Start: read by Prefixed after its prefix
// character, else by Plain; a range outside the buffer is traced under Function.
template <typename NUMBER>
bool DecodeNumberData(char const *Function, int Line, QByteArray const &Buffer, int Start, int Length, int *End,
                      QVariant *Value, CLASS_QVP_TRANSCODER::T_ERRORCODE *Error, bool (*IsPrefix)(char),
                      bool (*Prefixed)(QByteArray const &, int *, int, NUMBER *),
                      bool (*Plain)(QByteArray const &, int *, int, NUMBER *))
{
    if (OutOfBuffer(Buffer, Start, Length))
    {
        TraceDecodeError(Function, Line, Buffer, Start, Length);
        *Error = CLASS_QVP_TRANSCODER::E10;
        return false;
    }
    NUMBER Number = 0;
    bool const WithPrefix = IsPrefix(Buffer.at(Start));
    *End = WithPrefix ? Start + 1 : Start;
    if (!(WithPrefix ? Prefixed : Plain)(Buffer, End, Start + Length, &Number))
    {
        *Error = CLASS_QVP_TRANSCODER::E13;
        return false;
    }
    *Value = QVariant(Number);
    return true;
}

int LengthUpToNul(char const *Data, int Size)
{
    void const *Zero = std::memchr(Data, 0, static_cast<size_t>(Size));
    return Zero != nullptr ? static_cast<int>(static_cast<char const *>(Zero) - Data) : Size;
}

// A client's text: UTF-8 where it is valid UTF-8, else Latin-1, the form the
// device writes its strings in (control software that decodes Latin-1 sends
// those bytes back). Valid UTF-8 reads as it always has.
QString ClientText(char const *Data, int Size)
{
    for (int I = 0; I < Size; ++I)
        if (static_cast<unsigned char>(Data[I]) >= 0x80)
        {
            static QTextCodec const *const Utf8 = QTextCodec::codecForMib(106);
            QTextCodec::ConverterState State(QTextCodec::IgnoreHeader);
            Utf8->toUnicode(Data + I, Size - I, &State);
            if (State.invalidChars != 0 || State.remainingChars != 0)
                return QString::fromLatin1(Data, Size);
            return QString::fromUtf8(Data, Size);
        }
    return QString::fromLatin1(Data, Size);
}

QString ClientTextUpToNul(char const *Data, int Size)
{
    return ClientText(Data, LengthUpToNul(Data, Size));
}

// The variable of the code that the UTF-8 text up to a NUL spells; ASCII
// text (every code) is looked up as it is.
CLASS_VARS *FindCode(CLASS_VARS_KEY_TABLE const &Codes, char const *Data, int Size)
{
    int const Length = LengthUpToNul(Data, Size);
    for (int I = 0; I < Length; ++I)
        if (static_cast<unsigned char>(Data[I]) >= 0x80)
            return Codes.value(QString::fromUtf8(Data, Length));
    return Codes.value(QLatin1String(Data, Length));
}

// Collects the characters of a number (shared frame of the six readers).
// Returns false when the first character or a later one (before a "," or the
// end) lies outside the reader's set.
template <typename IN_SET>
bool CollectNumber(QByteArray const &Buffer, int *Pos, int End, IN_SET InSet, QByteArray &Text)
{
    if (*Pos >= End || *Pos >= Buffer.size())
        return false;
    if (End > Buffer.size())
        End = Buffer.size();
    char C = Buffer.at(*Pos);
    for (;;)
    {
        if (!InSet(C))
            return false;
        Text.append(C);
        ++*Pos;
        if (*Pos >= End)
            return true;
        C = Buffer.at(*Pos);
        if (CLASS_QVP_TRANSCODER::CharIsIndexDelimiter(C))
            return true;
    }
}

bool IsDecimalChar(char C)
{
    return CLASS_QVP_TRANSCODER::CharIsNumeric(C);
}

bool IsHexChar(char C)
{
    return CLASS_QVP_TRANSCODER::CharIsNumeric(C) || CLASS_QVP_TRANSCODER::CharIsHexadecimal(C);
}

bool IsSignedDecimalChar(char C)
{
    return IsDecimalChar(C) || CLASS_QVP_TRANSCODER::CharIsSignedSeparator(C);
}

bool IsSignedHexChar(char C)
{
    return IsHexChar(C) || CLASS_QVP_TRANSCODER::CharIsSignedSeparator(C);
}

bool IsFloatChar(char C)
{
    return IsDecimalChar(C) || CLASS_QVP_TRANSCODER::CharIsFloatSeparator(C);
}

bool ToUnsigned(QByteArray const &Text, int Base, unsigned int *Result)
{
    bool Ok = false;
    qulonglong const Value = Text.toULongLong(&Ok, Base);
    if (!Ok || Value > std::numeric_limits<unsigned int>::max())
        return false;
    *Result = static_cast<unsigned int>(Value);
    return true;
}

bool ToSigned(QByteArray const &Text, int Base, int *Result)
{
    // "-" only as first character.
    if (Text.lastIndexOf('-') > 0)
        return false;
    bool Ok = false;
    qlonglong const Value = Text.toLongLong(&Ok, Base);
    if (!Ok || Value < std::numeric_limits<int>::min() || Value > std::numeric_limits<int>::max())
        return false;
    *Result = static_cast<int>(Value);
    return true;
}

// The text in Latin-1 (a character above U+00FF as one "?"), with a
// backslash before every backslash and quotation mark.
void AppendEscapedText(QString const &Text, QByteArray &Out)
{
    for (int I = 0; I < Text.size(); ++I)
    {
        QChar const Char = Text.at(I);
        if (Char.isHighSurrogate() && I + 1 < Text.size() && Text.at(I + 1).isLowSurrogate())
            ++I;
        char C = Char.unicode() > 0xFF ? '?' : char(Char.unicode());
        if (C == '\\' || C == '"')
            Out.append('\\');
        // Line controls would cut the peer's stream; they never leave.
        if (C == '\r' || C == '\n' || C == '\0')
            C = '?';
        Out.append(C);
    }
}

QByteArray FloatText(float Value)
{
    QString Text = QString::number(static_cast<double>(Value), 'g', 6);
    if (Text.contains(QLatin1Char('e')))
        Text = QString::number(static_cast<double>(Value), 'f', 6).remove(QStringLiteral(".000000"));
    return Text.toLatin1();
}

// Splits the inside of a bracketed structure at the ";" of its own level,
// outside quoted text and nested brackets.
QList<QByteArray> SplitMembers(QByteArray const &Inner)
{
    QList<QByteArray> Parts;
    int Depth = 0;
    bool Quoted = false;
    int From = 0;
    for (int I = 0; I < Inner.size(); ++I)
    {
        char const C = Inner.at(I);
        if (Quoted)
        {
            if (C == '\\')
                ++I;
            else if (C == '"')
                Quoted = false;
            continue;
        }
        if (C == '"')
            Quoted = true;
        else if (C == '[')
            ++Depth;
        else if (C == ']')
            --Depth;
        else if (C == ';' && Depth == 0)
        {
            Parts.append(Inner.mid(From, I - From));
            From = I + 1;
        }
    }
    Parts.append(Inner.mid(From));
    return Parts;
}

typedef CLASS_QVP_TRANSCODER QVP;

// The value text of a command, read with the protocol's readers.
class T_VALUE_TEXT final : public CLASS_VARS_QVP_READER
{
public:
    T_VALUE_TEXT(QByteArray const &Buffer, int Start, int Length, int *End, QVP::T_ERRORCODE *Error)
        : Buffer(Buffer), Start(Start), Length(Length), End(End), Error(Error)
    {
    }
    bool Unsigned(QVariant *Value) override { return QVP::DecodeDecimalData(Buffer, Start, Length, End, Value, Error); }
    bool Signed(QVariant *Value) override
    {
        return QVP::DecodeSignedDecimalData(Buffer, Start, Length, End, Value, Error);
    }
    bool Float(QVariant *Value) override { return QVP::DecodeFloatData(Buffer, Start, Length, End, Value, Error); }
    bool String(QVariant *Value) override { return QVP::DecodeStringData(Buffer, Start, Length, End, Value, Error); }
    bool List(int ElementType, QVariant *Value) override
    {
        return QVP::DecodeArrayData(Buffer, static_cast<QMetaType::Type>(ElementType), Start, Length, End, Value,
                                    Error);
    }
    bool Bitfield(CLASS_VARS_ENUM const &Enum, QVariant *Value) override
    {
        return QVP::DecodeBitfieldData(Enum, Buffer, Start, Length, End, Value, Error);
    }
    bool StringList(QVariant *Value) override
    {
        return QVP::DecodeArrayString(Buffer, Start, Length, End, Value, Error);
    }
    bool Struct(QList<QVariant> const &Template, QVariant *Value) override
    {
        return QVP::DecodeStructData(Buffer, Start, Length, End, Value, Template, Error);
    }

private:
    QByteArray const &Buffer;
    int Start;
    int Length;
    int *End;
    QVP::T_ERRORCODE *Error;
};

// The value text of an answer, written after its indexes.
class T_VALUE_OUT final : public CLASS_VARS_QVP_WRITER
{
public:
    T_VALUE_OUT(QByteArray &Out, bool IeeeFloat, bool BitsAsList) : Out(Out), IeeeFloat(IeeeFloat), AsList(BitsAsList)
    {
    }
    void Unsigned(quint32 Value) override { UTILS_AppendDecimal(Out, Value); }
    void Signed(qint32 Value) override { UTILS_AppendDecimal(Out, Value); }
    void Float(float Value) override
    {
        if (IeeeFloat)
        {
            quint32 Bits;
            std::memcpy(&Bits, &Value, sizeof(Bits));
            Out.append('i');
            Out.append(QByteArray::number(Bits, 16).rightJustified(8, '0'));
        }
        else
            Out.append(FloatText(Value));
    }
    void String(QString const &Value) override
    {
        Out.append('"');
        AppendEscapedText(Value, Out);
        Out.append('"');
    }
    void Bits(QBitArray const &Value) override
    {
        Bracketed(Value.size(), [&Value](QByteArray &To, int I) { To.append(Value.testBit(I) ? '1' : '0'); });
    }
    void Bytes(QByteArray const &Value) override
    {
        Bracketed(Value.size(),
                  [&Value](QByteArray &To, int I) { To.append(QByteArray::number(static_cast<quint8>(Value.at(I)))); });
    }
    void List(QList<QVariant> const &Value) override { Out.append(QVP::EncodeListData(Value)); }
    bool BitsAsList() const override { return AsList; }

private:
    // "[", Count elements separated by ";", "]".
    template <typename ELEMENT> void Bracketed(int Count, ELEMENT Element)
    {
        Out.append('[');
        for (int I = 0; I < Count; ++I)
        {
            if (I > 0)
                Out.append(';');
            Element(Out, I);
        }
        Out.append(']');
    }

    QByteArray &Out;
    bool IeeeFloat;
    bool AsList;
};
} // namespace

CLASS_QVP_TRANSCODER::CLASS_QVP_TRANSCODER(QList<QList<CLASS_VARS *> const *> const &, T_TERM_MODE EncodeMode,
                                           T_TERM_MODE DecodeMode, bool ReadAllFlag, bool IeeeFloatFlag,
                                           bool BoolArrayAsListFlag)
    : EncodeTerm(GetTermModeByteArrayFromTermMode(EncodeMode)),
      DecodeTerm(GetTermModeByteArrayFromTermMode(DecodeMode)), ReadAll(ReadAllFlag), IeeeFloat(IeeeFloatFlag),
      BoolArrayAsList(BoolArrayAsListFlag)
{
}

CLASS_QVP_TRANSCODER::~CLASS_QVP_TRANSCODER()
{
    qDeleteAll(NotTreatedBuffer);
    NotTreatedBuffer.clear();
}

void CLASS_QVP_TRANSCODER::IndexCodes(QList<QList<CLASS_VARS *> const *> const &Lists, T_CODE_OF CodeOf)
{
    CodeTable = CLASS_VARS_KEY_TABLE::FromLists(Lists, CodeOf);
}

QByteArray CLASS_QVP_TRANSCODER::GetTermModeByteArrayFromTermMode(T_TERM_MODE Mode) const
{
    switch (Mode)
    {
    case TERM_LF:
        return QByteArray("\n", 1);
    case TERM_NUL:
        return QByteArray("\0", 1);
    case TERM_LF_NUL:
        return QByteArray("\n\0", 2);
    case TERM_CR_LF:
    default:
        return QByteArray("\r\n", 2);
    }
}

// ---------------------------------------------------------------------------
// Reception buffers

bool CLASS_QVP_TRANSCODER::NewDataReceived(QByteArray const &Data, QByteArray &Answer, QString const &Key)
{
    if (Data.isEmpty())
        return true;
    T_RECEPTION *Reception = BufferOf(Key);
    if (Reception == nullptr)
    {
        TraceError("NewDataReceived", __LINE__, "Buffer key (" + Key + ") is not register inside NotTreatedBuffer!");
        return false;
    }
    QByteArray &Buffer = Reception->Bytes;
    // What was cut out already goes before more comes.
    Buffer.remove(0, Reception->Read);
    Reception->Read = 0;
    int const Term = DecodeTerm.size();
    QByteArray const *In = &Data;
    QByteArray Rest;
    if (Reception->Dropping)
    {
        // The rest of a refused line goes up to its terminator, which may
        // have begun in the bytes before.
        QByteArray const Joined = Reception->DropTail + Data;
        int const End = Joined.indexOf(DecodeTerm);
        if (End < 0)
        {
            Reception->DropTail = Joined.right(Term - 1);
            return true;
        }
        Reception->Dropping = false;
        Reception->DropTail.clear();
        Rest = Joined.mid(End + Term);
        In = &Rest;
    }
    // Where the line that is not ended yet starts.
    int const Last = Buffer.isEmpty() ? -1 : Buffer.lastIndexOf(DecodeTerm);
    int const Open = Last < 0 ? 0 : Last + Term;
    Buffer.append(*In);
    // A line longer than the cap is refused whole, one E10 a line: the kept
    // lines move over the refused ones.
    int Kept = Open;
    int From = Open;
    while (From < Buffer.size())
    {
        int const End = Buffer.indexOf(DecodeTerm, From);
        int const Next = End < 0 ? Buffer.size() : End + Term;
        if ((End < 0 ? Buffer.size() : End) - From > RECEPTION_CAP)
        {
            if (!Answer.isEmpty())
                Answer.append(EncodeTerm);
            Answer.append(GetErrorStringFromErrorCode(E10).toUtf8());
            if (End < 0)
            {
                Reception->Dropping = true;
                Reception->DropTail = Buffer.right(Term - 1);
            }
            From = Next;
            continue;
        }
        if (Kept != From)
            std::memmove(Buffer.data() + Kept, Buffer.constData() + From, size_t(Next - From));
        Kept += Next - From;
        From = Next;
    }
    Buffer.resize(Kept);
    return true;
}

bool CLASS_QVP_TRANSCODER::IsDataRemaining()
{
    return !NotTreatedBuffer.isEmpty();
}

CLASS_QVP_TRANSCODER::T_RECEPTION *CLASS_QVP_TRANSCODER::BufferOf(QString const &Key)
{
    // The key of the last reception again (the same text): no hashing.
    return LastBuffer.Find(NotTreatedBuffer, Key);
}

void CLASS_QVP_TRANSCODER::RegisterBufferKey(QString const &Key)
{
    LastBuffer.Forget();
    T_RECEPTION *Reception = new T_RECEPTION;
    Reception->Bytes.reserve(RECEPTION_CAP);
    Reception->Message.reserve(256);
    delete NotTreatedBuffer.value(Key, nullptr);
    NotTreatedBuffer.insert(Key, Reception);
}

void CLASS_QVP_TRANSCODER::UnregisterBufferKey(QString const &Key)
{
    LastBuffer.Forget();
    delete NotTreatedBuffer.take(Key);
}

bool CLASS_QVP_TRANSCODER::CutNextMessage(T_RECEPTION &Reception) const
{
    int const Term = DecodeTerm.size();
    if (Term == 0)
        return false;
    QByteArray &Buffer = Reception.Bytes;
    auto const Find = [&](int From) {
        if (Term > 1)
            return Buffer.indexOf(DecodeTerm, From);
        void const *At = std::memchr(Buffer.constData() + From, DecodeTerm.at(0), size_t(Buffer.size() - From));
        return At != nullptr ? int(static_cast<char const *>(At) - Buffer.constData()) : -1;
    };
    // Empty lines are skipped.
    int Skipped = Reception.Read;
    int Pos = Find(Skipped);
    while (Pos == Skipped)
    {
        Skipped += Term;
        Pos = Find(Skipped);
    }
    // The bytes read are left where they are (no move of the rest for each
    // message); they go once all are read, or when more come.
    auto const Consume = [&Reception, &Buffer](int Read) {
        Reception.Read = Read;
        if (Read == Buffer.size())
        {
            Buffer.resize(0);
            Reception.Read = 0;
        }
    };
    if (Pos < 0)
    {
        Consume(Skipped);
        return false;
    }
    // Into the room the message already has.
    Reception.Message.resize(Pos - Skipped);
    std::memcpy(Reception.Message.data(), Buffer.constData() + Skipped, size_t(Pos - Skipped));
    Reception.Next = 0;
    Consume(Pos + Term);
    return true;
}

QByteArray CLASS_QVP_TRANSCODER::MessageFromString(QString const &Text) const
{
    int const Zero = DecodeTerm.indexOf('\0');
    QString const Term = QString::fromLatin1(DecodeTerm.constData(), Zero < 0 ? DecodeTerm.size() : Zero);
    QString Stripped = Text;
    if (!Term.isEmpty())
        Stripped.remove(Term, Qt::CaseSensitive);
    return Stripped.toUtf8();
}

// ---------------------------------------------------------------------------
// Error texts and character classes

QString CLASS_QVP_TRANSCODER::GetErrorStringFromErrorCode(T_ERRORCODE Code) const
{
    switch (static_cast<int>(Code))
    {
    case E10:
        return QStringLiteral("E10");
    case E11:
        return QStringLiteral("E11");
    case E12:
        return QStringLiteral("E12");
    case E13:
        return QStringLiteral("E13");
    default:
        return QStringLiteral("NO_ERROR");
    }
}

QString CLASS_QVP_TRANSCODER::GetErrorString(T_ERRORCODE Code) const
{
    return GetErrorStringFromErrorCode(Code) + QString::fromLatin1(EncodeTerm.constData(), EncodeTerm.size());
}

bool CLASS_QVP_TRANSCODER::CharIsFirstCmdChar(char C)
{
    if (!CharIsPrintable(C) || CharIsNumeric(C) || CharIsHexadecimal(C) || CharIsHexaPrefix(C) ||
        CharIsIeeeFloatPrefix(C) || CharIsStringSeparator(C))
        return false;
    return C != ',' && C != '-' && C != '.' && C != ';' && C != '[' && C != ']';
}

bool CLASS_QVP_TRANSCODER::CharIsClassicCmdChar(char C)
{
    return CharIsPrintable(C) && !CharIsNumeric(C) && C != ',';
}

// ---------------------------------------------------------------------------
// Commands

bool CLASS_QVP_TRANSCODER::SearchForCommandStartAndStop(QByteArray const &Message, int First, int Last, int *Start,
                                                        int *Stop) const
{
    return FindCommandToken(Message, First, Last, std::numeric_limits<int>::max(), Start, Stop);
}

bool CLASS_QVP_TRANSCODER::FindCommandToken(QByteArray const &Message, int First, int Last, int Longest, int *Start,
                                            int *Stop)
{
    if (First > Last)
        return false;
    if (First < 0)
        First = 0;
    if (Last >= Message.size())
        Last = Message.size() - 1;
    bool Quoted = false;
    for (int I = First; I <= Last; ++I)
    {
        char const C = Message.at(I);
        if (Quoted)
        {
            if (CharIsStringSeparator(C))
            {
                int Backslashes = 0;
                for (int J = I - 1; J >= First && Message.at(J) == '\\'; --J)
                    ++Backslashes;
                if (Backslashes % 2 == 0)
                    Quoted = false;
            }
            continue;
        }
        if (CharIsStringSeparator(C))
        {
            Quoted = true;
            continue;
        }
        if (CharIsFirstCmdChar(C))
        {
            int End = I;
            while (End + 1 <= Last && End + 1 - I < Longest)
            {
                char const Next = Message.at(End + 1);
                if (!CharIsPrintable(Next) || CharIsIndexDelimiter(Next) || CharIsNumeric(Next))
                    break;
                ++End;
            }
            *Start = I;
            *Stop = End;
            return true;
        }
    }
    return false;
}

bool CLASS_QVP_TRANSCODER::DecodeAndGetVarDesc(QByteArray const &Token, int Length, CLASS_VARS **VarDesc,
                                               int *Last) const
{
    return FindVarDesc(Token.constData(), qMin(Length, Token.size()), VarDesc, Last);
}

bool CLASS_QVP_TRANSCODER::FindVarDesc(char const *Token, int Length, CLASS_VARS **VarDesc, int *Last) const
{
    *VarDesc = nullptr;
    *Last = 0;
    if (Length <= 0 || !CharIsFirstCmdChar(Token[0]))
        return false;
    int const Longest = qMin(Length, CODE_LENGTH_MAX);
    for (int L = Longest; L >= 1; --L)
    {
        CLASS_VARS *Found = FindCode(Codes(), Token, L);
        if (Found != nullptr)
        {
            *VarDesc = Found;
            *Last = L - 1;
            return true;
        }
    }
    return false;
}

bool CLASS_QVP_TRANSCODER::ExtractVarCommand(QByteArray const &Message, T_VALUE_PLACE Place, T_EVT_INFO &Event,
                                             int *Consumed, T_ERRORCODE *Error) const
{
    *Error = E10;
    int Start = 0;
    int Stop = 0;
    // No code is longer than FindVarDesc looks: the token is not read
    // further (the next commands' codes may follow it).
    if (!FindCommandToken(Message, 0, Message.size() - 1, CODE_LENGTH_MAX, &Start, &Stop))
        return false;
    CLASS_VARS *Var = nullptr;
    int Last = 0;
    if (!FindVarDesc(Message.constData() + Start, Stop - Start + 1, &Var, &Last))
        return false;
    int const CodeLength = Last + 1;
    // A response code stands at the start of its line.
    int const First = Place == VALUE_BEFORE_CODE ? 0 : CodeLength;
    int const Count = Place == VALUE_BEFORE_CODE ? Start : Message.size() - CodeLength;
    int LinearIndex = 0;
    QVariant Value;
    T_EVT_TYPE Type = READ_IDX;
    int End = 0;
    if (!DecodeAndGetIndexAndValue(Var, Message, First, Count, &LinearIndex, &Value, &Type, Error, &End))
        return false;
    Event.EvtType = Type;
    Event.VarDesc = Var;
    Event.LinearIndex = LinearIndex;
    Event.Value = Type == WRITE_IDX ? Value : QVariant();
    *Consumed = Place == VALUE_BEFORE_CODE ? End + CodeLength : End;
    return true;
}

bool CLASS_QVP_TRANSCODER::DecodeCommands(QByteArray const &Message, int *Next, T_VALUE_PLACE Place,
                                          QList<T_EVT_INFO> &Events, T_ERRORCODE *Error, int Most) const
{
    for (int Count = 0; *Next < Message.size() && Count < Most; ++Count)
    {
        // The rest of the message, read in place: each command costs its own
        // length, however long the message.
        QByteArray const Rest = QByteArray::fromRawData(Message.constData() + *Next, Message.size() - *Next);
        T_EVT_INFO Event;
        int Consumed = 0;
        bool Read = ExtractVarCommand(Rest, Place, Event, &Consumed, Error);
        // A command read takes its code at least; the loop relies on it.
        if (Read && Consumed <= 0)
        {
            *Error = E10;
            Read = false;
        }
        if (!Read)
        {
            *Next = Message.size();
            return false;
        }
        Events.append(Event);
        *Next += qMin(Consumed, Rest.size());
    }
    return true;
}

bool CLASS_QVP_TRANSCODER::DecodeAndGetIndexAndValue(CLASS_VARS *VarDesc, QByteArray const &Message, int First,
                                                     int Count, int *LinearIndex, QVariant *Value, T_EVT_TYPE *Type,
                                                     T_ERRORCODE *Error, int *End) const
{
    *LinearIndex = 0;
    *Value = QVariant(0);
    *Error = NO_ERROR;
    *Type = READ_IDX;
    *End = First + Count - 1;
    CLASS_VARS_INDEX const *Index = VarDesc->GetIndex();
    int const Dims = Index != nullptr ? Index->GetNumberOfDimensions() : 0;
    bool const Indexed = Dims > 0;

    if (Count <= 0)
    {
        *End = First;
        if (!Indexed)
            return true;
        if (ReadAll)
        {
            *Type = READ_ALL_IGNORE_DEFAULT;
            return true;
        }
        *Error = E12;
        return false;
    }
    int const Stop = First + Count; // one past the part
    if (CharIsIndexDelimiter(Message.at(First)))
    {
        *Error = E10;
        return false;
    }
    int Separator = -1;
    for (int I = First; I < Stop; ++I)
    {
        char const C = Message.at(I);
        if (CharIsStringSeparator(C))
            break;
        if (CharIsIndexDelimiter(C))
            Separator = I;
    }

    int ValueStart = First;
    if (Separator >= 0)
    {
        if (!Indexed)
        {
            *Error = E12;
            return false;
        }
        int Pos = First;
        int Dim = 0;
        int Linear = 0;
        while (Pos < Separator)
        {
            unsigned int Number = 0;
            bool Ok;
            if (CharIsHexaPrefix(Message.at(Pos)))
            {
                ++Pos;
                Ok = DecodHexaValue(Message, &Pos, Separator, &Number);
            }
            else
                Ok = DecodDecimalValue(Message, &Pos, Separator, &Number);
            if (!Ok)
            {
                *Error = E11;
                return false;
            }
            if (Dim >= Dims)
            {
                *Error = E12;
                return false;
            }
            CLASS_VARS_DIM const *D = Index->GetDim(static_cast<unsigned int>(Dim));
            if (D == nullptr || Number > static_cast<unsigned int>(std::numeric_limits<int>::max()) ||
                !D->IsInRange(static_cast<int>(Number)))
            {
                *Error = E11;
                return false;
            }
            Linear +=
                (static_cast<int>(Number) - D->GetMinValue()) * Index->GetDimWeight(static_cast<unsigned int>(Dim));
            Pos += 1;
            ++Dim;
        }
        if (Dim < Dims)
        {
            *Error = E12;
            return false;
        }
        *LinearIndex = Linear;
        ValueStart = Separator + 1;
    }
    else if (Indexed)
    {
        *Error = E12;
        return false;
    }

    if (ValueStart >= Stop)
    {
        *End = ValueStart;
        *Type = READ_IDX;
        return true;
    }

    *Type = WRITE_IDX;
    int const Length = Stop - ValueStart;
    QVariant Read;
    T_VALUE_TEXT Text(Message, ValueStart, Length, End, Error);
    bool const Ok = VarDesc->ReadQvpValue(Text, &Read);
    if (!Ok)
        return false;
    if (!VarDesc->CheckValue(Read))
    {
        *Error = E13;
        return false;
    }
    *Value = Read;
    return true;
}

void CLASS_QVP_TRANSCODER::GetIndexString(CLASS_VARS_INDEX const *Index, int LinearIndex, QByteArray &Out)
{
    if (Index == nullptr)
        return;
    unsigned int Rest = static_cast<unsigned int>(LinearIndex);
    for (unsigned int D = 0; D < Index->GetNumberOfDimensions(); ++D)
    {
        CLASS_VARS_DIM const *Dim = Index->GetDim(D);
        unsigned int const Weight = static_cast<unsigned int>(qMax(1, Index->GetDimWeight(D)));
        unsigned int const Q = Rest / Weight;
        Out.append(QByteArray::number(static_cast<qlonglong>(Dim != nullptr ? Dim->GetMinValue() : 0) + Q));
        Out.append(',');
        Rest -= Q * Weight;
    }
}

// ---------------------------------------------------------------------------
// Number readers

bool CLASS_QVP_TRANSCODER::DecodDecimalValue(QByteArray const &Buffer, int *Pos, int End, unsigned int *Result)
{
    *Result = 0;
    QByteArray Text;
    return CollectNumber(Buffer, Pos, End, IsDecimalChar, Text) && ToUnsigned(Text, 10, Result);
}

bool CLASS_QVP_TRANSCODER::DecodHexaValue(QByteArray const &Buffer, int *Pos, int End, unsigned int *Result)
{
    *Result = 0;
    QByteArray Text;
    return CollectNumber(Buffer, Pos, End, IsHexChar, Text) && ToUnsigned(Text, 16, Result);
}

bool CLASS_QVP_TRANSCODER::DecodSignedDecimalValue(QByteArray const &Buffer, int *Pos, int End, int *Result)
{
    *Result = 0;
    QByteArray Text;
    return CollectNumber(Buffer, Pos, End, IsSignedDecimalChar, Text) && ToSigned(Text, 10, Result);
}

bool CLASS_QVP_TRANSCODER::DecodSignedHexaValue(QByteArray const &Buffer, int *Pos, int End, int *Result)
{
    *Result = 0;
    QByteArray Text;
    return CollectNumber(Buffer, Pos, End, IsSignedHexChar, Text) && ToSigned(Text, 16, Result);
}

bool CLASS_QVP_TRANSCODER::DecodFloatValue(QByteArray const &Buffer, int *Pos, int End, float *Result)
{
    *Result = 0.0f;
    QByteArray Text;
    if (!CollectNumber(Buffer, Pos, End, IsFloatChar, Text))
        return false;
    if (Text.count('.') > 1 || Text == ".")
        return false;
    bool Ok = false;
    float const Value = Text.toFloat(&Ok);
    if (!Ok)
        return false;
    *Result = Value;
    return true;
}

bool CLASS_QVP_TRANSCODER::DecodIEEE754FloatValue(QByteArray const &Buffer, int *Pos, int End, float *Result)
{
    *Result = 0.0f;
    QByteArray Text;
    if (!CollectNumber(Buffer, Pos, End, IsHexChar, Text))
        return false;
    QByteArray const Bytes = QByteArray::fromHex(Text);
    if (Bytes.size() < 4)
        return true;
    quint32 const Bits = (static_cast<quint32>(static_cast<quint8>(Bytes.at(0))) << 24) |
                         (static_cast<quint32>(static_cast<quint8>(Bytes.at(1))) << 16) |
                         (static_cast<quint32>(static_cast<quint8>(Bytes.at(2))) << 8) |
                         static_cast<quint32>(static_cast<quint8>(Bytes.at(3)));
    float Value;
    std::memcpy(&Value, &Bits, sizeof(Value));
    *Result = Value;
    return true;
}

// ---------------------------------------------------------------------------
// Value readers

bool CLASS_QVP_TRANSCODER::DecodeDecimalData(QByteArray const &Buffer, int Start, int Length, int *End, QVariant *Value,
                                             T_ERRORCODE *Error)
{
    return DecodeNumberData<unsigned int>("DecodeDecimalData", __LINE__, Buffer, Start, Length, End, Value, Error,
                                          CharIsHexaPrefix, DecodHexaValue, DecodDecimalValue);
}

bool CLASS_QVP_TRANSCODER::DecodeSignedDecimalData(QByteArray const &Buffer, int Start, int Length, int *End,
                                                   QVariant *Value, T_ERRORCODE *Error)
{
    return DecodeNumberData<int>("DecodeSignedDecimalData", __LINE__, Buffer, Start, Length, End, Value, Error,
                                 CharIsHexaPrefix, DecodSignedHexaValue, DecodSignedDecimalValue);
}

bool CLASS_QVP_TRANSCODER::DecodeFloatData(QByteArray const &Buffer, int Start, int Length, int *End, QVariant *Value,
                                           T_ERRORCODE *Error)
{
    return DecodeNumberData<float>("DecodeFloatData", __LINE__, Buffer, Start, Length, End, Value, Error,
                                   CharIsIeeeFloatPrefix, DecodIEEE754FloatValue, DecodFloatValue);
}

bool CLASS_QVP_TRANSCODER::DecodeStringData(QByteArray const &Buffer, int Start, int Length, int *End, QVariant *Value,
                                            T_ERRORCODE *Error)
{
    if (OutOfBuffer(Buffer, Start, Length))
    {
        TraceDecodeError("DecodeStringData", __LINE__, Buffer, Start, Length);
        *Error = E10;
        return false;
    }
    *End = Start + Length;
    // The quotes are single bytes: the text inside them is read without them.
    char const *Text = Buffer.constData() + Start;
    int Size = LengthUpToNul(Text, Length);
    // A byte order mark before the text is left out, as UTF-8 decoding does.
    if (Size >= 3 && std::memcmp(Text, "\xEF\xBB\xBF", 3) == 0)
    {
        Text += 3;
        Size -= 3;
    }
    if (Size < 2 || !CharIsStringSeparator(Text[0]) || !CharIsStringSeparator(Text[Size - 1]))
    {
        *Error = E13;
        return false;
    }
    return DecodeInnerString(ClientText(Text + 1, Size - 2), Value, Error);
}

bool CLASS_QVP_TRANSCODER::DecodeStringData(QString const &Text, QVariant *Value, T_ERRORCODE *Error)
{
    if (Text.size() < 2 || !CharIsStringSeparator(Text.at(0)) || !CharIsStringSeparator(Text.at(Text.size() - 1)))
    {
        *Error = E13;
        return false;
    }
    return DecodeInnerString(Text.mid(1, Text.size() - 2), Value, Error);
}

bool CLASS_QVP_TRANSCODER::DecodeInnerString(QString Inner, QVariant *Value, T_ERRORCODE *Error)
{
    UnescapeStringData(Inner);
    // CR, LF and NUL never travel inside a value.
    if (!CLASS_VARS_STRING::IsCleanText(Inner))
    {
        *Error = E13;
        return false;
    }
    *Value = QVariant(Inner);
    return true;
}

void CLASS_QVP_TRANSCODER::UnescapeStringData(QString &Text)
{
    int Out = 0;
    for (int In = 0; In < Text.size(); ++In)
    {
        if (Text.at(In) == QLatin1Char('\\'))
        {
            ++In;
            if (In >= Text.size())
                break;
        }
        Text[Out++] = Text.at(In);
    }
    Text.truncate(Out);
}

bool CLASS_QVP_TRANSCODER::DecodeArrayData(QByteArray const &Buffer, QMetaType::Type ElementType, int Start, int Length,
                                           int *End, QVariant *Value, T_ERRORCODE *Error)
{
    if (OutOfBuffer(Buffer, Start, Length))
    {
        TraceDecodeError("DecodeArrayData", __LINE__, Buffer, Start, Length);
        *Error = E10;
        return false;
    }
    *End = Start + 1;
    if (Buffer.at(Start) != '[' || Buffer.at(Start + Length - 1) != ']' || Length < 2)
    {
        *Error = E13;
        return false;
    }
    *End = Start + Length;
    QList<QByteArray> const Elements = Buffer.mid(Start + 1, Length - 2).split(';');

    QList<QVariant> List;
    QByteArray Bytes;
    QBitArray Bits;
    switch (ElementType)
    {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
        break;
    case QMetaType::QByteArray:
        Bytes.reserve(Elements.size());
        break;
    case QMetaType::QBitArray:
        Bits.resize(Elements.size());
        break;
    default:
        TraceError("DecodeArrayData", __LINE__, "Unknonw array type " + QString::number(static_cast<int>(ElementType)));
        *Error = E13;
        return false;
    }

    for (int I = 0; I < Elements.size(); ++I)
    {
        QByteArray const &Element = Elements.at(I);
        int Stop = 0;
        QVariant Read;
        bool Ok;
        if (ElementType == QMetaType::Int)
            Ok = DecodeSignedDecimalData(Element, 0, Element.size(), &Stop, &Read, Error);
        else if (ElementType == QMetaType::Double)
            Ok = DecodeFloatData(Element, 0, Element.size(), &Stop, &Read, Error);
        else
            Ok = DecodeDecimalData(Element, 0, Element.size(), &Stop, &Read, Error);
        if (!Ok)
            return false;
        if (ElementType == QMetaType::QByteArray && Read.toUInt() > 255)
        {
            *Error = E13;
            return false;
        }
        if (Stop != Element.size())
        {
            *Error = E13;
            return false;
        }
        if (ElementType == QMetaType::QByteArray)
            Bytes.append(static_cast<char>(Read.toUInt()));
        else if (ElementType == QMetaType::QBitArray)
            Bits.setBit(I, Read.toUInt() != 0);
        else
            List.append(Read);
    }
    if (ElementType == QMetaType::QByteArray)
        *Value = QVariant(Bytes);
    else if (ElementType == QMetaType::QBitArray)
        *Value = QVariant(Bits);
    else
        *Value = QVariant(List);
    return true;
}

bool CLASS_QVP_TRANSCODER::DecodeBitfieldData(CLASS_VARS_ENUM const &Enum, QByteArray const &Buffer, int Start,
                                              int Length, int *End, QVariant *Value, T_ERRORCODE *Error)
{
    if (OutOfBuffer(Buffer, Start, Length))
        return false;
    unsigned int Number = 0;
    bool Ok;
    if (CharIsHexaPrefix(Buffer.at(Start)))
    {
        *End = Start + 1;
        Ok = DecodHexaValue(Buffer, End, Start + Length, &Number);
    }
    else
    {
        *End = Start;
        Ok = DecodDecimalValue(Buffer, End, Start + Length, &Number);
    }
    if (!Ok)
    {
        *Error = E13;
        return false;
    }
    int const Count = qMax(0, Enum.GetCount());
    QBitArray Bits(Count);
    for (int I = 0; I < Count; ++I)
        Bits.setBit(I, (Number >> (I % 32)) & 1u);
    *Value = QVariant(Bits);
    return true;
}

bool CLASS_QVP_TRANSCODER::DecodeArrayString(QByteArray const &Buffer, int Start, int Length, int *End, QVariant *Value,
                                             T_ERRORCODE *Error)
{
    if (OutOfBuffer(Buffer, Start, Length))
    {
        TraceDecodeError("DecodeArrayString", __LINE__, Buffer, Start, Length);
        *Error = E10;
        return false;
    }
    *End = Start + 1;
    // Too short to hold the brackets and the two quotation marks.
    if (Length < 4 || Buffer.at(Start) != '[' || Buffer.at(Start + Length - 1) != ']')
    {
        *Error = E13;
        return false;
    }
    *End = Start + Length;
    QString const Text = ClientTextUpToNul(Buffer.constData() + Start + 2, Length - 4);
    QStringList const Parts = Text.split(QStringLiteral("\";\""), Qt::KeepEmptyParts);
    QList<QVariant> List;
    for (QString Part : Parts)
    {
        UnescapeStringData(Part);
        if (!CLASS_VARS_STRING::IsCleanText(Part))
        {
            *Error = E13;
            return false;
        }
        List.append(QVariant(Part));
    }
    *Value = QVariant(List);
    return true;
}

bool CLASS_QVP_TRANSCODER::DecodeStructData(QByteArray const &Buffer, int Start, int Length, int *End, QVariant *Value,
                                            QList<QVariant> const &Template, T_ERRORCODE *Error)
{
    if (OutOfBuffer(Buffer, Start, Length))
    {
        TraceDecodeError("DecodeStructData", __LINE__, Buffer, Start, Length);
        *Error = E10;
        return false;
    }
    *End = Start + 1;
    if (Length < 2 || Buffer.at(Start) != '[' || Buffer.at(Start + Length - 1) != ']')
    {
        *Error = E13;
        return false;
    }
    *End = Start + Length;
    QList<QByteArray> const Members = SplitMembers(Buffer.mid(Start + 1, Length - 2));
    if (Members.size() != Template.size())
    {
        // Members cannot be matched to their types.
        *Error = E13;
        return false;
    }
    QList<QVariant> List;
    for (int I = 0; I < Members.size(); ++I)
    {
        QByteArray const &Member = Members.at(I);
        QVariant const &Model = Template.at(I);
        int Stop = 0;
        QVariant Read;
        bool Ok;
        int const Type = static_cast<int>(Model.type());
        switch (Type)
        {
        case QMetaType::Int:
            Ok = DecodeSignedDecimalData(Member, 0, Member.size(), &Stop, &Read, Error);
            break;
        case QMetaType::UInt:
            Ok = DecodeDecimalData(Member, 0, Member.size(), &Stop, &Read, Error);
            break;
        case QMetaType::Double:
            Ok = DecodeFloatData(Member, 0, Member.size(), &Stop, &Read, Error);
            break;
        case QMetaType::QVariantList:
            Ok = DecodeStructData(Member, 0, Member.size(), &Stop, &Read, Model.toList(), Error);
            break;
        case QMetaType::QString:
            Ok = DecodeStringData(Member, 0, Member.size(), &Stop, &Read, Error);
            break;
        case QMetaType::QByteArray:
            Ok = DecodeArrayData(Member, QMetaType::QByteArray, 0, Member.size(), &Stop, &Read, Error);
            break;
        case QMetaType::QBitArray:
            Ok = DecodeArrayData(Member, QMetaType::QBitArray, 0, Member.size(), &Stop, &Read, Error);
            break;
        default:
            TraceError("DecodeStructData", __LINE__, "Unknown Struct type " + QString::number(Type));
            *Error = E13;
            return false;
        }
        if (!Ok)
            return false;
        if (Stop != Member.size())
        {
            *Error = E13;
            return false;
        }
        List.append(Read);
    }
    *Value = QVariant(List);
    return true;
}

// ---------------------------------------------------------------------------
// Writers

QString CLASS_QVP_TRANSCODER::EncodeStringData(QString const &Text)
{
    QString Out;
    Out.reserve(Text.size());
    for (QChar const C : Text)
    {
        if (C == QLatin1Char('\\') || C == QLatin1Char('"'))
            Out.append(QLatin1Char('\\'));
        Out.append(C);
    }
    return Out;
}

QByteArray CLASS_QVP_TRANSCODER::EncodeListData(QList<QVariant> const &List)
{
    QByteArray Out("[");
    for (QVariant const &Element : List)
    {
        switch (static_cast<int>(Element.type()))
        {
        case QMetaType::Bool:
            Out.append(Element.toBool() ? '1' : '0');
            break;
        case QMetaType::Int:
            Out.append(QByteArray::number(Element.toInt()));
            break;
        case QMetaType::UInt:
            Out.append(QByteArray::number(Element.toUInt()));
            break;
        case QMetaType::Double:
            Out.append(QString::number(static_cast<double>(static_cast<float>(Element.toDouble())), 'g', 6).toLatin1());
            break;
        case QMetaType::QVariantList:
            Out.append(EncodeListData(Element.toList()));
            break;
        case QMetaType::QString:
            Out.append('"');
            AppendEscapedText(Element.toString(), Out);
            Out.append('"');
            break;
        default:
            TraceError("EncodeListData", __LINE__, QStringLiteral("Unrecognized data array type during encoding"));
            break;
        }
        Out.append(';');
    }
    if (List.isEmpty())
        Out.append(']');
    else
        Out[Out.size() - 1] = ']';
    return Out;
}

void CLASS_QVP_TRANSCODER::Encode(T_EVT_INFO const &Event, QByteArray &Out)
{
    CLASS_VARS *Var = Event.VarDesc;
    if (Var == nullptr)
        return;
    GetIndexString(Var->GetIndex(), Event.LinearIndex, Out);
    if (Event.EvtType != WRITE_IDX)
        return;
    T_VALUE_OUT Text(Out, IeeeFloat, BoolArrayAsList);
    Var->WriteQvpValue(Text, Event.Value);
}
