#ifndef EDID_CLASSVIDEOTIMINGDESCRIPTORBLOCK_H
#define EDID_CLASSVIDEOTIMINGDESCRIPTORBLOCK_H

#include "EDID_ClassAbstractDataBlock.h"

#include <QList>

#include <cstring>

// A timing block made of descriptors of one fixed size (RAW::bytes), each
// kept as stored (raw list) and decoded (simplified list): the reading of
// the descriptors, their writing back and the two lists. Each block type
// gives its tag and its own decoding and encoding of one descriptor.
template <typename RAW, typename SIMPLE> class CLASS_VIDEO_TIMING_DESCRIPTOR_BLOCK : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    QList<RAW> GetListVideoTiming() const { return rawList; }
    QList<SIMPLE> GetListVideoTimingSimplified() const { return simplifiedList; }
    void SetListVideoTiming(QList<RAW> const &List) { rawList = List; }
    void SetListVideoTimingSimplified(QList<SIMPLE> const &List) { simplifiedList = List; }

protected:
    static constexpr int DescriptorSize = int(sizeof(RAW::bytes));

    explicit CLASS_VIDEO_TIMING_DESCRIPTOR_BLOCK(QByteArray const &Block) : CLASS_ABSTRACT_DATA_BLOCK(Block) {}
    CLASS_VIDEO_TIMING_DESCRIPTOR_BLOCK(unsigned char Tag, unsigned char Revision)
    {
        SetBlockTag(Tag);
        SetBlockRevision(Revision);
    }

    // Every whole descriptor of Block, decoded; the block is invalid under another tag.
    template <typename DECODE> void ReadDescriptors(QByteArray const &Block, unsigned char Tag, DECODE Decode)
    {
        if (GetBlockTag() != Tag)
        {
            blockValid = false;
            return;
        }
        int const n = NumberOfDescriptor(DescriptorSize);
        for (int i = 0; i < n; ++i)
        {
            int const offset = 3 + DescriptorSize * i;
            if (offset + DescriptorSize > Block.size())
                break;
            RAW raw;
            std::memcpy(raw.bytes, Block.constData() + offset, DescriptorSize);
            rawList.append(raw);
            simplifiedList.append(Decode(raw));
        }
    }

    // The raw list encoded again from the simplified list, written back under Tag.
    template <typename ENCODE> void WriteDescriptors(unsigned char Tag, ENCODE Encode, QString const &Location)
    {
        rawList.clear();
        for (SIMPLE const &t : simplifiedList)
            rawList.append(Encode(t));
        QByteArray payload(DescriptorSize * rawList.size(), '\0');
        for (int i = 0; i < rawList.size(); ++i)
            std::memcpy(payload.data() + DescriptorSize * i, rawList.at(i).bytes, DescriptorSize);
        WriteBack(Tag, payload, Location);
    }

    QList<RAW> rawList;
    QList<SIMPLE> simplifiedList;
};

#endif
