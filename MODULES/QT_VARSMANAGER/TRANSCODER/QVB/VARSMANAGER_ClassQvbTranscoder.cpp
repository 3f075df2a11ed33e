#include "VARSMANAGER_ClassQvbTranscoder.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Crc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"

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

// Value types that travel as one number (value kinds 0 to 9).
bool IsNumberType(int Type)
{
    switch (Type)
    {
    case QMetaType::Bool:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Element types of integer lists (list kinds 0x82 to 0x88).
bool IsIntegerElementType(int Type)
{
    switch (Type)
    {
    case QMetaType::Bool:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

// A value of the type made from the low bytes of Raw.
QVariant MakeNumber(int Type, quint64 Raw)
{
    switch (Type)
    {
    case QMetaType::Bool:
        return QVariant(static_cast<bool>(Raw & 0xFF));
    case QMetaType::UChar:
        return QVariant::fromValue(static_cast<uchar>(Raw));
    case QMetaType::Char:
        return QVariant::fromValue(static_cast<char>(Raw));
    case QMetaType::SChar:
        return QVariant::fromValue(static_cast<signed char>(Raw));
    case QMetaType::UShort:
        return QVariant::fromValue(static_cast<ushort>(Raw));
    case QMetaType::Short:
        return QVariant::fromValue(static_cast<short>(Raw));
    case QMetaType::UInt:
        return QVariant(static_cast<uint>(Raw));
    case QMetaType::Int:
        return QVariant(static_cast<int>(Raw));
    case QMetaType::ULong:
        return QVariant::fromValue(static_cast<ulong>(Raw));
    case QMetaType::Long:
        return QVariant::fromValue(static_cast<long>(Raw));
    case QMetaType::ULongLong:
        return QVariant(static_cast<qulonglong>(Raw));
    case QMetaType::LongLong:
        return QVariant(static_cast<qlonglong>(Raw));
    case QMetaType::Float:
    {
        quint32 const Bits = static_cast<quint32>(Raw);
        float Number;
        std::memcpy(&Number, &Bits, sizeof(Number));
        return QVariant(Number);
    }
    default:
        return QVariant();
    }
}

// Wire kind and width of one number of the value type; false outside the table.
struct T_NUMBER_FORM
{
    int Type;
    quint8 Kind;
    unsigned int Width;
    bool Signed;
};

T_NUMBER_FORM const ValueForms[] = {
    {QMetaType::Bool, 0, 1, false},   {QMetaType::UChar, 1, 1, false},     {QMetaType::SChar, 2, 1, true},
    {QMetaType::UShort, 3, 2, false}, {QMetaType::Short, 4, 2, true},      {QMetaType::UInt, 5, 4, false},
    {QMetaType::Int, 6, 4, true},     {QMetaType::ULongLong, 7, 8, false}, {QMetaType::LongLong, 8, 8, true},
    {QMetaType::Float, 9, 4, false},
};

T_NUMBER_FORM const ElementForms[] = {
    {QMetaType::Bool, 0, 1, false},  {QMetaType::UChar, 1, 1, false},     {QMetaType::Char, 2, 1, true},
    {QMetaType::SChar, 2, 1, true},  {QMetaType::UShort, 3, 2, false},    {QMetaType::Short, 4, 2, true},
    {QMetaType::UInt, 5, 4, false},  {QMetaType::ULong, 5, 4, false},     {QMetaType::Int, 6, 4, true},
    {QMetaType::Long, 6, 4, true},   {QMetaType::ULongLong, 7, 8, false}, {QMetaType::LongLong, 8, 8, true},
    {QMetaType::Float, 9, 4, false},
};

template <int N> T_NUMBER_FORM const *FindForm(T_NUMBER_FORM const (&Table)[N], int Type)
{
    for (T_NUMBER_FORM const &Form : Table)
        if (Form.Type == Type)
            return &Form;
    return nullptr;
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
        int const Type = Var->GetType();
        T_NUMBER_FORM const *Form = FindForm(ValueForms, Type);
        if (Form != nullptr)
        {
            AppendNumberAsBytes(Value, Form->Kind);
            AppendNumber(Value, *Form, Evt.Value);
        }
        else if (Type == QMetaType::QString)
        {
            QByteArray const Text = Evt.Value.toString().toUtf8();
            if (Text.size() > 0xFFFF)
            {
                Trace("EncodeQVB", __LINE__, "Text of " + QString::number(Text.size()) + " bytes is too long");
                return false;
            }
            AppendNumberAsBytes(Value, static_cast<quint8>(KIND_STRING));
            AppendNumberAsBytes(Value, static_cast<quint16>(Text.size()));
            Value.append(Text);
        }
        else if (Type == QMetaType::QByteArray)
        {
            // Sent at the declared count, so that the count field matches the bytes.
            int const Count = Var->GetItemSize();
            QByteArray Bytes = Evt.Value.toByteArray().left(Count);
            Bytes.append(QByteArray(Count - Bytes.size(), '\0'));
            AppendNumberAsBytes(Value, static_cast<quint8>(ListKindBase + KIND_UINT8));
            AppendNumberAsBytes(Value, static_cast<quint16>(Count));
            Value.append(Bytes);
        }
        else if (Type == QMetaType::QBitArray)
        {
            int const Count = Var->GetItemSize();
            QBitArray const Bits = Evt.Value.toBitArray();
            AppendNumberAsBytes(Value, static_cast<quint8>(ListKindBase + KIND_BOOL));
            AppendNumberAsBytes(Value, static_cast<quint16>(Count));
            for (int i = 0; i < Count; ++i)
                AppendNumberAsBytes(Value, static_cast<quint8>(i < Bits.size() && Bits.testBit(i) ? 1 : 0));
        }
        else if (Type == QMetaType::QVariantList)
        {
            CLASS_VARS_VARIANT_ARRAY const *Array = dynamic_cast<CLASS_VARS_VARIANT_ARRAY const *>(Var);
            int const BaseType = Array != nullptr ? static_cast<int>(Array->GetBaseItemType()) : 0;
            if (BaseType == QMetaType::QString)
            {
                Trace("EncodeQVB", __LINE__, "Not implemented");
                return false;
            }
            T_NUMBER_FORM const *Element = FindForm(ElementForms, BaseType);
            if (Element == nullptr)
            {
                Trace("EncodeQVB", __LINE__, "Unknown subtype");
                return false;
            }
            int const Count = Var->GetItemArrayCount();
            if (Count < 0 || Count > 0xFFFF)
            {
                Trace("EncodeQVB", __LINE__, "List of " + QString::number(Count) + " elements is too long");
                return false;
            }
            // Sent at the declared count: missing elements as 0, extra ones dropped.
            QVariantList const List = Evt.Value.toList();
            AppendNumberAsBytes(Value, static_cast<quint8>(ListKindBase + Element->Kind));
            AppendNumberAsBytes(Value, static_cast<quint16>(Count));
            for (int i = 0; i < Count; ++i)
                AppendNumber(Value, *Element, i < List.size() ? List.at(i) : QVariant());
        }
        else if (Type == QMetaType::UnknownType)
        {
            Trace("EncodeQVB", __LINE__, "Var type is type \"UNKNOW\"");
            return false;
        }
        else
        {
            Trace("EncodeQVB", __LINE__,
                  "Unknown var type " + QString::number(Type) +
                      ", typename = " + QString::fromLatin1(QMetaType::typeName(Type)));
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
        if (!IsNumberType(Var->GetType()))
        {
            Error = TypeMismatch;
            return false;
        }
        if (!DecodeNumber(Value, Var->GetType(), Payload, Position, Error))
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
            CLASS_VARS_BOOL_ARRAY const *BoolArray = dynamic_cast<CLASS_VARS_BOOL_ARRAY const *>(Var);
            if (!BoolArrayListFlag && BoolArray != nullptr && BoolArray->TransmitAsBitField() &&
                BoolArray->GetItemArrayCount() < Count)
                Bits.truncate(BoolArray->GetItemArrayCount());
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
            // Elements are as wide as the variable's base item type, the type
            // the encoder writes them with, whatever the kind byte says.
            CLASS_VARS_VARIANT_ARRAY const *Array = dynamic_cast<CLASS_VARS_VARIANT_ARRAY const *>(Var);
            if (Array == nullptr || !IsIntegerElementType(Array->GetBaseItemType()))
            {
                Error = TypeMismatch;
                return false;
            }
            if (!DecodeNumericList(Value, Count, Array->GetBaseItemType(), Payload, Position, Error,
                                   Array->GetBaseItemType()))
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
