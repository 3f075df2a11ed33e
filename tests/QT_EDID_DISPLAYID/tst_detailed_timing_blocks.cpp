#include "drxtest.h"

#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType1.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType2.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"

namespace
{
QByteArray const Type1Descriptor = QByteArray::fromHex("013a00847f07170157802b0037042c0003800400");
QByteArray const Type2Descriptor = QByteArray::fromHex("273c0088ef2653af042225");

QByteArray Block(char Tag, QByteArray const &Payload)
{
    QByteArray b;
    b.append(Tag);
    b.append('\0');
    b.append(static_cast<char>(Payload.size()));
    return b + Payload;
}

QByteArray Bytes(CLASS_VIDEO_TIMING_BLOCK_TYPE1::T_TYPE_1_DETAILED_TIMING const &T)
{
    return QByteArray(reinterpret_cast<char const *>(T.bytes), 20);
}
QByteArray Bytes(CLASS_VIDEO_TIMING_BLOCK_TYPE2::T_TYPE_2_DETAILED_TIMING const &T)
{
    return QByteArray(reinterpret_cast<char const *>(T.bytes), 11);
}
}

class TestDisplayIdDetailedTimingBlocks : public QObject
{
    Q_OBJECT
private slots:
    void type1Decodes()
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE1 block(Block(0x03, Type1Descriptor));
        QVERIFY(block.IsBlockValid());
        QCOMPARE(block.GetListVideoTiming().size(), 1);
        auto const t = block.GetListVideoTimingSimplified().at(0);
        QCOMPARE(t.pixelClock, 148500000u);
        QCOMPARE(t.preferred, static_cast<unsigned char>(1));
        QCOMPARE(t.aspectRatio, static_cast<int>(FORMAT_ASP_RATIO_16_9));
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

