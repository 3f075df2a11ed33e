/*
 * Computes CVT timings for chosen resolutions, rates and blanking kinds and compares the records
 * with fixed numbers. Request packs the arguments into a config, and Compute hands it to
 * CVTGetFormatParameters and returns the filled record. Other cases fill records by hand and go
 * the opposite way: which sync signatures count as CVT, and how CVTSearchForFormat rebuilds a
 * timing from line totals, rates and sync. Requested rates and VERTICAL_FREQ are in mHz,
 * HORIZONTAL_FREQ and PIXEL_CLK in Hz. Kind 0 is standard blanking, 1 and 2 are reduced v1 and v2,
 * and 3 is reduced with a chosen horizontal blank.
 */
#include "drxtest.h"

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cvt.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Gtf.h"

namespace
{
// HBlank is meant for kind 3: the kind 1 row passes 80 and still gets 160 blank pixels. Sizes are
// narrowed to 16 bits, so they must stay within 65535.
T_CVT_CONFIG_DATA Request(int Width, int Height, quint32 Rate, quint32 Kind, bool Exact = false,
                          bool Interlaced = false, int HBlank = 80)
{
    T_CVT_CONFIG_DATA c;
    c.H_ACTIVE = quint16(Width);
    c.V_ACTIVE = quint16(Height);
    c.RATE = Rate;
    c.MARGIN = 0;
    c.REDUCED_BLK = Kind;
    c.INTERLACED = Interlaced ? 1 : 0;
    c.EXACT_RATE = Exact ? 1 : 0;
    c.RB_H_BLANK = quint16(HBlank);
    return c;
}

// The flag passed out through Result does not mean success. It is false for a timing computed as
// requested, and true when the width was rounded or when a zero in the request left the record
// unwritten.
_FORMAT_PARAMETERS Compute(T_CVT_CONFIG_DATA const &Config, bool *Result = nullptr)
{
    _FORMAT_PARAMETERS f{};
    bool const r = CVTGetFormatParameters(&Config, &f);
    if (Result)
        *Result = r;
    return f;
}
} // namespace

class TestFormatCvt : public QObject
{
    Q_OBJECT
private slots:
    void timings_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<quint32>("rate");
        QTest::addColumn<quint32>("kind");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<int>("hblank");
        QTest::addColumn<quint64>("clock");
        QTest::addColumn<int>("htotal");
        QTest::addColumn<int>("vtotal");
        QTest::addColumn<int>("hfreq");
        QTest::addColumn<int>("vfreq");
        // h sync, h back, h front, v sync, v back, v front
        QTest::addColumn<QList<int>>("porches");

