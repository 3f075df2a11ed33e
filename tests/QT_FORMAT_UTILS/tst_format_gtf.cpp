/*
 * Checks the GTF timing generator, the search that completes a half-filled record, and the
 * compatibility test, all against worked numbers. Request packs a mode into a request record,
 * GTFGetFormatParameters turns it into a _FORMAT_PARAMETERS, and the slots compare that record
 * field by field. GTFSearchForFormat works from the other end: it takes total lines, rates and
 * sync already in the record and fills in active size, porches and clock. A slot with a _data
 * partner runs once for each row the partner adds. Records are local to each slot, so no slot
 * depends on another.
 */
#include "drxtest.h"

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Gtf.h"

namespace
{
// Rate is in millihertz, 60000 for 60 Hz; with Interlaced set it is the frame rate, not the field
// rate. The quint16 casts wrap a size above 65535.
T_GTF_CONFIG_DATA Request(int Width, int Height, quint32 Rate, int Margin = 0, bool Interlaced = false)
{
    T_GTF_CONFIG_DATA c;
    c.H_ACTIVE = quint16(Width);
    c.V_ACTIVE = quint16(Height);
    c.RATE = Rate;
    c.MARGIN = quint16(Margin);
    c.INTERLACED = Interlaced ? 1 : 0;
    return c;
}
} // namespace

