/*
 * Tests the format helpers in two classes. TestFormatCapacity feeds hand-made and table timings to
 * the budget and capacity functions, then walks the enum conversions, plug types and layouts over
 * valid and out-of-range values, with ErrorTraces collecting what the layout calls report.
 * TestFormatCvtCrossCheck runs edid-decode as a separate process, parses the timing it prints and
 * compares that with the helpers' CVT records. Both classes build the catalogue in initTestCase,
 * which Qt Test runs before the other slots.
 */
#include "drxtest.h"
#include "drxtool.h"

#include "formats_fixture.h"
#include "formats_records.h"

#include "FORMATS/FORMATS_Helpers.h"

#include <QProcess>
#include <QRegularExpression>

using namespace FormatsTest;

namespace
{
// Fills in just the fields the capacity tests vary; the others stay as the record's default
// construction leaves them. The horizontal counts are cut to 16 bits, so 65535 is the largest
// usable total.
_FORMAT_PARAMETERS Timing(quint64 Clock, int HTotal, int HActive, quint32 Rate, bool Interlaced = false)
{
    _FORMAT_PARAMETERS F;
    F.PIXEL_CLK = Clock;
    F.TOTAL_PIXELS_PER_LINE = quint16(HTotal);
    F.H_ACTIVE_PIXEL_PER_LINE = quint16(HActive);
    F.VERTICAL_FREQ = Rate;
    F.SCAN_TYPE = Interlaced ? FORMAT_SCAN_TYPE_INTERLACED_TOP_FIRST : FORMAT_SCAN_TYPE_PROGRESSIVE;
    return F;
}

// One expected layout; in the tables below Count equals Columns times Rows.
struct LAYOUT
{
    int Count, Columns, Rows;
};
}

