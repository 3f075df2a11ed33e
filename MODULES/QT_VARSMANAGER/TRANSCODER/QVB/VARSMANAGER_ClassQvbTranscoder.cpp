#include "VARSMANAGER_ClassQvbTranscoder.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Crc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsForms.h"

#include <QBitArray>
#include <QMetaType>

#include <cstring>

#define SOURCE_PATH "MODULES/QT_VARSMANAGER/TRANSCODER/QVB/VARSMANAGER_ClassQvbTranscoder"

namespace
{
void Trace(char const *Function, int Line, QString const &Message)
{
    QvTracesLevelError(QString(SOURCE_PATH " ") + Function + "() Line " + QString::number(Line) + " " + Message,
                       TRACES_MESSAGE_TYPE_MESSAGE);
}

QString const InsufficientSize = QStringLiteral("Insufficient size");
QString const ReservedBits = QStringLiteral("Reserved bits are not 0");
QString const VarNotFound = QStringLiteral("VarObj not found");
QString const NotImplemented = QStringLiteral("Not implemented");
QString const UnknownType = QStringLiteral("Unknown type");
QString const UnknownSubtype = QStringLiteral("Unknown subtype");
QString const RequiresIeee = QStringLiteral("Requires IEC 559/IEEE 754");
QString const TypeMismatch = QStringLiteral("Value kind does not match the var type");

// Index width in bytes by index width code.
unsigned int const IndexWidth[4] = {0, 1, 2, 4};

template <typename NUMBER> QVariant MakeOf(quint64 Raw)
{
    return QVariant::fromValue(static_cast<NUMBER>(Raw));
}

QVariant MakeBool(quint64 Raw)
{
    return QVariant(static_cast<bool>(Raw & 0xFF));
}

QVariant MakeFloat(quint64 Raw)
{
    quint32 const Bits = static_cast<quint32>(Raw);
    float Number;
    std::memcpy(&Number, &Bits, sizeof(Number));
    return QVariant(Number);
}

// Wire kind and width of one number of a value type, how a value of the type
// is made from the number's low bytes, and whether a value (not only a list
// element) takes that form.
struct T_NUMBER_FORM
{
    int Type;
    quint8 Kind;
    unsigned int Width;
    bool Signed;
    bool Value;
    QVariant (*Make)(quint64 Raw);
};

T_NUMBER_FORM const NumberForms[] = {
    {QMetaType::Bool, 0, 1, false, true, MakeBool},
    {QMetaType::UChar, 1, 1, false, true, MakeOf<uchar>},
    {QMetaType::Char, 2, 1, true, false, MakeOf<char>},
    {QMetaType::SChar, 2, 1, true, true, MakeOf<signed char>},
    {QMetaType::UShort, 3, 2, false, true, MakeOf<ushort>},
    {QMetaType::Short, 4, 2, true, true, MakeOf<short>},
    {QMetaType::UInt, 5, 4, false, true, MakeOf<uint>},
    {QMetaType::ULong, 5, 4, false, false, MakeOf<ulong>},
    {QMetaType::Int, 6, 4, true, true, MakeOf<int>},
    {QMetaType::Long, 6, 4, true, false, MakeOf<long>},
    {QMetaType::ULongLong, 7, 8, false, true, MakeOf<qulonglong>},
    {QMetaType::LongLong, 8, 8, true, true, MakeOf<qlonglong>},
    {QMetaType::Float, 9, 4, false, true, MakeFloat},
};

// The form of a number of the type: of a value, or of a list element.
T_NUMBER_FORM const *FindForm(int Type, bool AsValue)
{
    for (T_NUMBER_FORM const &Form : NumberForms)
        if (Form.Type == Type && (Form.Value || !AsValue))
            return &Form;
    return nullptr;
}

// A value of the type made from the low bytes of Raw.
QVariant MakeNumber(int Type, quint64 Raw)
{
    T_NUMBER_FORM const *Form = FindForm(Type, false);
    return Form != nullptr ? Form->Make(Raw) : QVariant();
}

void AppendNumber(QByteArray &Out, T_NUMBER_FORM const &Form, QVariant const &Value)
{
    if (Form.Type == QMetaType::Bool)
        CLASS_QVB_TRANSCODER::AppendNumberAsBytes(Out, static_cast<quint8>(Value.toBool() ? 1 : 0));
    else if (Form.Type == QMetaType::Float)
        CLASS_QVB_TRANSCODER::AppendNumberAsBytes(Out, Value.toFloat());
    else if (Form.Signed)
        CLASS_QVB_TRANSCODER::AppendNumberAsBytes(Out, static_cast<qint64>(Value.toLongLong()), Form.Width);
    else
        CLASS_QVB_TRANSCODER::AppendNumberAsBytes(Out, static_cast<quint64>(Value.toULongLong()), Form.Width);
}

// Reads a little-endian 16-bit number at Position (the caller checked the size).
quint16 Read16(QByteArray const &Data, quint64 Position)
{
    quint16 Number = 0;
    CLASS_QVB_TRANSCODER::BytesToNumber(Data.constData() + Position, Number);
    return Number;
}

typedef CLASS_QVB_TRANSCODER QVB;

// The value of a write event: its kind, count and bytes, or why it cannot
// be sent.
class T_VALUE_OUT final : public CLASS_VARS_QVB_WRITER
{
public:
    T_VALUE_OUT(QByteArray &Out, quint8 ListKindBase) : Out(Out), ListKindBase(ListKindBase) {}

