#ifndef EDID_CLASSDISPLAYPARAMETERSBLOCK_H
#define EDID_CLASSDISPLAYPARAMETERSBLOCK_H

#include "EDID_ClassAbstractDataBlock.h"

// Display parameters block (tag 0x01), 12 payload bytes.
class CLASS_DISPLAY_PARAMETERS_BLOCK : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    struct T_DISPLAY_PARAM
    {
        unsigned char bytes[12];
    };
    struct T_DISPLAY_PARAM_DECODED
    {
        float horizontalImageSize; // mm
        float verticalImageSize; // mm
        int horizontalPixelCount;
        int verticalPixelCount;
        bool featureFlags[8]; // flag 7: audio on the video interface
        int overallColourDepth;
        int nativeColourDepth;
        double gamma;
        double aspectRatio;
    };

    explicit CLASS_DISPLAY_PARAMETERS_BLOCK(QByteArray const &Block);
    CLASS_DISPLAY_PARAMETERS_BLOCK();

    T_DISPLAY_PARAM GetDisplayParameters() const { return raw; }
    T_DISPLAY_PARAM_DECODED GetDisplayParametersDecoded() const { return decoded; }
    void SetDisplayParameters(T_DISPLAY_PARAM const &Raw) { raw = Raw; }
    void SetDisplayParametersDecoded(T_DISPLAY_PARAM_DECODED const &Decoded) { decoded = Decoded; }
    T_DISPLAY_PARAM_DECODED DecodeDisplayParameters() const;
    T_DISPLAY_PARAM EncodeDisplayParameters(T_DISPLAY_PARAM_DECODED const &Decoded) const;
    void SaveDisplayParameters();

private:
    T_DISPLAY_PARAM raw;
    T_DISPLAY_PARAM_DECODED decoded;
};

#endif
