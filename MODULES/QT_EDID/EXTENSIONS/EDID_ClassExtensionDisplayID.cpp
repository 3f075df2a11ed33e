#include "EDID_ClassExtensionDisplayID.h"

#include "DISPLAYID_DATA_BLOCKS/EDID_ClassAdditionalCeaDataBlocks.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassCeaTimingStandard.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassColorCharacteristics.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayDeviceBlock.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayIdTiledDisplayTopology.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayInterface.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayParametersBlock.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassInterfacePowerSequencing.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassProductIdentificationBlock.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassSerialNumberAndGeneralPurposeAscii.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassStereoDisplayInterface.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassTransferCharacteristics.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassVendorSpecificData.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassVesaTimingStandard.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType1.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType2.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType3.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType4.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType5.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType6.h"
#include "DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingRange.h"
#include "QT_EDID/EDID_DetailedTiming.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <cstring>

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/EDID_ClassExtensionDisplayID"

namespace
{
int const AreaStart = 5;
int const AreaSize = CLASS_EXTENSION_DISPLAY_ID::DATA_BLOCK_AREA_SIZE;

// Display product type codes 0 to 6 name themselves.
struct ProductTypeCode
{
    unsigned int code;
    CLASS_EXTENSION_DISPLAY_ID::T_PRODUCT_TYPE type;
};
ProductTypeCode const ProductTypes[] = {
    {0, CLASS_EXTENSION_DISPLAY_ID::PRODUCT_TYPE_EXTENSION_SECTION},
    {1, CLASS_EXTENSION_DISPLAY_ID::PRODUCT_TYPE_TEST_STRUCTURE},
    {2, CLASS_EXTENSION_DISPLAY_ID::PRODUCT_TYPE_DISPLAY_PANEL},
    {3, CLASS_EXTENSION_DISPLAY_ID::PRODUCT_TYPE_STANDALONE_DISPLAY},
    {4, CLASS_EXTENSION_DISPLAY_ID::PRODUCT_TYPE_TELEVISION_RECEIVER},
    {5, CLASS_EXTENSION_DISPLAY_ID::PRODUCT_TYPE_REPEATER},
    {6, CLASS_EXTENSION_DISPLAY_ID::PRODUCT_TYPE_DIRECT_DRIVE_MONITOR},
};

CLASS_ABSTRACT_DATA_BLOCK *CreateBlock(unsigned char Tag, QByteArray const &Bytes)
{
    switch (Tag)
    {
    case 0x00:
        return new CLASS_PRODUCT_IDENTIFICATION_BLOCK(Bytes);
    case 0x01:
        return new CLASS_DISPLAY_PARAMETERS_BLOCK(Bytes);
    case 0x02:
        return new CLASS_COLOR_CHARACTERISTICS(Bytes);
    case 0x03:
        return new CLASS_VIDEO_TIMING_BLOCK_TYPE1(Bytes);
    case 0x04:
        return new CLASS_VIDEO_TIMING_BLOCK_TYPE2(Bytes);
    case 0x05:
        return new CLASS_VIDEO_TIMING_BLOCK_TYPE3(Bytes);
    case 0x06:
        return new CLASS_VIDEO_TIMING_BLOCK_TYPE4(Bytes);
    case 0x07:
        return new CLASS_VESA_TIMING_STANDARD(Bytes);
    case 0x08:
        return new CLASS_CEA_TIMING_STANDARD(Bytes);
    case 0x09:
        return new CLASS_VIDEO_TIMING_RANGE(Bytes);
    case 0x0A:
    case 0x0B:
        return new CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII(Bytes);
    case 0x0C:
        return new CLASS_DISPLAY_DEVICE_BLOCK(Bytes);
    case 0x0D:
        return new CLASS_INTERFACE_POWER_SEQUENCING(Bytes);
    case 0x0E:
        return new CLASS_TRANSFER_CHARACTERISTICS(Bytes);
    case 0x0F:
        return new CLASS_DISPLAY_INTERFACE(Bytes);
    case 0x10:
        return new CLASS_STEREO_DISPlAY_INTERFACE(Bytes);
    case 0x11:
        return new CLASS_VIDEO_TIMING_BLOCK_TYPE5(Bytes);
    case 0x12:
        return new CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY(Bytes);
    case 0x13:
        return new CLASS_VIDEO_TIMING_BLOCK_TYPE6(Bytes);
    case 0x7F:
        return new CLASS_VENDOR_SPECIFIC_DATA(Bytes);
    case 0x81:
        return new CLASS_ADDITIONAL_CEA_DATA_BLOCKS(Bytes);
    default:
        return nullptr;
    }
}

}

