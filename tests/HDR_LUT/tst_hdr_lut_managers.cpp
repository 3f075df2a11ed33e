/*
 * Drives the owner of the input, output and still HDR LUT managers through catalogue variables,
 * direct calls and signals, then reads the resulting status variables, use counts and timer.
 * Direct calls take effect before they return, whereas variable changes and manager signals are
 * queued and need Deliver() before their result can be read. Each test gets a new owner object
 * built on freshly reset variables, since the variables themselves live on from test to test.
 */
#include "drxtest.h"
#include "hdr_fixture.h"

#include "HDR/HDR_ClassHdrLutManagers.h"
#include "HDR/HDR_ClassInputHdrLutManager.h"
#include "HDR/HDR_ClassOutputHdrLutManager.h"
#include "HDR/HDR_ClassStillHdrLutManager.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QCoreApplication>
#include <memory>

using namespace HdrTest;

namespace
{
QStringList const Mem{"MEM"};

// A variable that a test changes, directly or through the managers, has to be listed here or reset
// by the test itself, or its value leaks into the next test. colourSpaceChange() does the latter
// for the conversion status info.
QList<CLASS_VARS *> Touched()
{
    return {xINT_PROC_HDR_CFG_Desc,         xINT_PROC_HDR_ENABLE_Desc,
            xINT_PROC_HDR_CFG_SUPPORT_Desc, xINT_PROC_HDR_NIT_LEVEL_Desc,
            xINT_PROC_COLORSPACE_Desc,      xINT_PROC_HDR_STATUS_MODE_Desc,
            xINT_PROC_HDR_NIT_SUPPORT_Desc, xINT_PROC_HDR_STATUS_NIT_LEVEL_Desc,
            xLUT_CONV_IS_USED_Desc,         xLUT_CORR_IS_USED_Desc,
            xLUT_KEYER_IS_USED_Desc,        xIN_PLUG_AVAILABLE_Desc,
            xIN_PLUG_HDR_CFG_Desc,          xSIG_DYNAMIC_RANGE_TYPE_Desc,
            xIN_PLUG_HDR_STATUS_MODE_Desc,  nIN_PLUG_LUT_OUT_COLORSPACE_Desc,
            xIN_PLUG_LUT_CONV_MODE_Desc,    xIN_PLUG_LUT_CONV_SOURCE_Desc,
            xLUT_CONV_IS_VALID_Desc,        xLUT_CONV_IN_COLORSPACE_Desc,
            xLUT_CONV_OUT_COLORSPACE_Desc,  xLUT_CONV_IN_HDR_TYPE_Desc,
            xLUT_CONV_OUT_HDR_TYPE_Desc,    xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc,
            xSIG_COLOR_SPACE_Desc};
}

int Signed(CLASS_VARS_SIGNED<int> *Var, int Index = 0)
{
    return Var->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Index);
}

// Gives the indexes of the set bits in ascending order, so the result can be compared directly
// with Range() or a literal list.
QList<int> SetBits(CLASS_VARS_BOOL_ARRAY *Var, int Index = 0)
{
    QBitArray Bits;
    Var->LinearGetBoolArray(VAR_EVT_SRC_INTERNAL, Index, Bits);
    QList<int> Result;
    for (int n = 0; n < Bits.size(); ++n)
        if (Bits.testBit(n))
            Result << n;
    return Result;
}

// Both ends are included: Range(1, 23) holds 23 values. The list is empty when First is greater
// than Last.
QList<int> Range(int First, int Last)
{
    QList<int> Result;
    for (int n = First; n <= Last; ++n)
        Result << n;
    return Result;
}

// Handling one queued change can queue another, for example a new validity that leads to a new
// decision, hence several rounds. Only posted events are sent; the event loop does not run, so a
// test does not wait for the update timer.
void Deliver()
{
    for (int Round = 0; Round < 4; ++Round)
        QCoreApplication::sendPostedEvents();
}

// Bit n stands for mode n, and the array has four bits, so Modes may hold only 0 to 3.
void SetSupport(QList<int> const &Modes)
{
    QBitArray Bits(4);
    for (int Mode : Modes)
        Bits.setBit(Mode);
    Write(xINT_PROC_HDR_CFG_SUPPORT_Desc, QVariant::fromValue(Bits));
}
} // namespace

// The processing HDR state, the use counts and the update timer of the owner
// of the HDR LUT managers.
class TestHdrLutManagers : public QObject
{
    Q_OBJECT
    std::unique_ptr<LUT::CLASS_HDR_LUT_MANAGERS> Managers;

