/*
 * Builds DisplayID timing data blocks from hex literals and checks how the type 3, 4, 5 and 6
 * block classes decode, validate and re-encode them. A typical case goes from raw bytes to a block
 * object, then to its decoded descriptors or codes, and on to a _FORMAT_PARAMETERS record through
 * GetPreferredFormat. Other cases go the opposite way, through an encode, set or save call, and
 * compare the resulting bytes. No block object is shared between slots, so they can run in any
 * order.
 */
#include "drxtest.h"

#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType3.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType4.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType5.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType6.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cvt.h"

namespace
{
// Puts the three header bytes in front of a payload: tag, revision, payload length. The length is
// a single byte, so the payload must stay within 255 bytes.
QByteArray Block(char Tag, QByteArray const &Payload, char Revision = 0)
{
    QByteArray b;
    b.append(Tag);
    b.append(Revision);
    b.append(static_cast<char>(Payload.size()));
    return b + Payload;
}

// A 14-byte type 6 descriptor for 1920x1080 at 148.5 MHz. Sizes are stored minus one, low byte
// first: 7f 87 is 0x077F = 1919 with the sync polarity in the top bit. Slots that vary it change a
// copy, since others read the same bytes.
QByteArray const Type6Short = QByteArray::fromHex("1344827f8737841757012b2c0304");
}

class TestDisplayIdShortTimingBlocks : public QObject
{
    Q_OBJECT
private slots:
    // 0x84 is the preferred bit 0x80 plus aspect code 4. Width is 64 + 8 x byte, so 0xE8 = 232
    // gives 1920. The low seven bits of the third byte are the rate minus one, so 0x3B = 59 gives
    // 60 Hz.
    void type3Decodes()
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE3 block(Block(0x05, QByteArray::fromHex("84e83b")));
        QVERIFY(block.IsBlockValid());
        auto const t = block.GetListVideoTimingSimplified().at(0);
        QCOMPARE(t.preferred, static_cast<unsigned char>(1));
        QVERIFY(!t.reducedBlanking);
        QCOMPARE(t.aspectRatio, static_cast<int>(FORMAT_ASP_RATIO_16_9));
        QCOMPARE(t.hActive, 1920u);
        QCOMPARE(t.interlaced, static_cast<unsigned char>(0));
        QCOMPARE(t.refreshRate, 60u);

