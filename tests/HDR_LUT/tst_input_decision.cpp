/*
 * Checks how the input HDR LUT manager chooses the LUTs of one input. A test writes configuration,
 * signal, processing and library slot variables, runs the decision directly with Decide() or
 * through queued events with Deliver(), then compares the manager's record, the variables it wrote
 * and the use signals it sent. The catalogue variables outlive a test, so init() resets those in
 * Touched() before it creates the manager and makes the input available. Expectations on signals
 * cover only what was sent after the spy was created or last emptied, so the order of writes,
 * spies and deliveries matters.
 */
#include "decision_helpers.h"
#include "drxtest.h"
#include "hdr_fixture.h"

#include "HDR/HDR_ClassInputHdrLutManager.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <memory>

using namespace HdrTest;
using namespace DecisionTest;
// The spied signals and the record type belong to this abstract base, while the harness holds the
// derived input manager.
typedef LUT::CLASS_ABSTRACT_HDR_LUT_MANAGER BASE;
typedef BASE::T_LUT_SLOT_INFO RECORD;

namespace
{
QStringList const Mem{"MEM"};
// The input made available by init(). Inputs 11 and 20 serve the tests on absent inputs, and 2 and
// 6 join this one in validityChange().
int const In = 3;

// Variables that init() puts back to their defaults, all indexes at once. A status variable
// missing from this list keeps its value between tests; requestsOfAnAbsentInput() therefore resets
// two of them itself.
QList<CLASS_VARS *> Touched()
{
    return {xIN_PLUG_AVAILABLE_Desc,
            xIN_PLUG_HDR_CFG_Desc,
            xSIG_DYNAMIC_RANGE_TYPE_Desc,
            xSIG_COLOR_SPACE_Desc,
            xINT_PROC_COLORSPACE_Desc,
            xINT_PROC_HDR_STATUS_MODE_Desc,
            xIN_PLUG_HDR_NIT_LEVEL_Desc,
            xSIG_DYNAMIC_RANGE_NIT_LEVEL_Desc,
            xIN_PLUG_HDR_STATUS_MODE_Desc,
            xIN_PLUG_LUT_CONV_MODE_Desc,
            xIN_PLUG_LUT_CONV_SOURCE_Desc,
            xSET_LUT_CORR_MODE_Desc,
            xSET_LUT_CORR_SOURCE_Desc,
            xSET_KEYER_MODE_Desc,
            xSET_LUT_KEYER_SOURCE_Desc,
            xLUT_CONV_IS_VALID_Desc,
            xLUT_CONV_IN_COLORSPACE_Desc,
            xLUT_CONV_OUT_COLORSPACE_Desc,
            xLUT_CONV_IN_HDR_TYPE_Desc,
            xLUT_CONV_OUT_HDR_TYPE_Desc,
            xLUT_CONV_HASHNAME_Desc,
            xLUT_CORR_IS_VALID_Desc,
            xLUT_CORR_COLORSPACE_Desc,
            xLUT_CORR_HASHNAME_Desc,
            xLUT_KEYER_IS_VALID_Desc,
            xLUT_KEYER_COLORSPACE_Desc,
            xLUT_KEYER_HASHNAME_Desc,
            xIN_PLUG_HDR_BBC_REFERENCE_Desc,
            xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc,
            xSET_LUT_CORR_SOURCE_VALIDITY_Desc,
            xSET_LUT_KEYER_SOURCE_VALIDITY_Desc,
            nIN_PLUG_LUT_IN_COLORSPACE_Desc,
            xSET_LUT_CORR_STATUS_INFO_Desc,
            xIN_PLUG_LUT_CONV_STATUS_ENABLE_Desc};
}

} // namespace

// The LUT decision of one input (a fake input of the real catalogue, driven
// through its variables) and the slots that feed it.
class TestInputDecision : public QObject, T_DECISION_HARNESS<LUT::CLASS_INPUT_HDR_LUT_MANAGER, In>
{
    Q_OBJECT

    // Configuration, signal and processing of the fake input, its HDR status
    // derived as the configuration handler does, then the decision.
    void Configure(int Cfg, int SigType, int SigCs, int ProcCs, int ProcMode, int UserNit = 0, int SigNit = 1)
    {
        Write(xIN_PLUG_HDR_CFG_Desc, Cfg, In);
        Write(xSIG_DYNAMIC_RANGE_TYPE_Desc, SigType, In);
        Write(xSIG_COLOR_SPACE_Desc, SigCs, In);
        Write(xINT_PROC_COLORSPACE_Desc, ProcCs);
        Write(xINT_PROC_HDR_STATUS_MODE_Desc, ProcMode);
        Write(xIN_PLUG_HDR_NIT_LEVEL_Desc, UserNit, In);
        Write(xSIG_DYNAMIC_RANGE_NIT_LEVEL_Desc, SigNit, In);
        Drop();
        // Called directly, with no sender and an empty value, so the handler has to take the
        // configuration from the variables written above. It must come before Decide(), which
        // relies on the HDR status mode and nit level derived here.
        Manager->InPlugHdrConfigHasChanged(nullptr, T_VAR_EVT_SRC(), In, QVariant());
        Decide();
    }


private slots:
    void initTestCase() { BuildCatalogue(); }

