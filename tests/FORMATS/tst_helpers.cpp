#include "drxtest.h"

#include "formats_fixture.h"
#include "formats_records.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <QRegularExpression>

using namespace FormatsTest;

namespace
{
// Field-rate names.
enum
{
    R23_97 = 0,
    R24 = 1,
    R25 = 2,
    R30 = 4,
    R47_95 = 5,
    R48 = 6,
    R50 = 7,
    R59_94 = 8,
    R60 = 9,
    R72 = 10,
    R95_9 = 11,
    R120 = 15,
    R144 = 16,
};

// A saved custom slot of the given totals, rate and sizes.
void SetSlot(int Slot, int HTotal, int VTotal, unsigned int Rate, int HActive = 1920, int VActive = 1080, int Mode = 1,
             QString const &User = QString(), QString const &Base = "base")
{
    QStringList const &S = VAR_EVT_SRC_INTERNAL;
    xCUSTOM_FORMAT_HTOTAL_Desc->LinearSetVarSigned(S, HTotal, Slot);
    xCUSTOM_FORMAT_VTOTAL_Desc->LinearSetVarSigned(S, VTotal, Slot);
    xCUSTOM_FORMAT_RATE_Desc->LinearSetVarUnsigned(S, Rate, Slot);
    xCUSTOM_FORMAT_HUTIL_Desc->LinearSetVarSigned(S, HActive, Slot);
    xCUSTOM_FORMAT_VUTIL_Desc->LinearSetVarSigned(S, VActive, Slot);
    xCUSTOM_FORMAT_HSYNC_Desc->LinearSetVarSigned(S, 44, Slot);
    xCUSTOM_FORMAT_HBACKPORCH_Desc->LinearSetVarSigned(S, 148, Slot);
    xCUSTOM_FORMAT_HFRONTPORCH_Desc->LinearSetVarSigned(S, 88, Slot);
    xCUSTOM_FORMAT_VSYNC_Desc->LinearSetVarSigned(S, 5, Slot);
    xCUSTOM_FORMAT_VBACKPORCH_Desc->LinearSetVarSigned(S, 36, Slot);
    xCUSTOM_FORMAT_VFRONTPORCH_Desc->LinearSetVarSigned(S, 4, Slot);
    xCUSTOM_FORMAT_HSYNC_POL_Desc->LinearSetBool(S, true, Slot);
    xCUSTOM_FORMAT_VSYNC_POL_Desc->LinearSetBool(S, false, Slot);
    xCUSTOM_FORMAT_GENE_MODE_Desc->LinearSetVarSigned(S, Mode, Slot);
    xCUSTOM_FORMAT_USERNAME_Desc->LinearSetString(S, User, Slot);
    xCUSTOM_FORMAT_BASENAME_Desc->LinearSetString(S, Base, Slot);
    xCUSTOM_FORMAT_WAS_SETTED_Desc->LinearSetBool(S, true, Slot);
}

void ClearSlot(int Slot)
{
    xCUSTOM_FORMAT_WAS_SETTED_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, Slot);
}

QByteArray Factory(QString const &Name)
{
    QFile File(QString(DRX_SOURCE_DIR) + "/resources/media/QV_EDID/" + Name);
    File.open(QIODevice::ReadOnly);
    return File.readAll();
}

// The trace lines of the format helpers (the EDID library writes its own).
QStringList Own(QStringList const &Traces)
{
    return Traces.filter(QRegularExpression("^FORMATS/"));
}

void SetBankEdid(int Slot, QByteArray Edid)
{
    Edid.append(QByteArray(512 - Edid.size(), '\0'));
    xEDID_BANK_DATA_Desc->LinearSetByteArray(VAR_EVT_SRC_INTERNAL, Edid, Slot);
}
}

