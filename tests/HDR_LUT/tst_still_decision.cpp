/*
 * Checks which conversion LUT a still slot gets from its own HDR configuration, the processing
 * mode and colour space, and its nit and BBC settings. The harness holds one still manager,
 * rebuilt for each test; Configure() writes the inputs and triggers an evaluation, after which the
 * manager's record and the published variables are compared. The main table covers the choice
 * itself, and the other tests cover when a slot is evaluated, when it is left alone and when an
 * update is requested.
 */
#include "decision_helpers.h"
#include "drxtest.h"
#include "hdr_fixture.h"

#include "HDR/HDR_ClassStillHdrLutManager.h"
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
// Also the harness's template argument, so it must stay a compile-time constant. Being above 23,
// it lies on the second card: slot 30 is card 16, position 6.
int const Slot = 30;
QString const Qv = "media/QV_LUT/QV/";
QString const Bbc = "media/QV_LUT/BBC/";

// Both the inputs and the published results are reset, so a value left by an earlier table row
// cannot satisfy a comparison in the next one.
QList<CLASS_VARS *> Touched()
{
    return {xSTILL_SLOT_STATUS_AVAILABLE_Desc,
            xSTILL_SLOT_HDR_CFG_Desc,
            xSTILL_SLOT_HDR_STATUS_MODE_Desc,
            xSTILL_SLOT_HDR_NIT_LEVEL_Desc,
            xSTILL_SLOT_HDR_BBC_REFERENCE_Desc,
            xSTILL_SLOT_HDR_BBC_MAPPING_Desc,
            xSTILL_SLOT_HDR_BBC_OETF_IMPLEMENTATION_Desc,
            xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc,
            xINT_PROC_HDR_STATUS_MODE_Desc,
            xINT_PROC_COLORSPACE_Desc,
            xSTILL_SLOT_HDR_NIT_SUPPORT_Desc,
            xSTILL_SLOT_HDR_STATUS_NIT_LEVEL_Desc,
            xSTILL_SLOT_HDR_STATUS_DYNAMIC_RANGE_TYPE_Desc,
            nSTILL_SLOT_LUT_IN_COLORSPACE_Desc,
            nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc,
            nSTILL_SLOT_LUT_TYPE_Desc,
            nSTILL_SLOT_LUT_ENABLE_Desc,
            nSTILL_SLOT_HDR_MODE_Desc};
}
} // namespace

// The LUT decision of one still slot of the real catalogue, driven through its variables.
class TestStillDecision : public QObject, T_DECISION_HARNESS<LUT::CLASS_STILL_HDR_LUT_MANAGER, Slot>
{
    Q_OBJECT

    void Configure(int Cfg, int ProcCs, int ProcMode, int UserNit = 0)
    {
        // All four inputs are stored before the handler is called, so it decides on the complete
        // combination and not on a mix of old and new settings.
        Write(xSTILL_SLOT_HDR_CFG_Desc, Cfg, Slot);
        Write(xINT_PROC_COLORSPACE_Desc, ProcCs);
        Write(xINT_PROC_HDR_STATUS_MODE_Desc, ProcMode);
        Write(xSTILL_SLOT_HDR_NIT_LEVEL_Desc, UserNit, Slot);
        Drop();
        // The null variable and empty value are deliberate inputs: only the slot index is
        // meaningful, so the handler has to read the configuration from the catalogue.
        Manager->StillHdrConfigHasChanged(nullptr, T_VAR_EVT_SRC(), Slot, QVariant());
        Deliver();
    }

private slots:
    void initTestCase() { BuildCatalogue(); }

    void init()
    {
        for (CLASS_VARS *Var : Touched())
            Var->ResetVar(Mem);
        // A new manager per test, because its records and pending slots carry over between
        // evaluations; the first evaluation behaves differently from later ones.
        Manager.reset(new LUT::CLASS_STILL_HDR_LUT_MANAGER(nullptr));
        // Only this slot is made available; the reset leaves the others as unavailable, which
        // unavailableSlot() relies on.
        Write(xSTILL_SLOT_STATUS_AVAILABLE_Desc, true, Slot);
        Drop();
    }
    void cleanup() { Manager.reset(); }

