#ifndef EDID_CLASSABSTRACTDATABLOCK_H
#define EDID_CLASSABSTRACTDATABLOCK_H

#include <QByteArray>
#include <QString>

// One data block of a DisplayID section: the block bytes as read (or as last
// rebuilt) and the three header fields, which change independently of the
// bytes until SetDataBlock rebuilds them.
class CLASS_ABSTRACT_DATA_BLOCK
{
public:
    explicit CLASS_ABSTRACT_DATA_BLOCK(QByteArray const &Block);
    CLASS_ABSTRACT_DATA_BLOCK();
    virtual ~CLASS_ABSTRACT_DATA_BLOCK();

    QByteArray GetDataBlock() const;
    unsigned char GetBlockTag() const;
    unsigned char GetBlockRevision() const;
    unsigned char GetBlockReserved() const;
    unsigned char GetBlockPayload() const;
    void SetBlockTag(unsigned char Tag);
    void SetBlockRevision(unsigned char Revision);
    void SetBlockReserved(unsigned char Reserved);
    void SetBlockPayload(unsigned char Payload);
    void SetDataBlock(QByteArray const &Payload);
    int NumberOfDescriptor(int DescriptorSize, bool *Whole = nullptr) const;

    // Not part of the block model's write path: lets tests and owners see the
    // result of the derived constructor's checks.
    bool IsBlockValid() const { return blockValid; }

protected:
    // Payload bytes as held by the block bytes, bounded by both the stored
    // payload length and the bytes present.
    QByteArray PayloadBytes() const;
    // Write-back shared by the derived classes: refuses a payload that the
    // one-byte length cannot describe and leaves the block bytes unchanged.
    // Location is the caller's trace prefix (TRACE_LOCATION).
    bool WriteBack(unsigned char Tag, QByteArray const &Payload, QString const &Location);
    // The constructor's check of a block with a payload of fixed size: false,
    // the block invalid, for another tag; the payload copied into Raw when it
    // has exactly Size bytes, Raw left as it is for any other length.
    bool ReadFixedPayload(unsigned char Tag, int Size, unsigned char *Raw);

    QByteArray blockBytes;
    unsigned char tag;
    unsigned char revisionByte;
    unsigned char payloadLength;
    bool blockValid;
};

#endif
