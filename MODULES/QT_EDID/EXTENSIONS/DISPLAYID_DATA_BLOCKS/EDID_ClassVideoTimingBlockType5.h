#ifndef EDID_CLASSVIDEOTIMINGBLOCKTYPE5_H
#define EDID_CLASSVIDEOTIMINGBLOCKTYPE5_H

#include "EDID_ClassAbstractDataBlock.h"

#include <QList>

struct _FORMAT_PARAMETERS;

// Type V short timing block (tag 0x11): 7-byte descriptors naming a size and
// a rate, computed with reduced-blanking CVT.
class CLASS_VIDEO_TIMING_BLOCK_TYPE5 : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    struct T_TYPE_5_SHORT_TIMING
    {
        unsigned char bytes[7];
    };
    struct T_TYPE_5_SHORT_TIMING_SIMPLIFIED
    {
        int timingFormula; // 0 to 2
        unsigned char fractionalRate; // rate x 1000/1001
        int stereoMode;
        unsigned char preferred;
        unsigned int hActive;
        unsigned int vActive;
        unsigned int refreshRate; // Hz
    };

    explicit CLASS_VIDEO_TIMING_BLOCK_TYPE5(QByteArray const &Block);
    CLASS_VIDEO_TIMING_BLOCK_TYPE5();
    ~CLASS_VIDEO_TIMING_BLOCK_TYPE5() override;

    QList<T_TYPE_5_SHORT_TIMING> GetListVideoTiming() const { return rawList; }
    QList<T_TYPE_5_SHORT_TIMING_SIMPLIFIED> GetListVideoTimingSimplified() const { return simplifiedList; }
    void SetListVideoTiming(QList<T_TYPE_5_SHORT_TIMING> const &List) { rawList = List; }
    void SetListVideoTimingSimplified(QList<T_TYPE_5_SHORT_TIMING_SIMPLIFIED> const &List) { simplifiedList = List; }
    T_TYPE_5_SHORT_TIMING_SIMPLIFIED GetType5SimplifiedTiming(T_TYPE_5_SHORT_TIMING const &Raw) const;
    T_TYPE_5_SHORT_TIMING EncodeType5ShortTiming(T_TYPE_5_SHORT_TIMING_SIMPLIFIED const &Timing);
    void SaveVideoTiming();
    void GetPreferredFormat(_FORMAT_PARAMETERS *Format) const;

private:
    QList<T_TYPE_5_SHORT_TIMING> rawList;
    QList<T_TYPE_5_SHORT_TIMING_SIMPLIFIED> simplifiedList;
};

#endif
