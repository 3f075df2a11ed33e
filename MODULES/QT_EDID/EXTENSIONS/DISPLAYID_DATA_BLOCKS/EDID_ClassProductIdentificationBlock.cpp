#include "EDID_ClassProductIdentificationBlock.h"

#include "EDID_DisplayIdBytes.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <cstring>

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassProductIdentificationBlock"

namespace
{
// The string follows the 12 fixed bytes, so it can take 243 bytes at most.
int const MaxStringBytes = 255 - 12;

// The UTF-8 form of Text, cut at a character boundary to MaxStringBytes.
QByteArray BoundedUtf8(QString const &Text)
{
    QByteArray bytes = Text.toUtf8();
    if (bytes.size() <= MaxStringBytes)
        return bytes;
    int cut = MaxStringBytes;
    while (cut > 0 && (static_cast<unsigned char>(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    return bytes.left(cut);
}
}

CLASS_PRODUCT_IDENTIFICATION_BLOCK::CLASS_PRODUCT_IDENTIFICATION_BLOCK(QByteArray const &Block)
    : CLASS_ABSTRACT_DATA_BLOCK(Block), productCode(0), serialNumber(0), year(0), week(0), fieldSet(false)
{
    QByteArray const payload = PayloadBytes();
    QByteArray const fixed = DisplayIdBytes::Slice(payload, 0, 12);
    std::memcpy(raw.bytes, fixed.constData(), 12);
    // The string bytes are kept so that a write-back without edits loses nothing.
    productIdBytes = DisplayIdBytes::Slice(payload, 12, raw.bytes[11]);
    TranslateProductIdentificationBlock();
}

CLASS_PRODUCT_IDENTIFICATION_BLOCK::CLASS_PRODUCT_IDENTIFICATION_BLOCK()
    : productCode(0), serialNumber(0), year(0), week(0), fieldSet(false)
{
    std::memset(&raw, 0, sizeof raw);
    SetBlockTag(0x00);
    SetBlockRevision(0);
}

CLASS_PRODUCT_IDENTIFICATION_BLOCK::~CLASS_PRODUCT_IDENTIFICATION_BLOCK() = default;

void CLASS_PRODUCT_IDENTIFICATION_BLOCK::TranslateProductIdentificationBlock()
{
    vendorId = QString::fromUtf8(reinterpret_cast<char const *>(raw.bytes), 3);
    productCode = static_cast<unsigned short>(raw.bytes[3] | (raw.bytes[4] << 8));
    serialNumber = static_cast<unsigned int>(raw.bytes[5]) | (static_cast<unsigned int>(raw.bytes[6]) << 8) |
                   (static_cast<unsigned int>(raw.bytes[7]) << 16) | (static_cast<unsigned int>(raw.bytes[8]) << 24);
    unsigned int const length = raw.bytes[11];
    if (length != 0)
        productId = QString::fromUtf8(DisplayIdBytes::Slice(blockBytes, 15, static_cast<int>(length)));
    year = raw.bytes[10] + 2000;
    week = raw.bytes[9];
}

void CLASS_PRODUCT_IDENTIFICATION_BLOCK::SetVendorID(QString const &Text)
{
    vendorId = Text;
    QByteArray const bytes = Text.toUtf8();
    for (int i = 0; i < 3 && i < bytes.size(); ++i)
        raw.bytes[i] = static_cast<unsigned char>(bytes.at(i));
    fieldSet = true;
}

void CLASS_PRODUCT_IDENTIFICATION_BLOCK::SetProductCode(unsigned short Code)
{
    productCode = Code;
    raw.bytes[3] = Code & 0xFF;
    raw.bytes[4] = Code >> 8;
    fieldSet = true;
}

void CLASS_PRODUCT_IDENTIFICATION_BLOCK::SetSerialNumber(unsigned int Number)
{
    serialNumber = Number;
    for (int i = 0; i < 4; ++i)
        raw.bytes[5 + i] = (Number >> (8 * i)) & 0xFF;
    fieldSet = true;
}

void CLASS_PRODUCT_IDENTIFICATION_BLOCK::SetYearOfManufacture(int Year)
{
    year = Year;
    raw.bytes[10] = static_cast<unsigned char>((Year - 2000) & 0xFF);
    fieldSet = true;
}

void CLASS_PRODUCT_IDENTIFICATION_BLOCK::SetWeekOfManufacture(int Week)
{
    week = Week;
    raw.bytes[9] = static_cast<unsigned char>(Week & 0xFF);
    fieldSet = true;
}

void CLASS_PRODUCT_IDENTIFICATION_BLOCK::SetProductIdString(QString const &Text)
{
    productId = Text;
    fieldSet = true;
    // The length byte counts the UTF-8 bytes written after it.
    QByteArray const bytes = BoundedUtf8(Text);
    raw.bytes[11] = static_cast<unsigned char>(bytes.size());
    if (bytes.isEmpty())
        return;
    productIdBytes = bytes;
}

void CLASS_PRODUCT_IDENTIFICATION_BLOCK::SetProductIdentification()
{
    QByteArray payload;
    if (!fieldSet && !blockBytes.isEmpty())
    {
        payload = PayloadBytes();
    }
    else
    {
        payload = QByteArray(reinterpret_cast<char const *>(raw.bytes), 12);
        if (raw.bytes[11] != 0)
            payload.append(DisplayIdBytes::Slice(productIdBytes, 0, raw.bytes[11]));
    }
    SetBlockRevision(0);
    WriteBack(0x00, payload, TRACE_LOCATION(SOURCE_FILE));
}
