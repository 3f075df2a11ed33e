/*
 * Runs the real owner of the HDR LUT managers over the real catalogue and checks that it passes
 * work on to its output and still managers. Each test starts from reset variables and a fresh
 * owner, sets up displays, configurations or library LUTs by writing catalogue variables, then
 * either calls the owner directly or delivers the queued notifications. Results are read back from
 * status variables, except the use count, which is asked of the owner.
 */
#include "decision_helpers.h"
#include "drxtest.h"
#include "hdr_fixture.h"

#include "HDR/HDR_ClassHdrLutManagers.h"
#include "HDR/HDR_ClassOutputHdrLutManager.h"
#include "HDR/HDR_ClassStillHdrLutManager.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QCoreApplication>
#include <memory>

using namespace HdrTest;
using namespace DecisionTest;

namespace
{
QStringList const Mem{"MEM"};

// Catalogue state outlives a test, so what a test writes has to be listed here for init() to
// restore it, or be reset by the test itself.
QList<CLASS_VARS *> Touched()
{
    return {xINT_PROC_HDR_CFG_Desc,
            xINT_PROC_HDR_CFG_SUPPORT_Desc,
            xINT_PROC_HDR_STATUS_MODE_Desc,
            xINT_PROC_COLORSPACE_Desc,
            xOUT_PLUG_AVAILABLE_Desc,
            xOUT_HDR_CFG_Desc,
            xOUT_HDR_STATUS_MODE_Desc,
            xOUT_PLUG_HDR_TYPE_DISPLAY_SUPPORT_Desc,
            xOUT_LUT_CONV_MODE_Desc,
            xOUT_LUT_CONV_SOURCE_Desc,
            xSTILL_SLOT_STATUS_AVAILABLE_Desc,
            xSTILL_SLOT_HDR_CFG_Desc,
            xSTILL_SLOT_HDR_STATUS_MODE_Desc,
            nOUT_LUT_IN_COLORSPACE_Desc,
            nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc,
            xLUT_CONV_IS_VALID_Desc,
            xLUT_CONV_IS_USED_Desc,
            xLUT_CONV_IN_COLORSPACE_Desc,
            xLUT_CONV_OUT_COLORSPACE_Desc,
            xLUT_CONV_IN_HDR_TYPE_Desc,
            xLUT_CONV_OUT_HDR_TYPE_Desc,
            xOUT_PLUG_SIG_COLORSPACE_STATUS_Desc};
}

// Runs the queued handlers on the calling thread without entering an event loop, so their results
// can be compared as soon as it returns.
void Deliver()
{
    for (int Round = 0; Round < 4; ++Round)
        QCoreApplication::sendPostedEvents();
}

// Types lists the HDR types to flag among four; an empty list describes a display that supports
// none of them.
void SetDisplay(int Output, QList<int> const &Types)
{
    xOUT_PLUG_HDR_TYPE_DISPLAY_SUPPORT_Desc->LinearSetBoolArray(Mem, Bits(4, Types), Output);
}
} // namespace

// The owner of the HDR LUT managers drives the output and still managers.
class TestOwnerOutputsStills : public QObject
{
    Q_OBJECT
    std::unique_ptr<LUT::CLASS_HDR_LUT_MANAGERS> Managers;

private slots:
    void initTestCase() { BuildCatalogue(); }

    // The catalogue is brought to its start state and its notifications are flushed before the
    // owner is built, so the setup is not mistaken for changes made by the test.
    void init()
    {
        for (CLASS_VARS *Var : Touched())
            Var->ResetVar(Mem);
        for (int Output = 0; Output < 24; ++Output)
            SetDisplay(Output, {});
        Write(xINT_PROC_HDR_CFG_SUPPORT_Desc, QVariant::fromValue(Bits(4, {1, 2, 3})));
        Deliver();
        Managers.reset(new LUT::CLASS_HDR_LUT_MANAGERS(nullptr));
    }
    void cleanup()
    {
        // The owner goes first, so the flush that follows cannot run its handlers on a half torn
        // down test.
        Managers.reset();
        Deliver();
    }

    // At the thread's start every output and still slot derives its status mode.
    void startupDerivesTheStatus()
    {
        // Output 2 stays on "AUTO" and has to follow its display, while output 4 and still slots 9
        // and 40 have forced modes.
        SetDisplay(2, {1});
        Write(xOUT_HDR_CFG_Desc, 3, 4);
        Write(xSTILL_SLOT_HDR_CFG_Desc, 2, 9);
        Write(xSTILL_SLOT_HDR_CFG_Desc, 3, 40);
        // With the queued notifications removed, the statuses below can come only from
        // StartupInit().
        QCoreApplication::removePostedEvents(Managers->GetOutputManager());
        QCoreApplication::removePostedEvents(Managers->GetStillManager());
        Managers->StartupInit();
        // The status mode is one above the display's type: type 1 gives mode 2. Output 3, with no
        // supported type, falls back to 1.
        QCOMPARE(Signed(xOUT_HDR_STATUS_MODE_Desc, 2), 2);
        QCOMPARE(Signed(xOUT_HDR_STATUS_MODE_Desc, 3), 1);
        QCOMPARE(Signed(xOUT_HDR_STATUS_MODE_Desc, 4), 3);
        QCOMPARE(Signed(xSTILL_SLOT_HDR_STATUS_MODE_Desc, 9), 2);
        QCOMPARE(Signed(xSTILL_SLOT_HDR_STATUS_MODE_Desc, 40), 3);
        QCOMPARE(Signed(xSTILL_SLOT_HDR_STATUS_MODE_Desc, 0), 1);
    }