    // A failing QCOMPARE returns from this helper only; the calling test is marked as failed but
    // carries on.
    void Status(int Mode, int Nit, QList<int> const &Support)
    {
        QCOMPARE(Signed(xINT_PROC_HDR_STATUS_MODE_Desc), Mode);
        QCOMPARE(Signed(xINT_PROC_HDR_STATUS_NIT_LEVEL_Desc), Nit);
        QCOMPARE(SetBits(xINT_PROC_HDR_NIT_SUPPORT_Desc), Support);
    }

private slots:
    void initTestCase() { BuildCatalogue(); }

    void init()
    {
        for (CLASS_VARS *Var : Touched())
            Var->ResetVar(Mem);
        // Mode 0 is left out, so by default a request for it falls back to mode 1.
        SetSupport({1, 2, 3});
        // Delivered before the object exists, so the reset notifications do not reach the new
        // managers.
        Deliver();
        Managers.reset(new LUT::CLASS_HDR_LUT_MANAGERS(nullptr));
    }
    void cleanup()
    {
        // The object goes first: Qt drops events still queued for a destroyed receiver, so the
        // delivery after it cannot wake the old managers.
        Managers.reset();
        Deliver();
    }

    void construction()
    {
        QVERIFY(Managers->GetInputManager() != nullptr);
        // The three managers are children of the owner object, which therefore deletes them; the
        // tests must not.
        QCOMPARE(Managers->GetInputManager()->parent(), Managers.get());
        QCOMPARE(Managers->GetOutputManager()->parent(), Managers.get());
        QCOMPARE(Managers->GetStillManager()->parent(), Managers.get());
        QCOMPARE(Managers->GetOutputManager()->GetManagerType(),
                 LUT::CLASS_ABSTRACT_HDR_LUT_MANAGER::HDR_OUTPUT_MANAGER);
        QCOMPARE(Managers->GetStillManager()->GetManagerType(), LUT::CLASS_ABSTRACT_HDR_LUT_MANAGER::HDR_STILL_MANAGER);
        QTimer const &Timer = Managers->GetUpdateTimer();
        QCOMPARE(Timer.objectName(), QString("TIMER_LUT_MANAGER"));
        QCOMPARE(Timer.interval(), 250);
        QVERIFY(Timer.isSingleShot());
        // The timer already runs after construction, without any request for an update.
        QVERIFY(Timer.isActive());
        QCOMPARE(Timer.parent(), Managers.get());
        for (int Kind = 0; Kind < 3; ++Kind)
            QCOMPARE(Managers->GetUseCount(Kind, 0), 0);
        QCOMPARE(Managers->GetUseCount(0, 199), 0);
        QCOMPARE(Managers->GetUseCount(2, 99), 0);
        // The keyer library has 100 slots, numbered 0 to 99, and a number outside gives -1. The
        // other two kinds go up to 199.
        QCOMPARE(Managers->GetUseCount(2, 100), -1);
    }

    // The status comes from the recalled requests as soon as the object exists.
    void constructionPublishes()
    {
        // The object from init() is removed first, so the requests below are stored while nobody
        // is listening. The status is then read without Deliver(), which shows that the
        // constructor itself computes it.
        Managers.reset();
        Write(xINT_PROC_HDR_CFG_Desc, 2);
        Write(xINT_PROC_HDR_NIT_LEVEL_Desc, 17);
        Managers.reset(new LUT::CLASS_HDR_LUT_MANAGERS(nullptr));
        Status(2, 17, Range(1, 23));
    }

