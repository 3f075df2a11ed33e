#include "EDID_ClassVendorSpecificData.h"

#include "EDID_DisplayIdBytes.h"
#include "QT_TRACES/TRACES_Interface.h"

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVendorSpecificData"

CLASS_VENDOR_SPECIFIC_DATA::CLASS_VENDOR_SPECIFIC_DATA(QByteArray const &Block)
    : CLASS_ABSTRACT_DATA_BLOCK(Block), textSet(false)
{
    if (GetBlockTag() != 0x7F)
    {
        blockValid = false;
        return;
    }
    printable = PayloadBytes();
    DecodePrintableCharacters();
}

CLASS_VENDOR_SPECIFIC_DATA::CLASS_VENDOR_SPECIFIC_DATA() : textSet(false)
{
    SetBlockTag(0x7F);
    SetBlockRevision(1);
    SetBlockReserved(16);
}

CLASS_VENDOR_SPECIFIC_DATA::~CLASS_VENDOR_SPECIFIC_DATA() = default;

void CLASS_VENDOR_SPECIFIC_DATA::DecodePrintableCharacters()
{
    text = DisplayIdBytes::Utf8UpToZero(printable);
}

void CLASS_VENDOR_SPECIFIC_DATA::EncodeStringToPrintableCharacters()
{
    printable = QByteArray::fromHex(text.toUtf8());
}

void CLASS_VENDOR_SPECIFIC_DATA::SaveStringCharacters()
{
    if (textSet)
        EncodeStringToPrintableCharacters();
    WriteBack(0x7F, printable, TRACE_LOCATION(SOURCE_FILE));
}
