/*
 * Checks which LUT file, colour spaces, nit level and status an HDR output ends up with for given
 * catalogue variables. A typical test writes variables through the harness, lets the manager react
 * to the delivered notifications or asks it for a decision directly, then compares the manager's
 * record with the variables it wrote. The catalogue outlives a single test, so init() resets it
 * and builds a new manager before each test function and data row. The status codes for library
 * LUTs are 0 when none is requested, 1 when the LUT fits, 2 when its slot is invalid and 3 when a
 * valid LUT does not fit.
 */
#include "decision_helpers.h"
#include "drxtest.h"
#include "hdr_fixture.h"

#include "HDR/HDR_ClassOutputHdrLutManager.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QCoreApplication>
#include <memory>

using namespace HdrTest;
using namespace DecisionTest;
typedef LUT::CLASS_ABSTRACT_HDR_LUT_MANAGER BASE;
typedef BASE::T_LUT_SLOT_INFO RECORD;

namespace
{
QStringList const Mem{"MEM"};
// The harness takes this as a template argument, so it must stay a compile-time constant. It must
// also stay below 24 and differ from output 9, which unavailableOutput() needs to be down.
int const Out = 5;
QString const Qv = "media/QV_LUT/QV/";
// In the tables this folder appears only where SDR meets HLG and one side is BT.709 while the
// other is BT.2020; the remaining expected files come from the QV folder.
QString const Bbc = "media/QV_LUT/BBC/";

// Variables that init() returns to their defaults. A test that writes a variable missing from this
// list leaks its value into the tests that follow. The descriptors are read on each call, which
// comes after BuildCatalogue() has run.
QList<CLASS_VARS *> Touched()
{
    return {xOUT_PLUG_AVAILABLE_Desc,
            xOUT_HDR_CFG_Desc,
            xOUT_HDR_STATUS_MODE_Desc,
            xOUT_HDR_NIT_LEVEL_Desc,
            xOUT_PLUG_HDR_TYPE_DISPLAY_SUPPORT_Desc,
            xOUT_PLUG_SIG_COLORSPACE_STATUS_Desc,
            xOUT_LUT_CONV_MODE_Desc,
            xOUT_LUT_CONV_SOURCE_Desc,
            xOUT_LUT_CORR_MODE_Desc,
            xOUT_LUT_CORR_SOURCE_Desc,
            xOUT_HDR_BBC_REFERENCE_Desc,
            xOUT_HDR_BBC_MAPPING_Desc,
            xOUT_HDR_BBC_OETF_IMPLEMENTATION_Desc,
            xCONFIGOUTPUT_STATUS_CAPABILITY_Desc,
            xINT_PROC_HDR_STATUS_MODE_Desc,
            xINT_PROC_HDR_STATUS_NIT_LEVEL_Desc,
            xINT_PROC_COLORSPACE_Desc,
            xLUT_CONV_IS_VALID_Desc,
            xLUT_CONV_IN_COLORSPACE_Desc,
            xLUT_CONV_OUT_COLORSPACE_Desc,
            xLUT_CONV_IN_HDR_TYPE_Desc,
            xLUT_CONV_OUT_HDR_TYPE_Desc,
            xLUT_CONV_HASHNAME_Desc,
            xLUT_CORR_IS_VALID_Desc,
            xLUT_CORR_COLORSPACE_Desc,
            xLUT_CORR_HASHNAME_Desc,
            xOUT_LUT_CONV_SOURCE_VALIDITY_Desc,
            xOUT_LUT_CORR_SOURCE_VALIDITY_Desc,
            xOUT_LUT_CONV_STATUS_SOURCE_Desc,
            xOUT_LUT_CORR_STATUS_SOURCE_Desc,
            xOUT_LUT_CONV_STATUS_ENABLE_Desc,
            xOUT_LUT_CORR_STATUS_ENABLE_Desc,
            xOUT_HDR_NIT_SUPPORT_Desc,
            nOUT_LUT_IN_COLORSPACE_Desc,
            nOUT_LUT_OUT_COLORSPACE_Desc,
            nOUT_LUT_TYPE_Desc,
            nOUT_LUT_ENABLE_Desc};
}

// Types lists the bits to set out of four, and bit i stands for status mode i + 1: {1, 2} is a
// display with HDR10 (mode 2) and HLG (mode 3). An empty list describes a display that reports no
// support.
void SetDisplay(QList<int> const &Types, int Output = Out)
{
    xOUT_PLUG_HDR_TYPE_DISPLAY_SUPPORT_Desc->LinearSetBoolArray(Mem, Bits(4, Types), Output);
}
} // namespace

// The LUT decision of one output of the real catalogue, driven through its variables.
class TestOutputDecision : public QObject, T_DECISION_HARNESS<LUT::CLASS_OUTPUT_HDR_LUT_MANAGER, Out>
{
    Q_OBJECT

