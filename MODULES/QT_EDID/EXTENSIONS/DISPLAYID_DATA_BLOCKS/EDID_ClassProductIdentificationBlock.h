#ifndef EDID_CLASSPRODUCTIDENTIFICATIONBLOCK_H
#define EDID_CLASSPRODUCTIDENTIFICATIONBLOCK_H

#include "EDID_ClassAbstractDataBlock.h"

#include <QString>

// Product identification block (tag 0x00): vendor, product code, serial
// number, week and year of manufacture and a product string.
class CLASS_PRODUCT_IDENTIFICATION_BLOCK : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    struct T_PRODUCT_IDENTIFICATION
    {
        unsigned char bytes[12];
    };

    explicit CLASS_PRODUCT_IDENTIFICATION_BLOCK(QByteArray const &Block);
    CLASS_PRODUCT_IDENTIFICATION_BLOCK();
    ~CLASS_PRODUCT_IDENTIFICATION_BLOCK() override;

    void TranslateProductIdentificationBlock();
    QString GetVendorIdString() const { return vendorId; }
    unsigned short GetProductCode() const { return productCode; }
    unsigned int GetSerialNumber() const { return serialNumber; }
    int GetYearOfManufacture() const { return year; }
    int GetWeekOfManufacture() const { return week; }
    QString GetProductIdString() const { return productId; }
    T_PRODUCT_IDENTIFICATION GetProductIdentification() const { return raw; }

    void SetVendorID(QString const &Text);
    void SetProductCode(unsigned short Code);
    void SetSerialNumber(unsigned int Number);
    void SetYearOfManufacture(int Year);
    void SetWeekOfManufacture(int Week);
    void SetProductIdString(QString const &Text);
    void SetProductIdentification();

private:
    T_PRODUCT_IDENTIFICATION raw;
    QString vendorId;
    unsigned short productCode;
    unsigned int serialNumber;
    int year;
    int week;
    QString productId;
    QByteArray productIdBytes;
    bool fieldSet;
};

#endif