// Record-field conversions, CEA-861 plug types, layouts and processing capacity.
class TestFormatCapacity : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Catalogue(); }

    // The ordinary rows fit a budget of 312500000 * hTotal / clock * rate / refRate, with the
    // fraction dropped, less 108. For 1080p60 that is 2200 * 312500000 / 148500000 = 4629.6, so
    // 4629 - 108 = 4521.
    void capacity_data()
    {
        QTest::addColumn<quint64>("clock");
        QTest::addColumn<int>("hTotal");
        QTest::addColumn<int>("hActive");
        QTest::addColumn<unsigned int>("rate");
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<int>("refRate");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<int>("units");
        QTest::newRow("1080p60") << quint64(148500000) << 2200 << 1920 << 60000u << false << 60000 << 1 << 1
                                 << qint64(4521) << 1;
        QTest::newRow("2160p60") << quint64(594000000) << 4400 << 3840 << 60000u << false << 60000 << 1 << 1
                                 << qint64(2206) << 2;
        QTest::newRow("8192x1080p60") << quint64(556744320) << 8352 << 8192 << 60000u << false << 60000 << 1 << 1
                                      << qint64(4579) << 2;
        // Interlaced halves the figure: 2640 * 312500000 / 74250000 is 11111.1, half of it 5555.5,
        // and 5555 - 108 = 5447.
        QTest::newRow("1080i50") << quint64(74250000) << 2640 << 1920 << 50000u << true << 50000 << 1 << 1
                                 << qint64(5447) << 1;
        QTest::newRow("1080p50 at 60 Hz")
            << quint64(148500000) << 2640 << 1920 << 50000u << false << 60000 << 1 << 1 << qint64(4521) << 1;
        // Four outputs in two columns make two rows, which halve the figure: 4629.6 / 2 gives
        // 2314, less 108 is 2206. The joined width 2 * 1920 = 3840 then needs two units. In the
        // 4X1 row below there is one row of outputs, so the budget stays 4521 while the width
        // grows to 7680, again two units.
        QTest::newRow("1080p60 2X2") << quint64(148500000) << 2200 << 1920 << 60000u << false << 60000 << 4 << 2
                                     << qint64(2206) << 2;
        QTest::newRow("1080p60 4X1") << quint64(148500000) << 2200 << 1920 << 60000u << false << 60000 << 4 << 4
                                     << qint64(4521) << 2;
        // With a zero clock or a zero reference rate there is no quotient to use and the budget is
        // -108. The unit count still depends on the width: 5000 needs two units here, 1920 needs
        // one in the next row.
        QTest::newRow("clock 0") << quint64(0) << 2200 << 5000 << 60000u << false << 60000 << 1 << 1 << qint64(-108)
                                 << 2;
        QTest::newRow("reference 0") << quint64(148500000) << 2200 << 1920 << 60000u << false << 0 << 1 << 1
                                     << qint64(-108) << 1;
        // x = 687.5e9: its low 32 bits (305232640) less 108.
        QTest::newRow("x above 32 bits") << quint64(1) << 2200 << 1920 << 60000u << false << 60000 << 1 << 1
                                         << qint64(305232532) << 1;
        // x about 8.2e22, beyond 64 bits: not finite.
        QTest::newRow("x beyond 2^63") << quint64(1) << 65535 << 8192 << 4000000000u << false << 1 << 1 << 1
                                       << qint64(-108) << 2;
        // 2200 * 312500000 / 600000000 gives 1145, less 108 is 1037. A width of 3000 does not fit
        // into two such budgets (2074), so three units are needed.
        QTest::newRow("budget below the width")
            << quint64(600000000) << 2200 << 3000 << 60000u << false << 60000 << 1 << 1 << qint64(1037) << 3;
    }
    void capacity()
    {
        QFETCH(quint64, clock);
        QFETCH(int, hTotal);
        QFETCH(int, hActive);
        QFETCH(unsigned int, rate);
        QFETCH(bool, interlaced);
        QFETCH(int, refRate);
        QFETCH(int, count);
        QFETCH(int, columns);
        QFETCH(qint64, budget);
        QFETCH(int, units);
        _FORMAT_PARAMETERS const F = Timing(clock, hTotal, hActive, rate, interlaced);
        QCOMPARE(FormatHlp_CalculateFormatBudget(F, refRate, count, columns), budget);
        QCOMPARE(FormatHlp_CalculateFormatCapacity(F, refRate, count, columns), units);
        // Together the two checks prove that units is the smallest count that passes. The expected
        // counts start at 1, so units - 1 does not wrap below zero.
        QVERIFY(FormatHlp_VerifyFormatCapacityToPass(F, unsigned(units), refRate, count, columns));
        QVERIFY(!FormatHlp_VerifyFormatCapacityToPass(F, unsigned(units - 1), refRate, count, columns));
    }

    void capacityOfTableRows()
    {
        // The same budgets as the hand-made 1080p60 and 1080i50 rows, this time reached from the
        // records of the SMPTE table.
        QCOMPARE(FormatHlp_CalculateFormatBudget(Smpte(33), 60000, 1, 1), qint64(4521));
        QCOMPARE(FormatHlp_CalculateFormatBudget(Smpte(18), 50000, 1, 1), qint64(5447)); // 1080i 50 Hz
        _FORMAT_PARAMETERS const Uhd = Smpte(63);
        QVERIFY(!FormatHlp_VerifyFormatCapacityToPass(Uhd, 1, 60000, 1, 1));
        QVERIFY(FormatHlp_VerifyFormatCapacityToPass(Uhd, 2, 60000, 1, 1));
    }

    void outputCapability()
    {
        // The result fits the larger of two rounded-up quotients, clock / 300000000 and width /
        // 4096. Here 594000000 gives 2 and 3840 gives 1. Exact multiples do not round up, as the
        // pair 300000000 and 4096 shows, while 600000001 and 8193 both give 3.
        QCOMPARE(FormatHlp_GetOutputCapability(594000000, 3840), 2u);
        QCOMPARE(FormatHlp_GetOutputCapability(600000001, 100), 3u);
        QCOMPARE(FormatHlp_GetOutputCapability(300000000, 4096), 1u);
        QCOMPARE(FormatHlp_GetOutputCapability(0, 8193), 3u);
        // The quotient plus one is 61489146913, which does not fit 32 bits; the cast keeps the low
        // part, 1359604769, and the helper has to return the same.
        QCOMPARE(FormatHlp_GetOutputCapability(0xFFFFFFFFFFFFFFFFull, 0),
                 unsigned(0xFFFFFFFFFFFFFFFFull / 300000000 + 1));
    }

    void conversions()
    {
        QList<int> Kinds;
        for (int V : {0, 1, 2, 3, 4, 5, -1})
            Kinds << FormatHlp_ConvertQtFormatUtilFormatTypeToEnumFormatKind(_FORMAT_TYPE(V));
        // Values outside the known range, here 5 and -1, become -1.
        QCOMPARE(Kinds, QList<int>({0, 1, 2, 3, 4, -1, -1}));
        QList<int> Standards;
        for (int V : {0, 3, 6, 7})
            Standards << FormatHlp_ConvertQtFormatUtilFormatStandardToEnumFormatStd(_FORMAT_STANDARD(V));
        QCOMPARE(Standards, QList<int>({0, 3, 6, -1}));
        QList<int> Scans;
        for (int V : {0, 1, 2, 3, 4})
            Scans << FormatHlp_ConvertQtFormatUtilScanTypeToEnumScanType(_FORMAT_SCAN_TYPE(V));
        QCOMPARE(Scans, QList<int>({0, 1, 2, 3, -1}));
        QList<int> Ratios;
        for (int V = -1; V <= 9; ++V)
            Ratios << FormatHlp_ConvertQtFormatUtilAspRatioToEnumAspectRatio(_FORMAT_ASP_RATIO(V));
        // The list starts at V = -1, so entry n belongs to value n - 1. Unknown ratios become 0,
        // not -1 as in the conversions above, and 5 is such a gap between known values.
        QCOMPARE(Ratios, QList<int>({0, 1, 2, 3, 4, 5, 0, 6, 7, 0, 0}));
        QList<int> Locks;
        for (int V = -1; V <= 9; ++V)
            Locks << FormatHlp_ConvertFormatValidityStatusToEnumOutputFormatFramelockStatus(
                T_FORMAT_VALIDITY_STATUS(V));
        // Several validity values share a result: 3, 5 and 7 give 2, while 4, 6 and 8 give 3. Both
        // ends outside the range give 0.
        QCOMPARE(Locks, QList<int>({0, 1, 4, 5, 2, 3, 2, 3, 2, 3, 0}));
    }

    void plugTypes()
    {
        QList<bool> Out, In;
        for (int V = -1; V <= 7; ++V)
        {
            Out << FormatHlp_OutputPlugTypeUseCeaFormat(V);
            In << FormatHlp_InputPlugTypeUseCeaFormat(V);
        }
        // Counting from V = -1, the true entries are the plug types 1, 4 and 5, for outputs and
        // inputs alike.
        QCOMPARE(Out, QList<bool>({false, false, true, false, false, true, true, false, false}));
        QCOMPARE(In, QList<bool>({false, false, true, false, false, true, true, false, false}));
    }

    void layouts()
    {
        // The position in the list is the mode number, so the order matters: mode 3 is the 2 by 2
        // layout. Input and output groups share this table.
        QList<LAYOUT> const Groups{{1, 1, 1}, {2, 2, 1}, {2, 1, 2}, {4, 2, 2},
                                   {3, 3, 1}, {3, 1, 3}, {4, 4, 1}, {4, 1, 4}};
        // A failing QCOMPARE inside the lambda returns from the lambda alone. The failure is
        // recorded, but the test goes on to the trace check below.
        QStringList const Traces = ErrorTraces([&] {
            for (int Mode = 0; Mode < 8; ++Mode)
            {
                int C = 0, X = 0, Y = 0;
                FormatHlp_GetGroupOutputLayout(Mode, C, X, Y);
                QCOMPARE(QList<int>({C, X, Y}),
                         QList<int>({Groups[Mode].Count, Groups[Mode].Columns, Groups[Mode].Rows}));
                FormatHlp_GetGroupInputLayout(Mode, C, X, Y);
                QCOMPARE(QList<int>({C, X, Y}),
                         QList<int>({Groups[Mode].Count, Groups[Mode].Columns, Groups[Mode].Rows}));
            }
            // DP box modes are numbered differently from group modes: 4 by 1 is mode 1 here and
            // mode 6 above.
            QList<LAYOUT> const Boxes{{1, 1, 1}, {4, 4, 1}, {4, 2, 2}, {4, 1, 4}};
            for (int Mode = 0; Mode < 4; ++Mode)
            {
                int C = 0, X = 0, Y = 0;
                FormatHlp_GetDPBoxOutputLayout(Mode, C, X, Y);
                QCOMPARE(QList<int>({C, X, Y}), QList<int>({Boxes[Mode].Count, Boxes[Mode].Columns, Boxes[Mode].Rows}));
            }
            QList<int> Aux;
            for (int Capability = 1; Capability <= 8; ++Capability)
            {
                int N = -1;
                FormatHlp_GetAuxLayout(Capability, N);
                Aux << N;
            }
            // Two capabilities share a layout, so the number is the half rounded up: 5 gives 3.
            QCOMPARE(Aux, QList<int>({1, 1, 2, 2, 3, 3, 4, 4}));
        });
        QCOMPARE(Traces, QStringList());
    }

    // The modes lie just outside the valid ranges, mostly on both sides. The message column is
    // compared letter for letter with the trace text.
    void layoutErrors_data()
    {
        QTest::addColumn<int>("which"); // 0 output group, 1 input group, 2 DP box, 3 aux
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("message");
        QTest::newRow("group 8") << 0 << 8 << "FormatHlp_GetGroupOutputLayout"
                                 << "Unknow group mode : 8";
        QTest::newRow("group -1") << 0 << -1 << "FormatHlp_GetGroupOutputLayout"
                                  << "Unknow group mode : -1";
        QTest::newRow("input 8") << 1 << 8 << "FormatHlp_GetGroupInputLayout"
                                 << "Unknow input mode : 8";
        QTest::newRow("DP box -1") << 2 << -1 << "FormatHlp_GetDPBoxOutputLayout"
                                   << "Unknow DpBox mode mode : -1";
        QTest::newRow("DP box 4") << 2 << 4 << "FormatHlp_GetDPBoxOutputLayout"
                                  << "Unknow DpBox mode mode : 4";
        QTest::newRow("aux 0") << 3 << 0 << "FormatHlp_GetAuxLayout"
                               << "Invalid Capability for Aux";
        QTest::newRow("aux 9") << 3 << 9 << "FormatHlp_GetAuxLayout"
                               << "Invalid Capability for Aux";
    }
    void layoutErrors()
    {
        QFETCH(int, which);
        QFETCH(int, mode);
        QFETCH(QString, function);
        QFETCH(QString, message);
        // 7 is a value that no fallback gives, so an output that was left unwritten would show up.
        int C = 7, X = 7, Y = 7;
        QStringList const Traces = ErrorTraces([&] {
            if (which == 0)
                FormatHlp_GetGroupOutputLayout(mode, C, X, Y);
            else if (which == 1)
                FormatHlp_GetGroupInputLayout(mode, C, X, Y);
            else if (which == 2)
                FormatHlp_GetDPBoxOutputLayout(mode, C, X, Y);
            else
                FormatHlp_GetAuxLayout(mode, C);
        });
        // After an error the layouts fall back to a single output, 1 by 1, whereas the aux layout
        // falls back to 0.
        QCOMPARE(C, which == 3 ? 0 : 1);
        if (which != 3)
            QCOMPARE(QList<int>({X, Y}), QList<int>({1, 1}));
        QCOMPARE(Traces.size(), 1);
        // The source line number is matched as plain digits, so moving code in the helpers does
        // not break the test. The function name goes into the pattern unescaped and must hold no
        // regex characters.
        QRegularExpression const Line("^FORMATS/FORMATS_Helpers " + function + "\\(\\) Line \\d+ (.*)$");
        QRegularExpressionMatch const Match = Line.match(Traces[0]);
        QVERIFY2(Match.hasMatch(), qPrintable(Traces[0]));
        QCOMPARE(Match.captured(1), message);
    }
};