    // Configuration, display and processing of the output, its status mode
    // derived by the configuration handler, then the decision.
    void Configure(int Cfg, QList<int> const &Display, int OutCs, int ProcCs, int ProcMode, int ProcNit = 10,
                   int UserNit = 0)
    {
        Write(xOUT_HDR_CFG_Desc, Cfg, Out);
        SetDisplay(Display);
        Write(xOUT_PLUG_SIG_COLORSPACE_STATUS_Desc, OutCs, Out);
        Write(xINT_PROC_COLORSPACE_Desc, ProcCs);
        Write(xINT_PROC_HDR_STATUS_MODE_Desc, ProcMode);
        Write(xINT_PROC_HDR_STATUS_NIT_LEVEL_Desc, ProcNit);
        Write(xOUT_HDR_NIT_LEVEL_Desc, UserNit, Out);
        // Discards the notifications of the writes above, so the manager does not react to half of
        // a new setup. The two calls below then evaluate the complete state, the status mode first
        // because the decision depends on it.
        Drop();
        // Neither the variable nor the new value is passed, so the handler has to take the
        // configuration from the catalogue, where it was written above.
        Manager->OutHdrConfigHasChanged(nullptr, T_VAR_EVT_SRC(), Out, QVariant());
        Decide();
    }

private slots:
    // Qt Test runs this once, before the first init(), which already needs the variable
    // descriptors.
    void initTestCase() { BuildCatalogue(); }

    // Qt Test runs this before every test function and again before every data row, so no row sees
    // the state of the previous one.
    void init()
    {
        for (CLASS_VARS *Var : Touched())
            Var->ResetVar(Mem);
        for (int Output = 0; Output < 24; ++Output)
            SetDisplay({}, Output);
        // Created after the resets, so that it starts from default values and not from those of
        // the previous test.
        Manager.reset(new LUT::CLASS_OUTPUT_HDR_LUT_MANAGER(nullptr));
        // Only this output is brought up. The others stay unavailable, which unavailableOutput()
        // relies on.
        Write(xOUT_PLUG_AVAILABLE_Desc, true, Out);
        Deliver();
    }
    // Destroys the manager before the next init() resets the catalogue, so the old one is not
    // around to react to those resets.
    void cleanup() { Manager.reset(); }

    void newManagerRecords()
    {
        // A second manager beside the one of the harness, untouched by any notification the test
        // delivers, so its records show the constructor's work alone.
        LUT::CLASS_OUTPUT_HDR_LUT_MANAGER const Fresh(nullptr);
        QList<RECORD> const Records = Fresh.GetCurrentLutSlotInfo();
        QCOMPARE(Records.size(), 24);
        QCOMPARE(Fresh.GetManagerType(), BASE::HDR_OUTPUT_MANAGER);
        // A new manager has all 24 outputs pending, in line with pathsChanged being set in each
        // record below, although no LUT is enabled yet.
        QCOMPARE(Fresh.GetPendingSlots(), QBitArray(24, true));
        for (int n = 0; n < 24; ++n)
        {
            RECORD const &R = Records.at(n);
            QCOMPARE(R.slotIndex, n);
            // Four outputs share a card and card numbers start at 9: output 5 is on card 5 / 4 + 9
            // = 10 at position 5 % 4 = 1.
            QCOMPARE(R.cardNumber, n / 4 + 9);
            QCOMPARE(R.cardPosition, n % 4);
            QVERIFY(R.pathsChanged && !R.lutEnabled && !R.convFromLibrary && !R.corrFromLibrary);
            QCOMPARE(R.nitLevelStatus, 1);
            QCOMPARE(R.lutInColorspace, nOUT_LUT_IN_COLORSPACE_Desc->LinearGetVarSignedDefaultValue(n));
            QCOMPARE(R.lutOutColorspace, nOUT_LUT_OUT_COLORSPACE_Desc->LinearGetVarSignedDefaultValue(n));
        }
        QCOMPARE(Records.at(23).cardNumber, 14);
        QCOMPARE(Records.at(23).cardPosition, 3);
    }