CLASS_EXTENSION_DISPLAY_ID::CLASS_EXTENSION_DISPLAY_ID(QByteArray const &Bytes)
    : CLASS_ABSTRACT_EXTENSION(Bytes), area(section + AreaStart), realBlocksSize(7)
{
    errorType = EXTENSION_ERROR_SIZE;
    std::memset(section, 0, sizeof section);
    std::memcpy(section, Bytes.constData(), static_cast<size_t>(qMin(Bytes.size(), static_cast<int>(sizeof section))));
    T_EXTENSION_ERROR error = EXTENSION_ERROR_SIZE;
    valid = CheckBlock(Bytes.size() == EXTENSION_BLOCK_SIZE, error);
    errorType = valid ? EXTENSION_ERROR_SIZE : error;

    // The area is cut even when the checks failed.
    int const count = section[2];
    if (count == 0)
        return;
    int f = 0;
    while (f < AreaSize)
    {
        unsigned char const tag = static_cast<unsigned char>(AreaByte(f));
        int const length = static_cast<int>(AreaByte(f + 2));
        if (tag == 0 && length == 0)
            break;
        int const g = f + 3 + length;
        if (g > AreaSize)
            break;
        QByteArray const bytes(reinterpret_cast<char const *>(area + f), g - f);
        if (CLASS_ABSTRACT_DATA_BLOCK *block = CreateBlock(tag, bytes))
            blocks.append(block);
        if (g >= count)
            break;
        f = g;
    }
}

CLASS_EXTENSION_DISPLAY_ID::~CLASS_EXTENSION_DISPLAY_ID()
{
    qDeleteAll(blocks);
    blocks.clear();
}

CLASS_ABSTRACT_EXTENSION::T_EXTENSION_TYPE CLASS_EXTENSION_DISPLAY_ID::GetExtensionType() const
{
    return EXTENSION_TYPE_DISPLAY_ID;
}

bool CLASS_EXTENSION_DISPLAY_ID::CheckBlock(bool SizeOk, T_EXTENSION_ERROR &Error) const
{
    if (!SizeOk)
    {
        Error = EXTENSION_ERROR_SIZE;
        return false;
    }
    if (section[0] != 0x70)
    {
        Error = EXTENSION_ERROR_TAG;
        return false;
    }
    if (ByteSum(section, EXTENSION_BLOCK_SIZE) != 0)
    {
        Error = EXTENSION_ERROR_CHECKSUM;
        return false;
    }
    return true;
}

bool CLASS_EXTENSION_DISPLAY_ID::VerifyExtension()
{
    T_EXTENSION_ERROR error = errorType;
    if (!CheckBlock(rawData.size() == EXTENSION_BLOCK_SIZE, error))
    {
        errorType = error;
        return false;
    }
    return true;
}

unsigned int CLASS_EXTENSION_DISPLAY_ID::AreaByte(int Offset) const
{
    return (Offset >= 0 && Offset < AreaSize) ? area[Offset] : 0u;
}

QVersionNumber CLASS_EXTENSION_DISPLAY_ID::GetExtensionVersionAndRevision() const
{
    if (!valid)
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Invalid Extension");
        return QVersionNumber();
    }
    return QVersionNumber(section[1] >> 4, section[1] & 0x0F);
}

int CLASS_EXTENSION_DISPLAY_ID::GetDataBlocsSize() const
{
    if (!valid)
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Invalid block");
        return -1;
    }
    return section[2];
}

