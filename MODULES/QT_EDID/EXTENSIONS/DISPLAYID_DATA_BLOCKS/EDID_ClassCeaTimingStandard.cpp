/*
 * Keeps the payload of a timing block as a bit array, filled on construction and turned back into
 * bytes on saving.
 */
#include "EDID_ClassCeaTimingStandard.h"

#include "EDID_DisplayIdBytes.h"
#include "QT_EDID/EDID_Helpers.h"
#include "QT_TRACES/TRACES_Interface.h"

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassCeaTimingStandard"

// The byte constructor decodes the payload at once, as the VESA block does.
CLASS_CEA_TIMING_STANDARD::CLASS_CEA_TIMING_STANDARD(QByteArray const &Block)
    : CLASS_ABSTRACT_DATA_BLOCK(Block), supportedFormat(64)
{
    FindSupportedFormat();
}

CLASS_CEA_TIMING_STANDARD::CLASS_CEA_TIMING_STANDARD() : supportedFormat(64) {}

void CLASS_CEA_TIMING_STANDARD::FindSupportedFormat()
{
    // Replaces the initial 64 bits, so the array's size follows the payload read.
    supportedFormat =
        EdidHelpers_TranslateQByteArrayToQBitArray(DisplayIdBytes::Slice(blockBytes, 3, GetBlockPayload()));
}

void CLASS_CEA_TIMING_STANDARD::SaveDataBlock()
{
    // The array's size sets the payload length: 64 bits are written as 8 bytes.
    WriteBack(0x08, EdidHelpers_TranslateQBitArrayToQByteArray(supportedFormat), TRACE_LOCATION(SOURCE_FILE));
}
