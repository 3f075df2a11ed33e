#include "EDID_ClassTransferCharacteristics.h"

#include "EDID_DisplayIdBytes.h"
#include "QT_TRACES/TRACES_Interface.h"

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassTransferCharacteristics"

CLASS_TRANSFER_CHARACTERISTICS::CLASS_TRANSFER_CHARACTERISTICS(QByteArray const &Block)
    : CLASS_ABSTRACT_DATA_BLOCK(Block)
{
    raw.info = 0;
    if (GetBlockTag() != 0x0E)
    {
        blockValid = false;
        return;
    }
    raw.info = static_cast<unsigned char>(DisplayIdBytes::At(Block, 3));
    // Entry bytes: the rest of the payload, bounded by the bytes present.
    int const entryCount = static_cast<int>(GetBlockPayload()) - 1;
    if (entryCount > 0)
        entries = Block.mid(4, entryCount);
    DecodeTransferCharacteristicsData();
}

CLASS_TRANSFER_CHARACTERISTICS::CLASS_TRANSFER_CHARACTERISTICS()
{
    raw.info = 0;
    SetBlockTag(0x0E);
    SetBlockRevision(1);
}

CLASS_TRANSFER_CHARACTERISTICS::~CLASS_TRANSFER_CHARACTERISTICS() = default;

void CLASS_TRANSFER_CHARACTERISTICS::DecodeTransferCharacteristicsData()
{
    decoded.infoBit7 = (raw.info >> 7) & 1;
    decoded.infoBit6 = (raw.info >> 6) & 1;
    decoded.fiveSampleMode = (raw.info >> 5) & 1;
    decoded.revisionHighBits = (GetBlockReserved() << 3 | GetBlockRevision()) >> 4;
    if (GetBlockPayload() <= 1)
        return;
    int const total = entries.size();
    int position = 0;
    while (position < total)
    {
        int const size = static_cast<unsigned char>(entries.at(position));
        decoded.entryFiveSampleFlags.append(decoded.fiveSampleMode);
        if (decoded.fiveSampleMode)
        {
            decoded.entrySizes.append(size);
            if (size != 5)
            {
                QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Expected 5 samples.");
                return;
            }
            if (position + 6 > total)
            {
                QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Entry runs past the payload.");
                return;
            }
            T_SAMPLE_GROUP group;
            for (int i = 0; i < 5; ++i)
                group.samples[i] = static_cast<unsigned char>(entries.at(position + 1 + i));
            decoded.sampleGroups.append(group);
            position += 6;
        }
        else
        {
            if (size == 0 || size >= 0x80 || position + size > total)
            {
                decoded.entryFiveSampleFlags.removeLast();
                QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Entry runs past the payload.");
                return;
            }
            decoded.entrySizes.append(size - 1);
            decoded.plainEntries.append(entries.mid(position + 1, size - 1));
            position += size;
        }
    }
}

void CLASS_TRANSFER_CHARACTERISTICS::EncodeTransferCharacteristicsData()
{
    SetBlockReserved(static_cast<unsigned char>((decoded.revisionHighBits & 0x0F) << 1));
    raw.info = static_cast<unsigned char>((raw.info & 0x1F) | (decoded.infoBit7 ? 0x80 : 0) |
                                          (decoded.infoBit6 ? 0x40 : 0) | (decoded.fiveSampleMode ? 0x20 : 0));
    entries.clear();
    int group = 0;
    int plain = 0;
    for (int i = 0; i < decoded.entrySizes.size() && i < decoded.entryFiveSampleFlags.size(); ++i)
    {
        int const size = decoded.entrySizes.at(i);
        if (decoded.entryFiveSampleFlags.at(i))
        {
            entries.append(static_cast<char>(size & 0xFF));
            if (size != 5)
            {
                QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Expected 5 samples.");
                return;
            }
            if (group >= decoded.sampleGroups.size())
                return;
            entries.append(reinterpret_cast<char const *>(decoded.sampleGroups.at(group).samples), 5);
            ++group;
        }
        else
        {
            if (size < 0 || size > 0x7E || plain >= decoded.plainEntries.size())
                return;
            entries.append(static_cast<char>(size + 1));
            entries.append(DisplayIdBytes::Slice(decoded.plainEntries.at(plain), 0, size));
            ++plain;
        }
    }
}

void CLASS_TRANSFER_CHARACTERISTICS::SaveTransferCharacteristics()
{
    EncodeTransferCharacteristicsData();
    QByteArray payload(1, static_cast<char>(raw.info));
    payload.append(entries);
    WriteBack(0x0E, payload, TRACE_LOCATION(SOURCE_FILE));
}
