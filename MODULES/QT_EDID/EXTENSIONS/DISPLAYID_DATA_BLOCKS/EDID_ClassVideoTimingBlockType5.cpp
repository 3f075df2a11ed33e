/*
 * Converts 7-byte short timings to and from their simplified form and turns the preferred one into
 * a full format through CVT. The constructor and SaveVideoTiming hand the template base a decoder
 * or encoder for one descriptor, and the base walks the block and keeps the lists. Both directions
 * must agree on the bit layout of byte 0 and on sizes and rates being stored minus one.
 */
#include "EDID_ClassVideoTimingBlockType5.h"

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cvt.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <cstring>

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType5"


CLASS_VIDEO_TIMING_BLOCK_TYPE5::CLASS_VIDEO_TIMING_BLOCK_TYPE5(QByteArray const &Block)
    : CLASS_VIDEO_TIMING_DESCRIPTOR_BLOCK(Block)
{
    ReadDescriptors(Block, 0x11, [this](T_TYPE_5_SHORT_TIMING const &Raw) { return GetType5SimplifiedTiming(Raw); });
}

CLASS_VIDEO_TIMING_BLOCK_TYPE5::CLASS_VIDEO_TIMING_BLOCK_TYPE5() : CLASS_VIDEO_TIMING_DESCRIPTOR_BLOCK(0x11, 0) {}

CLASS_VIDEO_TIMING_BLOCK_TYPE5::~CLASS_VIDEO_TIMING_BLOCK_TYPE5() = default;

CLASS_VIDEO_TIMING_BLOCK_TYPE5::T_TYPE_5_SHORT_TIMING_SIMPLIFIED CLASS_VIDEO_TIMING_BLOCK_TYPE5::
    GetType5SimplifiedTiming(T_TYPE_5_SHORT_TIMING const &Raw) const
{
    unsigned char const *b = Raw.bytes;
    T_TYPE_5_SHORT_TIMING_SIMPLIFIED t;
    // Formula value 3 is folded into 2, so a descriptor read with 3 is written back with 2.
    t.timingFormula = (b[0] & 3) == 3 ? 2 : (b[0] & 3);
    t.fractionalRate = (b[0] >> 4) & 1;
    t.stereoMode = (b[0] >> 5) & 3;
    t.preferred = (b[0] >> 7) & 1;
    // Little-endian and stored minus one: 1920 is held as 1919, bytes 0x7F 0x07. Zero therefore
    // means 1.
    t.hActive = (b[2] | (b[3] << 8)) + 1u;
    t.vActive = (b[4] | (b[5] << 8)) + 1u;
    t.refreshRate = b[6] + 1u;
    return t;
}

CLASS_VIDEO_TIMING_BLOCK_TYPE5::T_TYPE_5_SHORT_TIMING CLASS_VIDEO_TIMING_BLOCK_TYPE5::EncodeType5ShortTiming(
    T_TYPE_5_SHORT_TIMING_SIMPLIFIED const &Timing)
{
    T_TYPE_5_SHORT_TIMING r;
    unsigned char *b = r.bytes;
    b[0] = static_cast<unsigned char>(((Timing.preferred & 1) << 7) | ((Timing.stereoMode << 5) & 0x60) |
                                      ((Timing.fractionalRate & 1) << 4) | (Timing.timingFormula & 3));
    // Byte 1 is not decoded, so whatever a descriptor held there becomes 0 once it is encoded
    // again.
    b[1] = 0;
    b[2] = (Timing.hActive - 1) & 0xFF;
    b[3] = ((Timing.hActive - 1) >> 8) & 0xFF;
    b[4] = (Timing.vActive - 1) & 0xFF;
    b[5] = ((Timing.vActive - 1) >> 8) & 0xFF;
    b[6] = (Timing.refreshRate - 1) & 0xFF;
    return r;
}

// Encodes from the simplified list only; the base clears the raw list first, so changes made just
// to the raw list are lost.
void CLASS_VIDEO_TIMING_BLOCK_TYPE5::SaveVideoTiming()
{
    WriteDescriptors(
        0x11, [this](T_TYPE_5_SHORT_TIMING_SIMPLIFIED const &Timing) { return EncodeType5ShortTiming(Timing); },
        TRACE_LOCATION(SOURCE_FILE));
}

// Uses the first descriptor marked preferred. Format stays untouched when none is.
void CLASS_VIDEO_TIMING_BLOCK_TYPE5::GetPreferredFormat(_FORMAT_PARAMETERS *Format) const
{
    if (!Format)
        return;
    for (T_TYPE_5_SHORT_TIMING_SIMPLIFIED const &t : simplifiedList)
    {
        if (t.preferred != 1)
            continue;
        // RATE is in thousandths of a hertz: 60 gives 60000, or 59940 with the fractional flag.
        T_CVT_CONFIG_DATA config;
        config.H_ACTIVE = static_cast<quint16>(t.hActive);
        config.V_ACTIVE = static_cast<quint16>(t.vActive);
        // The fractional flag gives the rate x 1000/1001.
        config.RATE = t.fractionalRate ? static_cast<quint32>(static_cast<quint64>(t.refreshRate) * 1000000u / 1001u)
                                       : t.refreshRate * 1000u;
        config.MARGIN = 0;
        config.REDUCED_BLK = CVT_BLANKING_REDUCED_CUSTOM;
        config.INTERLACED = 0;
        config.EXACT_RATE = 1;
        config.RB_H_BLANK = 80;
        CVTGetFormatParameters(&config, Format);
        return;
    }
}
