/*
 * Reads, edits and writes detailed timings whose descriptors vary in length, 14 or 17 bytes,
 * within one block. The constructor walks the payload and fills a raw and a simplified list in
 * step. Saving goes the other way: the simplified list is encoded into the raw list, and each
 * entry's additional-info flag decides how many of its bytes reach the payload. The preferred
 * timing can be expanded into a full format with its rate worked out from the pixel clock.
 */
#include "EDID_ClassVideoTimingBlockType6.h"

#include "EDID_DisplayIdTiming.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <cstring>

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType6"

namespace
{
int const ShortSize = 14;
int const LongSize = 17;
}

CLASS_VIDEO_TIMING_BLOCK_TYPE6::CLASS_VIDEO_TIMING_BLOCK_TYPE6(QByteArray const &Block)
    : CLASS_ABSTRACT_DATA_BLOCK(Block)
{
    // 17 bytes is also the 3 header bytes plus one short descriptor, so a smaller block cannot
    // hold any timing.
    if (GetBlockTag() != 0x13 || Block.size() < LongSize)
    {
        blockValid = false;
        return;
    }
    // Only bytes of the block itself are read: a trailing part shorter than
    // the descriptor it would start ends the walk.
    int const size = qMin(Block.size(), 3 + static_cast<int>(GetBlockPayload()));
    // With a payload of 31 bytes, size is 34: a short descriptor at 3 is followed by a long one at
    // 17, which ends exactly at 34.
    int offset = 3;
    while (offset < size - 3)
    {
        // Bit 6 of the descriptor's third byte announces the three extra bytes, so the length must
        // be known from it before the copy.
        bool const extended = offset + 2 < size && (static_cast<unsigned char>(Block.at(offset + 2)) & 0x40);
        int const length = extended ? LongSize : ShortSize;
        if (offset + length > size)
            break;
        T_TYPE6_DETAILED_TIMING raw;
        // A short descriptor fills only 14 of the 17 bytes; clearing first keeps the last three
        // defined.
        std::memset(raw.bytes, 0, sizeof raw.bytes);
        std::memcpy(raw.bytes, Block.constData() + offset, length);
        rawList.append(raw);
        simplifiedList.append(GetType6SimplifiedTiming(&raw));
        offset += length;
    }
}

CLASS_VIDEO_TIMING_BLOCK_TYPE6::CLASS_VIDEO_TIMING_BLOCK_TYPE6()
{
    SetBlockTag(0x13);
    SetBlockRevision(0);
}

CLASS_VIDEO_TIMING_BLOCK_TYPE6::~CLASS_VIDEO_TIMING_BLOCK_TYPE6() = default;

CLASS_VIDEO_TIMING_BLOCK_TYPE6::T_TYPE_6_DETAILED_TIMING_SIMPLIFIED CLASS_VIDEO_TIMING_BLOCK_TYPE6::
    GetType6SimplifiedTiming(T_TYPE6_DETAILED_TIMING const *Raw) const
{
    T_TYPE_6_DETAILED_TIMING_SIMPLIFIED t;
    std::memset(&t, 0, sizeof t);
    if (!Raw)
        return t;
    unsigned char const *b = Raw->bytes;
    // The clock has 22 bits, counts steps of 1000 Hz and is stored minus one: 148499 means
    // 148500000 Hz. The largest value gives 4194304000 Hz, which still fits 32 bits.
    unsigned int const clock = b[0] | (b[1] << 8) | ((b[2] & 0x3Fu) << 16);
    t.pixelClock = clock * 1000u + 1000u;
    t.preferred = (b[2] >> 7) & 1;
    t.additionalInfo = (b[2] >> 6) & 1;
    t.stereoMode = (b[13] >> 5) & 3;
    t.interlaced = (b[13] >> 7) & 1;
    t.hActive = b[3] + 256u * (b[4] & 0x3F) + 1;
    t.vActive = b[5] + 256u * (b[6] & 0x3F) + 1;
    t.hSyncPositive = (b[4] >> 7) & 1;
    t.vSyncPositive = (b[6] >> 7) & 1;
    t.hSync = b[10] + 1u;
    t.hFrontPorch = b[8] + 256u * (b[9] >> 4) + 1;
    // The descriptor holds total blanking, not the back porch, so sync and front porch must be
    // decoded first. Blanking 280 with front porch 88 and sync 44 leaves 148.
    t.hBackPorch = (b[7] + 256u * (b[9] & 0x0F) + 1) - t.hSync - t.hFrontPorch;
    t.vSync = (b[13] & 0x0Fu) + 1;
    t.vFrontPorch = b[12] + 1u;
    // Vertical blanking works the same way: 45 lines less front porch 4 and sync 5 leave 36.
    t.vBackPorch = b[11] + 1u - t.vFrontPorch - t.vSync;
    if (t.additionalInfo)
    {
        t.aspectByte = b[14];
        // The byte counts steps of 3/256: 152 gives 1.78125.
        t.aspectRatio = static_cast<float>(b[14]) * 3.0f * (1.0f / 256.0f);
        t.imageSize = b[15] + 256 * (b[16] & 0x0F) + 1;
        t.sizeMultiplier = (b[16] >> 4) + 1;
    }
    else
    {
        t.aspectByte = -1;
        t.aspectRatio = -1.0f;
        t.imageSize = -1;
        t.sizeMultiplier = -1;
    }
    return t;
}

