#ifndef EDID_CLASSVIDEOTIMINGBLOCKTYPE1_H
#define EDID_CLASSVIDEOTIMINGBLOCKTYPE1_H

#include "EDID_ClassVideoTimingDescriptorBlock.h"

struct _FORMAT_PARAMETERS;

struct DISPLAYID_T_TYPE_1_DETAILED_TIMING
{
    unsigned char bytes[20];
};

struct DISPLAYID_T_TYPE_1_DETAILED_TIMING_SIMPLIFIED
{
    unsigned int pixelClock; // Hz
    unsigned char preferred;
    int stereoMode;
    unsigned char interlaced;
    int aspectRatio; // _FORMAT_ASP_RATIO, or 9 for 1:1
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

// Type I detailed timing block (tag 0x03): 20-byte descriptors kept as
// stored (raw list) and in plain units (simplified list).
class CLASS_VIDEO_TIMING_BLOCK_TYPE1
    : public CLASS_VIDEO_TIMING_DESCRIPTOR_BLOCK<DISPLAYID_T_TYPE_1_DETAILED_TIMING,
                                                 DISPLAYID_T_TYPE_1_DETAILED_TIMING_SIMPLIFIED>
{
public:
    typedef DISPLAYID_T_TYPE_1_DETAILED_TIMING T_TYPE_1_DETAILED_TIMING;
    typedef DISPLAYID_T_TYPE_1_DETAILED_TIMING_SIMPLIFIED T_TYPE_1_DETAILED_TIMING_SIMPLIFIED;

    explicit CLASS_VIDEO_TIMING_BLOCK_TYPE1(QByteArray const &Block);
    CLASS_VIDEO_TIMING_BLOCK_TYPE1();
    ~CLASS_VIDEO_TIMING_BLOCK_TYPE1() override;

    T_TYPE_1_DETAILED_TIMING_SIMPLIFIED GetType1SimplifiedTiming(T_TYPE_1_DETAILED_TIMING const &Raw) const;
    T_TYPE_1_DETAILED_TIMING EncodeType1DetailedTiming(T_TYPE_1_DETAILED_TIMING_SIMPLIFIED const &Timing);
    void SaveVideoTiming();
    void GetPreferredFormat(_FORMAT_PARAMETERS *Format) const;
};

#endif
