#include "EDID_ClassVideoTimingBlockType3.h"

#include "EDID_DisplayIdTiming.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cvt.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <cstring>

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType3"


CLASS_VIDEO_TIMING_BLOCK_TYPE3::CLASS_VIDEO_TIMING_BLOCK_TYPE3(QByteArray const &Block)
    : CLASS_VIDEO_TIMING_DESCRIPTOR_BLOCK(Block)
{
    ReadDescriptors(Block, 0x05, [this](T_TYPE_3_SHORT_TIMING const &Raw) { return GetType3SimplifiedTiming(Raw); });
}

CLASS_VIDEO_TIMING_BLOCK_TYPE3::CLASS_VIDEO_TIMING_BLOCK_TYPE3() : CLASS_VIDEO_TIMING_DESCRIPTOR_BLOCK(0x05, 1) {}

CLASS_VIDEO_TIMING_BLOCK_TYPE3::~CLASS_VIDEO_TIMING_BLOCK_TYPE3() = default;

CLASS_VIDEO_TIMING_BLOCK_TYPE3::T_TYPE_3_SHORT_TIMING_SIMPLIFIED CLASS_VIDEO_TIMING_BLOCK_TYPE3::
    GetType3SimplifiedTiming(T_TYPE_3_SHORT_TIMING const &Raw) const
{
    unsigned char const *b = Raw.bytes;
    T_TYPE_3_SHORT_TIMING_SIMPLIFIED t;
    t.preferred = (b[0] >> 7) & 1;
    t.reducedBlanking = ((b[0] >> 4) & 7) != 0;
    t.aspectRatio = DisplayIdTiming::AspectFromCode(b[0] & 0x0F);
    t.hActive = b[1] * 8u + 64;
    t.interlaced = (b[2] >> 7) & 1;
    t.refreshRate = (b[2] & 0x7Fu) + 1;
    return t;
}

CLASS_VIDEO_TIMING_BLOCK_TYPE3::T_TYPE_3_SHORT_TIMING CLASS_VIDEO_TIMING_BLOCK_TYPE3::EncodeType3ShortTiming(
    T_TYPE_3_SHORT_TIMING_SIMPLIFIED const &Timing)
{
    T_TYPE_3_SHORT_TIMING r;
    r.bytes[0] = static_cast<unsigned char>(((Timing.preferred & 1) << 7) | (Timing.reducedBlanking ? 0x10 : 0) |
                                            (DisplayIdTiming::CodeFromAspect(Timing.aspectRatio) & 0x0F));
    r.bytes[1] = (Timing.hActive / 8 - 8) & 0xFF;
    r.bytes[2] = static_cast<unsigned char>(((Timing.interlaced & 1) << 7) | ((Timing.refreshRate - 1) & 0x7F));
    return r;
}

void CLASS_VIDEO_TIMING_BLOCK_TYPE3::SaveVideoTiming()
{
    WriteDescriptors(
        0x05, [this](T_TYPE_3_SHORT_TIMING_SIMPLIFIED const &Timing) { return EncodeType3ShortTiming(Timing); },
        TRACE_LOCATION(SOURCE_FILE));
}

void CLASS_VIDEO_TIMING_BLOCK_TYPE3::GetPreferredFormat(_FORMAT_PARAMETERS *Format) const
{
    if (!Format)
        return;
    for (T_TYPE_3_SHORT_TIMING_SIMPLIFIED const &t : simplifiedList)
    {
        if (t.preferred != 1)
            continue;
        T_CVT_CONFIG_DATA config;
        config.H_ACTIVE = static_cast<quint16>(t.hActive);
        // The height comes from the exact ratio pair (1024 at 4:3 is 768 lines).
        config.V_ACTIVE = static_cast<quint16>(DisplayIdTiming::HeightFromAspect(t.hActive, t.aspectRatio));
        config.RATE = t.refreshRate * 1000u;
        config.MARGIN = 0;
        config.REDUCED_BLK = t.reducedBlanking ? CVT_BLANKING_REDUCED_V1 : CVT_BLANKING_STANDARD;
        config.INTERLACED = t.interlaced & 1;
        config.EXACT_RATE = 1;
        config.RB_H_BLANK = 80;
        CVTGetFormatParameters(&config, Format);
        return;
    }
}