    void processingState_data()
    {
        QTest::addColumn<bool>("enable");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("requestedNit");
        QTest::addColumn<QList<int>>("support");
        QTest::addColumn<int>("statusMode");
        QTest::addColumn<int>("statusNit");
        QTest::addColumn<QList<int>>("nitSupport");
        QList<int> const Hdr10 = Range(1, 23);
        QList<int> const All{1, 2, 3};
        // Disabling wins over a valid HDR10 request: the status is mode 1 with nit level 1 and no
        // supported levels.
        QTest::newRow("disabled") << false << 2 << 17 << All << 1 << 1 << QList<int>{};
        QTest::newRow("hdr10 at 4000") << true << 2 << 17 << All << 2 << 17 << Hdr10;
        QTest::newRow("hdr10 at 100") << true << 2 << 1 << All << 2 << 1 << Hdr10;
        // Mode 2 is missing from the support list, so the result is the same as for a disabled
        // state.
        QTest::newRow("hdr10 unsupported") << true << 2 << 17 << QList<int>{1, 3} << 1 << 1 << QList<int>{};
        // Mode 3 has a fixed nit level of 10, whatever level is requested, and offers none to
        // choose from.
        QTest::newRow("hlg") << true << 3 << 17 << All << 3 << 10 << QList<int>{};
        QTest::newRow("sdr") << true << 1 << 17 << All << 1 << 1 << QList<int>{};
        QTest::newRow("auto without support") << true << 0 << 5 << All << 1 << 1 << QList<int>{};
        // Mode 9 lies beyond the four support bits and must be treated as unsupported, not read
        // out of range.
        QTest::newRow("mode outside the support") << true << 9 << 5 << All << 1 << 1 << QList<int>{};
    }
    void processingState()
    {
        QFETCH(bool, enable);
        QFETCH(int, mode);
        QFETCH(int, requestedNit);
        QFETCH(QList<int>, support);
        QFETCH(int, statusMode);
        QFETCH(int, statusNit);
        QFETCH(QList<int>, nitSupport);
        SetSupport(support);
        Write(xINT_PROC_HDR_NIT_LEVEL_Desc, requestedNit);
        // The mode is passed directly and the configuration variable stays untouched. Nothing is
        // delivered before the status is read, because a queued change would compute it again from
        // the stored requests instead of the row's values.
        QStringList const Errors = HdrTest::Errors([&] { Managers->ChangeProcHdrMode(enable, mode); });
        Status(statusMode, statusNit, nitSupport);
        QCOMPARE(Errors, QStringList());
    }

    void autoModeSupported()
    {
        // With bit 0 set, mode 0 passes the support check and reaches the nit computation, which
        // reports one error. The status still ends at mode 1, as in the "auto without support"
        // row, which reports none.
        SetSupport({0, 1, 2, 3});
        Write(xINT_PROC_HDR_NIT_LEVEL_Desc, 17);
        QStringList const Errors = HdrTest::Errors([&] { Managers->ChangeProcHdrMode(true, 0); });
        Status(1, 1, {});
        QCOMPARE(Errors.size(), 1);
        QVERIFY2(Errors.first().startsWith("HDR/HDR_ClassHdrLutManagers ComputeProcNitSupported() Line "),
                 qPrintable(Errors.first()));
        QVERIFY(Errors.first().endsWith(" Not supported DYNAMIC_RANGE_CFG : 0"));
    }

    // Through the variables: each change starts again from the stored requests.
    void requestsOverTheVariables()
    {
        Write(xINT_PROC_HDR_NIT_LEVEL_Desc, 17);
        Write(xINT_PROC_HDR_CFG_Desc, 2);
        Deliver();
        Status(2, 17, Range(1, 23));
        // Disabling changes the status but keeps the requests, so enabling again brings back mode
        // 2 at level 17 without writing either of them.
        Write(xINT_PROC_HDR_ENABLE_Desc, false);
        Deliver();
        Status(1, 1, {});
        Write(xINT_PROC_HDR_ENABLE_Desc, true);
        Deliver();
        Status(2, 17, Range(1, 23));
        Write(xINT_PROC_HDR_NIT_LEVEL_Desc, 12);
        Deliver();
        Status(2, 12, Range(1, 23));
        Write(xINT_PROC_HDR_CFG_Desc, 3);
        Deliver();
        Status(3, 10, {});
        // HLG selects no nit level.
        Write(xINT_PROC_HDR_NIT_LEVEL_Desc, 5);
        Deliver();
        Status(3, 10, {});
        // The 5 requested during mode 3 was stored although it had no effect then; it becomes the
        // status level now.
        Write(xINT_PROC_HDR_CFG_Desc, 2);
        Deliver();
        Status(2, 5, Range(1, 23));
    }

