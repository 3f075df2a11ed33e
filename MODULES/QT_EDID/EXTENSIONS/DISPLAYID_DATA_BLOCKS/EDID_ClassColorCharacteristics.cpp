/*
 * Reads and writes a block of packed chromaticity points, held both as raw 3-byte points and as
 * decoded floats. The constructor splits the payload into the information byte, the optional
 * colour-space byte and the points, then decodes them, primaries first and white points after.
 * Saving runs the other way: the information byte and the raw points are rebuilt from the decoded
 * form before the payload is assembled. The counts in the information byte therefore decide how
 * the points are divided and whether the colour-space byte exists.
 */
#include "EDID_ClassColorCharacteristics.h"

#include "EDID_DisplayIdBytes.h"
#include "QT_TRACES/TRACES_Interface.h"

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassColorCharacteristics"

namespace
{
// Coordinates are 12-bit fractions of 4096.
CLASS_COLOR_CHARACTERISTICS::T_CHROMATICITY_POINT Decode(CLASS_COLOR_CHARACTERISTICS::T_COLOR_CHARACTERISTICS const &P)
{
    // The middle byte is shared: its low half tops x, its high half ends y. Bytes 0x00, 0x58, 0x54
    // give x = 0x800, or 0.5, and y = 0x545, about 0.329.
    unsigned int const x12 = ((P.bytes[1] & 0x0Fu) << 8) | P.bytes[0];
    unsigned int const y12 = (static_cast<unsigned int>(P.bytes[2]) << 4) | (P.bytes[1] >> 4);
    return {static_cast<float>(x12) / 4096.0f, static_cast<float>(y12) / 4096.0f};
}

unsigned int To12(float V)
{
    // The 0.1 lifts products just short of a step: 1351.95 becomes 1352, while 1351.68 still
    // truncates to 1351. NaN and negative results give 0, and the top is held at 4095 to fit 12
    // bits.
    float const scaled = V * 4096.0f + 0.1f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 4095.0f ? 4095u : static_cast<unsigned int>(scaled);
}

CLASS_COLOR_CHARACTERISTICS::T_COLOR_CHARACTERISTICS Encode(CLASS_COLOR_CHARACTERISTICS::T_CHROMATICITY_POINT const &P)
{
    unsigned int const x12 = To12(P.x);
    unsigned int const y12 = To12(P.y);
    CLASS_COLOR_CHARACTERISTICS::T_COLOR_CHARACTERISTICS r;
    r.bytes[0] = x12 & 0xFF;
    r.bytes[1] = static_cast<unsigned char>(((x12 >> 8) & 0x0F) | ((y12 & 0x0F) << 4));
    r.bytes[2] = (y12 >> 4) & 0xFF;
    return r;
}
}

CLASS_COLOR_CHARACTERISTICS::CLASS_COLOR_CHARACTERISTICS(QByteArray const &Block)
    : CLASS_ABSTRACT_DATA_BLOCK(Block), info(0)
{
    QByteArray const payload = PayloadBytes();
    int const length = GetBlockPayload();
    info = static_cast<unsigned char>(DisplayIdBytes::At(payload, 0));
    int start = 1;
    // The colour-space byte is present only when the primary count is 0, which moves the first
    // point from offset 1 to 2.
    if (((info >> 4) & 7) == 0)
    {
        // Read as signed: 20 is limited to 9, but 0xFF stays -1 and is saved as 0xFF again.
        int const space = static_cast<signed char>(DisplayIdBytes::At(payload, 1));
        decoded.colourSpace = space > 9 ? 9 : space;
        start = 2;
    }
    // Leftover bytes that do not fill a point are ignored: length 11 from offset 1 gives 3 points.
    int const count = (length - start) >= 3 ? (length - start) / 3 : 0;
    for (int i = 0; i < count; ++i)
    {
        T_COLOR_CHARACTERISTICS p;
        for (int k = 0; k < 3; ++k)
            p.bytes[k] = static_cast<unsigned char>(DisplayIdBytes::At(payload, start + 3 * i + k));
        points.append(p);
    }
    // Needs info and points to be complete.
    DecodeColorCharacteristics();
}

CLASS_COLOR_CHARACTERISTICS::CLASS_COLOR_CHARACTERISTICS() : info(0)
{
    SetBlockTag(0x02);
    SetBlockRevision(1);
}

void CLASS_COLOR_CHARACTERISTICS::DecodeColorCharacteristics()
{
    decoded.primaryCount = (info >> 4) & 7;
    decoded.hasPrimaries = decoded.primaryCount != 0;
    decoded.whitePointCount = info & 0x0F;
    decoded.temporalColour = (info & 0x80) != 0;
    int const primaries = decoded.primaryCount;
    if (primaries != 0)
    {
        if (points.size() < primaries)
            QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Color Characteristics data is corrupted");
        else
            for (int i = 0; i < primaries; ++i)
                decoded.primaries.append(Decode(points.at(i)));
    }
    int const whites = decoded.whitePointCount;
    if (whites != 0)
    {
        // White points follow the primaries, so info 0x31 takes points 0 to 2 as primaries and
        // point 3 as white, and needs at least 4.
        if (points.size() < primaries + whites)
        {
            QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Color Characteristics data is corrupted");
            return;
        }
        for (int i = primaries; i < primaries + whites; ++i)
            decoded.whitePoints.append(Decode(points.at(i)));
    }
}

void CLASS_COLOR_CHARACTERISTICS::EncodeColorCharacteristics()
{
    // Three primaries and one white point without the temporal flag give 1 + 48 = 0x31. The
    // primary count is written as 0 unless hasPrimaries is set.
    info = static_cast<unsigned char>((decoded.whitePointCount & 0x0F) +
                                      (((decoded.hasPrimaries ? decoded.primaryCount : 0) * 16) & 0x70) +
                                      (decoded.temporalColour ? 128 : 0));
    points.clear();
    int const primaries = (info >> 4) & 7;
    int const whites = info & 0x0F;
    if (decoded.primaries.size() < primaries)
        QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Color Characteristics data is corrupted");
    else
        for (int i = 0; i < primaries; ++i)
            points.append(Encode(decoded.primaries.at(i)));
    if (decoded.whitePoints.size() < whites)
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Color Characteristics data is corrupted");
        return;
    }
    for (int i = 0; i < whites; ++i)
        points.append(Encode(decoded.whitePoints.at(i)));
}

void CLASS_COLOR_CHARACTERISTICS::SaveColorCharacteristics()
{
    EncodeColorCharacteristics();
    bool const spaceByte = ((info >> 4) & 7) == 0;
    // Must match the constructor's layout: three primaries and one white point take 1 + 12 = 13
    // bytes, a lone white point 2 + 3 = 5.
    int const offset = spaceByte ? 2 : 1;
    QByteArray payload(offset + 3 * points.size(), '\0');
    payload[0] = static_cast<char>(info);
    if (spaceByte)
        payload[1] = static_cast<char>(decoded.colourSpace & 0xFF);
    for (int i = 0; i < points.size(); ++i)
        for (int k = 0; k < 3; ++k)
            payload[offset + 3 * i + k] = static_cast<char>(points.at(i).bytes[k]);
    WriteBack(0x02, payload, TRACE_LOCATION(SOURCE_FILE));
}
