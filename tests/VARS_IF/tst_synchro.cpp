/*
 * Declares boolean variables through STARTUP_TEST_VARS, runs VarCommandAfterSync() once and counts
 * the items that turned true. The declarations come first, since they decide which requests can be
 * seen. The counts are compared with the product of each variable's dimensions, so a single missed
 * output or slice fails the test.
 */
#include "drxtest.h"

#include "../startup/startup_vars.h"

#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"

// The requests that end the start-up synchronisation.
class TestSynchro : public QObject
{
    Q_OBJECT

    static int TrueItems(CLASS_VARS *Var)
    {
        // toBool() adds 0 or 1 over the linear index, so the count needs no knowledge of the
        // dimensions.
        int Count = 0;
        for (int Item = 0; Item < Var->GetItemCount(); ++Item)
            Count += Var->LinearGet(VAR_EVT_SRC_INTERNAL, Item, QString()).toBool();
        return Count;
    }

private slots:
    // Every output and every slice of each output gets its update request.
    void updatesOfEveryOutputAndSlice()
    {
        STARTUP_TEST_VARS Vars;
        CLASS_VARS *SliceAoi = Vars.Bool(xOUT_SLICE_AOI_UPDATE_Desc, "xOUT_SLICE_AOI_UPDATE", {3, 4});
        CLASS_VARS *Slice = Vars.Bool(xOUT_SLICE_UPDATE_Desc, "xOUT_SLICE_UPDATE", {3});
        CLASS_VARS *Screen = Vars.Bool(xOUT_AOI_SCREEN_UPDATE_Desc, "xOUT_AOI_SCREEN_UPDATE", {3});
        CLASS_VARS *Recall = Vars.Bool(xPRECONFIG_RECALL_Desc, "xPRECONFIG_RECALL");
        CLASS_VARS *Refresh = Vars.Bool(xTEMP_REFRESH_Desc, "xTEMP_REFRESH");
        CLASS_SIGNAL_SYNCHRO_MOC_FINISH Synchro;
        Synchro.VarCommandAfterSync();
        // Three outputs by four slices: 3 x 4 = 12 items.
        QCOMPARE(TrueItems(SliceAoi), 12);
        QCOMPARE(TrueItems(Slice), 3);
        QCOMPARE(TrueItems(Screen), 3);
        QCOMPARE(TrueItems(Recall), 1);
        QCOMPARE(TrueItems(Refresh), 1);
    }

    // Without the slice switches, the outputs come from the slice updates.
    void outputsWithoutSliceSwitches()
    {
        STARTUP_TEST_VARS Vars;
        CLASS_VARS *Slice = Vars.Bool(xOUT_SLICE_UPDATE_Desc, "xOUT_SLICE_UPDATE", {2});
        CLASS_VARS *Screen = Vars.Bool(xOUT_AOI_SCREEN_UPDATE_Desc, "xOUT_AOI_SCREEN_UPDATE", {2});
        // xOUT_SLICE_AOI_UPDATE is left undeclared here; both remaining variables must still be
        // filled, two items each.
        CLASS_SIGNAL_SYNCHRO_MOC_FINISH Synchro;
        Synchro.VarCommandAfterSync();
        QCOMPARE(TrueItems(Slice), 2);
        QCOMPARE(TrueItems(Screen), 2);
    }
};

DRX_TEST(TestSynchro)
#include "tst_synchro.moc"