    QString Error;

    bool Number(int Type, QVariant const &Value) override
    {
        T_NUMBER_FORM const *Form = FindForm(Type, true);
        if (Form == nullptr)
            return Unsupported(Type);
        QVB::AppendNumberAsBytes(Out, Form->Kind);
        AppendNumber(Out, *Form, Value);
        return true;
    }
    bool String(QString const &Value) override
    {
        QByteArray const Text = Value.toUtf8();
        if (Text.size() > 0xFFFF)
        {
            Error = "Text of " + QString::number(Text.size()) + " bytes is too long";
            return false;
        }
        QVB::AppendNumberAsBytes(Out, static_cast<quint8>(QVB::KIND_STRING));
        QVB::AppendNumberAsBytes(Out, static_cast<quint16>(Text.size()));
        Out.append(Text);
        return true;
    }
    // Sent at the declared count, so that the count field matches the bytes.
    void Bytes(QByteArray const &Value, int Count) override
    {
        QByteArray Bytes = Value.left(Count);
        Bytes.append(QByteArray(Count - Bytes.size(), '\0'));
        QVB::AppendNumberAsBytes(Out, static_cast<quint8>(ListKindBase + QVB::KIND_UINT8));
        QVB::AppendNumberAsBytes(Out, static_cast<quint16>(Count));
        Out.append(Bytes);
    }
    void Bits(QBitArray const &Value, int Count) override
    {
        QVB::AppendNumberAsBytes(Out, static_cast<quint8>(ListKindBase + QVB::KIND_BOOL));
        QVB::AppendNumberAsBytes(Out, static_cast<quint16>(Count));
        for (int i = 0; i < Count; ++i)
            QVB::AppendNumberAsBytes(Out, static_cast<quint8>(i < Value.size() && Value.testBit(i) ? 1 : 0));
    }
    // Sent at the declared count: missing elements as 0, extra ones dropped.
    bool List(int ElementType, QList<QVariant> const &Value, int Count) override
    {
        if (ElementType == QMetaType::QString)
        {
            Error = QStringLiteral("Not implemented");
            return false;
        }
        T_NUMBER_FORM const *Element = FindForm(ElementType, false);
        if (Element == nullptr)
        {
            Error = QStringLiteral("Unknown subtype");
            return false;
        }
        if (Count < 0 || Count > 0xFFFF)
        {
            Error = "List of " + QString::number(Count) + " elements is too long";
            return false;
        }
        QVB::AppendNumberAsBytes(Out, static_cast<quint8>(ListKindBase + Element->Kind));
        QVB::AppendNumberAsBytes(Out, static_cast<quint16>(Count));
        for (int i = 0; i < Count; ++i)
            AppendNumber(Out, *Element, i < Value.size() ? Value.at(i) : QVariant());
        return true;
    }
    bool Unsupported(int Type) override
    {
        if (Type == QMetaType::UnknownType)
            Error = QStringLiteral("Var type is type \"UNKNOW\"");
        else
            Error = "Unknown var type " + QString::number(Type) +
                    ", typename = " + QString::fromLatin1(QMetaType::typeName(Type));
        return false;
    }

private:
    QByteArray &Out;
    quint8 ListKindBase;
};

// The bytes of a received write after its kind (and count, for a list).
class T_VALUE_IN final : public CLASS_VARS_QVB_READER
{
public:
    T_VALUE_IN(QVB const &Transcoder, QByteArray const &Payload, quint64 &Position, int Count, bool AsList,
               QString &Error)
        : Transcoder(Transcoder), Payload(Payload), Position(Position), Elements(Count), AsList(AsList), Error(Error)
    {
    }
    // The width and signedness are those of the variable's type, whatever
    // number kind the frame names.
    bool Number(int Type, QVariant *Value) override
    {
        if (FindForm(Type, true) == nullptr)
            return Mismatch();
        return Transcoder.DecodeNumber(*Value, Type, Payload, Position, Error);
    }
    // Elements as wide as the variable's element type, the type the encoder
    // writes them with, whatever the kind byte says.
    bool Integers(int ElementType, QVariant *Value) override
    {
        if (FindForm(ElementType, false) == nullptr || ElementType == QMetaType::Float)
            return Mismatch();
        return Transcoder.DecodeNumericList(*Value, Elements, ElementType, Payload, Position, Error, ElementType);
    }
    bool Mismatch() override
    {
        Error = TypeMismatch;
        return false;
    }
    bool BitsAsList() const override { return AsList; }

private:
    QVB const &Transcoder;
    QByteArray const &Payload;
    quint64 &Position;
    int Elements;
    bool AsList;
    QString &Error;
};
} // namespace

