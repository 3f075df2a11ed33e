#include "drxtest.h"
#include "drxtool.h"

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cea861.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Dmt.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

// The DMT and CEA-861 tables against edid-decode --dmt and --vic. Each row lists the
// fields in which the table departs from the tool on purpose; any other field must agree.

namespace
{
struct TOOL_TIMING
{
    bool Valid = false;
    bool Interlaced = false;
    int Width = 0, Height = 0;
    qint64 RateMilliHz = 0; // field rate when interlaced
    qint64 LineRateHz = 0;
    qint64 ClockHz = 0;
    int HFront = 0, HSync = 0, HBack = 0, HPositive = 0;
    int VFront = 0, VSync = 0, VBack = 0, VPositive = 0;
    int HBorder = 0, VBorder = 0;
    bool HalfLines = false; // "+0.5" odd and even fields
};

TOOL_TIMING Describe(QStringList const &Arguments)
{
    TOOL_TIMING t;
    QProcess p;
    p.start(QStandardPaths::findExecutable("edid-decode"), Arguments);
    if (!p.waitForFinished(10000))
    {
        p.kill();
        p.waitForFinished();
        return t;
    }
    QString const out = QString::fromLatin1(p.readAllStandardOutput());
    QRegularExpressionMatch const head =
        QRegularExpression(":\\s+(\\d+)x(\\d+)(i?)\\s+([0-9.]+) Hz\\s+\\S+\\s+([0-9.]+) kHz\\s+([0-9.]+) MHz")
            .match(out);
    QRegularExpressionMatch const h =
        QRegularExpression("Hfront\\s+(\\d+)\\s+Hsync\\s+(\\d+)\\s+Hback\\s+(\\d+)\\s+Hpol\\s+([PN])").match(out);
    QRegularExpressionMatch const v =
        QRegularExpression("Vfront\\s+(\\d+)\\s+Vsync\\s+(\\d+)\\s+Vback\\s+(\\d+)\\s+Vpol\\s+([PN])").match(out);
    if (!head.hasMatch() || !h.hasMatch() || !v.hasMatch())
        return t;
    t.Width = head.captured(1).toInt();
    t.Height = head.captured(2).toInt();
    t.Interlaced = !head.captured(3).isEmpty();
    t.RateMilliHz = qRound64(head.captured(4).toDouble() * 1000);
    t.LineRateHz = qRound64(head.captured(5).toDouble() * 1000);
    t.ClockHz = qRound64(head.captured(6).toDouble() * 1000000);
    t.HFront = h.captured(1).toInt();
    t.HSync = h.captured(2).toInt();
    t.HBack = h.captured(3).toInt();
    t.HPositive = h.captured(4) == "P";
    t.VFront = v.captured(1).toInt();
    t.VSync = v.captured(2).toInt();
    t.VBack = v.captured(3).toInt();
    t.VPositive = v.captured(4) == "P";
    QRegularExpressionMatch const hb = QRegularExpression("Hborder\\s+(\\d+)").match(out);
    QRegularExpressionMatch const vb = QRegularExpression("Vborder\\s+(\\d+)").match(out);
    t.HBorder = hb.hasMatch() ? hb.captured(1).toInt() : 0;
    t.VBorder = vb.hasMatch() ? vb.captured(1).toInt() : 0;
    t.HalfLines = out.contains("Odd Field");
    t.Valid = true;
    return t;
}

// The names of the fields in which a row and the tool differ.
QString Differences(_FORMAT_PARAMETERS const &f, TOOL_TIMING const &t, bool HalfLineRows)
{
    QStringList d;
    auto check = [&d](char const *Name, qint64 Ours, qint64 Theirs) {
        if (Ours != Theirs)
            d << Name;
    };
    check("ACTIVE",
          f.H_ACTIVE_PIXEL_PER_LINE * 100000 + f.V_ACTIVE_LINES_ODD + (HalfLineRows ? 0 : f.V_ACTIVE_LINES_EVEN),
          t.Width * 100000 + t.Height);
    check("SCAN", FormatIsInterlaced(f.SCAN_TYPE), t.Interlaced);
    check("CLOCK", qint64(f.PIXEL_CLK), t.ClockHz);
    check("LINE_RATE", f.HORIZONTAL_FREQ, t.LineRateHz);
    check("RATE", f.VERTICAL_FREQ, t.RateMilliHz);
    // The table counts a border into the porch beside it.
    if (t.HBorder || t.VBorder)
        d << "BORDERS";
    check("H_FRONT", f.H_FRONT_PORCH, t.HFront + t.HBorder);
    check("H_SYNC", f.H_SYNC, t.HSync);
    check("H_BACK", f.H_BACK_PORCH, t.HBack + t.HBorder);
    check("H_POL", f.H_SYNC_POL, t.HPositive);
    check("V_POL", f.V_SYNC_POL, t.VPositive);
    if (!FormatIsInterlaced(f.SCAN_TYPE))
    {
        check("V_FRONT", f.V_FRONT_PORCH_ODD, t.VFront + t.VBorder);
        check("V_SYNC", f.V_SYNC, t.VSync);
        check("V_BACK", f.V_BACK_PORCH_ODD, t.VBack + t.VBorder);
    }
    else if (HalfLineRows)
    {
        // Half-lines: the odd field takes the half line in its front porch, the even field in its back porch.
        bool const same = t.HalfLines && f.V_SYNC == 2 * t.VSync && f.V_FRONT_PORCH_ODD == 2 * t.VFront + 1 &&
                          f.V_BACK_PORCH_ODD == 2 * t.VBack && f.V_FRONT_PORCH_EVEN == 2 * t.VFront &&
                          f.V_BACK_PORCH_EVEN == 2 * t.VBack + 1;
        if (!same)
            d << "V_FIELDS";
    }
    else
    {
        // Whole lines per field: the even field holds the extra line in its front porch.
        bool const same = t.HalfLines && f.V_SYNC == t.VSync && f.V_FRONT_PORCH_ODD == t.VFront &&
                          f.V_FRONT_PORCH_EVEN == t.VFront + 1 && f.V_BACK_PORCH_ODD == t.VBack &&
                          f.V_BACK_PORCH_EVEN == t.VBack;
        if (!same)
            d << "V_FIELDS";
    }
    return d.join(',');
}
} // namespace

