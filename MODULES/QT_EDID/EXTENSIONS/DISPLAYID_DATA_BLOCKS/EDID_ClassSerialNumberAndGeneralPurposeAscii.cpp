#include "EDID_ClassSerialNumberAndGeneralPurposeAscii.h"

#include "EDID_DisplayIdBytes.h"
#include "QT_TRACES/TRACES_Interface.h"

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassSerialNumberAndGeneralPurposeAscii"

CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII::CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII(QByteArray const &Block)
    : CLASS_ABSTRACT_DATA_BLOCK(Block), isSerialNumber(false)
{
    if (GetBlockTag() != 0x0A && GetBlockTag() != 0x0B)
    {
        blockValid = false;
        return;
    }
    printable = PayloadBytes();
    isSerialNumber = GetBlockTag() == 0x0A;
    DecodePrintableCharacters();
}

CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII::CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII(bool IsSerialNumber)
    : isSerialNumber(IsSerialNumber)
{
    SetBlockTag(IsSerialNumber ? 0x0A : 0x0B);
    SetBlockRevision(0);
}

CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII::~CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII() = default;

void CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII::DecodePrintableCharacters()
{
    text = DisplayIdBytes::Utf8UpToZero(printable);
}

void CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII::EncodeStringToPrintableCharacters()
{
    printable = text.toUtf8();
}

void CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII::SaveStringCharacters()
{
    EncodeStringToPrintableCharacters();
    WriteBack(isSerialNumber ? 0x0A : 0x0B, printable, TRACE_LOCATION(SOURCE_FILE));
}
