/*
 * Translates the 15-byte range limits record between raw bytes and limits in plain units.
 * Construction copies the payload into the raw record and decodes it. Saving runs from the decoded
 * limits through the raw record to the block, so the decoded values are the ones that count when a
 * change is written.
 */
#include "EDID_ClassVideoTimingRange.h"

#include "EDID_DisplayIdBytes.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <QtGlobal>
#include <cstring>

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingRange"

namespace
{
// Clocks are stored as (MHz x 100) - 1.
double ClockFromStored(unsigned int Stored)
{
    // A stored 14849 gives 148.5 MHz.
    return (Stored + 1.0) / 100.0;
}
unsigned int ClockToStored(double Mhz)
{
    // Rounding before the subtraction absorbs floating-point error in the product. A clock of 0
    // would give -1 and is held at 0; the upper bound is what three bytes can carry, 167772.16
    // MHz.
    qint64 const units = qRound64(Mhz * 100.0) - 1;
    return static_cast<unsigned int>(qBound<qint64>(0, units, 0xFFFFFF));
}
}

CLASS_VIDEO_TIMING_RANGE::CLASS_VIDEO_TIMING_RANGE(QByteArray const &Block) : CLASS_ABSTRACT_DATA_BLOCK(Block)
{
    std::memset(&raw, 0, sizeof raw);
    std::memset(&decoded, 0, sizeof decoded);
    // With another payload length the record stays zero, and decoding then yields zero limits.
    if (GetBlockPayload() == 15)
    {
        QByteArray const payload = DisplayIdBytes::Slice(Block, 3, 15);
        std::memcpy(raw.bytes, payload.constData(), 15);
    }
    DecodeVideoTimingRangeLimits();
}

CLASS_VIDEO_TIMING_RANGE::CLASS_VIDEO_TIMING_RANGE()
{
    std::memset(&raw, 0, sizeof raw);
    std::memset(&decoded, 0, sizeof decoded);
    SetBlockTag(0x09);
    SetBlockRevision(0);
}

void CLASS_VIDEO_TIMING_RANGE::DecodeVideoTimingRangeLimits()
{
    QByteArray const b(reinterpret_cast<char const *>(raw.bytes), 15);
    // Without this test a zero record would decode to clocks of 0.01 MHz because of the stored
    // minus one.
    bool const empty = b.count('\0') == 15;
    // An all-zero record (no payload read) decodes to all-zero limits.
    decoded.minPixelClock = empty ? 0.0 : ClockFromStored(DisplayIdBytes::Le24(b, 0));
    decoded.maxPixelClock = empty ? 0.0 : ClockFromStored(DisplayIdBytes::Le24(b, 3));
    decoded.minHFrequency = DisplayIdBytes::At(b, 6);
    decoded.maxHFrequency = DisplayIdBytes::At(b, 7);
    decoded.minHBlanking = DisplayIdBytes::Le16(b, 8);
    decoded.minVFrequency = DisplayIdBytes::At(b, 10);
    decoded.maxVFrequency = DisplayIdBytes::At(b, 11);
    decoded.minVBlanking = DisplayIdBytes::Le16(b, 12);
    unsigned int const flags = DisplayIdBytes::At(b, 14);
    decoded.flagBit4 = (flags >> 4) & 1;
    decoded.flagBit5 = (flags >> 5) & 1;
    decoded.flagBit6 = (flags >> 6) & 1;
    decoded.flagBit7 = (flags >> 7) & 1;
}

void CLASS_VIDEO_TIMING_RANGE::EncodeVideoTimingRangeLimits()
{
    // Starts from the current record because the low four bits of byte 14 are not decoded and must
    // be carried over.
    QByteArray b(reinterpret_cast<char const *>(raw.bytes), 15);
    DisplayIdBytes::PutLe24(b, 0, ClockToStored(decoded.minPixelClock));
    DisplayIdBytes::PutLe24(b, 3, ClockToStored(decoded.maxPixelClock));
    DisplayIdBytes::Put(b, 6, decoded.minHFrequency);
    DisplayIdBytes::Put(b, 7, decoded.maxHFrequency);
    DisplayIdBytes::PutLe16(b, 8, decoded.minHBlanking);
    DisplayIdBytes::Put(b, 10, decoded.minVFrequency);
    DisplayIdBytes::Put(b, 11, decoded.maxVFrequency);
    DisplayIdBytes::PutLe16(b, 12, decoded.minVBlanking);
    DisplayIdBytes::Put(b, 14,
                        (DisplayIdBytes::At(b, 14) & 0x0F) | ((decoded.flagBit4 & 1) << 4) |
                            ((decoded.flagBit5 & 1) << 5) | ((decoded.flagBit6 & 1) << 6) |
                            ((decoded.flagBit7 & 1) << 7));
    std::memcpy(raw.bytes, b.constData(), 15);
}

void CLASS_VIDEO_TIMING_RANGE::SaveVideoTimingRangeLimits()
{
    EncodeVideoTimingRangeLimits();
    WriteBack(0x09, QByteArray(reinterpret_cast<char const *>(raw.bytes), 15), TRACE_LOCATION(SOURCE_FILE));
}
