/*
 * Declares the block type whose descriptors give a width and an aspect ratio but no height. A
 * descriptor exists as the raw three bytes or as the simplified struct, and two methods convert
 * between these forms. The template base holds both lists and their accessors.
 */
#ifndef EDID_CLASSVIDEOTIMINGBLOCKTYPE3_H
#define EDID_CLASSVIDEOTIMINGBLOCKTYPE3_H

#include "EDID_ClassVideoTimingDescriptorBlock.h"

struct _FORMAT_PARAMETERS;

struct DISPLAYID_T_TYPE_3_SHORT_TIMING
{
    // The base template takes its descriptor length from sizeof this array and copies through the
    // name bytes, so the size and the name are both part of the format.
    unsigned char bytes[3];
};

struct DISPLAYID_T_TYPE_3_SHORT_TIMING_SIMPLIFIED
{
    unsigned char preferred;
    bool reducedBlanking;
    int aspectRatio; // _FORMAT_ASP_RATIO, or 9 for 1:1
    unsigned int hActive;
    unsigned char interlaced;
    unsigned int refreshRate; // Hz
};

// Type III short timing block (tag 0x05): 3-byte descriptors naming a width,
// an aspect ratio and a rate, computed with CVT.
class CLASS_VIDEO_TIMING_BLOCK_TYPE3
    : public CLASS_VIDEO_TIMING_DESCRIPTOR_BLOCK<DISPLAYID_T_TYPE_3_SHORT_TIMING,
                                                 DISPLAYID_T_TYPE_3_SHORT_TIMING_SIMPLIFIED>
{
public:
    typedef DISPLAYID_T_TYPE_3_SHORT_TIMING T_TYPE_3_SHORT_TIMING;
    typedef DISPLAYID_T_TYPE_3_SHORT_TIMING_SIMPLIFIED T_TYPE_3_SHORT_TIMING_SIMPLIFIED;

    explicit CLASS_VIDEO_TIMING_BLOCK_TYPE3(QByteArray const &Block);
    CLASS_VIDEO_TIMING_BLOCK_TYPE3();
    ~CLASS_VIDEO_TIMING_BLOCK_TYPE3() override;

    T_TYPE_3_SHORT_TIMING_SIMPLIFIED GetType3SimplifiedTiming(T_TYPE_3_SHORT_TIMING const &Raw) const;
    T_TYPE_3_SHORT_TIMING EncodeType3ShortTiming(T_TYPE_3_SHORT_TIMING_SIMPLIFIED const &Timing);
    void SaveVideoTiming();
    void GetPreferredFormat(_FORMAT_PARAMETERS *Format) const;
};

#endif
