/*
 * Checks the shared format helpers: aspect ratios, scan types, clock and line-rate arithmetic,
 * rate normalisation, interface bandwidth and the integer functions beneath them. Rates go in as
 * millihertz, while line rates and clocks come out in hertz. The rows sit mostly on both sides of
 * a limit, so they fix the direction of rounding and whether a limit is included. Enum results are
 * compared as plain integers, so reordering an enum breaks the rows.
 */
#include "drxtest.h"

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"

class TestFormatHelpers : public QObject
{
    Q_OBJECT
private slots:
    void aspectRatioTables()
    {
        // Values are thousandths rounded up: 4 / 3 gives 1334 and 21 / 9 gives 2334. "None" has
        // the value 0, but its numerator and denominator are both 1, so dividing by the
        // denominator stays defined.
        QCOMPARE(FormatGetAspectRatioValue(FORMAT_ASP_RATIO_4_3), quint16(1334));
        QCOMPARE(FormatGetAspectRatioValue(FORMAT_ASP_RATIO_21_9), quint16(2334));
        QCOMPARE(FormatGetAspectRatioValue(FORMAT_ASP_RATIO_NONE), quint16(0));
        QCOMPARE(FormatGetAspectRatioNumerator(FORMAT_ASP_RATIO_256_135), quint16(256));
        QCOMPARE(FormatGetAspectRatioDenominator(FORMAT_ASP_RATIO_256_135), quint16(135));
        QCOMPARE(FormatGetAspectRatioNumerator(FORMAT_ASP_RATIO_NONE), quint16(1));
        QCOMPARE(FormatGetAspectRatioDenominator(FORMAT_ASP_RATIO_NONE), quint16(1));
    }

