#ifndef EDID_CLASSTRANSFERCHARACTERISTICS_H
#define EDID_CLASSTRANSFERCHARACTERISTICS_H

#include "EDID_ClassAbstractDataBlock.h"

#include <QList>

// Transfer characteristics block (tag 0x0E): an information byte and a list
// of sample entries.
class CLASS_TRANSFER_CHARACTERISTICS : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    struct T_TRANSFER_CHARACTERISTICS
    {
        unsigned char info; // bit 5: five-sample mode
    };
    struct T_SAMPLE_GROUP
    {
        unsigned char samples[5];
    };
    struct T_TRANSFER_CHARACTERISTICS_DECODED
    {
        int revisionHighBits = 0;
        bool infoBit7 = false;
        bool infoBit6 = false;
        bool fiveSampleMode = false;
        QList<bool> entryFiveSampleFlags;
        QList<int> entrySizes;
        QList<T_SAMPLE_GROUP> sampleGroups;
        QList<QByteArray> plainEntries;
    };

    explicit CLASS_TRANSFER_CHARACTERISTICS(QByteArray const &Block);
    CLASS_TRANSFER_CHARACTERISTICS();
    ~CLASS_TRANSFER_CHARACTERISTICS() override;

    void DecodeTransferCharacteristicsData();
    void EncodeTransferCharacteristicsData();
    void SaveTransferCharacteristics();
    T_TRANSFER_CHARACTERISTICS GetTransferCharacteristics() const { return raw; }
    void SetTransferCharacteristics(T_TRANSFER_CHARACTERISTICS const &Raw) { raw = Raw; }
    T_TRANSFER_CHARACTERISTICS_DECODED GetTransferCharacteristicsDecoded() const { return decoded; }
    void SetTransferCharacteristicsDecoded(T_TRANSFER_CHARACTERISTICS_DECODED const &Decoded) { decoded = Decoded; }
    QByteArray GetEntryBytes() const { return entries; }

private:
    T_TRANSFER_CHARACTERISTICS raw;
    QByteArray entries;
    T_TRANSFER_CHARACTERISTICS_DECODED decoded;
};

#endif
