/*
 * Drives CLASS_EXTENSION_DISPLAY_ID with hand-made 128-byte DisplayID blocks and compares what it
 * parses, edits and writes back with known bytes. Extension wraps a data area in a header and two
 * checksums; the tests join small block constants into that area, build an Ext from it and read
 * the result through getters or GetExtensionRawData. Offsets exchanged with the class count from
 * the start of the data area, so they sit 5 below the index in the raw bytes. The order of calls
 * within a test matters, because setters, block creation and SaveBlocks change the bytes that
 * later checks read.
 */
#include "drxtest.h"

#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayInterface.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayParametersBlock.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVendorSpecificData.h"
#include "QT_EDID/EXTENSIONS/EDID_ClassExtensionDisplayID.h"

namespace
{
using Ext = CLASS_EXTENSION_DISPLAY_ID;

// A DisplayID extension block holding Area at byte 5, with a byte count and
// both checksums (the section checksum after the bytes in use).
QByteArray Extension(QByteArray const &Area, int Count = -1, unsigned char ProductType = 3)
{
    QByteArray b(128, '\0');
    b[0] = 0x70;
    b[1] = 0x13;
    // A negative Count means the true size of Area. An explicit one lets a test declare more or
    // fewer bytes than it supplies, such as 0 or 200.
    b[2] = static_cast<char>(Count < 0 ? Area.size() : Count);
    b[3] = static_cast<char>(ProductType);
    // Copying stops at byte 125, so the area holds at most 121 bytes and leaves 126 and 127 for
    // the checksums.
    for (int i = 0; i < Area.size() && 5 + i < 126; ++i)
        b[5 + i] = Area.at(i);
    // The count is read back as unsigned, since 200 would be negative in a signed char. The cap of
    // 121 keeps the section checksum at byte 126 or below.
    int const position = 5 + qMin(static_cast<int>(static_cast<unsigned char>(b.at(2))), 121);
    unsigned int sum = 0;
    for (int i = 1; i < position; ++i)
        sum += static_cast<unsigned char>(b.at(i));
    // For Vendor alone, bytes 1 to 10 add up to 719, or 0xCF in the low byte, so 0x31 is stored at
    // byte 11. The outer mask turns 0x100 into 0 when the sum is already 0.
    b[position] = static_cast<char>((0x100 - (sum & 0xFF)) & 0xFF);
    // The block checksum covers bytes 0 to 126, the section checksum among them, so it has to be
    // computed last.
    sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += static_cast<unsigned char>(b.at(i));
    b[127] = static_cast<char>((0x100 - (sum & 0xFF)) & 0xFF);
    return b;
}

// Both ends are included, so a range that ends on its own checksum byte must give 0.
unsigned int Sum(QByteArray const &B, int From, int To)
{
    unsigned int s = 0;
    for (int i = From; i <= To; ++i)
        s += static_cast<unsigned char>(B.at(i));
    return s & 0xFF;
}

// Each constant is a three-byte header (tag, revision, payload length) followed by its payload: 7f
// 00 03 announces three bytes, six in total. The sizes are 6, 5, 15, 23 and 5, and the offsets
// expected below are sums of them.
QByteArray const Vendor = QByteArray::fromHex("7f0003aabbcc");
QByteArray const Unknown = QByteArray::fromHex("20000201 02");
QByteArray const Parameters = QByteArray::fromHex("01000c58025201800738048078 4e77");
// The clock bytes 01 3a 00 are little-endian 14849; plus one, times 10 kHz, that is 148.5 MHz.
// Divided by 2200 x 1125 total pixels it gives 60 Hz.
QByteArray const Type1 = QByteArray::fromHex("030014013a00847f07170157802b0037042c0003800400");
QByteArray const Type4 = QByteArray::fromHex("0600021052");
}