CLASS_EXTENSION_DISPLAY_ID::T_PRODUCT_TYPE CLASS_EXTENSION_DISPLAY_ID::GetDisplayProductType() const
{
    if (!valid)
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Invalid block");
        return PRODUCT_TYPE_INVALID;
    }
    unsigned int const code = section[3] & 0x0F;
    for (ProductTypeCode const &p : ProductTypes)
        if (p.code == code)
            return p.type;
    return PRODUCT_TYPE_UNKNOWN;
}

int CLASS_EXTENSION_DISPLAY_ID::GetExtensionCount() const
{
    if (!valid)
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Invalid block");
        return -1;
    }
    return section[4];
}

QList<CLASS_EXTENSION_DISPLAY_ID::T_DISPLAY_ID_DATA_BLOCK_TAG> CLASS_EXTENSION_DISPLAY_ID::GetPresentBlocks() const
{
    QList<T_DISPLAY_ID_DATA_BLOCK_TAG> tags;
    if (!valid)
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Invalid block");
        return tags;
    }
    // Bounded by the byte count and by the area.
    int const count = section[2];
    for (int p = 0; p < count && p < AreaSize; p += 3 + static_cast<int>(AreaByte(p + 2)))
        tags.append(static_cast<T_DISPLAY_ID_DATA_BLOCK_TAG>(AreaByte(p)));
    return tags;
}

QList<CLASS_ABSTRACT_DATA_BLOCK *> CLASS_EXTENSION_DISPLAY_ID::GetListOfAllBlocks() const
{
    return blocks;
}

int CLASS_EXTENSION_DISPLAY_ID::GetRealBlocksSize() const
{
    return realBlocksSize;
}

bool CLASS_EXTENSION_DISPLAY_ID::IsBlockPresent(T_DISPLAY_ID_DATA_BLOCK_TAG Tag, int &Offset, int &PayloadLength) const
{
    if (!valid)
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Invalid block");
        return false;
    }
    int const count = section[2];
    if (count == 0)
        return false;
    int offset = Offset;
    while (offset >= 0 && offset < count && offset < AreaSize)
    {
        if (AreaByte(offset) == static_cast<unsigned int>(Tag & 0xFF))
        {
            PayloadLength = static_cast<int>(AreaByte(offset + 2));
            Offset = offset + 3;
            return true;
        }
        offset += 3 + static_cast<int>(AreaByte(offset + 2));
        Offset = offset;
    }
    return false;
}

bool CLASS_EXTENSION_DISPLAY_ID::IsMultipleBlocksPresent(T_DISPLAY_ID_DATA_BLOCK_TAG Tag, QList<int> &Offsets,
                                                         QList<int> &Lengths) const
{
    if (!valid)
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Invalid block");
        return false;
    }
    bool found = false;
    int const count = section[2];
    for (int p = 0; p < count && p < AreaSize; p += 3 + static_cast<int>(AreaByte(p + 2)))
    {
        if (AreaByte(p) == static_cast<unsigned int>(Tag & 0xFF))
        {
            Lengths.append(static_cast<int>(AreaByte(p + 2)));
            Offsets.append(p + 3);
            found = true;
        }
    }
    return found;
}

unsigned int CLASS_EXTENSION_DISPLAY_ID::CalculateExtremumPixelClockRange(unsigned char const *Bytes) const
{
    if (!Bytes)
        return 0;
    unsigned int const n = Bytes[0] + 256u * Bytes[1] + 65536u * Bytes[2];
    return n * 10000u + 10000u;
}

void CLASS_EXTENSION_DISPLAY_ID::GetExtensionRawData(QByteArray &Bytes) const
{
    Bytes.clear();
    Bytes.append(reinterpret_cast<char const *>(section), EXTENSION_BLOCK_SIZE);
}

