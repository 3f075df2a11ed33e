/*
 * Computes four checksums, each with lookup tables built at compile time, so no start-up work or
 * locking is needed. The three Compute functions call their Resume with the start value, and
 * Resume folds in one byte per table lookup. GetIso3309 stands apart: it takes eight bytes a step
 * with eight tables and cannot be resumed from its result, which is complemented.
 */
#include "UTILS_Crc.h"

#include <array>
#include <cstdint>

namespace
{
constexpr std::array<uint32_t, 256> MakeTable32()
{
    std::array<uint32_t, 256> Table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t Value = i;
        for (int Bit = 0; Bit < 8; ++Bit)
            Value = (Value & 1u) ? (Value >> 1) ^ 0xEDB88320u : (Value >> 1);
        Table[i] = Value;
    }
    return Table;
}

// Entry i is the register after shifting i out, top bit first. For 3, six plain shifts give 0xC0,
// then two steps with the polynomial give 0x87 and 0x09, the value asserted below.
constexpr std::array<uint8_t, 256> MakeTable8()
{
    std::array<uint8_t, 256> Table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t Value = i;
        for (int Bit = 0; Bit < 8; ++Bit)
            Value = (Value & 0x80u) ? ((Value << 1) ^ 0x07u) & 0xFFu : (Value << 1) & 0xFFu;
        Table[i] = uint8_t(Value);
    }
    return Table;
}

constexpr std::array<uint16_t, 256> MakeTableCCITT()
{
    std::array<uint16_t, 256> Table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        // The byte enters at the top of the 16-bit register, because bits leave from that end.
        uint32_t Value = i << 8;
        for (int Bit = 0; Bit < 8; ++Bit)
            Value = (Value & 0x8000u) ? ((Value << 1) ^ 0x1021u) & 0xFFFFu : (Value << 1) & 0xFFFFu;
        Table[i] = uint16_t(Value);
    }
    return Table;
}

// TablesIso3309[k][b]: the reflected CRC (polynomial 0x8408) of byte b
// followed by k zero bytes.
using T_TABLES_ISO3309 = std::array<std::array<uint16_t, 256>, 8>;

constexpr T_TABLES_ISO3309 MakeTablesIso3309()
{
    T_TABLES_ISO3309 Tables{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t Value = i;
        for (int Bit = 0; Bit < 8; ++Bit)
            Value = (Value & 1u) ? (Value >> 1) ^ 0x8408u : Value >> 1;
        Tables[0][i] = uint16_t(Value);
    }
    // One more zero byte is fed through table 0 to get table K from table K - 1, so table 0 must
    // be complete first.
    for (size_t K = 1; K < 8; ++K)
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint16_t const Previous = Tables[K - 1][i];
            Tables[K][i] = uint16_t((Previous >> 8) ^ Tables[0][Previous & 0xFFu]);
        }
    return Tables;
}

constexpr std::array<uint32_t, 256> Table32 = MakeTable32();
constexpr std::array<uint8_t, 256> Table8 = MakeTable8();
constexpr std::array<uint16_t, 256> TableCCITT = MakeTableCCITT();
constexpr T_TABLES_ISO3309 TablesIso3309 = MakeTablesIso3309();

static_assert(Table32[1] == 0x77073096u, "CRC-32 table");
static_assert(Table8[1] == 0x07 && Table8[2] == 0x0E && Table8[3] == 0x09, "CRC-8 table");
static_assert(TableCCITT[1] == 0x1021, "CRC-CCITT table");
}

unsigned int CLASS_UTILS_CRC::Get32_Compute(const QByteArray &Data)
{
    return Get32_Resume(0xFFFFFFFFu, Data);
}

// The result is the bare register, so it can be passed back in as Crc for the next piece; empty
// data returns Crc unchanged.
unsigned int CLASS_UTILS_CRC::Get32_Resume(unsigned int Crc, const QByteArray &Data)
{
    uint32_t Value = Crc;
    for (char Byte : Data)
        Value = (Value >> 8) ^ Table32[(Value ^ uint8_t(Byte)) & 0xFFu];
    return Value;
}

unsigned int CLASS_UTILS_CRC::Get8_Compute(const QByteArray &Data)
{
    return Get8_Resume(0, Data);
}

unsigned int CLASS_UTILS_CRC::Get8_Resume(unsigned int Crc, const QByteArray &Data)
{
    uint8_t Value = uint8_t(Crc);
    for (char Byte : Data)
        Value = Table8[uint8_t(Value ^ uint8_t(Byte))];
    return Value;
}

unsigned int CLASS_UTILS_CRC::GetCCITT_Compute(const QByteArray &Data)
{
    return GetCCITT_Resume(0, Data);
}

unsigned int CLASS_UTILS_CRC::GetCCITT_Resume(unsigned int Crc, const QByteArray &Data)
{
    uint16_t Value = uint16_t(Crc);
    // The high byte of the register, mixed with the data byte, picks the entry. From 0, the single
    // byte 0x01 gives 0x1021.
    for (char Byte : Data)
        Value = uint16_t(((Value << 8) & 0xFFFFu) ^ TableCCITT[((Value >> 8) ^ uint8_t(Byte)) & 0xFFu]);
    return Value;
}

quint16 CLASS_UTILS_CRC::GetIso3309(const char *Data, size_t Size)
{
    T_TABLES_ISO3309 const &T = TablesIso3309;
    unsigned char const *P = reinterpret_cast<unsigned char const *>(Data);
    uint16_t Crc = 0xFFFF;
    // The CRC is linear, so each byte's share is looked up alone and XORed together. The first
    // byte has seven bytes after it and uses T[7], the last uses T[0]. The 16-bit register
    // overlaps only the first two bytes.
    for (; Size >= 8; Size -= 8, P += 8)
        Crc = uint16_t(T[7][(P[0] ^ Crc) & 0xFFu] ^ T[6][(P[1] ^ (Crc >> 8)) & 0xFFu] ^ T[5][P[2]] ^ T[4][P[3]] ^
                       T[3][P[4]] ^ T[2][P[5]] ^ T[1][P[6]] ^ T[0][P[7]]);
    // The last 0 to 7 bytes go one at a time: 19 bytes take two steps above and three here.
    for (; Size > 0; --Size, ++P)
        Crc = uint16_t((Crc >> 8) ^ T[0][(Crc ^ *P) & 0xFFu]);
    // Empty input gives 0, the complement of the start value.
    return quint16(~Crc);
}