    // The automatic choice, one row per pair of modes and colour spaces, and
    // the "AUTO" configuration following the display.
    void automaticChoice_data()
    {
        QTest::addColumn<QList<int>>(
            "setting"); // cfg, display bits..., then out cs, proc cs, proc mode, proc nit, user nit
        QTest::addColumn<QList<int>>("display");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("nit");
        QTest::addColumn<QList<int>>("support");
        QTest::addColumn<QList<int>>("spaces");
        QList<int> const None;
        QList<int> const Sdr2Hdr{0, 1, 2};
        // setting: cfg, out cs, proc cs, proc mode, proc nit, user nit
        QTest::newRow("sdr from sdr, 709")
            << QList<int>{1, 0, 0, 1, 1, 0} << None << 1 << "" << 1 << None << QList<int>{0, 0};
        // The output and the processing number their colour spaces differently, and both are
        // reduced to the LUT's own values, 0 for BT.709 and 4 for BT.2020. Here output 28 and
        // processing 1 both become 4, so no conversion file is needed.
        QTest::newRow("sdr from sdr, 2020")
            << QList<int>{1, 28, 1, 1, 1, 0} << None << 1 << "" << 1 << None << QList<int>{4, 4};
        QTest::newRow("sdr 2020 from sdr 709") << QList<int>{1, 28, 0, 1, 1, 0} << None << 1
                                               << Qv + "SDR-709-L_SDR-2020-L_DR.cube" << 1 << None << QList<int>{0, 4};
        QTest::newRow("sdr 709 from sdr 2020") << QList<int>{1, 0, 3, 1, 1, 0} << None << 1
                                               << Qv + "SDR-2020-L_SDR-709-L_DR.cube" << 1 << None << QList<int>{4, 0};
        // Processing level 17 is the 4000 nit one, yet an SDR output still gets the 1000 nit file.
        // Only the HLG output further down tells the two levels apart.
        QTest::newRow("sdr from hdr10 4000")
            << QList<int>{1, 0, 0, 2, 17, 0} << None << 1 << Qv + "HDR10-709-L-1000_SDR-709-L_DR.cube" << 1 << None
            << QList<int>{0, 0};
        // Output value 30 also counts as BT.2020 and processing value 2 as BT.709, which gives the
        // LUT spaces 0 and 4.
        QTest::newRow("sdr 2020 from hdr10 709 1000")
            << QList<int>{1, 30, 2, 2, 10, 0} << None << 1 << Qv + "HDR10-709-L-1000_SDR-2020-L_DR.cube" << 1 << None
            << QList<int>{0, 4};
        QTest::newRow("sdr from hlg, 709") << QList<int>{1, 0, 0, 3, 10, 0} << None << 1
                                           << Qv + "HLG-709-L_SDR-709-L_DR.cube" << 1 << None << QList<int>{0, 0};
        QTest::newRow("sdr 709 from hlg 2020")
            << QList<int>{1, 0, 1, 3, 10, 0} << None << 1 << Bbc + "HLG-2020-L_SDR-709-L_BBC-DR.cube" << 1 << None
            << QList<int>{4, 0};
        QTest::newRow("hdr10 from sdr at 100")
            << QList<int>{2, 0, 0, 1, 1, 1} << None << 2 << Qv + "SDR-709-L_HDR10-709-L-100_DR.cube" << 1 << Sdr2Hdr
            << QList<int>{0, 0};
        // User level 0 means automatic and resolves to level 2, the 200 nit file, whereas level 1
        // in the row above picks the 100 nit file.
        QTest::newRow("hdr10 from sdr at auto")
            << QList<int>{2, 0, 0, 1, 1, 0} << None << 2 << Qv + "SDR-709-L_HDR10-709-L-200_DR.cube" << 2 << Sdr2Hdr
            << QList<int>{0, 0};
        // Level 5 is not among the supported levels {0, 1, 2}, so the output falls back to level 2
        // and the 200 nit file, the same result as automatic.
        QTest::newRow("hdr10 2020 from sdr at 500")
            << QList<int>{2, 28, 0, 1, 1, 5} << None << 2 << Qv + "SDR-709-L_HDR10-2020-L-200_DR.cube" << 2 << Sdr2Hdr
            << QList<int>{0, 4};
        // Between two HDR10 sides the output reports the processing's level, here 12, and offers
        // no level choice. With equal colour spaces there is nothing to convert, so the path is
        // empty.
        QTest::newRow("hdr10 from hdr10, same space")
            << QList<int>{2, 0, 0, 2, 12, 0} << None << 2 << "" << 12 << None << QList<int>{0, 0};
        QTest::newRow("hdr10 2020 from hdr10 709")
            << QList<int>{2, 28, 0, 2, 12, 0} << None << 2 << Qv + "HDR10-709-L-1000_HDR10-2020-L-1000_DR.cube" << 12
            << None << QList<int>{0, 4};
        // The level reported follows the processing (17), but the file for a change of colour
        // space within HDR10 remains the 1000 nit one.
        QTest::newRow("hdr10 709 from hdr10 2020")
            << QList<int>{2, 0, 1, 2, 17, 0} << None << 2 << Qv + "HDR10-2020-L-1000_HDR10-709-L-1000_DR.cube" << 17
            << None << QList<int>{4, 0};
        QTest::newRow("hdr10 from hlg") << QList<int>{2, 0, 0, 3, 10, 0} << None << 2
                                        << Qv + "HLG-709-L_HDR10-709-L-1000_DR.cube" << 10 << None << QList<int>{0, 0};
        // An HLG output reports level 10 whatever the source is; compare the HDR10 source at level
        // 17 below, which also ends at 10.
        QTest::newRow("hlg from sdr") << QList<int>{3, 0, 0, 1, 1, 0} << None << 3
                                      << Qv + "SDR-709-L_HLG-709-L_DR-DM.cube" << 10 << None << QList<int>{0, 0};
        QTest::newRow("hlg 2020 from sdr 709")
            << QList<int>{3, 28, 0, 1, 1, 0} << None << 3 << Bbc + "SDR-709-L_HLG-2020-L_BBC-DR-DM.cube" << 10 << None
            << QList<int>{0, 4};
        QTest::newRow("hlg from hdr10 4000")
            << QList<int>{3, 0, 0, 2, 17, 0} << None << 3 << Qv + "HDR10-709-L-4000_HLG-709-L_DR.cube" << 10 << None
            << QList<int>{0, 0};
        QTest::newRow("hlg from hdr10 1000")
            << QList<int>{3, 0, 0, 2, 10, 0} << None << 3 << Qv + "HDR10-709-L-1000_HLG-709-L_DR.cube" << 10 << None
            << QList<int>{0, 0};
        QTest::newRow("hlg from hlg, same space")
            << QList<int>{3, 0, 0, 3, 10, 0} << None << 3 << "" << 10 << None << QList<int>{0, 0};
        QTest::newRow("hlg 709 from hlg 2020") << QList<int>{3, 0, 1, 3, 10, 0} << None << 3
                                               << Qv + "HLG-2020-L_HLG-709-L_DR.cube" << 10 << None << QList<int>{4, 0};
        // "AUTO": the processing's type when the display has it, else HDR10, else HLG, else SDR.
        QTest::newRow("auto, display without support")
            << QList<int>{0, 0, 0, 2, 17, 0} << None << 1 << Qv + "HDR10-709-L-1000_SDR-709-L_DR.cube" << 1 << None
            << QList<int>{0, 0};
        QTest::newRow("auto, display has the processing's type")
            << QList<int>{0, 0, 0, 2, 17, 0} << QList<int>{0, 1} << 2 << "" << 17 << None << QList<int>{0, 0};
        // The processing is SDR (bit 0), which this display lacks, so HDR10 wins over HLG. The
        // file is the 200 nit one, but unlike the forced HDR10 rows the reported level is 10 and
        // no level choice is offered.
        QTest::newRow("auto, display has hdr10 and hlg")
            << QList<int>{0, 0, 0, 1, 1, 0} << QList<int>{1, 2} << 2 << Qv + "SDR-709-L_HDR10-709-L-200_DR.cube" << 10
            << None << QList<int>{0, 0};
        // The user level of 1 has no effect on an HLG output, which still reports 10.
        QTest::newRow("auto, display has hlg only")
            << QList<int>{0, 28, 0, 1, 1, 1} << QList<int>{2} << 3 << Bbc + "SDR-709-L_HLG-2020-L_BBC-DR-DM.cube" << 10
            << None << QList<int>{0, 4};
        QTest::newRow("auto, display has sdr under hlg")
            << QList<int>{0, 0, 0, 3, 10, 0} << QList<int>{0} << 1 << Qv + "HLG-709-L_SDR-709-L_DR.cube" << 1 << None
            << QList<int>{0, 0};
    }
    void automaticChoice()
    {
        QFETCH(QList<int>, setting);
        QFETCH(QList<int>, display);
        QFETCH(int, mode);
        QFETCH(QString, path);
        QFETCH(int, nit);
        QFETCH(QList<int>, support);
        QFETCH(QList<int>, spaces);
        // Stored BBC settings a configured "AUTO" output ignores.
        Write(xOUT_HDR_BBC_MAPPING_Desc, 1, Out);
        // The "AUTO" rows store different BBC settings from the forced rows. The row with an
        // HLG-only display still expects the same BBC file as the forced "hlg 2020 from sdr 709"
        // row, which shows that the stored values were not used.
        if (setting.at(0) == 0)
        {
            Write(xOUT_HDR_BBC_REFERENCE_Desc, 0, Out);
            Write(xOUT_HDR_BBC_MAPPING_Desc, 0, Out);
            Write(xOUT_HDR_BBC_OETF_IMPLEMENTATION_Desc, 1, Out);
        }
        Configure(setting.at(0), display, setting.at(1), setting.at(2), setting.at(3), setting.at(4), setting.at(5));
        RECORD const R = Record();
        // An empty path stands for no conversion: the LUT must then be disabled and carry no type
        // bit.
        bool const Enabled = !path.isEmpty();
        QCOMPARE(Signed(xOUT_HDR_STATUS_MODE_Desc, Out), mode);
        QCOMPARE(Signed(nOUT_HDR_MODE_Desc, Out), mode);
        QCOMPARE(R.lutEnabled, Enabled);
        QCOMPARE(R.convLutPath, path);
        QCOMPARE(Boolean(nOUT_LUT_ENABLE_Desc, Out), Enabled);
        // Bit 3 marks a factory file. A custom conversion sets bit 0 and a correction bit 1, as
        // the tests below show.
        QCOMPARE(SetBits(nOUT_LUT_TYPE_Desc, Out), Enabled ? QList<int>{3} : QList<int>{});
        QCOMPARE(Signed(xOUT_HDR_STATUS_NIT_LEVEL_Desc, Out), nit);
        QCOMPARE(Signed(nOUT_HDR_NIT_LEVEL_Desc, Out), nit);
        QCOMPARE(SetBits(xOUT_HDR_NIT_SUPPORT_Desc, Out), support);
        QCOMPARE(Signed(nOUT_LUT_IN_COLORSPACE_Desc, Out), spaces.at(0));
        QCOMPARE(Signed(nOUT_LUT_OUT_COLORSPACE_Desc, Out), spaces.at(1));
        QCOMPARE(Signed(xOUT_LUT_CONV_STATUS_INFO_Desc, Out), 0);
        QCOMPARE(Signed(xOUT_LUT_CORR_STATUS_INFO_Desc, Out), 0);
        // This flag reports a custom conversion only, so it stays false even in rows where a
        // factory file is enabled.
        QVERIFY(!Boolean(xOUT_LUT_CONV_STATUS_ENABLE_Desc, Out));
        QVERIFY(!Boolean(nOUT_LUT_HAS_ALPHA_Desc, Out));
    }