// Builds a new list from the simplified entries without touching either member list;
// SaveVideoTiming is what stores the result.
QList<CLASS_VIDEO_TIMING_BLOCK_TYPE6::T_TYPE6_DETAILED_TIMING> CLASS_VIDEO_TIMING_BLOCK_TYPE6::EncodeVideoTimingDesc()
{
    QList<T_TYPE6_DETAILED_TIMING> list;
    for (T_TYPE_6_DETAILED_TIMING_SIMPLIFIED const &t : simplifiedList)
    {
        T_TYPE6_DETAILED_TIMING r;
        std::memset(r.bytes, 0, sizeof r.bytes);
        unsigned char *b = r.bytes;
        // Division drops any part of the clock below 1000 Hz, and the mask keeps the value out of
        // the flag bits in byte 2.
        unsigned int const clock = (t.pixelClock / 1000u - 1u) & 0x3FFFFF;
        b[0] = clock & 0xFF;
        b[1] = (clock >> 8) & 0xFF;
        b[2] = static_cast<unsigned char>(((clock >> 16) & 0x3F) | ((t.preferred & 1) << 7) |
                                          ((t.additionalInfo & 1) << 6));
        unsigned int const h = t.hActive - 1;
        unsigned int const v = t.vActive - 1;
        b[3] = h & 0xFF;
        b[4] = static_cast<unsigned char>(((h >> 8) & 0x3F) | ((t.hSyncPositive & 1) << 7));
        b[5] = v & 0xFF;
        b[6] = static_cast<unsigned char>(((v >> 8) & 0x3F) | ((t.vSyncPositive & 1) << 7));
        // The three horizontal parts are summed back into total blanking. For 88, 44 and 148 this
        // is 279: byte 7 gets 23 and the low half of byte 9 gets 1.
        unsigned int const blank = t.hFrontPorch + t.hSync + t.hBackPorch - 1;
        unsigned int const front = t.hFrontPorch - 1;
        b[7] = blank & 0xFF;
        b[8] = front & 0xFF;
        b[9] = static_cast<unsigned char>((((front >> 8) & 0x0F) << 4) | ((blank >> 8) & 0x0F));
        b[10] = (t.hSync - 1) & 0xFF;
        b[11] = (t.vSync + t.vFrontPorch + t.vBackPorch - 1) & 0xFF;
        b[12] = (t.vFrontPorch - 1) & 0xFF;
        b[13] = static_cast<unsigned char>(((t.interlaced & 1) << 7) | ((t.stereoMode << 5) & 0x60) |
                                           ((t.vSync - 1) & 0x0F));
        if (t.additionalInfo)
        {
            // The aspect is written from aspectByte; changing aspectRatio alone has no effect on
            // the block.
            b[14] = t.aspectByte & 0xFF;
            b[15] = (t.imageSize - 1) & 0xFF;
            b[16] =
                static_cast<unsigned char>((((t.sizeMultiplier - 1) & 0x0F) << 4) | (((t.imageSize - 1) >> 8) & 0x0F));
        }
        list.append(r);
    }
    return list;
}

void CLASS_VIDEO_TIMING_BLOCK_TYPE6::SaveVideoTiming()
{
    rawList = EncodeVideoTimingDesc();
    QByteArray payload;
    // Both lists are indexed together because the raw entry is always 17 bytes wide and only the
    // simplified one tells how many to write.
    for (int i = 0; i < rawList.size() && i < simplifiedList.size(); ++i)
        payload.append(reinterpret_cast<char const *>(rawList.at(i).bytes),
                       simplifiedList.at(i).additionalInfo ? LongSize : ShortSize);
    WriteBack(0x13, payload, TRACE_LOCATION(SOURCE_FILE));
}

void CLASS_VIDEO_TIMING_BLOCK_TYPE6::GetPreferredFormat(_FORMAT_PARAMETERS *Format) const
{
    if (!Format)
        return;
    for (T_TYPE_6_DETAILED_TIMING_SIMPLIFIED const &t : simplifiedList)
    {
        if (t.preferred != 1)
            continue;
        // The aspect comes from the active size, not from the descriptor's aspect byte, which
        // short descriptors lack.
        int const aspect =
            DisplayIdTiming::ExactAspect(static_cast<quint16>(t.hActive), static_cast<quint16>(t.vActive));
        DisplayIdTiming::DetailedTiming const timing = {
            t.pixelClock,  t.hActive,    t.hSync,         t.hFrontPorch,   t.hBackPorch, t.vActive, t.vSync,
            t.vFrontPorch, t.vBackPorch, t.hSyncPositive, t.vSyncPositive, t.interlaced, aspect};
        DisplayIdTiming::FillFormatAtExactRate(timing, Format);
        return;
    }
}
