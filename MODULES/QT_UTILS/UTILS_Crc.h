#ifndef UTILS_CRC_H
#define UTILS_CRC_H

// Table-driven checksums over byte arrays. Compute starts from the checksum's
// fixed start value; Resume continues from a running value so data can be
// checksummed in pieces. Only the ISO 3309 form applies a final complement.

#include <QByteArray>

#include <cstddef>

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
    // Reflected polynomial 0x8408, start 0xFFFF, final complement: qChecksum's
    // Qt::ChecksumIso3309, eight bytes a step (qChecksum takes half a byte a
    // step: 2.6 ms for a 300 KB bank file read at start-up).
    static quint16 GetIso3309(const char *Data, size_t Size);
};

#endif