CLASS_QVB_TRANSCODER::CLASS_QVB_TRANSCODER(QList<QList<CLASS_VARS *> *> const &VarsLists, bool ReadAll, bool IeeeFloat,
                                           bool BoolArrayList, bool Crc)
    : ListKindBase(0x80), ReadAllFlag(ReadAll), IeeeFloatFlag(IeeeFloat), BoolArrayListFlag(BoolArrayList), CrcFlag(Crc)
{
    SetVarsTableList(VarsLists);
}

CLASS_QVB_TRANSCODER::~CLASS_QVB_TRANSCODER()
{
    qDeleteAll(NotTreatedBuffer);
    NotTreatedBuffer.clear();
}

QByteArray const &CLASS_QVB_TRANSCODER::GetEncodeTerm() const
{
    return EncodeTerm;
}

QByteArray const &CLASS_QVB_TRANSCODER::GetDecodeTerm() const
{
    return DecodeTerm;
}

void CLASS_QVB_TRANSCODER::SetVarsTableList(QList<QList<CLASS_VARS *> *> const &VarsLists)
{
    VarsTable.clear();
    for (QList<CLASS_VARS *> const *List : VarsLists)
    {
        if (List == nullptr)
            continue;
        for (CLASS_VARS *Var : *List)
            if (Var != nullptr)
                VarsTable.insert(static_cast<int>(Var->GetCommID()), Var);
    }
}

