/*
 * Drives a canvas screen manager through repeated refreshes of outputs and compares the published
 * status variables, and the manager's own output entries, with worked-out geometry. Each test lets
 * a manager settle on a prepared state, changes a variable or the model, then refreshes and checks
 * the result. Most tests call the refresh directly, so a change has to be noticed by the refresh
 * itself; one goes through the slice update variable and lets pending handlers run. The variables
 * outlive a single test, so the manager is destroyed and the fixture reset around each case.
 */
#include "canvas_fixture.h"
#include "drxtest.h"

#include "SCREEN/SCREEN_ClassCanvasScreenManager.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QRect>

#include <functional>
#include <memory>
#include <thread>

using namespace CanvasFixture;

namespace
{
typedef CLASS_CANVAS_SCREEN_MANAGER::T_CONFIG_OUTPUT T_OUTPUT;
// Output under test in every case; tests that need a second, independent output use 5.
constexpr int Out = 2;

// A value of a variable: one changed between two refreshes, or one expected.
struct VALUE
{
    // Not owned: it points at a catalogue variable, so the catalogue has to exist before any VALUE
    // is built.
    CLASS_VARS *Var;
    // One index per dimension of the variable: {Out} for an output, {Out, 1} for its slice 1, {0}
    // for a screen.
    std::vector<int> Index;
    int Value;
};
}

// QTest columns look up their type through Qt's meta-type system. The macro specialises a Qt
// template, so it has to stand outside the anonymous namespace, yet after VALUE.
Q_DECLARE_METATYPE(QList<VALUE>)

// Refreshes of an output without a screen that would repeat the last one are
// left out: every change of what a refresh reads, of what it published, or of
// the model between two refreshes must still reach the published status.
class TestCanvasRefresh : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLASS_CANVAS_SCREEN_MANAGER> Manager;

    // A 1920 x 1080 output without a screen, refreshed until a refresh
    // changes nothing.
    void Start(QList<int> const &Outputs = {Out}, QList<VALUE> const &Prepare = {})
    {
        // Configured first, so that the values in Prepare stand on top of the configuration, and
        // both are in place before the manager is constructed.
        for (int Output : Outputs)
            Configure({.Output = Output});
        for (VALUE const &Value : Prepare)
            Set(Value.Var, Value.Index, Value.Value);
        Manager.reset(new CLASS_CANVAS_SCREEN_MANAGER(nullptr));
        ScreenFixture::Settle();
        for (int Output : Outputs)
        {
            // The second refresh brings the output to the state where another one would be a
            // repeat. Without it a test could not tell a change being noticed from a first refresh
            // still settling.
            Manager->UpdateOutput(Output);
            Manager->UpdateOutput(Output);
        }
    }

