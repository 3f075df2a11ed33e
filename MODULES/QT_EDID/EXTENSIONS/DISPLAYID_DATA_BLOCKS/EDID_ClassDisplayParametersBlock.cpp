#include "EDID_ClassDisplayParametersBlock.h"

#include "EDID_DisplayIdBytes.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <QtGlobal>
#include <cmath>
#include <cstring>

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayParametersBlock"

CLASS_DISPLAY_PARAMETERS_BLOCK::CLASS_DISPLAY_PARAMETERS_BLOCK(QByteArray const &Block)
    : CLASS_ABSTRACT_DATA_BLOCK(Block)
{
    std::memset(&raw, 0, sizeof raw);
    if (GetBlockPayload() == 12)
    {
        QByteArray const payload = DisplayIdBytes::Slice(Block, 3, 12);
        std::memcpy(raw.bytes, payload.constData(), 12);
    }
    decoded = DecodeDisplayParameters();
}

CLASS_DISPLAY_PARAMETERS_BLOCK::CLASS_DISPLAY_PARAMETERS_BLOCK()
{
    std::memset(&raw, 0, sizeof raw);
    std::memset(&decoded, 0, sizeof decoded);
    SetBlockTag(0x01);
    SetBlockRevision(0);
}

CLASS_DISPLAY_PARAMETERS_BLOCK::T_DISPLAY_PARAM_DECODED CLASS_DISPLAY_PARAMETERS_BLOCK::DecodeDisplayParameters() const
{
    T_DISPLAY_PARAM_DECODED d;
    std::memset(&d, 0, sizeof d);
    unsigned char const *b = raw.bytes;
    // Image sizes are stored in tenths of a millimetre.
    d.horizontalImageSize = static_cast<float>(b[0] | (b[1] << 8)) / 10.0f;
    d.verticalImageSize = static_cast<float>(b[2] | (b[3] << 8)) / 10.0f;
    d.horizontalPixelCount = b[4] | (b[5] << 8);
    d.verticalPixelCount = b[6] | (b[7] << 8);
    for (int i = 0; i < 8; ++i)
        d.featureFlags[i] = (b[8] >> i) & 1;
    d.gamma = (b[9] + 100) / 100.0;
    d.aspectRatio = (b[10] + 100) / 100.0;
    d.overallColourDepth = (b[11] >> 4) + 1;
    d.nativeColourDepth = (b[11] & 0x0F) + 1;
    return d;
}

CLASS_DISPLAY_PARAMETERS_BLOCK::T_DISPLAY_PARAM CLASS_DISPLAY_PARAMETERS_BLOCK::EncodeDisplayParameters(
    T_DISPLAY_PARAM_DECODED const &Decoded) const
{
    T_DISPLAY_PARAM r;
    std::memset(&r, 0, sizeof r);
    // Rounded so that a decoded size encodes back to the stored tenths.
    unsigned int const h = static_cast<unsigned int>(qRound64(Decoded.horizontalImageSize * 10.0)) & 0xFFFF;
    unsigned int const v = static_cast<unsigned int>(qRound64(Decoded.verticalImageSize * 10.0)) & 0xFFFF;
    r.bytes[0] = h & 0xFF;
    r.bytes[1] = h >> 8;
    r.bytes[2] = v & 0xFF;
    r.bytes[3] = v >> 8;
    r.bytes[4] = Decoded.horizontalPixelCount & 0xFF;
    r.bytes[5] = (Decoded.horizontalPixelCount >> 8) & 0xFF;
    r.bytes[6] = Decoded.verticalPixelCount & 0xFF;
    r.bytes[7] = (Decoded.verticalPixelCount >> 8) & 0xFF;
    for (int i = 0; i < 8; ++i)
        if (Decoded.featureFlags[i])
            r.bytes[8] |= 1u << i;
    r.bytes[9] = static_cast<unsigned char>(static_cast<long long>(std::trunc(Decoded.gamma * 100 - 100)) & 0xFF);
    r.bytes[10] =
        static_cast<unsigned char>(static_cast<long long>(std::trunc(Decoded.aspectRatio * 100 - 100)) & 0xFF);
    r.bytes[11] = static_cast<unsigned char>((((Decoded.overallColourDepth - 1) & 0x0F) << 4) |
                                             ((Decoded.nativeColourDepth - 1) & 0x0F));
    return r;
}

void CLASS_DISPLAY_PARAMETERS_BLOCK::SaveDisplayParameters()
{
    raw = EncodeDisplayParameters(decoded);
    SetBlockRevision(0);
    WriteBack(0x01, QByteArray(reinterpret_cast<char const *>(raw.bytes), 12), TRACE_LOCATION(SOURCE_FILE));
}
