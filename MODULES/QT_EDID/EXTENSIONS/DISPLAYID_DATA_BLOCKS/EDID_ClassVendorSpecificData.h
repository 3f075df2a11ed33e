#ifndef EDID_CLASSVENDORSPECIFICDATA_H
#define EDID_CLASSVENDORSPECIFICDATA_H

#include "EDID_ClassAbstractDataBlock.h"

#include <QString>

// Vendor-specific block (tag 0x7F): the payload (OUI included) as bytes and
// as text.
class CLASS_VENDOR_SPECIFIC_DATA : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    explicit CLASS_VENDOR_SPECIFIC_DATA(QByteArray const &Block);
    CLASS_VENDOR_SPECIFIC_DATA();
    ~CLASS_VENDOR_SPECIFIC_DATA() override;

    void DecodePrintableCharacters();
    // The text is read as hexadecimal digit pairs.
    void EncodeStringToPrintableCharacters();
    // Writes the payload bytes back; the text is encoded only when it was set.
    void SaveStringCharacters();
    QByteArray GetPrintableCharacters() const { return printable; }
    QString GetStringDecoded() const { return text; }
    void SetPrintableCharacters(QByteArray const &Bytes) { printable = Bytes; }
    void SetDecodedString(QString const &Text)
    {
        text = Text;
        textSet = true;
    }

private:
    QByteArray printable;
    QString text;
    bool textSet;
};

#endif