    void useCounting_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("lut");
        // 199 and 99 are the last slots of their libraries.
        QTest::newRow("conversion 5") << 0 << 5;
        QTest::newRow("correction 199") << 1 << 199;
        QTest::newRow("keyer 99") << 2 << 99;
    }
    void useCounting()
    {
        QFETCH(int, kind);
        QFETCH(int, lut);
        // The index is the kind used by GetUseCount(): 0 conversion, 1 correction, 2 keyer.
        CLASS_VARS_BOOL *const Flags[] = {xLUT_CONV_IS_USED_Desc, xLUT_CORR_IS_USED_Desc, xLUT_KEYER_IS_USED_Desc};
        auto const Use = [&](bool Used) {
            if (kind == 0)
                Managers->LutConvIsUsedHasChanged(lut, Used);
            else if (kind == 1)
                Managers->LutCorrIsUsedHasChanged(lut, Used);
            else
                Managers->LutKeyerIsUsedHasChanged(lut, Used);
            return qMakePair(Managers->GetUseCount(kind, lut), Flags[kind]->LinearGetBool(VAR_EVT_SRC_INTERNAL, lut));
        };
        // The alias keeps the comma of the template arguments out of QCOMPARE, where the
        // preprocessor would take it for an argument separator.
        typedef QPair<int, bool> STATE;
        // Two users and three releases: the count goes 1, 2, 1, 0, 0. The flag stays true until
        // the last user leaves, and a surplus release does not push the count below zero.
        QCOMPARE(Use(true), STATE(1, true));
        QCOMPARE(Use(true), STATE(2, true));
        QCOMPARE(Use(false), STATE(1, true));
        QCOMPARE(Use(false), STATE(0, false));
        QCOMPARE(Use(false), STATE(0, false));
        QCOMPARE(Managers->GetUseCount(kind, lut - 1), 0);
    }

    void useOutsideTheLibrary()
    {
        QStringList const Errors = HdrTest::Errors([&] {
            Managers->LutKeyerIsUsedHasChanged(100, true);
            Managers->LutConvIsUsedHasChanged(-1, true);
            Managers->LutCorrIsUsedHasChanged(200, false);
        });
        // One error for each call, releasing included: 100 is one past the keyers, -1 is below the
        // range and 200 is one past the corrections.
        QCOMPARE(Errors.size(), 3);
        QVERIFY2(Errors.at(0).startsWith("HDR/HDR_ClassHdrLutManagers LutKeyerIsUsedHasChanged() Line "),
                 qPrintable(Errors.at(0)));
        QVERIFY(Errors.at(0).endsWith(" LUT number out of the library: 100"));
        QVERIFY(Errors.at(1).endsWith(" LUT number out of the library: -1"));
        QCOMPARE(Managers->GetUseCount(2, 99), 0);
    }

    // The managers' use signals reach the counts, queued.
    void useSignals()
    {
        LUT::CLASS_INPUT_HDR_LUT_MANAGER *Input = Managers->GetInputManager();
        emit Input->SIGNAL_LutCorrIsUsedHasChanged(7, true);
        // Still 0 right after the signal, which proves that the connection is queued.
        QCOMPARE(Managers->GetUseCount(1, 7), 0);
        Deliver();
        QCOMPARE(Managers->GetUseCount(1, 7), 1);
        QVERIFY(xLUT_CORR_IS_USED_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, 7));
    }

    void updateTimer()
    {
        QTimer &Timer = const_cast<QTimer &>(Managers->GetUpdateTimer());
        int const Id = Timer.timerId();
        Managers->LauchUpdate();
        // Restarting a QTimer gives it a new id, so an equal id means that a request during the
        // wait does not extend the 250 ms.
        QCOMPARE(Timer.timerId(), Id);
        Timer.stop();
        // With the timer stopped, the same kind of request starts it again, but only once the
        // queued signal is delivered.
        emit Managers->GetInputManager()->SIGNAL_NeedUpdate();
        QVERIFY(!Timer.isActive());
        Deliver();
        QVERIFY(Timer.isActive());
        Timer.stop();
    }

    // A mode change re-derives the HDR status of "AUTO" inputs only, and decides every input.
    void modeChangeWalksTheInputs()
    {
        for (int Input : {0, 1})
        {
            Write(xIN_PLUG_AVAILABLE_Desc, true, Input);
            Write(xSIG_DYNAMIC_RANGE_TYPE_Desc, 2, Input);
        }
        // Input 1 has a forced HDR configuration, while input 0 keeps the reset one and follows
        // its signal.
        Write(xIN_PLUG_HDR_CFG_Desc, 2, 1);
        Deliver();
        Write(xIN_PLUG_HDR_STATUS_MODE_Desc, 1, 0);
        Write(xIN_PLUG_HDR_STATUS_MODE_Desc, 1, 1);
        // 9 is a marker: an input that gets a decision has it overwritten with 0. Input 2 was not
        // made available, so its 9 has to survive.
        for (int Input : {0, 1, 2})
            Write(nIN_PLUG_LUT_OUT_COLORSPACE_Desc, 9, Input);
        // Drops the notifications caused by the writes above, so that the direct call below is the
        // only thing that can change the statuses.
        QCoreApplication::removePostedEvents(Managers->GetInputManager());
        Managers->ChangeProcHdrMode(true, 2);
        QCOMPARE(Signed(xIN_PLUG_HDR_STATUS_MODE_Desc, 0), 3);
        // Configuration 2 would give another status if it were derived again, so the 1 written
        // above shows that the forced input was skipped.
        QCOMPARE(Signed(xIN_PLUG_HDR_STATUS_MODE_Desc, 1), 1);
        QCOMPARE(Signed(nIN_PLUG_LUT_OUT_COLORSPACE_Desc, 0), 0);
        QCOMPARE(Signed(nIN_PLUG_LUT_OUT_COLORSPACE_Desc, 1), 0);
        QCOMPARE(Signed(nIN_PLUG_LUT_OUT_COLORSPACE_Desc, 2), 9);
    }

    // A colour-space change recomputes the conversion validities, then the decisions.
    void colourSpaceChange()
    {
        Write(xIN_PLUG_AVAILABLE_Desc, true, 0);
        Write(xLUT_CONV_IN_COLORSPACE_Desc, 0, 3);
        Write(xLUT_CONV_OUT_COLORSPACE_Desc, 4, 3);
        Write(xLUT_CONV_IN_HDR_TYPE_Desc, 1, 3);
        Write(xLUT_CONV_OUT_HDR_TYPE_Desc, 1, 3);
        Write(xLUT_CONV_IS_VALID_Desc, true, 3);
        // Input 0 asks for conversion LUT 3 with the mode switched on. The LUT's output colour
        // space is 4, which does not suit the processing colour space yet, so the status info is 3
        // and bit 3 of the validity is clear.
        Write(xIN_PLUG_LUT_CONV_SOURCE_Desc, 3, 0);
        Write(xIN_PLUG_LUT_CONV_MODE_Desc, 1, 0);
        Deliver();
        QCOMPARE(Signed(xIN_PLUG_LUT_CONV_STATUS_INFO_Desc, 0), 3);
        QVERIFY(!SetBits(xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc, 0).contains(3));
        // Processing colour space 1 matches the LUT's 4. The validity has to be renewed before the
        // decision, otherwise the decision would still see LUT 3 as unusable.
        Write(xINT_PROC_COLORSPACE_Desc, 1);
        Deliver();
        QVERIFY(SetBits(xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc, 0).contains(3));
        QCOMPARE(Signed(xIN_PLUG_LUT_CONV_STATUS_INFO_Desc, 0), 1);
        // Applying the LUT also registers its use, through the queued use signal.
        QCOMPARE(Managers->GetUseCount(0, 3), 1);
        QVERIFY(xLUT_CONV_IS_USED_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, 3));
        xIN_PLUG_LUT_CONV_STATUS_INFO_Desc->ResetVar(Mem);
    }

    void startupDerivesTheStatus()
    {
        Write(xSIG_DYNAMIC_RANGE_TYPE_Desc, 1, 5);
        Write(xSIG_DYNAMIC_RANGE_TYPE_Desc, 2, 6);
        Write(xIN_PLUG_HDR_CFG_Desc, 3, 7);
        // Without the queued notifications, only StartupInit() can derive the statuses checked
        // below.
        QCoreApplication::removePostedEvents(Managers->GetInputManager());
        Managers->StartupInit();
        // Signal type 1 gives status 2 and type 2 gives 3; a forced configuration 3 is taken as it
        // is, and the untouched input 8 gets 1. None of these inputs was made available, so the
        // start-up does not depend on that.
        QCOMPARE(Signed(xIN_PLUG_HDR_STATUS_MODE_Desc, 5), 2);
        QCOMPARE(Signed(xIN_PLUG_HDR_STATUS_MODE_Desc, 6), 3);
        QCOMPARE(Signed(xIN_PLUG_HDR_STATUS_MODE_Desc, 7), 3);
        QCOMPARE(Signed(xIN_PLUG_HDR_STATUS_MODE_Desc, 8), 1);
    }
};

DRX_TEST(TestHdrLutManagers)
#include "tst_hdr_lut_managers.moc"
