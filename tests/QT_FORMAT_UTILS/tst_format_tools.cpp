#include "drxtest.h"
#include "drxtool.h"

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cvt.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Gtf.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

// The CVT and GTF routines against Debian's cvt (xcvt) and gtf (xserver-xorg-core).
// Each case names the documented differences it shows; any other difference fails.

namespace
{
struct MODELINE
{
    bool Valid = false;
    qint64 ClockCentiMHz = 0; // pixel clock in units of 10 kHz
    int HActive = 0, HFront = 0, HSync = 0, HBack = 0, HTotal = 0;
    int VActive = 0, VFront = 0, VSync = 0, VBack = 0, VTotal = 0;
    int HPositive = 0, VPositive = 0;
};

QString RunTool(QString const &Program, QStringList const &Arguments)
{
    QProcess p;
    p.start(Program, Arguments);
    if (!p.waitForFinished(10000))
    {
        p.kill();
        p.waitForFinished();
        return QString();
    }
    return QString::fromLatin1(p.readAllStandardOutput());
}

MODELINE ParseModeline(QString const &Output)
{
    MODELINE m;
    static QRegularExpression const re(
        "Modeline\\s+\"[^\"]*\"\\s+([0-9.]+)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)"
        "(.*)$",
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch const match = re.match(Output);
    if (!match.hasMatch())
        return m;
    auto n = [&](int i) { return match.captured(i).toInt(); };
    m.ClockCentiMHz = qRound64(match.captured(1).toDouble() * 100);
    m.HActive = n(2);
    m.HFront = n(3) - n(2);
    m.HSync = n(4) - n(3);
    m.HBack = n(5) - n(4);
    m.HTotal = n(5);
    m.VActive = n(6);
    m.VFront = n(7) - n(6);
    m.VSync = n(8) - n(7);
    m.VBack = n(9) - n(8);
    m.VTotal = n(9);
    QString const flags = match.captured(10).toLower();
    m.HPositive = flags.contains("+hsync") ? 1 : 0;
    m.VPositive = flags.contains("+vsync") ? 1 : 0;
    m.Valid = true;
    return m;
}

qint64 CentiMHz(quint64 Hz)
{
    return qint64((Hz + 5000) / 10000);
}

QString Join(QStringList List)
{
    List.sort();
    return List.join(',');
}
} // namespace

class TestFormatTools : public QObject
{
    Q_OBJECT
private slots:
    // Documented differences of the CVT routine from cvt:
    //  WIDTH       the width is not a multiple of 8: the routine rounds it down (and takes the
    //              aspect ratio from the unrounded width), cvt rounds it up;
    //  HSYNC_CELL  8 % of the total lies on or just above a multiple of 8: cvt's sync is one
    //              cell narrower and its front porch one cell longer;
    //  VSYNC_15_9  cvt does not know 15:9 and gives a 10-line sync instead of 7, with the same
    //              sync plus back porch;
    //  VBLANK_MIN  the routine's minimum vertical blanking (standard: sync + 7 lines of sync and
    //              back porch; reduced: sync + 10 lines of blanking) is longer than cvt's, which
    //              lets the sync and back porch fall to sync + 3 lines;
    //  VBLANK_PERIOD  one line more of sync and back porch: the routine divides 550 us by its
    //              line period re-derived from the rounded line rate (whole ns), cvt by the
    //              exact estimate, and the quotient lies on or just below a whole number;
    //  XCVT_1366   cvt turns every 1360x768 request into 1366x768;
    //  CLOCK       the stepped clock: the routine steps its line rate (from a line period in
    //              whole ns, rounded to the Hz) times the total, cvt the exact one (reduced
    //              blanking: rate x totals); a step apart, more at the highest line rates.
    void cvtAgainstXcvt_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("hz");
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<QString>("differences");
        struct CASE
        {
            int Width, Height, Hz;
            bool Reduced;
            char const *Differences;
        };
        static CASE const cases[] = {
#include "cvt_cases.inc"
        };
        for (CASE const &c : cases)
            QTest::newRow(
                qPrintable(QString("%1x%2@%3%4").arg(c.Width).arg(c.Height).arg(c.Hz).arg(c.Reduced ? " RB" : "")))
                << c.Width << c.Height << c.Hz << c.Reduced << QString(c.Differences);
    }
    void cvtAgainstXcvt()
    {
        QString const tool = QStandardPaths::findExecutable("cvt");
        if (tool.isEmpty())
            DRX_MISSING_TOOL("cvt", "cvt (xcvt) is not installed");
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, hz);
        QFETCH(bool, reduced);
        QFETCH(QString, differences);

