/*
 * Reads and builds a block of one-byte timing codes. The code type travels separately, in the
 * block's reserved bits, so it can be changed without rebuilding the payload.
 */
#include "EDID_ClassVideoTimingBlockType4.h"

#include "EDID_DisplayIdBytes.h"
#include "QT_TRACES/TRACES_Interface.h"

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType4"

namespace
{
int const MaxCodes = 247;
}

CLASS_VIDEO_TIMING_BLOCK_TYPE4::CLASS_VIDEO_TIMING_BLOCK_TYPE4(QByteArray const &Block)
    : CLASS_ABSTRACT_DATA_BLOCK(Block), timingCodeType(0)
{
    if (GetBlockTag() != 0x06 || GetBlockPayload() == 0 || GetBlockPayload() > MaxCodes)
    {
        blockValid = false;
        return;
    }
    QByteArray const payload = PayloadBytes();
    // Bytes from 0x80 up become negative list values: 0x90 is kept as -112, and masking with 0xFF
    // on writing gives 0x90 again.
    for (char c : payload)
        codes.append(static_cast<signed char>(c));
    timingCodeType = GetBlockReserved() >> 3;
}

CLASS_VIDEO_TIMING_BLOCK_TYPE4::CLASS_VIDEO_TIMING_BLOCK_TYPE4() : timingCodeType(0)
{
    SetBlockTag(0x06);
    SetBlockRevision(1);
}

CLASS_VIDEO_TIMING_BLOCK_TYPE4::~CLASS_VIDEO_TIMING_BLOCK_TYPE4() = default;

void CLASS_VIDEO_TIMING_BLOCK_TYPE4::SetListVideoTiming(QList<int> const &Codes)
{
    // The list is replaced even when its size is refused; the block is then marked invalid and its
    // bytes are not rewritten.
    codes = Codes;
    if (codes.isEmpty() || codes.size() > MaxCodes)
    {
        blockValid = false;
        return;
    }
    blockValid = true;
    QByteArray payload;
    payload.reserve(codes.size());
    for (int code : codes)
        payload.append(static_cast<char>(code & 0xFF));
    WriteBack(0x06, payload, TRACE_LOCATION(SOURCE_FILE));
}

void CLASS_VIDEO_TIMING_BLOCK_TYPE4::SetTimingCode(unsigned char CodeType)
{
    timingCodeType = CodeType;
    // Inverse of the shift by 3 in the constructor: type 2 is stored as 16 and reads back as 2.
    SetBlockReserved(static_cast<unsigned char>((CodeType * 8) & 0xFF));
}