        _FORMAT_PARAMETERS f;
        f.NAME = "kept";
        f.VIC = 16;
        block.GetPreferredFormat(&f);
        QCOMPARE(f.TOTAL_PIXELS_PER_LINE, static_cast<quint16>(2200));
        QCOMPARE(f.TOTAL_LINES, static_cast<quint16>(1125));
        QCOMPARE(f.VERTICAL_FREQ, 60000u);
        QCOMPARE(f.HORIZONTAL_FREQ, 67500u);
        QCOMPARE(f.PIXEL_CLK, static_cast<quint64>(148500000));
        QCOMPARE(f.FORMAT_STANDARD, FORMAT_STANDARD_UNKNOWN);
        QCOMPARE(f.FORMAT_TYPE, FORMAT_TYPE_COMPUTER);
        QCOMPARE(f.SCAN_TYPE, FORMAT_SCAN_TYPE_PROGRESSIVE);
        QCOMPARE(f.ASPECT_RATIO, FORMAT_ASP_RATIO_16_9);
        QCOMPARE(f.PIXEL_REPEAT_COEFF, static_cast<quint8>(1));
        QCOMPARE(f.H_SYNC_POL, static_cast<quint8>(1));
        QCOMPARE(f.V_SYNC, static_cast<quint8>(5));
        QCOMPARE(f.NAME, QString("kept"));
        QCOMPARE(f.VIC, static_cast<quint16>(16));
    }

    // Frame rates come from clock x 1000 / (H total x V total), not from whole Hz.
    void fractionalClockRates()
    {
        QByteArray d1 = Type1Descriptor;
        d1[0] = static_cast<char>(0xF2);
        d1[1] = 0x39;
        d1[2] = 0x00;
        CLASS_VIDEO_TIMING_BLOCK_TYPE1 b1(Block(0x03, d1));
        _FORMAT_PARAMETERS f1;
        b1.GetPreferredFormat(&f1);
        QCOMPARE(f1.PIXEL_CLK, static_cast<quint64>(148350000));
        QCOMPARE(f1.VERTICAL_FREQ, 59939u);

        // Type II: 2200 x 1125 totals with 148.35 MHz.
        CLASS_VIDEO_TIMING_BLOCK_TYPE2 b2;
        CLASS_VIDEO_TIMING_BLOCK_TYPE2::T_TYPE_2_DETAILED_TIMING_SIMPLIFIED t = {};
        t.pixelClock = 148350000.0;
        t.preferred = true;
        t.hActive = 1920;
        t.hSync = 44;
        t.hFrontPorch = 88;
        t.hBackPorch = 148;
        t.vActive = 1080;
        t.vSync = 5;
        t.vFrontPorch = 4;
        t.vBackPorch = 36;
        b2.SetListVideoTimingSimplified({t});
        _FORMAT_PARAMETERS f2;
        b2.GetPreferredFormat(&f2);
        QCOMPARE(f2.VERTICAL_FREQ, 59939u);
    }

    void type2Decodes()
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE2 block(Block(0x04, Type2Descriptor));
        QVERIFY(block.IsBlockValid());
        auto const t = block.GetListVideoTimingSimplified().at(0);
        QCOMPARE(t.pixelClock, 154000000.0);
        QVERIFY(t.preferred);
        QCOMPARE(t.hSyncPositive, static_cast<unsigned char>(1));
        QCOMPARE(t.vSyncPositive, static_cast<unsigned char>(0));
        QCOMPARE(t.hActive, 1920u);
        QCOMPARE(t.hFrontPorch, 48u);
        QCOMPARE(t.hSync, 32u);
        QCOMPARE(t.hBackPorch, 80u);
        QCOMPARE(t.vActive, 1200u);
        QCOMPARE(t.vFrontPorch, 3u);
        QCOMPARE(t.vSync, 6u);
        QCOMPARE(t.vBackPorch, 26u);
        _FORMAT_PARAMETERS f;
        block.GetPreferredFormat(&f);
        QCOMPARE(f.TOTAL_PIXELS_PER_LINE, static_cast<quint16>(2080));
        QCOMPARE(f.TOTAL_LINES, static_cast<quint16>(1235));
        QCOMPARE(f.VERTICAL_FREQ, 59950u);
        QCOMPARE(f.HORIZONTAL_FREQ, 74038u);
        QCOMPARE(f.ASPECT_RATIO, FORMAT_ASP_RATIO_NONE);
    }

    void aspectCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("aspect");
        QTest::addColumn<int>("encoded");
        QTest::newRow("1:1") << 0 << 9 << 0;
        QTest::newRow("5:4") << 1 << 0 << 1;
        QTest::newRow("4:3") << 2 << 1 << 2;
        QTest::newRow("15:9") << 3 << 3 << 3;
        QTest::newRow("16:9") << 4 << 4 << 4;
        QTest::newRow("16:10") << 5 << 2 << 5;
        QTest::newRow("64:27") << 6 << 7 << 6;
        QTest::newRow("256:135") << 7 << 5 << 7;
        QTest::newRow("undefined") << 8 << 8 << 8;
        QTest::newRow("9") << 9 << 8 << 8;
        QTest::newRow("15") << 15 << 8 << 8;
    }
    void aspectCodes()
    {
        QFETCH(int, code);
        QFETCH(int, aspect);
        QFETCH(int, encoded);
        QByteArray d = Type1Descriptor;
        d[3] = static_cast<char>((d.at(3) & 0xF0) | code);
        CLASS_VIDEO_TIMING_BLOCK_TYPE1 block(Block(0x03, d));
        auto const t = block.GetListVideoTimingSimplified().at(0);
        QCOMPARE(t.aspectRatio, aspect);
        QCOMPARE(Bytes(block.EncodeType1DetailedTiming(t)).at(3) & 0x0F, encoded);
    }

    void aspect21By9HasNoCode()
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE1 block(Block(0x03, Type1Descriptor));
        auto t = block.GetListVideoTimingSimplified().at(0);
        t.aspectRatio = FORMAT_ASP_RATIO_21_9;
        QCOMPARE(Bytes(block.EncodeType1DetailedTiming(t)).at(3) & 0x0F, 8);
    }

    void roundTrips_data()
    {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::newRow("1080p60") << Type1Descriptor;
        QTest::newRow("interlaced stereo") << QByteArray::fromHex("ffff00743f0f6f0010800f001f020f0105000300");
        QTest::newRow("negative polarities") << QByteArray::fromHex("010203017f07170157002b0037042c0003000400");
    }
    void roundTrips()
    {
        QFETCH(QByteArray, descriptor);
        CLASS_VIDEO_TIMING_BLOCK_TYPE1 block(Block(0x03, descriptor));
        auto const t = block.GetListVideoTimingSimplified().at(0);
        QCOMPARE(Bytes(block.EncodeType1DetailedTiming(t)), descriptor);
    }

    void type2RoundTripDropsReservedBits()
    {
        QByteArray d = Type2Descriptor;
        d[3] = static_cast<char>(d.at(3) | 0x03);
        d[8] = static_cast<char>(d.at(8) | 0xF0);
        CLASS_VIDEO_TIMING_BLOCK_TYPE2 block(Block(0x04, d));
        auto const t = block.GetListVideoTimingSimplified().at(0);
        QCOMPARE(Bytes(block.EncodeType2DetailedTiming(t)), Type2Descriptor);
    }

    void partialDescriptorsIgnored()
    {
        QByteArray payload = Type1Descriptor + Type1Descriptor + QByteArray(5, '\x11');
        CLASS_VIDEO_TIMING_BLOCK_TYPE1 block(Block(0x03, payload));
        QVERIFY(block.IsBlockValid());
        QCOMPARE(block.GetListVideoTiming().size(), 2);

        CLASS_VIDEO_TIMING_BLOCK_TYPE1 tooShort(Block(0x03, Type1Descriptor.left(19)));
        QVERIFY(tooShort.GetListVideoTiming().isEmpty());
    }

    // A payload length beyond the bytes present decodes only whole descriptors.
    void truncatedBytesAreNotRead()
    {
        QByteArray b = Block(0x03, Type1Descriptor);
        b[2] = 40;
        CLASS_VIDEO_TIMING_BLOCK_TYPE1 block(b);
        QCOMPARE(block.GetListVideoTiming().size(), 1);
    }

    void wrongTag()
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE1 block(Block(0x04, Type1Descriptor));
        QVERIFY(!block.IsBlockValid());
        QVERIFY(block.GetListVideoTiming().isEmpty());
        QVERIFY(block.GetListVideoTimingSimplified().isEmpty());
        _FORMAT_PARAMETERS f;
        f.NAME = "untouched";
        block.GetPreferredFormat(&f);
        QCOMPARE(f.NAME, QString("untouched"));
        QCOMPARE(f.PIXEL_CLK, static_cast<quint64>(0));

        CLASS_VIDEO_TIMING_BLOCK_TYPE2 block2(Block(0x03, Type2Descriptor));
        QVERIFY(!block2.IsBlockValid());
    }

    void preferredIsFirstFlagged()
    {
        QByteArray first = Type1Descriptor;
        first[3] = static_cast<char>(first.at(3) & 0x7F);
        QByteArray second = QByteArray::fromHex("ffff00847f0f6f0010800f001f020f0105000300");
        CLASS_VIDEO_TIMING_BLOCK_TYPE1 block(Block(0x03, first + second));
        _FORMAT_PARAMETERS f;
        block.GetPreferredFormat(&f);
        QCOMPARE(f.H_ACTIVE_PIXEL_PER_LINE, static_cast<quint16>(3968));

        CLASS_VIDEO_TIMING_BLOCK_TYPE1 none(Block(0x03, first));
        _FORMAT_PARAMETERS g;
        g.NAME = "untouched";
        g.VERTICAL_FREQ = 1;
        none.GetPreferredFormat(&g);
        QCOMPARE(g.NAME, QString("untouched"));
        QCOMPARE(g.VERTICAL_FREQ, 1u);
    }

    void zeroTotalsWriteNothing()
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE1 block;
        CLASS_VIDEO_TIMING_BLOCK_TYPE1::T_TYPE_1_DETAILED_TIMING_SIMPLIFIED t = {};
        t.preferred = 1;
        t.pixelClock = 1000;
        block.SetListVideoTimingSimplified({t});
        _FORMAT_PARAMETERS f;
        block.GetPreferredFormat(&f);
        QCOMPARE(f.PIXEL_CLK, static_cast<quint64>(0));
    }

    void writeBack()
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE1 source(Block(0x03, Type1Descriptor));
        auto const t = source.GetListVideoTimingSimplified().at(0);

        CLASS_VIDEO_TIMING_BLOCK_TYPE1 b1;
        QCOMPARE(b1.GetBlockTag(), static_cast<unsigned char>(0x03));
        QCOMPARE(b1.GetBlockRevision(), static_cast<unsigned char>(1));
        b1.SetListVideoTimingSimplified({t, t});
        b1.SaveVideoTiming();
        QCOMPARE(b1.GetBlockPayload(), static_cast<unsigned char>(40));
        QCOMPARE(b1.GetDataBlock().size(), 43);
        QCOMPARE(b1.GetDataBlock().at(0), '\x03');
        QCOMPARE(b1.GetDataBlock().at(1), '\x01');
        QCOMPARE(b1.GetDataBlock().mid(3, 20), Type1Descriptor);
        QCOMPARE(b1.GetListVideoTiming().size(), 2);

        CLASS_VIDEO_TIMING_BLOCK_TYPE2 src2(Block(0x04, Type2Descriptor));
        auto const t2 = src2.GetListVideoTimingSimplified().at(0);
        CLASS_VIDEO_TIMING_BLOCK_TYPE2 b2;
        QCOMPARE(b2.GetBlockRevision(), static_cast<unsigned char>(0));
        b2.SetListVideoTimingSimplified({t2, t2});
        b2.SaveVideoTiming();
        QCOMPARE(b2.GetBlockPayload(), static_cast<unsigned char>(22));
        QCOMPARE(b2.GetDataBlock().size(), 25);
        QCOMPARE(b2.GetDataBlock().mid(14, 11), Type2Descriptor);
    }

    // The raw list given by its setter is rebuilt from the simplified list.
    void rawListFollowsSimplifiedOnSave()
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE1 block(Block(0x03, Type1Descriptor));
        block.SetListVideoTiming({});
        block.SaveVideoTiming();
        QCOMPARE(block.GetListVideoTiming().size(), 1);
        QCOMPARE(block.GetDataBlock(), Block(0x03, Type1Descriptor));
    }

    // Thirteen Type I descriptors do not fit a one-byte payload length.
    void oversizedWriteBackRefused()
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE1 block(Block(0x03, Type1Descriptor));
        auto const t = block.GetListVideoTimingSimplified().at(0);
        QList<CLASS_VIDEO_TIMING_BLOCK_TYPE1::T_TYPE_1_DETAILED_TIMING_SIMPLIFIED> list;
        for (int i = 0; i < 13; ++i)
            list.append(t);
        block.SetListVideoTimingSimplified(list);
        block.SaveVideoTiming();
        QCOMPARE(block.GetDataBlock(), Block(0x03, Type1Descriptor));
        QCOMPARE(block.GetBlockPayload(), static_cast<unsigned char>(20));
    }
};
DRX_TEST(TestDisplayIdDetailedTimingBlocks)

#include "tst_detailed_timing_blocks.moc"
