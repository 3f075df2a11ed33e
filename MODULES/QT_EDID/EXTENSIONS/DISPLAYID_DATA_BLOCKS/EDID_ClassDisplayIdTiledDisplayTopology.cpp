#include "EDID_ClassDisplayIdTiledDisplayTopology.h"

#include "EDID_DisplayIdBytes.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <cstring>

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayIdTiledDisplayTopology"

CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY::CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY(QByteArray const &Block)
    : CLASS_ABSTRACT_DATA_BLOCK(Block)
{
    std::memset(&raw, 0, sizeof raw);
    if (ReadFixedPayload(0x12, 22, raw.bytes))
        DecodeTiledDisplayData();
}

CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY::CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY()
{
    std::memset(&raw, 0, sizeof raw);
    SetBlockTag(0x12);
    SetBlockRevision(0);
}

CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY::~CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY() = default;

void CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY::DecodeTiledDisplayData()
{
    unsigned char const *b = raw.bytes;
    T_TILED_DISPLAY_BLOCK_SIMPLIFIED &d = decoded;
    d.singleEnclosure = (b[0] >> 7) & 1;
    d.multipleTileBehaviour = (b[0] >> 3) & 3;
    d.singleTileBehaviour = b[0] & 7;
    d.horizontalTileCount = ((b[3] >> 6) & 3) * 16 + (b[1] >> 4) + 1;
    d.verticalTileCount = ((b[3] >> 4) & 3) * 16 + (b[1] & 0x0F) + 1;
    d.horizontalTileLocation = ((b[3] >> 2) & 3) * 16 + (b[2] >> 4) + 1;
    d.verticalTileLocation = (b[3] & 3) * 16 + (b[2] & 0x0F) + 1;
    d.tileWidth = (b[4] | (b[5] << 8)) + 1;
    d.tileHeight = (b[6] | (b[7] << 8)) + 1;
    d.vendorId = DisplayIdBytes::Utf8UpToZero(QByteArray(reinterpret_cast<char const *>(b + 13), 3));
    d.productId = b[16] | (b[17] << 8);
    d.serialNumber = static_cast<unsigned int>(b[18]) | (static_cast<unsigned int>(b[19]) << 8) |
                     (static_cast<unsigned int>(b[20]) << 16) | (static_cast<unsigned int>(b[21]) << 24);
    d.bezelInformation = (b[0] >> 6) & 1;
    d.pixelMultiplier = b[8];
    bool const bezels = d.bezelInformation && d.pixelMultiplier != 0;
    d.topBezel = bezels ? b[9] : 0;
    d.bottomBezel = bezels ? b[10] : 0;
    d.rightBezel = bezels ? b[11] : 0;
    d.leftBezel = bezels ? b[12] : 0;
}

void CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY::EncodeTiledDisplayData()
{
    unsigned char *b = raw.bytes;
    T_TILED_DISPLAY_BLOCK_SIMPLIFIED const &d = decoded;
    b[0] = static_cast<unsigned char>((d.singleEnclosure ? 0x80 : 0) | (d.bezelInformation ? 0x40 : 0) |
                                      ((d.multipleTileBehaviour & 3) << 3) | (d.singleTileBehaviour & 7));
    unsigned int const hc = (d.horizontalTileCount - 1) & 0xFF;
    unsigned int const vc = (d.verticalTileCount - 1) & 0xFF;
    unsigned int const hl = (d.horizontalTileLocation - 1) & 0xFF;
    unsigned int const vl = (d.verticalTileLocation - 1) & 0xFF;
    b[1] = static_cast<unsigned char>(((hc & 0x0F) << 4) | (vc & 0x0F));
    b[2] = static_cast<unsigned char>(((hl & 0x0F) << 4) | (vl & 0x0F));
    b[3] = static_cast<unsigned char>((((hc >> 4) & 3) << 6) | (((vc >> 4) & 3) << 4) | (((hl >> 4) & 3) << 2) |
                                      ((vl >> 4) & 3));
    unsigned int const w = (d.tileWidth - 1) & 0xFFFF;
    unsigned int const h = (d.tileHeight - 1) & 0xFFFF;
    b[4] = w & 0xFF;
    b[5] = w >> 8;
    b[6] = h & 0xFF;
    b[7] = h >> 8;
    QByteArray vendor = d.vendorId.toUtf8();
    if (vendor.isEmpty())
        vendor = QByteArray(3, ' ');
    for (int i = 0; i < 3; ++i)
        b[13 + i] = static_cast<unsigned char>(DisplayIdBytes::At(vendor, i));
    b[16] = d.productId & 0xFF;
    b[17] = (d.productId >> 8) & 0xFF;
    for (int i = 0; i < 4; ++i)
        b[18 + i] = (d.serialNumber >> (8 * i)) & 0xFF;
    if (d.bezelInformation)
    {
        b[8] = d.pixelMultiplier;
        b[9] = d.topBezel;
        b[10] = d.bottomBezel;
        b[11] = d.rightBezel;
        b[12] = d.leftBezel;
    }
    else
    {
        std::memset(b + 8, 0, 5);
    }
}

void CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY::SaveTiledDisplayData()
{
    EncodeTiledDisplayData();
    WriteBack(0x12, QByteArray(reinterpret_cast<char const *>(raw.bytes), 22), TRACE_LOCATION(SOURCE_FILE));
}
