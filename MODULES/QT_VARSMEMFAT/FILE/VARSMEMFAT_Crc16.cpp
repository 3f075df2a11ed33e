/*
 * Builds the lookup tables on first use, then folds the data through them eight bytes at a time,
 * with a bytewise loop for the rest.
 */
#include "VARSMEMFAT_Crc16.h"

#include <array>
#include <cstring>

namespace
{
// Table[k][b]: the reflected CRC (polynomial 0x8408) of byte b followed by k
// zero bytes.
using T_TABLES = std::array<std::array<quint16, 256>, 8>;

T_TABLES MakeTables()
{
    T_TABLES Tables{};
    for (unsigned Byte = 0; Byte < 256; ++Byte)
    {
        unsigned Crc = Byte;
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc & 1) ? (Crc >> 1) ^ 0x8408u : Crc >> 1;
        Tables[0][Byte] = quint16(Crc);
    }
    for (size_t K = 1; K < 8; ++K)
        for (unsigned Byte = 0; Byte < 256; ++Byte)
        {
            quint16 const Previous = Tables[K - 1][Byte];
            // One more zero byte shifts the previous CRC down by eight bits, so row K needs row K
            // - 1 complete.
            Tables[K][Byte] = quint16((Previous >> 8) ^ Tables[0][Previous & 0xFF]);
        }
    return Tables;
}

T_TABLES const &Tables()
{
    static T_TABLES const Instance = MakeTables();
    return Instance;
}
}

quint16 BankFile_Crc16(char const *Data, size_t Size)
{
    T_TABLES const &T = Tables();
    unsigned char const *P = reinterpret_cast<unsigned char const *>(Data);
    quint16 Crc = 0xFFFF;
    for (; Size >= 8; Size -= 8, P += 8)
    {
        // The running CRC is 16 bits wide, so it touches only P[0] and P[1]; P[0] has seven bytes
        // after it, hence T[7].
        Crc = quint16(T[7][(P[0] ^ Crc) & 0xFF] ^ T[6][(P[1] ^ (Crc >> 8)) & 0xFF] ^ T[5][P[2]] ^ T[4][P[3]] ^
                      T[3][P[4]] ^ T[2][P[5]] ^ T[1][P[6]] ^ T[0][P[7]]);
    }
    for (; Size > 0; --Size, ++P)
        Crc = quint16((Crc >> 8) ^ T[0][(Crc ^ *P) & 0xFF]);
    // Empty input skips both loops and gives 0, the complement of 0xFFFF.
    return quint16(~Crc);
}
