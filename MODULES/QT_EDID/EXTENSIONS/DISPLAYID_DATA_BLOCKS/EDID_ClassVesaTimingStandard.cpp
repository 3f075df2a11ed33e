#include "EDID_ClassVesaTimingStandard.h"

#include "EDID_DisplayIdBytes.h"
#include "QT_EDID/EDID_Helpers.h"
#include "QT_TRACES/TRACES_Interface.h"

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVesaTimingStandard"

CLASS_VESA_TIMING_STANDARD::CLASS_VESA_TIMING_STANDARD(QByteArray const &Block)
    : CLASS_ABSTRACT_DATA_BLOCK(Block), supportedFormat(88)
{
    FindSupportedFormat();
}

CLASS_VESA_TIMING_STANDARD::CLASS_VESA_TIMING_STANDARD()
{
    SetBlockTag(0x07);
    SetBlockRevision(0);
}

void CLASS_VESA_TIMING_STANDARD::FindSupportedFormat()
{
    if (blockBytes.isEmpty())
        return;
    supportedFormat =
        EdidHelpers_TranslateQByteArrayToQBitArray(DisplayIdBytes::Slice(blockBytes, 3, GetBlockPayload()));
}

void CLASS_VESA_TIMING_STANDARD::SaveVesaTimingData()
{
    WriteBack(0x07, EdidHelpers_TranslateQBitArrayToQByteArray(supportedFormat), TRACE_LOCATION(SOURCE_FILE));
}
