#ifndef EDID_TEST_UTIL_H
#define EDID_TEST_UTIL_H

#include <QByteArray>
#include <QList>
#include <QString>

namespace EdidTest
{
// Bytes from a hexadecimal text; blanks are ignored.
inline QByteArray Hex(char const *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

inline void FixChecksum(QByteArray &block, int offset = 0)
{
    unsigned int sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += static_cast<unsigned char>(block.at(offset + i));
    block[offset + 127] = static_cast<char>((256 - (sum & 0xFF)) & 0xFF);
}

// A CTA-861 block (tag 2, revision 3) with the given data-block collection and
// detailed timings after it, zero padding and a correct checksum.
inline QByteArray CeaBlock(QByteArray const &collection, QList<QByteArray> const &dtds = {}, unsigned char flags = 0)
{
    QByteArray block(128, '\0');
    block[0] = 0x02;
    block[1] = 0x03;
    block[2] = static_cast<char>(4 + collection.size());
    block[3] = static_cast<char>(flags);
    int p = 4;
    for (char c : collection)
        block[p++] = c;
    for (QByteArray const &dtd : dtds)
        for (char c : dtd)
            block[p++] = c;
    FixChecksum(block);
    return block;
}

// 1920x1080 at 148.5 MHz, flags 0x1E.
inline QByteArray Dtd1080p60()
{
    return Hex("023a801871382d40582c4500c48e2100001e");
}

// 1280x720 at 74.25 MHz.
inline QByteArray Dtd720p60()
{
    return Hex("011d007251d01e206e285500c48e2100001e");
}

inline QString SourceDir()
{
    return QStringLiteral(DRX_SOURCE_DIR);
}
} // namespace EdidTest

#endif