class TestFormatEdidDecode : public QObject
{
    Q_OBJECT
private slots:
    void dmtRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("differences");
        for (int row = 0; row < DMT_FORMAT_COUNT; ++row)
        {
            QString differences;
            switch (row)
            {
            case 3:
            case 4: // IDs 04h and 05h: 8-pixel and 8-line borders held in the porches
                differences = "BORDERS";
                break;
            case 14: // ID 0Fh: the field rate 86957 is stored (86957.53 exactly)
                differences = "RATE";
                break;
            case 31: // ID 1Fh: line rate 101562.5 Hz, taken halves up; the tool prints 101.562 kHz
                differences = "LINE_RATE";
                break;
            case 70: // ID 43h: V back porch 75 as stated (the tool has 74, and a rate that follows from it)
                differences = "RATE,V_BACK";
                break;
            case 79: // ID 4Bh: V front porch 3 and sync 4 as stated (the tool has 2 and 3)
                differences = "RATE,V_FRONT,V_SYNC";
                break;
            default:
                break;
            }
            QTest::newRow(qPrintable(QString("row %1").arg(row))) << row << differences;
        }
    }
    void dmtRows()
    {
        if (QStandardPaths::findExecutable("edid-decode").isEmpty())
            DRX_MISSING_TOOL("edid-decode", "edid-decode is not installed");
        QFETCH(int, row);
        QFETCH(QString, differences);
        int const id = DMTGetCodeIdFromFormatIndex(row);
        TOOL_TIMING const t = Describe({"--dmt", QString("0x%1").arg(id, 2, 16, QLatin1Char('0'))});
        QVERIFY(t.Valid);
        QCOMPARE(Differences(*DMTGetFormatParameters(_DMT_FORMAT_LIST(row)), t, false), differences);
    }

    void ceaVics_data()
    {
        QTest::addColumn<int>("vic");
        QTest::addColumn<QString>("differences");
        for (int vic = 1; vic <= 219; ++vic)
        {
            if (vic > 127 && vic < 193)
                continue;
            QString differences;
            switch (vic)
            {
            case 1: // 59.94 Hz row: 25,200,000 / 1.001 = 25,174,825 Hz (the tool: 25.175 MHz)
                differences = "CLOCK";
                break;
            case 8:
            case 9:
            case 12:
            case 13: // 240p: 263 lines (front porch 5, sync 3, back porch 15) at exactly 60 Hz
                differences = "CLOCK,LINE_RATE,RATE,V_FRONT";
                break;
            case 23:
            case 24:
            case 27:
            case 28: // 288p: front porch 3, back porch 18, exactly 50 Hz
                differences = "CLOCK,LINE_RATE,RATE,V_FRONT,V_BACK";
                break;
            case 39: // 1250-line 1080i: fields of 45/10/114 and 46/115 half-lines
                differences = "V_FIELDS";
                break;
            default:
                break;
            }
            QTest::newRow(qPrintable(QString("VIC %1").arg(vic))) << vic << differences;
        }
    }
    void ceaVics()
    {
        if (QStandardPaths::findExecutable("edid-decode").isEmpty())
            DRX_MISSING_TOOL("edid-decode", "edid-decode is not installed");
        QFETCH(int, vic);
        QFETCH(QString, differences);
        TOOL_TIMING const t = Describe({"--vic", QString::number(vic)});
        QVERIFY(t.Valid);
        // The tool gives one rate of the VIC; compare the row nearest to it, and the
        // other row of a pair by its 1000/1001 relation.
        bool found = false;
        _FORMAT_PARAMETERS const first = CEA861GetFormatParametersWithVIC(quint16(vic), &found);
        QVERIFY(found);
        int row = first.FORMAT_INDEX;
        int const next = row + 1;
        bool const pair = next < CEA861_FORMAT_COUNT && CEA861GetFormatParameters(_CEA861_FORMAT_LIST(next)).VIC == vic;
        if (vic == 1)
            row = 0; // the VIC lookup gives its 60 Hz row
        if (pair)
        {
            _FORMAT_PARAMETERS const &a = CEA861GetFormatParameters(_CEA861_FORMAT_LIST(row));
            _FORMAT_PARAMETERS const &b = CEA861GetFormatParameters(_CEA861_FORMAT_LIST(row + 1));
            if (qAbs(qint64(b.VERTICAL_FREQ) - t.RateMilliHz) < qAbs(qint64(a.VERTICAL_FREQ) - t.RateMilliHz))
                row += 1;
            QCOMPARE(a.PIXEL_CLK, (b.PIXEL_CLK * 1000 + 500) / 1001);
        }
        _FORMAT_PARAMETERS const &f = CEA861GetFormatParameters(_CEA861_FORMAT_LIST(row));
        QCOMPARE(int(f.VIC), vic);
        QCOMPARE(Differences(f, t, true), differences);
    }
};
DRX_TEST(TestFormatEdidDecode)

#include "tst_format_edid_decode.moc"
