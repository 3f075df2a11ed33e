#ifndef EDID_CLASSDISPLAYIDTILEDDISPLAYTOPOLOGY_H
#define EDID_CLASSDISPLAYIDTILEDDISPLAYTOPOLOGY_H

#include "EDID_ClassAbstractDataBlock.h"

#include <QString>

// Tiled display topology block (tag 0x12), 22 payload bytes.
class CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    struct T_TILED_DISPLAY_BLOCK
    {
        unsigned char bytes[22];
    };
    struct T_TILED_DISPLAY_BLOCK_SIMPLIFIED
    {
        bool singleEnclosure = false;
        int multipleTileBehaviour = 0;
        int singleTileBehaviour = 0;
        int horizontalTileCount = 0;
        int verticalTileCount = 0;
        int horizontalTileLocation = 0; // from 1
        int verticalTileLocation = 0; // from 1
        int tileHeight = 0;
        int tileWidth = 0;
        QString vendorId;
        int productId = 0;
        unsigned int serialNumber = 0;
        bool bezelInformation = false;
        unsigned char pixelMultiplier = 0;
        unsigned char topBezel = 0;
        unsigned char bottomBezel = 0;
        unsigned char rightBezel = 0;
        unsigned char leftBezel = 0;
    };

    explicit CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY(QByteArray const &Block);
    CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY();
    ~CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY() override;

    void DecodeTiledDisplayData();
    void EncodeTiledDisplayData();
    void SaveTiledDisplayData();
    T_TILED_DISPLAY_BLOCK GetTiledDisplay() const { return raw; }
    T_TILED_DISPLAY_BLOCK_SIMPLIFIED GetTiledDisplaySimplified() const { return decoded; }
    void SetTiledDisplay(T_TILED_DISPLAY_BLOCK const &Raw) { raw = Raw; }
    void SetDecodedTiledDisplay(T_TILED_DISPLAY_BLOCK_SIMPLIFIED const &Decoded) { decoded = Decoded; }

private:
    T_TILED_DISPLAY_BLOCK raw;
    T_TILED_DISPLAY_BLOCK_SIMPLIFIED decoded;
};

#endif