    void newManagerRecords()
    {
        QList<RECORD> const Records = Manager->GetCurrentLutSlotInfo();
        QCOMPARE(Records.size(), 48);
        QCOMPARE(Manager->GetManagerType(), BASE::HDR_STILL_MANAGER);
        // Every slot starts as pending and with its paths marked as changed, although no LUT is
        // enabled yet.
        QCOMPARE(Manager->GetPendingSlots(), QBitArray(48, true));
        for (int n = 0; n < 48; ++n)
        {
            RECORD const &R = Records.at(n);
            QCOMPARE(R.slotIndex, n);
            // Slots are split into two cards of 24: slot 23 is card 15, position 23, and slot 24
            // is card 16, position 0.
            QCOMPARE(R.cardNumber, n < 24 ? 15 : 16);
            QCOMPARE(R.cardPosition, n % 24);
            QVERIFY(R.pathsChanged && !R.lutEnabled);
            QCOMPARE(R.nitLevelStatus, 1);
            QCOMPARE(R.lutInColorspace, 1);
            QCOMPARE(R.lutOutColorspace, 1);
        }
    }

    // Each row gives the four arguments of Configure() and the expected outcome. An empty path
    // means that no LUT is enabled. Processing colour spaces 0 and 2 lead to output space 0, and 1
    // and 3 lead to 4.
    void choice_data()
    {
        QTest::addColumn<QList<int>>("setting"); // cfg, proc cs, proc mode, still nit level
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("nit");
        QTest::addColumn<QList<int>>("support");
        QTest::addColumn<int>("outSpace");
        QList<int> const None;
        // The nit choice offered when a forced "SDR" still is shown under HDR10; "AUTO" stills get
        // no choice.
        QList<int> const Sdr2Hdr{0, 1, 2};
        // The nit choice offered to an HDR10 still when the processing mode is not HDR10; under
        // HDR10 it is empty.
        QList<int> const All = Range(0, 23);
        // Same range and same colour space on both sides, so there is nothing to convert and the
        // LUT stays off.
        QTest::newRow("sdr under sdr 709") << QList<int>{1, 0, 1, 0} << 0 << "" << 1 << None << 0;
        QTest::newRow("sdr under sdr 2020")
            << QList<int>{1, 1, 1, 0} << 0 << Qv + "SDR-709-L_SDR-2020-L_DR.cube" << 1 << None << 4;
        QTest::newRow("sdr under sdr 2020 limited")
            << QList<int>{1, 3, 1, 0} << 0 << Qv + "SDR-709-L_SDR-2020-L_DR.cube" << 1 << None << 4;
        QTest::newRow("auto under sdr 709 limited") << QList<int>{0, 2, 1, 0} << 0 << "" << 1 << None << 0;
        // Level 0 resolves to 2 and selects the 200 file; the next row's explicit level 1 selects
        // the 100 file.
        QTest::newRow("sdr under hdr10, nit auto")
            << QList<int>{1, 0, 2, 0} << 0 << Qv + "SDR-709-L_HDR10-709-L-200_DR.cube" << 2 << Sdr2Hdr << 0;
        QTest::newRow("sdr under hdr10, nit 100")
            << QList<int>{1, 0, 2, 1} << 0 << Qv + "SDR-709-L_HDR10-709-L-100_DR.cube" << 1 << Sdr2Hdr << 0;
        // The stored level 1 does not count for an "AUTO" still: the 200 file is used, where a
        // forced "SDR" still with the same level gets the 100 one.
        QTest::newRow("auto under hdr10")
            << QList<int>{0, 1, 2, 1} << 0 << Qv + "SDR-709-L_HDR10-2020-L-200_DR.cube" << 1 << None << 4;
        QTest::newRow("sdr under hlg 709")
            << QList<int>{1, 0, 3, 0} << 0 << Qv + "SDR-709-L_HLG-709-L_DR-DM.cube" << 1 << None << 0;
        // The only rows that expect a file from the BBC directory are those from SDR to HLG in
        // BT.2020; the 709 row above uses the QV one.
        QTest::newRow("sdr under hlg 2020")
            << QList<int>{1, 1, 3, 0} << 0 << Bbc + "SDR-709-L_HLG-2020-L_BBC-DR-DM.cube" << 1 << None << 4;
        // Level 17 is published as set, yet the 1000 file is used under SDR. The 4000 file is
        // chosen only under HLG, further down.
        QTest::newRow("hdr10 4000 under sdr")
            << QList<int>{2, 0, 1, 17} << 1 << Qv + "HDR10-709-L-1000_SDR-709-L_DR.cube" << 17 << All << 0;
        QTest::newRow("hdr10 1000 under sdr 2020")
            << QList<int>{2, 1, 1, 10} << 1 << Qv + "HDR10-709-L-1000_SDR-2020-L_DR.cube" << 10 << All << 4;
        // Nit level "AUTO" is published as 1000 nits.
        QTest::newRow("hdr10 auto nits under sdr")
            << QList<int>{2, 0, 1, 0} << 1 << Qv + "HDR10-709-L-1000_SDR-709-L_DR.cube" << 10 << All << 0;
        QTest::newRow("hdr10 under hdr10 709") << QList<int>{2, 0, 2, 12} << 1 << "" << 12 << None << 0;
        // The colour space alone forces a LUT here: level 12 is still published, but both sides of
        // the file name say 1000.
        QTest::newRow("hdr10 under hdr10 2020")
            << QList<int>{2, 1, 2, 12} << 1 << Qv + "HDR10-709-L-1000_HDR10-2020-L-1000_DR.cube" << 12 << None << 4;
        QTest::newRow("hdr10 auto nits under hdr10") << QList<int>{2, 0, 2, 0} << 1 << "" << 10 << None << 0;
        QTest::newRow("hdr10 4000 under hlg")
            << QList<int>{2, 0, 3, 17} << 1 << Qv + "HDR10-709-L-4000_HLG-709-L_DR.cube" << 17 << All << 0;
        QTest::newRow("hdr10 1000 under hlg")
            << QList<int>{2, 0, 3, 10} << 1 << Qv + "HDR10-709-L-1000_HLG-709-L_DR.cube" << 10 << All << 0;
        QTest::newRow("hdr10 auto nits under hlg 2020")
            << QList<int>{2, 1, 3, 0} << 1 << Qv + "HDR10-709-L-1000_HLG-2020-L_DR.cube" << 10 << All << 4;
        // HLG stills publish level 10 and offer no nit choice, whatever the processing mode.
        QTest::newRow("hlg under sdr") << QList<int>{3, 0, 1, 0} << 2 << Qv + "HLG-709-L_SDR-709-L_DR.cube" << 10
                                       << None << 0;
        QTest::newRow("hlg under sdr 2020")
            << QList<int>{3, 1, 1, 0} << 2 << Qv + "HLG-709-L_SDR-2020-L_DR.cube" << 10 << None << 4;
        QTest::newRow("hlg under hdr10") << QList<int>{3, 1, 2, 0} << 2 << Qv + "HLG-709-L_HDR10-2020-L-1000_DR.cube"
                                         << 10 << None << 4;
        QTest::newRow("hlg under hlg 709") << QList<int>{3, 0, 3, 0} << 2 << "" << 10 << None << 0;
        QTest::newRow("hlg under hlg 2020")
            << QList<int>{3, 1, 3, 0} << 2 << Qv + "HLG-709-L_HLG-2020-L_DR.cube" << 10 << None << 4;
    }
    void choice()
    {
        QFETCH(QList<int>, setting);
        QFETCH(int, type);
        QFETCH(QString, path);
        QFETCH(int, nit);
        QFETCH(QList<int>, support);
        QFETCH(int, outSpace);
        Configure(setting.at(0), setting.at(1), setting.at(2), setting.at(3));
        RECORD const R = Record();
        bool const Enabled = !path.isEmpty();
        // "AUTO" is resolved to mode 1 for stills, so cfg 0 and cfg 1 publish the same status
        // mode.
        int const Mode = setting.at(0) == 0 ? 1 : setting.at(0);
        QCOMPARE(Signed(xSTILL_SLOT_HDR_STATUS_MODE_Desc, Slot), Mode);
        QCOMPARE(Signed(nSTILL_SLOT_HDR_MODE_Desc, Slot), Mode);
        QCOMPARE(Signed(xSTILL_SLOT_HDR_STATUS_DYNAMIC_RANGE_TYPE_Desc, Slot), type);
        QCOMPARE(R.lutEnabled, Enabled);
        QCOMPARE(R.convLutPath, path);
        QVERIFY(R.corrLutPath.isEmpty() && R.keyerLutPath.isEmpty());
        QCOMPARE(Boolean(nSTILL_SLOT_LUT_ENABLE_Desc, Slot), Enabled);
        // Type bit 3 accompanies the conversion LUT and must be cleared with it, or the slot would
        // announce a type with no LUT enabled.
        QCOMPARE(SetBits(nSTILL_SLOT_LUT_TYPE_Desc, Slot), Enabled ? QList<int>{3} : QList<int>{});
        QCOMPARE(Signed(xSTILL_SLOT_HDR_STATUS_NIT_LEVEL_Desc, Slot), nit);
        QCOMPARE(Signed(xSTILL_SLOT_HDR_STATUS_DYNAMIC_RANGE_NIT_LEVEL_Desc, Slot), nit);
        QCOMPARE(SetBits(xSTILL_SLOT_HDR_NIT_SUPPORT_Desc, Slot), support);
        // Input space 0 holds for the whole table, even in rows with BT.2020 processing: only the
        // output space follows the processing.
        QCOMPARE(Signed(nSTILL_SLOT_LUT_IN_COLORSPACE_Desc, Slot), 0);
        QCOMPARE(Signed(nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc, Slot), outSpace);
        QVERIFY(!Boolean(nSTILL_SLOT_LUT_HAS_ALPHA_Desc, Slot));
    }