QString CLASS_EXTENSION_DISPLAY_ID::GetPreferredFormatName() const
{
    for (CLASS_ABSTRACT_DATA_BLOCK const *block : blocks)
    {
        if (!block)
            continue;
        _FORMAT_PARAMETERS format;
        switch (block->GetBlockTag())
        {
        case 0x03:
            static_cast<CLASS_VIDEO_TIMING_BLOCK_TYPE1 const *>(block)->GetPreferredFormat(&format);
            break;
        case 0x04:
            static_cast<CLASS_VIDEO_TIMING_BLOCK_TYPE2 const *>(block)->GetPreferredFormat(&format);
            break;
        case 0x05:
            static_cast<CLASS_VIDEO_TIMING_BLOCK_TYPE3 const *>(block)->GetPreferredFormat(&format);
            break;
        case 0x11:
            static_cast<CLASS_VIDEO_TIMING_BLOCK_TYPE5 const *>(block)->GetPreferredFormat(&format);
            break;
        case 0x13:
            static_cast<CLASS_VIDEO_TIMING_BLOCK_TYPE6 const *>(block)->GetPreferredFormat(&format);
            break;
        default:
            continue;
        }
        // A block that filled nothing names nothing.
        if (format.H_ACTIVE_PIXEL_PER_LINE == 0 && format.V_ACTIVE_LINES_ODD == 0 && format.PIXEL_CLK == 0)
            return QString("");
        return EdidHelpers_GetFormatNameString(format);
    }
    return QString();
}

// ---- editing ----

int CLASS_EXTENSION_DISPLAY_ID::SectionChecksumPosition() const
{
    return AreaStart + qMin(static_cast<int>(section[2]), AreaSize);
}

unsigned char CLASS_EXTENSION_DISPLAY_ID::RecalculateSectionChecksum() const
{
    int const position = SectionChecksumPosition();
    return static_cast<unsigned char>(0x100 - ByteSum(section + 1, position - 1));
}

unsigned char CLASS_EXTENSION_DISPLAY_ID::RecalculateChecksum() const
{
    return static_cast<unsigned char>(0x100 - ByteSum(section, EXTENSION_BLOCK_SIZE - 1));
}

void CLASS_EXTENSION_DISPLAY_ID::WriteChecksums()
{
    section[SectionChecksumPosition()] = RecalculateSectionChecksum();
    section[EXTENSION_BLOCK_SIZE - 1] = RecalculateChecksum();
}

void CLASS_EXTENSION_DISPLAY_ID::SetVersion(unsigned char Version)
{
    section[1] = static_cast<unsigned char>(((Version & 0x0F) << 4) | (section[1] & 0x0F));
    WriteChecksums();
}

void CLASS_EXTENSION_DISPLAY_ID::SetRevision(unsigned char Revision)
{
    section[1] = static_cast<unsigned char>((section[1] & 0xF0) | (Revision & 0x0F));
    WriteChecksums();
}

void CLASS_EXTENSION_DISPLAY_ID::SetProductTypeIdentifier(T_PRODUCT_TYPE Type)
{
    if (Type == PRODUCT_TYPE_UNKNOWN || Type == PRODUCT_TYPE_INVALID || Type < 0 || Type > PRODUCT_TYPE_INVALID)
        QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Unvalid value of product type indentifier");
    else
        section[3] = static_cast<unsigned char>((section[3] & 0xF0) | (Type & 0x0F));
    WriteChecksums();
}

void CLASS_EXTENSION_DISPLAY_ID::SetExtensionCount(int Count)
{
    section[4] = static_cast<unsigned char>(Count & 0xFF);
}

void CLASS_EXTENSION_DISPLAY_ID::SaveBlocks()
{
    if (!blocks.isEmpty())
    {
        // Blocks are written back to back from the start of the area, whole
        // blocks only; the rest of the area is cleared and the byte count
        // follows the bytes written.
        unsigned char rebuilt[AreaSize];
        std::memset(rebuilt, 0, sizeof rebuilt);
        int written = 0;
        for (CLASS_ABSTRACT_DATA_BLOCK const *block : blocks)
        {
            if (!block)
                continue;
            QByteArray const bytes = block->GetDataBlock();
            if (written + bytes.size() > AreaSize)
            {
                QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Not enough free space");
                break;
            }
            std::memcpy(rebuilt + written, bytes.constData(), static_cast<size_t>(bytes.size()));
            written += bytes.size();
        }
        std::memcpy(area, rebuilt, sizeof rebuilt);
        section[2] = static_cast<unsigned char>(written);
        realBlocksSize = 7 + written;
    }
    WriteChecksums();
}

