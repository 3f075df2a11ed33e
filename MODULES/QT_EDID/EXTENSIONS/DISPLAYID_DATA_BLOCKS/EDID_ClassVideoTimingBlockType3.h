#ifndef EDID_CLASSVIDEOTIMINGBLOCKTYPE3_H
#define EDID_CLASSVIDEOTIMINGBLOCKTYPE3_H

#include "EDID_ClassAbstractDataBlock.h"

#include <QList>

struct _FORMAT_PARAMETERS;

// Type III short timing block (tag 0x05): 3-byte descriptors naming a width,
// an aspect ratio and a rate, computed with CVT.
class CLASS_VIDEO_TIMING_BLOCK_TYPE3 : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    struct T_TYPE_3_SHORT_TIMING
    {
        unsigned char bytes[3];
    };
    struct T_TYPE_3_SHORT_TIMING_SIMPLIFIED
    {
        unsigned char preferred;
        bool reducedBlanking;
        int aspectRatio; // _FORMAT_ASP_RATIO, or 9 for 1:1
        unsigned int hActive;
        unsigned char interlaced;
        unsigned int refreshRate; // Hz
    };

    explicit CLASS_VIDEO_TIMING_BLOCK_TYPE3(QByteArray const &Block);
    CLASS_VIDEO_TIMING_BLOCK_TYPE3();
    ~CLASS_VIDEO_TIMING_BLOCK_TYPE3() override;

    QList<T_TYPE_3_SHORT_TIMING> GetListVideoTiming() const { return rawList; }
    QList<T_TYPE_3_SHORT_TIMING_SIMPLIFIED> GetListVideoTimingSimplified() const { return simplifiedList; }
    void SetListVideoTiming(QList<T_TYPE_3_SHORT_TIMING> const &List) { rawList = List; }
    void SetListVideoTimingSimplified(QList<T_TYPE_3_SHORT_TIMING_SIMPLIFIED> const &List) { simplifiedList = List; }
    T_TYPE_3_SHORT_TIMING_SIMPLIFIED GetType3SimplifiedTiming(T_TYPE_3_SHORT_TIMING const &Raw) const;
    T_TYPE_3_SHORT_TIMING EncodeType3ShortTiming(T_TYPE_3_SHORT_TIMING_SIMPLIFIED const &Timing);
    void SaveVideoTiming();
    void GetPreferredFormat(_FORMAT_PARAMETERS *Format) const;

private:
    QList<T_TYPE_3_SHORT_TIMING> rawList;
    QList<T_TYPE_3_SHORT_TIMING_SIMPLIFIED> simplifiedList;
};

#endif