void CLASS_QVB_TRANSCODER::RegisterBufferKey(QString const &Key)
{
    QByteArray *Buffer = new QByteArray();
    Buffer->reserve(BUFFER_CAPACITY);
    delete NotTreatedBuffer.value(Key, nullptr);
    NotTreatedBuffer.insert(Key, Buffer);
}

void CLASS_QVB_TRANSCODER::UnregisterBufferKey(QString const &Key)
{
    delete NotTreatedBuffer.take(Key);
}

bool CLASS_QVB_TRANSCODER::IsDataRemaining()
{
    for (QByteArray const *Buffer : qAsConst(NotTreatedBuffer))
        if (!Buffer->isEmpty())
            return true;
    return false;
}

QByteArray CLASS_QVB_TRANSCODER::GetBufferContent(QString const &Key) const
{
    QByteArray const *Buffer = NotTreatedBuffer.value(Key, nullptr);
    return Buffer != nullptr ? *Buffer : QByteArray();
}

bool CLASS_QVB_TRANSCODER::NewDataReceived(QByteArray const &Data, QByteArray &, QString const &Key)
{
    if (Data.isEmpty())
        return true;
    QByteArray *Buffer = NotTreatedBuffer.value(Key, nullptr);
    if (Buffer == nullptr)
    {
        Trace("NewDataReceived", __LINE__, "Buffer key (" + Key + ") is not register inside NotTreatedBuffer!");
        return false;
    }
    if (static_cast<qint64>(Buffer->size()) + Data.size() <= BUFFER_CAPACITY)
    {
        Buffer->append(Data);
        return true;
    }
    Buffer->clear();
    return false;
}

bool CLASS_QVB_TRANSCODER::Decode(QList<T_EVT_INFO> &Events, QByteArray &, QString const &Key)
{
    QByteArray *Buffer = NotTreatedBuffer.value(Key, nullptr);
    if (Buffer == nullptr)
    {
        Trace("Decode", __LINE__, "Buffer key (" + Key + ") is not register inside NotTreatedBuffer!");
        return false;
    }
    while (!Buffer->isEmpty() && DecodeFromBuffer(Events, *Buffer))
    {
    }
    return false;
}

bool CLASS_QVB_TRANSCODER::DecodeFromBuffer(QList<T_EVT_INFO> &Events, QByteArray &Buffer)
{
    // Synchronise on the first synchronisation word; without one, keep only the
    // last byte, which may be its first half.
    int Start = -1;
    for (int i = 0; i + 1 < Buffer.size(); ++i)
    {
        if (Read16(Buffer, static_cast<quint64>(i)) == SYNC_WORD)
        {
            Start = i;
            break;
        }
    }
    if (Start < 0)
    {
        if (Buffer.size() > 1)
            Buffer.remove(0, Buffer.size() - 1);
    }
    else if (Start > 0)
    {
        Buffer.remove(0, Start);
    }

    if (Buffer.size() < HEADER_SIZE)
        return false;
    quint8 ProtocolId = 0;
    quint8 Flags = 0;
    BytesToNumber(Buffer.constData() + 2, ProtocolId);
    BytesToNumber(Buffer.constData() + 3, Flags);
    if (ProtocolId != PROTOCOL_ID)
    {
        Trace("DecodeFromBuffer", __LINE__, "Invalid protocol id");
        Buffer.clear();
        return false;
    }
    if (Flags >= 2)
    {
        Trace("DecodeFromBuffer", __LINE__, "Reserved bits are not 0");
        Buffer.clear();
        return false;
    }
    if (CLASS_UTILS_CRC::GetCCITT_Compute(QByteArray::fromRawData(Buffer.constData(), 6)) != Read16(Buffer, 6))
    {
        Trace("DecodeFromBuffer", __LINE__, "CRC does not match the header");
        Buffer.clear();
        return false;
    }
    int const Length = Read16(Buffer, 4);
    if (Buffer.size() < Length + FRAME_OVERHEAD)
        return false;

    QByteArray const Payload = Buffer.mid(HEADER_SIZE, Length);
    quint16 const PayloadCrc = Read16(Buffer, static_cast<quint64>(HEADER_SIZE + Length));
    if ((Flags & 1) != 0)
    {
        if (CLASS_UTILS_CRC::GetCCITT_Compute(Payload) != PayloadCrc)
        {
            Trace("DecodeFromBuffer", __LINE__, "CRC does not match the data");
            Buffer.clear();
            return false;
        }
    }
    else if (PayloadCrc != 0)
    {
        Trace("DecodeFromBuffer", __LINE__, "CRC should be 0 (CRC not enabled)");
        Buffer.clear();
        return false;
    }

    T_EVT_INFO Evt;
    QString Error;
    if (!DecodeQVB(Evt, Payload, Error))
    {
        Trace("DecodeFromBuffer", __LINE__, Error);
        Buffer.clear();
        return false;
    }
    Events.append(Evt);
    Buffer.remove(0, Length + FRAME_OVERHEAD);
    return true;
}

