#ifndef UTILS_NUMBERMANIPULATION_H
#define UTILS_NUMBERMANIPULATION_H

// Stateless conversions between integers, byte arrays, hexadecimal text and
// bit arrays, and a UU-style encoding of bytes into printable characters.

#include <QBitArray>
#include <QByteArray>
#include <QString>

class CLASS_UTILS_NUMBER_MANIPULATION
{
public:
    CLASS_UTILS_NUMBER_MANIPULATION();
    ~CLASS_UTILS_NUMBER_MANIPULATION();

    // Appends the two bytes of Value, low byte first.
    static void ConvertIntToHexAndStoreInQByteArray(unsigned short Value, QByteArray &Out);
    // Appends Count bytes parsed from the first 2 x Count hexadecimal digits of Text.
    static bool ConvertQStringIntToQByteArray(QString const &Text, unsigned char Count, QByteArray &Out);
    static QByteArray ReverseQByteArray(QByteArray const &Data);
    // Big-endian, at most two bytes from Index.
    static void ConvertByteArrayToUInt16(QByteArray const &Data, unsigned int Index, unsigned int Length,
                                         unsigned short &Out);
    // Big-endian; Position is a position in the hexadecimal text of Data.
    static unsigned short Convert2ByteToWord(QByteArray const &Data, unsigned int Position);
    // Big-endian, bytes Index to Index + 3.
    static unsigned int Convert4ByteToDWord(QByteArray const &Data, unsigned int Index);
    static QByteArray ConvertDWordTo4Byte(unsigned int Value, bool LittleEndian);
    static QBitArray ConvertDWordToQBitArray(unsigned int Value);
    static unsigned int ConvertQBitArrayToDWord(QBitArray const &Bits);
    // Writes the UU characters of the first Count bytes of Data from position 0
    // of Out and returns how many were written. Count is cut to Data's size.
    static int GetUUEncode(QByteArray const &Data, unsigned int Count, QByteArray &Out);
    static QByteArray GetUUEncodeByte(QByteArray const &Data);
};

#endif