    // "AUTO" ignores the stored BBC settings; a forced "SDR" follows them.
    void autoStillUsesBbcDefaults()
    {
        // Settings other than the defaults, so that using them or ignoring them leads to different
        // files.
        Write(xSTILL_SLOT_HDR_BBC_REFERENCE_Desc, 0, Slot);
        Write(xSTILL_SLOT_HDR_BBC_MAPPING_Desc, 0, Slot);
        Write(xSTILL_SLOT_HDR_BBC_OETF_IMPLEMENTATION_Desc, 1, Slot);
        Configure(0, 1, 3);
        QCOMPARE(Record().convLutPath, Bbc + "SDR-709-L_HLG-2020-L_BBC-DR-DM.cube");
        QVERIFY(SetBits(xSTILL_SLOT_HDR_NIT_SUPPORT_Desc, Slot).isEmpty());
        QCOMPARE(Signed(xSTILL_SLOT_HDR_STATUS_NIT_LEVEL_Desc, Slot), 1);
        Configure(0, 0, 3);
        QCOMPARE(Record().convLutPath, Qv + "SDR-709-L_HLG-709-L_DR-DM.cube");
        // Status mode 1 applies before and after this write, so the new file can only come from
        // the stored BBC settings now being followed.
        Write(xSTILL_SLOT_HDR_CFG_Desc, 1, Slot);
        Deliver();
        QCOMPARE(Record().convLutPath, Qv + "SDR-709-L_HLG-709-L_SR-ITM-ST.cube");
        // All three settings apply from SDR to HLG; the OETF one follows the stored reference.
        QVERIFY(Boolean(xSTILL_SLOT_HDR_BBC_REFERENCE_VALIDITY_Desc, Slot));
        QVERIFY(Boolean(xSTILL_SLOT_HDR_BBC_MAPPING_VALIDITY_Desc, Slot));
        QVERIFY(Boolean(xSTILL_SLOT_HDR_BBC_OETF_IMPLEMENTATION_VALIDITY_Desc, Slot));
    }

