/*
 * Drives a real screen manager by hand and checks what it marks and what it writes. Tests change
 * variables through the fixture, let the event loop deliver the queued notifications with
 * Settle(), and then look at the manager's bit arrays and timer, or call Timeout() to run the
 * update pass at once. The compute observer records the steps of a pass, while tests of a single
 * computation call it directly and look at the variables it writes. A marking shows only after
 * Settle(), and a pass computes only while the fixture is synchronised, so the order of these
 * calls matters.
 */
#include "canvas_fixture.h"
#include "drxtest.h"

#include "SCREEN/SCREEN_ClassScreenManager.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <QPoint>

#include <memory>

using namespace CanvasFixture;

namespace
{
typedef QPair<int, int> T_STEP;
typedef CLASS_SCREEN_MANAGER C;

// Turns a bit array into the ascending list of its set positions, so that a comparison can name
// the indexes: bits 1 and 24 set give {1, 24}.
QList<int> SetBits(QBitArray const &Bits)
{
    QList<int> Set;
    for (int i = 0; i < Bits.size(); ++i)
        if (Bits.testBit(i))
            Set << i;
    return Set;
}
}

// The screen manager: its debounced update pass, what marks what, and its
// computations (slice configuration, output screen configuration, default
// grid positions, screen canvases).
class TestScreenManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLASS_SCREEN_MANAGER> Manager;
    QList<T_STEP> Steps;

    void Create()
    {
        // The observer is installed after the constructor has run, so nothing the constructor
        // computed itself would show up in Steps. The manager has no QObject parent; the
        // unique_ptr is its owner.
        Manager.reset(new CLASS_SCREEN_MANAGER(nullptr));
        Manager->SetComputeObserver([this](C::T_COMPUTATION Kind, int Index) { Steps << T_STEP(Kind, Index); });
    }
    // The timer's timeout: a single-shot timer is stopped when it delivers.
    void Timeout()
    {
        // The getter hands out a const timer, hence the cast. Without the stop, a later isActive()
        // could be true from the earlier start and would not tell whether UpdateEvent() re-armed
        // the timer; a marking after the pass would also find it running and leave its interval
        // alone.
        const_cast<QTimer &>(Manager->GetUpdateTimer()).stop();
        Manager->UpdateEvent();
    }
    // The pending work of construction done, nothing marked.
    void CreateIdle()
    {
        // Synchronisation has to come before Timeout(), otherwise the pass only re-arms the timer
        // and leaves the marks set. Settling afterwards delivers whatever the pass itself queued,
        // before the steps are dropped.
        SetSynchronised(true);
        Create();
        Timeout();
        ScreenFixture::Settle();
        Steps.clear();
    }
    // Selection is one more than the screen index, with 0 for no screen: 1 is S1 at index 0, 25 is
    // A1 at index 24. The settling lets the manager take the new value into its cache.
    void Select(int Output, int Selection)
    {
        Set(xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc, {Output}, Selection);
        ScreenFixture::Settle();
    }
    void Write(CLASS_VARS *Var, std::vector<int> const &Index, QVariant const &Value)
    {
        Set(Var, Index, Value);
        ScreenFixture::Settle();
    }

