#ifndef UTILS_CRC_H
#define UTILS_CRC_H

// Table-driven checksums over byte arrays. Compute starts from the checksum's
// fixed start value; Resume continues from a running value so data can be
// checksummed in pieces. No form applies a final complement.

#include <QByteArray>

class CLASS_UTILS_CRC
{
public:
    // Reflected polynomial 0xEDB88320, start 0xFFFFFFFF, no final complement.
    static unsigned int Get32_Compute(const QByteArray &Data);
    static unsigned int Get32_Resume(unsigned int Crc, const QByteArray &Data);
    // Polynomial 0x07, MSB first, start 0.
    static unsigned int Get8_Compute(const QByteArray &Data);
    static unsigned int Get8_Resume(unsigned int Crc, const QByteArray &Data);
    // Polynomial 0x1021, MSB first, start 0.
    static unsigned int GetCCITT_Compute(const QByteArray &Data);
    static unsigned int GetCCITT_Resume(unsigned int Crc, const QByteArray &Data);
};

#endif
