#include "EDID_ClassVideoTimingBlockType2.h"

#include "EDID_DisplayIdBytes.h"
#include "EDID_DisplayIdTiming.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <cmath>
#include <cstring>

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType2"


CLASS_VIDEO_TIMING_BLOCK_TYPE2::CLASS_VIDEO_TIMING_BLOCK_TYPE2(QByteArray const &Block)
    : CLASS_VIDEO_TIMING_DESCRIPTOR_BLOCK(Block)
{
    ReadDescriptors(Block, 0x04, [this](T_TYPE_2_DETAILED_TIMING const &Raw) { return GetType2SimplifiedTiming(Raw); });
}

CLASS_VIDEO_TIMING_BLOCK_TYPE2::CLASS_VIDEO_TIMING_BLOCK_TYPE2() : CLASS_VIDEO_TIMING_DESCRIPTOR_BLOCK(0x04, 0) {}

CLASS_VIDEO_TIMING_BLOCK_TYPE2::~CLASS_VIDEO_TIMING_BLOCK_TYPE2() = default;

CLASS_VIDEO_TIMING_BLOCK_TYPE2::T_TYPE_2_DETAILED_TIMING_SIMPLIFIED CLASS_VIDEO_TIMING_BLOCK_TYPE2::
    GetType2SimplifiedTiming(T_TYPE_2_DETAILED_TIMING const &Raw) const
{
    unsigned char const *b = Raw.bytes;
    T_TYPE_2_DETAILED_TIMING_SIMPLIFIED t;
    unsigned int const clock = b[0] | (b[1] << 8) | (b[2] << 16);
    t.pixelClock = static_cast<double>(clock * 10000u + 10000u);
    t.preferred = (b[3] >> 7) & 1;
    t.stereoMode = (b[3] >> 5) & 3;
    t.interlaced = (b[3] >> 4) & 1;
    t.hSyncPositive = (b[3] >> 3) & 1;
    t.vSyncPositive = (b[3] >> 2) & 1;
    t.hActive = ((b[5] & 1u) * 256 + b[4] + 1) * 8;
    t.hFrontPorch = ((b[6] >> 4) + 1u) * 8;
    t.hSync = ((b[6] & 0x0Fu) + 1) * 8;
    t.hBackPorch = ((b[5] >> 1) + 1u) * 8 - t.hFrontPorch - t.hSync;
    t.vActive = (b[8] & 0x0Fu) * 256 + b[7] + 1;
    t.vFrontPorch = (b[10] >> 4) + 1u;
    t.vSync = (b[10] & 0x0Fu) + 1;
    t.vBackPorch = b[9] + 1u - t.vFrontPorch - t.vSync;
    return t;
}

CLASS_VIDEO_TIMING_BLOCK_TYPE2::T_TYPE_2_DETAILED_TIMING CLASS_VIDEO_TIMING_BLOCK_TYPE2::EncodeType2DetailedTiming(
    T_TYPE_2_DETAILED_TIMING_SIMPLIFIED const &Timing)
{
    T_TYPE_2_DETAILED_TIMING r;
    unsigned char *b = r.bytes;
    double const units = std::trunc(Timing.pixelClock / 10000.0 - 1.0);
    unsigned int const clock = units > 0.0 && units < 4294967296.0 ? static_cast<unsigned int>(units) & 0xFFFFFF : 0u;
    b[0] = clock & 0xFF;
    b[1] = (clock >> 8) & 0xFF;
    b[2] = (clock >> 16) & 0xFF;
    b[3] = static_cast<unsigned char>((Timing.preferred ? 0x80 : 0) | ((Timing.stereoMode << 5) & 0x60) |
                                      (Timing.interlaced ? 0x10 : 0) | ((Timing.hSyncPositive & 1) << 3) |
                                      ((Timing.vSyncPositive & 1) << 2));
    // Horizontal values that are not multiples of 8 are truncated to one.
    unsigned int const a = Timing.hActive / 8 - 1;
    unsigned int const blank = (Timing.hFrontPorch + Timing.hSync + Timing.hBackPorch) / 8 - 1;
    b[4] = a & 0xFF;
    b[5] = static_cast<unsigned char>(((a >> 8) & 1) | ((blank & 0x7F) << 1));
    b[6] = static_cast<unsigned char>((((Timing.hFrontPorch / 8 - 1) & 0x0F) << 4) | ((Timing.hSync / 8 - 1) & 0x0F));
    b[7] = (Timing.vActive - 1) & 0xFF;
    b[8] = ((Timing.vActive - 1) >> 8) & 0x0F;
    b[9] = (Timing.vSync + Timing.vFrontPorch + Timing.vBackPorch - 1) & 0xFF;
    b[10] = static_cast<unsigned char>((((Timing.vFrontPorch - 1) & 0x0F) << 4) | ((Timing.vSync - 1) & 0x0F));
    return r;
}

void CLASS_VIDEO_TIMING_BLOCK_TYPE2::SaveVideoTiming()
{
    WriteDescriptors(
        0x04, [this](T_TYPE_2_DETAILED_TIMING_SIMPLIFIED const &Timing) { return EncodeType2DetailedTiming(Timing); },
        TRACE_LOCATION(SOURCE_FILE));
}

void CLASS_VIDEO_TIMING_BLOCK_TYPE2::GetPreferredFormat(_FORMAT_PARAMETERS *Format) const
{
    if (!Format)
        return;
    for (T_TYPE_2_DETAILED_TIMING_SIMPLIFIED const &t : simplifiedList)
    {
        if (!t.preferred)
            continue;
        quint64 const clock = t.pixelClock > 0.0 ? static_cast<quint64>(t.pixelClock) : 0u;
        DisplayIdTiming::DetailedTiming const timing = {clock,
                                                        t.hActive,
                                                        t.hSync,
                                                        t.hFrontPorch,
                                                        t.hBackPorch,
                                                        t.vActive,
                                                        t.vSync,
                                                        t.vFrontPorch,
                                                        t.vBackPorch,
                                                        t.hSyncPositive,
                                                        t.vSyncPositive,
                                                        static_cast<quint8>(t.interlaced ? 1 : 0),
                                                        FORMAT_ASP_RATIO_NONE};
        quint32 hTotal = 0;
        quint32 vTotal = 0;
        if (!DisplayIdTiming::Totals(timing, hTotal, vTotal))
            return;
        double const rate = t.pixelClock / hTotal / vTotal * 1000.0;
        quint32 const mhz = rate > 0.0 && rate < 4294967296.0 ? static_cast<quint32>(rate) : 0u;
        DisplayIdTiming::FillFormat(timing, mhz, Format);
        return;
    }
}
