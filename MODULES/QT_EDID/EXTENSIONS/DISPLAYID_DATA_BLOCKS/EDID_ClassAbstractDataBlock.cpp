/*
 * Holds the bytes of one data block together with its tag, revision and length, and gives derived
 * blocks shared ways to read and write a payload. A derived constructor reads the payload out of
 * the stored bytes; a later save passes a new payload to WriteBack, which updates the header
 * fields and then rebuilds the bytes. Setting a header field alone does not touch the stored
 * bytes.
 */
#include "EDID_ClassAbstractDataBlock.h"

#include "EDID_DisplayIdBytes.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <cstring>

// Header bytes absent from a short block count as 0. The block starts out valid; it is for derived
// constructors to reject it.
CLASS_ABSTRACT_DATA_BLOCK::CLASS_ABSTRACT_DATA_BLOCK(QByteArray const &Block)
    : blockBytes(Block), tag(Block.size() > 0 ? static_cast<unsigned char>(Block.at(0)) : 0),
      revisionByte(Block.size() > 1 ? static_cast<unsigned char>(Block.at(1)) : 0),
      payloadLength(Block.size() > 2 ? static_cast<unsigned char>(Block.at(2)) : 0), blockValid(true)
{
}

CLASS_ABSTRACT_DATA_BLOCK::CLASS_ABSTRACT_DATA_BLOCK() : tag(0), revisionByte(0), payloadLength(0), blockValid(true) {}

CLASS_ABSTRACT_DATA_BLOCK::~CLASS_ABSTRACT_DATA_BLOCK() = default;

bool CLASS_ABSTRACT_DATA_BLOCK::ReadFixedPayload(unsigned char Tag, int Size, unsigned char *Raw)
{
    if (tag != Tag)
    {
        blockValid = false;
        return false;
    }
    // A different length still returns true with Raw untouched, so the caller must initialise Raw
    // first.
    if (payloadLength == Size)
    {
        QByteArray const Payload = DisplayIdBytes::Slice(blockBytes, 3, Size);
        std::memcpy(Raw, Payload.constData(), static_cast<size_t>(Size));
    }
    return true;
}

QByteArray CLASS_ABSTRACT_DATA_BLOCK::GetDataBlock() const
{
    return blockBytes;
}

unsigned char CLASS_ABSTRACT_DATA_BLOCK::GetBlockTag() const
{
    return tag;
}

unsigned char CLASS_ABSTRACT_DATA_BLOCK::GetBlockRevision() const
{
    // The second header byte is shared: 0x25 means revision 5 in the low three bits and reserved
    // value 4 above them. Each setter keeps the other part.
    return revisionByte & 0x07;
}

unsigned char CLASS_ABSTRACT_DATA_BLOCK::GetBlockReserved() const
{
    return revisionByte >> 3;
}

unsigned char CLASS_ABSTRACT_DATA_BLOCK::GetBlockPayload() const
{
    return payloadLength;
}

void CLASS_ABSTRACT_DATA_BLOCK::SetBlockTag(unsigned char Tag)
{
    tag = Tag;
}

void CLASS_ABSTRACT_DATA_BLOCK::SetBlockRevision(unsigned char Revision)
{
    revisionByte = static_cast<unsigned char>((revisionByte & 0xF8) | (Revision & 0x07));
}

void CLASS_ABSTRACT_DATA_BLOCK::SetBlockReserved(unsigned char Reserved)
{
    revisionByte = static_cast<unsigned char>(((Reserved << 3) & 0xF8) | (revisionByte & 0x07));
}

void CLASS_ABSTRACT_DATA_BLOCK::SetBlockPayload(unsigned char Payload)
{
    payloadLength = Payload;
}

// Copies payloadLength as it stands and does not derive it from Payload, so the length must be set
// beforehand.
void CLASS_ABSTRACT_DATA_BLOCK::SetDataBlock(QByteArray const &Payload)
{
    blockBytes.clear();
    blockBytes.reserve(3 + Payload.size());
    blockBytes.append(static_cast<char>(tag));
    blockBytes.append(static_cast<char>(revisionByte));
    blockBytes.append(static_cast<char>(payloadLength));
    blockBytes.append(Payload);
}

int CLASS_ABSTRACT_DATA_BLOCK::NumberOfDescriptor(int DescriptorSize, bool *Whole) const
{
    // Guards the division. A 20-byte payload with 9-byte descriptors gives 2, with Whole false.
    if (DescriptorSize <= 0)
    {
        if (Whole)
            *Whole = false;
        return 0;
    }
    if (Whole)
        *Whole = (payloadLength % DescriptorSize) == 0;
    return payloadLength / DescriptorSize;
}

QByteArray CLASS_ABSTRACT_DATA_BLOCK::PayloadBytes() const
{
    if (blockBytes.size() <= 3)
        return QByteArray();
    // mid() stops at the end of the bytes, so a stored length of 10 with 5 bytes present returns
    // 5.
    return blockBytes.mid(3, payloadLength);
}

bool CLASS_ABSTRACT_DATA_BLOCK::WriteBack(unsigned char Tag, QByteArray const &Payload, QString const &Location)
{
    if (Payload.size() > 255)
    {
        QvTracesLevelError(Location + "Payload too long for one data block");
        return false;
    }
    // The header fields must be set before SetDataBlock, which copies them into the new bytes. A
    // refused payload has changed none of them.
    SetBlockPayload(static_cast<unsigned char>(Payload.size()));
    SetBlockTag(Tag);
    SetDataBlock(Payload);
    return true;
}