        QStringList args;
        if (reduced)
            args << "-r";
        args << QString::number(width) << QString::number(height) << QString::number(hz);
        MODELINE const t = ParseModeline(RunTool(tool, args));
        QVERIFY(t.Valid);

        T_CVT_CONFIG_DATA c;
        c.H_ACTIVE = quint16(width);
        c.V_ACTIVE = quint16(height);
        c.RATE = quint32(hz) * 1000;
        c.REDUCED_BLK = reduced ? CVT_BLANKING_REDUCED_V1 : CVT_BLANKING_STANDARD;
        c.RB_H_BLANK = 80;
        _FORMAT_PARAMETERS f{};
        CVTGetFormatParameters(&c, &f);

        QStringList found;
        QStringList unexplained;
        if (t.HActive != f.H_ACTIVE_PIXEL_PER_LINE)
        {
            // Everything horizontal follows from the width; compare the rest only when it agrees.
            if (width == 1360 && height == 768 && t.HActive == 1366)
                found << "XCVT_1366";
            else
            {
                found << "WIDTH";
                QVERIFY(width % 8 != 0);
                QCOMPARE(t.HActive, (width + 7) & ~7);
            }
        }
        else
        {
            if (t.HTotal != f.TOTAL_PIXELS_PER_LINE || t.HBack != f.H_BACK_PORCH)
                unexplained << "H blanking";
            if (t.HSync == f.H_SYNC - 8 && t.HFront == f.H_FRONT_PORCH + 8)
                found << "HSYNC_CELL";
            else if (t.HSync != f.H_SYNC || t.HFront != f.H_FRONT_PORCH)
                unexplained << "H sync";
            if (f.ASPECT_RATIO == FORMAT_ASP_RATIO_15_9 && f.V_SYNC == 7 && t.VSync == 10)
                found << "VSYNC_15_9";
            else if (t.VSync != f.V_SYNC)
                unexplained << "V sync";
            // Lines of sync and back porch more than cvt's (15:9: with their different syncs).
            int const more = (f.V_SYNC + f.V_BACK_PORCH_ODD) - (t.VSync + t.VBack);
            int const blank = f.TOTAL_LINES - f.V_ACTIVE_LINES_ODD;
            int const minimum = reduced ? f.V_SYNC + 10 : f.V_SYNC + 7 + int(f.V_FRONT_PORCH_ODD);
            if (t.VFront != f.V_FRONT_PORCH_ODD || t.VActive != f.V_ACTIVE_LINES_ODD ||
                f.TOTAL_LINES - t.VTotal != more)
                unexplained << "V blanking";
            else if (more > 0 && blank == minimum)
                found << "VBLANK_MIN";
            else if (more == 1)
                found << "VBLANK_PERIOD";
            else if (more != 0)
                unexplained << "V sync and back porch";
            if (t.ClockCentiMHz != CentiMHz(f.PIXEL_CLK))
            {
                found << "CLOCK";
                // One step, plus what half a ns of line period makes at high line rates.
                if (qAbs(t.ClockCentiMHz - CentiMHz(f.PIXEL_CLK)) > 25 + t.ClockCentiMHz / 2000)
                    unexplained << "clock further apart";
            }
        }
        QCOMPARE(t.HPositive, int(f.H_SYNC_POL));
        QCOMPARE(t.VPositive, int(f.V_SYNC_POL));
        QVERIFY2(unexplained.isEmpty(), qPrintable(unexplained.join(", ")));
        QCOMPARE(Join(found), differences);
    }

    // Documented differences of the GTF routine from gtf:
    //  CLOCK  the routine's clock is total pixels x total lines x the requested rate; gtf's comes
    //         from GTF's corrected line period (they agree to 0.1 %).
    void gtfAgainstGtf_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("hz");
        QTest::addColumn<QString>("differences");
        struct CASE
        {
            int Width, Height, Hz;
            char const *Differences;
        };
        static CASE const cases[] = {
#include "gtf_cases.inc"
        };
        for (CASE const &c : cases)
            QTest::newRow(qPrintable(QString("%1x%2@%3").arg(c.Width).arg(c.Height).arg(c.Hz)))
                << c.Width << c.Height << c.Hz << QString(c.Differences);
    }
    void gtfAgainstGtf()
    {
        QString const tool = QStandardPaths::findExecutable("gtf");
        if (tool.isEmpty())
            DRX_MISSING_TOOL("gtf", "gtf (xserver-xorg-core) is not installed");
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, hz);
        QFETCH(QString, differences);

        MODELINE const t =
            ParseModeline(RunTool(tool, {QString::number(width), QString::number(height), QString::number(hz)}));
        QVERIFY(t.Valid);
        T_GTF_CONFIG_DATA c;
        c.H_ACTIVE = quint16(width);
        c.V_ACTIVE = quint16(height);
        c.RATE = quint32(hz) * 1000;
        _FORMAT_PARAMETERS f{};
        GTFGetFormatParameters(c, f);

        QStringList found;
        QCOMPARE(QList<int>({t.HActive, t.HFront, t.HSync, t.HBack, t.HTotal}),
                 QList<int>(
                     {f.H_ACTIVE_PIXEL_PER_LINE, f.H_FRONT_PORCH, f.H_SYNC, f.H_BACK_PORCH, f.TOTAL_PIXELS_PER_LINE}));
        QCOMPARE(QList<int>({t.VActive, t.VFront, t.VSync, t.VBack, t.VTotal}),
                 QList<int>({f.V_ACTIVE_LINES_ODD, f.V_FRONT_PORCH_ODD, f.V_SYNC, f.V_BACK_PORCH_ODD, f.TOTAL_LINES}));
        QCOMPARE(t.HPositive, int(f.H_SYNC_POL));
        QCOMPARE(t.VPositive, int(f.V_SYNC_POL));
        if (t.ClockCentiMHz != CentiMHz(f.PIXEL_CLK))
        {
            found << "CLOCK";
            QVERIFY(qAbs(t.ClockCentiMHz - CentiMHz(f.PIXEL_CLK)) * 1000 <= t.ClockCentiMHz);
        }
        QCOMPARE(Join(found), differences);
    }

    // Interlaced GTF against edid-decode --gtf: same totals, and the routine's clock is the
    // real one of the frame (total pixels x frame lines x frame rate).
    void gtfInterlacedAgainstEdidDecode()
    {
        QString const tool = QStandardPaths::findExecutable("edid-decode");
        if (tool.isEmpty())
            DRX_MISSING_TOOL("edid-decode", "edid-decode is not installed");
        QString const out = RunTool(tool, {"--gtf", "w=1920,h=1080,fps=60,interlaced"});
        QRegularExpressionMatch const m = QRegularExpression("([0-9.]+) MHz").match(out);
        QVERIFY2(m.hasMatch(), qPrintable(out));
        T_GTF_CONFIG_DATA c;
        c.H_ACTIVE = 1920;
        c.V_ACTIVE = 1080;
        c.RATE = 30000;
        c.INTERLACED = 1;
        _FORMAT_PARAMETERS f{};
        GTFGetFormatParameters(c, f);
        QCOMPARE(qRound64(m.captured(1).toDouble() * 1000), qint64((f.PIXEL_CLK + 500) / 1000));
        QRegularExpressionMatch const h =
            QRegularExpression("Hfront\\s+(\\d+)\\s+Hsync\\s+(\\d+)\\s+Hback\\s+(\\d+)").match(out);
        QVERIFY(h.hasMatch());
        QCOMPARE(QList<int>({h.captured(1).toInt(), h.captured(2).toInt(), h.captured(3).toInt()}),
                 QList<int>({f.H_FRONT_PORCH, f.H_SYNC, f.H_BACK_PORCH}));
    }
};
DRX_TEST(TestFormatTools)

#include "tst_format_tools.moc"
