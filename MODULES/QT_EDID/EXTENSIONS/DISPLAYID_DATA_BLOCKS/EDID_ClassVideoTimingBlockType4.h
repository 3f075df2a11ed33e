#ifndef EDID_CLASSVIDEOTIMINGBLOCKTYPE4_H
#define EDID_CLASSVIDEOTIMINGBLOCKTYPE4_H

#include "EDID_ClassAbstractDataBlock.h"

#include <QList>

// Type IV timing code block (tag 0x06): one-byte timing codes, kept as
// stored, and the code type of revision-byte bits 7-6.
class CLASS_VIDEO_TIMING_BLOCK_TYPE4 : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    explicit CLASS_VIDEO_TIMING_BLOCK_TYPE4(QByteArray const &Block);
    CLASS_VIDEO_TIMING_BLOCK_TYPE4();
    ~CLASS_VIDEO_TIMING_BLOCK_TYPE4() override;

    QList<int> const &GetListVideoTiming() const { return codes; }
    int GetTimingCodeType() const { return timingCodeType; }
    // Replaces the codes and rebuilds the block (1 to 247 codes).
    void SetListVideoTiming(QList<int> const &Codes);
    void SetTimingCode(unsigned char CodeType);

private:
    QList<int> codes;
    int timingCodeType;
};

#endif