bool CLASS_QVB_TRANSCODER::DecodeFromString(QString const &Text, QList<T_EVT_INFO> &Events, QByteArray &)
{
    QString Digits = Text;
    Digits.remove(QLatin1Char(' '));
    QByteArray Bytes;
    Bytes.reserve(Digits.size() / 2 + 1);
    for (int i = 0; i < Digits.size(); i += 2)
    {
        bool Ok = false;
        uint const Byte = Digits.mid(i, 2).toUInt(&Ok, 16);
        Bytes.append(static_cast<char>(Ok ? Byte : 0));
    }
    if (Bytes.isEmpty())
        return false;
    while (!Bytes.isEmpty() && DecodeFromBuffer(Events, Bytes))
    {
    }
    return true;
}

void CLASS_QVB_TRANSCODER::Encode(T_EVT_INFO const &Evt, QByteArray &Out)
{
    QByteArray Payload;
    if (!EncodeQVB(Evt, Payload))
    {
        Trace("Encode", __LINE__, "Could not encode data");
        return;
    }
    if (Payload.size() > MAX_PAYLOAD_SIZE)
    {
        Trace("Encode", __LINE__, "Payload of " + QString::number(Payload.size()) + " bytes does not fit a frame");
        Trace("Encode", __LINE__, "Could not encode data");
        return;
    }
    QByteArray Header;
    Header.reserve(HEADER_SIZE);
    AppendNumberAsBytes(Header, SYNC_WORD);
    AppendNumberAsBytes(Header, PROTOCOL_ID);
    AppendNumberAsBytes(Header, static_cast<quint8>(CrcFlag ? 1 : 0));
    AppendNumberAsBytes(Header, static_cast<quint16>(Payload.size()));
    AppendNumberAsBytes(Header, static_cast<quint16>(CLASS_UTILS_CRC::GetCCITT_Compute(Header)));
    Out.reserve(Out.size() + Header.size() + Payload.size() + 2);
    Out.append(Header);
    Out.append(Payload);
    AppendNumberAsBytes(Out, static_cast<quint16>(CrcFlag ? CLASS_UTILS_CRC::GetCCITT_Compute(Payload) : 0));
}

