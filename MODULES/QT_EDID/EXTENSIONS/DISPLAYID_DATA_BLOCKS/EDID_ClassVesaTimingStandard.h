#ifndef EDID_CLASSVESATIMINGSTANDARD_H
#define EDID_CLASSVESATIMINGSTANDARD_H

#include "EDID_ClassAbstractDataBlock.h"

#include <QBitArray>

// VESA timing standard block (tag 0x07): a bitmap of supported DMT timings.
// Bit 8k + b is bit b of payload byte k.
class CLASS_VESA_TIMING_STANDARD : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    explicit CLASS_VESA_TIMING_STANDARD(QByteArray const &Block);
    CLASS_VESA_TIMING_STANDARD();

    QBitArray GetSupportedFormat() const { return supportedFormat; }
    void SetSupportedFormat(QBitArray const &Bits) { supportedFormat = Bits; }
    void FindSupportedFormat();
    void SaveVesaTimingData();

private:
    QBitArray supportedFormat;
};

#endif