    void unavailableOutput()
    {
        int const Absent = 9;
        Write(xINT_PROC_COLORSPACE_Desc, 1);
        // The value 7 acts as a marker. An evaluation would replace it with 4, the LUT value for
        // the processing space written above, so finding 7 afterwards proves that the output was
        // skipped.
        Write(nOUT_LUT_IN_COLORSPACE_Desc, 7, Absent);
        QSignalSpy Need(Manager.get(), &BASE::SIGNAL_NeedUpdate);
        QSignalSpy Written(nOUT_LUT_IN_COLORSPACE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        Decide(Absent);
        Manager->OutPlugAvailableHasChanged(xOUT_PLUG_AVAILABLE_Desc, T_VAR_EVT_SRC(), Absent, false);
        QCOMPARE(Need.count(), 0);
        QCOMPARE(Written.count(), 0);
        QCOMPARE(Signed(nOUT_LUT_IN_COLORSPACE_Desc, Absent), 7);

        // Coming up reloads the modes and sources written meanwhile, then evaluates.
        Write(xOUT_LUT_CONV_SOURCE_Desc, 17, Absent);
        Write(xOUT_LUT_CORR_SOURCE_Desc, 18, Absent);
        Write(xOUT_LUT_CONV_MODE_Desc, 1, Absent);
        Write(xOUT_LUT_CORR_MODE_Desc, 1, Absent);
        // Drops the notifications of the four writes above, so the sources and modes can reach the
        // record only through the reload done when the output becomes available.
        Drop();
        Write(xOUT_PLUG_AVAILABLE_Desc, true, Absent);
        Deliver();
        RECORD const R = Record(Absent);
        QVERIFY(R.convFromLibrary && R.corrFromLibrary);
        QCOMPARE(R.convSlotRequested, 17);
        QCOMPARE(R.corrSlotRequested, 18);
        QCOMPARE(Signed(xOUT_LUT_CONV_STATUS_SOURCE_Desc, Absent), 17);
        // Slots 17 and 18 were never made valid, so both requests are kept and shown but reported
        // as invalid (2).
        QCOMPARE(Signed(xOUT_LUT_CONV_STATUS_INFO_Desc, Absent), 2);
        QCOMPARE(Signed(xOUT_LUT_CORR_STATUS_INFO_Desc, Absent), 2);
    }

    // A custom conversion that fits, is re-evaluated, stops fitting, and goes back to "AUTO".
    void customConversion()
    {
        // SDR BT.709 processing to an SDR BT.2020 output.
        SetConv(12, 0, 4, 1, 1);
        // Matches the slot set up above: output 28 becomes LUT space 4 and processing 0 stays 0,
        // with SDR on both sides. The spies are created afterwards so that they record nothing of
        // this setup.
        Configure(1, {}, 28, 0, 1);
        QSignalSpy Conv(Manager.get(), &BASE::SIGNAL_LutConvIsUsedHasChanged);
        QSignalSpy Enable(xOUT_LUT_CONV_STATUS_ENABLE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        Write(xOUT_LUT_CONV_SOURCE_Desc, 12, Out);
        Write(xOUT_LUT_CONV_MODE_Desc, 1, Out);
        Deliver();
        RECORD R = Record();
        QCOMPARE(R.convStatus, 1);
        QCOMPARE(R.convLutPath, QString("QV_USER_LIB/LutLibrary/Conv/conv-12"));
        QCOMPARE(Signed(xOUT_LUT_CONV_STATUS_INFO_Desc, Out), 1);
        QCOMPARE(Signed(xOUT_LUT_CONV_STATUS_SOURCE_Desc, Out), 12);
        QVERIFY(Boolean(xOUT_LUT_CONV_STATUS_ENABLE_Desc, Out));
        QCOMPARE(SetBits(nOUT_LUT_TYPE_Desc, Out), QList<int>{0});
        QCOMPARE(Signed(nOUT_LUT_IN_COLORSPACE_Desc, Out), 0);
        QCOMPARE(Signed(nOUT_LUT_OUT_COLORSPACE_Desc, Out), 4);
        QCOMPARE(Signed(xOUT_HDR_STATUS_NIT_LEVEL_Desc, Out), 1);
        QVERIFY(Boolean(nOUT_LUT_ENABLE_Desc, Out));
        // Uses() also empties the spy, so each comparison in this test covers only the signals
        // sent since the previous one.
        QCOMPARE(Uses(Conv), (USES{{12, true}}));

        // Re-evaluated: the enable flag goes false then true, the slot is taken before it is released.
        Enable.clear();
        Decide();
        QCOMPARE(Enable.count(), 2);
        // The fourth signal argument carries the new value, in the same position as in the
        // manager's handlers.
        QCOMPARE(Enable.at(0).at(3).toBool(), false);
        QCOMPARE(Enable.at(1).at(3).toBool(), true);
        // Taking the slot first means that a listener counting uses goes from 1 to 2 and back to
        // 1. In the opposite order it would briefly see 0 and take the slot for unused.
        QCOMPARE(Uses(Conv), (USES{{12, true}, {12, false}}));

        // The output turns BT.709: the LUT no longer fits; its colour spaces stay.
        Write(xOUT_PLUG_SIG_COLORSPACE_STATUS_Desc, 0, Out);
        Deliver();
        R = Record();
        QCOMPARE(R.convStatus, 3);
        QVERIFY(!Boolean(xOUT_LUT_CONV_STATUS_ENABLE_Desc, Out));
        QVERIFY(!Boolean(nOUT_LUT_ENABLE_Desc, Out));
        QCOMPARE(Signed(nOUT_LUT_OUT_COLORSPACE_Desc, Out), 4);
        // The slot was in use until now, so losing the fit releases it exactly once.
        QCOMPARE(Uses(Conv), (USES{{12, false}}));

        // An incompatible conversion holds no reference: nothing to take or release.
        Decide();
        QCOMPARE(Uses(Conv), USES{});

        // Back to "AUTO": the factory choice and no signal.
        Write(xOUT_LUT_CONV_MODE_Desc, 0, Out);
        Deliver();
        QCOMPARE(Record().convStatus, 0);
        QCOMPARE(Uses(Conv), USES{});
        // The factory choice writes its own colour spaces again, which clears the 4 left over from
        // the custom LUT.
        QCOMPARE(Signed(nOUT_LUT_OUT_COLORSPACE_Desc, Out), 0);
    }

    void invalidCustomConversion()
    {
        SetConv(40, 0, 0, 1, 1, false);
        Configure(1, {}, 0, 0, 1);
        QSignalSpy Conv(Manager.get(), &BASE::SIGNAL_LutConvIsUsedHasChanged);
        Write(xOUT_LUT_CONV_SOURCE_Desc, 40, Out);
        Write(xOUT_LUT_CONV_MODE_Desc, 1, Out);
        Deliver();
        // Evaluates a second time to show that an invalid conversion sends no use signal on
        // repetition either. A correction behaves differently: it takes its slot even when
        // invalid.
        Decide();
        QCOMPARE(Signed(xOUT_LUT_CONV_STATUS_INFO_Desc, Out), 2);
        QVERIFY(!Record().lutEnabled);
        QCOMPARE(Uses(Conv), USES{});
        // The slot becomes valid: the output that names it is evaluated again and takes it.
        Write(xLUT_CONV_IS_VALID_Desc, true, 40);
        Deliver();
        QCOMPARE(Signed(xOUT_LUT_CONV_STATUS_INFO_Desc, Out), 1);
        QCOMPARE(Uses(Conv), (USES{{40, true}}));
        QVERIFY(SetBits(xOUT_LUT_CONV_SOURCE_VALIDITY_Desc, Out).contains(40));
    }

    void correction_data()
    {
        QTest::addColumn<int>("outCs");
        QTest::addColumn<int>("lutCs");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("status");
        QTest::newRow("fits BT.709") << 0 << 0 << true << 1;
        QTest::newRow("fits BT.2020") << 28 << 4 << true << 1;
        QTest::newRow("other colour space") << 0 << 4 << true << 3;
        QTest::newRow("invalid") << 0 << 0 << false << 2;
    }
    // Correction: every status of "LUT" mode takes the slot; "MANUAL" releases it and keeps the last slot shown.
    void correction()
    {
        QFETCH(int, outCs);
        QFETCH(int, lutCs);
        QFETCH(bool, valid);
        QFETCH(int, status);
        SetCorr(9, lutCs, valid);
        // The processing space is matched to the output's: output 28 goes with processing 1, and
        // both become LUT space 4. No automatic conversion is then needed, so the enable flag and
        // the type bits below depend on the correction alone.
        Configure(1, {}, outCs, outCs > 27 ? 1 : 0, 1);
        QSignalSpy Corr(Manager.get(), &BASE::SIGNAL_LutCorrIsUsedHasChanged);
        Write(xOUT_LUT_CORR_SOURCE_Desc, 9, Out);
        Write(xOUT_LUT_CORR_MODE_Desc, 1, Out);
        Deliver();
        bool const Valid = status == 1;
        QCOMPARE(Signed(xOUT_LUT_CORR_STATUS_INFO_Desc, Out), status);
        QCOMPARE(Signed(xOUT_LUT_CORR_STATUS_SOURCE_Desc, Out), 9);
        QCOMPARE(Boolean(xOUT_LUT_CORR_STATUS_ENABLE_Desc, Out), Valid);
        QCOMPARE(Boolean(nOUT_LUT_ENABLE_Desc, Out), Valid);
        QCOMPARE(SetBits(nOUT_LUT_TYPE_Desc, Out), Valid ? QList<int>{1} : QList<int>{});
        QCOMPARE(Record().corrLutPath, Valid ? QString("QV_USER_LIB/LutLibrary/Corr/corr-9") : QString());
        // Expected for all rows, including the invalid and the unfitting slot, where a conversion
        // would have taken nothing.
        QCOMPARE(Uses(Corr), (USES{{9, true}}));

        Write(xOUT_LUT_CORR_MODE_Desc, 0, Out);
        Deliver();
        QCOMPARE(Signed(xOUT_LUT_CORR_STATUS_INFO_Desc, Out), 0);
        QCOMPARE(Signed(xOUT_LUT_CORR_STATUS_SOURCE_Desc, Out), 9);
        QVERIFY(!Boolean(xOUT_LUT_CORR_STATUS_ENABLE_Desc, Out));
        // The release is sent whatever the status was, because the slot was taken in each row. The
        // further evaluation below checks that it is not sent twice.
        QCOMPARE(Uses(Corr), (USES{{9, false}}));
        Decide();
        QCOMPARE(Uses(Corr), USES{});
    }

    void validityOfAnUnnamedSlot()
    {
        Configure(1, {}, 0, 0, 1);
        SetConv(77, 0, 0, 1, 1, false);
        Deliver();
        // A value an evaluation would overwrite shows whether one ran.
        Write(nOUT_LUT_IN_COLORSPACE_Desc, 7, Out);
        Write(xLUT_CONV_IS_VALID_Desc, true, 77);
        Deliver();
        // The validity bit is updated even though this output does not name slot 77. Only the
        // evaluation is skipped, which the untouched 7 shows.
        QVERIFY(SetBits(xOUT_LUT_CONV_SOURCE_VALIDITY_Desc, Out).contains(77));
        QCOMPARE(Signed(nOUT_LUT_IN_COLORSPACE_Desc, Out), 7);
    }

    // In "AUTO" conversion mode the source is still shown and asks for a parameter rebuild.
    void sourceChangeInAutoMode()
    {
        Configure(1, {}, 0, 0, 1);
        QSignalSpy Need(Manager.get(), &BASE::SIGNAL_NeedUpdate);
        Write(xOUT_LUT_CONV_SOURCE_Desc, 33, Out);
        Deliver();
        QCOMPARE(Signed(xOUT_LUT_CONV_STATUS_SOURCE_Desc, Out), 33);
        QCOMPARE(Record().convSlotInUse, 33);
        // The file stays the same, since no LUT is used before or after, so just one update is
        // requested. A change of file and parameters together requests two, as the next test
        // shows.
        QCOMPARE(Need.count(), 1);
        QVERIFY(!Record().lutEnabled);
    }

    void fileAndParametersChangeTogether()
    {
        Configure(1, {}, 0, 0, 1);
        QSignalSpy Need(Manager.get(), &BASE::SIGNAL_NeedUpdate);
        Write(xOUT_PLUG_SIG_COLORSPACE_STATUS_Desc, 28, Out);
        Deliver();
        QCOMPARE(Record().convLutPath, Qv + "SDR-709-L_SDR-2020-L_DR.cube");
        QCOMPARE(Need.count(), 2);
        Need.clear();
        Decide();
        // A decision that changes nothing must not request an update, otherwise each evaluation
        // would cause needless work.
        QCOMPARE(Need.count(), 0);
    }

    // The BBC settings matter only between SDR and HLG, with the configuration forced.
    void bbcSettingsWatched_data()
    {
        QTest::addColumn<int>("cfg");
        QTest::addColumn<int>("procMode");
        QTest::addColumn<bool>("evaluated");
        QTest::newRow("hlg under sdr") << 3 << 1 << true;
        QTest::newRow("sdr under hlg") << 1 << 3 << true;
        QTest::newRow("hlg under hlg") << 3 << 3 << false;
        QTest::newRow("hdr10 under sdr") << 2 << 1 << false;
        QTest::newRow("auto under hlg") << 0 << 3 << false;
    }
    void bbcSettingsWatched()
    {
        QFETCH(int, cfg);
        QFETCH(int, procMode);
        QFETCH(bool, evaluated);
        Configure(cfg, {}, 0, 0, procMode);
        // A change the manager has not been told about shows whether it evaluated.
        Write(xINT_PROC_COLORSPACE_Desc, 1);
        // Without this, the colour space notification would itself trigger an evaluation and every
        // row would end at 4.
        Drop();
        Write(xOUT_HDR_BBC_OETF_IMPLEMENTATION_Desc, 1, Out);
        Deliver();
        // Processing space 1 becomes LUT space 4 once an evaluation has run; 0 is what Configure()
        // left behind.
        QCOMPARE(Signed(nOUT_LUT_IN_COLORSPACE_Desc, Out), evaluated ? 4 : 0);
    }

    void displaySupportWatchedInAutoOnly()
    {
        Configure(1, {}, 0, 0, 2, 12);
        SetDisplay({1});
        Deliver();
        // The display now reports HDR10, but the forced SDR configuration keeps mode 1. The same
        // display gives mode 2 as soon as the configuration turns to "AUTO".
        QCOMPARE(Signed(xOUT_HDR_STATUS_MODE_Desc, Out), 1);
        Write(xOUT_HDR_CFG_Desc, 0, Out);
        Deliver();
        QCOMPARE(Signed(xOUT_HDR_STATUS_MODE_Desc, Out), 2);
        QCOMPARE(Signed(xOUT_HDR_STATUS_NIT_LEVEL_Desc, Out), 12);
        SetDisplay({});
        Deliver();
        // With the support gone, "AUTO" falls back to SDR although the processing is still HDR10,
        // so the level drops from 12 to 1 and a conversion file becomes necessary.
        QCOMPARE(Signed(xOUT_HDR_STATUS_MODE_Desc, Out), 1);
        QCOMPARE(Signed(xOUT_HDR_STATUS_NIT_LEVEL_Desc, Out), 1);
        QCOMPARE(Record().convLutPath, Qv + "HDR10-709-L-1000_SDR-709-L_DR.cube");
    }

    void unknownTriggers()
    {
        // The namespace is needed because the variable being declared already hides the function's
        // name inside its own initializer.
        QStringList const Errors = HdrTest::Errors([&] {
            Manager->LutSourceHasChanged(xSIG_COLOR_SPACE_Desc, T_VAR_EVT_SRC(), Out, 3);
            // The value 1 would select library mode if it came from the mode variable. The last
            // check of this test confirms that a wrong trigger is reported and leaves the record
            // unchanged.
            Manager->OutLutConvCorrModeHasChanged(xOUT_LUT_CONV_SOURCE_Desc, T_VAR_EVT_SRC(), Out, 1);
        });
        QCOMPARE(Errors.size(), 2);
        // The start and the end of the message are compared separately, which leaves the line
        // number between them free to change.
        QVERIFY2(Errors.at(0).startsWith("HDR/HDR_ClassOutputHdrLutManager LutSourceHasChanged() Line "),
                 qPrintable(Errors.at(0)));
        QVERIFY(Errors.at(0).endsWith(" Unknown variable trigger: xSIG_COLOR_SPACE"));
        QVERIFY(Errors.at(1).endsWith(" Unknown variable trigger: xOUT_LUT_CONV_SOURCE"));
        QVERIFY(!Record().convFromLibrary);
    }
};

DRX_TEST(TestOutputDecision)
#include "tst_output_decision.moc"