bool CLASS_QVB_TRANSCODER::EncodeQVB(T_EVT_INFO const &Evt, QByteArray &Payload) const
{
    int const EvtType = static_cast<int>(Evt.EvtType);
    if (EvtType < 0 || EvtType > 3)
    {
        Trace("EncodeQVB", __LINE__, "Invalid access");
        return false;
    }
    CLASS_VARS const *Var = Evt.VarDesc;
    if (Var == nullptr)
    {
        Trace("EncodeQVB", __LINE__, "Var type is type \"UNKNOW\"");
        return false;
    }

    QByteArray Value;
    if (EvtType == WRITE_IDX)
    {
        T_VALUE_OUT Bytes(Value, ListKindBase);
        if (!Var->WriteQvbValue(Bytes, Evt.Value))
        {
            Trace("EncodeQVB", __LINE__, Bytes.Error);
            return false;
        }
    }

    quint32 const Linear = static_cast<quint32>(Evt.LinearIndex);
    unsigned int const Code = Linear == 0 ? 0 : Linear <= 0xFF ? 1 : Linear <= 0xFFFF ? 2 : 3;
    AppendNumberAsBytes(Payload, static_cast<quint8>((Code << 2) | static_cast<unsigned int>(EvtType)));
    AppendNumberAsBytes(Payload, static_cast<quint32>(Var->GetCommID()), 2);
    AppendNumberAsBytes(Payload, Linear, IndexWidth[Code]);
    Payload.append(Value);
    return true;
}

bool CLASS_QVB_TRANSCODER::DecodeQVB(T_EVT_INFO &Evt, QByteArray const &Payload, QString &Error) const
{
    quint64 const Size = static_cast<quint64>(Payload.size());
    if (Size == 0)
    {
        Error = InsufficientSize;
        return false;
    }
    quint8 Operation = 0;
    BytesToNumber(Payload.constData(), Operation);
    if (Operation >= 0x10)
    {
        Error = ReservedBits;
        return false;
    }
    if (Size < 3)
    {
        Error = InsufficientSize;
        return false;
    }
    quint16 const CommID = Read16(Payload, 1);
    unsigned int const Width = IndexWidth[(Operation >> 2) & 3];
    if (Size < 3 + Width)
    {
        Error = InsufficientSize;
        return false;
    }
    quint32 Linear = 0;
    if (Width > 0)
        BytesToNumber(Payload.constData() + 3, Linear, Width);
    CLASS_VARS *Var = VarsTable.value(CommID, nullptr);
    if (Var == nullptr)
    {
        Error = VarNotFound;
        return false;
    }
    int const EvtType = Operation & 3;
    if (EvtType != WRITE_IDX)
    {
        Evt.EvtType = static_cast<T_EVT_TYPE>(EvtType);
        Evt.VarDesc = Var;
        Evt.LinearIndex = static_cast<qint32>(Linear);
        Evt.Value = QVariant();
        return true;
    }

    quint64 Position = 3 + Width;
    if (Size < Position + 1)
    {
        Error = InsufficientSize;
        return false;
    }
    quint8 Kind = 0;
    BytesToNumber(Payload.constData() + Position, Kind);
    ++Position;

    QVariant Value;
    if (Kind <= KIND_INT64)
    {
        T_VALUE_IN Bytes(*this, Payload, Position, 0, BoolArrayListFlag, Error);
        if (!Var->ReadQvbNumber(Bytes, &Value))
            return false;
    }
    else if (Kind == KIND_FLOAT)
    {
        if (!IeeeFloatFlag)
        {
            Error = RequiresIeee;
            return false;
        }
        if (Size < Position + 4)
        {
            Error = InsufficientSize;
            return false;
        }
        float Number = 0;
        BytesToNumber(Payload.constData() + Position, Number);
        Value = QVariant(Number);
    }
    else if (Kind == KIND_STRING || Kind == KIND_STRING_ALT)
    {
        if (Size < Position + 2)
        {
            Error = InsufficientSize;
            return false;
        }
        quint16 const Length = Read16(Payload, Position);
        Position += 2;
        if (Size < Position + Length)
        {
            Error = InsufficientSize;
            return false;
        }
        QByteArray Text = Payload.mid(static_cast<int>(Position), Length);
        int const Zero = Text.indexOf('\0');
        if (Zero >= 0)
            Text.truncate(Zero);
        Value = QVariant(QString::fromUtf8(Text));
    }
    else if (Kind == KIND_RESERVED_11 || Kind == KIND_RESERVED_13)
    {
        Error = NotImplemented;
        return false;
    }
    else if (Kind < ListKindBase)
    {
        Error = UnknownType;
        return false;
    }
    else
    {
        if (Size < Position + 2)
        {
            Error = InsufficientSize;
            return false;
        }
        quint16 const Count = Read16(Payload, Position);
        Position += 2;
        int const ElementKind = Kind - ListKindBase;
        if (ElementKind > KIND_RESERVED_13)
        {
            Error = UnknownSubtype;
            return false;
        }
        if (ElementKind == KIND_BOOL)
        {
            if (Size < Position + Count)
            {
                Error = InsufficientSize;
                return false;
            }
            QBitArray Bits(Count);
            for (int i = 0; i < Count; ++i)
                if (Payload.at(static_cast<int>(Position) + i) != 0)
                    Bits.setBit(i);
            Var->TrimQvbBits(T_VALUE_IN(*this, Payload, Position, Count, BoolArrayListFlag, Error), Bits);
            Value = QVariant(Bits);
        }
        else if (ElementKind == KIND_UINT8)
        {
            if (Size < Position + Count)
            {
                Error = InsufficientSize;
                return false;
            }
            Value = QVariant(Payload.mid(static_cast<int>(Position), Count));
        }
        else if (ElementKind <= KIND_INT64)
        {
            T_VALUE_IN Bytes(*this, Payload, Position, Count, BoolArrayListFlag, Error);
            if (!Var->ReadQvbIntegers(Bytes, &Value))
                return false;
        }
        else if (ElementKind == KIND_FLOAT)
        {
            if (!IeeeFloatFlag)
            {
                Error = RequiresIeee;
                return false;
            }
            if (Size < Position + 4ull * Count)
            {
                Error = InsufficientSize;
                return false;
            }
            QVariantList List;
            List.reserve(Count);
            for (int i = 0; i < Count; ++i)
            {
                float Number = 0;
                BytesToNumber(Payload.constData() + Position + 4ull * i, Number);
                List.append(QVariant(Number));
            }
            Value = QVariant(List);
        }
        else
        {
            Error = NotImplemented;
            return false;
        }
    }

    Evt.EvtType = WRITE_IDX;
    Evt.VarDesc = Var;
    Evt.LinearIndex = static_cast<qint32>(Linear);
    Evt.Value = Value;
    return true;
}