    // The resets happen while no manager exists, so it starts from default variables. Availability
    // is written afterwards, because the manager has to receive that change to take the input in.
    void init()
    {
        for (CLASS_VARS *Var : Touched())
            Var->ResetVar(Mem);
        Manager.reset(new LUT::CLASS_INPUT_HDR_LUT_MANAGER(nullptr));
        Write(xIN_PLUG_AVAILABLE_Desc, true, In);
        Deliver();
    }
    // Destroying the manager here keeps the next init() from sending its resets to an old one.
    void cleanup() { Manager.reset(); }

    // Each row gives seven settings and the expected file, nit level, selectable nit levels and
    // colour spaces. Configuration 0 follows the signal and 1, 2, 3 force SDR, HDR10, HLG; the
    // processing mode uses the same 1 to 3. Signal colour space 0 is reported as 0 and 28 as 4,
    // while processing colour spaces 0 and 2 are reported as 0 and 1 and 3 as 4. An empty path
    // means that no LUT is needed.
    void factoryConversion_data()
    {
        QTest::addColumn<QList<int>>(
            "setting"); // cfg, signal type, signal cs, proc cs, proc mode, user nit, signal nit
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("nit");
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<QList<int>>("spaces");
        QList<int> const None;
        QList<int> const Sdr2Hdr{0, 1, 2};
        QList<int> const All = Range(0, 23);
        QString const Qv = "media/QV_LUT/QV/";
        QString const Bbc = "media/QV_LUT/BBC/";
        QTest::newRow("sdr into sdr, same space")
            << QList<int>{0, 0, 0, 0, 1, 0, 1} << "" << 1 << None << QList<int>{0, 0};
        QTest::newRow("sdr 709 into sdr 2020")
            << QList<int>{0, 0, 0, 1, 1, 0, 1} << Qv + "SDR-709-L_SDR-2020-L_DR.cube" << 1 << None << QList<int>{0, 4};
        // The forced configuration wins over the HDR10 signal type 1, and the signal's nit level 5
        // is not used: SDR into SDR reports 1.
        QTest::newRow("forced sdr, 2020 into 709")
            << QList<int>{1, 1, 28, 2, 1, 0, 5} << Qv + "SDR-2020-L_SDR-709-L_DR.cube" << 1 << None << QList<int>{4, 0};
        // In this and the next two rows the user's level picks the file: 1 gives the 100 file,
        // while 0 (automatic) and 2 both give the 200 file and report 2.
        QTest::newRow("forced sdr into hdr10 at 100")
            << QList<int>{1, 0, 0, 0, 2, 1, 1} << Qv + "SDR-709-L_HDR10-709-L-100_DR.cube" << 1 << Sdr2Hdr
            << QList<int>{0, 0};
        QTest::newRow("forced sdr into hdr10 at auto")
            << QList<int>{1, 0, 0, 0, 2, 0, 1} << Qv + "SDR-709-L_HDR10-709-L-200_DR.cube" << 2 << Sdr2Hdr
            << QList<int>{0, 0};
        QTest::newRow("forced sdr into hdr10 at 200")
            << QList<int>{1, 0, 0, 0, 2, 2, 1} << Qv + "SDR-709-L_HDR10-709-L-200_DR.cube" << 2 << Sdr2Hdr
            << QList<int>{0, 0};
        // In automatic configuration the user's level 1 is ignored. The signal's level 24 is
        // unknown and becomes 2, which selects the 200 file, and no level is offered for
        // selection.
        QTest::newRow("auto sdr into hdr10, unknown nits")
            << QList<int>{0, 0, 0, 3, 2, 1, 24} << Qv + "SDR-709-L_HDR10-2020-L-200_DR.cube" << 2 << None
            << QList<int>{0, 4};
        QTest::newRow("auto sdr into hlg, defaults")
            << QList<int>{0, 0, 0, 0, 3, 0, 1} << Qv + "SDR-709-L_HLG-709-L_SR-DM-SQ.cube" << 1 << None
            << QList<int>{0, 0};
        // SDR to HLG and HLG to SDR use the BBC folder in the rows that change between 709 and
        // 2020; the rows that stay in 709 use the QV folder.
        QTest::newRow("forced sdr 709 into hlg 2020")
            << QList<int>{1, 0, 0, 1, 3, 0, 7} << Bbc + "SDR-709-L_HLG-2020-L_BBC-SR-DM-SQ.cube" << 1 << None
            << QList<int>{0, 4};
        // The user's level 17 is reported, yet the file remains the 1000 one; into SDR a higher
        // level does not select another file.
        QTest::newRow("forced hdr10 into sdr at 4000")
            << QList<int>{2, 0, 0, 0, 1, 17, 1} << Qv + "HDR10-709-L-1000_SDR-709-L_DR.cube" << 17 << All
            << QList<int>{0, 0};
        // User level 0 falls back on the signal's level, and since 24 is unknown the result is 10.
        QTest::newRow("forced hdr10 into sdr, measured unknown")
            << QList<int>{2, 0, 28, 0, 1, 0, 24} << Qv + "HDR10-2020-L-1000_SDR-709-L_DR.cube" << 10 << All
            << QList<int>{4, 0};
        QTest::newRow("auto hdr10 2020 into hdr10 709")
            << QList<int>{0, 1, 28, 0, 2, 0, 12} << Qv + "HDR10-2020-L-1000_HDR10-709-L-1000_DR.cube" << 12 << None
            << QList<int>{4, 0};
        // From HDR10 to HDR10 there is no choice of level: the user's 5 is ignored, the unknown 24
        // becomes 10 and the list of choices is empty.
        QTest::newRow("forced hdr10 709 into hdr10 2020")
            << QList<int>{2, 0, 0, 3, 2, 5, 24} << Qv + "HDR10-709-L-1000_HDR10-2020-L-1000_DR.cube" << 10 << None
            << QList<int>{0, 4};
        QTest::newRow("forced hdr10 into hdr10, same space")
            << QList<int>{2, 0, 0, 0, 2, 0, 3} << "" << 3 << None << QList<int>{0, 0};
        // Into HLG the level does select the file: 11 takes the 4000 file, while 10 in the next
        // row still takes the 1000 one.
        QTest::newRow("forced hdr10 into hlg at 1200")
            << QList<int>{2, 0, 0, 0, 3, 11, 1} << Qv + "HDR10-709-L-4000_HLG-709-L_DR.cube" << 11 << All
            << QList<int>{0, 0};
        QTest::newRow("forced hdr10 into hlg at 1000")
            << QList<int>{2, 0, 0, 0, 3, 10, 1} << Qv + "HDR10-709-L-1000_HLG-709-L_DR.cube" << 10 << All
            << QList<int>{0, 0};
        // Forced HLG reports level 10 whatever the signal says (1 here), whereas the automatic HLG
        // rows report the signal's own level.
        QTest::newRow("forced hlg 2020 into sdr 709")
            << QList<int>{3, 0, 28, 0, 1, 0, 1} << Bbc + "HLG-2020-L_SDR-709-L_BBC-SR-SQ.cube" << 10 << None
            << QList<int>{4, 0};
        QTest::newRow("auto hlg into sdr") << QList<int>{0, 2, 0, 0, 1, 0, 4} << Qv + "HLG-709-L_SDR-709-L_SR-SQ.cube"
                                           << 4 << None << QList<int>{0, 0};
        QTest::newRow("auto hlg 709 into hdr10 2020")
            << QList<int>{0, 2, 0, 1, 2, 0, 1} << Qv + "HLG-709-L_HDR10-2020-L-1000_DR.cube" << 1 << None
            << QList<int>{0, 4};
        QTest::newRow("forced hlg into hlg, same space")
            << QList<int>{3, 0, 0, 0, 3, 0, 1} << "" << 10 << None << QList<int>{0, 0};
        QTest::newRow("forced hlg 709 into hlg 2020")
            << QList<int>{3, 0, 0, 1, 3, 0, 1} << Qv + "HLG-709-L_HLG-2020-L_SR.cube" << 10 << None << QList<int>{0, 4};
    }
    // Compares one row with both the manager's record and the variables written from it, as the
    // two must agree. The path is checked only when a LUT is expected.
    void factoryConversion()
    {
        QFETCH(QList<int>, setting);
        QFETCH(QString, path);
        QFETCH(int, nit);
        QFETCH(QList<int>, choices);
        QFETCH(QList<int>, spaces);
        QSignalSpy Need(Manager.get(), &BASE::SIGNAL_NeedUpdate);
        Configure(setting.at(0), setting.at(1), setting.at(2), setting.at(3), setting.at(4), setting.at(5),
                  setting.at(6));
        RECORD const R = Record();
        bool const Enabled = !path.isEmpty();
        QCOMPARE(R.lutEnabled, Enabled);
        if (Enabled)
            QCOMPARE(R.convLutPath, path);
        QCOMPARE(R.convStatus, 0);
        QCOMPARE(Boolean(nIN_PLUG_LUT_ENABLE_Desc, In), Enabled);
        // The type is a set of bits: 3 stands for the factory conversion here, while other tests
        // see 0 for a library conversion and 2 for a keyer LUT.
        QCOMPARE(SetBits(nIN_PLUG_LUT_TYPE_Desc, In), Enabled ? QList<int>{3} : QList<int>{});
        QCOMPARE(Signed(xIN_PLUG_HDR_STATUS_NIT_LEVEL_Desc, In), nit);
        QCOMPARE(R.nitLevelStatus, nit);
        QCOMPARE(SetBits(xIN_PLUG_HDR_NIT_SUPPORT_Desc, In), choices);
        QCOMPARE(Signed(nIN_PLUG_LUT_IN_COLORSPACE_Desc, In), spaces.at(0));
        QCOMPARE(Signed(nIN_PLUG_LUT_OUT_COLORSPACE_Desc, In), spaces.at(1));
        QCOMPARE(Signed(nIN_PLUG_HDR_MODE_Desc, In), Signed(xIN_PLUG_HDR_STATUS_MODE_Desc, In));
        QCOMPARE(Signed(xIN_PLUG_LUT_CONV_STATUS_INFO_Desc, In), 0);
        QVERIFY(!Boolean(xIN_PLUG_LUT_CONV_STATUS_ENABLE_Desc, In));
        // The input is marked as pending even when the decision leaves the LUT stage disabled.
        QVERIFY(Manager->GetPendingSlots().testBit(In));
        if (Enabled)
        {
            QVERIFY(R.pathsChanged);
            // A lower bound, because Configure() can reach the decision through the handler as
            // well as through Decide().
            QVERIFY(Need.count() >= 1);
        }
    }

