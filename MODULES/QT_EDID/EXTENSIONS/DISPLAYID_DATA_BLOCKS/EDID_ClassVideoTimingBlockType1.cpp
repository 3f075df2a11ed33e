#include "EDID_ClassVideoTimingBlockType1.h"

#include "EDID_DisplayIdBytes.h"
#include "EDID_DisplayIdTiming.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <cstring>

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType1"

namespace
{
unsigned int W(unsigned char const *B, int Offset)
{
    return B[Offset] | (B[Offset + 1] << 8);
}
void PutW(unsigned char *B, int Offset, unsigned int Value)
{
    B[Offset] = Value & 0xFF;
    B[Offset + 1] = (Value >> 8) & 0xFF;
}
}

CLASS_VIDEO_TIMING_BLOCK_TYPE1::CLASS_VIDEO_TIMING_BLOCK_TYPE1(QByteArray const &Block)
    : CLASS_VIDEO_TIMING_DESCRIPTOR_BLOCK(Block)
{
    ReadDescriptors(Block, 0x03, [this](T_TYPE_1_DETAILED_TIMING const &Raw) { return GetType1SimplifiedTiming(Raw); });
}

CLASS_VIDEO_TIMING_BLOCK_TYPE1::CLASS_VIDEO_TIMING_BLOCK_TYPE1() : CLASS_VIDEO_TIMING_DESCRIPTOR_BLOCK(0x03, 1) {}

CLASS_VIDEO_TIMING_BLOCK_TYPE1::~CLASS_VIDEO_TIMING_BLOCK_TYPE1() = default;

CLASS_VIDEO_TIMING_BLOCK_TYPE1::T_TYPE_1_DETAILED_TIMING_SIMPLIFIED CLASS_VIDEO_TIMING_BLOCK_TYPE1::
    GetType1SimplifiedTiming(T_TYPE_1_DETAILED_TIMING const &Raw) const
{
    unsigned char const *b = Raw.bytes;
    T_TYPE_1_DETAILED_TIMING_SIMPLIFIED t;
    unsigned int const clock = b[0] | (b[1] << 8) | (b[2] << 16);
    t.pixelClock = clock * 10000u + 10000u;
    t.preferred = (b[3] >> 7) & 1;
    t.stereoMode = (b[3] >> 5) & 3;
    t.interlaced = (b[3] >> 4) & 1;
    t.aspectRatio = DisplayIdTiming::AspectFromCode(b[3] & 0x0F);
    t.hActive = W(b, 4) + 1;
    t.hSync = W(b, 10) + 1;
    t.hFrontPorch = (W(b, 8) & 0x7FFF) + 1;
    t.hBackPorch = W(b, 6) - W(b, 10) - t.hFrontPorch;
    t.vActive = W(b, 12) + 1;
    t.vSync = W(b, 18) + 1;
    t.vFrontPorch = (W(b, 16) & 0x7FFF) + 1;
    t.vBackPorch = W(b, 14) - W(b, 18) - t.vFrontPorch;
    t.vSyncPositive = (W(b, 16) >> 15) & 1;
    t.hSyncPositive = (W(b, 8) >> 15) & 1;
    return t;
}

CLASS_VIDEO_TIMING_BLOCK_TYPE1::T_TYPE_1_DETAILED_TIMING CLASS_VIDEO_TIMING_BLOCK_TYPE1::EncodeType1DetailedTiming(
    T_TYPE_1_DETAILED_TIMING_SIMPLIFIED const &Timing)
{
    T_TYPE_1_DETAILED_TIMING r;
    unsigned char *b = r.bytes;
    unsigned int const clock = (Timing.pixelClock / 10000u - 1u) & 0xFFFFFF;
    b[0] = clock & 0xFF;
    b[1] = (clock >> 8) & 0xFF;
    b[2] = (clock >> 16) & 0xFF;
    b[3] = static_cast<unsigned char>(((Timing.preferred & 1) << 7) | ((Timing.stereoMode & 3) << 5) |
                                      ((Timing.interlaced & 1) << 4) |
                                      (DisplayIdTiming::CodeFromAspect(Timing.aspectRatio) & 0x0F));
    PutW(b, 4, Timing.hActive - 1);
    PutW(b, 6, Timing.hFrontPorch + Timing.hSync + Timing.hBackPorch - 1);
    PutW(b, 8, ((Timing.hFrontPorch - 1) & 0x7FFF) | ((Timing.hSyncPositive & 1u) << 15));
    PutW(b, 10, Timing.hSync - 1);
    PutW(b, 12, Timing.vActive - 1);
    PutW(b, 14, Timing.vSync + Timing.vFrontPorch + Timing.vBackPorch - 1);
    PutW(b, 16, ((Timing.vFrontPorch - 1) & 0x7FFF) | ((Timing.vSyncPositive & 1u) << 15));
    PutW(b, 18, Timing.vSync - 1);
    return r;
}

void CLASS_VIDEO_TIMING_BLOCK_TYPE1::SaveVideoTiming()
{
    WriteDescriptors(
        0x03, [this](T_TYPE_1_DETAILED_TIMING_SIMPLIFIED const &Timing) { return EncodeType1DetailedTiming(Timing); },
        TRACE_LOCATION(SOURCE_FILE));
}

void CLASS_VIDEO_TIMING_BLOCK_TYPE1::GetPreferredFormat(_FORMAT_PARAMETERS *Format) const
{
    if (!Format)
        return;
    for (T_TYPE_1_DETAILED_TIMING_SIMPLIFIED const &t : simplifiedList)
    {
        if (t.preferred != 1)
            continue;
        DisplayIdTiming::DetailedTiming const timing = {
            t.pixelClock,  t.hActive,    t.hSync,         t.hFrontPorch,   t.hBackPorch, t.vActive,    t.vSync,
            t.vFrontPorch, t.vBackPorch, t.hSyncPositive, t.vSyncPositive, t.interlaced, t.aspectRatio};
        DisplayIdTiming::FillFormatAtExactRate(timing, Format);
        return;
    }
}