bool CLASS_QVB_TRANSCODER::DecodeNumber(QVariant &Value, int Type, QByteArray const &Payload, quint64 &Position,
                                        QString &Error) const
{
    int const Width = QMetaType::sizeOf(Type);
    if (Width < 0 || static_cast<quint64>(Payload.size()) < Position + static_cast<quint64>(Width))
    {
        Error = InsufficientSize;
        return false;
    }
    quint64 Raw = 0;
    if (Width > 0)
        BytesToNumber(Payload.constData() + Position, Raw, static_cast<unsigned int>(Width));
    Position += static_cast<quint64>(Width);
    Value = MakeNumber(Type, Raw);
    return true;
}

bool CLASS_QVB_TRANSCODER::DecodeNumericList(QVariant &Value, int Count, int ElementType, QByteArray const &Payload,
                                             quint64 &Position, QString &Error, int BaseItemType) const
{
    QVariantList List;
    List.reserve(Count > 0 ? Count : 0);
    for (int i = 0; i < Count; ++i)
    {
        QVariant Number;
        if (!DecodeNumber(Number, ElementType, Payload, Position, Error))
            return false;
        List.append(MakeNumber(BaseItemType, static_cast<quint64>(Number.toLongLong())));
    }
    Value = QVariant(List);
    return true;
}

// Number conversion: little-endian, the number's low bytes first.

void CLASS_QVB_TRANSCODER::AppendNumberAsBytes(QByteArray &Out, quint8 Number)
{
    AppendNumberAsBytes(Out, static_cast<quint64>(Number), 1);
}