// The CVT-derived formats against edid-decode's CVT calculator: totals,
// porches and syncs equal; the clock is exact for the requested rate.
class TestFormatCvtCrossCheck : public QObject
{
    Q_OBJECT

    struct EXPECTED
    {
        int HFront = 0, HSync = 0, HBack = 0, VFront = 0, VSync = 0, VBack = 0;
        bool HPositive = false, VPositive = false;
    };

    // Runs the calculator for one mode and fills E from its output. False means that the process
    // did not finish properly in time or that its output lacked one of the two timing lines; E is
    // untouched then.
    static bool Decode(int Width, int Height, quint32 Rate, bool Reduced, EXPECTED &E)
    {
        QProcess P;
        // The tool takes hertz with decimals: 59940 becomes "59.940".
        QString const Fps = QString::number(Rate / 1000.0, 'f', 3);
        P.start(DRX_EDID_DECODE,
                {"--cvt", QString("w=%1,h=%2,fps=%3,rb=%4").arg(Width).arg(Height).arg(Fps).arg(Reduced ? 1 : 0)});
        if (!P.waitForFinished(10000))
            return false;
        QString const Out = QString::fromUtf8(P.readAllStandardOutput());
        QRegularExpression const H("Hfront\\s+(\\d+)\\s+Hsync\\s+(\\d+)\\s+Hback\\s+(\\d+)\\s+Hpol\\s+([NP])");
        QRegularExpression const V("Vfront\\s+(\\d+)\\s+Vsync\\s+(\\d+)\\s+Vback\\s+(\\d+)\\s+Vpol\\s+([NP])");
        QRegularExpressionMatch const Hm = H.match(Out), Vm = V.match(Out);
        if (!Hm.hasMatch() || !Vm.hasMatch())
            return false;
        E.HFront = Hm.captured(1).toInt();
        E.HSync = Hm.captured(2).toInt();
        E.HBack = Hm.captured(3).toInt();
        E.HPositive = Hm.captured(4) == "P";
        E.VFront = Vm.captured(1).toInt();
        E.VSync = Vm.captured(2).toInt();
        E.VBack = Vm.captured(3).toInt();
        E.VPositive = Vm.captured(4) == "P";
        return true;
    }

