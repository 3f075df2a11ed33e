/*
 * Checks the HDR variables that CLASS_MACHINE_CONFIG_HDR_SUPPORT writes for outputs and inputs
 * against expected lists of fifteen numbers. A test writes configuration and status variables,
 * then either calls UpdateOutput or UpdateInput directly or runs the event loop so that a watched
 * change does the work. OutputState and InputState read the results back in the order in which
 * Expect joins its three parts. The tests share one catalogue of variables, so McFixture_Reset
 * runs before each of them.
 */
#include "drxtest.h"

#include "mc_fixture.h"

#include "MACHINE_CONFIG/MACHINE_CONFIG_ClassHdrSupport.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

namespace
{
typedef QList<int> INTS;

// EOTF type, signal type, nit level, then red x, red y, green x, green y,
// blue x, blue y, white x, white y, then maximum and minimum mastering
// luminance, maximum content and frame-average light level.
INTS OutputState(int Output)
{
    INTS State;
    // The order is a contract with Expect: three signalling values, eight chromaticities, four
    // luminances. Moving an entry here makes the comparisons read the wrong position.
    for (CLASS_VARS *Var : std::initializer_list<CLASS_VARS *>{
             xOUT_PLUG_HDR_INFOFRAME_EOTF_TYPE_Desc, xOUT_PLUG_HDR_DYNAMIC_RANGE_SIGNAL_TYPE_Desc,
             xOUT_PLUG_HDR_DYNAMIC_RANGE_SIGNAL_NIT_LEVEL_Desc, xOUT_PLUG_HDR_DISPLAY_PRIMARIES_X0_Desc,
             xOUT_PLUG_HDR_DISPLAY_PRIMARIES_Y0_Desc, xOUT_PLUG_HDR_DISPLAY_PRIMARIES_X1_Desc,
             xOUT_PLUG_HDR_DISPLAY_PRIMARIES_Y1_Desc, xOUT_PLUG_HDR_DISPLAY_PRIMARIES_X2_Desc,
             xOUT_PLUG_HDR_DISPLAY_PRIMARIES_Y2_Desc, xOUT_PLUG_HDR_DISPLAY_WHITE_POINT_X_Desc,
             xOUT_PLUG_HDR_DISPLAY_WHITE_POINT_Y_Desc, xOUT_PLUG_HDR_MAX_DISPLAY_MASTER_LUMA_Desc,
             xOUT_PLUG_HDR_MIN_DISPLAY_MASTER_LUMA_Desc, xOUT_PLUG_HDR_MAX_CONTENT_LIGHT_LEVEL_Desc,
             xOUT_PLUG_HDR_MAX_FRAME_AVERAGE_LIGHT_LEVEL_Desc})
        State << McFixture_Get(Var, {Output, 0}).toInt();
    return State;
}

// Keeps the positions of OutputState, so one expected list can serve an output and an input.
INTS InputState(int Input)
{
    INTS State;
    for (CLASS_VARS *Var : std::initializer_list<CLASS_VARS *>{
             xSIG_HDR_INFOFRAME_EOTF_TYPE_Desc, xSIG_DYNAMIC_RANGE_TYPE_Desc, xSIG_DYNAMIC_RANGE_NIT_LEVEL_Desc,
             xSIG_HDR_DISPLAY_PRIMARIES_X0_Desc, xSIG_HDR_DISPLAY_PRIMARIES_Y0_Desc, xSIG_HDR_DISPLAY_PRIMARIES_X1_Desc,
             xSIG_HDR_DISPLAY_PRIMARIES_Y1_Desc, xSIG_HDR_DISPLAY_PRIMARIES_X2_Desc, xSIG_HDR_DISPLAY_PRIMARIES_Y2_Desc,
             xSIG_HDR_DISPLAY_WHITE_POINT_X_Desc, xSIG_HDR_DISPLAY_WHITE_POINT_Y_Desc,
             xSIG_HDR_MAX_DISPLAY_MASTER_LUMA_Desc, xSIG_HDR_MIN_DISPLAY_MASTER_LUMA_Desc,
             xSIG_HDR_MAX_CONTENT_LIGHT_LEVEL_Desc, xSIG_HDR_MAX_FRAME_AVERAGE_LIGHT_LEVEL_Desc})
        State << McFixture_Get(Var, {Input, 0}).toInt();
    return State;
}

// Chromaticities multiplied by 100000: the BT.709 red x of 0.640 is 64000 and the D65 white x of
// 0.3127 is 31270. BT.2020 has the same white point, so both lists end alike.
INTS const Bt709{64000, 33000, 30000, 60000, 15000, 6000, 31270, 32900};
INTS const Bt2020{70800, 29200, 17000, 79700, 13100, 4600, 31270, 32900};

// With three and eight values in front, the luminances start at position 11 with the mastering
// maximum.
INTS Expect(INTS const &Signalling, INTS const &Primaries, INTS const &Luminances)
{
    return Signalling + Primaries + Luminances;
}

// Runs the event loop several times, so that a queued call that queues another one is delivered
// too. It does not wait for timers that have yet to expire.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}
}

