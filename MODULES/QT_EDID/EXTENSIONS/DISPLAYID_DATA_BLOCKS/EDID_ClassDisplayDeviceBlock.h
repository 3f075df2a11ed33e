#ifndef EDID_CLASSDISPLAYDEVICEBLOCK_H
#define EDID_CLASSDISPLAYDEVICEBLOCK_H

#include "EDID_ClassAbstractDataBlock.h"

// Display device block (tag 0x0C), 13 payload bytes.
class CLASS_DISPLAY_DEVICE_BLOCK : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    struct T_DISPLAY_DEVICE
    {
        unsigned char bytes[13];
    };
    struct T_DISPLAY_DEVICE_DECODED
    {
        int deviceTechnology;
        int deviceSubtype;
        int operatingMode;
        bool backlight;
        bool intensity;
        unsigned short nativeWidth;
        unsigned short nativeHeight;
        float aspectRatio;
        int defaultOrientation;
        int rotationCapability; // 0, 90, -90 or 1
        int zeroPixelLocation;
        int scanDirection;
        int subpixelLayout;
        double horizontalPitch; // mm
        double verticalPitch; // mm
        int colourDepth;
        bool responseTimeType;
        int responseTime; // ms
    };

    explicit CLASS_DISPLAY_DEVICE_BLOCK(QByteArray const &Block);
    CLASS_DISPLAY_DEVICE_BLOCK();

    T_DISPLAY_DEVICE GetDisplayDevice() const { return raw; }
    T_DISPLAY_DEVICE_DECODED GetDisplayDeviceDecoded() const { return decoded; }
    void SetDisplayDevice(T_DISPLAY_DEVICE const &Raw) { raw = Raw; }
    void SetDisplayDeviceDecoded(T_DISPLAY_DEVICE_DECODED const &Decoded) { decoded = Decoded; }
    void DecodeDisplayDevice();
    void EncodeDisplayDevice();
    void SaveDisplayDeviceData();

private:
    T_DISPLAY_DEVICE raw;
    T_DISPLAY_DEVICE_DECODED decoded;
};

#endif
