/*
 * Declares the block that holds a display's range limits twice, as raw bytes and as decoded
 * values. The two are synchronised only by explicit calls: decode after setting the raw record,
 * encode or save after setting the decoded one.
 */
#ifndef EDID_CLASSVIDEOTIMINGRANGE_H
#define EDID_CLASSVIDEOTIMINGRANGE_H

#include "EDID_ClassAbstractDataBlock.h"

// Video timing range limits block (tag 0x09), 15 payload bytes.
class CLASS_VIDEO_TIMING_RANGE : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    struct T_VIDEO_TIMING_RANGE_LIMITS
    {
        unsigned char bytes[15];
    };
    struct T_VIDEO_TIMING_RANGE_LIMITS_DECODED
    {
        double minPixelClock; // MHz
        double maxPixelClock; // MHz
        unsigned int minHFrequency; // kHz
        unsigned int maxHFrequency;
        unsigned int minHBlanking; // pixels
        unsigned int minVFrequency; // Hz
        unsigned int maxVFrequency;
        unsigned int minVBlanking; // lines
        // Bits 4 to 7 of byte 14, each 0 or 1; the lower four bits exist only in the raw record.
        unsigned char flagBit4;
        unsigned char flagBit5;
        unsigned char flagBit6;
        unsigned char flagBit7;
    };

    explicit CLASS_VIDEO_TIMING_RANGE(QByteArray const &Block);
    CLASS_VIDEO_TIMING_RANGE();

    T_VIDEO_TIMING_RANGE_LIMITS GetVideoTimingRangeLimits() const { return raw; }
    T_VIDEO_TIMING_RANGE_LIMITS_DECODED GetVideoTimingRangeLimitsDecoded() const { return decoded; }
    // Call DecodeVideoTimingRangeLimits afterwards; otherwise the decoded values are stale, and a
    // save writes those over this record.
    void SetVideoTimingRangeLimits(T_VIDEO_TIMING_RANGE_LIMITS const &Raw) { raw = Raw; }
    void SetVideoTimingRangeLimitsDecoded(T_VIDEO_TIMING_RANGE_LIMITS_DECODED const &Decoded) { decoded = Decoded; }
    void DecodeVideoTimingRangeLimits();
    void EncodeVideoTimingRangeLimits();
    // Encodes first, so no separate encode call is needed.
    void SaveVideoTimingRangeLimits();

private:
    T_VIDEO_TIMING_RANGE_LIMITS raw;
    T_VIDEO_TIMING_RANGE_LIMITS_DECODED decoded;
};

#endif
