#ifndef EDID_CLASSVIDEOTIMINGBLOCKTYPE2_H
#define EDID_CLASSVIDEOTIMINGBLOCKTYPE2_H

#include "EDID_ClassVideoTimingDescriptorBlock.h"

struct _FORMAT_PARAMETERS;

struct DISPLAYID_T_TYPE_2_DETAILED_TIMING
{
    unsigned char bytes[11];
};

struct DISPLAYID_T_TYPE_2_DETAILED_TIMING_SIMPLIFIED
{
    double pixelClock; // Hz
    bool preferred;
    int stereoMode;
    bool interlaced;
    unsigned int hActive;
    unsigned int hSync;
    unsigned int hFrontPorch;
    unsigned int hBackPorch;
    unsigned int vActive;
    unsigned int vSync;
    unsigned int vFrontPorch;
    unsigned int vBackPorch;
    unsigned char vSyncPositive;
    unsigned char hSyncPositive;
};

// Type II detailed timing block (tag 0x04): 11-byte descriptors with
// horizontal values in steps of 8 pixels.
class CLASS_VIDEO_TIMING_BLOCK_TYPE2
    : public CLASS_VIDEO_TIMING_DESCRIPTOR_BLOCK<DISPLAYID_T_TYPE_2_DETAILED_TIMING,
                                                 DISPLAYID_T_TYPE_2_DETAILED_TIMING_SIMPLIFIED>
{
public:
    typedef DISPLAYID_T_TYPE_2_DETAILED_TIMING T_TYPE_2_DETAILED_TIMING;
    typedef DISPLAYID_T_TYPE_2_DETAILED_TIMING_SIMPLIFIED T_TYPE_2_DETAILED_TIMING_SIMPLIFIED;

    explicit CLASS_VIDEO_TIMING_BLOCK_TYPE2(QByteArray const &Block);
    CLASS_VIDEO_TIMING_BLOCK_TYPE2();
    ~CLASS_VIDEO_TIMING_BLOCK_TYPE2() override;

    T_TYPE_2_DETAILED_TIMING_SIMPLIFIED GetType2SimplifiedTiming(T_TYPE_2_DETAILED_TIMING const &Raw) const;
    T_TYPE_2_DETAILED_TIMING EncodeType2DetailedTiming(T_TYPE_2_DETAILED_TIMING_SIMPLIFIED const &Timing);
    void SaveVideoTiming();
    void GetPreferredFormat(_FORMAT_PARAMETERS *Format) const;
};

#endif
