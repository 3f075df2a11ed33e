/*
 * Declares a block that keeps its chromaticity points in packed and in decoded form, with explicit
 * calls to convert between the two.
 */
#ifndef EDID_CLASSCOLORCHARACTERISTICS_H
#define EDID_CLASSCOLORCHARACTERISTICS_H

#include "EDID_ClassAbstractDataBlock.h"

#include <QList>

// Colour characteristics block (tag 0x02): an information byte, an optional
// colour-space byte, then 3-byte chromaticity points.
class CLASS_COLOR_CHARACTERISTICS : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    struct T_COLOR_CHARACTERISTICS
    {
        // Low 8 bits of x; then the high 4 bits of x with the low 4 of y above them; then the high
        // 8 bits of y.
        unsigned char bytes[3];
    };
    struct T_CHROMATICITY_POINT
    {
        float x;
        float y;
    };
    struct T_COLOR_CHARACTERISTICS_DECODED
    {
        bool hasPrimaries = false;
        // Encoding goes by the counts, not the list sizes, so each list needs at least that many
        // entries. The block has room for counts up to 7 primaries and 15 white points.
        int primaryCount = 0;
        int whitePointCount = 0;
        bool temporalColour = false;
        // Taken from and written to the block only when there are no primaries.
        int colourSpace = 0;
        QList<T_CHROMATICITY_POINT> primaries;
        QList<T_CHROMATICITY_POINT> whitePoints;
    };

    explicit CLASS_COLOR_CHARACTERISTICS(QByteArray const &Block);
    CLASS_COLOR_CHARACTERISTICS();

    unsigned char GetColorCharacteristicsInfo() const { return info; }
    QList<T_COLOR_CHARACTERISTICS> GetColorCharacteristics() const { return points; }
    T_COLOR_CHARACTERISTICS_DECODED GetColorCharacteristicsDecoded() const { return decoded; }
    // Saving rebuilds the raw points from the decoded form, so points set here are replaced then.
    void SetColorCharacteristics(QList<T_COLOR_CHARACTERISTICS> &Points) { points = Points; }
    void SetColorCharacteristicsDecoded(T_COLOR_CHARACTERISTICS_DECODED &Decoded) { decoded = Decoded; }
    void DecodeColorCharacteristics();
    void EncodeColorCharacteristics();
    void SaveColorCharacteristics();

private:
    unsigned char info;
    QList<T_COLOR_CHARACTERISTICS> points;
    T_COLOR_CHARACTERISTICS_DECODED decoded;
};

#endif
