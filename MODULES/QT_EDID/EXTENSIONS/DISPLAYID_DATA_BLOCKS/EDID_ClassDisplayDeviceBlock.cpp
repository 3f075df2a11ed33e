/*
 * Translates a 13-byte display device payload into a decoded structure and back, using lookup
 * tables for the coded fields. The constructor copies the payload and decodes it at once; saving
 * encodes the decoded structure over the same raw bytes and writes them back. Because encoding
 * starts from the raw bytes as they stand, bits that have no decoded member survive a load and
 * save.
 */
#include "EDID_ClassDisplayDeviceBlock.h"

#include "EDID_DisplayIdBytes.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <cmath>
#include <cstring>

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayDeviceBlock"

namespace
{
// Maps a field value as stored in the block (key) to the value used in the decoded structure
// (code).
struct CodePair
{
    int key;
    int code;
};

// Stored values 11 to 14 share code 11, so a technology read as 13 is written back as 11, the
// smallest matching key.
CodePair const TechnologyTable[] = {{0, 0}, {1, 1}, {2, 2},   {3, 3},   {4, 4},   {5, 5},   {6, 6},   {7, 7},
                                    {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 11}, {13, 11}, {14, 11}, {15, 12}};
CodePair const CrtTable[] = {{0, 0}, {1, 1}, {2, 2}};
// Subtype codes run on from one technology's table to the next (0-2, 3-12, 13-14), so a code
// belongs to one technology only and is not found in another's table.
CodePair const LcdTable[] = {{0, 3}, {1, 4}, {2, 5}, {3, 6}, {4, 7}, {5, 8}, {6, 9}, {7, 10}, {8, 11}, {15, 12}};
CodePair const PlasmaTable[] = {{0, 13}, {1, 14}};
CodePair const SubpixelTable[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3},   {4, 4},   {5, 5},  {6, 6},
                                  {7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12}};

template <size_t N> int Lookup(CodePair const (&Table)[N], int Key, int Default)
{
    for (CodePair const &p : Table)
        if (p.key == Key)
            return p.code;
    return Default;
}
// Tables are in ascending key order: the first match is the smallest key.
template <size_t N> int Reverse(CodePair const (&Table)[N], int Code, int Default)
{
    for (CodePair const &p : Table)
        if (p.code == Code)
            return p.key;
    return Default;
}

unsigned int Trunc8(double V)
{
    // The range is tested before the cast because converting an out-of-range double to int is
    // undefined. NaN fails the test as well and gives 0.
    double const t = std::trunc(V);
    if (!(t > -2147483648.0 && t < 2147483648.0))
        return 0;
    return static_cast<unsigned int>(static_cast<int>(t)) & 0xFF;
}
}

CLASS_DISPLAY_DEVICE_BLOCK::CLASS_DISPLAY_DEVICE_BLOCK(QByteArray const &Block) : CLASS_ABSTRACT_DATA_BLOCK(Block)
{
    // Clearing with memset requires both structures to remain plain data.
    std::memset(&raw, 0, sizeof raw);
    std::memset(&decoded, 0, sizeof decoded);
    if (GetBlockPayload() == 13)
    {
        QByteArray const payload = DisplayIdBytes::Slice(Block, 3, 13);
        std::memcpy(raw.bytes, payload.constData(), 13);
    }
    // Runs for any payload length; unless it is 13, the zeroed bytes are decoded, giving for
    // example an aspect ratio of 1.0.
    DecodeDisplayDevice();
}

CLASS_DISPLAY_DEVICE_BLOCK::CLASS_DISPLAY_DEVICE_BLOCK()
{
    std::memset(&raw, 0, sizeof raw);
    std::memset(&decoded, 0, sizeof decoded);
    SetBlockTag(0x0C);
    SetBlockRevision(0);
}

