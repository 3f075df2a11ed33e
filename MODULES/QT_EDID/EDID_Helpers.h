#ifndef EDID_HELPERS_H
#define EDID_HELPERS_H

// Free functions of the EDID library, shared by the base block and the
// extension classes.

#include <QBitArray>
#include <QByteArray>
#include <QString>

// Coded fields go through tables of integer pairs: forward with a default for
// a missing key, backward as the smallest key whose value equals the field
// (0 when none does).
struct EDID_CODE_PAIR
{
    int key;
    int value;
};

template <int N> int EdidHelpers_Forward(EDID_CODE_PAIR const (&table)[N], int key, int missing)
{
    for (EDID_CODE_PAIR const &pair : table)
        if (pair.key == key)
            return pair.value;
    return missing;
}

template <int N> int EdidHelpers_Backward(EDID_CODE_PAIR const (&table)[N], int value)
{
    int best = -1;
    for (EDID_CODE_PAIR const &pair : table)
        if (pair.value == value && (best < 0 || pair.key < best))
            best = pair.key;
    return best < 0 ? 0 : best;
}

// An error trace line of the library: "<path> <function>() Line <line> <message>".
void EdidHelpers_TraceError(char const *path, char const *function, int line, QString const &message);

// A 10-bit CIE coordinate from its high eight bits and its two low bits.
double EdidHelpers_GetChromaticityCoordinate(unsigned char high, unsigned char bit1, unsigned char bit0);
// 8 bits per byte, bit 8k + i being bit i of byte k.
QBitArray EdidHelpers_TranslateQByteArrayToQBitArray(QByteArray const &bytes);
// Inverse of the above: (n + 7) / 8 bytes, unused high bits of the last byte 0.
QByteArray EdidHelpers_TranslateQBitArrayToQByteArray(QBitArray const &bits);
// The byte as a signed 8-bit number divided by 64.
double DecodeUnsigned8BitsToDouble(unsigned char value);
// The value times 64, truncated toward zero, low 8 bits.
unsigned char DecodeDoubleToUnsignedChar(double value);

#endif