void CLASS_QVB_TRANSCODER::AppendNumberAsBytes(QByteArray &Out, quint16 Number)
{
    AppendNumberAsBytes(Out, static_cast<quint64>(Number), 2);
}

void CLASS_QVB_TRANSCODER::AppendNumberAsBytes(QByteArray &Out, float Number)
{
    quint32 Bits;
    std::memcpy(&Bits, &Number, sizeof(Bits));
    AppendNumberAsBytes(Out, static_cast<quint64>(Bits), 4);
}

void CLASS_QVB_TRANSCODER::AppendNumberAsBytes(QByteArray &Out, quint32 Number, unsigned int Count)
{
    AppendNumberAsBytes(Out, static_cast<quint64>(Number), Count > 4 ? 4 : Count);
    if (Count > 4)
        Out.append(QByteArray(static_cast<int>(Count - 4), '\0'));
}

void CLASS_QVB_TRANSCODER::AppendNumberAsBytes(QByteArray &Out, quint64 Number, unsigned int Count)
{
    if (Count == 0)
        return;
    QByteArray Bytes(static_cast<int>(Count), '\0');
    if (Bytes.size() != static_cast<int>(Count))
    {
        Trace("AppendNumberAsBytes", __LINE__, "Failed to alloc memory");
        return;
    }
    for (unsigned int i = 0; i < Count && i < 8; ++i)
        Bytes[static_cast<int>(i)] = static_cast<char>((Number >> (8 * i)) & 0xFF);
    Out.append(Bytes);
}

void CLASS_QVB_TRANSCODER::AppendNumberAsBytes(QByteArray &Out, qint64 Number, unsigned int Count)
{
    AppendNumberAsBytes(Out, static_cast<quint64>(Number), Count);
}

void CLASS_QVB_TRANSCODER::BytesToNumber(char const *Bytes, quint8 &Number)
{
    quint64 Raw = Number;
    BytesToNumber(Bytes, Raw, 1);
    Number = static_cast<quint8>(Raw);
}

void CLASS_QVB_TRANSCODER::BytesToNumber(char const *Bytes, quint16 &Number)
{
    quint64 Raw = Number;
    BytesToNumber(Bytes, Raw, 2);
    Number = static_cast<quint16>(Raw);
}

void CLASS_QVB_TRANSCODER::BytesToNumber(char const *Bytes, float &Number)
{
    if (Bytes == nullptr)
    {
        Trace("BytesToNumber", __LINE__, "Null pointer");
        return;
    }
    quint64 Raw = 0;
    BytesToNumber(Bytes, Raw, 4);
    quint32 const Bits = static_cast<quint32>(Raw);
    std::memcpy(&Number, &Bits, sizeof(Number));
}

void CLASS_QVB_TRANSCODER::BytesToNumber(char const *Bytes, quint32 &Number, unsigned int Count)
{
    if (Bytes == nullptr)
    {
        Trace("BytesToNumber", __LINE__, "Null pointer");
        return;
    }
    if (Count > 4)
    {
        Trace("BytesToNumber", __LINE__, "Byte array cannot fit in the number");
        Number = 0;
        return;
    }
    quint64 Raw = 0;
    BytesToNumber(Bytes, Raw, Count);
    Number = static_cast<quint32>(Raw);
}

void CLASS_QVB_TRANSCODER::BytesToNumber(char const *Bytes, quint64 &Number, unsigned int Count)
{
    if (Bytes == nullptr)
    {
        Trace("BytesToNumber", __LINE__, "Null pointer");
        return;
    }
    Number = 0;
    if (Count > 8)
    {
        Trace("BytesToNumber", __LINE__, "Byte array cannot fit in the number");
        return;
    }
    for (unsigned int i = 0; i < Count; ++i)
        Number |= static_cast<quint64>(static_cast<quint8>(Bytes[i])) << (8 * i);
}
