#ifndef EDID_CLASSCEATIMINGSTANDARD_H
#define EDID_CLASSCEATIMINGSTANDARD_H

#include "EDID_ClassAbstractDataBlock.h"

#include <QBitArray>

// CEA timing standard block (tag 0x08): a bitmap of supported CTA-861 timings.
// Bit 8k + b is bit b of payload byte k.
class CLASS_CEA_TIMING_STANDARD : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    explicit CLASS_CEA_TIMING_STANDARD(QByteArray const &Block);
    CLASS_CEA_TIMING_STANDARD();

    QBitArray GetSupportedFormat() const { return supportedFormat; }
    void SetSupportedFormat(QBitArray const &Bits) { supportedFormat = Bits; }
    void FindSupportedFormat();
    void SaveDataBlock();

private:
    QBitArray supportedFormat;
};

#endif