    // A processing mode change: "AUTO" outputs follow the display again, every
    // available output and still slot is evaluated.
    void modeChangeWalksOutputsAndStills()
    {
        for (int Output : {0, 1})
        {
            Write(xOUT_PLUG_AVAILABLE_Desc, true, Output);
            SetDisplay(Output, {0, 2});
        }
        Write(xOUT_HDR_CFG_Desc, 1, 1);
        Write(xSTILL_SLOT_STATUS_AVAILABLE_Desc, true, 5);
        // Delivered before the markers are written, since an evaluation caused by this setup would
        // overwrite them.
        Deliver();
        // The 9 is a marker: it survives only where no evaluation takes place. Output 2 and still
        // slot 6 are left unavailable to show that.
        for (int Output : {0, 1, 2})
            Write(nOUT_LUT_IN_COLORSPACE_Desc, 9, Output);
        Write(nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc, 9, 5);
        Write(nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc, 9, 6);
        QCoreApplication::removePostedEvents(Managers->GetOutputManager());
        QCoreApplication::removePostedEvents(Managers->GetStillManager());
        Managers->ChangeProcHdrMode(true, 3);
        // Output 0 on "AUTO" picks type 2 from {0, 2}, hence mode 3; output 1 is forced to 1 and
        // keeps it.
        QCOMPARE(Signed(xOUT_HDR_STATUS_MODE_Desc, 0), 3);
        QCOMPARE(Signed(xOUT_HDR_STATUS_MODE_Desc, 1), 1);
        QCOMPARE(Signed(nOUT_LUT_IN_COLORSPACE_Desc, 0), 0);
        QCOMPARE(Signed(nOUT_LUT_IN_COLORSPACE_Desc, 1), 0);
        QCOMPARE(Signed(nOUT_LUT_IN_COLORSPACE_Desc, 2), 9);
        QCOMPARE(Signed(nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc, 5), 0);
        QCOMPARE(Signed(nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc, 6), 9);
    }

    // The output manager's references reach the library's use flags; a
    // colour-space change re-evaluates the outputs after their validities.
    void outputUsesAreCounted()
    {
        Write(xOUT_PLUG_AVAILABLE_Desc, true, 3);
        Write(xOUT_PLUG_SIG_COLORSPACE_STATUS_Desc, 28, 3);
        // LUT 6 goes from colour space 4 to 4, which does not fit the processing colour space
        // until that is set to 1.
        Write(xLUT_CONV_IN_COLORSPACE_Desc, 4, 6);
        Write(xLUT_CONV_OUT_COLORSPACE_Desc, 4, 6);
        Write(xLUT_CONV_IN_HDR_TYPE_Desc, 1, 6);
        Write(xLUT_CONV_OUT_HDR_TYPE_Desc, 1, 6);
        Write(xLUT_CONV_IS_VALID_Desc, true, 6);
        Write(xOUT_LUT_CONV_SOURCE_Desc, 6, 3);
        Write(xOUT_LUT_CONV_MODE_Desc, 1, 3);
        Deliver();
        QCOMPARE(Signed(xOUT_LUT_CONV_STATUS_INFO_Desc, 3), 3);
        QVERIFY(!Boolean(xLUT_CONV_IS_USED_Desc, 6));
        // One write has to update the validity array first and the output's choice second; status
        // 1 and a use count of 1 prove that order.
        Write(xINT_PROC_COLORSPACE_Desc, 1);
        Deliver();
        QVERIFY(SetBits(xOUT_LUT_CONV_SOURCE_VALIDITY_Desc, 3).contains(6));
        QCOMPARE(Signed(xOUT_LUT_CONV_STATUS_INFO_Desc, 3), 1);
        QCOMPARE(Managers->GetUseCount(0, 6), 1);
        QVERIFY(Boolean(xLUT_CONV_IS_USED_Desc, 6));
        Write(xOUT_LUT_CONV_MODE_Desc, 0, 3);
        Deliver();
        QCOMPARE(Managers->GetUseCount(0, 6), 0);
        QVERIFY(!Boolean(xLUT_CONV_IS_USED_Desc, 6));
        // This variable is not in Touched(), so init() would not restore it for a later test.
        xOUT_LUT_CONV_STATUS_INFO_Desc->ResetVar(Mem);
    }
};

DRX_TEST(TestOwnerOutputsStills)
#include "tst_owner_outputs_stills.moc"