void CLASS_DISPLAY_DEVICE_BLOCK::DecodeDisplayDevice()
{
    unsigned char const *b = raw.bytes;
    T_DISPLAY_DEVICE_DECODED &d = decoded;
    d.deviceTechnology = Lookup(TechnologyTable, b[0] >> 4, 0);
    int const sub = b[0] & 0x0F;
    // Selects by the decoded technology, which also decides how the low four bits are read: b[0] =
    // 0x12 is technology 1 with subtype code 5. An unlisted subtype becomes 15, and a technology
    // without a table gives 16.
    switch (d.deviceTechnology)
    {
    case 0:
        d.deviceSubtype = Lookup(CrtTable, sub, 15);
        break;
    case 1:
        d.deviceSubtype = Lookup(LcdTable, sub, 15);
        break;
    case 2:
        d.deviceSubtype = Lookup(PlasmaTable, sub, 15);
        break;
    default:
        d.deviceSubtype = 16;
        break;
    }
    // Mode 15 is folded into 14 and will be saved as 14.
    d.operatingMode = (b[1] >> 4) == 15 ? 14 : (b[1] >> 4);
    d.backlight = (b[1] >> 3) & 1;
    d.intensity = (b[1] >> 2) & 1;
    d.nativeWidth = static_cast<unsigned short>(b[2] | (b[3] << 8));
    d.nativeHeight = static_cast<unsigned short>(b[4] | (b[5] << 8));
    // Stored as hundredths above 1.00: 78 means 1.78.
    d.aspectRatio = static_cast<float>(b[6] + 100) / 100.0f;
    d.defaultOrientation = b[7] >> 6;
    // The first three entries are angles in degrees; the last, 1, is a code of its own.
    // EncodeDisplayDevice must recognise the same four values.
    static int const rotations[4] = {0, 90, -90, 1};
    d.rotationCapability = rotations[(b[7] >> 4) & 3];
    d.zeroPixelLocation = (b[7] >> 2) & 3;
    d.scanDirection = b[7] & 3;
    d.subpixelLayout = Lookup(SubpixelTable, b[8], 13);
    d.horizontalPitch = static_cast<double>(static_cast<float>(b[9]) / 100.0f);
    d.verticalPitch = static_cast<double>(static_cast<float>(b[10]) / 100.0f);
    d.colourDepth = b[11] & 0x0F;
    d.responseTimeType = (b[12] >> 7) & 1;
    d.responseTime = b[12] & 0x7F;
}

void CLASS_DISPLAY_DEVICE_BLOCK::EncodeDisplayDevice()
{
    unsigned char *b = raw.bytes;
    T_DISPLAY_DEVICE_DECODED const &d = decoded;
    int const tech = Reverse(TechnologyTable, d.deviceTechnology, 0);
    int sub = 0;
    // A subtype that the table does not hold is written as 0, and so is the subtype of any
    // technology without a table.
    switch (d.deviceTechnology)
    {
    case 0:
        sub = Reverse(CrtTable, d.deviceSubtype, 0);
        break;
    case 1:
        sub = Reverse(LcdTable, d.deviceSubtype, 0);
        break;
    case 2:
        sub = Reverse(PlasmaTable, d.deviceSubtype, 0);
        break;
    default:
        break;
    }
    b[0] = static_cast<unsigned char>((tech << 4) | (sub & 0x0F));
    // The two low bits are not decoded, so they are carried over from the raw byte; the high half
    // of b[11] is kept likewise.
    b[1] = static_cast<unsigned char>(((d.operatingMode & 0x0F) << 4) | (d.backlight ? 8 : 0) | (d.intensity ? 4 : 0) |
                                      (b[1] & 3));
    b[2] = d.nativeWidth & 0xFF;
    b[3] = d.nativeWidth >> 8;
    b[4] = d.nativeHeight & 0xFF;
    b[5] = d.nativeHeight >> 8;
    // Undoes the offset of 100: 1.5 gives 150 - 100 = 50.
    float const aspect = d.aspectRatio * 100.0f - 100.0f;
    b[6] = static_cast<unsigned char>(Trunc8(aspect));
    // Starts from the stored bits, so an unrecognised rotationCapability leaves them unchanged.
    int rotation = (b[7] >> 4) & 3;
    switch (d.rotationCapability)
    {
    case 0:
        rotation = 0;
        break;
    case 90:
        rotation = 1;
        break;
    case -90:
        rotation = 2;
        break;
    case 1:
        rotation = 3;
        break;
    default:
        break;
    }
    b[7] = static_cast<unsigned char>(((d.defaultOrientation & 3) << 6) | (rotation << 4) |
                                      ((d.zeroPixelLocation & 3) << 2) | (d.scanDirection & 3));
    // Code 13, which decoding gives to unlisted layouts, is not in the table and is written as
    // 0xFF.
    b[8] = static_cast<unsigned char>(Reverse(SubpixelTable, d.subpixelLayout, 0xFF));
    b[9] = static_cast<unsigned char>(Trunc8(d.horizontalPitch * 100.0));
    b[10] = static_cast<unsigned char>(Trunc8(d.verticalPitch * 100.0));
    b[11] = static_cast<unsigned char>((b[11] & 0xF0) | (d.colourDepth & 0x0F));
    b[12] = static_cast<unsigned char>((d.responseTimeType ? 0x80 : 0) | (d.responseTime & 0x7F));
}

void CLASS_DISPLAY_DEVICE_BLOCK::SaveDisplayDeviceData()
{
    EncodeDisplayDevice();
    // Always writes 13 bytes, the one length that the constructor accepts as payload.
    WriteBack(0x0C, QByteArray(reinterpret_cast<char const *>(raw.bytes), 13), TRACE_LOCATION(SOURCE_FILE));
}