    // The QVERIFY and QCOMPARE macros return from this function alone, so a caller that must stop
    // at the first failure has to ask QTest::currentTestFailed().
    static void Check(_FORMAT_PARAMETERS const &F, bool Reduced)
    {
        EXPECTED E;
        QVERIFY(Decode(F.H_ACTIVE_PIXEL_PER_LINE, F.V_ACTIVE_LINES_ODD, F.VERTICAL_FREQ, Reduced, E));
        QString const What = FormatHlp_CreateBasename(F, true);
        // Confirms that the record really came from CVT before its porches are compared with a CVT
        // calculation.
        QCOMPARE(int(F.FORMAT_STANDARD), int(FORMAT_STANDARD_CVT));
        QVERIFY2(int(F.H_FRONT_PORCH) == E.HFront && int(F.H_SYNC) == E.HSync && int(F.H_BACK_PORCH) == E.HBack,
                 qPrintable(What + ": horizontal " +
                            QString("%1 %2 %3").arg(F.H_FRONT_PORCH).arg(F.H_SYNC).arg(F.H_BACK_PORCH)));
        QVERIFY2(int(F.V_FRONT_PORCH_ODD) == E.VFront && int(F.V_SYNC) == E.VSync && int(F.V_BACK_PORCH_ODD) == E.VBack,
                 qPrintable(What + ": vertical " +
                            QString("%1 %2 %3").arg(F.V_FRONT_PORCH_ODD).arg(F.V_SYNC).arg(F.V_BACK_PORCH_ODD)));
        QCOMPARE(int(F.TOTAL_PIXELS_PER_LINE), F.H_ACTIVE_PIXEL_PER_LINE + E.HFront + E.HSync + E.HBack);
        QCOMPARE(int(F.TOTAL_LINES), F.V_ACTIVE_LINES_ODD + E.VFront + E.VSync + E.VBack);
        QCOMPARE(F.H_SYNC_POL == 1, E.HPositive);
        QCOMPARE(F.V_SYNC_POL == 1, E.VPositive);
        // The first factor is widened to 64 bits because the product outgrows 32: 1344 * 806 *
        // 60000 is 64995840000, and dividing by 1000 gives 64995840 Hz. The division drops a
        // fraction.
        QCOMPARE(F.PIXEL_CLK, quint64(F.TOTAL_PIXELS_PER_LINE) * F.TOTAL_LINES * F.VERTICAL_FREQ / 1000);
    }

private slots:
    void initTestCase()
    {
        if (QString(DRX_EDID_DECODE).isEmpty())
            DRX_MISSING_TOOL("edid-decode", "edid-decode is not installed");
        Catalogue();
    }

