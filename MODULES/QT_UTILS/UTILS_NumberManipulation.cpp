#include "UTILS_NumberManipulation.h"

#include "QT_TRACES/TRACES_Interface.h"

static char const SourcePath[] = "MODULES/QT_UTILS/UTILS_NumberManipulation";

CLASS_UTILS_NUMBER_MANIPULATION::CLASS_UTILS_NUMBER_MANIPULATION() {}

CLASS_UTILS_NUMBER_MANIPULATION::~CLASS_UTILS_NUMBER_MANIPULATION() {}

void CLASS_UTILS_NUMBER_MANIPULATION::ConvertIntToHexAndStoreInQByteArray(unsigned short Value, QByteArray &Out)
{
    Out.append(char(Value & 0xFF));
    Out.append(char((Value >> 8) & 0xFF));
}

static int HexDigit(QChar C)
{
    ushort const U = C.unicode();
    if (U >= '0' && U <= '9')
        return U - '0';
    if (U >= 'a' && U <= 'f')
        return U - 'a' + 10;
    if (U >= 'A' && U <= 'F')
        return U - 'A' + 10;
    return -1;
}

bool CLASS_UTILS_NUMBER_MANIPULATION::ConvertQStringIntToQByteArray(QString const &Text, unsigned char Count,
                                                                    QByteArray &Out)
{
    if (Text.size() < 2 * int(Count))
        return false;
    for (int k = 0; k < int(Count); ++k)
    {
        int const High = HexDigit(Text.at(2 * k));
        int const Low = HexDigit(Text.at(2 * k + 1));
        Out.append(High < 0 || Low < 0 ? char(0) : char(High * 16 + Low));
    }
    return true;
}

QByteArray CLASS_UTILS_NUMBER_MANIPULATION::ReverseQByteArray(QByteArray const &Data)
{
    QByteArray Result(Data.size(), Qt::Uninitialized);
    for (int i = 0; i < Data.size(); ++i)
        Result[i] = Data.at(Data.size() - 1 - i);
    return Result;
}

void CLASS_UTILS_NUMBER_MANIPULATION::ConvertByteArrayToUInt16(QByteArray const &Data, unsigned int Index,
                                                               unsigned int Length, unsigned short &Out)
{
    Out = 0;
    unsigned int const Size = unsigned(Data.size());
    unsigned int const Available = Index < Size ? Size - Index : 0;
    unsigned int const Used = qMin(qMin(Length, 2u), Available);
    if (Used == 2)
        Out = (unsigned short)(quint8(Data.at(int(Index))) * 256 + quint8(Data.at(int(Index) + 1)));
    else if (Used == 1)
        Out = quint8(Data.at(int(Index)));
}

// Reads Count two-digit pieces of the hexadecimal text of Data, starting at
// text position Position and stepping by two digits, most significant first.
// Only the last piece is checked: when it does not convert, the result is 0.
static quint32 HexPieces(QByteArray const &Data, unsigned int Position, int Count)
{
    QByteArray const Hex = Data.toHex();
    quint32 Result = 0;
    bool Ok = false;
    for (int i = 0; i < Count; ++i)
    {
        quint64 const At = quint64(Position) + quint64(2 * i);
        QByteArray const Piece = At < quint64(Hex.size()) ? Hex.mid(int(At), 2) : QByteArray();
        uint const Value = Piece.toUInt(&Ok, 16);
        Result = (Result << 8) | (Value & 0xFF);
    }
    return Ok ? Result : 0;
}

unsigned short CLASS_UTILS_NUMBER_MANIPULATION::Convert2ByteToWord(QByteArray const &Data, unsigned int Position)
{
    return (unsigned short)HexPieces(Data, Position, 2);
}

unsigned int CLASS_UTILS_NUMBER_MANIPULATION::Convert4ByteToDWord(QByteArray const &Data, unsigned int Index)
{
    return HexPieces(Data, quint32(qMin(quint64(Index) * 2, quint64(0xFFFFFFFFu))), 4);
}

QByteArray CLASS_UTILS_NUMBER_MANIPULATION::ConvertDWordTo4Byte(unsigned int Value, bool LittleEndian)
{
    QByteArray Result(4, '\0');
    for (int i = 0; i < 4; ++i)
    {
        char const Byte = char((Value >> (8 * i)) & 0xFF);
        Result[LittleEndian ? i : 3 - i] = Byte;
    }
    return Result;
}

QBitArray CLASS_UTILS_NUMBER_MANIPULATION::ConvertDWordToQBitArray(unsigned int Value)
{
    QBitArray Bits(32);
    for (int i = 0; i < 32; ++i)
        Bits.setBit(i, (Value >> i) & 1u);
    return Bits;
}

unsigned int CLASS_UTILS_NUMBER_MANIPULATION::ConvertQBitArrayToDWord(QBitArray const &Bits)
{
    if (Bits.size() > 32)
    {
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Wrong size for the QBitArray: " +
                               QString::number(Bits.size()) + ", max size is " + QString::number(32),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return 0;
    }
    unsigned int Value = 0;
    for (int i = 0; i < Bits.size(); ++i)
        if (Bits.testBit(i))
            Value |= 1u << i;
    return Value;
}

int CLASS_UTILS_NUMBER_MANIPULATION::GetUUEncode(QByteArray const &Data, unsigned int Count, QByteArray &Out)
{
    int const Size = int(qMin(quint64(Count), quint64(Data.size())));
    int Position = 0;
    auto Put = [&Out, &Position](int Value) {
        char const C = char(Value + 32);
        if (Position < Out.size())
            Out[Position] = C;
        else
            Out.append(C);
        ++Position;
    };
    for (int i = 0; i < Size; i += 3)
    {
        quint8 const B0 = quint8(Data.at(i));
        quint8 const B1 = i + 1 < Size ? quint8(Data.at(i + 1)) : 0;
        quint8 const B2 = i + 2 < Size ? quint8(Data.at(i + 2)) : 0;
        Put(B0 >> 2);
        Put(((B0 << 4) | (B1 >> 4)) & 63);
        Put(((B1 << 2) | (B2 >> 6)) & 63);
        Put(B2 & 63);
    }
    return Position;
}

QByteArray CLASS_UTILS_NUMBER_MANIPULATION::GetUUEncodeByte(QByteArray const &Data)
{
    if (Data.isEmpty())
        return QByteArray(1, char(0x60));
    return QByteArray(1, char((quint8(Data.at(0)) + 32) & 0xFF));
}