    void unavailableSlot()
    {
        int const Absent = 7;
        Write(xINT_PROC_COLORSPACE_Desc, 1);
        // The marker 9 is no expected result, so it shows whether the slot has been evaluated.
        Write(nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc, 9, Absent);
        Drop();
        QSignalSpy Need(Manager.get(), &BASE::SIGNAL_NeedUpdate);
        // Neither a direct request nor a notification of unavailability may touch an unavailable
        // slot or ask for an update.
        Manager->NewSlotParam(Absent);
        Manager->StillStatusAvailableHasChanged(xSTILL_SLOT_STATUS_AVAILABLE_Desc, T_VAR_EVT_SRC(), Absent, false);
        QCOMPARE(Need.count(), 0);
        QCOMPARE(Signed(nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc, Absent), 9);
        // Becoming available is enough to trigger the evaluation: processing colour space 1
        // replaces the marker with 4.
        Write(xSTILL_SLOT_STATUS_AVAILABLE_Desc, true, Absent);
        Deliver();
        QCOMPARE(Signed(nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc, Absent), 4);
        QCOMPARE(Record(Absent).convLutPath, Qv + "SDR-709-L_SDR-2020-L_DR.cube");
    }

    // "AUTO" to "SDR" leaves the status mode as it is: the handler evaluates at once.
    void sameStatusModeEvaluatesDirectly()
    {
        Configure(0, 0, 1);
        Write(nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc, 9, Slot);
        Write(xSTILL_SLOT_HDR_CFG_Desc, 1, Slot);
        // The queued notifications are discarded and none are delivered afterwards, so the marker
        // can be replaced only within the direct call below.
        Drop();
        Manager->StillHdrConfigHasChanged(nullptr, T_VAR_EVT_SRC(), Slot, QVariant());
        QCOMPARE(Signed(nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc, Slot), 0);
    }

