#include "drxtest.h"
#include "input_fixture.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "INPUT/INPUT_ClassInputName.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cea861.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Common.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cvt.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Dmt.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Gtf.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Smpte.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

typedef CLASS_INPUT_NAME::T_INPUT_SIGNAL_INFO INFO;
Q_DECLARE_METATYPE(INFO)

namespace
{
constexpr int SDTV = 0, EDTV = 1, HDTV = 2, COMPUTER = 4; // ENUM_FORMAT_KIND

_FORMAT_PARAMETERS Smpte(int Row)
{
    return *SMPTEGetFormatParameters(_SMPTE_FORMAT_LIST(Row));
}
_FORMAT_PARAMETERS Dmt(int Row)
{
    return *DMTGetFormatParameters(_DMT_FORMAT_LIST(Row));
}
_FORMAT_PARAMETERS Common(int Row)
{
    return *CommonGetFormatParameters(_COM_FRMT_LIST(Row));
}
_FORMAT_PARAMETERS Cea(int Row)
{
    return CEA861GetFormatParameters(_CEA861_FORMAT_LIST(Row));
}

_FORMAT_PARAMETERS Cvt(quint16 Width, quint16 Height, quint32 Rate)
{
    T_CVT_CONFIG_DATA Config;
    Config.H_ACTIVE = Width;
    Config.V_ACTIVE = Height;
    Config.RATE = Rate;
    Config.EXACT_RATE = 1;
    Config.RB_H_BLANK = 80;
    _FORMAT_PARAMETERS F;
    CVTGetFormatParameters(&Config, &F);
    return F;
}

_FORMAT_PARAMETERS Gtf(quint16 Width, quint16 Height, quint32 Rate)
{
    T_GTF_CONFIG_DATA Config;
    Config.H_ACTIVE = Width;
    Config.V_ACTIVE = Height;
    Config.RATE = Rate;
    _FORMAT_PARAMETERS F;
    GTFGetFormatParameters(Config, F);
    return F;
}

// A measured timing: the size and rate name, without the record's own name.
QString SizeName(_FORMAT_PARAMETERS F)
{
    F.NAME.clear();
    return FormatHlp_CreateBasename(F, true);
}

INFO WithLines(_FORMAT_PARAMETERS const &F, int Kind, int Lines)
{
    INFO I = InputFixture_Info(F, Kind);
    I.activeLines = Lines;
    return I;
}

// A custom output format in slot 0 with the timing of F at Rate.
void CustomSlot(_FORMAT_PARAMETERS const &F, quint32 Rate, QString const &Name)
{
    QStringList const &S = VAR_EVT_SRC_FACTORY;
    std::vector<int> const Slot{0};
    xCUSTOM_FORMAT_HUTIL_Desc->SetVarSigned(S, F.H_ACTIVE_PIXEL_PER_LINE, Slot);
    xCUSTOM_FORMAT_VUTIL_Desc->SetVarSigned(S, F.V_ACTIVE_LINES_ODD, Slot);
    xCUSTOM_FORMAT_HTOTAL_Desc->SetVarSigned(S, F.TOTAL_PIXELS_PER_LINE, Slot);
    xCUSTOM_FORMAT_VTOTAL_Desc->SetVarSigned(S, F.TOTAL_LINES, Slot);
    xCUSTOM_FORMAT_VSYNC_Desc->SetVarSigned(S, F.V_SYNC, Slot);
    xCUSTOM_FORMAT_VSYNC_POL_Desc->SetBool(S, F.V_SYNC_POL != 0, Slot);
    xCUSTOM_FORMAT_HSYNC_POL_Desc->SetBool(S, F.H_SYNC_POL != 0, Slot);
    xCUSTOM_FORMAT_RATE_Desc->SetVarUnsigned(S, Rate, Slot);
    xCUSTOM_FORMAT_USERNAME_Desc->SetString(S, Name, Slot);
    xCUSTOM_FORMAT_WAS_SETTED_Desc->SetBool(S, true, Slot);
}
}

