#ifndef EDID_CLASSVIDEOTIMINGBLOCKTYPE2_H
#define EDID_CLASSVIDEOTIMINGBLOCKTYPE2_H

#include "EDID_ClassAbstractDataBlock.h"

#include <QList>

struct _FORMAT_PARAMETERS;

// Type II detailed timing block (tag 0x04): 11-byte descriptors with
// horizontal values in steps of 8 pixels.
class CLASS_VIDEO_TIMING_BLOCK_TYPE2 : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    struct T_TYPE_2_DETAILED_TIMING
    {
        unsigned char bytes[11];
    };
    struct T_TYPE_2_DETAILED_TIMING_SIMPLIFIED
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

    explicit CLASS_VIDEO_TIMING_BLOCK_TYPE2(QByteArray const &Block);
    CLASS_VIDEO_TIMING_BLOCK_TYPE2();
    ~CLASS_VIDEO_TIMING_BLOCK_TYPE2() override;

    QList<T_TYPE_2_DETAILED_TIMING> GetListVideoTiming() const { return rawList; }
    QList<T_TYPE_2_DETAILED_TIMING_SIMPLIFIED> GetListVideoTimingSimplified() const { return simplifiedList; }
    void SetListVideoTiming(QList<T_TYPE_2_DETAILED_TIMING> const &List) { rawList = List; }
    void SetListVideoTimingSimplified(QList<T_TYPE_2_DETAILED_TIMING_SIMPLIFIED> const &List)
    {
        simplifiedList = List;
    }
    T_TYPE_2_DETAILED_TIMING_SIMPLIFIED GetType2SimplifiedTiming(T_TYPE_2_DETAILED_TIMING const &Raw) const;
    T_TYPE_2_DETAILED_TIMING EncodeType2DetailedTiming(T_TYPE_2_DETAILED_TIMING_SIMPLIFIED const &Timing);
    void SaveVideoTiming();
    void GetPreferredFormat(_FORMAT_PARAMETERS *Format) const;

private:
    QList<T_TYPE_2_DETAILED_TIMING> rawList;
    QList<T_TYPE_2_DETAILED_TIMING_SIMPLIFIED> simplifiedList;
};

#endif