        _FORMAT_PARAMETERS f;
        block.GetPreferredFormat(&f);
        QCOMPARE(f.H_ACTIVE_PIXEL_PER_LINE, static_cast<quint16>(1920));
        // The descriptor stores no height; 1080 is derived as 1920 x 9 / 16.
        QCOMPARE(f.V_ACTIVE_LINES_ODD, static_cast<quint16>(1080));
        QCOMPARE(f.FORMAT_STANDARD, FORMAT_STANDARD_CVT);
        QCOMPARE(CVTFormatReducedType(&f), static_cast<quint32>(CVT_BLANKING_STANDARD));
        // VERTICAL_FREQ is in mHz. The narrow tolerance requires the stated rate to be kept:
        // standard CVT with its usual clock rounding would give 59963 here.
        QVERIFY(qAbs(static_cast<int>(f.VERTICAL_FREQ) - 60000) < 5);
    }

    // Heights come from the exact ratio pair.
    void type3Heights_data()
    {
        // The code is the low nibble of the first byte. 2096 x 135 / 256 is 1105.3, so that row
        // also checks that the fraction is dropped; the others divide exactly.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1280 5:4") << 1 << 1280 << 1024;
        QTest::newRow("1920 16:10") << 5 << 1920 << 1200;
        QTest::newRow("1280 15:9") << 3 << 1280 << 768;
        QTest::newRow("2096 256:135") << 7 << 2096 << 1105;
        QTest::newRow("2048 64:27") << 6 << 2048 << 864;
        QTest::newRow("1024 4:3") << 2 << 1024 << 768;
        QTest::newRow("1600 4:3") << 2 << 1600 << 1200;
        QTest::newRow("640 4:3") << 2 << 640 << 480;
        QTest::newRow("1:1") << 0 << 1024 << 1024;
    }
    void type3Heights()
    {
        QFETCH(int, code);
        QFETCH(int, width);
        QFETCH(int, height);
        QByteArray d(3, '\0');
        d[0] = static_cast<char>(0x80 | code);
        // Inverse of width = 64 + 8 x byte: 1280 gives 152. A new row needs a multiple of 8 from
        // 64 to 2104, or the width comparison below fails.
        d[1] = static_cast<char>(width / 8 - 8);
        d[2] = 59;
        CLASS_VIDEO_TIMING_BLOCK_TYPE3 block(Block(0x05, d));
        QCOMPARE(block.GetListVideoTimingSimplified().at(0).hActive, static_cast<unsigned int>(width));
        _FORMAT_PARAMETERS f;
        block.GetPreferredFormat(&f);
        QCOMPARE(static_cast<int>(f.V_ACTIVE_LINES_ODD), height);
    }

    // Aspect code 8 lies past the ratios 0 to 7, so no height can be derived. GetPreferredFormat
    // then leaves the name set beforehand and the zero clock as they were.
    void type3UndefinedAspectLeavesRecord()
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE3 block(Block(0x05, QByteArray::fromHex("88e83b")));
        _FORMAT_PARAMETERS f;
        f.NAME = "untouched";
        block.GetPreferredFormat(&f);
        QCOMPARE(f.NAME, QString("untouched"));
        QCOMPARE(f.PIXEL_CLK, static_cast<quint64>(0));
    }

    // 0xA4 holds the value 2 in bits 4 to 6. Decoding keeps only the fact that blanking is
    // reduced, so encoding writes 1 there and 0xA4 comes back as 0x94. Bytes 00 and FF are range
    // ends: 64 pixels, and 128 Hz with the interlace bit on top.
    void type3ReducedBlankingAndRanges()
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE3 block(Block(0x05, QByteArray::fromHex("a400ff")));
        auto const t = block.GetListVideoTimingSimplified().at(0);
        QVERIFY(t.reducedBlanking);
        QCOMPARE(t.hActive, 64u);
        QCOMPARE(t.interlaced, static_cast<unsigned char>(1));
        QCOMPARE(t.refreshRate, 128u);
        auto const raw = block.EncodeType3ShortTiming(t);
        QCOMPARE(QByteArray(reinterpret_cast<char const *>(raw.bytes), 3), QByteArray::fromHex("9400ff"));

        CLASS_VIDEO_TIMING_BLOCK_TYPE3 wide(Block(0x05, QByteArray::fromHex("04ff00")));
        // The widest code: 64 + 8 x 255 = 2104.
        QCOMPARE(wide.GetListVideoTimingSimplified().at(0).hActive, 2104u);

        _FORMAT_PARAMETERS f;
        CLASS_VIDEO_TIMING_BLOCK_TYPE3 rb(Block(0x05, QByteArray::fromHex("94e83b")));
        rb.GetPreferredFormat(&f);
        QCOMPARE(CVTFormatReducedType(&f), static_cast<quint32>(CVT_BLANKING_REDUCED_V1));
    }

    void type3WriteBack()
    {
        // The second descriptor lacks the preferred bit, so saving has to keep the count, the
        // order and the flags of both.
        CLASS_VIDEO_TIMING_BLOCK_TYPE3 block(Block(0x05, QByteArray::fromHex("84e83b02e83b"), 1));
        block.SaveVideoTiming();
        QCOMPARE(block.GetDataBlock(), Block(0x05, QByteArray::fromHex("84e83b02e83b"), 1));
        CLASS_VIDEO_TIMING_BLOCK_TYPE3 def;
        QCOMPARE(def.GetBlockTag(), static_cast<unsigned char>(0x05));
        QCOMPARE(def.GetBlockRevision(), static_cast<unsigned char>(1));
        // Only the tag differs from a valid type 3 block. That is enough to reject it, and a
        // rejected block lists no timings.
        CLASS_VIDEO_TIMING_BLOCK_TYPE3 wrong(Block(0x11, QByteArray::fromHex("84e83b")));
        QVERIFY(!wrong.IsBlockValid());
        QVERIFY(wrong.GetListVideoTiming().isEmpty());
    }

    // A type 5 descriptor takes seven bytes and, unlike type 3, stores the height too. Both sizes
    // are minus one, low byte first: 37 04 is 0x0437 = 1079, giving 1080.
    void type5Decodes()
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE5 block(Block(0x11, QByteArray::fromHex("80007f0737043b")));
        QVERIFY(block.IsBlockValid());
        auto const t = block.GetListVideoTimingSimplified().at(0);
        QCOMPARE(t.preferred, static_cast<unsigned char>(1));
        QCOMPARE(t.hActive, 1920u);
        QCOMPARE(t.vActive, 1080u);
        QCOMPARE(t.refreshRate, 60u);
        _FORMAT_PARAMETERS f;
        block.GetPreferredFormat(&f);
        QCOMPARE(f.H_ACTIVE_PIXEL_PER_LINE, static_cast<quint16>(1920));
        QCOMPARE(f.V_ACTIVE_LINES_ODD, static_cast<quint16>(1080));
        // 1920 plus the 80-pixel blank of CVT reduced blanking v2; v1 would give 2080.
        QCOMPARE(f.TOTAL_PIXELS_PER_LINE, static_cast<quint16>(2000));
        QVERIFY(qAbs(static_cast<int>(f.VERTICAL_FREQ) - 60000) < 5);
    }

    // The fractional flag runs the computation at rate x 1000/1001.
    void type5FractionalRate()
    {
        // 0x90 is the preferred bit plus the fractional bit 0x10. The rate byte still says 60, and
        // 60000 x 1000 / 1001 gives 59940.
        CLASS_VIDEO_TIMING_BLOCK_TYPE5 block(Block(0x11, QByteArray::fromHex("90007f0737043b")));
        QCOMPARE(block.GetListVideoTimingSimplified().at(0).fractionalRate, static_cast<unsigned char>(1));
        _FORMAT_PARAMETERS f;
        block.GetPreferredFormat(&f);
        QVERIFY(qAbs(static_cast<int>(f.VERTICAL_FREQ) - 59940) < 5);
    }

    void type5EncodingAndTrailingBytes()
    {
        // 0xEF is the preferred bit, stereo 3 in bits 5 and 6, and a low nibble of F that reads as
        // formula 2. Encoding therefore gives E2, and the FF after it becomes 00. The payload is
        // 15 bytes: two descriptors of seven and one byte left over, which forms no timing.
        CLASS_VIDEO_TIMING_BLOCK_TYPE5 block(
            Block(0x11, QByteArray::fromHex("efff7f0737043b") + QByteArray::fromHex("00000f0008001d") + "\x01"));
        QCOMPARE(block.GetListVideoTiming().size(), 2);
        auto const t = block.GetListVideoTimingSimplified().at(0);
        QCOMPARE(t.timingFormula, 2);
        QCOMPARE(t.stereoMode, 3);
        auto const raw = block.EncodeType5ShortTiming(t);
        QCOMPARE(QByteArray(reinterpret_cast<char const *>(raw.bytes), 7), QByteArray::fromHex("e2007f0737043b"));
        block.SaveVideoTiming();
        // Saving rebuilds the payload from whole descriptors, 2 x 7 = 14, so the leftover byte is
        // gone. mid(10) skips the 3-byte header and the first descriptor.
        QCOMPARE(block.GetBlockPayload(), static_cast<unsigned char>(14));
        QCOMPARE(block.GetDataBlock().mid(10), QByteArray::fromHex("00000f0008001d"));
    }

    void type4Codes()
    {
        // The top two bits of the revision byte hold the code type, so 0x40 gives type 1. The
        // payload is a plain run of one-byte codes.
        CLASS_VIDEO_TIMING_BLOCK_TYPE4 block(QByteArray::fromHex("064003041052"));
        QVERIFY(block.IsBlockValid());
        QCOMPARE(block.GetBlockTag(), static_cast<unsigned char>(0x06));
        // The outer parentheses keep the commas of the braced list inside one macro argument.
        QCOMPARE(block.GetListVideoTiming(), (QList<int>{4, 16, 82}));
        QCOMPARE(block.GetTimingCodeType(), 1);

        // Codes are listed as signed bytes, so 0x90 = 144 appears as -112. Writing -112 back gives
        // 0x90 again, so a listed code can be passed on unchanged.
        CLASS_VIDEO_TIMING_BLOCK_TYPE4 negative(QByteArray::fromHex("06000190"));
        QCOMPARE(negative.GetListVideoTiming(), (QList<int>{-112}));
        negative.SetListVideoTiming(negative.GetListVideoTiming());
        QCOMPARE(negative.GetDataBlock(), QByteArray::fromHex("06000190"));
    }

    void type4Invalid_data()
    {
        // Each row breaks one rule: at least one code, tag 0x06, fewer than 248 codes.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty payload") << QByteArray::fromHex("060000");
        QTest::newRow("wrong tag") << QByteArray::fromHex("07000104");
        QByteArray big = QByteArray::fromHex("0600f8") + QByteArray(248, '\x04');
        QTest::newRow("248 codes") << big;
    }
    void type4Invalid()
    {
        QFETCH(QByteArray, bytes);
        CLASS_VIDEO_TIMING_BLOCK_TYPE4 block(bytes);
        QVERIFY(!block.IsBlockValid());
        QVERIFY(block.GetListVideoTiming().isEmpty());
        QCOMPARE(block.GetTimingCodeType(), 0);
    }

    void type4Setters()
    {
        // 0x39 is revision 1 with bits 3 to 5 set. Those bits are gone after the rewrite below,
        // where type 2 and revision 1 give 0x81.
        CLASS_VIDEO_TIMING_BLOCK_TYPE4 block(QByteArray::fromHex("06390104"));
        block.SetTimingCode(2);
        QCOMPARE(block.GetTimingCodeType(), 2);
        // One byte is stored per code: -1 becomes FF and 256 becomes 00.
        block.SetListVideoTiming({-1, 256});
        QCOMPARE(block.GetDataBlock(), QByteArray::fromHex("068102ff00"));
        // The getter returns 5 as set, but the header has two bits for the type and keeps 5 & 3 =
        // 1.
        block.SetTimingCode(5);
        QCOMPARE(block.GetTimingCodeType(), 5);
        QCOMPARE(block.GetBlockReserved() >> 3, 1);

        // An empty list makes the block invalid without rewriting its bytes. They still show 0x81,
        // type 2, from the last accepted list, so SetTimingCode(5) alone has not reached them
        // either.
        block.SetListVideoTiming({});
        QVERIFY(!block.IsBlockValid());
        QCOMPARE(block.GetDataBlock(), QByteArray::fromHex("068102ff00"));
        block.SetListVideoTiming(QList<int>() << 1);
        QVERIFY(block.IsBlockValid());
        QList<int> many;
        for (int i = 0; i < 248; ++i)
            many.append(i);
        // Too many codes make the block invalid, yet the list is stored, so a filled list does not
        // prove a valid block.
        block.SetListVideoTiming(many);
        QVERIFY(!block.IsBlockValid());
        QCOMPARE(block.GetListVideoTiming().size(), 248);

        CLASS_VIDEO_TIMING_BLOCK_TYPE4 def;
        QCOMPARE(def.GetBlockTag(), static_cast<unsigned char>(0x06));
        QCOMPARE(def.GetBlockRevision(), static_cast<unsigned char>(1));
    }

    // The clock field 0x024413 = 148499 is in kHz minus one. Blanking is stored as a whole, so the
    // back porch is what remains: 280 - 88 - 44 = 148 pixels and 45 - 4 - 5 = 36 lines.
    void type6Decodes()
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE6 block(Block(0x13, Type6Short));
        QVERIFY(block.IsBlockValid());
        auto const t = block.GetListVideoTimingSimplified().at(0);
        QCOMPARE(t.pixelClock, 148500000u);
        QCOMPARE(t.preferred, static_cast<unsigned char>(1));
        QCOMPARE(t.hActive, 1920u);
        QCOMPARE(t.hSync, 44u);
        QCOMPARE(t.hFrontPorch, 88u);
        QCOMPARE(t.hBackPorch, 148u);
        QCOMPARE(t.vActive, 1080u);
        QCOMPARE(t.vSync, 5u);
        QCOMPARE(t.vFrontPorch, 4u);
        QCOMPARE(t.vBackPorch, 36u);
        QCOMPARE(t.hSyncPositive, static_cast<unsigned char>(1));
        QCOMPARE(t.vSyncPositive, static_cast<unsigned char>(1));
        // -1 in these four fields marks a descriptor without the extra size bytes.
        QCOMPARE(t.aspectRatio, -1.0f);
        QCOMPARE(t.imageSize, -1);
        QCOMPARE(t.sizeMultiplier, -1);
        QCOMPARE(t.aspectByte, -1);

        _FORMAT_PARAMETERS f;
        block.GetPreferredFormat(&f);
        QCOMPARE(f.TOTAL_PIXELS_PER_LINE, static_cast<quint16>(2200));
        QCOMPARE(f.TOTAL_LINES, static_cast<quint16>(1125));
        // 148500000 / 2200 is 67500 lines per second, and 67500 / 1125 is 60 Hz.
        QCOMPARE(f.VERTICAL_FREQ, 60000u);
        QCOMPARE(f.HORIZONTAL_FREQ, 67500u);
        QCOMPARE(f.ASPECT_RATIO, FORMAT_ASP_RATIO_16_9);
        QCOMPARE(f.FORMAT_STANDARD, FORMAT_STANDARD_UNKNOWN);
    }

    void type6FractionalRate()
    {
        QByteArray d = Type6Short;
        d[0] = 0x7D; // clock field 0x02437D: 148350 kHz
        d[1] = 0x43;
        CLASS_VIDEO_TIMING_BLOCK_TYPE6 block(Block(0x13, d));
        _FORMAT_PARAMETERS f;
        block.GetPreferredFormat(&f);
        QCOMPARE(f.PIXEL_CLK, static_cast<quint64>(148350000));
        // The rate follows from the clock: 148350000 / (2200 x 1125) = 59.9394 Hz, hence 59939 and
        // not 59940.
        QCOMPARE(f.VERTICAL_FREQ, 59939u);
    }

    void type6Additional()
    {
        QByteArray d = Type6Short;
        // Bit 0x40 announces three more bytes, 17 in all; 0x80 and 0x02 stay as they were. The
        // aspect byte counts 3/256ths, so 0x98 = 152 gives 1.78125. The image size is 0x24F = 591
        // plus one, and the high nibble 1 gives multiplier 2.
        d[2] = static_cast<char>(0xC2);
        d += QByteArray::fromHex("984f12");
        CLASS_VIDEO_TIMING_BLOCK_TYPE6 block(Block(0x13, d));
        QCOMPARE(block.GetListVideoTiming().size(), 1);
        auto const t = block.GetListVideoTimingSimplified().at(0);
        QCOMPARE(t.additionalInfo, static_cast<unsigned char>(1));
        QCOMPARE(t.aspectRatio, 1.78125f);
        QCOMPARE(t.aspectByte, 152);
        QCOMPARE(t.imageSize, 592);
        QCOMPARE(t.sizeMultiplier, 2);

        // A short then a long descriptor come back byte for byte.
        CLASS_VIDEO_TIMING_BLOCK_TYPE6 both(Block(0x13, Type6Short + d));
        // Lengths differ per descriptor, so the second is found only by stepping over the first by
        // its own length.
        QCOMPARE(both.GetListVideoTiming().size(), 2);
        both.SaveVideoTiming();
        QCOMPARE(both.GetDataBlock(), Block(0x13, Type6Short + d));
    }

    void type6Invalid()
    {
        // 13 bytes is one short of the smallest descriptor.
        CLASS_VIDEO_TIMING_BLOCK_TYPE6 shortBlock(Block(0x13, Type6Short.left(13)));
        QVERIFY(!shortBlock.IsBlockValid());
        CLASS_VIDEO_TIMING_BLOCK_TYPE6 wrong(Block(0x03, Type6Short));
        QVERIFY(!wrong.IsBlockValid());
        // A long descriptor cut short is not read past the block.
        QByteArray d = Type6Short;
        d[2] = static_cast<char>(0xC2);
        // The second descriptor claims 17 bytes with 14 left. It is dropped whole, and the first
        // one still counts.
        CLASS_VIDEO_TIMING_BLOCK_TYPE6 cut(Block(0x13, Type6Short + d));
        QCOMPARE(cut.GetListVideoTiming().size(), 1);
    }

    void type6LargeActive()
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE6 block(Block(0x13, Type6Short));
        auto list = block.GetListVideoTimingSimplified();
        // 5000 is stored as 4999 = 0x1387. The high byte gives six bits to the size, and the mask
        // 0x3F below leaves out the polarity in bit 7. With four bits the 0x10 would be lost and
        // the height would decode as 904.
        list[0].vActive = 5000;
        block.SetListVideoTimingSimplified(list);
        auto const raw = block.EncodeVideoTimingDesc();
        QCOMPARE(raw.at(0).bytes[6] & 0x3F, 0x13);
        QCOMPARE(block.GetType6SimplifiedTiming(&raw.at(0)).vActive, 5000u);
        CLASS_VIDEO_TIMING_BLOCK_TYPE6 def;
        QCOMPARE(def.GetBlockTag(), static_cast<unsigned char>(0x13));
    }
};
// The class uses Q_OBJECT in a source file, so the moc output has to be included after its
// definition.
DRX_TEST(TestDisplayIdShortTimingBlocks)

#include "tst_short_timing_blocks.moc"
