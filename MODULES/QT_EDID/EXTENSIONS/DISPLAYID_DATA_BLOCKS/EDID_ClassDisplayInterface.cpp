#include "EDID_ClassDisplayInterface.h"

#include "EDID_DisplayIdBytes.h"
#include "QT_EDID/EDID_Helpers.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <cstring>

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayInterface"

namespace
{
QBitArray ByteBits(unsigned char Byte)
{
    return EdidHelpers_TranslateQByteArrayToQBitArray(QByteArray(1, static_cast<char>(Byte)));
}
unsigned char BitsByte(QBitArray const &Bits)
{
    return static_cast<unsigned char>(DisplayIdBytes::At(EdidHelpers_TranslateQBitArrayToQByteArray(Bits), 0));
}
unsigned char VersionByte(QVersionNumber const &V)
{
    int const major = V.segmentCount() > 0 ? V.segmentAt(0) : 0;
    int const minor = V.segmentCount() > 1 ? V.segmentAt(1) : 0;
    return static_cast<unsigned char>(((major & 0x0F) << 4) | (minor & 0x0F));
}
}

CLASS_DISPLAY_INTERFACE::CLASS_DISPLAY_INTERFACE(QByteArray const &Block) : CLASS_ABSTRACT_DATA_BLOCK(Block)
{
    std::memset(&raw, 0, sizeof raw);
    if (GetBlockPayload() == 10)
    {
        QByteArray const payload = DisplayIdBytes::Slice(Block, 3, 10);
        std::memcpy(raw.bytes, payload.constData(), 10);
    }
    decoded = DecodeDisplayInterface();
}

CLASS_DISPLAY_INTERFACE::CLASS_DISPLAY_INTERFACE()
{
    std::memset(&raw, 0, sizeof raw);
    SetBlockTag(0x0F);
    SetBlockRevision(0);
}

CLASS_DISPLAY_INTERFACE::T_DISPLAY_INTERFACE_DECODED CLASS_DISPLAY_INTERFACE::DecodeDisplayInterface() const
{
    T_DISPLAY_INTERFACE_DECODED d;
    unsigned char const *b = raw.bytes;
    d.interfaceType = b[0] >> 4;
    d.isHdmi = d.interfaceType == 7 || d.interfaceType == 8;
    d.numberOfLinks = b[0] & 0x0F;
    if (d.interfaceType == 0)
        d.interfaceSubtype = d.numberOfLinks < 3 ? d.numberOfLinks : 3;
    d.interfaceVersion = QVersionNumber(b[1] >> 4, b[1] & 0x0F);
    d.rgbColourDepth = ByteBits(b[2]);
    d.ycbcr444ColourDepth = ByteBits(b[3]);
    d.ycbcr422ColourDepth = ByteBits(b[4]);
    d.contentProtection = b[5] & 0x07;
    d.contentProtectionVersion = QVersionNumber(b[6] >> 4, b[6] & 0x0F);
    d.spreadSpectrumType = b[7] >> 6;
    d.spreadSpectrumPercentage = static_cast<float>(b[7] & 0x0F) / 10.0f;
    d.interfaceAttributes1 = ByteBits(b[8]);
    d.interfaceAttributes2 = ByteBits(b[9]);
    return d;
}

CLASS_DISPLAY_INTERFACE::T_DISPLAY_INTERFACE CLASS_DISPLAY_INTERFACE::EncodeDisplayInterface() const
{
    T_DISPLAY_INTERFACE r;
    std::memset(&r, 0, sizeof r);
    r.bytes[0] = static_cast<unsigned char>(((decoded.interfaceType & 0x0F) << 4) | (decoded.numberOfLinks & 0x0F));
    r.bytes[1] = VersionByte(decoded.interfaceVersion);
    r.bytes[2] = BitsByte(decoded.rgbColourDepth);
    r.bytes[3] = BitsByte(decoded.ycbcr444ColourDepth);
    r.bytes[4] = BitsByte(decoded.ycbcr422ColourDepth);
    r.bytes[5] = decoded.contentProtection & 0x07;
    r.bytes[6] = VersionByte(decoded.contentProtectionVersion);
    float const spread = decoded.spreadSpectrumPercentage * 10.0f;
    int const tenths = spread > 0.0f && spread < 2147483520.0f ? static_cast<int>(spread) : 0;
    r.bytes[7] = static_cast<unsigned char>(((decoded.spreadSpectrumType & 3) << 6) | (tenths & 0x0F));
    r.bytes[8] = BitsByte(decoded.interfaceAttributes1);
    r.bytes[9] = BitsByte(decoded.interfaceAttributes2);
    return r;
}

void CLASS_DISPLAY_INTERFACE::SaveDisplayInterface()
{
    raw = EncodeDisplayInterface();
    WriteBack(0x0F, QByteArray(reinterpret_cast<char const *>(raw.bytes), 10), TRACE_LOCATION(SOURCE_FILE));
}