// HDR signalling and default mastering metadata of outputs and inputs.
class TestHdrSupport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { McFixture_Catalogue(); }
    // Qt Test calls init before each test function and each data row, so values written by one row
    // do not reach the next.
    void init() { McFixture_Reset(); }

    void constructorFillsEveryPlug()
    {
        CLASS_MACHINE_CONFIG_HDR_SUPPORT Hdr(nullptr);
        // No Update call is made here, so the values come from the constructor alone. Nit level 1
        // stands for 100 nits, and the frame average is a quarter of that, 25.
        INTS const Sdr = Expect({0, 0, 1}, Bt709, {100, 0, 100, 25});
        for (int Output = 0; Output < 24; ++Output)
        {
            QVERIFY(McFixture_Get(xOUT_PLUG_HDR_INFOFRAME_VALID_Desc, {Output, 0}).toBool());
            QCOMPARE(OutputState(Output), Sdr);
        }
        // Inputs start with colour space 5 (BT.709) and status nit level 1.
        for (int Input = 0; Input < 32; ++Input)
        {
            QVERIFY(McFixture_Get(xSIG_HDR_INFOFRAME_VALID_Desc, {Input, 0}).toBool());
            QCOMPARE(InputState(Input), Sdr);
        }
    }

    void output_data()
    {
        QTest::addColumn<int>("config");
        QTest::addColumn<int>("statusNit");
        QTest::addColumn<int>("colorSpace");
        QTest::addColumn<INTS>("expected");
        // Nit code 10 is 1000 nits, which gives a content level of 1000 and a frame average of
        // 250. The HDR10 rows expect 50 as minimum, the HLG and SDR rows 0.
        QTest::newRow("HDR10 1000 nits BT.709") << 2 << 10 << 0 << Expect({2, 1, 10}, Bt709, {1000, 50, 1000, 250});
        QTest::newRow("HDR10 YUV BT.2020 4:2:2") << 2 << 10 << 29 << Expect({2, 1, 10}, Bt2020, {1000, 50, 1000, 250});
        QTest::newRow("HDR10 YUV BT.2020 full 4:2:0")
            << 2 << 10 << 33 << Expect({2, 1, 10}, Bt2020, {1000, 50, 1000, 250});
        QTest::newRow("HDR10 RGB BT.2020 gets BT.709")
            << 2 << 10 << 34 << Expect({2, 1, 10}, Bt709, {1000, 50, 1000, 250});
        QTest::newRow("HLG 3000 nits") << 3 << 16 << 28 << Expect({3, 2, 16}, Bt2020, {3000, 0, 3000, 750});
        QTest::newRow("HLG 10000 nits") << 3 << 23 << 0 << Expect({3, 2, 23}, Bt709, {10000, 0, 10000, 2500});
        // Without HDR the status code 10 is ignored for an output: level 1 and 100 nits are
        // expected. The next row shows that the primaries still follow the colour space.
        QTest::newRow("AUTO is SDR") << 0 << 10 << 0 << Expect({0, 0, 1}, Bt709, {100, 0, 100, 25});
        QTest::newRow("SDR") << 1 << 10 << 29 << Expect({0, 0, 1}, Bt2020, {100, 0, 100, 25});
    }
    void output()
    {
        QFETCH(int, config);
        QFETCH(int, statusNit);
        QFETCH(int, colorSpace);
        QFETCH(INTS, expected);
        // Built before the variables are written, so what the constructor computed does not yet
        // reflect this row.
        CLASS_MACHINE_CONFIG_HDR_SUPPORT Hdr(nullptr);
        xOUT_HDR_CFG_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, config, {5});
        xOUT_HDR_STATUS_NIT_LEVEL_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, statusNit, {5});
        xOUT_PLUG_SIG_COLORSPACE_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, colorSpace, {5, 0});
        // The direct call is needed for the colour space, whose change alone does not trigger a
        // recompute.
        Hdr.UpdateOutput(5);
        QCOMPARE(OutputState(5), expected);
        // The input with the same configuration; an SDR input keeps its status nit level.
        xIN_PLUG_HDR_CFG_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, config, {7, 0});
        xIN_PLUG_HDR_STATUS_NIT_LEVEL_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, statusNit, {7, 0});
        xSIG_COLOR_SPACE_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, colorSpace, {7, 0});
        Hdr.UpdateInput(7);
        INTS Input = expected;
        // In the HDR rows this writes the number already there. In the AUTO row it turns 1 into
        // 10, while the luminances stay at those of 100 nits.
        Input[2] = statusNit;
        QCOMPARE(InputState(7), Input);
    }

    // Codes out of the nit table give 0 nits; TRADITIONAL_GAMMA takes the
    // second and third arguments; any other EOTF the SDR values.
    void luminances_data()
    {
        QTest::addColumn<int>("eotf");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<INTS>("expected");
        QTest::newRow("ST2084 AUTO") << 2 << 0 << 0 << 0 << INTS{0, 50, 0, 0};
        QTest::newRow("ST2084 UNKNOWN") << 2 << 24 << 0 << 0 << INTS{0, 50, 0, 0};
        QTest::newRow("ST2084 1200") << 2 << 11 << 0 << 0 << INTS{1200, 50, 1200, 300};
        QTest::newRow("HLG 100") << 3 << 1 << 0 << 0 << INTS{100, 0, 100, 25};
        QTest::newRow("gamma, callers' zeros") << 1 << 10 << 0 << 0 << INTS{0, 0, 0, 0};
        // Code 10 plays no part here: the maximum 400 is taken as given, the minimum 55 comes out
        // as 5, and the frame average is 400 / 4 = 100.
        QTest::newRow("gamma with arguments") << 1 << 10 << 55 << 400 << INTS{400, 5, 400, 100};
        QTest::newRow("gamma, negative arguments") << 1 << 10 << -5 << -1 << INTS{0, 0, 0, 0};
        QTest::newRow("unknown EOTF") << 4 << 10 << 0 << 0 << INTS{100, 0, 100, 25};
    }
    void luminances()
    {
        QFETCH(int, eotf);
        QFETCH(int, code);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(INTS, expected);
        CLASS_MACHINE_CONFIG_HDR_SUPPORT::T_HDR_META_TYPE_INFO Info;
        // This field carries the nit code in and the luminance in nits out: code 11 goes in and
        // 1200 is read back in the ST2084 1200 row.
        Info.MaxDisplayMasteringLuminance = static_cast<quint16>(code);
        CLASS_MACHINE_CONFIG_HDR_SUPPORT::SetDefaultLumaValues(eotf, minimum, maximum, &Info);
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        QCOMPARE((INTS{Info.MaxDisplayMasteringLuminance, Info.MinDisplayMasteringLuminance, Info.MaxContentLightLevel,
                       Info.MaxFrameAverageLightLevel}),
                 expected);
    }

    void nitTable()
    {
        INTS Nits;
        // Both ends of the range give 0. Between them the steps are 100 nits up to code 10, 200 up
        // to code 15 (2000) and 1000 up to code 23 (10000).
        for (int Code = 0; Code <= 24; ++Code)
            Nits << CLASS_MACHINE_CONFIG_HDR_SUPPORT::NitLevelToNits(Code);
        QCOMPARE(Nits, (INTS{0,    100,  200,  300,  400,  500,  600,  700,  800,  900,  1000,  1200, 1400,
                             1600, 1800, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 0}));
    }

    // Changes of the watched configuration variables recompute that plug;
    // a colour-space change alone waits for the next one.
    void followsConfigurationChanges()
    {
        CLASS_MACHINE_CONFIG_HDR_SUPPORT Hdr(nullptr);
        xOUT_PLUG_SIG_COLORSPACE_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, 29, {3, 0});
        Settle();
        QCOMPARE(OutputState(3), Expect({0, 0, 1}, Bt709, {100, 0, 100, 25}));
        // This change brings in the colour space 29 written earlier, so the primaries turn to
        // BT.2020. The status nit level is still 1, hence 100 nits.
        xOUT_HDR_CFG_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 2, {3});
        Settle();
        QCOMPARE(OutputState(3), Expect({2, 1, 1}, Bt2020, {100, 50, 100, 25}));
        // The configured nit level triggers a recompute with the status level.
        xOUT_HDR_STATUS_NIT_LEVEL_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 10, 3);
        Settle();
        // The configured 20 would be 7000 nits. The expected 1000 shows that it starts the
        // recompute but is not the level used.
        xOUT_HDR_NIT_LEVEL_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 20, {3});
        Settle();
        QCOMPARE(OutputState(3), Expect({2, 1, 10}, Bt2020, {1000, 50, 1000, 250}));
        // Output 4 keeps its initial values, so the change reached output 3 without touching its
        // neighbour.
        QCOMPARE(OutputState(4), Expect({0, 0, 1}, Bt709, {100, 0, 100, 25}));

        xIN_PLUG_HDR_CFG_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 3, {31, 0});
        Settle();
        QCOMPARE(InputState(31), Expect({3, 2, 1}, Bt709, {100, 0, 100, 25}));
        xIN_PLUG_HDR_NIT_LEVEL_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 5, {31, 0});
        // Written after the configured level with no Settle between, yet it must count: 15 is 2000
        // nits, where the configured 5 would be 500.
        xIN_PLUG_HDR_STATUS_NIT_LEVEL_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 15, {31, 0});
        Settle();
        QCOMPARE(InputState(31), Expect({3, 2, 15}, Bt709, {2000, 0, 2000, 500}));
    }
};

// The moc file included below holds the meta-object code of the Q_OBJECT class above. As the class
// is defined in a .cpp file, the program would not link without it.
DRX_TEST(TestHdrSupport)
#include "tst_hdr_support.moc"
