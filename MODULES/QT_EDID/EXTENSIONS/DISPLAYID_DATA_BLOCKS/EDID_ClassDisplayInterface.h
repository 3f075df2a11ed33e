#ifndef EDID_CLASSDISPLAYINTERFACE_H
#define EDID_CLASSDISPLAYINTERFACE_H

#include "EDID_ClassAbstractDataBlock.h"

#include <QBitArray>
#include <QVersionNumber>

// Display interface block (tag 0x0F), 10 payload bytes.
class CLASS_DISPLAY_INTERFACE : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    struct T_DISPLAY_INTERFACE
    {
        unsigned char bytes[10];
    };
    struct T_DISPLAY_INTERFACE_DECODED
    {
        bool isHdmi = false;
        int interfaceType = 0;
        QVersionNumber interfaceVersion;
        int interfaceSubtype = 0;
        int numberOfLinks = 0;
        QBitArray rgbColourDepth = QBitArray(6);
        QBitArray ycbcr444ColourDepth = QBitArray(6);
        QBitArray ycbcr422ColourDepth = QBitArray(5);
        int contentProtection = 0;
        QVersionNumber contentProtectionVersion;
        int spreadSpectrumType = 0;
        float spreadSpectrumPercentage = 0;
        QBitArray interfaceAttributes1 = QBitArray(5);
        QBitArray interfaceAttributes2 = QBitArray(3);
    };

    explicit CLASS_DISPLAY_INTERFACE(QByteArray const &Block);
    CLASS_DISPLAY_INTERFACE();

    T_DISPLAY_INTERFACE GetDisplayInterface() const { return raw; }
    T_DISPLAY_INTERFACE_DECODED GetDisplayInterfaceDecoded() const { return decoded; }
    void SetDisplayInterface(T_DISPLAY_INTERFACE const &Raw) { raw = Raw; }
    void SetDisplayInterfaceDecoded(T_DISPLAY_INTERFACE_DECODED const &Decoded) { decoded = Decoded; }
    T_DISPLAY_INTERFACE_DECODED DecodeDisplayInterface() const;
    T_DISPLAY_INTERFACE EncodeDisplayInterface() const;
    void SaveDisplayInterface();

private:
    T_DISPLAY_INTERFACE raw;
    T_DISPLAY_INTERFACE_DECODED decoded;
};

#endif