    void firstEvaluationAsksTwice()
    {
        QSignalSpy Need(Manager.get(), &BASE::SIGNAL_NeedUpdate);
        Configure(1, 1, 1);
        // The spy is connected before the first evaluation, which accounts for both requests;
        // clearing it afterwards isolates the capability change.
        QCOMPARE(Need.count(), 2);
        Need.clear();
        // The capability matters only to the destinations: no rebuild.
        Write(xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc, 4, Slot);
        // The marker separates two facts: its return to 4 proves that the slot was evaluated, and
        // the zero count that no update was requested.
        Write(nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc, 9, Slot);
        Deliver();
        QCOMPARE(Signed(nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc, Slot), 4);
        QCOMPARE(Need.count(), 0);
    }

    // BBC settings trigger an evaluation only between SDR and HLG, in either direction, and not
    // for an "AUTO" still, which ignores them.
    void bbcSettingsWatched_data()
    {
        QTest::addColumn<int>("cfg");
        QTest::addColumn<int>("procMode");
        QTest::addColumn<bool>("evaluated");
        QTest::newRow("hlg under sdr") << 3 << 1 << true;
        QTest::newRow("sdr under hlg") << 1 << 3 << true;
        QTest::newRow("auto under hlg") << 0 << 3 << false;
        QTest::newRow("sdr under sdr") << 1 << 1 << false;
        QTest::newRow("hdr10 under hlg") << 2 << 3 << false;
    }
    void bbcSettingsWatched()
    {
        QFETCH(int, cfg);
        QFETCH(int, procMode);
        QFETCH(bool, evaluated);
        Configure(cfg, 0, procMode);
        // Written after Configure(), whose own evaluation would replace it. With processing colour
        // space 0, an evaluation turns 9 into 0.
        Write(nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc, 9, Slot);
        Write(xSTILL_SLOT_HDR_BBC_MAPPING_Desc, 0, Slot);
        Deliver();
        QCOMPARE(Signed(nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc, Slot), evaluated ? 0 : 9);
    }
};

DRX_TEST(TestStillDecision)
#include "tst_still_decision.moc"