private slots:
    // The tables of cases name the catalogue's variables.
    void initTestCase() { ScreenFixture::Catalogue(); }
    // QtTest calls this before each data row, not once per test function, so no row inherits
    // variables changed by an earlier one.
    void init()
    {
        // The manager goes before the variables are reset, so that it cannot react to the reset.
        Manager.reset();
        CanvasFixture::Reset();
    }
    void cleanup()
    {
        // Destroyed before settling, so that events still pending are run with no manager left to
        // refresh anything.
        Manager.reset();
        ScreenFixture::Settle();
    }

    // Repeated refreshes change nothing; the first one after a change of one
    // variable publishes its effect, with no queued handler run in between.
    void changeBetweenRefreshes_data()
    {
        // State set before the manager exists; Changes are set after it has settled, and are what
        // the next refresh has to notice.
        QTest::addColumn<QList<VALUE>>("Prepare");
        QTest::addColumn<QList<VALUE>>("Changes");
        // Area covering all slices, in output coordinates. It starts where the leftmost and
        // topmost slice areas start, not necessarily at 0.
        QTest::addColumn<QRect>("OutputAoi");
        // Area within slice 0 itself, without the slice's offset in the output: the "slice mode"
        // row moves slice 0 to 960 and still expects the full 1920 x 1080 here.
        QTest::addColumn<QRect>("Slice0Aoi");
        // Further status values that the two rectangles do not show; an empty list means the
        // rectangles are enough.
        QTest::addColumn<QList<VALUE>>("Published");
        QRect const Full(0, 0, 1920, 1080);
        // Positions and sizes are in thousandths of a percent of the slice: 25000 is 25 %, so left
        // is 480 of 1920 and top 270 of 1080; 50000 gives 960 x 540. The mode comes first because
        // the "area mode" row splits the list there.
        QList<VALUE> const Custom{{xOUT_SLICE_AOI_MODE_Desc, {Out, 0}, 1},
                                  {xOUT_SLICE_AOI_CUSTOM_POS_H_Desc, {Out, 0}, 25000},
                                  {xOUT_SLICE_AOI_CUSTOM_POS_V_Desc, {Out, 0}, 25000},
                                  {xOUT_SLICE_AOI_CUSTOM_WIDTH_H_Desc, {Out, 0}, 50000},
                                  {xOUT_SLICE_AOI_CUSTOM_WIDTH_V_Desc, {Out, 0}, 50000}};
        // Two slices, both with a custom left edge of 50 %. The positions have no effect until the
        // slice mode is 1, which is what the "slice mode" row switches on.
        QList<VALUE> const Centred{{xCONFIGOUTPUT_STATUS_GROUP_Desc, {Out}, 1},
                                   {xOUT_SLICE_CUSTOM_POS_H_Desc, {Out, 0}, 50000},
                                   {xOUT_SLICE_CUSTOM_POS_H_Desc, {Out, 1}, 50000}};
        QTest::newRow("nothing") << QList<VALUE>{} << QList<VALUE>{} << Full << Full
                                 << QList<VALUE>{{xOUT_AOI_STATUS_SLICE_COUNT_Desc, {Out}, 1}};
        // The compensation is a total percentage shared by both sides: 5 % of 1920 is 96, so 48 is
        // cut left and right, leaving 1824; vertically 54 is cut as 27 and 27, leaving 1026.
        QTest::newRow("overscan") << QList<VALUE>{} << QList<VALUE>{{xOUT_SLICE_AOI_OVERSCAN_COMP_Desc, {Out, 0}, 5}}
                                  << QRect(48, 27, 1824, 1026) << QRect(48, 27, 1824, 1026) << QList<VALUE>{};
        QTest::newRow("area mode") << QList<VALUE>{Custom.mid(1)} << QList<VALUE>{Custom.first()}
                                   << QRect(480, 270, 960, 540) << QRect(480, 270, 960, 540) << QList<VALUE>{};
        // A width of 100 % from a left edge of 480 would end at 2400, so it is cut at the slice's
        // edge: 1920 - 480 = 1440. The next row does the same vertically: 1080 - 270 = 810.
        QTest::newRow("area width") << Custom << QList<VALUE>{{xOUT_SLICE_AOI_CUSTOM_WIDTH_H_Desc, {Out, 0}, 100000}}
                                    << QRect(480, 270, 1440, 540) << QRect(480, 270, 1440, 540) << QList<VALUE>{};
        QTest::newRow("area height") << Custom << QList<VALUE>{{xOUT_SLICE_AOI_CUSTOM_WIDTH_V_Desc, {Out, 0}, 100000}}
                                     << QRect(480, 270, 960, 810) << QRect(480, 270, 960, 810) << QList<VALUE>{};
        QTest::newRow("area left") << Custom << QList<VALUE>{{xOUT_SLICE_AOI_CUSTOM_POS_H_Desc, {Out, 0}, 0}}
                                   << QRect(0, 270, 960, 540) << QRect(0, 270, 960, 540) << QList<VALUE>{};
        QTest::newRow("area top") << Custom << QList<VALUE>{{xOUT_SLICE_AOI_CUSTOM_POS_V_Desc, {Out, 0}, 0}}
                                  << QRect(480, 0, 960, 540) << QRect(480, 0, 960, 540) << QList<VALUE>{};
        // The slices lie side by side, so slice 1 starts at 1920 and the output becomes 3840 wide,
        // while slice 0 keeps its own area.
        QTest::newRow("group") << QList<VALUE>{} << QList<VALUE>{{xCONFIGOUTPUT_STATUS_GROUP_Desc, {Out}, 1}}
                               << QRect(0, 0, 3840, 1080) << Full
                               << QList<VALUE>{{xOUT_AOI_STATUS_SLICE_COUNT_Desc, {Out}, 2},
                                               {xOUT_AOI_STATUS_GROUP_Desc, {Out}, 1},
                                               {xOUT_SLICE_AOI_STATUS_OUTPUT_POS_H_Desc, {Out, 1}, 1920}};
        // Both slices move to 50 % of 1920 = 960 and overlap completely, so the output area starts
        // at 960 and is only one slice wide.
        QTest::newRow("slice mode") << Centred << QList<VALUE>{{xOUT_SLICE_MODE_Desc, {Out}, 1}}
                                    << QRect(960, 0, 1920, 1080) << Full
                                    << QList<VALUE>{{xOUT_SLICE_AOI_STATUS_OUTPUT_POS_H_Desc, {Out, 1}, 960}};
        // Slice 0 stays at 960 and slice 1 moves to 1920, ending at 3840; the area covering both
        // is 3840 - 960 = 2880 wide.
        QTest::newRow("slice left") << Centred + QList<VALUE>{{xOUT_SLICE_MODE_Desc, {Out}, 1}}
                                    << QList<VALUE>{{xOUT_SLICE_CUSTOM_POS_H_Desc, {Out, 1}, 100000}}
                                    << QRect(960, 0, 2880, 1080) << Full
                                    << QList<VALUE>{{xOUT_SLICE_AOI_STATUS_OUTPUT_POS_H_Desc, {Out, 1}, 1920}};
        // Slice 1 lands at 2160 and is 1080 high, so the area reaches from slice 0 at the top down
        // to 3240.
        QTest::newRow("slice top") << QList<VALUE>{{xCONFIGOUTPUT_STATUS_GROUP_Desc, {Out}, 5},
                                                   {xOUT_SLICE_MODE_Desc, {Out}, 1}}
                                   << QList<VALUE>{{xOUT_SLICE_CUSTOM_POS_V_Desc, {Out, 1}, 100000}}
                                   << QRect(0, 0, 1920, 3240) << Full
                                   << QList<VALUE>{{xOUT_SLICE_AOI_STATUS_OUTPUT_POS_V_Desc, {Out, 1}, 2160}};
        // Four slices of 480 x 1080 fill 960 x 2160 as two columns of two. The split needs both
        // the plug mode and the DP box mode; this row and the next each change one of them last,
        // so that neither can be overlooked.
        QTest::newRow("plug mode") << QList<VALUE>{{xCONFIGOUTPUT_STATUS_DP_BOX_MODE_Desc, {Out}, 2}}
                                   << QList<VALUE>{{xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc, {Out}, 1}}
                                   << QRect(0, 0, 960, 2160) << QRect(0, 0, 480, 1080)
                                   << QList<VALUE>{{xOUT_AOI_STATUS_SLICE_COUNT_Desc, {Out}, 4}};
        QTest::newRow("DP box") << QList<VALUE>{{xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc, {Out}, 1}}
                                << QList<VALUE>{{xCONFIGOUTPUT_STATUS_DP_BOX_MODE_Desc, {Out}, 2}}
                                << QRect(0, 0, 960, 2160) << QRect(0, 0, 480, 1080)
                                << QList<VALUE>{{xOUT_AOI_STATUS_DP_BOX_MODE_Desc, {Out}, 2}};
        // Expected whichever of the two rotation settings changes last: the slice's maximum width
        // becomes the former height, 1080.
        QList<VALUE> const Rotation{{xOUT_AOI_STATUS_SLICE_MAX_SIZE_H_Desc, {Out}, 1080},
                                    {xOUT_AOI_STATUS_ROTATION_Desc, {Out}, 1}};
        // Here the enabling setting is the one that changes, so the published rotation capability
        // has to follow as well; in the next row it is already on and only the rotation changes.
        QTest::newRow("rotation enabled")
            << QList<VALUE>{{xOUT_AOI_SCREEN_ROTATION_Desc, {Out}, 1}}
            << QList<VALUE>{{xCONFIGOUTPUT_STATUS_ROTATION_ENABLE_Desc, {Out}, 1}} << QRect(0, 0, 1080, 1920)
            << QRect(0, 0, 1080, 1920) << Rotation + QList<VALUE>{{xOUT_AOI_STATUS_ROTATION_CAPABILITY_Desc, {Out}, 1}};
        QTest::newRow("rotation") << QList<VALUE>{{xCONFIGOUTPUT_STATUS_ROTATION_ENABLE_Desc, {Out}, 1}}
                                  << QList<VALUE>{{xOUT_AOI_SCREEN_ROTATION_Desc, {Out}, 1}} << QRect(0, 0, 1080, 1920)
                                  << QRect(0, 0, 1080, 1920) << Rotation;
        QTest::newRow("capability") << QList<VALUE>{} << QList<VALUE>{{xCONFIGOUTPUT_STATUS_CAPABILITY_Desc, {Out}, 2}}
                                    << Full << Full << QList<VALUE>{{xOUT_AOI_STATUS_CAPABILITY_Desc, {Out}, 2}};
        // Disabled: an empty area, the slice count and slice sizes kept.
        QTest::newRow("disabled") << QList<VALUE>{} << QList<VALUE>{{xCONFIGOUTPUT_STATUS_GLOBAL_Desc, {Out}, 0}}
                                  << QRect(0, 0, 0, 0) << Full
                                  << QList<VALUE>{{xOUT_AOI_STATUS_SLICE_MAX_SIZE_H_Desc, {Out}, 1920},
                                                  {xOUT_AOI_STATUS_CAPABILITY_Desc, {Out}, 0}};
        // Onto a screen: placed at its position there.
        QTest::newRow("screen") << QList<VALUE>{{xSCREEN_STATUS_MODE_Desc, {0}, 1},
                                                {xOUT_AOI_SCREEN_POS_H_Desc, {Out}, 100}}
                                << QList<VALUE>{{xCONFIGOUTPUT_STATUS_SCREENAUX_SELECT_Desc, {Out}, 1}} << Full << Full
                                << QList<VALUE>{{xSCREEN_STATUS_SIZE_H_Desc, {0}, 2020},
                                                {xOUT_AOI_STATUS_SCREEN_POS_H_Desc, {Out}, 100}};
        // A published value changed by someone else is published again.
        QList<VALUE> const Republished{{xOUT_AOI_STATUS_DP_BOX_MODE_Desc, {Out}, 1},
                                       {xOUT_AOI_STATUS_GROUP_Desc, {Out}, 0},
                                       {xOUT_AOI_STATUS_CAPABILITY_Desc, {Out}, 1},
                                       {xOUT_AOI_STATUS_ROTATION_CAPABILITY_Desc, {Out}, 0},
                                       {xOUT_AOI_STATUS_ROTATION_Desc, {Out}, 0},
                                       {xOUT_AOI_STATUS_SLICE_COUNT_Desc, {Out}, 1},
                                       {xOUT_AOI_STATUS_SLICE_MAX_SIZE_H_Desc, {Out}, 1920},
                                       {xOUT_AOI_STATUS_SLICE_MAX_SIZE_V_Desc, {Out}, 1080},
                                       {xOUT_AOI_STATUS_MAX_SIZE_H_Desc, {Out}, 1920},
                                       {xOUT_AOI_STATUS_MAX_SIZE_V_Desc, {Out}, 1080},
                                       {xOUT_AOI_STATUS_POS_H_Desc, {Out}, 0},
                                       {xOUT_AOI_STATUS_POS_V_Desc, {Out}, 0},
                                       {xOUT_AOI_STATUS_SIZE_H_Desc, {Out}, 1920},
                                       {xOUT_AOI_STATUS_SIZE_V_Desc, {Out}, 1080},
                                       {xOUT_AOI_STATUS_CLAMPED_SIZE_H_Desc, {Out}, 1920},
                                       {xOUT_AOI_STATUS_CLAMPED_SIZE_V_Desc, {Out}, 1080},
                                       {xOUT_AOI_STATUS_PITCHED_SIZE_H_Desc, {Out}, 1920},
                                       {xOUT_AOI_STATUS_PITCHED_SIZE_V_Desc, {Out}, 1080},
                                       {xOUT_AOI_STATUS_SCREEN_POS_H_Desc, {Out}, 0},
                                       {xOUT_AOI_STATUS_SCREEN_POS_V_Desc, {Out}, 0},
                                       {xOUT_SLICE_AOI_STATUS_POS_H_Desc, {Out, 0}, 0},
                                       {xOUT_SLICE_AOI_STATUS_POS_V_Desc, {Out, 0}, 0},
                                       {xOUT_SLICE_AOI_STATUS_SIZE_H_Desc, {Out, 0}, 1920},
                                       {xOUT_SLICE_AOI_STATUS_SIZE_V_Desc, {Out, 0}, 1080},
                                       {xOUT_SLICE_AOI_STATUS_OUTPUT_POS_H_Desc, {Out, 0}, 0},
                                       {xOUT_SLICE_AOI_STATUS_OUTPUT_POS_V_Desc, {Out, 0}, 0}};
        // Adding 1 makes the overwritten value differ from the published one: a slice count of 1
        // becomes 2 and must return to 1. No setting changes in these rows, so a refresh that
        // compared only its inputs would leave the wrong value standing.
        for (VALUE const &Value : Republished)
            QTest::addRow("published %s overwritten", qPrintable(Value.Var->GetVarName()))
                << QList<VALUE>{} << QList<VALUE>{{Value.Var, Value.Index, Value.Value + 1}} << Full << Full
                << QList<VALUE>{Value};
    }
    void changeBetweenRefreshes()
    {
        QFETCH(QList<VALUE>, Prepare);
        QFETCH(QList<VALUE>, Changes);
        QFETCH(QRect, OutputAoi);
        QFETCH(QRect, Slice0Aoi);
        QFETCH(QList<VALUE>, Published);
        Start({Out}, Prepare);
        // Created after Start, so that the settling refreshes are not recorded; the list must stay
        // empty through the repeated refresh that follows.
        ORDER_RECORDER Recorder(GeometryVars());
        Manager->UpdateOutput(Out);
        QCOMPARE(Recorder.Changes, QStringList());

        for (VALUE const &Change : Changes)
            Set(Change.Var, Change.Index, Change.Value);
        // Twice: the second time with nothing changed.
        for (int Pass = 0; Pass < 2; ++Pass)
        {
            // The first pass must notice the change. The second repeats it with equal inputs and
            // must leave the published results as they are.
            Manager->UpdateOutput(Out);
            QCOMPARE(Aoi(Out), OutputAoi);
            QCOMPARE(SliceAoi(Out, 0), Slice0Aoi);
            for (VALUE const &Expected : Published)
                QVERIFY2(Int(Expected.Var, Expected.Index) == Expected.Value, qPrintable(Expected.Var->GetVarName()));
        }
        QCOMPARE(ScreenFixture::TakeErrors(), QStringList());
    }

    // Settings a refresh without a screen takes into the model without
    // publishing them: the model follows each change.
    void modelFollowsSettings()
    {
        struct SETTING
        {
            VALUE Change;
            std::function<int(T_OUTPUT const &)> Field;
        };
        // The changes add up, since nothing is restored between entries: from the second entry on,
        // the output is unavailable, and the model must still take over pitch ratios and
        // positions.
        QList<SETTING> const Settings{
            {{nPRECONFIG_OUTPUT_AUX_ADVANCED_Desc, {Out}, 1}, [](T_OUTPUT const &E) { return int(E.auxAdvanced); }},
            {{xOUT_STATUS_AVAILABLE_Desc, {Out}, 0}, [](T_OUTPUT const &E) { return int(E.available); }},
            {{xOUT_AOI_SCREEN_PITCH_RATIO_H_Desc, {Out}, 1500}, [](T_OUTPUT const &E) { return E.pitchRatioH; }},
            {{xOUT_AOI_SCREEN_PITCH_RATIO_V_Desc, {Out}, 1500}, [](T_OUTPUT const &E) { return E.pitchRatioV; }},
            {{xOUT_AOI_SCREEN_POS_H_Desc, {Out}, 300}, [](T_OUTPUT const &E) { return E.screenPosH; }},
            {{xOUT_AOI_SCREEN_POS_V_Desc, {Out}, 300}, [](T_OUTPUT const &E) { return E.screenPosV; }}};
        Start();
        for (SETTING const &Setting : Settings)
        {
            Set(Setting.Change.Var, Setting.Change.Index, Setting.Change.Value);
            Manager->UpdateOutput(Out);
            QVERIFY2(Setting.Field(Manager->GetConfigOutput(Out)) == Setting.Change.Value,
                     qPrintable(Setting.Change.Var->GetVarName()));
        }
    }

    // A change made by another thread counts as well.
    void changeFromAnotherThread()
    {
        Start();
        // Joining before the refresh orders the write ahead of the read. No event loop runs in
        // between, so the refresh has to find the change without help from a queued handler.
        std::thread Writer([] { Set(xOUT_SLICE_AOI_OVERSCAN_COMP_Desc, {Out, 0}, 5); });
        Writer.join();
        Manager->UpdateOutput(Out);
        QCOMPARE(SliceAoi(Out, 0), QRect(48, 27, 1824, 1026));
    }

    // The start-up path: a slice update refreshes every output.
    void sliceUpdates()
    {
        Start({Out, 5});
        Set(xOUT_SLICE_UPDATE_Desc, {Out}, true);
        ScreenFixture::Settle();
        // The change concerns output 5 but the update is triggered for output 2, so output 5 is
        // right only if the update reaches the others too. 20 % takes 192 from each side and 108
        // from top and bottom.
        Set(xOUT_SLICE_AOI_OVERSCAN_COMP_Desc, {5, 0}, 20);
        Set(xOUT_SLICE_UPDATE_Desc, {Out}, true);
        ScreenFixture::Settle();
        QCOMPARE(SliceAoi(5, 0), QRect(192, 108, 1536, 864));
        QCOMPARE(SliceAoi(Out, 0), QRect(0, 0, 1920, 1080));
    }

    // The model changed between two refreshes without any variable: the
    // entry is computed again, and an output marked modified is published.
    void modelChangedBetweenRefreshes()
    {
        Start({Out, 5});
        // Writes a screen position and size straight into the entry. Since no variable changed,
        // comparing variables alone would leave the 100 in place; the refresh must bring back 0
        // and the full width of 1920.
        Manager->UpdateOutScreenSize(Out, 100, 50, 1000, 1000, false);
        QCOMPARE(Manager->GetConfigOutput(Out).screenPosStatusH, 100);
        Manager->UpdateOutput(Out);
        QCOMPARE(Manager->GetConfigOutput(Out).screenPosStatusH, 0);
        QCOMPARE(Manager->GetConfigOutput(Out).clampedSizeH, 1920);

        // Output 5's refresh publishes output 2, marked modified.
        Set(xOUT_AOI_STATUS_SIZE_H_Desc, {Out}, 99);
        Manager->ComputeAOI(Out);
        Manager->UpdateOutput(5);
        QCOMPARE(Int(xOUT_AOI_STATUS_SIZE_H_Desc, {Out}), 1920);
        QVERIFY(!Manager->GetConfigOutput(Out).modified);

        // A new format of an output not available: kept in the model only,
        // published by the next refresh.
        Set(xOUT_STATUS_AVAILABLE_Desc, {5}, false);
        // Refreshed twice so that the loss of availability is already taken in, and the new format
        // is the only thing left for the last refresh to publish.
        Manager->UpdateOutput(5);
        Manager->UpdateOutput(5);
        Set(nOUT_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc, {5}, 1280);
        Set(nOUT_FORMAT_PARAM_V_ACTIVE_LINES_ODD_Desc, {5}, 720);
        // Called directly instead of through a signal; the third argument is the output. The
        // published area must keep the old 1920 x 1080 until the refresh below.
        Manager->NewOutputFormat(nullptr, QStringList(), 5, QVariant());
        QCOMPARE(Aoi(5), QRect(0, 0, 1920, 1080));
        Manager->UpdateOutput(5);
        QCOMPARE(Aoi(5), QRect(0, 0, 1280, 720));
    }
};

DRX_TEST(TestCanvasRefresh)
#include "tst_canvas_refresh.moc"