    // The ratio column holds the enum value; 8 is the answer when nothing matches. Exact mode is
    // narrow, so 1360x1024 (1.328) is not 4:3 there, while tolerant mode accepts it. The tolerant
    // window reaches 25 thousandths below the table value: 1334 - 25 = 1309 is in and 1308 is out.
    void aspectRatio_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<int>("ratio");
        QTest::newRow("exact 1920x1080") << 1920 << 1080 << true << 4;
        QTest::newRow("exact 1280x1024") << 1280 << 1024 << true << 0;
        QTest::newRow("exact 2560x1080") << 2560 << 1080 << true << 7;
        QTest::newRow("exact 3440x1440") << 3440 << 1440 << true << 8;
        QTest::newRow("exact 1366x768 floors") << 1366 << 768 << true << 4;
        QTest::newRow("exact 1680x1050 16:10 before 15:9") << 1680 << 1050 << true << 2;
        QTest::newRow("exact 4096x2160") << 4096 << 2160 << true << 5;
        QTest::newRow("exact 1360x1024") << 1360 << 1024 << true << 8;
        // Height 0 gives "no match" and must not reach a division.
        QTest::newRow("tolerant height 0") << 1920 << 0 << false << 8;
        // 2352 lies within reach of both 21:9 and 64:27, and 21:9 wins; 2360 is 26 above 2334 and
        // falls to 64:27.
        QTest::newRow("tolerant 2352x1000 overlap gives 21:9") << 2352 << 1000 << false << 6;
        QTest::newRow("tolerant 2360x1000 only 64:27") << 2360 << 1000 << false << 7;
        QTest::newRow("tolerant 1360x1024 is 4:3") << 1360 << 1024 << false << 1;
        QTest::newRow("tolerant lower edge of 4:3 window") << 1309 << 1000 << false << 1;
        QTest::newRow("tolerant just outside 4:3 window") << 1308 << 1000 << false << 8;
        QTest::newRow("tolerant 1366x768") << 1366 << 768 << false << 4;
    }
    void aspectRatio()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, exact);
        QFETCH(int, ratio);
        QCOMPARE(int(FormatGetAspectRatio(quint16(width), quint16(height), exact)), ratio);
    }

    void interlace()
    {
        QVERIFY(!FormatIsInterlaced(FORMAT_SCAN_TYPE_PROGRESSIVE));
        QVERIFY(FormatIsInterlaced(FORMAT_SCAN_TYPE_INTERLACED_TOP_FIRST));
        QVERIFY(FormatIsInterlaced(FORMAT_SCAN_TYPE_INTERLACED_BOTTOM_FIRST));
        // Segmented frames count as interlaced here, so code that branches on this function treats
        // them as two fields.
        QVERIFY(FormatIsInterlaced(FORMAT_SCAN_TYPE_SEGMENTED_FRAME));
    }

    void clocks()
    {
        // The rate is a field rate for interlaced types, and two fields make one frame, so the
        // product is halved: 50 * 1125 * 2640 = 148,500,000 becomes 74,250,000.
        QCOMPARE(FormatComputeFreqPixel(50000, 1125, 2640, FORMAT_SCAN_TYPE_INTERLACED_TOP_FIRST), quint64(74250000));
        QCOMPARE(FormatComputeFreqPixel(50000, 1125, 2640, FORMAT_SCAN_TYPE_PROGRESSIVE), quint64(148500000));
        // Beyond 32 bits: 7680x4320 at 120 Hz.
        QCOMPARE(FormatComputeFreqPixel(120000, 4500, 11000, FORMAT_SCAN_TYPE_PROGRESSIVE), quint64(5940000000ULL));
        QCOMPARE(FormatComputeFreqLine(60000, 1125, FORMAT_SCAN_TYPE_PROGRESSIVE), quint32(67500));
        QCOMPARE(FormatComputeFreqLine(60000, 1125, FORMAT_SCAN_TYPE_INTERLACED_TOP_FIRST), quint32(33750));
        // 59.94 * 525 / 2 = 15734.25, and the fraction is dropped.
        QCOMPARE(FormatComputeFreqLine(59940, 525, FORMAT_SCAN_TYPE_INTERLACED_BOTTOM_FIRST), quint32(15734));
    }

    // The nearest rate wins and a tie goes up: 23988 is halfway between 23976 and 24000 and gives
    // 24000, value 1. The last step is at 132000, halfway between 120000 and 144000; there is no
    // upper limit, so even the largest quint32 gives 18.
    void closestNormalizeRate_data()
    {
        QTest::addColumn<quint32>("rate");
        QTest::addColumn<int>("value");
        QTest::newRow("0") << 0u << 0;
        QTest::newRow("23988 midpoint goes up") << 23988u << 1;
        QTest::newRow("23987") << 23987u << 0;
        QTest::newRow("24500") << 24500u << 2;
        QTest::newRow("35000") << 35000u << 4;
        QTest::newRow("80000") << 80000u << 12;
        QTest::newRow("131999") << 131999u << 17;
        QTest::newRow("132000") << 132000u << 18;
        QTest::newRow("200000") << 200000u << 18;
        QTest::newRow("max") << 0xFFFFFFFFu << 18;
    }
    void closestNormalizeRate()
    {
        QFETCH(quint32, rate);
        QFETCH(int, value);
        QCOMPARE(int(FormatGetClosestNormalizeRate(rate)), value);
    }

    // Unlike the closest-rate function, this one has an upper end: 158400 is 144000 plus ten
    // percent, and from there on the result is 19, no rate. The two also part between rates: 35000
    // gives 5 here and 4 there, 80000 gives 11 here and 12 there.
    void roundedNormalizedRate_data()
    {
        QTest::addColumn<quint32>("rate");
        QTest::addColumn<int>("value");
        QTest::newRow("0") << 0u << 0;
        QTest::newRow("35000 snaps up") << 35000u << 5;
        QTest::newRow("40000 snaps up") << 40000u << 5;
        QTest::newRow("80000") << 80000u << 11;
        QTest::newRow("91000") << 91000u << 12;
        QTest::newRow("59940") << 59940u << 8;
        QTest::newRow("60000") << 60000u << 9;
        QTest::newRow("158399") << 158399u << 18;
        QTest::newRow("158400 none") << 158400u << 19;
    }
    void roundedNormalizedRate()
    {
        QFETCH(quint32, rate);
        QFETCH(int, value);
        QCOMPARE(int(FormatGetRoundedNormalizedRate(rate)), value);
    }

    void fieldRateValues()
    {
        QCOMPARE(FormatFieldRateName2Value(FORMAT_FIELDRATE_23_976), quint32(23976));
        QCOMPARE(FormatFieldRateName2Value(FORMAT_FIELDRATE_95_9), quint32(95900));
        QCOMPARE(FormatFieldRateName2Value(FORMAT_FIELDRATE_144), quint32(144000));
        QCOMPARE(FormatFieldRateName2Value(FORMAT_FIELDRATE_NONE), quint32(0));
        // Values outside the enum, above or below, give 0 instead of reading past a table.
        QCOMPARE(FormatFieldRateName2Value(_FORMAT_FIELDRATE(25)), quint32(0));
        QCOMPARE(FormatFieldRateName2Value(_FORMAT_FIELDRATE(-1)), quint32(0));
        // Each normalised rate rounds to itself both ways.
        for (int v = 0; v <= 18; ++v)
        {
            quint32 const rate = FormatFieldRateName2Value(_FORMAT_FIELDRATE(v));
            QCOMPARE(int(FormatGetClosestNormalizeRate(rate)), v);
            QCOMPARE(int(FormatGetRoundedNormalizedRate(rate)), v);
        }
    }

    void adaptToRealFrequencies()
    {
        _FORMAT_PARAMETERS f{};
        f.TOTAL_LINES = 1125;
        f.TOTAL_PIXELS_PER_LINE = 2200;
        f.H_SYNC = 44;
        f.V_SYNC = 5;
        // The line rate is cut to whole hertz first, 59.94 * 1125 = 67432.5 to 67432, and the
        // clock is then built from the cut value. Computing the clock straight from the field rate
        // would give 1100 Hz more.
        FormatAdaptParamsToRealFreqV(f, 59940);
        QCOMPARE(f.VERTICAL_FREQ, quint32(59940));
        QCOMPARE(f.HORIZONTAL_FREQ, quint32(67432));
        QCOMPARE(f.PIXEL_CLK, quint64(2200) * 67432);
        QCOMPARE(f.H_SYNC, quint16(44));
        QCOMPARE(f.V_SYNC, quint8(5));

        // The same record is used again, so this change of scan type also holds for the last call
        // below.
        f.SCAN_TYPE = FORMAT_SCAN_TYPE_INTERLACED_TOP_FIRST;
        FormatAdaptParamsToRealFreqV(f, 50000);
        QCOMPARE(f.HORIZONTAL_FREQ, quint32(28125));
        QCOMPARE(f.PIXEL_CLK, quint64(2200) * 28125);

        // With both rates given, the line rate is taken as it stands and not halved, although the
        // record is still interlaced; only the clock is derived, 2200 * 67500.
        FormatAdaptParamsToRealFreqHV(f, 67500, 60000);
        QCOMPARE(f.VERTICAL_FREQ, quint32(60000));
        QCOMPARE(f.HORIZONTAL_FREQ, quint32(67500));
        QCOMPARE(f.PIXEL_CLK, quint64(148500000));
    }

    // The load is clock * depth * samples per pixel: 3 samples for colour 0, 2 for colour 2 and
    // 1.5 for colour 3. At 10 bits, colour 0 needs 17.82 Gb/s, which interface 3 refuses and
    // interface 4 takes.
    void passInInterface_data()
    {
        QTest::addColumn<int>("interface");
        QTest::addColumn<quint32>("depth");
        QTest::addColumn<int>("colour");
        QTest::addColumn<bool>("passes");
        // 594 MHz: 8 bits RGB is 14,256,000,000 bit/s.
        QTest::newRow("8 bit, interface 1") << 1 << 8u << 0 << true;
        QTest::newRow("8 bit, interface 0") << 0 << 8u << 0 << false;
        QTest::newRow("10 bit, interface 3") << 3 << 10u << 0 << false;
        QTest::newRow("10 bit, interface 4") << 4 << 10u << 0 << true;
        QTest::newRow("4:2:2 10 bit, interface 1") << 1 << 10u << 2 << true; // 11.88 Gb/s
        // Only 594 MHz * 1.5 * 2 = 1.782 Gb/s, so the refusal comes from the colour format and not
        // from the bandwidth.
        QTest::newRow("colour 3 refused by interface 3") << 3 << 2u << 3 << false;
        QTest::newRow("colour 3 8 bit, interface 0") << 0 << 8u << 3 << true; // 7.128 Gb/s
        QTest::newRow("colour 3 10 bit, interface 0") << 0 << 10u << 3 << false; // 8.91 Gb/s
        // An unknown colour passes where 8-bit RGB does not fit, but an unknown interface fails
        // whatever the colour.
        QTest::newRow("unknown colour passes interface 0") << 0 << 8u << 7 << true;
        QTest::newRow("unknown colour passes interface 7") << 7 << 16u << 7 << true;
        QTest::newRow("interface 8 fails") << 8 << 1u << 0 << false;
        QTest::newRow("interface 8 fails, unknown colour") << 8 << 1u << 7 << false;
    }
    void passInInterface()
    {
        QFETCH(int, interface);
        QFETCH(quint32, depth);
        QFETCH(int, colour);
        QFETCH(bool, passes);
        _FORMAT_PARAMETERS f{};
        f.PIXEL_CLK = 594000000;
        QCOMPARE(FormatPassInInterface(f, _INTERFACE_TYPE(interface), depth, _COLORFORMAT_TYPE(colour)), passes);
    }

    void passInInterfaceLimitIsInclusive()
    {
        _FORMAT_PARAMETERS f{};
        f.PIXEL_CLK = 340000000; // 8 bits RGB: exactly 8,160,000,000 bit/s
        QVERIFY(FormatPassInInterface(f, INTERFACE_TYPE_0, 8, COLORFORMAT_TYPE_1));
        // One hertz more adds 24 bit/s and is already too much, so the comparison must be made on
        // exact integers.
        f.PIXEL_CLK += 1;
        QVERIFY(!FormatPassInInterface(f, INTERFACE_TYPE_0, 8, COLORFORMAT_TYPE_1));
        // 1.5 samples per pixel: 12 bits x 1.5 x 2.2 GHz = 39.6 Gb/s, within 42.6.
        f.PIXEL_CLK = 2200000000ULL;
        QVERIFY(FormatPassInInterface(f, INTERFACE_TYPE_2, 12, COLORFORMAT_TYPE_3));
        // 16 bits * 3 samples * 2.2 GHz = 105.6 Gb/s, far above the limit.
        QVERIFY(!FormatPassInInterface(f, INTERFACE_TYPE_2, 16, COLORFORMAT_TYPE_0));
    }

    void integerHelpers()
    {
        // Both ends belong to the range, and bounds given in reverse order contain nothing, not
        // even a value between them.
        QVERIFY(UtilsInRangeU(5, 5, 5));
        QVERIFY(!UtilsInRangeU(3, 4, 2));
        QVERIFY(UtilsInRangeU(0xFFFFFFFFu, 0, 0xFFFFFFFFu));
        QVERIFY(!UtilsInRangeS(-1, 0, 10));
        QVERIFY(UtilsInRangeS(-1, -10, 0));
        // The difference wraps at 256: 2 - 5 + 256 = 253.
        QCOMPARE(UtilSubstractByteModulo(2, 5), quint8(253));
        QCOMPARE(UtilSubstractByteModulo(5, 2), quint8(3));
        // The product 1.6e19 fits in 64 bits only when unsigned, so a signed intermediate would
        // overflow before the division.
        QCOMPARE(UtilsQWordCrossProduct(4000000000u, 4000000000u, 1000u), quint64(16000000000000000ULL));
        // 21 / 2 = 10.5 is cut to 10 by the plain form and goes up to 11 in the rounded one.
        QCOMPARE(UtilsQWordCrossProduct(7, 3, 2), quint64(10));
        QCOMPARE(UtilsQWordCrossProductRounded(7, 3, 2), quint64(11));
        // The 550 us of GTF sync and back porch in nanoseconds, at 47714 Hz: 26.24 lines, rounded
        // to 26.
        QCOMPARE(UtilsQWordCrossProductRounded(550000, 47714, 1000000000u), quint64(26));
        // 1344 * 795 pixels at 60000 mHz make 64,108,800,000, beyond 32 bits, although the
        // quotient fits; the product needs a wider type.
        QCOMPARE(UtilsAccurateCrossProduct(1068480, 60000, 1000), quint32(64108800));
        QCOMPARE(UtilsAccurateCrossProduct(7, 3, 2), quint32(10));
    }
};
DRX_TEST(TestFormatHelpers)

#include "tst_format_helpers.moc"