private slots:
    void init()
    {
        // The old manager goes first, so that it does not react to the reset; settling then
        // empties the queue before the test builds its own.
        Manager.reset();
        CanvasFixture::Reset();
        SetSynchronised(false);
        ScreenFixture::Settle();
        Steps.clear();
    }
    void cleanup()
    {
        Manager.reset();
        ScreenFixture::Settle();
    }

    void construction()
    {
        Set(xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc, {2}, 3);
        Create();
        // Screens 0 to 23 are the S screens and 24 to 47 the A screens. Screens and screen
        // configurations start fully marked, so that the first pass computes them all; slices
        // start unmarked.
        QCOMPARE(Manager->GetScreenAuxToUpdate(), QBitArray(48, true));
        QCOMPARE(Manager->GetOutputScreenCfgToUpdate(), QBitArray(24, true));
        QCOMPARE(Manager->GetOutputSliceToUpdate(), QBitArray(24, false));
        // The cache starts from the variable's default, not its value.
        QCOMPARE(Manager->GetScreenAuxSelectCache(), QList<int>(QVector<int>(24, 0).toList()));
        QVERIFY(Manager->IsStartupConfigPending());
        QTimer const &Timer = Manager->GetUpdateTimer();
        QVERIFY(Timer.isActive());
        QVERIFY(Timer.isSingleShot());
        QCOMPARE(Timer.interval(), 250);
        QCOMPARE(Timer.parent(), Manager.get());
        QCOMPARE(Timer.objectName(), QString());
    }

    // Nothing is computed before the synchronisation; the first pass then
    // computes every screen and every output screen configuration, in order.
    void debounceAcrossTheSynchronisation()
    {
        Create();
        Write(xSCREEN_GRID_UPDATE_Desc, {7}, true);
        // The running start-up timer is not restarted by a marking.
        QCOMPARE(Manager->GetUpdateTimer().interval(), 250);
        Timeout();
        QCOMPARE(Steps, QList<T_STEP>());
        // A pass that may not compute yet keeps its marks and tries again. The retry uses the
        // interval the timer last had: 250 ms here, 50 ms at the end of this test, where a marking
        // had started it.
        QVERIFY(Manager->GetUpdateTimer().isActive());
        QCOMPARE(Manager->GetUpdateTimer().interval(), 250);
        QCOMPARE(Manager->GetScreenAuxToUpdate(), QBitArray(48, true));

        SetSynchronised(true);
        Timeout();
        QList<T_STEP> Expected;
        for (int Screen = 0; Screen < 48; ++Screen)
            Expected << T_STEP(C::COMPUTE_SCREEN_AUX, Screen);
        for (int Output = 0; Output < 24; ++Output)
            Expected << T_STEP(C::COMPUTE_OUTPUT_SCREEN_CFG, Output);
        QCOMPARE(Steps, Expected);
        QCOMPARE(SetBits(Manager->GetScreenAuxToUpdate()) + SetBits(Manager->GetOutputScreenCfgToUpdate()),
                 QList<int>());
        QVERIFY(!Manager->GetUpdateTimer().isActive());

        // Two changes of screen 3 within one interval: one computation; the
        // marking that finds the timer stopped starts it with 50 ms.
        ScreenFixture::Settle();
        Steps.clear();
        Set(xSCREEN_GRID_UPDATE_Desc, {3}, true);
        Set(xSCREEN_CANVAS_MODE_Desc, {3}, 0);
        ScreenFixture::Settle();
        QVERIFY(Manager->GetUpdateTimer().isActive());
        QCOMPARE(Manager->GetUpdateTimer().interval(), 50);
        QCOMPARE(SetBits(Manager->GetScreenAuxToUpdate()), QList<int>{3});
        Timeout();
        QCOMPARE(Steps, QList<T_STEP>{T_STEP(C::COMPUTE_SCREEN_AUX, 3)});

        // Waiting again: re-armed with 50 ms, no bit touched.
        SetSynchronised(false);
        Write(xSCREEN_FREE_UPDATE_Desc, {9}, true);
        Timeout();
        QCOMPARE(Manager->GetUpdateTimer().interval(), 50);
        QVERIFY(Manager->GetUpdateTimer().isActive());
        QCOMPARE(SetBits(Manager->GetScreenAuxToUpdate()), QList<int>{9});
    }

    // Screens before outputs; for each output its screen configuration
    // before its slices. Requests carrying false mark nothing.
    void passOrder()
    {
        CreateIdle();
        // These selections are worked off by a pass of their own, since both mark screen 0, which
        // would otherwise add a step to the expected list.
        Select(2, 1);
        Select(9, 1);
        Timeout();
        Steps.clear();
        // The requests are issued in scrambled order, the slices of output 2 ahead of its screen
        // configuration, so that the expected order can only come from the pass and not from
        // arrival.
        Set(xOUT_SLICE_FREE_UPDATE_Desc, {2}, true);
        Set(xOUT_SLICE_GRID_UPDATE_Desc, {1}, true);
        Set(xOUT_SCREEN_CFG_UPDATE_Desc, {2}, true);
        Set(xSCREEN_FREE_UPDATE_Desc, {5}, true);
        Set(xOUT_SLICE_AOI_STATUS_SIZE_V_Desc, {9, 2}, 700);
        Set(xSCREEN_FREE_UPDATE_Desc, {6}, false);
        Set(xSCREEN_GRID_UPDATE_Desc, {6}, false);
        Set(xOUT_SCREEN_CFG_UPDATE_Desc, {7}, false);
        Set(xOUT_SLICE_GRID_UPDATE_Desc, {7}, false);
        ScreenFixture::Settle();
        Timeout();
        // Outputs are walked once in ascending order, with both kinds of work done per output: 1
        // has slices only, 2 has both, 9 has slices only. Doing all screen configurations first
        // would have put output 2 ahead of output 1.
        QCOMPARE(Steps, QList<T_STEP>({T_STEP(C::COMPUTE_SCREEN_AUX, 5), T_STEP(C::COMPUTE_OUTPUT_SLICE, 1),
                                       T_STEP(C::COMPUTE_OUTPUT_SCREEN_CFG, 2), T_STEP(C::COMPUTE_OUTPUT_SLICE, 2),
                                       T_STEP(C::COMPUTE_OUTPUT_SLICE, 9)}));
    }

    // What an output's selection, parameters and group changes mark.
    void outputMarks()
    {
        CreateIdle();
        // Moving from S2 to A1 marks both screens and no output.
        Select(5, 2);
        Timeout();
        Select(5, 25);
        // Selections 2 and 25 are screens 1 and 24: the screen the output leaves has to be
        // computed too, as its layout loses an output.
        QCOMPARE(SetBits(Manager->GetScreenAuxToUpdate()), QList<int>({1, 24}));
        QCOMPARE(SetBits(Manager->GetOutputScreenCfgToUpdate()) + SetBits(Manager->GetOutputSliceToUpdate()),
                 QList<int>());
        QCOMPARE(Manager->GetScreenAuxSelectCache().at(5), 25);
        Timeout();

        // Parameters mark the cached screen of the output; none for "NONE".
        Select(5, 27);
        Timeout();
        Write(xOUT_AOI_STATUS_PITCHED_SIZE_H_Desc, {5}, 1000);
        Write(xOUT_STATUS_FORMAT_Desc, {6}, 3);
        // Selection 27 is screen 26. The change of output 6 must add no bit, in particular none
        // for the index -1 that its selection of 0 would give.
        QCOMPARE(SetBits(Manager->GetScreenAuxToUpdate()), QList<int>{26});
        Timeout();

        // A group change before the configuration update has ended: only the
        // slices of an output with a screen; the arrangement stays.
        Set(xOUT_SLICE_GRID_OUT_POS_H_Desc, {7, 1}, 3);
        Select(7, 1);
        Timeout();
        Write(xCONFIGOUTPUT_STATUS_GROUP_Desc, {7}, 1);
        QCOMPARE(SetBits(Manager->GetOutputSliceToUpdate()), QList<int>{7});
        // 3 is a marker value: the default arrangement of a two-slice group puts slice 1 in column
        // 1, so a value still at 3 shows that the defaults were not written.
        QCOMPARE(Int(xOUT_SLICE_GRID_OUT_POS_H_Desc, {7, 1}), 3);
        Write(xCONFIGCONFIG_UPDATE_Desc, {}, true);
        // Only the false that ends an update clears the start-up state: the true before it leaves
        // it pending, and a later true does not bring it back.
        QVERIFY(Manager->IsStartupConfigPending());
        Write(xCONFIGCONFIG_UPDATE_Desc, {}, false);
        QVERIFY(!Manager->IsStartupConfigPending());
        Write(xCONFIGCONFIG_UPDATE_Desc, {}, true);
        QVERIFY(!Manager->IsStartupConfigPending());
        // From then on the defaults are written first, with or without a screen.
        Write(xCONFIGOUTPUT_STATUS_GROUP_Desc, {7}, 3);
        QCOMPARE(Int(xOUT_SLICE_GRID_OUT_POS_H_Desc, {7, 1}), 1);
        Set(xOUT_SLICE_GRID_OUT_POS_H_Desc, {8, 1}, 3);
        Write(xCONFIGOUTPUT_STATUS_GROUP_Desc, {8}, 1);
        QCOMPARE(Int(xOUT_SLICE_GRID_OUT_POS_H_Desc, {8, 1}), 1);
        // Bit 7 is still set from the earlier group change, as no pass ran in between; the check
        // shows that output 8, without a screen, got its defaults but no mark.
        QCOMPARE(SetBits(Manager->GetOutputSliceToUpdate()), QList<int>{7});
    }

    // The preset's unmodified request reaches its status, with a source the
    // status variable accepts.
    void presetUnmodified()
    {
        Create();
        Write(xSCREEN_PRESET_SET_UNMODIFIED_Desc, {4, 1}, true);
        QCOMPARE(Int(xSCREEN_PRESET_STATUS_UNMODIFIED_Desc, {4, 1}), 1);
        QCOMPARE(Int(xSCREEN_PRESET_STATUS_UNMODIFIED_Desc, {4, 0}), 0);
        Write(xSCREEN_PRESET_SET_UNMODIFIED_Desc, {4, 1}, false);
        QCOMPARE(Int(xSCREEN_PRESET_STATUS_UNMODIFIED_Desc, {4, 1}), 0);
        QCOMPARE(ScreenFixture::TakeErrors(), QStringList());
    }

    // The slices of an output on a grid canvas: columns and rows, their
    // cells and the relative positions of the slices.
    void sliceGrid_data()
    {
        // Cells, PosH and PosV have one entry per slice, ColumnStarts one per column, and Max is
        // the space the slices are placed in. A 777 in the expected positions is the marker the
        // test writes beforehand.
        QTest::addColumn<int>("Group");
        QTest::addColumn<QList<QPoint>>("Cells");
        QTest::addColumn<QSize>("Max");
        QTest::addColumn<int>("Spacing");
        QTest::addColumn<QList<int>>("PosH");
        QTest::addColumn<QList<int>>("PosV");
        QTest::addColumn<QList<int>>("ColumnStarts");
        QTest::addColumn<int>("FirstWidth");
        // A position is the offset in units of 1/100000 of the free space, which is the maximum
        // size less the slice's own size. Slice 1 starts at 1920 with 3840 - 1920 = 1920 free,
        // hence 100000, the far end.
        QTest::newRow("2X2 right-aligned")
            << 3 << QList<QPoint>{{0, 0}, {1, 0}, {0, 1}, {1, 1}} << QSize(3840, 2160) << 0
            << QList<int>{0, 100000, 0, 100000} << QList<int>{0, 0, 100000, 100000} << QList<int>{0, 1920} << 1920;
        // 1920 * 100000 / (4000 - 1920) is 92307.7, expected as 92308. Past the first column the
        // expected values fit a quotient cut to an integer, plus one, with 100000 as ceiling; the
        // first column stays at 0.
        QTest::newRow("2X2 in 4000") << 3 << QList<QPoint>{{0, 0}, {1, 0}, {0, 1}, {1, 1}} << QSize(4000, 2160) << 0
                                     << QList<int>{0, 92308, 0, 92308} << QList<int>{0, 0, 100000, 100000}
                                     << QList<int>{0, 1920} << 1920;
        // 1920 - 2047 would put column 1 at -127, so its start is held at 0. Slice 1 still gets
        // position 1, as only slices of the first column get a plain 0.
        QTest::newRow("spacing past the start") << 1 << QList<QPoint>{{0, 0}, {1, 0}} << QSize(3840, 1080) << -2047
                                                << QList<int>{0, 1} << QList<int>{0, 0} << QList<int>{0, 0} << 1920;
        QTest::newRow("overlap") << 1 << QList<QPoint>{{0, 0}, {1, 0}} << QSize(3840, 1080) << -64
                                 << QList<int>{0, 96667} << QList<int>{0, 0} << QList<int>{0, 1856} << 1920;
        // Slice 1 lies beyond the single column: left out, positions kept.
        QTest::newRow("slice outside the layout") << 2 << QList<QPoint>{{0, 0}, {1, 1}} << QSize(1920, 2160) << 0
                                                  << QList<int>{0, 777} << QList<int>{0, 777} << QList<int>{0} << 1920;
        QTest::newRow("1X1") << 0 << QList<QPoint>{{0, 0}} << QSize(1920, 1080) << -5 << QList<int>{0} << QList<int>{0}
                             << QList<int>{0} << 1920;
        // An offset whose product with 100000 exceeds 32 bits.
        QTest::newRow("far offset") << 1 << QList<QPoint>{{0, 0}, {1, 0}} << QSize(60000, 1080) << 0
                                    << QList<int>{0, 86089} << QList<int>{0, 0} << QList<int>{0, 50000} << 50000;
    }
    // In the "far offset" row the product is 50000 * 100000 = 5000000000, more than 32 bits hold.
    // Divided by the free space of 60000 - 1920 = 58080 it gives 86088.2, expected as 86089.
    void sliceGrid()
    {
        QFETCH(int, Group);
        QFETCH(QList<QPoint>, Cells);
        QFETCH(QSize, Max);
        QFETCH(int, Spacing);
        QFETCH(QList<int>, PosH);
        QFETCH(QList<int>, PosV);
        QFETCH(QList<int>, ColumnStarts);
        QFETCH(int, FirstWidth);
        Create();
        Select(0, 1);
        Set(xSCREEN_CANVAS_MODE_Desc, {0}, 0);
        Set(xOUT_AOI_STATUS_GROUP_Desc, {0}, Group);
        Set(xOUT_AOI_STATUS_MAX_SIZE_H_Desc, {0}, Max.width());
        Set(xOUT_AOI_STATUS_MAX_SIZE_V_Desc, {0}, Max.height());
        Set(xOUT_SLICE_GRID_SPACING_H_Desc, {0, 0}, Spacing);
        for (int s = 0; s < 4; ++s)
        {
            // The markers differ from the results expected for placed slices, so a value that was
            // left unwritten can be told from a computed one.
            Set(xOUT_SLICE_CUSTOM_POS_H_Desc, {0, s}, 777);
            Set(xOUT_SLICE_CUSTOM_POS_V_Desc, {0, s}, 777);
            Set(xOUT_SLICE_GRID_STATUS_OUT_POS_H_Desc, {0, s}, 3);
        }
        Set(xOUT_SLICE_AOI_STATUS_SIZE_H_Desc, {0, 0}, FirstWidth);
        for (int s = 0; s < Cells.size(); ++s)
        {
            Set(xOUT_SLICE_GRID_OUT_POS_H_Desc, {0, s}, Cells.at(s).x());
            Set(xOUT_SLICE_GRID_OUT_POS_V_Desc, {0, s}, Cells.at(s).y());
        }
        ScreenFixture::Settle();
        ORDER_RECORDER Recorder({xOUT_SLICE_UPDATE_Desc});
        Manager->ComputeOutputSliceConfig(0);

        QCOMPARE(Ints(xOUT_SLICE_CUSTOM_POS_H_Desc, 0, PosH.size()), PosH);
        QCOMPARE(Ints(xOUT_SLICE_CUSTOM_POS_V_Desc, 0, PosV.size()), PosV);
        QCOMPARE(Int(xOUT_SLICE_MODE_Desc, {0}), 1);
        QCOMPARE(Int(xOUT_SCREEN_CFG_CANVAS_MODE_Desc, {0}), 0);
        QList<int> Starts;
        for (int Column = 0; Column < ColumnStarts.size(); ++Column)
        {
            Starts << Int(xOUT_SLICE_GRID_STATUS_CELL_POS_H_Desc, {0, 0, Column});
            QCOMPARE(Int(xOUT_SLICE_GRID_STATUS_CELL_SIZE_H_Desc, {0, 0, Column}), Column == 0 ? FirstWidth : 1920);
        }
        QCOMPARE(Starts, ColumnStarts);
        // The size status holds the index of the last column, not the count: 1 for two columns.
        QCOMPARE(Int(xOUT_SLICE_GRID_STATUS_SIZE_H_Desc, {0}), ColumnStarts.size() - 1);
        // Only placed slices get a grid cell; the spacing only between columns.
        QCOMPARE(Int(xOUT_SLICE_GRID_STATUS_OUT_POS_H_Desc, {0, Cells.size() - 1}),
                 PosH.last() == 777 ? 3 : Cells.last().x());
        QCOMPARE(Int(xOUT_SLICE_GRID_STATUS_SPACING_H_Desc, {0, 0}), ColumnStarts.size() > 1 ? Spacing : 0);
        QCOMPARE(Recorder.Count(xOUT_SLICE_UPDATE_Desc, 0), 1);
        // Once more on unchanged variables: no update request.
        Manager->ComputeOutputSliceConfig(0);
        QCOMPARE(Recorder.Count(xOUT_SLICE_UPDATE_Desc, 0), 1);
        QCOMPARE(ScreenFixture::TakeErrors(), QStringList());
    }

    // Without a screen and on a free canvas.
    void sliceWithoutScreenAndFree()
    {
        Create();
        ORDER_RECORDER Recorder({xOUT_SLICE_MODE_Desc, xOUT_SLICE_UPDATE_Desc, xOUT_SCREEN_CFG_CANVAS_MODE_Desc,
                                 xOUT_SLICE_CUSTOM_POS_H_Desc});
        Manager->ComputeOutputSliceConfig(3);
        QCOMPARE(Recorder.Changes, QStringList());
        Set(xOUT_SLICE_MODE_Desc, {3}, 1);
        Recorder.Changes.clear();
        Manager->ComputeOutputSliceConfig(3);
        QCOMPARE(Recorder.Changes, QStringList({"xOUT_SLICE_MODE[3]=0", "xOUT_SLICE_UPDATE[3]=true"}));

        // Free canvas (the default): the free mode and positions are copied.
        Select(3, 2);
        Set(xOUT_AOI_STATUS_GROUP_Desc, {3}, 1);
        Set(xOUT_SLICE_FREE_CUSTOM_POS_H_Desc, {3, 1}, 100000);
        // Slice 2 lies outside the two slices of group 1, so its free position must not be copied.
        Set(xOUT_SLICE_FREE_CUSTOM_POS_H_Desc, {3, 2}, 500);
        Recorder.Changes.clear();
        Manager->ComputeOutputSliceConfig(3);
        // Entries name the linear index: output 3, slice 1 at four slices per output is 3 * 4 + 1
        // = 13.
        QCOMPARE(Recorder.Changes, QStringList({"xOUT_SLICE_MODE[3]=1", "xOUT_SLICE_CUSTOM_POS_H[13]=100000",
                                                "xOUT_SLICE_UPDATE[3]=true"}));
        Recorder.Changes.clear();
        Manager->ComputeOutputSliceConfig(3);
        QCOMPARE(Recorder.Changes, QStringList());
        // A plug mode stored out of range: traced, one slice.
        bool Ok = false;
        int const Linear = xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc->GetLinearIndex({3}, &Ok);
        xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc->CacheWriteVarValue(2, Linear, QString());
        Manager->ComputeOutputSliceConfig(3);
        QStringList const Errors = ScreenFixture::TakeErrors();
        QCOMPARE(Errors.size(), 1);
        // The message carries a line number between these two parts; checking start and end apart
        // keeps the test independent of it.
        QVERIFY(Errors.first().startsWith("SCREEN/SCREEN_ClassScreenManager ComputeOutputSliceConfig() Line "));
        QVERIFY(Errors.first().endsWith(" OutputMode not handle"));
    }

    // Default arrangements: cells in reading order, evenly spread free
    // positions, spacings cleared; slices past the layout keep theirs.
    void defaultGridPositions_data()
    {
        // Mode is written as a group or as a DP box mode, depending on Plug, so 3 means 2X2 in one
        // row and 1X4 in another.
        QTest::addColumn<int>("Plug");
        QTest::addColumn<int>("Mode");
        QTest::addColumn<QList<QPoint>>("Cells");
        QTest::addColumn<QList<int>>("FreeH");
        QTest::addColumn<QList<int>>("FreeV");
        QTest::newRow("1X1") << 0 << 0 << QList<QPoint>{{0, 0}} << QList<int>{1} << QList<int>{1};
        QTest::newRow("2X1") << 0 << 1 << QList<QPoint>{{0, 0}, {1, 0}} << QList<int>{1, 100000} << QList<int>{1, 1};
        QTest::newRow("3X1") << 0 << 4 << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}} << QList<int>{1, 50001, 100000}
                             << QList<int>{1, 1, 1};
        // Steps of 100000 / 3 are cut to 33333 and 66666, and one is added: 33334 and 66667. The
        // first slice gets 1 and the last stays at the ceiling of 100000.
        QTest::newRow("4X1") << 0 << 6 << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}
                             << QList<int>{1, 33334, 66667, 100000} << QList<int>{1, 1, 1, 1};
        QTest::newRow("2X2") << 0 << 3 << QList<QPoint>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}
                             << QList<int>{1, 100000, 1, 100000} << QList<int>{1, 1, 100000, 100000};
        QTest::newRow("DP box 1X4") << 1 << 3 << QList<QPoint>{{0, 0}, {0, 1}, {0, 2}, {0, 3}} << QList<int>{1, 1, 1, 1}
                                    << QList<int>{1, 33334, 66667, 100000};
    }
    void defaultGridPositions()
    {
        QFETCH(int, Plug);
        QFETCH(int, Mode);
        QFETCH(QList<QPoint>, Cells);
        QFETCH(QList<int>, FreeH);
        QFETCH(QList<int>, FreeV);
        for (int s = 0; s < 4; ++s)
            Set(xOUT_SLICE_GRID_OUT_POS_H_Desc, {6, s}, 3);
        for (int k = 0; k < 3; ++k)
        {
            Set(xOUT_SLICE_GRID_SPACING_H_Desc, {6, k}, -10);
            Set(xOUT_SLICE_GRID_SPACING_V_Desc, {6, k}, -20);
        }
        Create();
        // Ends the start-up state; before that, a group change would leave the arrangement alone.
        Write(xCONFIGCONFIG_UPDATE_Desc, {}, false);
        if (Plug == 1)
        {
            // The mode goes in ahead of the plug mode, which is written last and followed by the
            // settling, so both values are in place when the manager reacts.
            Set(xCONFIGOUTPUT_STATUS_DP_BOX_MODE_Desc, {6}, Mode);
            Write(xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc, {6}, 1);
        }
        else
        {
            Set(xCONFIGOUTPUT_STATUS_GROUP_Desc, {6}, Mode);
            Write(xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc, {6}, 0);
        }
        QList<QPoint> Placed;
        for (int s = 0; s < Cells.size(); ++s)
            Placed << QPoint(Int(xOUT_SLICE_GRID_OUT_POS_H_Desc, {6, s}), Int(xOUT_SLICE_GRID_OUT_POS_V_Desc, {6, s}));
        QCOMPARE(Placed, Cells);
        QCOMPARE(Ints(xOUT_SLICE_FREE_CUSTOM_POS_H_Desc, 6, FreeH.size()), FreeH);
        QCOMPARE(Ints(xOUT_SLICE_FREE_CUSTOM_POS_V_Desc, 6, FreeV.size()), FreeV);
        QCOMPARE(Ints(xOUT_SLICE_GRID_SPACING_H_Desc, 6, 3) + Ints(xOUT_SLICE_GRID_SPACING_V_Desc, 6, 3),
                 QList<int>({0, 0, 0, 0, 0, 0}));
        if (Cells.size() < 4)
            QCOMPARE(Int(xOUT_SLICE_GRID_OUT_POS_H_Desc, {6, 3}), 3);
    }

    // The pitch ratios and the rotation applied, then the slices, then the
    // update request, which only a change raises.
    void outputScreenConfiguration()
    {
        Create();
        Select(4, 1);
        ORDER_RECORDER Recorder({xOUT_AOI_SCREEN_ROTATION_Desc, xOUT_AOI_SCREEN_PITCH_RATIO_H_Desc,
                                 xOUT_SLICE_MODE_Desc, xOUT_AOI_SCREEN_UPDATE_Desc});
        Manager->ComputeOutputScreenConfig(4);
        // Rotation and pitch ratio already match, so only the nested slice computation writes. A
        // changed slice mode alone raises no update request of the output.
        QCOMPARE(Recorder.Changes, QStringList({"xOUT_SLICE_MODE[4]=1"}));

        Recorder.Changes.clear();
        Set(xOUT_SCREEN_CFG_ROTATION_Desc, {4}, 1);
        Set(xOUT_SLICE_FREE_MODE_Desc, {4}, 0);
        Manager->ComputeOutputScreenConfig(4);
        QCOMPARE(Recorder.Changes, QStringList({"xOUT_AOI_SCREEN_ROTATION[4]=1", "xOUT_SLICE_MODE[4]=0",
                                                "xOUT_AOI_SCREEN_UPDATE[4]=true"}));
        Recorder.Changes.clear();
        Set(xOUT_SCREEN_CFG_PITCH_RATIO_H_Desc, {4}, 1500);
        Manager->ComputeOutputScreenConfig(4);
        QCOMPARE(Recorder.Changes,
                 QStringList({"xOUT_AOI_SCREEN_PITCH_RATIO_H[4]=1500", "xOUT_AOI_SCREEN_UPDATE[4]=true"}));
    }

    // A screen on a grid canvas: column positions from the spacings, the
    // outputs' positions and the screen's size.
    void screenGrid_data()
    {
        // Spacings holds one entry per line of the grid: one before each column and one after the
        // last, so three for two columns. Widths belong to outputs, not columns, and LastColumn is
        // an index.
        QTest::addColumn<QList<int>>("Spacings");
        QTest::addColumn<QList<int>>("Columns");
        QTest::addColumn<QList<int>>("Widths");
        QTest::addColumn<int>("LastColumn");
        QTest::addColumn<QList<int>>("Positions");
        QTest::addColumn<QList<int>>("CellStarts");
        QTest::addColumn<int>("Width");
        // Column 0 starts at the first spacing, 10; column 1 at 10 + 1920 + 20 = 1950; the screen
        // ends at 1950 + 1280 + 30 = 3260.
        QTest::newRow("worked example") << QList<int>{10, 20, 30} << QList<int>{0, 1} << QList<int>{1920, 1280} << 1
                                        << QList<int>{10, 1950} << QList<int>{10, 1950} << 3260;
        // A negative spacing at an outer line moves nothing: there is no neighbour to overlap, so
        // the first column stays at 0 and the width is 1920 + 1280 = 3200.
        QTest::newRow("first spacing -50") << QList<int>{-50, 0, 0} << QList<int>{0, 1} << QList<int>{1920, 1280} << 1
                                           << QList<int>{0, 1920} << QList<int>{0, 1920} << 3200;
        QTest::newRow("trailing spacing -30") << QList<int>{0, 0, -30} << QList<int>{0, 1} << QList<int>{1920, 1280}
                                              << 1 << QList<int>{0, 1920} << QList<int>{0, 1920} << 3200;
        // 1920 - 2047 is below 0, so column 1 is held at 0. The width is taken from the last
        // column, 0 + 1280, not from the wider output 0.
        QTest::newRow("covering past the start")
            << QList<int>{0, -2047, 0} << QList<int>{0, 1} << QList<int>{1920, 1280} << 1 << QList<int>{0, 0}
            << QList<int>{0, 0} << 1280;
        // Column 1 has no output and takes the cell size of 1000 that the test sets: 1920 + 1000 =
        // 2920.
        QTest::newRow("empty column") << QList<int>{0, 0, 0} << QList<int>{0} << QList<int>{1920} << 1 << QList<int>{0}
                                      << QList<int>{0, 1920} << 2920;
        QTest::newRow("two in one column") << QList<int>{0, 0} << QList<int>{0, 0} << QList<int>{1920, 1280} << 0
                                           << QList<int>{0, 0} << QList<int>{0} << 1920;
        // Column 3 is past the last column 1, so output 1 keeps the marker 555 and adds no width:
        // column 1 counts as empty and takes 1000.
        QTest::newRow("outside the grid") << QList<int>{0, 0, 0} << QList<int>{0, 3} << QList<int>{1920, 1280} << 1
                                          << QList<int>{0, 555} << QList<int>{0, 1920} << 2920;
    }
    void screenGrid()
    {
        QFETCH(QList<int>, Spacings);
        QFETCH(QList<int>, Columns);
        QFETCH(QList<int>, Widths);
        QFETCH(int, LastColumn);
        QFETCH(QList<int>, Positions);
        QFETCH(QList<int>, CellStarts);
        QFETCH(int, Width);
        Create();
        Set(xSCREEN_CANVAS_MODE_Desc, {0}, 0);
        Set(xSCREEN_GRID_SIZE_H_Desc, {0}, LastColumn);
        Set(xSCREEN_GRID_CELL_SIZE_H_Desc, {0}, 1000);
        for (int k = 0; k < Spacings.size(); ++k)
            Set(xSCREEN_GRID_SPACING_H_Desc, {0, k}, Spacings.at(k));
        for (int o = 0; o < Columns.size(); ++o)
        {
            Set(xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc, {o}, 1);
            Set(xSCREEN_GRID_OUT_POS_H_Desc, {0, o}, Columns.at(o));
            Set(xOUT_AOI_STATUS_PITCHED_SIZE_H_Desc, {o}, Widths.at(o));
            // Even outputs are 1080 high and odd ones 720, so the row height of 1080 checked below
            // is the larger of the two and not that of the last output placed.
            Set(xOUT_AOI_STATUS_PITCHED_SIZE_V_Desc, {o}, 720 + 360 * (o % 2 == 0));
            Set(xOUT_AOI_SCREEN_POS_H_Desc, {o}, 555);
            Set(xSCREEN_GRID_STATUS_OUT_POS_H_Desc, {0, o}, 7);
        }
        // Another screen's output and an output of A7 are not placed.
        Set(xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc, {20}, 31);
        Set(xSCREEN_GRID_OUT_POS_H_Desc, {0, 20}, 0);
        ScreenFixture::Settle();
        ORDER_RECORDER Recorder({xOUT_AOI_SCREEN_UPDATE_Desc});
        Manager->ComputeScreenAux(0);

        QList<int> Placed;
        QList<int> Moved;
        for (int o = 0; o < Columns.size(); ++o)
        {
            Placed << Int(xOUT_AOI_SCREEN_POS_H_Desc, {o});
            if (Positions.at(o) != 555)
                Moved << o;
            QCOMPARE(Int(xOUT_AOI_SCREEN_POS_V_Desc, {o}), 0);
            QCOMPARE(Int(xSCREEN_GRID_STATUS_OUT_POS_H_Desc, {0, o}), Columns.at(o) <= LastColumn ? Columns.at(o) : 7);
        }
        QCOMPARE(Placed, Positions);
        QCOMPARE(Int(xOUT_AOI_SCREEN_POS_H_Desc, {20}), 0);
        QList<int> Starts;
        for (int Column = 0; Column <= LastColumn; ++Column)
            Starts << Int(xSCREEN_GRID_STATUS_CELL_POS_H_Desc, {0, 0, Column});
        QCOMPARE(Starts, CellStarts);
        // The status reports the spacings as requested, even the negative outer ones that the
        // layout does not use.
        QCOMPARE(Ints(xSCREEN_GRID_STATUS_SPACING_H_Desc, 0, Spacings.size()), Spacings);
        QCOMPARE(Int(xSCREEN_SIZE_CUSTOM_H_Desc, {0}), Width);
        QCOMPARE(Int(xSCREEN_SIZE_CUSTOM_V_Desc, {0}), 1080);
        QCOMPARE(Int(xSCREEN_SIZE_MODE_Desc, {0}), 1);
        QCOMPARE(Int(xSCREEN_GRID_STATUS_CELL_SIZE_V_Desc, {0, 0, 0}), 1080);
        QStringList Requests;
        for (int o : Moved)
            Requests << QString("xOUT_AOI_SCREEN_UPDATE[%1]=true").arg(o);
        QCOMPARE(Recorder.Changes, Requests);
    }

    // A screen on a free canvas: the free size request and positions.
    void screenFree()
    {
        Create();
        Select(3, 3);
        Set(xSCREEN_FREE_SIZE_CUSTOM_H_Desc, {2}, 1000);
        Set(xSCREEN_FREE_SIZE_CUSTOM_V_Desc, {2}, 500);
        Set(xSCREEN_SIZE_MODE_Desc, {2}, 1);
        Set(xSCREEN_FREE_OUT_POS_H_Desc, {2, 3}, 100);
        Set(xSCREEN_FREE_OUT_POS_V_Desc, {2, 3}, 200);
        Set(xSCREEN_FREE_OUT_POS_H_Desc, {2, 4}, 300);
        // Selection 4 is screen 3, so the free position 300 stored for output 4 on screen 2 must
        // not be applied.
        Set(xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc, {4}, 4);
        ScreenFixture::Settle();
        ORDER_RECORDER Recorder({xOUT_AOI_SCREEN_UPDATE_Desc, xOUT_SLICE_UPDATE_Desc});
        Manager->ComputeScreenAux(2);
        QCOMPARE(QSize(Int(xSCREEN_SIZE_CUSTOM_H_Desc, {2}), Int(xSCREEN_SIZE_CUSTOM_V_Desc, {2})), QSize(1000, 500));
        QCOMPARE(Int(xSCREEN_SIZE_MODE_Desc, {2}), 0);
        QCOMPARE(QPoint(Int(xOUT_AOI_SCREEN_POS_H_Desc, {3}), Int(xOUT_AOI_SCREEN_POS_V_Desc, {3})), QPoint(100, 200));
        QCOMPARE(Int(xOUT_AOI_SCREEN_POS_H_Desc, {4}), 0);
        // The slices of every output are computed (free mode "CUSTOM"), each
        // before the output's own request.
        QCOMPARE(Recorder.Changes, QStringList({"xOUT_SLICE_UPDATE[3]=true", "xOUT_AOI_SCREEN_UPDATE[3]=true",
                                                "xOUT_SLICE_UPDATE[4]=true"}));
        Recorder.Changes.clear();
        Manager->ComputeScreenAux(2);
        QCOMPARE(Recorder.Changes, QStringList());
    }
};

DRX_TEST(TestScreenManager)
#include "tst_screen_manager.moc"