class TestDisplayIdExtensionSection : public QObject
{
    Q_OBJECT
private slots:
    void header()
    {
        Ext ext(Extension(Vendor + Unknown + Parameters, 26));
        QVERIFY(ext.IsValid());
        QCOMPARE(ext.GetExtensionType(), CLASS_ABSTRACT_EXTENSION::EXTENSION_TYPE_DISPLAY_ID);
        // The error type reads EXTENSION_ERROR_SIZE even on a valid extension, so it only says
        // something once IsValid has been asked.
        QCOMPARE(ext.GetErrorType(), CLASS_ABSTRACT_EXTENSION::EXTENSION_ERROR_SIZE);
        QCOMPARE(ext.GetExtensionVersionAndRevision(), QVersionNumber(1, 3));
        QCOMPARE(ext.GetDataBlocsSize(), 26);
        QCOMPARE(ext.GetDisplayProductType(), Ext::PRODUCT_TYPE_STANDALONE_DISPLAY);
        QCOMPARE(ext.GetExtensionCount(), 0);
        // Before any SaveBlocks the size is 7 whatever the area holds; afterwards it is 7 plus the
        // bytes of the written blocks, as saveBlocks checks.
        QCOMPARE(ext.GetRealBlocksSize(), 7);
        // The block with tag 0x20 gets no object, so two of the three blocks are listed.
        // GetPresentBlocks walks the tags instead and reports all three.
        QCOMPARE(ext.GetListOfAllBlocks().size(), 2);
        QCOMPARE(ext.GetListOfAllBlocks().at(0)->GetBlockTag(), static_cast<unsigned char>(0x7F));
        QCOMPARE(ext.GetListOfAllBlocks().at(1)->GetBlockTag(), static_cast<unsigned char>(0x01));
        QCOMPARE(ext.GetPresentBlocks(),
                 (QList<Ext::T_DISPLAY_ID_DATA_BLOCK_TAG>{Ext::DISPLAY_ID_VENDOR_SPECIFIC,
                                                          static_cast<Ext::T_DISPLAY_ID_DATA_BLOCK_TAG>(0x20),
                                                          Ext::DISPLAY_ID_DISPLAY_PARAMETERS}));
        QCOMPARE(ext.GetDataBlocksOfTag<CLASS_DISPLAY_PARAMETERS_BLOCK>(Ext::DISPLAY_ID_DISPLAY_PARAMETERS).size(), 1);
        QVERIFY(ext.GetDataBlocksOfTag<CLASS_DISPLAY_INTERFACE>(Ext::DISPLAY_ID_DISPLAY_INTERFACE).isEmpty());
        QByteArray raw;
        ext.GetExtensionRawData(raw);
        QCOMPARE(raw, Extension(Vendor + Unknown + Parameters, 26));
    }

    void productTypes_data()
    {
        QTest::addColumn<int>("byte3");
        QTest::addColumn<int>("type");
        // Only the low four bits of byte 3 select the type: 0x23 gives 3. The value 0x0A lies
        // outside the known types and comes back as 7.
        QTest::newRow("0x23") << 0x23 << 3;
        QTest::newRow("0x0A") << 0x0A << 7;
        QTest::newRow("0x06") << 0x06 << 6;
    }
    void productTypes()
    {
        QFETCH(int, byte3);
        QFETCH(int, type);
        Ext ext(Extension(Vendor, -1, static_cast<unsigned char>(byte3)));
        QCOMPARE(static_cast<int>(ext.GetDisplayProductType()), type);
    }

    // The section checksum is not checked: only the block checksum.
    void sectionChecksumNotVerified()
    {
        QByteArray b = Extension(Vendor);
        // One byte goes up by one and the other down by one, so the sum over the whole block stays
        // 0 and only the section checksum is wrong.
        b[5 + Vendor.size()] = static_cast<char>(b.at(5 + Vendor.size()) + 1);
        b[127] = static_cast<char>(b.at(127) - 1);
        Ext ext(b);
        QVERIFY(ext.IsValid());
    }