// The name of a detected input format: the standard tables in their order
// and rate windows, custom formats, CVT and GTF timings, and the no-signal
// and invalid-timing answers.
class TestInputName : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { InputFixture_Start(); }
    void init() { InputFixture_Start(); }

    void guess_data()
    {
        QTest::addColumn<INFO>("Signal");
        QTest::addColumn<int>("Value");
        QTest::addColumn<QString>("Name");
        // SMPTE first: the CEA-861 rows of VIC 16 at 60 Hz are not searched,
        // and its 59.94 Hz row is no closer than the SMPTE one.
        QTest::newRow("HDTV 1080p 60") << InputFixture_Info(Smpte(33), HDTV) << 13 << "HDTV 1080p 60Hz";
        QTest::newRow("HDTV 1080p 59.94") << InputFixture_Info(Smpte(32), HDTV) << 13 << "HDTV 1080p 59.94Hz";
        QTest::newRow("HDTV 1080i 50") << InputFixture_Info(Smpte(18), HDTV) << 12 << "HDTV 1080i 50Hz";
        // Progressive SMPTE rows take active lines within one line.
        QTest::newRow("1081 lines") << WithLines(Smpte(33), HDTV, 1081) << 13 << "HDTV 1080p 60Hz";
        QTest::newRow("1082 lines") << WithLines(Smpte(33), HDTV, 1082) << 2 << "1920x1082 60Hz";
        QTest::newRow("DMT SXGA") << InputFixture_Info(Dmt(35), COMPUTER) << 42 << "1280x1024 SXGA 60.02Hz";
        // The common row named HDTV 1080p gives the computer value.
        QTest::newRow("common 1080p 240") << InputFixture_Info(Common(229), HDTV) << 47 << "HDTV 1080p 240Hz";
        // The CEA-861 rows of VIC 52 and 53 are not searched.
        QTest::newRow("EDTV 576p 200") << InputFixture_Info(Cea(77), EDTV) << 2 << "720x576 200Hz";
        _FORMAT_PARAMETERS Odd = Smpte(33);
        Odd.H_ACTIVE_PIXEL_PER_LINE = 1000;
        Odd.V_ACTIVE_LINES_ODD = 600;
        QTest::newRow("non-computer unknown") << InputFixture_Info(Odd, SDTV) << 2 << "1000x600 60Hz";
        _FORMAT_PARAMETERS const CvtOnly = Cvt(1600, 1000, 60000);
        QTest::newRow("CVT") << InputFixture_Info(CvtOnly, COMPUTER) << 77 << SizeName(CvtOnly);
        // GTF gets the whole rate: above 65.535 Hz too.
        _FORMAT_PARAMETERS const Gtf75 = Gtf(1600, 1000, 75000);
        QTest::newRow("GTF 16:10 75") << InputFixture_Info(Gtf75, COMPUTER) << 80 << SizeName(Gtf75);
        _FORMAT_PARAMETERS const Gtf43 = Gtf(1400, 1050, 60000);
        QTest::newRow("GTF 4:3 60") << InputFixture_Info(Gtf43, COMPUTER) << 79 << SizeName(Gtf43);
        _FORMAT_PARAMETERS const Square = Gtf(1000, 1000, 60000);
        QTest::newRow("GTF square") << InputFixture_Info(Square, COMPUTER) << 2 << SizeName(Square);
    }
    void guess()
    {
        QFETCH(INFO, Signal);
        QFETCH(int, Value);
        QFETCH(QString, Name);
        CLASS_INPUT_NAME::T_IN_FORMAT_DETECTED_INFO const Result = CLASS_INPUT_NAME::Guess(Signal);
        QCOMPARE(Result.name, Name);
        QCOMPARE(Result.iformatName, Value);
    }

    // A custom format keeps its place against a standard row up to 100 mHz closer.
    void customAgainstStandard_data()
    {
        QTest::addColumn<quint32>("CustomRate");
        QTest::addColumn<int>("Value");
        QTest::addColumn<QString>("Name");
        QTest::newRow("custom 40 mHz off") << 60060u << 85 << "Studio wall";
        QTest::newRow("custom 150 mHz off") << 60170u << 42 << "1280x1024 SXGA 60.02Hz";
        QTest::newRow("custom too far") << 61030u << 42 << "1280x1024 SXGA 60.02Hz";
    }
    void customAgainstStandard()
    {
        QFETCH(quint32, CustomRate);
        QFETCH(int, Value);
        QFETCH(QString, Name);
        CustomSlot(Dmt(35), CustomRate, "Studio wall");
        CLASS_INPUT_NAME::T_IN_FORMAT_DETECTED_INFO const Result =
            CLASS_INPUT_NAME::Guess(InputFixture_Info(Dmt(35), COMPUTER));
        QCOMPARE(Result.iformatName, Value);
        QCOMPARE(Result.name, Name);
        // Non-computer signals do not look at custom formats.
        QVERIFY(CLASS_INPUT_NAME::Guess(InputFixture_Info(Dmt(35), HDTV)).iformatName != 85);
    }

    // Published on the input plug: the guess, the no-signal pair, and the
    // trace of a valid signal with a zero timing field.
    void publishedOnThePlug()
    {
        CLASS_INPUT_NAME Names(nullptr);
        InputFixture_Signal(5, Smpte(32));
        Names.RequestGuessingName(5);
        QCOMPARE(xSIG_CURRENT_FORMAT_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 5), 13);
        QString Name;
        xSIG_CURRENT_FORMAT_NAME_Desc->LinearGetStringValue(VAR_EVT_SRC_INTERNAL, 5, Name);
        QCOMPARE(Name, QString("HDTV 1080p 59.94Hz"));

        // Not present: the no-signal values without a trace.
        xSIG_SCAN_PRESENT_Desc->LinearSetBool(VAR_EVT_SRC_FACTORY, false, 5);
        InputFixture_TakeErrors();
        Names.RequestGuessingName(5);
        QCOMPARE(xSIG_CURRENT_FORMAT_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 5), 0);
        xSIG_CURRENT_FORMAT_NAME_Desc->LinearGetStringValue(VAR_EVT_SRC_INTERNAL, 5, Name);
        QCOMPARE(Name, QString("NO SIGNAL"));
        QVERIFY(InputFixture_TakeErrors().isEmpty());

        // Valid, but no total width.
        InputFixture_Signal(5, Smpte(32));
        xSIG_SIGNAL_WIDTH_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, 0, 5);
        Names.RequestGuessingName(5);
        QCOMPARE(xSIG_CURRENT_FORMAT_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 5), 0);
        xSIG_CURRENT_FORMAT_NAME_Desc->LinearGetStringValue(VAR_EVT_SRC_INTERNAL, 5, Name);
        QCOMPARE(Name, QString("NO SIGNAL"));
        QStringList const Errors = InputFixture_TakeErrors();
        QVERIFY2(Errors.size() == 1, qPrintable(Errors.join("\n----\n")));
        QString const Trace = Errors.first();
        QVERIFY2(Trace.startsWith("INPUT/INPUT_ClassInputName RequestGuessingName() Line "), qPrintable(Trace));
        QVERIFY2(Trace.contains(" Micro asked for format name for input 5, but format is not valid : \n Vertical freq "
                                ": 59940\n Horizontal freq : 67433\n Total pixel per line : 0\n"),
                 qPrintable(Trace));
        QVERIFY2(Trace.endsWith("\n VSyncPol : 1\n HSyncPol : 1\n PixelRepeatCoeff : 1"), qPrintable(Trace));
    }
};

DRX_TEST(TestInputName)
#include "tst_input_name.moc"