// Output format names and field-rate names resolved into timing records, the
// custom slots, templates, EDID bank slots, DP-box composites and names.
class TestFormatHelpers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Catalogue(); }

    void formatInfo_data()
    {
        QTest::addColumn<int>("name");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("cea");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("row");
        QTest::newRow("1080p 72 Hz") << 14 << int(R72) << false << 4 << 226;
        QTest::newRow("1080p 72 Hz, CEA") << 14 << int(R72) << true << 4 << 226;
        QTest::newRow("1080p 59.94 Hz") << 14 << int(R59_94) << false << 0 << 32;
        QTest::newRow("1080p 59.94 Hz, CEA") << 14 << int(R59_94) << true << 7 << 30;
        QTest::newRow("1080p 144 Hz") << 14 << int(R144) << false << 11 << 0;
        QTest::newRow("1080p 95.9 Hz") << 14 << int(R95_9) << false << 0 << 34;
        QTest::newRow("computer 1080p 50 Hz") << 43 << int(R50) << false << 2 << 71;
        QTest::newRow("computer 1080p 59.94 Hz") << 43 << int(R59_94) << false << 11 << 0;
        QTest::newRow("2160p 47.952 Hz") << 17 << int(R47_95) << false << 11 << 0;
        QTest::newRow("2160p 47.952 Hz, CEA") << 17 << int(R47_95) << true << 7 << 177;
        QTest::newRow("720p 48 Hz, CEA only") << 10 << int(R48) << true << 7 << 166;
        QTest::newRow("VGA 50 Hz") << 19 << int(R50) << false << 2 << 3;
        QTest::newRow("VGA 59.94 Hz, CEA") << 19 << int(R59_94) << true << 7 << 0;
        QTest::newRow("8192x1080 60 Hz") << 67 << int(R60) << false << 4 << 224;
        QTest::newRow("projector 50 Hz") << 15 << int(R50) << true << 4 << 106;
        QTest::newRow("rate -1") << 14 << -1 << false << 11 << 0;
        QTest::newRow("rate 17") << 14 << 17 << true << 11 << 0;
        QTest::newRow("name -5") << -5 << int(R60) << false << 11 << 0;
        QTest::newRow("name 84") << 84 << int(R60) << false << 11 << -1;
        QTest::newRow("custom 16, empty") << 83 << int(R60) << false << 11 << 15;
    }
    void formatInfo()
    {
        QFETCH(int, name);
        QFETCH(int, rate);
        QFETCH(bool, cea);
        QFETCH(int, kind);
        QFETCH(int, row);
        QCOMPARE(FormatHlp_GetFormatInfo(name, rate, cea), T_FORMAT_INFO(kind, row));
    }

    void namesBelow10ResolveToNone()
    {
        for (int Name = -1; Name < 10; ++Name)
            for (int Rate = -1; Rate <= 17; ++Rate)
                for (bool UseCea : {false, true})
                {
                    T_FORMAT_SRC_TYPE Source = FORMAT_SRC_SMPTE;
                    _FORMAT_PARAMETERS const F = FormatHlp_GetOutputFormatParameter(Name, Rate, UseCea, &Source, false);
                    QCOMPARE(FormatHlp_GetFormatInfo(Name, Rate, UseCea), T_FORMAT_INFO(11, 0));
                    QCOMPARE(int(Source), 11);
                    QCOMPARE(Describe(F), Describe(FormatHlp_GetDefaultFormatParameters(Rate, false)));
                }
    }

    // Every listed pair resolves to its row, or to CVT on its row's active size.
    void everyPairResolves()
    {
        int Listed = 0;
        for (int Name = 10; Name < 68; ++Name)
            for (int Rate = 0; Rate < 17; ++Rate)
                for (bool UseCea : {false, true})
                {
                    T_FORMAT_INFO const Info = FormatHlp_GetFormatInfo(Name, Rate, UseCea);
                    T_FORMAT_SRC_TYPE Source = FORMAT_SRC_NONE;
                    _FORMAT_PARAMETERS const F = FormatHlp_GetOutputFormatParameter(Name, Rate, UseCea, &Source, false);
                    QCOMPARE(int(Source), Info.first);
                    quint32 const Mhz =
                        FormatFieldRateName2Value(FormatHlp_ConvertEnumFieldRateNameToFormatFieldrate(Rate));
                    if (Info.first == 11)
                    {
                        QCOMPARE(Describe(F), Describe(FormatHlp_GetDefaultFormatParameters(Rate, false)));
                        continue;
                    }
                    ++Listed;
                    if (Info.first == 2 || Info.first == 5)
                    {
                        _FORMAT_PARAMETERS const &Row = Info.first == 2 ? Dmt(Info.second) : Common(Info.second);
                        QCOMPARE(Describe(F),
                                 Describe(Cvt(Row.H_ACTIVE_PIXEL_PER_LINE, Row.V_ACTIVE_LINES_ODD, Mhz, false)));
                        QCOMPARE(F.VERTICAL_FREQ, Mhz);
                        continue;
                    }
                    _FORMAT_PARAMETERS const &Row = Info.first == 0   ? Smpte(Info.second)
                                                    : Info.first == 1 ? Dmt(Info.second)
                                                    : Info.first == 4 ? Common(Info.second)
                                                                      : Cea(Info.second);
                    QCOMPARE(Describe(F), Describe(Row));
                    QVERIFY2(qAbs(qint64(Row.VERTICAL_FREQ) - qint64(Mhz)) < 1000, qPrintable(Row.NAME));
                }
        QCOMPARE(Listed, 335 + 349); // entries without and with the preference
    }

    void outputFormatCvtAndDefault()
    {
        T_FORMAT_SRC_TYPE Source = FORMAT_SRC_SMPTE;
        _FORMAT_PARAMETERS const F = FormatHlp_GetOutputFormatParameter(43, R50, false, &Source, false);
        QCOMPARE(int(Source), 2);
        QCOMPARE(int(F.FORMAT_STANDARD), int(FORMAT_STANDARD_CVT));
        QCOMPARE(int(F.H_ACTIVE_PIXEL_PER_LINE), 1920);
        QCOMPARE(int(F.V_ACTIVE_LINES_ODD), 1080);
        QCOMPARE(F.VERTICAL_FREQ, 50000u);
        QCOMPARE(F.PIXEL_CLK, quint64(F.TOTAL_PIXELS_PER_LINE) * F.TOTAL_LINES * 50000 / 1000);

        _FORMAT_PARAMETERS const D = FormatHlp_GetOutputFormatParameter(43, R59_94, false, &Source, true);
        QCOMPARE(int(Source), 11);
        QCOMPARE(Describe(D), Describe(Smpte(14))); // default with the 720p preference
        QCOMPARE(Describe(FormatHlp_GetOutputFormatParameter(43, R59_94, false, nullptr, false)), Describe(Smpte(32)));
    }

    void defaults_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("prefer720p");
        QTest::addColumn<QString>("expected");
        QTest::newRow("23.976") << int(R23_97) << false << Describe(Smpte(24));
        QTest::newRow("23.976 720p") << int(R23_97) << true << Describe(Smpte(8));
        QTest::newRow("47.952 gives 60") << int(R47_95) << false << Describe(Smpte(33));
        QTest::newRow("48 gives 60") << int(R48) << false << Describe(Smpte(33));
        QTest::newRow("48 720p") << int(R48) << true << Describe(Smpte(15));
        QTest::newRow("50") << int(R50) << false << Describe(Smpte(31));
        QTest::newRow("72") << int(R72) << false << Describe(Common(226));
        QTest::newRow("72 720p") << int(R72) << true << Describe(Smpte(15));
        QTest::newRow("120") << int(R120) << false << Describe(Smpte(38));
        QTest::newRow("144") << int(R144) << false << Describe(Common(227));
        QTest::newRow("-1") << -1 << false << Describe(Smpte(33));
        QTest::newRow("17 720p") << 17 << true << Describe(Smpte(15));
    }
    void defaults()
    {
        QFETCH(int, rate);
        QFETCH(bool, prefer720p);
        QFETCH(QString, expected);
        QCOMPARE(Describe(FormatHlp_GetDefaultFormatParameters(rate, prefer720p)), expected);
    }

    void customSlot_data()
    {
        QTest::addColumn<unsigned int>("rate");
        QTest::addColumn<quint32>("lineRate");
        QTest::addColumn<quint64>("clock");
        QTest::newRow("60 Hz") << 60000u << quint32(67500) << quint64(148500000);
        // The half hertz of the line rate is dropped; the remainder term adds 2200 x 500 / 1000.
        QTest::newRow("59.94 Hz") << 59940u << quint32(67432) << quint64(2200ull * 67432 + 1100);
    }
    void customSlot()
    {
        QFETCH(unsigned int, rate);
        QFETCH(quint32, lineRate);
        QFETCH(quint64, clock);
        SetSlot(2, 2200, 1125, rate);
        bool Valid = false;
        _FORMAT_PARAMETERS const F = FormatHlp_GetCustomFormatParameters(2, &Valid);
        QVERIFY(Valid);
        QCOMPARE(F.HORIZONTAL_FREQ, lineRate);
        QCOMPARE(F.PIXEL_CLK, clock);
        QCOMPARE(F.VERTICAL_FREQ, rate);
        QCOMPARE(F.NAME, QString("base"));
        QCOMPARE(int(F.FORMAT_STANDARD), int(FORMAT_STANDARD_UNKNOWN));
        QCOMPARE(int(F.FORMAT_TYPE), int(FORMAT_TYPE_COMPUTER));
        QCOMPARE(int(F.ASPECT_RATIO), int(FORMAT_ASP_RATIO_16_9));
        QCOMPARE(int(F.FORMAT_INDEX), 255);
        QCOMPARE(int(F.H_SYNC_POL), 1);
        QCOMPARE(int(F.V_SYNC_POL), 0);
        QCOMPARE(int(F.PIXEL_REPEAT_COEFF), 1);
        QCOMPARE(int(F.H_SYNC) + F.H_BACK_PORCH + F.H_ACTIVE_PIXEL_PER_LINE + F.H_FRONT_PORCH, 2200);
        QCOMPARE(int(F.V_SYNC) + F.V_BACK_PORCH_ODD + F.V_ACTIVE_LINES_ODD + F.V_FRONT_PORCH_ODD, 1125);
        QCOMPARE(int(F.V_ACTIVE_LINES_EVEN) + F.V_BACK_PORCH_EVEN + F.FIELD_ODD_START, 0);
        ClearSlot(2);
    }

    void customSlotNamesModesAndLimits()
    {
        SetSlot(4, 1344, 806, 60000, 1024, 768, 0, "mine");
        bool Valid = false;
        _FORMAT_PARAMETERS F = FormatHlp_GetCustomFormatParameters(4, &Valid);
        QVERIFY(Valid);
        QCOMPARE(F.NAME, QString("mine"));
        QCOMPARE(int(F.FORMAT_STANDARD), int(FORMAT_STANDARD_CVT));
        QCOMPARE(int(F.ASPECT_RATIO), int(FORMAT_ASP_RATIO_4_3));
        // Largest totals and rate the slot variables hold: no 32-bit wrap.
        SetSlot(4, 65535, 65535, 145000);
        F = FormatHlp_GetCustomFormatParameters(4, &Valid);
        quint64 const Lines = 65535ull * 145000;
        QCOMPARE(F.PIXEL_CLK, 65535ull * (Lines / 1000) + 65535ull * (Lines % 1000) / 1000);
        QCOMPARE(quint64(F.HORIZONTAL_FREQ), Lines / 1000);
        ClearSlot(4);
        Valid = true;
        QCOMPARE(Describe(FormatHlp_GetCustomFormatParameters(4, &Valid)), Describe(Smpte(33)));
        QVERIFY(!Valid);
        for (int Slot : {-1, 16})
        {
            Valid = true;
            QCOMPARE(Describe(FormatHlp_GetCustomFormatParameters(Slot, &Valid)), Describe(Smpte(33)));
            QVERIFY(!Valid);
        }
    }

    void customNameResolvesThroughItsSlot()
    {
        SetSlot(2, 2200, 1125, 60000);
        T_FORMAT_SRC_TYPE Source = FORMAT_SRC_NONE;
        _FORMAT_PARAMETERS F = FormatHlp_GetOutputFormatParameter(70, R24, true, &Source, false);
        QCOMPARE(int(Source), 10);
        QCOMPARE(FormatHlp_GetFormatInfo(70, R24, false), T_FORMAT_INFO(10, 2));
        QCOMPARE(Describe(F), Describe(FormatHlp_GetCustomFormatParameters(2, nullptr)));
        ClearSlot(2);
        F = FormatHlp_GetOutputFormatParameter(70, R24, true, &Source, false);
        QCOMPARE(int(Source), 11);
        QCOMPARE(FormatHlp_GetFormatInfo(70, R24, false), T_FORMAT_INFO(11, 2));
        QCOMPARE(Describe(F), Describe(Smpte(25)));
    }

    void templates_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 DMT 0") << 0 << true << Describe(Dmt(0));
        QTest::newRow("143 CEA 30") << 143 << true << Describe(Cea(30));
        QTest::newRow("144 DMT 71") << 144 << true << Describe(Dmt(71));
        QTest::newRow("162 SMPTE 39") << 162 << true << Describe(Smpte(39));
        QTest::newRow("264 COMMON 164") << 264 << true << Describe(Common(164));
        QTest::newRow("249 CVT-RB on CEA 146")
            << 249 << true << Describe(Cvt(3840, 2160, Cea(146).VERTICAL_FREQ, true));
        QTest::newRow("250 CVT-RB on CEA 148")
            << 250 << true << Describe(Cvt(3840, 2160, Cea(148).VERTICAL_FREQ, true));
        QTest::newRow("265") << 265 << false << Describe(Smpte(33));
        QTest::newRow("-1") << -1 << false << Describe(Smpte(33));
    }
    void templates()
    {
        QFETCH(int, value);
        QFETCH(bool, valid);
        QFETCH(QString, expected);
        bool Valid = !valid;
        QCOMPARE(Describe(FormatHlp_GetTemplateFormatParameters(value, &Valid)), expected);
        QCOMPARE(Valid, valid);
    }

    void edidBankSlots()
    {
        QByteArray const Hdmi = Factory("TRV_EDID_HDMI_1080p60.bin");
        QVERIFY(Hdmi.size() >= 128);
        SetBankEdid(3, Hdmi);
        QByteArray Display = Hdmi.left(128);
        // First descriptor made a display descriptor (product name), checksum kept right.
        Display[54] = 0;
        Display[55] = 0;
        Display[56] = 0;
        Display[57] = char(0xFC);
        Display[58] = 0;
        Display[126] = 0; // no extension
        int Sum = 0;
        for (int i = 0; i < 127; ++i)
            Sum += quint8(Display[i]);
        Display[127] = char((256 - Sum % 256) % 256);
        SetBankEdid(4, Display);

        bool Valid = false;
        _FORMAT_PARAMETERS F;
        QStringList Traces = ErrorTraces([&] { F = FormatHlp_GetEdidFormatParameters(3, &Valid); });
        QVERIFY(Valid);
        QCOMPARE(int(F.H_ACTIVE_PIXEL_PER_LINE), 1920);
        QCOMPARE(int(F.V_ACTIVE_LINES_ODD), 1080);
        QCOMPARE(F.PIXEL_CLK, quint64(148500000));
        QCOMPARE(Traces, QStringList());

        Traces = ErrorTraces([&] { F = FormatHlp_GetEdidFormatParameters(4, &Valid); });
        QVERIFY(!Valid);
        QCOMPARE(Describe(F), Describe(Smpte(33)));
        QCOMPARE(Own(Traces), QStringList());

        Valid = true;
        Traces = ErrorTraces([&] { F = FormatHlp_GetEdidFormatParameters(7, &Valid); }); // default bytes
        QVERIFY(!Valid);
        QCOMPARE(Own(Traces), QStringList());

        for (int Slot : {122, -1})
        {
            Valid = true;
            Traces = ErrorTraces([&] { F = FormatHlp_GetEdidFormatParameters(Slot, &Valid); });
            QVERIFY(!Valid);
            QCOMPARE(Describe(F), Describe(Smpte(33)));
            QCOMPARE(Traces.size(), 1);
            QVERIFY2(Traces[0].startsWith("FORMATS/FORMATS_Helpers FormatHlp_GetEdidFormatParameters() Line "),
                     qPrintable(Traces[0]));
            QVERIFY(Traces[0].endsWith(" Edid format wanted unknow, slot : " + QString::number(Slot)));
        }
        xEDID_BANK_DATA_Desc->ResetVar(VAR_EVT_SRC_INTERNAL);
    }

    void dpbox_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("mode");
        QTest::addColumn<quint64>("clock"); // of the result
        QTest::addColumn<QString>("expected"); // empty: the composite of that clock
        _FORMAT_PARAMETERS Cvt1080 = Cvt(1920, 1080, 50000, false);
        for (int Mode : {0, 1, 2, 3, 7})
            QTest::addRow("SMPTE 33 mode %d", Mode) << Describe(Smpte(33)) << Mode << quint64(567000000) << QString();
        QTest::newRow("SMPTE 28 mode 0") << Describe(Smpte(28)) << 0 << quint64(283500000) << QString();
        QTest::newRow("SMPTE 28 mode 1") << Describe(Smpte(28)) << 1 << quint64(283500000) << QString();
        QTest::newRow("SMPTE 28 mode 2") << Describe(Smpte(28)) << 2 << Smpte(58).PIXEL_CLK << Describe(Smpte(58));
        QTest::newRow("SMPTE 28 mode 3") << Describe(Smpte(28)) << 3 << Smpte(58).PIXEL_CLK << Describe(Smpte(58));
        QTest::newRow("SMPTE 26 mode 2") << Describe(Smpte(26)) << 2 << Smpte(56).PIXEL_CLK << Describe(Smpte(56));
        QTest::newRow("SMPTE 14 mode 1") << Describe(Smpte(14)) << 1 << quint64(296703296) << QString();
        QTest::newRow("SMPTE 10 mode 3") << Describe(Smpte(10)) << 3 << Common(15).PIXEL_CLK << Describe(Common(15));
        QTest::newRow("SMPTE 11 itself") << Describe(Smpte(11)) << 0 << Smpte(11).PIXEL_CLK << Describe(Smpte(11));
        QTest::newRow("DMT 72 mode 2") << Describe(Dmt(72)) << 2 << quint64(575757000) << QString();
        QTest::newRow("COMMON 44 mode 3") << Describe(Common(44)) << 3 << quint64(526892800) << QString();
        QTest::newRow("DMT 71 itself") << Describe(Dmt(71)) << 0 << Dmt(71).PIXEL_CLK << Describe(Dmt(71));
        QTest::newRow("CVT itself") << Describe(Cvt1080) << 0 << Cvt1080.PIXEL_CLK << Describe(Cvt1080);
    }
    void dpbox()
    {
        QFETCH(QString, format);
        QFETCH(int, mode);
        QFETCH(quint64, clock);
        QFETCH(QString, expected);
        // Find the input record again from its description.
        QList<_FORMAT_PARAMETERS> Candidates{
            Smpte(33), Smpte(28), Smpte(26),  Smpte(14), Smpte(10),
            Smpte(11), Dmt(72),   Common(44), Dmt(71),   Cvt(1920, 1080, 50000, false)};
        _FORMAT_PARAMETERS In;
        for (_FORMAT_PARAMETERS const &C : Candidates)
            if (Describe(C) == format)
                In = C;
        _FORMAT_PARAMETERS const Out = DpboxGetFormatParameters(In, mode);
        QCOMPARE(Out.PIXEL_CLK, clock);
        if (!expected.isEmpty())
        {
            QCOMPARE(Describe(Out), expected);
            return;
        }
        // A composite: four times the source width, same lines and rate, no table row.
        QCOMPARE(int(Out.H_ACTIVE_PIXEL_PER_LINE), 4 * In.H_ACTIVE_PIXEL_PER_LINE);
        QCOMPARE(Out.V_ACTIVE_LINES_ODD, In.V_ACTIVE_LINES_ODD);
        QCOMPARE(int(Out.FORMAT_STANDARD), int(FORMAT_STANDARD_UNKNOWN));
        QCOMPARE(int(Out.FORMAT_INDEX), 255);
        QCOMPARE(int(Out.FORMAT_TYPE), int(FORMAT_TYPE_HDTV));
        QCOMPARE(int(Out.ASPECT_RATIO), int(FORMAT_ASP_RATIO_NONE));
        QCOMPARE(int(Out.PIXEL_REPEAT_COEFF), 1);
        QCOMPARE(int(Out.H_SYNC) + Out.H_BACK_PORCH + Out.H_ACTIVE_PIXEL_PER_LINE + Out.H_FRONT_PORCH,
                 int(Out.TOTAL_PIXELS_PER_LINE));
        QCOMPARE(int(Out.V_SYNC) + Out.V_BACK_PORCH_ODD + Out.V_ACTIVE_LINES_ODD + Out.V_FRONT_PORCH_ODD,
                 int(Out.TOTAL_LINES));
        QVERIFY(Out.NAME.contains(" x4 "));
    }

    void dpboxComposite60()
    {
        _FORMAT_PARAMETERS const F = DpboxGetFormatParameters(Smpte(33), 1);
        QCOMPARE(F.NAME, QString("HDTV x4 1080p"));
        QCOMPARE(F.VERTICAL_FREQ, 60000u);
        QCOMPARE(F.HORIZONTAL_FREQ, 67500u);
        QCOMPARE(int(F.TOTAL_PIXELS_PER_LINE), 8400);
        QCOMPARE(int(F.BROAD_PULSE_START), 133);
        QCOMPARE(int(F.BROAD_PULSE_SIZE), 1980);
        QCOMPARE(int(F.SYNC_TRI_LEVEL), 1);
        QCOMPARE(int(F.VIC), 16);
        QCOMPARE(int(F.RESERVED), 0);
    }

    void basenames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<unsigned int>("rate");
        QTest::addColumn<bool>("bySize");
        QTest::addColumn<QString>("expected");
        QString const Row = Smpte(32).NAME;
        QTest::newRow("row name") << Row << 59940u << false << Row + " 59.94Hz";
        QTest::newRow("by size") << Row << 59940u << true << "1920x1080 59.94Hz";
        QTest::newRow("empty name") << QString() << 60000u << false << "1920x1080 60Hz";
        QTest::newRow("23.976") << "x" << 23976u << false << "x 23.97Hz";
        QTest::newRow("60005") << "x" << 60005u << false << "x 60.00Hz";
        QTest::newRow("50050") << "x" << 50050u << false << "x 50.05Hz";
    }
    void basenames()
    {
        QFETCH(QString, name);
        QFETCH(unsigned int, rate);
        QFETCH(bool, bySize);
        QFETCH(QString, expected);
        _FORMAT_PARAMETERS F = Smpte(32);
        F.NAME = name;
        F.VERTICAL_FREQ = rate;
        QCOMPARE(FormatHlp_CreateBasename(F, bySize), expected);
    }

    void fieldRateConversions()
    {
        QList<int> const Expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17, 18};
        for (int Name = 0; Name < 17; ++Name)
        {
            _FORMAT_FIELDRATE const Rate = FormatHlp_ConvertEnumFieldRateNameToFormatFieldrate(Name);
            QCOMPARE(int(Rate), Expected[Name]);
            QCOMPARE(FormatHlp_ConvertFormatFieldrateToEnumFieldRateName(Rate), Name);
        }
        QCOMPARE(int(FormatHlp_ConvertEnumFieldRateNameToFormatFieldrate(11)), 13);
        for (int Name : {-1, 17, 100})
            QCOMPARE(int(FormatHlp_ConvertEnumFieldRateNameToFormatFieldrate(Name)), 19);
        for (int Rate : {11, 12, 19, -1, 20})
            QCOMPARE(FormatHlp_ConvertFormatFieldrateToEnumFieldRateName(_FORMAT_FIELDRATE(Rate)), -1);
    }

    void customSlotOfName()
    {
        QCOMPARE(FormatHlp_ConvertEnumOFormatNameToEnumOutputCustomFormatSlot(68), 0);
        QCOMPARE(FormatHlp_ConvertEnumOFormatNameToEnumOutputCustomFormatSlot(83), 15);
        for (int Name : {-1, 0, 67, 84, 1000})
            QCOMPARE(FormatHlp_ConvertEnumOFormatNameToEnumOutputCustomFormatSlot(Name), -1);
    }
};

DRX_TEST(TestFormatHelpers)
#include "tst_helpers.moc"