    void formatsOfTheInfoTable()
    {
        int Checked = 0;
        // Tries 58 names with 17 rates and keeps the pairs whose info starts with 2, 5 or 8; the
        // rest are skipped without a check.
        for (int Name = 10; Name < 68; ++Name)
            for (int Rate = 0; Rate < 17; ++Rate)
            {
                T_FORMAT_INFO const Info = FormatHlp_GetFormatInfo(Name, Rate, false);
                if (Info.first != 2 && Info.first != 5 && Info.first != 8)
                    continue;
                Check(FormatHlp_GetOutputFormatParameter(Name, Rate, false, nullptr, false), false);
                if (QTest::currentTestFailed())
                    return;
                ++Checked;
            }
        // Guards against an empty pass: if the filter above let nothing through, the loop would
        // succeed without comparing a single format.
        QVERIFY(Checked >= 4);
    }

    void templates()
    {
        for (int Template : {249, 250})
        {
            // Starts as false, so the check after the call proves that the lookup itself set it.
            // These templates are compared with reduced blanking, unlike the table formats above.
            bool Valid = false;
            Check(FormatHlp_GetTemplateFormatParameters(Template, &Valid), true);
            QVERIFY(Valid);
        }
    }
};

DRX_TEST(TestFormatCapacity)
DRX_TEST(TestFormatCvtCrossCheck)
#include "tst_capacity.moc"
