#ifndef EDID_HELPERS_H
#define EDID_HELPERS_H

// Free functions of the EDID library, shared by the base block and the
// extension classes.

#include <QBitArray>
#include <QByteArray>
#include <QString>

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
