#ifndef EDID_CLASSSERIALNUMBERANDGENERALPURPOSEASCII_H
#define EDID_CLASSSERIALNUMBERANDGENERALPURPOSEASCII_H

#include "EDID_ClassAbstractDataBlock.h"

#include <QString>

// Serial number block (tag 0x0A) or general-purpose ASCII string block
// (tag 0x0B): the payload as bytes and as UTF-8 text.
class CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    explicit CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII(QByteArray const &Block);
    explicit CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII(bool IsSerialNumber);
    ~CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII() override;

    void DecodePrintableCharacters();
    void EncodeStringToPrintableCharacters();
    void SaveStringCharacters();
    QByteArray GetPrintableCharacters() const { return printable; }
    QString GetStringDecoded() const { return text; }
    void SetPrintableCharacters(QByteArray const &Bytes) { printable = Bytes; }
    void SetDecodedString(QString const &Text) { text = Text; }
    bool IsSerialNumber() const { return isSerialNumber; }

private:
    QByteArray printable;
    QString text;
    bool isSerialNumber;
};

#endif
