#ifndef EDID_CLASSEXTENSIONDISPLAYID_H
#define EDID_CLASSEXTENSIONDISPLAYID_H

#include "DISPLAYID_DATA_BLOCKS/EDID_ClassAbstractDataBlock.h"
#include "EDID_ClassAbstractExtension.h"

#include <QList>
#include <QString>
#include <QVersionNumber>

// A 128-byte EDID extension block (tag 0x70) carrying a DisplayID section.
// The section is cut into one data-block object per known tag; offsets inside
// the section count from byte 5, the first byte of the data-block area.
class CLASS_EXTENSION_DISPLAY_ID : public CLASS_ABSTRACT_EXTENSION
{
public:
    enum T_DISPLAY_ID_DATA_BLOCK_TAG : int
    {
        DISPLAY_ID_PRODUCT_IDENTIFICATION = 0x00,
        DISPLAY_ID_DISPLAY_PARAMETERS = 0x01,
        DISPLAY_ID_COLOR_CHARACTERISTICS = 0x02,
        DISPLAY_ID_TYPE_1_DETAILED_TIMING = 0x03,
        DISPLAY_ID_TYPE_2_DETAILED_TIMING = 0x04,
        DISPLAY_ID_TYPE_3_SHORT_TIMING = 0x05,
        DISPLAY_ID_TYPE_4_DMT_TIMING = 0x06,
        DISPLAY_ID_VESA_TIMING_STANDARD = 0x07,
        DISPLAY_ID_CEA_TIMING_STANDARD = 0x08,
        DISPLAY_ID_VIDEO_TIMING_RANGE = 0x09,
        DISPLAY_ID_PRODUCT_SERIAL_NUMBER = 0x0A,
        DISPLAY_ID_GENERAL_PURPOSE_ASCII = 0x0B,
        DISPLAY_ID_DISPLAY_DEVICE_DATA = 0x0C,
        DISPLAY_ID_INTERFACE_POWER_SEQUENCING = 0x0D,
        DISPLAY_ID_TRANSFER_CHARACTERISTICS = 0x0E,
        DISPLAY_ID_DISPLAY_INTERFACE = 0x0F,
        DISPLAY_ID_STEREO_DISPLAY_INTERFACE = 0x10,
        DISPLAY_ID_TYPE_5_SHORT_TIMING = 0x11,
        DISPLAY_ID_TILED_DISPLAY_TOPOLOGY = 0x12,
        DISPLAY_ID_TYPE_6_DETAILED_TIMING = 0x13,
        DISPLAY_ID_VENDOR_SPECIFIC = 0x7F,
        DISPLAY_ID_CEA_DATA_BLOCKS = 0x81,
    };

    enum T_PRODUCT_TYPE : int
    {
        PRODUCT_TYPE_EXTENSION_SECTION = 0,
        PRODUCT_TYPE_TEST_STRUCTURE = 1,
        PRODUCT_TYPE_DISPLAY_PANEL = 2,
        PRODUCT_TYPE_STANDALONE_DISPLAY = 3,
        PRODUCT_TYPE_TELEVISION_RECEIVER = 4,
        PRODUCT_TYPE_REPEATER = 5,
        PRODUCT_TYPE_DIRECT_DRIVE_MONITOR = 6,
        PRODUCT_TYPE_UNKNOWN = 7,
        PRODUCT_TYPE_INVALID = 8,
    };

    // Bytes of the data-block area (extension bytes 5 to 125).
    static const int DATA_BLOCK_AREA_SIZE = 121;

    explicit CLASS_EXTENSION_DISPLAY_ID(QByteArray const &Bytes);
    ~CLASS_EXTENSION_DISPLAY_ID() override;

    T_EXTENSION_TYPE GetExtensionType() const override;
    bool VerifyExtension() override;

    QVersionNumber GetExtensionVersionAndRevision() const;
    int GetDataBlocsSize() const;
    T_PRODUCT_TYPE GetDisplayProductType() const;
    int GetExtensionCount() const;
    QList<T_DISPLAY_ID_DATA_BLOCK_TAG> GetPresentBlocks() const;
    QList<CLASS_ABSTRACT_DATA_BLOCK *> GetListOfAllBlocks() const;
    int GetRealBlocksSize() const;
    bool IsBlockPresent(T_DISPLAY_ID_DATA_BLOCK_TAG Tag, int &Offset, int &PayloadLength) const;
    bool IsMultipleBlocksPresent(T_DISPLAY_ID_DATA_BLOCK_TAG Tag, QList<int> &Offsets, QList<int> &Lengths) const;
    unsigned int CalculateExtremumPixelClockRange(unsigned char const *Bytes) const;
    void GetExtensionRawData(QByteArray &Bytes) const;
    QString GetPreferredFormatName() const;

    template <class T> QList<T *> GetDataBlocksOfTag(T_DISPLAY_ID_DATA_BLOCK_TAG Tag) const
    {
        QList<T *> result;
        for (CLASS_ABSTRACT_DATA_BLOCK *block : blocks)
            if (block && block->GetBlockTag() == static_cast<unsigned char>(Tag))
                if (T *typed = dynamic_cast<T *>(block))
                    result.append(typed);
        return result;
    }

    // Editing of the section copy.
    void SetVersion(unsigned char Version);
    void SetRevision(unsigned char Revision);
    void SetProductTypeIdentifier(T_PRODUCT_TYPE Type);
    void SetExtensionCount(int Count);
    unsigned char RecalculateSectionChecksum() const;
    unsigned char RecalculateChecksum() const;
    void SaveBlocks();
    int GetLastFreeIndex() const;
    int FreeSpaceSize() const;
    bool CreateNewBlock(T_DISPLAY_ID_DATA_BLOCK_TAG Tag, unsigned short Revision, int Size, int &Offset);
    bool IsDataInBlockSetable(T_DISPLAY_ID_DATA_BLOCK_TAG Tag, bool Reuse, unsigned short Revision, int Size,
                              int &Offset);
    bool IsDataInMultipleBlockSetable(T_DISPLAY_ID_DATA_BLOCK_TAG Tag, int Index, unsigned short Revision, int Size,
                                      int &Offset);
    bool MoveDataToCreateSpace(int GapSize, int FirstOffset);

private:
    bool CheckBlock(bool SizeOk, T_EXTENSION_ERROR &Error) const;
    unsigned int AreaByte(int Offset) const;
    // Position of the section checksum: right after the bytes in use.
    int SectionChecksumPosition() const;
    void WriteChecksums();
    void ExtendByteCount(int End);
    void WriteHeader(int FreeOffset, T_DISPLAY_ID_DATA_BLOCK_TAG Tag, unsigned short Revision, int Size, int &Offset);

    unsigned char section[EXTENSION_BLOCK_SIZE];
    unsigned char *area;
    QList<CLASS_ABSTRACT_DATA_BLOCK *> blocks;
    int realBlocksSize;
};

#endif