    // For an input that is not available, the record goes back to defaults with its paths marked
    // as changed, but no variable is written and no update is asked for. The 9 written beforehand
    // must survive, even though the signal and processing colour spaces would give other values.
    void absentInputIsLeftAlone()
    {
        int const Absent = 20;
        Write(nIN_PLUG_LUT_IN_COLORSPACE_Desc, 9, Absent);
        Write(xSIG_COLOR_SPACE_Desc, 28, Absent);
        Write(xINT_PROC_COLORSPACE_Desc, 1);
        QSignalSpy Need(Manager.get(), &BASE::SIGNAL_NeedUpdate);
        QSignalSpy Written(nIN_PLUG_LUT_ENABLE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        Decide(Absent);
        RECORD const R = Record(Absent);
        QVERIFY(R.pathsChanged && !R.lutEnabled && R.convLutPath.isEmpty());
        QCOMPARE(R.lutInColorspace, nIN_PLUG_LUT_IN_COLORSPACE_Desc->LinearGetVarSignedDefaultValue(Absent));
        QCOMPARE(Signed(nIN_PLUG_LUT_IN_COLORSPACE_Desc, Absent), 9);
        QCOMPARE(Need.count(), 0);
        QCOMPARE(Written.count(), 0);
    }

    // A valid library conversion LUT, then one that does not fit, then back.
    void libraryConversion()
    {
        // Slot 12 converts from colour space 1 to 0, the values expected in the input and output
        // colour space variables below. Its HDR types, 1 and 1, suit SDR into SDR.
        SetConv(12, 1, 0, 1, 1);
        Configure(0, 0, 0, 0, 1);
        Write(xIN_PLUG_LUT_CONV_SOURCE_Desc, 12, In);
        Write(xIN_PLUG_LUT_CONV_MODE_Desc, 1, In);
        QSignalSpy Conv(Manager.get(), &BASE::SIGNAL_LutConvIsUsedHasChanged);
        QSignalSpy Enable(xIN_PLUG_LUT_CONV_STATUS_ENABLE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        Deliver();
        RECORD R = Record();
        QCOMPARE(R.convStatus, 1);
        QCOMPARE(R.convSlotInUse, 12);
        QCOMPARE(R.convLutPath, QString("QV_USER_LIB/LutLibrary/Conv/conv-12"));
        QCOMPARE(R.nitLevelStatus, 1);
        // The colour space comes from the LUT, not from the signal, which is set to 0.
        QCOMPARE(Signed(nIN_PLUG_LUT_IN_COLORSPACE_Desc, In), 1);
        QCOMPARE(Signed(nIN_PLUG_LUT_OUT_COLORSPACE_Desc, In), 0);
        QCOMPARE(SetBits(nIN_PLUG_LUT_TYPE_Desc, In), QList<int>{0});
        QCOMPARE(Signed(xIN_PLUG_LUT_CONV_STATUS_INFO_Desc, In), 1);
        QCOMPARE(Signed(xIN_PLUG_LUT_CONV_STATUS_SOURCE_Desc, In), 12);
        QVERIFY(Boolean(xIN_PLUG_LUT_CONV_STATUS_ENABLE_Desc, In));
        // The lists compared with Uses(Conv) hold only the signals sent since the previous call.
        QCOMPARE(Uses(Conv), (USES{{12, true}}));

        // Re-running keeps the LUT and sends the enable flag false, then true.
        Enable.clear();
        Decide();
        QCOMPARE(Enable.count(), 2);
        QCOMPARE(Enable.at(0).at(3).toBool(), false);
        QCOMPARE(Enable.at(1).at(3).toBool(), true);
        // The new use is announced before the old one is released, so a listener counting uses
        // goes from 1 to 2 and back to 1 without touching 0.
        QCOMPARE(Uses(Conv), (USES{{12, true}, {12, false}}));

        // The processing turns HDR10: the LUT no longer fits.
        Write(xINT_PROC_HDR_STATUS_MODE_Desc, 2);
        Decide();
        R = Record();
        QCOMPARE(R.convStatus, 3);
        QVERIFY(!Boolean(xIN_PLUG_LUT_CONV_STATUS_ENABLE_Desc, In));
        QVERIFY(!Boolean(nIN_PLUG_LUT_ENABLE_Desc, In));
        QCOMPARE(SetBits(nIN_PLUG_LUT_TYPE_Desc, In), QList<int>{});
        // The stage is off, but the colour space still shows the LUT's value instead of returning
        // to the signal's.
        QCOMPARE(Signed(nIN_PLUG_LUT_IN_COLORSPACE_Desc, In), 1);
        // Only the release is sent, since a LUT that does not fit is not counted.
        QCOMPARE(Uses(Conv), (USES{{12, false}}));

        // An incompatible LUT was not counted: deciding again releases nothing.
        QSignalSpy Need(Manager.get(), &BASE::SIGNAL_NeedUpdate);
        Decide();
        QCOMPARE(Uses(Conv), USES{});
        QCOMPARE(Need.count(), 0);

        // Back to SDR, then the conversion mode back to "AUTO".
        Write(xINT_PROC_HDR_STATUS_MODE_Desc, 1);
        Decide();
        QCOMPARE(Uses(Conv), (USES{{12, true}}));
        Write(xIN_PLUG_LUT_CONV_MODE_Desc, 0, In);
        Deliver();
        QCOMPARE(Record().convStatus, 0);
        QCOMPARE(Uses(Conv), (USES{{12, false}}));
    }

    // The slot fits in every respect except its valid flag. Status 2 tells this case from the
    // misfit, status 3, and no use is announced.
    void invalidLibraryConversion()
    {
        SetConv(40, 0, 0, 1, 1, false);
        Configure(0, 0, 0, 0, 1);
        Write(xIN_PLUG_LUT_CONV_SOURCE_Desc, 40, In);
        Write(xIN_PLUG_LUT_CONV_MODE_Desc, 1, In);
        QSignalSpy Conv(Manager.get(), &BASE::SIGNAL_LutConvIsUsedHasChanged);
        Deliver();
        QCOMPARE(Record().convStatus, 2);
        QCOMPARE(Signed(xIN_PLUG_LUT_CONV_STATUS_INFO_Desc, In), 2);
        QVERIFY(!Record().lutEnabled);
        QCOMPARE(Uses(Conv), USES{});
    }

    // The decision repeated with nothing changed raises nothing but sends the use signals again.
    void calledTwice()
    {
        Write(xLUT_CORR_IS_VALID_Desc, true, 9);
        Write(xLUT_CORR_COLORSPACE_Desc, 0, 9);
        Write(xLUT_CORR_HASHNAME_Desc, "corr-9", 9);
        Configure(0, 0, 0, 0, 1);
        Write(xSET_LUT_CORR_SOURCE_Desc, 9, In);
        Write(xSET_LUT_CORR_MODE_Desc, 1, In);
        Deliver();
        QCOMPARE(Record().corrStatus, 1);
        QSignalSpy Need(Manager.get(), &BASE::SIGNAL_NeedUpdate);
        QSignalSpy Corr(Manager.get(), &BASE::SIGNAL_LutCorrIsUsedHasChanged);
        // A copy taken before the decision, so the comparison at the end shows that repeating it
        // changed no pending bit.
        QBitArray const Pending = Manager->GetPendingSlots();
        Decide();
        QCOMPARE(Need.count(), 0);
        QCOMPARE(Uses(Corr), (USES{{9, true}, {9, false}}));
        QCOMPARE(Manager->GetPendingSlots(), Pending);
    }

    // The correction slot is for colour space 4 while the input is in 0, which gives status 3.
    // Unlike a conversion that does not fit, the correction stays enabled, keeps its path and is
    // announced as used.
    void correctionOfTheOtherColourSpace()
    {
        Write(xLUT_CORR_IS_VALID_Desc, true, 4);
        Write(xLUT_CORR_COLORSPACE_Desc, 4, 4);
        Write(xLUT_CORR_HASHNAME_Desc, "corr-4", 4);
        Write(xSET_LUT_CORR_SOURCE_Desc, 4, In);
        Write(xSET_LUT_CORR_MODE_Desc, 1, In);
        Deliver();
        QSignalSpy Corr(Manager.get(), &BASE::SIGNAL_LutCorrIsUsedHasChanged);
        // The factory conversion enables the stage: the correction path is kept beside it.
        Configure(0, 0, 0, 1, 1);
        RECORD const R = Record();
        QCOMPARE(R.corrStatus, 3);
        QVERIFY(Boolean(xSET_LUT_CORR_STATUS_ENABLE_Desc, In));
        // Only the factory conversion's bit is set; the correction that does not fit adds none.
        QCOMPARE(SetBits(nIN_PLUG_LUT_TYPE_Desc, In), QList<int>{3});
        QCOMPARE(R.corrLutPath, QString("QV_USER_LIB/LutLibrary/Corr/corr-4"));
        QCOMPARE(Signed(xSET_LUT_CORR_STATUS_INFO_Desc, In), 3);
        // Only the first pair is compared, since Configure() may run the decision more than once.
        QCOMPARE(Uses(Corr).first(), qMakePair(4, true));
    }

    // SDR into SDR in the same colour space needs no conversion, so the keyer LUT alone turns the
    // stage on. Keyer mode 3 uses the LUT, and the slot must match the input's colour space.
    void keyerLut()
    {
        Write(xLUT_KEYER_IS_VALID_Desc, true, 2);
        Write(xLUT_KEYER_COLORSPACE_Desc, 0, 2);
        Write(xLUT_KEYER_HASHNAME_Desc, "keyer-2", 2);
        Write(xSET_LUT_KEYER_SOURCE_Desc, 2, In);
        Write(xSET_KEYER_MODE_Desc, 3, In);
        Deliver();
        Configure(0, 0, 0, 0, 1);
        RECORD R = Record();
        QCOMPARE(R.keyerStatus, 1);
        QVERIFY(R.lutHasAlpha && R.lutEnabled);
        QCOMPARE(R.keyerLutPath, QString("QV_USER_LIB/LutLibrary/Keyer/keyer-2"));
        QVERIFY(Boolean(nIN_PLUG_LUT_HAS_ALPHA_Desc, In));
        QCOMPARE(SetBits(nIN_PLUG_LUT_TYPE_Desc, In), QList<int>{2});
        // Keying by chroma: no keyer LUT, no alpha, the slot released.
        QSignalSpy Keyer(Manager.get(), &BASE::SIGNAL_LutKeyerIsUsedHasChanged);
        Write(xSET_KEYER_MODE_Desc, 1, In);
        Deliver();
        R = Record();
        QCOMPARE(R.keyerStatus, 0);
        QVERIFY(!R.lutHasAlpha && !R.lutEnabled);
        QVERIFY(!Boolean(xSET_LUT_KEYER_STATUS_ENABLE_Desc, In));
        QCOMPARE(Uses(Keyer), (USES{{2, false}}));
    }

    // ---- The slots that feed the decision ------------------------------------------------

    void requestsOfAnAbsentInput()
    {
        int const Absent = 11;
        Write(xLUT_KEYER_IS_VALID_Desc, true, 6);
        Write(xLUT_KEYER_COLORSPACE_Desc, 0, 6);
        Write(xSET_KEYER_MODE_Desc, 3, Absent);
        Write(xSET_LUT_KEYER_SOURCE_Desc, 6, Absent);
        Deliver();
        // The request is remembered while the input is absent, but the status variables do not
        // move until it is available.
        QCOMPARE(Record(Absent).keyerSlotRequested, 6);
        QCOMPARE(Signed(xSET_LUT_KEYER_STATUS_SOURCE_Desc, Absent), 0);
        Write(xSET_LUT_KEYER_SOURCE_Desc, 7, Absent);
        Write(xLUT_KEYER_IS_VALID_Desc, true, 7);
        Write(xLUT_KEYER_COLORSPACE_Desc, 0, 7);
        Drop();
        // The availability copies the current requests and decides.
        Write(xIN_PLUG_AVAILABLE_Desc, true, Absent);
        Deliver();
        QCOMPARE(Record(Absent).keyerSlotInUse, 7);
        QCOMPARE(Signed(xSET_LUT_KEYER_STATUS_SOURCE_Desc, Absent), 7);
        QCOMPARE(Signed(xSET_LUT_KEYER_STATUS_INFO_Desc, Absent), 1);
        // Gone again: the statuses stay.
        Write(xIN_PLUG_AVAILABLE_Desc, false, Absent);
        Deliver();
        QCOMPARE(Signed(xSET_LUT_KEYER_STATUS_INFO_Desc, Absent), 1);
        Write(xSET_LUT_KEYER_SOURCE_Desc, 6, Absent);
        Deliver();
        // With the input gone again, the new request for slot 6 leaves the status on 7.
        QCOMPARE(Signed(xSET_LUT_KEYER_STATUS_SOURCE_Desc, Absent), 7);
        // These two are not in Touched(), so they are put back here to keep later tests
        // independent. The casts give the braced list a single element type.
        for (CLASS_VARS *Var : {static_cast<CLASS_VARS *>(xSET_LUT_KEYER_STATUS_SOURCE_Desc),
                                static_cast<CLASS_VARS *>(xSET_LUT_KEYER_STATUS_INFO_Desc)})
            Var->ResetVar(Mem);
    }

    // In automatic configuration signal type 1 gives mode 2 and type 2 gives mode 3, while the
    // unknown type 3 falls back to mode 1, SDR. A forced configuration gives its own number
    // whatever the signal.
    void hdrStatusMode_data()
    {
        QTest::addColumn<int>("cfg");
        QTest::addColumn<int>("signalType");
        QTest::addColumn<int>("mode");
        QTest::newRow("auto, hlg signal") << 0 << 2 << 3;
        QTest::newRow("auto, hdr10 signal") << 0 << 1 << 2;
        QTest::newRow("auto, unknown signal") << 0 << 3 << 1;
        QTest::newRow("hdr10, sdr signal") << 2 << 0 << 2;
        QTest::newRow("hlg, hdr10 signal") << 3 << 1 << 3;
    }
    void hdrStatusMode()
    {
        QFETCH(int, cfg);
        QFETCH(int, signalType);
        QFETCH(int, mode);
        Write(xSIG_DYNAMIC_RANGE_TYPE_Desc, signalType, In);
        Write(xIN_PLUG_HDR_CFG_Desc, cfg, In);
        Deliver();
        QCOMPARE(Signed(xIN_PLUG_HDR_STATUS_MODE_Desc, In), mode);
        // The second delivery lets the consequences of the new status mode run before the mode
        // sent on is read.
        Deliver();
        QCOMPARE(Signed(nIN_PLUG_HDR_MODE_Desc, In), mode);
    }

    // An unknown level 24 on an automatic SDR input becomes 2 for HDR10 processing and 1 for the
    // other two modes.
    void unknownSignalNitLevel_data()
    {
        QTest::addColumn<int>("procMode");
        QTest::addColumn<int>("nit");
        QTest::newRow("hdr10 processing") << 2 << 2;
        QTest::newRow("sdr processing") << 1 << 1;
        QTest::newRow("hlg processing") << 3 << 1;
    }
    void unknownSignalNitLevel()
    {
        QFETCH(int, procMode);
        QFETCH(int, nit);
        Write(xINT_PROC_HDR_STATUS_MODE_Desc, procMode);
        Write(xSIG_DYNAMIC_RANGE_NIT_LEVEL_Desc, 24, In);
        Drop();
        // Called directly, so that the first check sees the level derived by this handler alone.
        // Below, a new signal level does not change that result, but a new signal type has it
        // derived again.
        Manager->InPlugHdrConfigHasChanged(nullptr, T_VAR_EVT_SRC(), In, QVariant());
        QCOMPARE(Record().nitLevelStatus, nit);
        // The signal's level alone re-runs the decision and keeps the status.
        Write(xSIG_DYNAMIC_RANGE_NIT_LEVEL_Desc, 5, In);
        Deliver();
        QCOMPARE(Record().nitLevelStatus, nit);
        QCOMPARE(Signed(xIN_PLUG_HDR_STATUS_NIT_LEVEL_Desc, In), nit);
        // The signal type takes it again.
        Write(xSIG_DYNAMIC_RANGE_TYPE_Desc, 1, In);
        Deliver();
        QCOMPARE(Record().nitLevelStatus, 5);
    }

    // "AUTO" to "HDR10" under an HDR10 signal: no mode change, the handler does the work itself.
    void forcingTheSameMode()
    {
        // Slot 3 converts HDR10 to SDR, which suits the signal and processing set below, so it has
        // to appear among the valid sources.
        SetConv(3, 0, 0, 2, 1);
        Write(xSIG_DYNAMIC_RANGE_TYPE_Desc, 1, In);
        Write(xIN_PLUG_HDR_STATUS_MODE_Desc, 2, In);
        Write(xINT_PROC_HDR_STATUS_MODE_Desc, 1);
        // Emptied by hand: finding bit 3 set afterwards proves that the handler rebuilt the list
        // although the mode did not change.
        Write(xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc, QVariant::fromValue(QBitArray(200)), In);
        Drop();
        Write(xIN_PLUG_HDR_CFG_Desc, 2, In);
        QSignalSpy Mode(xIN_PLUG_HDR_STATUS_MODE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        Deliver();
        // The status mode is 2 before and after, so no change signal can start the follow-up work.
        QCOMPARE(Mode.count(), 0);
        QCOMPARE(Signed(xIN_PLUG_HDR_STATUS_MODE_Desc, In), 2);
        QVERIFY(SetBits(xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc, In).contains(3));
        QCOMPARE(Record().convLutPath, QString("media/QV_LUT/QV/HDR10-709-L-1000_SDR-709-L_DR.cube"));
    }

    void unknownTriggers()
    {
        // Both slots get a sender they do not handle. Each must log one error and leave the record
        // alone: a request for slot 5 or a switch to library mode would show in the last two
        // checks. The HdrTest prefix is required, as the variable being declared hides the
        // function of the same name.
        QStringList const Errors = HdrTest::Errors([&] {
            Manager->LutSourceHasChanged(xSIG_COLOR_SPACE_Desc, T_VAR_EVT_SRC(), In, 5);
            Manager->InLutConvCorrKeyerModeHasChanged(xSET_LUT_CORR_SOURCE_Desc, T_VAR_EVT_SRC(), In, 1);
        });
        QCOMPARE(Errors.size(), 2);
        // Only the start and the end of the message are compared, so moving code in the manager
        // does not break the test.
        QVERIFY2(Errors.at(0).startsWith("HDR/HDR_ClassInputHdrLutManager LutSourceHasChanged() Line "),
                 qPrintable(Errors.at(0)));
        QVERIFY(Errors.at(0).endsWith(" Unknown variable trigger: xSIG_COLOR_SPACE"));
        QVERIFY(Errors.at(1).startsWith("HDR/HDR_ClassInputHdrLutManager InLutConvCorrKeyerModeHasChanged() Line "));
        QVERIFY(Errors.at(1).endsWith(" Unknown variable trigger: xSET_LUT_CORR_SOURCE"));
        QCOMPARE(Record().corrSlotRequested, 0);
        QVERIFY(!Record().corrFromLibrary);
    }

    // A correction slot turning valid re-decides exactly the inputs that ask for it.
    void validityChange()
    {
        // Inputs 2 and 6 ask for correction slot 5 and the usual input for slot 6. Neither slot is
        // valid yet, so the two inputs checked below report status 2.
        for (int Input : {2, 6})
        {
            Write(xIN_PLUG_AVAILABLE_Desc, true, Input);
            Write(xSET_LUT_CORR_MODE_Desc, 1, Input);
            Write(xSET_LUT_CORR_SOURCE_Desc, 5, Input);
        }
        Write(xSET_LUT_CORR_MODE_Desc, 1, In);
        Write(xSET_LUT_CORR_SOURCE_Desc, 6, In);
        Deliver();
        QCOMPARE(Signed(xSET_LUT_CORR_STATUS_INFO_Desc, 2), 2);
        QCOMPARE(Signed(xSET_LUT_CORR_STATUS_INFO_Desc, In), 2);
        // The colour space is written before the valid flag, so the slot is complete when its
        // change is handled.
        Write(xLUT_CORR_COLORSPACE_Desc, 0, 5);
        Write(xLUT_CORR_IS_VALID_Desc, true, 5);
        QSignalSpy Corr(Manager.get(), &BASE::SIGNAL_LutCorrIsUsedHasChanged);
        Deliver();
        QCOMPARE(Signed(xSET_LUT_CORR_STATUS_INFO_Desc, 2), 1);
        QCOMPARE(Signed(xSET_LUT_CORR_STATUS_INFO_Desc, 6), 1);
        QCOMPARE(Signed(xSET_LUT_CORR_STATUS_INFO_Desc, In), 2);
        QVERIFY(SetBits(xSET_LUT_CORR_SOURCE_VALIDITY_Desc, 2).contains(5));
        // One take and one release for each of the inputs 2 and 6, so the use count of slot 5 ends
        // where it began. The input asking for slot 6 sends nothing, which shows that it was not
        // decided again.
        QCOMPARE(Uses(Corr), (USES{{5, true}, {5, false}, {5, true}, {5, false}}));
        // Puts back just the two extra inputs, index by index, leaving the other inputs as they
        // are.
        for (int Input : {2, 6})
            for (CLASS_VARS *Var : {static_cast<CLASS_VARS *>(xIN_PLUG_AVAILABLE_Desc),
                                    static_cast<CLASS_VARS *>(xSET_LUT_CORR_STATUS_INFO_Desc)})
                Var->LinearResetIndex(Mem, Input);
    }

    // The BBC settings matter for a conversion between SDR and HLG with a forced configuration.
    // HLG into HLG is left alone, and so is an automatic input even with HLG processing.
    void bbcSettings_data()
    {
        QTest::addColumn<int>("cfg");
        QTest::addColumn<int>("procMode");
        QTest::addColumn<bool>("decides");
        QTest::newRow("hlg input into hlg") << 3 << 3 << false;
        QTest::newRow("hlg input into sdr") << 3 << 1 << true;
        QTest::newRow("sdr input into hlg") << 1 << 3 << true;
        QTest::newRow("auto input into hlg") << 0 << 3 << false;
    }
    void bbcSettings()
    {
        QFETCH(int, cfg);
        QFETCH(int, procMode);
        QFETCH(bool, decides);
        Write(xIN_PLUG_HDR_CFG_Desc, cfg, In);
        Write(xINT_PROC_HDR_STATUS_MODE_Desc, procMode);
        // The correction request serves as a probe: slot 8 is not valid, but with a correction
        // requested a decision sends use signals, so counting them tells whether one took place.
        Write(xSET_LUT_CORR_MODE_Desc, 1, In);
        Write(xSET_LUT_CORR_SOURCE_Desc, 8, In);
        Deliver();
        QSignalSpy Corr(Manager.get(), &BASE::SIGNAL_LutCorrIsUsedHasChanged);
        Write(xIN_PLUG_HDR_BBC_REFERENCE_Desc, 1, In);
        Deliver();
        // Only the presence of signals is compared, not their number, because the question is
        // whether the decision ran at all.
        QCOMPARE(Corr.count() > 0, decides);
    }
};

DRX_TEST(TestInputDecision)
#include "tst_input_decision.moc"
