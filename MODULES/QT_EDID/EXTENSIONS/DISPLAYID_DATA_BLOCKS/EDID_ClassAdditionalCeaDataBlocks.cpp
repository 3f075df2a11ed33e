/*
 * Wraps CTA-861 data blocks carried by a DisplayID block into a synthetic 128-byte extension, so
 * that the existing CTA-861 class can answer questions about them. The raw payload is kept beside
 * it and is what gets saved, optionally replaced by bytes parsed from hexadecimal text.
 */
#include "EDID_ClassAdditionalCeaDataBlocks.h"

#include "EDID_DisplayIdBytes.h"
#include "QT_EDID/EXTENSIONS/EDID_ClassExtensionCea861.h"
#include "QT_TRACES/TRACES_Interface.h"

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassAdditionalCeaDataBlocks"

namespace
{
// Room for data blocks between the 4 header bytes and the 2 trailing bytes.
int const WrappedRoom = 122;
}

CLASS_ADDITIONAL_CEA_DATA_BLOCKS::CLASS_ADDITIONAL_CEA_DATA_BLOCKS(QByteArray const &Block)
    : CLASS_ABSTRACT_DATA_BLOCK(Block), textSet(false)
{
    if (GetBlockTag() != 0x81)
    {
        blockValid = false;
        return;
    }
    rawData = PayloadBytes();
    // The extension is built only here; replacing rawData later does not refresh it.
    carried.reset(new CLASS_EXTENSION_CEA_861(WrapPayload(rawData)));
}

CLASS_ADDITIONAL_CEA_DATA_BLOCKS::CLASS_ADDITIONAL_CEA_DATA_BLOCKS() : textSet(false)
{
    SetBlockTag(0x81);
    SetBlockRevision(0);
    SetBlockReserved(0);
}

CLASS_ADDITIONAL_CEA_DATA_BLOCKS::~CLASS_ADDITIONAL_CEA_DATA_BLOCKS() = default;

QByteArray CLASS_ADDITIONAL_CEA_DATA_BLOCKS::WrapPayload(QByteArray const &Payload)
{
    // Bytes beyond 122 are left out of the wrapped block but stay in rawData.
    int const carriedBytes = qMin(Payload.size(), WrappedRoom);
    QByteArray block(128, '\0');
    block[0] = 0x02;
    block[1] = 0x03;
    // The detailed timings start after the carried bytes, so that every data
    // block of the payload lies in the data-block collection.
    block[2] = static_cast<char>(4 + carriedBytes);
    block[3] = static_cast<char>(0xF1);
    for (int i = 0; i < carriedBytes; ++i)
        block[4 + i] = Payload.at(i);
    // The last byte makes all 128 sum to 0 modulo 256: a sum of 0x1F6 gives 0x0A. The outer mask
    // turns 0x100 into 0.
    unsigned int sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += static_cast<unsigned char>(block.at(i));
    block[127] = static_cast<char>((0x100 - (sum & 0xFF)) & 0xFF);
    return block;
}

bool CLASS_ADDITIONAL_CEA_DATA_BLOCKS::IsAudioSupported() const
{
    // There is no extension after default construction or a wrong tag.
    if (!carried || !carried->IsValid())
        return false;
    return !carried->GetAudioData(0).isEmpty();
}

void CLASS_ADDITIONAL_CEA_DATA_BLOCKS::DecodeData()
{
    text = DisplayIdBytes::Utf8UpToZero(rawData);
}

void CLASS_ADDITIONAL_CEA_DATA_BLOCKS::EncodeData()
{
    rawData = QByteArray::fromHex(text.toUtf8());
}

void CLASS_ADDITIONAL_CEA_DATA_BLOCKS::SaveConfiguration()
{
    // Text produced by DecodeData does not set textSet, so saving it leaves the payload bytes
    // alone.
    if (textSet)
        EncodeData();
    WriteBack(0x81, rawData, TRACE_LOCATION(SOURCE_FILE));
}