    void invalidBlocks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("error");
        QByteArray tag = Extension(Vendor);
        tag[0] = 0x02;
        // Changing the tag from 0x70 to 0x02 lowers the sum by 0x6E. Adding that to the checksum
        // keeps it correct, so the tag is the only error left to report.
        tag[127] = static_cast<char>(tag.at(127) + 0x6E);
        QTest::newRow("tag") << tag << static_cast<int>(CLASS_ABSTRACT_EXTENSION::EXTENSION_ERROR_TAG);
        QByteArray sum = Extension(Vendor);
        sum[127] = static_cast<char>(sum.at(127) + 1);
        QTest::newRow("checksum") << sum << static_cast<int>(CLASS_ABSTRACT_EXTENSION::EXTENSION_ERROR_CHECKSUM);
        QTest::newRow("size") << Extension(Vendor).left(127)
                              << static_cast<int>(CLASS_ABSTRACT_EXTENSION::EXTENSION_ERROR_SIZE);
    }
    void invalidBlocks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, error);
        Ext ext(bytes);
        QVERIFY(!ext.IsValid());
        QCOMPARE(static_cast<int>(ext.GetErrorType()), error);
        // The vendor block is still parsed from an invalid extension, while the header getters
        // return -1 or their invalid value and the searches find nothing. Callers therefore can't
        // take a filled list as a sign of validity.
        QCOMPARE(ext.GetListOfAllBlocks().size(), 1);
        QCOMPARE(ext.GetDataBlocsSize(), -1);
        QCOMPARE(ext.GetExtensionCount(), -1);
        QCOMPARE(ext.GetDisplayProductType(), Ext::PRODUCT_TYPE_INVALID);
        QVERIFY(ext.GetExtensionVersionAndRevision().isNull());
        QVERIFY(ext.GetPresentBlocks().isEmpty());
        int offset = 0;
        // A value other than 0 shows that a failed search leaves length as it was.
        int length = 7;
        QVERIFY(!ext.IsBlockPresent(Ext::DISPLAY_ID_VENDOR_SPECIFIC, offset, length));
        QCOMPARE(length, 7);
        QList<int> offsets;
        QList<int> lengths;
        QVERIFY(!ext.IsMultipleBlocksPresent(Ext::DISPLAY_ID_VENDOR_SPECIFIC, offsets, lengths));
        QCOMPARE(ext.GetChecksum(), -1);
    }

    void zeroByteCount()
    {
        // With a count of 0 the helper's section checksum falls on byte 5, over the first vendor
        // byte, and no block is listed.
        Ext ext(Extension(Vendor, 0));
        QVERIFY(ext.GetListOfAllBlocks().isEmpty());
    }

    void walkEnds()
    {
        // A block ending on the last byte of the area is kept ...
        QByteArray last = QByteArray::fromHex("7f0076") + QByteArray(118, '\x11');
        // The header announces 0x76, or 118, payload bytes; with the header that makes exactly
        // 121.
        Ext fits(Extension(last, 121));
        QCOMPARE(fits.GetListOfAllBlocks().size(), 1);
        // ... one byte longer runs past it and ends the walk.
        QByteArray over = QByteArray::fromHex("7f0077") + QByteArray(118, '\x11');
        // Here 0x77 announces 119 bytes, so the block would need 122 of the 121 available, and it
        // is dropped rather than shortened.
        Ext dropped(Extension(over, 121));
        QVERIFY(dropped.GetListOfAllBlocks().isEmpty());
        // A zero tag with a payload is a product identification block.
        Ext product(Extension(QByteArray::fromHex("000001ff") + Vendor));
        QCOMPARE(product.GetListOfAllBlocks().size(), 2);
        QCOMPARE(product.GetListOfAllBlocks().at(0)->GetBlockTag(), static_cast<unsigned char>(0));
        // An all-zero header ends the walk.
        Ext stop(Extension(QByteArray(3, '\0') + Vendor, 9));
        // The count of 9 does cover the vendor block behind the three zero bytes, so it is the
        // zero header that hides it.
        QVERIFY(stop.GetListOfAllBlocks().isEmpty());
        // A byte count beyond the area does not make the walks read past it.
        QByteArray b = Extension(Vendor + Vendor, 200);
        // The two vendor blocks take 12 bytes and zeros follow, although byte 2 claims 200.
        Ext big(b);
        QCOMPARE(big.GetListOfAllBlocks().size(), 2);
        QVERIFY(big.GetPresentBlocks().size() >= 2);
        int offset = 0;
        int length = 0;
        QVERIFY(!big.IsBlockPresent(Ext::DISPLAY_ID_TILED_DISPLAY_TOPOLOGY, offset, length));
    }

    void blockSearch()
    {
        Ext ext(Extension(Vendor + Parameters + Vendor));
        int offset = 0;
        int length = 0;
        QVERIFY(ext.IsBlockPresent(Ext::DISPLAY_ID_VENDOR_SPECIFIC, offset, length));
        // The offset points at the payload, three bytes past the block's header, and the length
        // leaves the header out.
        QCOMPARE(offset, 3);
        QCOMPARE(length, 3);
        // The search starts at the offset passed in, which must be the start of a header. Payload
        // offset plus length gives that: 3 + 3 = 6, where the parameters block begins.
        offset += length;
        QVERIFY(ext.IsBlockPresent(Ext::DISPLAY_ID_VENDOR_SPECIFIC, offset, length));
        QCOMPARE(offset, 6 + 15 + 3);
        offset += length;
        QVERIFY(!ext.IsBlockPresent(Ext::DISPLAY_ID_VENDOR_SPECIFIC, offset, length));
        QVERIFY(offset >= ext.GetDataBlocsSize());

        // The starting entry 99 shows that results are appended, not assigned, so a caller reusing
        // its lists keeps the older entries.
        QList<int> offsets{99};
        QList<int> lengths{99};
        QVERIFY(ext.IsMultipleBlocksPresent(Ext::DISPLAY_ID_VENDOR_SPECIFIC, offsets, lengths));
        QCOMPARE(offsets, (QList<int>{99, 3, 24}));
        QCOMPARE(lengths, (QList<int>{99, 3, 3}));
        QVERIFY(!ext.IsMultipleBlocksPresent(Ext::DISPLAY_ID_TYPE_1_DETAILED_TIMING, offsets, lengths));
    }

    void extremumClock()
    {
        Ext ext(Extension(Vendor));
        unsigned char const zero[3] = {0, 0, 0};
        unsigned char const max16[3] = {0xFF, 0xFF, 0};
        // The stored value is one less than the clock in units of 10 kHz, so 0 means 10000 Hz.
        // Bytes FF FF 00 are little-endian 65535, which gives 65536 x 10000.
        QCOMPARE(ext.CalculateExtremumPixelClockRange(zero), 10000u);
        QCOMPARE(ext.CalculateExtremumPixelClockRange(max16), 655360000u);
    }

    void preferredFormatName()
    {
        Ext typeFourFirst(Extension(Type4 + Type1));
        // The type 4 block in front yields no name, so the search goes on to the type 1 block
        // behind it.
        QCOMPARE(typeFourFirst.GetPreferredFormatName(), QString("1920x1080 60Hz"));
        Ext onlyFour(Extension(Type4));
        QVERIFY(onlyFour.GetPreferredFormatName().isNull());
        QByteArray notPreferred = Type1;
        // Bit 7 of this byte marks the timing as preferred; 0x84 becomes 0x04. The name stays
        // empty although a preferred type 1 block follows, so later type 1 blocks are not
        // consulted.
        notPreferred[6] = static_cast<char>(notPreferred.at(6) & 0x7F);
        Ext none(Extension(notPreferred + Type1));
        QVERIFY(none.GetPreferredFormatName().isEmpty());
        QByteArray fractional = Type1;
        // The clock bytes become 0x39F2, or 14834, which means 148.35 MHz and 59.939 Hz. The name
        // shows 59.93, where rounding would give 59.94.
        fractional[3] = static_cast<char>(0xF2);
        fractional[4] = 0x39;
        Ext ntsc(Extension(fractional));
        QCOMPARE(ntsc.GetPreferredFormatName(), QString("1920x1080 59.93Hz"));
    }

    void verifyExtension()
    {
        Ext ext(Extension(Vendor));
        QVERIFY(ext.VerifyExtension());
        // The count is stored in one byte, so 300 wraps to 300 - 256 = 44. This setter leaves the
        // checksums alone, which is why the next VerifyExtension fails.
        ext.SetExtensionCount(300);
        QByteArray raw;
        ext.GetExtensionRawData(raw);
        QCOMPARE(static_cast<unsigned char>(raw.at(4)), static_cast<unsigned char>(44));
        QVERIFY(!ext.VerifyExtension());
        QCOMPARE(ext.GetErrorType(), CLASS_ABSTRACT_EXTENSION::EXTENSION_ERROR_CHECKSUM);
        // VerifyExtension updates the error type but not the result of IsValid.
        QVERIFY(ext.IsValid());
        // The version is already 1; the call matters because SetVersion refreshes the checksums
        // and so takes in the changed count.
        ext.SetVersion(1);
        QVERIFY(ext.VerifyExtension());
    }

    void headerSetters()
    {
        // The high nibble F in byte 3 is there to show that setting the product type replaces only
        // the low nibble: F2 becomes F4.
        Ext ext(Extension(Vendor, -1, 0xF2));
        ext.SetVersion(0x1);
        QByteArray raw;
        ext.GetExtensionRawData(raw);
        QCOMPARE(static_cast<unsigned char>(raw.at(1)), static_cast<unsigned char>(0x13));
        ext.SetVersion(0x2);
        ext.GetExtensionRawData(raw);
        QCOMPARE(static_cast<unsigned char>(raw.at(1)), static_cast<unsigned char>(0x23));
        // Version and revision share byte 1. Only the low nibble of 0x14 is used, so the revision
        // becomes 4 and the version 2 stays.
        ext.SetRevision(0x14);
        ext.GetExtensionRawData(raw);
        QCOMPARE(static_cast<unsigned char>(raw.at(1)), static_cast<unsigned char>(0x24));
        ext.SetProductTypeIdentifier(Ext::PRODUCT_TYPE_TELEVISION_RECEIVER);
        ext.GetExtensionRawData(raw);
        QCOMPARE(static_cast<unsigned char>(raw.at(3)), static_cast<unsigned char>(0xF4));
        int const position = 5 + Vendor.size();
        QCOMPARE(Sum(raw, 1, position), 0u);
        QCOMPARE(Sum(raw, 0, 127), 0u);
        // PRODUCT_TYPE_UNKNOWN and PRODUCT_TYPE_INVALID are refused without a sign to the caller:
        // byte 3 keeps its value and the checksums still match.
        ext.SetProductTypeIdentifier(Ext::PRODUCT_TYPE_UNKNOWN);
        ext.SetProductTypeIdentifier(Ext::PRODUCT_TYPE_INVALID);
        ext.GetExtensionRawData(raw);
        QCOMPARE(static_cast<unsigned char>(raw.at(3)), static_cast<unsigned char>(0xF4));
        QCOMPARE(Sum(raw, 0, 127), 0u);
        QCOMPARE(ext.RecalculateChecksum(), static_cast<unsigned char>(raw.at(127)));
        QCOMPARE(ext.RecalculateSectionChecksum(), static_cast<unsigned char>(raw.at(position)));
    }

    void freeSpace()
    {
        QByteArray const ten = QByteArray::fromHex("7f0107") + QByteArray(7, '\x11');
        QByteArray const six = QByteArray::fromHex("0c0103") + QByteArray(3, '\x22');
        Ext ext(Extension(ten + six));
        // The blocks take 10 + 6 bytes, so the first free header position is 16 and 121 - 16 = 105
        // bytes remain.
        QCOMPARE(ext.GetLastFreeIndex(), 16);
        QCOMPARE(ext.FreeSpaceSize(), 105);
        int offset = -1;
        // The size argument includes the header. A block as large as the whole free space is
        // refused, and offset keeps its old value.
        QVERIFY(!ext.CreateNewBlock(Ext::DISPLAY_ID_VENDOR_SPECIFIC, 1, 105, offset));
        QCOMPARE(offset, -1);
        QVERIFY(ext.CreateNewBlock(Ext::DISPLAY_ID_VENDOR_SPECIFIC, 1, 104, offset));
        QCOMPARE(offset, 19);
        QByteArray raw;
        ext.GetExtensionRawData(raw);
        // The new header stores 104 - 3 = 101, or 0x65, as its payload length.
        QCOMPARE(raw.mid(5 + 16, 3), QByteArray::fromHex("7f0165"));
        // CreateNewBlock writes to the raw bytes only; the list of block objects still holds the
        // two that were parsed.
        QCOMPARE(ext.GetListOfAllBlocks().size(), 2);
        QCOMPARE(ext.FreeSpaceSize(), 0);
        QVERIFY(!ext.CreateNewBlock(Ext::DISPLAY_ID_VENDOR_SPECIFIC, 1, 3, offset));
        QVERIFY(!ext.IsDataInBlockSetable(Ext::DISPLAY_ID_TILED_DISPLAY_TOPOLOGY, true, 0, 25, offset));
        QVERIFY(!ext.IsDataInMultipleBlockSetable(Ext::DISPLAY_ID_TILED_DISPLAY_TOPOLOGY, -1, 0, 25, offset));
        QVERIFY(!ext.CreateNewBlock(Ext::DISPLAY_ID_VENDOR_SPECIFIC, 1, 2, offset));
    }

    void freeHeaderIgnoresTag()
    {
        // A header whose revision and length are both 0 counts as free space even with tag 7f, so
        // the first free index is 6, though the block walk lists it and goes on to the vendor
        // block behind.
        Ext ext(Extension(Vendor + QByteArray::fromHex("7f0000") + Vendor));
        QCOMPARE(ext.GetListOfAllBlocks().size(), 3);
        QCOMPARE(ext.GetLastFreeIndex(), 6);
        // Bytes of 01 read as four-byte blocks, 30 of them in 120 bytes, so no zero header is
        // found and the index ends at the area size of 121.
        QByteArray full(121, '\x01');
        Ext none(Extension(full, 121));
        QCOMPARE(none.GetLastFreeIndex(), 121);
        QCOMPARE(none.FreeSpaceSize(), 0);
    }

    void setableBlocks()
    {
        Ext ext(Extension(Vendor + Parameters + Vendor));
        int offset = 0;
        // With true, an existing block of the tag is reused and its payload offset returned, 6 +
        // 3. With false, a further block is created behind the 27 bytes in use.
        QVERIFY(ext.IsDataInBlockSetable(Ext::DISPLAY_ID_DISPLAY_PARAMETERS, true, 0, 15, offset));
        QCOMPARE(offset, 9);
        offset = 0;
        QVERIFY(ext.IsDataInBlockSetable(Ext::DISPLAY_ID_DISPLAY_PARAMETERS, false, 0, 15, offset));
        QCOMPARE(offset, 27 + 3);
        // The index counts blocks of the same tag from 0, so 1 is the second vendor block and 2 is
        // refused. An absent tag with index 0 gets a new block instead.
        QVERIFY(ext.IsDataInMultipleBlockSetable(Ext::DISPLAY_ID_VENDOR_SPECIFIC, 1, 0, 6, offset));
        QCOMPARE(offset, 24);
        QVERIFY(!ext.IsDataInMultipleBlockSetable(Ext::DISPLAY_ID_VENDOR_SPECIFIC, 2, 0, 6, offset));
        QVERIFY(!ext.IsDataInMultipleBlockSetable(Ext::DISPLAY_ID_VENDOR_SPECIFIC, -2, 0, 6, offset));
        QVERIFY(ext.IsDataInMultipleBlockSetable(Ext::DISPLAY_ID_TILED_DISPLAY_TOPOLOGY, 0, 0, 25, offset));
        QCOMPARE(offset, 27 + 15 + 3);
    }

    void moveData()
    {
        QByteArray const first = QByteArray::fromHex("7f0107") + QByteArray(7, '\x11');
        QByteArray const second = QByteArray::fromHex("0c0111") + QByteArray(17, '\x22');
        Ext ext(Extension(first + second));
        // Moves the bytes from offset 10 onwards up by 5. The gap isn't cleared: it still holds
        // the first five bytes of the moved block.
        QVERIFY(ext.MoveDataToCreateSpace(5, 10));
        QByteArray raw;
        ext.GetExtensionRawData(raw);
        QCOMPARE(raw.mid(5 + 10, 5), second.left(5));
        QCOMPARE(raw.mid(5 + 15, 20), second);

        Ext exact(Extension(first + second));
        // The data ends at 30, and 30 + 91 = 121 just fits. One byte more is refused before
        // anything is moved.
        QVERIFY(exact.MoveDataToCreateSpace(91, 10));
        exact.GetExtensionRawData(raw);
        QCOMPARE(raw.mid(5 + 101, 20), second);
        Ext tooBig(Extension(first + second));
        QByteArray before;
        tooBig.GetExtensionRawData(before);
        QVERIFY(!tooBig.MoveDataToCreateSpace(92, 10));
        tooBig.GetExtensionRawData(raw);
        QCOMPARE(raw, before);
    }

    // SaveBlocks writes the known blocks back to back, clears the rest,
    // sets the byte count and the section checksum after the blocks.
    void saveBlocks()
    {
        Ext ext(Extension(Vendor + Unknown + Parameters, 26));
        auto params = ext.GetDataBlocksOfTag<CLASS_DISPLAY_PARAMETERS_BLOCK>(Ext::DISPLAY_ID_DISPLAY_PARAMETERS);
        auto d = params.at(0)->GetDisplayParametersDecoded();
        d.featureFlags[0] = true;
        // The change passes through three stages: the decoded values, the block's own bytes
        // through SaveDisplayParameters, then the extension through SaveBlocks. Leaving one out
        // would keep the edit from reaching raw.
        params.at(0)->SetDisplayParametersDecoded(d);
        params.at(0)->SaveDisplayParameters();
        ext.SaveBlocks();
        QByteArray raw;
        ext.GetExtensionRawData(raw);
        QByteArray expectedParams = Parameters;
        // featureFlags[0] is bit 0 of this byte, so 0x80 becomes 0x81.
        expectedParams[3 + 8] = static_cast<char>(0x81);
        QCOMPARE(raw.mid(5, 21), Vendor + expectedParams);
        QCOMPARE(static_cast<unsigned char>(raw.at(2)), static_cast<unsigned char>(21));
        QCOMPARE(ext.GetRealBlocksSize(), 28);
        QCOMPARE(Sum(raw, 1, 5 + 21), 0u);
        QCOMPARE(raw.mid(5 + 22, 100), QByteArray(100, '\0'));
        QCOMPARE(Sum(raw, 0, 127), 0u);
        Ext reread(raw);
        QVERIFY(reread.IsValid());
        QCOMPARE(reread.GetListOfAllBlocks().size(), 2);

        // Without blocks only the checksums change.
        Ext empty(Extension(Unknown));
        empty.SaveBlocks();
        empty.GetExtensionRawData(raw);
        QCOMPARE(raw.mid(5, Unknown.size()), Unknown);
        QCOMPARE(empty.GetRealBlocksSize(), 7);
    }

    // A block created after a write-back joins the section: the byte count
    // covers it and the section checksum moves behind it.
    void createAfterSave()
    {
        // The count of 121 covers the unused tail as well; SaveBlocks cuts it to 6 + 15 = 21, and
        // the new block is placed there.
        Ext ext(Extension(Vendor + Parameters, 121));
        ext.SaveBlocks();
        int offset = 0;
        QVERIFY(ext.CreateNewBlock(Ext::DISPLAY_ID_VENDOR_SPECIFIC, 0, 6, offset));
        QCOMPARE(offset, 21 + 3);
        // Sets the version it already has, to have both checksums refreshed before the sums are
        // checked.
        ext.SetVersion(1);
        QByteArray raw;
        ext.GetExtensionRawData(raw);
        QCOMPARE(static_cast<unsigned char>(raw.at(2)), static_cast<unsigned char>(27));
        QCOMPARE(raw.mid(5 + 21, 3), QByteArray::fromHex("7f0003"));
        QCOMPARE(Sum(raw, 1, 5 + 27), 0u);
        QCOMPARE(Sum(raw, 0, 127), 0u);
        Ext reread(raw);
        QCOMPARE(reread.GetListOfAllBlocks().size(), 3);

        // Moving data also raises the byte count, from 27 to 31, and the last block's header goes
        // from 21 to 25.
        QVERIFY(ext.MoveDataToCreateSpace(4, 21));
        ext.GetExtensionRawData(raw);
        QCOMPARE(static_cast<unsigned char>(raw.at(2)), static_cast<unsigned char>(31));
        QCOMPARE(raw.mid(5 + 25, 3), QByteArray::fromHex("7f0003"));
    }

    // A block that no longer fits is not written in part.
    void saveBlocksBounded()
    {
        // The blocks take 6 + 107 = 113 bytes. Twenty characters make the first one 23 bytes long,
        // and 23 + 107 = 130 exceeds 121, so only the first is written.
        Ext ext(Extension(Vendor + QByteArray::fromHex("7f0068") + QByteArray(104, '\x11')));
        QCOMPARE(ext.GetListOfAllBlocks().size(), 2);
        auto vendors = ext.GetDataBlocksOfTag<CLASS_VENDOR_SPECIFIC_DATA>(Ext::DISPLAY_ID_VENDOR_SPECIFIC);
        vendors.at(0)->SetPrintableCharacters(QByteArray(20, '\x33'));
        vendors.at(0)->SaveStringCharacters();
        ext.SaveBlocks();
        QByteArray raw;
        ext.GetExtensionRawData(raw);
        QCOMPARE(static_cast<unsigned char>(raw.at(2)), static_cast<unsigned char>(23));
        QCOMPARE(raw.mid(5 + 24, 97), QByteArray(97, '\0'));
        QCOMPARE(Sum(raw, 0, 127), 0u);
    }
};
// Q_OBJECT stands in a .cpp file here, so the generated .moc has to be included after the class.
DRX_TEST(TestDisplayIdExtensionSection)

#include "tst_extension_section.moc"
