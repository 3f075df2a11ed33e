#ifndef EDID_CLASSINTERFACEPOWERSEQUENCING_H
#define EDID_CLASSINTERFACEPOWERSEQUENCING_H

#include "EDID_ClassAbstractDataBlock.h"

// Interface power sequencing block (tag 0x0D): intervals T1 to T6.
class CLASS_INTERFACE_POWER_SEQUENCING : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    struct T_INTERFACE_POWER_SEQUENCING
    {
        unsigned char bytes[6];
    };
    struct T_INTERFACE_POWER_SEQUENCING_DECODED
    {
        float t1MinimumMs;
        int t1MaximumMs;
        int t2Ms;
        int t3Ms;
        int t4Ms;
        int t5Ms;
        int t6Ms;
    };

    explicit CLASS_INTERFACE_POWER_SEQUENCING(QByteArray const &Block);
    CLASS_INTERFACE_POWER_SEQUENCING();
    ~CLASS_INTERFACE_POWER_SEQUENCING() override;

    void TranslateInterfacePowerSequencingBlock();
    void EncodeInterfacePowerSequencingBlock();
    void SavePowerSequencing();
    T_INTERFACE_POWER_SEQUENCING GetInterfacePowerSequencing() const { return raw; }
    void SetInterfacePowerSequencing(T_INTERFACE_POWER_SEQUENCING const &Raw) { raw = Raw; }
    T_INTERFACE_POWER_SEQUENCING_DECODED GetDecodedInterfacePowerSequencing() const { return decoded; }
    void SetDecodedInterfacePowerSequencing(T_INTERFACE_POWER_SEQUENCING_DECODED const &Decoded) { decoded = Decoded; }

private:
    T_INTERFACE_POWER_SEQUENCING raw;
    T_INTERFACE_POWER_SEQUENCING_DECODED decoded;
};

#endif
