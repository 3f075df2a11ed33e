/*
 * Implements the small conversions of the EDID library: bit arrays to and from bytes, fixed-point
 * numbers to and from doubles, and the layout of error traces.
 */
#include "EDID_Helpers.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <cmath>

void EdidHelpers_TraceError(char const *path, char const *function, int line, QString const &message)
{
    QvTracesLevelError(QString(path) + " " + function + "() Line " + QString::number(line) + " " + message,
                       TRACES_MESSAGE_TYPE_MESSAGE);
}

double EdidHelpers_GetChromaticityCoordinate(unsigned char high, unsigned char bit1, unsigned char bit0)
{
    // Both low bits must be 0 or 1, or they would spill into higher bits. Example: 0xA3, 1, 0
    // gives 163 * 4 + 2 = 654, about 0.639.
    unsigned int const value = (static_cast<unsigned int>(high) << 2) | (static_cast<unsigned int>(bit1) << 1) | bit0;
    return static_cast<double>(value) / 1024.0;
}

QBitArray EdidHelpers_TranslateQByteArrayToQBitArray(QByteArray const &bytes)
{
    QBitArray bits(bytes.size() * 8);
    for (int k = 0; k < bytes.size(); ++k)
    {
        unsigned char const byte = static_cast<unsigned char>(bytes.at(k));
        for (int i = 0; i < 8; ++i)
            bits.setBit(8 * k + i, ((byte >> i) & 1) != 0);
    }
    return bits;
}

QByteArray EdidHelpers_TranslateQBitArrayToQByteArray(QBitArray const &bits)
{
    // Rounds up to whole bytes: 10 bits need 2.
    QByteArray bytes((bits.size() + 7) / 8, '\0');
    for (int j = 0; j < bits.size(); ++j)
    {
        if (bits.testBit(j))
            bytes[j / 8] = static_cast<char>(static_cast<unsigned char>(bytes.at(j / 8)) | (1u << (j % 8)));
    }
    return bytes;
}

double DecodeUnsigned8BitsToDouble(unsigned char value)
{
    // The range is -2.0 to 1.984375; 0xC0 is -64, hence -1.0.
    return static_cast<double>(static_cast<signed char>(value)) / 64.0;
}

unsigned char DecodeDoubleToUnsignedChar(double value)
{
    // -0.5 scales to -32 and is stored as 0xE0. The negated test below also catches NaN, which
    // returns 0.
    double const scaled = std::trunc(value * 64.0);
    // Out-of-range values keep their low 8 bits, as an integer conversion would.
    if (!(scaled > -2147483648.0 && scaled < 2147483648.0))
        return 0;
    return static_cast<unsigned char>(static_cast<long long>(scaled) & 0xFF);
}
