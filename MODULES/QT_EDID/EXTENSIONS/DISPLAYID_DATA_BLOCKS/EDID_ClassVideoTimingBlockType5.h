/*
 * Declares the short timing block that stores width and height explicitly, so no aspect ratio is
 * needed to find the size. The base template owns the raw and simplified lists, while this class
 * supplies the conversion of one descriptor each way.
 */
#ifndef EDID_CLASSVIDEOTIMINGBLOCKTYPE5_H
#define EDID_CLASSVIDEOTIMINGBLOCKTYPE5_H

#include "EDID_ClassVideoTimingDescriptorBlock.h"

struct _FORMAT_PARAMETERS;

struct DISPLAYID_T_TYPE_5_SHORT_TIMING
{
    // sizeof this array is the step the base uses from one descriptor to the next.
    unsigned char bytes[7];
};

struct DISPLAYID_T_TYPE_5_SHORT_TIMING_SIMPLIFIED
{
    int timingFormula; // 0 to 2
    unsigned char fractionalRate; // rate x 1000/1001
    int stereoMode;
    unsigned char preferred;
    unsigned int hActive;
    unsigned int vActive;
    // Held in one byte as the rate minus one, so only 1 to 256 survive encoding.
    unsigned int refreshRate; // Hz
};

// Type V short timing block (tag 0x11): 7-byte descriptors naming a size and
// a rate, computed with reduced-blanking CVT.
class CLASS_VIDEO_TIMING_BLOCK_TYPE5
    : public CLASS_VIDEO_TIMING_DESCRIPTOR_BLOCK<DISPLAYID_T_TYPE_5_SHORT_TIMING,
                                                 DISPLAYID_T_TYPE_5_SHORT_TIMING_SIMPLIFIED>
{
public:
    typedef DISPLAYID_T_TYPE_5_SHORT_TIMING T_TYPE_5_SHORT_TIMING;
    typedef DISPLAYID_T_TYPE_5_SHORT_TIMING_SIMPLIFIED T_TYPE_5_SHORT_TIMING_SIMPLIFIED;

    explicit CLASS_VIDEO_TIMING_BLOCK_TYPE5(QByteArray const &Block);
    CLASS_VIDEO_TIMING_BLOCK_TYPE5();
    ~CLASS_VIDEO_TIMING_BLOCK_TYPE5() override;

    T_TYPE_5_SHORT_TIMING_SIMPLIFIED GetType5SimplifiedTiming(T_TYPE_5_SHORT_TIMING const &Raw) const;
    T_TYPE_5_SHORT_TIMING EncodeType5ShortTiming(T_TYPE_5_SHORT_TIMING_SIMPLIFIED const &Timing);
    // Set the simplified list before calling this; the raw list is rebuilt from it.
    void SaveVideoTiming();
    void GetPreferredFormat(_FORMAT_PARAMETERS *Format) const;
};

#endif