int CLASS_EXTENSION_DISPLAY_ID::GetLastFreeIndex() const
{
    int offset = 0;
    // A header that does not fit before the end of the area is not free.
    while (offset + 3 <= AreaSize)
    {
        if ((AreaByte(offset + 1) & 0x07) == 0 && AreaByte(offset + 2) == 0)
            return offset;
        offset += 3 + static_cast<int>(AreaByte(offset + 2));
    }
    return AreaSize;
}

int CLASS_EXTENSION_DISPLAY_ID::FreeSpaceSize() const
{
    return AreaSize - GetLastFreeIndex();
}

void CLASS_EXTENSION_DISPLAY_ID::WriteHeader(int FreeOffset, T_DISPLAY_ID_DATA_BLOCK_TAG Tag, unsigned short Revision,
                                             int Size, int &Offset)
{
    area[FreeOffset] = static_cast<unsigned char>(Tag & 0xFF);
    area[FreeOffset + 1] = static_cast<unsigned char>((area[FreeOffset + 1] & 0xF8) | (Revision & 0x07));
    area[FreeOffset + 2] = static_cast<unsigned char>(Size - 3);
    Offset = FreeOffset + 3;
    // The section grows over the new block, so that the section checksum,
    // which follows the bytes in use, never lands inside it.
    ExtendByteCount(FreeOffset + Size);
}

void CLASS_EXTENSION_DISPLAY_ID::ExtendByteCount(int End)
{
    if (End > section[2])
        section[2] = static_cast<unsigned char>(qMin(End, AreaSize));
}

bool CLASS_EXTENSION_DISPLAY_ID::CreateNewBlock(T_DISPLAY_ID_DATA_BLOCK_TAG Tag, unsigned short Revision, int Size,
                                                int &Offset)
{
    if (Size < 3)
        return false;
    int const free = GetLastFreeIndex();
    // The whole block must fit before the end of the area.
    if (AreaSize - free <= Size)
        return false;
    WriteHeader(free, Tag, Revision, Size, Offset);
    return true;
}

bool CLASS_EXTENSION_DISPLAY_ID::IsDataInBlockSetable(T_DISPLAY_ID_DATA_BLOCK_TAG Tag, bool Reuse,
                                                      unsigned short Revision, int Size, int &Offset)
{
    if (Reuse)
    {
        int length = 0;
        if (IsBlockPresent(Tag, Offset, length))
            return true;
    }
    return CreateNewBlock(Tag, Revision, Size, Offset);
}

bool CLASS_EXTENSION_DISPLAY_ID::IsDataInMultipleBlockSetable(T_DISPLAY_ID_DATA_BLOCK_TAG Tag, int Index,
                                                              unsigned short Revision, int Size, int &Offset)
{
    if (Index < -1)
        return false;
    if (Index != -1)
    {
        QList<int> offsets;
        QList<int> lengths;
        if (IsMultipleBlocksPresent(Tag, offsets, lengths))
        {
            if (Index >= offsets.size())
                return false;
            Offset = offsets.at(Index);
            return true;
        }
    }
    return CreateNewBlock(Tag, Revision, Size, Offset);
}

bool CLASS_EXTENSION_DISPLAY_ID::MoveDataToCreateSpace(int GapSize, int FirstOffset)
{
    int const free = GetLastFreeIndex();
    if (GapSize < 0 || FirstOffset < 0 || AreaSize - free < GapSize || (free == AreaSize && GapSize > 0))
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Not enough free space");
        return false;
    }
    if (FirstOffset >= free)
        return true;
    int const length = free - FirstOffset;
    std::memmove(area + FirstOffset + GapSize, area + FirstOffset, static_cast<size_t>(length));
    if (GapSize > 0)
        ExtendByteCount(free + GapSize);
    return true;
}