        // 2576 x 1120 x 60 is 173107200. Standard blanking rounds the clock down to a step of 0.25
        // MHz, 173000000, which lowers the rate to 59963. The "rate kept" row below shows the
        // unrounded clock.
        QTest::newRow("1080p60 standard") << 1920 << 1080 << 60000u << 0u << false << 80 << quint64(173000000) << 2576
                                          << 1120 << 67158 << 59963 << QList<int>{200, 328, 128, 5, 32, 3};
        // v1 blanks a fixed 160 pixels and rounds the clock in the same way, from 138652800 to
        // 138500000.
        QTest::newRow("1080p60 reduced v1") << 1920 << 1080 << 60000u << 1u << false << 80 << quint64(138500000) << 2080
                                            << 1111 << 66587 << 59934 << QList<int>{32, 80, 48, 5, 23, 3};
        // v2 fixes the vertical sync at 8 lines and the back porch at 6, so the front porch takes
        // the rest: 1111 - 1080 - 14 = 17.
        QTest::newRow("1080p60 reduced v2") << 1920 << 1080 << 60000u << 2u << false << 80 << quint64(133320000) << 2000
                                            << 1111 << 66660 << 60000 << QList<int>{32, 40, 8, 8, 6, 17};
        // Sync 32 and front porch 8 stay put, and a wider blank goes into the back porch: 120 - 40
        // = 80.
        QTest::newRow("1080p60 reduced blank 120") << 1920 << 1080 << 60000u << 3u << false << 120 << quint64(135986400)
                                                   << 2040 << 1111 << 66660 << 60000 << QList<int>{32, 80, 8, 8, 6, 17};
        QTest::newRow("1080p60 standard rate kept")
            << 1920 << 1080 << 60000u << 0u << true << 80 << quint64(173107200) << 2576 << 1120 << 67195 << 60000
            << QList<int>{200, 328, 128, 5, 32, 3};
        // The total leaves only 494 - 480 = 14 blank lines, which sync and back porch use up.
        QTest::newRow("480p60 reduced v2, front porch 0")
            << 640 << 480 << 60000u << 2u << false << 80 << quint64(21340800) << 720 << 494 << 29640 << 60000
            << QList<int>{32, 40, 8, 8, 6, 0};
        // This row and the next share one geometry but differ in clock rounding. 2000 x 1111 x
        // 59.94 is 133186680: v2 lands below it on a whole kHz, kind 3 above it at 2000 x 66594.
        QTest::newRow("1080p59.94 reduced v2") << 1920 << 1080 << 59940u << 2u << false << 80 << quint64(133186000)
                                               << 2000 << 1111 << 66593 << 59940 << QList<int>{32, 40, 8, 8, 6, 17};
        QTest::newRow("1080p59.94 reduced blank 80")
            << 1920 << 1080 << 59940u << 3u << false << 80 << quint64(133188000) << 2000 << 1111 << 66593 << 59940
            << QList<int>{32, 40, 8, 8, 6, 17};
        // Kind 3 holds the blank within 80 to 200 pixels, on the 8-pixel cell.
        QTest::newRow("reduced blank 300 held at 200")
            << 1920 << 1080 << 60000u << 3u << false << 300 << quint64(2120) * 66660 << 2120 << 1111 << 66660 << 60000
            << QList<int>{32, 160, 8, 8, 6, 17};
        QTest::newRow("reduced blank 60 raised to 80")
            << 1920 << 1080 << 60000u << 3u << false << 60 << quint64(2000) * 66660 << 2000 << 1111 << 66660 << 60000
            << QList<int>{32, 40, 8, 8, 6, 17};
        // 127 is cut to 120, the next multiple of 8 below, hence the total of 2040.
        QTest::newRow("kind above 3 acts as 3") << 1920 << 1080 << 60000u << 9u << false << 127 << quint64(2040) * 66660
                                                << 2040 << 1111 << 66660 << 60000 << QList<int>{32, 80, 8, 8, 6, 17};
    }
    void timings()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(quint32, rate);
        QFETCH(quint32, kind);
        QFETCH(bool, exact);
        QFETCH(int, hblank);
        QFETCH(quint64, clock);
        QFETCH(int, htotal);
        QFETCH(int, vtotal);
        QFETCH(int, hfreq);
        QFETCH(int, vfreq);
        QFETCH(QList<int>, porches);

        // Starts as the opposite of the expected value, so a flag that is never written fails the
        // check.
        bool result = true;
        _FORMAT_PARAMETERS const f = Compute(Request(width, height, rate, kind, exact, false, hblank), &result);
        QVERIFY(!result);
        QCOMPARE(f.PIXEL_CLK, clock);
        QCOMPARE(int(f.TOTAL_PIXELS_PER_LINE), htotal);
        QCOMPARE(int(f.TOTAL_LINES), vtotal);
        QCOMPARE(int(f.HORIZONTAL_FREQ), hfreq);
        QCOMPARE(int(f.VERTICAL_FREQ), vfreq);
        QCOMPARE(
            QList<int>({f.H_SYNC, f.H_BACK_PORCH, f.H_FRONT_PORCH, f.V_SYNC, f.V_BACK_PORCH_ODD, f.V_FRONT_PORCH_ODD}),
            porches);
        QCOMPARE(int(f.H_ACTIVE_PIXEL_PER_LINE), width);
        QCOMPARE(int(f.V_ACTIVE_LINES_ODD), height);
        // Sync, porches and active part must fill each total exactly, so a change to one porch has
        // to be balanced by another or by the total.
        QCOMPARE(f.H_SYNC + f.H_BACK_PORCH + f.H_ACTIVE_PIXEL_PER_LINE + f.H_FRONT_PORCH, int(f.TOTAL_PIXELS_PER_LINE));
        QCOMPARE(f.V_SYNC + f.V_BACK_PORCH_ODD + f.V_ACTIVE_LINES_ODD + f.V_FRONT_PORCH_ODD, int(f.TOTAL_LINES));
        QCOMPARE(f.NAME, QString("%1x%2 CVT").arg(width).arg(height));

        // Fixed fields of every computed progressive record.
        QCOMPARE(f.FORMAT_INDEX, quint8(255));
        QCOMPARE(f.FORMAT_STANDARD, FORMAT_STANDARD_CVT);
        QCOMPARE(f.FORMAT_TYPE, FORMAT_TYPE_COMPUTER);
        QCOMPARE(f.SCAN_TYPE, FORMAT_SCAN_TYPE_PROGRESSIVE);
        QCOMPARE(f.RESERVED, quint8(0));
        QCOMPARE(f.PIXEL_REPEAT_COEFF, quint8(1));
        QCOMPARE(f.VIC, quint16(0));
        QCOMPARE(f.SYNC_TRI_LEVEL, quint8(0));
        QCOMPARE(f.ASPECT_RATIO, FormatGetAspectRatio(quint16(width), quint16(height), true));
        // A progressive record keeps its vertical timing in the odd-field members, and the even
        // ones stay 0.
        QCOMPARE(int(f.V_BACK_PORCH_EVEN + f.V_ACTIVE_LINES_EVEN + f.V_FRONT_PORCH_EVEN), 0);
        QCOMPARE(int(f.FIELD_ODD_START + f.FIELD_EVEN_START + f.BROAD_PULSE_START + f.BROAD_PULSE_SIZE), 0);
        // Standard blanking: V+ H-; reduced: V- H+.
        QCOMPARE(int(f.V_SYNC_POL), kind == 0 ? 1 : 0);
        QCOMPARE(int(f.H_SYNC_POL), kind == 0 ? 0 : 1);
        QVERIFY(CVTFormatIsCompatible(&f));
        // The type is read back from the timing, which does not record the requested kind. With an
        // 80-pixel blank, kind 3 has the same 40-pixel back porch as v2 and reads as 2; kind 9
        // reads as 3.
        QCOMPARE(CVTFormatReducedType(&f),
                 std::min<quint32>(kind, 3) == 3 && f.H_BACK_PORCH == 40 ? 2u : std::min<quint32>(kind, 3));
        QCOMPARE(CVTFormatIsReduced(&f), kind != 0);
    }

    void widthRounding()
    {
        bool result = false;
        // Kinds 0 and 1 round the width down to a multiple of 8 and report that with true. The
        // height stays at 721, and the name shows the rounded width.
        _FORMAT_PARAMETERS f = Compute(Request(1283, 721, 50000, 0), &result);
        QVERIFY(result);
        QCOMPARE(int(f.H_ACTIVE_PIXEL_PER_LINE), 1280);
        QCOMPARE(f.NAME, QString("1280x721 CVT"));
        f = Compute(Request(1283, 721, 50000, 1), &result);
        QVERIFY(result);
        QCOMPARE(int(f.H_ACTIVE_PIXEL_PER_LINE), 1280);
        // Reduced blanking v2 and the custom blank keep the width.
        f = Compute(Request(1283, 721, 50000, 2), &result);
        QVERIFY(!result);
        QCOMPARE(int(f.H_ACTIVE_PIXEL_PER_LINE), 1283);
        // The aspect ratio comes from the unrounded width: 1366x768 is 16:9 (5-line sync),
        // 1090x817 is 4:3 (4 lines).
        f = Compute(Request(1366, 768, 60000, 0), &result);
        // 1366 / 768 is 1.7786 against 1.7778 for 16:9, so the ratio lookup accepts a small error.
        // The rounded width is further off, at 1.7708.
        QCOMPARE(f.ASPECT_RATIO, FORMAT_ASP_RATIO_16_9);
        QCOMPARE(int(f.V_SYNC), 5);
        QCOMPARE(int(f.H_ACTIVE_PIXEL_PER_LINE), 1360);
        f = Compute(Request(1090, 817, 60000, 0), &result);
        QCOMPARE(f.ASPECT_RATIO, FORMAT_ASP_RATIO_4_3);
        QCOMPARE(int(f.V_SYNC), 4);
    }

    void verticalSyncByAspect_data()
    {
        // The sync width stands for the aspect ratio, but not uniquely: 5:4 and 15:9 share 7
        // lines, and 256:135, 64:27 and unmatched sizes all get 10. A search that starts from the
        // sync needs the line total to separate the first two.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("vsync");
        QTest::newRow("5:4") << 1280 << 1024 << 7;
        QTest::newRow("4:3") << 1024 << 768 << 4;
        QTest::newRow("16:10") << 1920 << 1200 << 6;
        QTest::newRow("15:9") << 1280 << 768 << 7;
        QTest::newRow("16:9") << 1280 << 720 << 5;
        QTest::newRow("256:135") << 4096 << 2160 << 10;
        QTest::newRow("64:27") << 2560 << 1080 << 10;
        QTest::newRow("none") << 1280 << 600 << 10;
    }
    void verticalSyncByAspect()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, vsync);
        for (quint32 kind : {0u, 1u})
        {
            _FORMAT_PARAMETERS const f = Compute(Request(width, height, 60000, kind));
            QCOMPARE(int(f.V_SYNC), vsync);
            // A 10-line sync is outside the CVT signature.
            QCOMPARE(CVTFormatIsCompatible(&f), vsync != 10);
        }
        // Kinds 2 and 3 use 8 lines whatever the ratio, so their sync says nothing about the
        // picture shape.
        for (quint32 kind : {2u, 3u})
            QCOMPARE(int(Compute(Request(width, height, 60000, kind)).V_SYNC), 8);
    }

    // At low rates a line lasts long, so the minimum blanking time fills few lines and a fixed
    // line count takes over. For 5760x1080 at 24 Hz a line takes about 37.97 us, so CVT's 550 us
    // needs 15 lines, fewer than 10 + 7 = 17. The total is 1080 + 17 + 3 = 1100.
    void minimumVerticalBlanking()
    {
        // Standard blanking: sync plus back porch at least sync + 7 lines.
        _FORMAT_PARAMETERS f = Compute(Request(5760, 1080, 24000, 0));
        QCOMPARE(int(f.TOTAL_LINES), 1100);
        QCOMPARE(int(f.V_SYNC), 10);
        QCOMPARE(int(f.V_BACK_PORCH_ODD), 7);
        QCOMPARE(int(f.V_FRONT_PORCH_ODD), 3);
        // Reduced blanking v1: blanking at least sync + 10 lines.
        f = Compute(Request(5120, 1440, 23976, 1));
        // CVT's 460 us for reduced blanking would need 17 lines here, fewer than the 10 + 7 + 3 =
        // 20 that are used.
        QCOMPARE(int(f.TOTAL_LINES), 1460);
        QCOMPARE(int(f.V_SYNC), 10);
        QCOMPARE(int(f.V_BACK_PORCH_ODD), 7);
        QCOMPARE(int(f.V_FRONT_PORCH_ODD), 3);
        // A 16:9 size has a 5-line sync, so the same floor is 15 lines, and the back porch is 7
        // again.
        f = Compute(Request(1920, 1080, 24000, 1));
        QCOMPARE(int(f.V_SYNC + f.V_BACK_PORCH_ODD + f.V_FRONT_PORCH_ODD), 15);
        QCOMPARE(int(f.V_BACK_PORCH_ODD), 7);
    }

    // Each field carries half of the 1080 lines. The frame total is odd, so the fields cannot be
    // equal: the even one gets the extra line in its front porch, 582 + 583 = 1165.
    void interlaced()
    {
        _FORMAT_PARAMETERS const f = Compute(Request(1920, 1080, 60000, 0, false, true));
        QCOMPARE(int(f.TOTAL_LINES), 1165);
        QCOMPARE(int(f.V_ACTIVE_LINES_ODD), 540);
        QCOMPARE(int(f.V_ACTIVE_LINES_EVEN), 540);
        QCOMPARE(f.SCAN_TYPE, FORMAT_SCAN_TYPE_SEGMENTED_FRAME);
        QCOMPARE(int(f.V_FRONT_PORCH_ODD), 3);
        QCOMPARE(int(f.V_FRONT_PORCH_EVEN), 4);
        QCOMPARE(f.V_BACK_PORCH_EVEN, f.V_BACK_PORCH_ODD);
        // Close to twice the requested 60000, so for interlaced records this value cannot be
        // compared with the request directly.
        QCOMPARE(int(f.VERTICAL_FREQ), 119896);
        QCOMPARE(int(f.FIELD_ODD_START), 1);
        int const oddField = f.V_SYNC + f.V_BACK_PORCH_ODD + f.V_ACTIVE_LINES_ODD + f.V_FRONT_PORCH_ODD;
        int const evenField = f.V_SYNC + f.V_BACK_PORCH_EVEN + f.V_ACTIVE_LINES_EVEN + f.V_FRONT_PORCH_EVEN;
        QCOMPARE(oddField + evenField, int(f.TOTAL_LINES));
        // Field starts count lines from 1, so after 582 odd-field lines the even field begins at
        // 583.
        QCOMPARE(int(f.FIELD_EVEN_START), oddField + 1);
        QCOMPARE(f.NAME, QString("1920x1080 CVT"));
        QVERIFY(!CVTFormatIsCompatible(&f));
    }

    void zeroRequestLeavesRecord_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<quint32>("rate");
        QTest::newRow("width") << 0 << 1080 << 60000u;
        QTest::newRow("height") << 1920 << 0 << 60000u;
        QTest::newRow("rate") << 1920 << 1080 << 0u;
    }
    // One zero among width, height and rate is enough to refuse the request. The record is
    // prefilled so that a write to it would show.
    void zeroRequestLeavesRecord()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(quint32, rate);
        _FORMAT_PARAMETERS f{};
        f.PIXEL_CLK = 12345;
        f.NAME = "keep";
        T_CVT_CONFIG_DATA const c = Request(width, height, rate, 0);
        QVERIFY(CVTGetFormatParameters(&c, &f));
        QCOMPARE(f.PIXEL_CLK, quint64(12345));
        QCOMPARE(f.NAME, QString("keep"));
        // Computed records get 1 here, so 0 shows that the fixed fields were not written either.
        QCOMPARE(f.PIXEL_REPEAT_COEFF, quint8(0));
    }

    // One record is changed step by step, so later checks depend on values left by earlier lines.
    // Keep the order when adding a step.
    void signatures()
    {
        _FORMAT_PARAMETERS f{};
        f.VERTICAL_FREQ = 60000;
        f.HORIZONTAL_FREQ = 67500;
        f.V_ACTIVE_LINES_ODD = 1080;
        f.V_SYNC = 5;
        f.V_SYNC_POL = 1;
        f.H_SYNC_POL = 1; // both positive: not CVT
        QVERIFY(!CVTFormatIsCompatible(&f));
        // 0 is also the answer for standard blanking, so it does not by itself mean that the
        // record is CVT.
        QCOMPARE(CVTFormatReducedType(&f), 0u);
        f.H_SYNC_POL = 0;
        QVERIFY(CVTFormatIsCompatible(&f));
        QVERIFY(!CVTFormatIsReduced(&f));
        // 3 and 9 lie just outside the accepted sync widths; 4 and 8 both occur in compatible
        // timings.
        f.V_SYNC = 3;
        QVERIFY(!CVTFormatIsCompatible(&f));
        f.V_SYNC = 9;
        QVERIFY(!CVTFormatIsCompatible(&f));
        f.V_SYNC = 8;
        // With 8 lines the sync width fits again, so the zero line rate is what makes the check
        // fail.
        f.HORIZONTAL_FREQ = 0;
        QVERIFY(!CVTFormatIsCompatible(&f));
        // The reduced type reads polarities, sync width and back porch only.
        f.V_SYNC_POL = 0;
        f.H_SYNC_POL = 1;
        f.V_SYNC = 12;
        f.SCAN_TYPE = FORMAT_SCAN_TYPE_INTERLACED_TOP_FIRST;
        // The line rate is still 0, the sync of 12 lines is too wide and the scan is interlaced,
        // yet the type is 1. CVTFormatIsReduced refuses the same record, so it is the one to ask
        // whether a timing really is reduced CVT.
        QCOMPARE(CVTFormatReducedType(&f), 1u);
        QVERIFY(!CVTFormatIsReduced(&f));
        f.V_SYNC = 8;
        // With an 8-line sync the back porch decides: 40 reads as v2, 80 as kind 3.
        f.H_BACK_PORCH = 40;
        QCOMPARE(CVTFormatReducedType(&f), 2u);
        f.H_BACK_PORCH = 80;
        QCOMPARE(CVTFormatReducedType(&f), 3u);
    }

    // Sync width, line total, rates and polarities are enough for the search. The 5-line sync
    // means 16:9. At 67158 lines per second, 550 us takes 37 lines; with 3 of front porch that
    // leaves 1120 - 40 = 1080 active lines, and the ratio gives 1920.
    void searchForFormat()
    {
        _FORMAT_PARAMETERS f{};
        f.V_SYNC = 5;
        f.TOTAL_LINES = 1120;
        f.HORIZONTAL_FREQ = 67158;
        f.VERTICAL_FREQ = 59963;
        f.V_SYNC_POL = 1;
        f.H_SYNC_POL = 0;
        // Values left over from some other timing, which the search has to clear.
        f.V_ACTIVE_LINES_EVEN = 7;
        f.FIELD_EVEN_START = 9;
        QVERIFY(CVTSearchForFormat(&f));
        QCOMPARE(int(f.H_ACTIVE_PIXEL_PER_LINE), 1920);
        QCOMPARE(int(f.V_ACTIVE_LINES_ODD), 1080);
        QCOMPARE(int(f.TOTAL_PIXELS_PER_LINE), 2576);
        QCOMPARE(int(f.H_SYNC), 200);
        QCOMPARE(int(f.H_BACK_PORCH), 328);
        QCOMPARE(int(f.H_FRONT_PORCH), 128);
        QCOMPARE(int(f.V_BACK_PORCH_ODD), 32);
        QCOMPARE(int(f.V_FRONT_PORCH_ODD), 3);
        // The clock is rebuilt as 2576 x 1120 x 59.963 Hz, cut to whole Hz. It therefore differs
        // by 450 Hz from the 173000000 of the computed timing.
        QCOMPARE(f.PIXEL_CLK, quint64(173000450));
        QCOMPARE(f.NAME, QString("1920x1080 CVT"));
        QCOMPARE(f.ASPECT_RATIO, FORMAT_ASP_RATIO_16_9);
        QCOMPARE(int(f.V_ACTIVE_LINES_EVEN), 0);
        QCOMPARE(int(f.FIELD_EVEN_START), 0);
        QCOMPARE(f.FORMAT_INDEX, quint8(255));
        QCOMPARE(f.FORMAT_STANDARD, FORMAT_STANDARD_CVT);
        // Kept: totals, rates, sync and polarities.
        QCOMPARE(int(f.TOTAL_LINES), 1120);
        QCOMPARE(int(f.HORIZONTAL_FREQ), 67158);
        QCOMPARE(int(f.VERTICAL_FREQ), 59963);

        // A 7-line sync is 5:4 at the 5:4 totals, else 15:9.
        _FORMAT_PARAMETERS g{};
        g.V_SYNC = 7;
        // 1024 active lines plus 48 blank ones, the blanking CVT needs at 80000 lines per second.
        g.TOTAL_LINES = 1072;
        g.HORIZONTAL_FREQ = 80000;
        g.VERTICAL_FREQ = 74627;
        g.V_SYNC_POL = 1;
        CVTSearchForFormat(&g);
        QCOMPARE(g.ASPECT_RATIO, FORMAT_ASP_RATIO_5_4);
        QCOMPARE(int(g.H_ACTIVE_PIXEL_PER_LINE), 1280);
        QCOMPARE(int(g.V_ACTIVE_LINES_ODD), 1024);
        // g is reused: the first search kept its sync, rates and polarities, so the new total
        // alone tips the ratio to 15:9.
        g.TOTAL_LINES = 1100;
        CVTSearchForFormat(&g);
        QCOMPARE(g.ASPECT_RATIO, FORMAT_ASP_RATIO_15_9);

        // Round trip on a reduced v1 timing.
        T_CVT_CONFIG_DATA const c = Request(1920, 1080, 60000, 1);
        _FORMAT_PARAMETERS r = Compute(c);
        _FORMAT_PARAMETERS const computed = r;
        // Clearing the name makes its comparison below depend on the search writing it again.
        r.NAME.clear();
        QVERIFY(CVTSearchForFormat(&r));
        QCOMPARE(r.H_ACTIVE_PIXEL_PER_LINE, computed.H_ACTIVE_PIXEL_PER_LINE);
        QCOMPARE(r.V_ACTIVE_LINES_ODD, computed.V_ACTIVE_LINES_ODD);
        QCOMPARE(r.TOTAL_PIXELS_PER_LINE, computed.TOTAL_PIXELS_PER_LINE);
        QCOMPARE(r.V_BACK_PORCH_ODD, computed.V_BACK_PORCH_ODD);
        QCOMPARE(r.NAME, computed.NAME);

        // Reduced signature with an 8-line sync: false, untouched.
        _FORMAT_PARAMETERS h{};
        // These are the totals and rates of the 1080p60 reduced v2 row. Since an 8-line sync fits
        // every ratio, the picture shape cannot be recovered from it, and the search gives up
        // before writing.
        h.V_SYNC = 8;
        h.V_SYNC_POL = 0;
        h.H_SYNC_POL = 1;
        h.TOTAL_LINES = 1111;
        h.HORIZONTAL_FREQ = 66660;
        h.VERTICAL_FREQ = 60000;
        h.NAME = "keep";
        QVERIFY(!CVTSearchForFormat(&h));
        QCOMPARE(h.NAME, QString("keep"));
        QCOMPARE(int(h.PIXEL_REPEAT_COEFF), 0);
        QCOMPARE(int(h.H_ACTIVE_PIXEL_PER_LINE), 0);
    }

    // Both searches make a measured record the same progressive computer
    // timing: no even field, broad pulse, field starts, repetition or code.
    void searchesClearTheSameFields()
    {
        // Every field checked below starts with a value other than the expected one, so a field
        // that a search skips is caught. The interlaced scan type does not keep the CVT search
        // from matching.
        _FORMAT_PARAMETERS Measured{};
        Measured.V_SYNC = 5;
        Measured.TOTAL_LINES = 1120;
        Measured.HORIZONTAL_FREQ = 67158;
        Measured.VERTICAL_FREQ = 59963;
        Measured.V_SYNC_POL = 1;
        Measured.V_BACK_PORCH_EVEN = Measured.V_ACTIVE_LINES_EVEN = Measured.V_FRONT_PORCH_EVEN = 3;
        Measured.BROAD_PULSE_START = Measured.BROAD_PULSE_SIZE = 4;
        Measured.FIELD_ODD_START = Measured.FIELD_EVEN_START = 5;
        Measured.FORMAT_TYPE = FORMAT_TYPE_HDTV;
        Measured.SCAN_TYPE = FORMAT_SCAN_TYPE_INTERLACED_TOP_FIRST;
        Measured.SYNC_TRI_LEVEL = Measured.RESERVED = 1;
        Measured.PIXEL_REPEAT_COEFF = 2;
        Measured.VIC = 16;
        // Each search rewrites its record in place, so each one gets its own copy of the same
        // input.
        _FORMAT_PARAMETERS Cvt = Measured;
        _FORMAT_PARAMETERS Gtf = Measured;
        QVERIFY(CVTSearchForFormat(&Cvt));
        // The GTF search is told the ratio, while the CVT search derives it from the 5-line sync.
        GTFSearchForFormat(Gtf, FORMAT_ASP_RATIO_16_9);
        for (_FORMAT_PARAMETERS const &F : {Cvt, Gtf})
        {
            // The single 1 in the expected list belongs to PIXEL_REPEAT_COEFF, meaning no
            // repetition. Keep both lists in the same order when adding a field.
            QCOMPARE(QList<int>({F.V_BACK_PORCH_EVEN, F.V_ACTIVE_LINES_EVEN, F.V_FRONT_PORCH_EVEN, F.BROAD_PULSE_START,
                                 F.BROAD_PULSE_SIZE, F.FIELD_ODD_START, F.FIELD_EVEN_START, F.SYNC_TRI_LEVEL,
                                 F.RESERVED, F.PIXEL_REPEAT_COEFF, F.VIC}),
                     QList<int>({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
            QCOMPARE(F.FORMAT_TYPE, FORMAT_TYPE_COMPUTER);
            QCOMPARE(F.SCAN_TYPE, FORMAT_SCAN_TYPE_PROGRESSIVE);
        }
    }
};
DRX_TEST(TestFormatCvt)

#include "tst_format_cvt.moc"