class TestFormatGtf : public QObject
{
    Q_OBJECT
private slots:
    // Each value streamed into a row must have exactly the type of its column, hence the u
    // suffixes and quint64 casts, and QFETCH must name the same type.
    void progressive_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<quint32>("rate");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("result");
        QTest::addColumn<quint64>("clock");
        QTest::addColumn<int>("hfreq");
        // active, total, front porch, sync, back porch (pixels), then
        // active, total, front porch, sync, back porch (lines)
        QTest::addColumn<QList<int>>("timing");
        QTest::addColumn<QString>("name");
        // The line period is estimated first: (16666.7 us - 550 us) / (768 + 1) = 20.958 us, or
        // 47714 Hz. Sync and back porch together fill 550 us, 26 lines, so the back porch is 26 -
        // 3 = 23. The blanking share is 30 - 0.3 * 20.958 = 23.7 percent, which comes to 318
        // pixels and is rounded to 320. The clock is 1344 * 795 * 60.
        QTest::newRow("1024x768@60") << 1024 << 768 << 60000u << 0 << 0 << quint64(64108800) << 47714
                                     << QList<int>{1024, 1344, 56, 104, 160, 768, 795, 1, 3, 23} << "1024x768 GTF";
        QTest::newRow("1920x1080@60") << 1920 << 1080 << 60000u << 0 << 0 << quint64(172798080) << 67074
                                      << QList<int>{1920, 2576, 120, 208, 328, 1080, 1118, 1, 3, 34} << "1920x1080 GTF";
        QTest::newRow("800x600@60") << 800 << 600 << 60000u << 0 << 0 << quint64(38215680) << 37291
                                    << QList<int>{800, 1024, 32, 80, 112, 600, 622, 1, 3, 18} << "800x600 GTF";
        // The width is rounded to whole cells of 8 pixels: 1366 / 8 = 170.75 gives 171 cells, 1368
        // pixels. Result 1 reports the changed width, yet the record is filled in, and the name
        // carries the rounded width.
        QTest::newRow("1366x768@60 rounds up")
            << 1366 << 768 << 60000u << 0 << 1 << quint64(1800) * 795 * 60 << 47714
            << QList<int>{1368, 1800, 72, 144, 216, 768, 795, 1, 3, 23} << "1368x768 GTF";
        // The margin widens the active pixels by 36 but is kept out of the active lines: 768 + 1 +
        // 3 + 24 = 796, and the remaining 26 lines of the 822 are margin. The name therefore reads
        // 1060x768.
        QTest::newRow("1024x768@60 margin 18")
            << 1024 << 768 << 60000u << 18 << 0 << quint64(1396) * 822 * 60 << 49327
            << QList<int>{1060, 1396, 56, 112, 168, 768, 822, 1, 3, 24} << "1060x768 GTF";
        // The margin lines shorten the line-period estimate.
        // 75 Hz needs the 32-bit rate (a 16-bit field would hold 9464).
        QTest::newRow("1024x768@75") << 1024 << 768 << 75000u << 0 << 0 << quint64(1360) * 802 * 75 << 60158
                                     << QList<int>{1024, 1360, 56, 112, 168, 768, 802, 1, 3, 30} << "1024x768 GTF";
        QTest::newRow("1360x1024@72") << 1360 << 1024 << 72000u << 0 << 0 << quint64(141356160) << 76840
                                      << QList<int>{1360, 1840, 96, 144, 240, 1024, 1067, 1, 3, 39} << "1360x1024 GTF";
    }
    void progressive()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(quint32, rate);
        QFETCH(int, margin);
        QFETCH(int, result);
        QFETCH(quint64, clock);
        QFETCH(int, hfreq);
        QFETCH(QList<int>, timing);
        QFETCH(QString, name);
        _FORMAT_PARAMETERS f{};
        QCOMPARE(int(GTFGetFormatParameters(Request(width, height, rate, margin), f)), result);
        QCOMPARE(f.PIXEL_CLK, clock);
        // This is the estimate made before the line count is rounded, so it differs slightly from
        // clock / total pixels: 47714 Hz here against 795 * 60 = 47700 Hz for the first row.
        QCOMPARE(int(f.HORIZONTAL_FREQ), hfreq);
        QCOMPARE(int(f.VERTICAL_FREQ), int(rate));
        QCOMPARE(
            QList<int>({f.H_ACTIVE_PIXEL_PER_LINE, f.TOTAL_PIXELS_PER_LINE, f.H_FRONT_PORCH, f.H_SYNC, f.H_BACK_PORCH,
                        f.V_ACTIVE_LINES_ODD, f.TOTAL_LINES, f.V_FRONT_PORCH_ODD, f.V_SYNC, f.V_BACK_PORCH_ODD}),
            timing);
        QCOMPARE(f.NAME, name);
        // The ratio comes from the requested size, not from the rounded or widened one: the 1366
        // row expects the ratio of 1366x768, although the record holds 1368 pixels.
        QCOMPARE(f.ASPECT_RATIO, FormatGetAspectRatio(quint16(width), quint16(height), true));
        QCOMPARE(f.FORMAT_STANDARD, FORMAT_STANDARD_GTF);
        QCOMPARE(f.FORMAT_TYPE, FORMAT_TYPE_COMPUTER);
        QCOMPARE(int(f.FORMAT_INDEX), 255);
        QCOMPARE(f.SCAN_TYPE, FORMAT_SCAN_TYPE_PROGRESSIVE);
        QCOMPARE(QList<int>({f.V_SYNC_POL, f.H_SYNC_POL, f.SYNC_TRI_LEVEL, f.RESERVED, f.PIXEL_REPEAT_COEFF, f.VIC}),
                 QList<int>({1, 0, 0, 0, 1, 0}));
        // A progressive frame lives wholly in the ODD fields; the EVEN fields and the field starts
        // stay 0.
        QCOMPARE(int(f.V_BACK_PORCH_EVEN + f.V_ACTIVE_LINES_EVEN + f.V_FRONT_PORCH_EVEN + f.FIELD_ODD_START +
                     f.FIELD_EVEN_START + f.BROAD_PULSE_START + f.BROAD_PULSE_SIZE),
                 0);
        // A progressive result runs exactly at the requested rate.
        QCOMPARE(f.PIXEL_CLK, quint64(f.TOTAL_PIXELS_PER_LINE) * f.TOTAL_LINES * rate / 1000);
        QVERIFY(GTFFormatIsCompatible(f));
    }

    // Half a cell goes up: 1364 / 8 = 170.5 gives 171 cells, while 1363 falls to 170. A width that
    // is already a multiple of 8 returns 0.
    void widthRounding_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("result");
        QTest::newRow("1364") << 1364 << 1368 << 1;
        QTest::newRow("1363") << 1363 << 1360 << 1;
        QTest::newRow("1368") << 1368 << 1368 << 0;
    }
    void widthRounding()
    {
        QFETCH(int, width);
        QFETCH(int, active);
        QFETCH(int, result);
        _FORMAT_PARAMETERS f{};
        QCOMPARE(int(GTFGetFormatParameters(Request(width, 768, 60000), f)), result);
        QCOMPARE(int(f.H_ACTIVE_PIXEL_PER_LINE), active);
    }

    void interlaced()
    {
        _FORMAT_PARAMETERS f{};
        QCOMPARE(int(GTFGetFormatParameters(Request(1920, 1080, 30000, 0, true), f)), 0);
        QCOMPARE(int(f.V_ACTIVE_LINES_ODD), 540);
        QCOMPARE(int(f.V_ACTIVE_LINES_EVEN), 540);
        QCOMPARE(int(f.TOTAL_PIXELS_PER_LINE), 2432);
        QCOMPARE(int(f.TOTAL_LINES), 1119);
        QCOMPARE(QList<int>({f.V_FRONT_PORCH_ODD, f.V_BACK_PORCH_ODD, f.V_FRONT_PORCH_EVEN, f.V_BACK_PORCH_EVEN}),
                 QList<int>({1, 15, 2, 15}));
        QCOMPARE(QList<int>({f.FIELD_ODD_START, f.FIELD_EVEN_START}), QList<int>({1, 560}));
        QCOMPARE(f.SCAN_TYPE, FORMAT_SCAN_TYPE_SEGMENTED_FRAME);
        QCOMPARE(int(f.VERTICAL_FREQ), 30000);
        // The real clock of the frame: 2432 x 1119 x 30 Hz.
        QCOMPARE(f.PIXEL_CLK, quint64(81642240));
        QCOMPARE(f.NAME, QString("1920x1080 GTF"));
        // The compatibility test takes progressive records alone, so it refuses even this one,
        // which the generator itself made.
        QVERIFY(!GTFFormatIsCompatible(f));
        int const odd = f.V_SYNC + f.V_BACK_PORCH_ODD + f.V_ACTIVE_LINES_ODD + f.V_FRONT_PORCH_ODD;
        int const even = f.V_SYNC + f.V_BACK_PORCH_EVEN + f.V_ACTIVE_LINES_EVEN + f.V_FRONT_PORCH_EVEN;
        QCOMPARE(odd + even, int(f.TOTAL_LINES));
    }

    void zeroRequestLeavesRecord_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<quint32>("rate");
        QTest::newRow("width") << 0 << 768 << 60000u;
        QTest::newRow("height") << 1024 << 0 << 60000u;
        QTest::newRow("rate") << 1024 << 768 << 0u;
    }
    // A zero in width, height or rate is refused before anything is written. The result is 1, as
    // for a rounded width, so the result alone does not tell a caller whether the record was
    // filled; the preset name and clock prove here that it was not.
    void zeroRequestLeavesRecord()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(quint32, rate);
        _FORMAT_PARAMETERS f{};
        f.NAME = "keep";
        f.PIXEL_CLK = 7;
        QCOMPARE(int(GTFGetFormatParameters(Request(width, height, rate), f)), 1);
        QCOMPARE(f.NAME, QString("keep"));
        QCOMPARE(f.PIXEL_CLK, quint64(7));
        QCOMPARE(int(f.FORMAT_STANDARD), 0);
    }

    // The duty-cycle formula holds down to these heights (line period up to 100 us).
    void shortestMeaningfulFrames_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<quint32>("rate");
        QTest::newRow("161 at 60") << 161 << 60000u;
        QTest::newRow("194 at 50") << 194 << 50000u;
        QTest::newRow("327 at 30") << 327 << 30000u;
        QTest::newRow("411 at 23.976") << 411 << 23976u;
    }
    void shortestMeaningfulFrames()
    {
        QFETCH(int, lines);
        QFETCH(quint32, rate);
        _FORMAT_PARAMETERS f{};
        GTFGetFormatParameters(Request(640, lines, rate), f);
        QVERIFY(f.HORIZONTAL_FREQ >= 10000);
        QVERIFY(f.TOTAL_PIXELS_PER_LINE >= 640);
        GTFGetFormatParameters(Request(640, lines - 1, rate), f);
        QVERIFY(f.HORIZONTAL_FREQ < 10000);
        // Beyond the formula's range the result stays defined: no blanking, no crash.
        QCOMPARE(int(f.TOTAL_PIXELS_PER_LINE), 640);
        // An extreme request, two lines at a thousandth of a hertz; only the active width is
        // checked, as it does not depend on the line period.
        GTFGetFormatParameters(Request(640, 2, 1), f);
        QCOMPARE(int(f.H_ACTIVE_PIXEL_PER_LINE), 640);
    }

    void syncLongerThanHalfTheBlanking()
    {
        // 640x480 at 24 Hz: 32 pixels of blanking against a 56-pixel sync.
        _FORMAT_PARAMETERS f{};
        // The sync is 8 percent of the line in whole cells, 672 * 0.08 = 53.8, so 56 pixels. The
        // back porch takes half the blanking, 16, and the sync is cut to the other half, which
        // leaves a front porch of 0 instead of a negative number wrapping in an unsigned field.
        GTFGetFormatParameters(Request(640, 480, 24000), f);
        QCOMPARE(QList<int>({f.TOTAL_PIXELS_PER_LINE, f.H_FRONT_PORCH, f.H_SYNC, f.H_BACK_PORCH}),
                 QList<int>({672, 0, 16, 16}));
        QCOMPARE(f.H_SYNC + f.H_BACK_PORCH + f.H_ACTIVE_PIXEL_PER_LINE + f.H_FRONT_PORCH, int(f.TOTAL_PIXELS_PER_LINE));
    }

    void searchForFormat()
    {
        _FORMAT_PARAMETERS f{};
        f.TOTAL_LINES = 795;
        f.VERTICAL_FREQ = 60000;
        f.HORIZONTAL_FREQ = 47714;
        f.V_SYNC = 3;
        f.V_SYNC_POL = 1;
        f.H_SYNC_POL = 0;
        // A stale value, which the search must clear to 0 for a progressive result.
        f.V_ACTIVE_LINES_EVEN = 3;
        // From 795 total lines the search takes off 26 for sync and back porch and 1 for the front
        // porch, leaving 768 active; the 4:3 ratio then gives 1024 pixels.
        QVERIFY(GTFSearchForFormat(f, FORMAT_ASP_RATIO_4_3));
        QCOMPARE(int(f.V_ACTIVE_LINES_ODD), 768);
        QCOMPARE(int(f.H_ACTIVE_PIXEL_PER_LINE), 1024);
        QCOMPARE(int(f.TOTAL_PIXELS_PER_LINE), 1344);
        QCOMPARE(QList<int>({f.H_FRONT_PORCH, f.H_SYNC, f.H_BACK_PORCH}), QList<int>({56, 104, 160}));
        QCOMPARE(QList<int>({f.V_FRONT_PORCH_ODD, f.V_BACK_PORCH_ODD}), QList<int>({1, 23}));
        QCOMPARE(f.PIXEL_CLK, quint64(64108800));
        QCOMPARE(f.NAME, QString("1024x768 GTF"));
        QCOMPARE(int(f.V_ACTIVE_LINES_EVEN), 0);
        QCOMPARE(f.FORMAT_STANDARD, FORMAT_STANDARD_GTF);
        QCOMPARE(int(f.FORMAT_INDEX), 255);
        QCOMPARE(f.ASPECT_RATIO, FORMAT_ASP_RATIO_4_3);
        // Totals, rates, sync and polarities are the caller's.
        QCOMPARE(QList<int>({f.TOTAL_LINES, int(f.HORIZONTAL_FREQ), f.V_SYNC, f.V_SYNC_POL}),
                 QList<int>({795, 47714, 3, 1}));

        // Odd active lines give one line to the back porch.
        f.TOTAL_LINES = 796;
        // 796 - 27 = 769 active lines is odd, so 768 are kept and the back porch grows from 23 to
        // 24; the sum 1 + 3 + 24 + 768 is again 796.
        GTFSearchForFormat(f, FORMAT_ASP_RATIO_4_3);
        QCOMPARE(int(f.V_ACTIVE_LINES_ODD), 768);
        QCOMPARE(int(f.V_BACK_PORCH_ODD), 24);

        // Ratio "none": aspect value 0, so no pixels at all.
        GTFSearchForFormat(f, FORMAT_ASP_RATIO_NONE);
        // The record still held the sizes of the earlier search, so these zeros show that they are
        // overwritten.
        QCOMPARE(QList<int>({f.H_ACTIVE_PIXEL_PER_LINE, f.TOTAL_PIXELS_PER_LINE, f.H_SYNC, int(f.PIXEL_CLK)}),
                 QList<int>({0, 0, 0, 0}));

        // No line frequency: defined result, no division by zero.
        f.HORIZONTAL_FREQ = 0;
        QVERIFY(!GTFSearchForFormat(f, FORMAT_ASP_RATIO_16_9));
        f.HORIZONTAL_FREQ = 5000;
        // A ratio value of 12 has no named ratio in these tests and 5000 Hz lies below the range
        // of the formula; the call only has to return.
        GTFSearchForFormat(f, _FORMAT_ASP_RATIO(12));
    }

    // Each refusal starts from a fresh copy of an accepted record with one field changed, so it
    // can rest on that field alone.
    void compatibility()
    {
        _FORMAT_PARAMETERS f{};
        GTFGetFormatParameters(Request(1024, 768, 60000), f);
        QVERIFY(GTFFormatIsCompatible(f));
        _FORMAT_PARAMETERS g = f;
        g.H_SYNC_POL = 1;
        QVERIFY(!GTFFormatIsCompatible(g));
        g = f;
        g.V_SYNC = 4;
        QVERIFY(!GTFFormatIsCompatible(g));
        for (int scan = 1; scan <= 3; ++scan)
        {
            g = f;
            g.SCAN_TYPE = _FORMAT_SCAN_TYPE(scan);
            QVERIFY(!GTFFormatIsCompatible(g));
        }
        g = f;
        g.VERTICAL_FREQ = 0;
        QVERIFY(!GTFFormatIsCompatible(g));
    }
};
DRX_TEST(TestFormatGtf)

#include "tst_format_gtf.moc"
