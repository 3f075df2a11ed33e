/*
 * Checks how a soft-edge manager turns changes into marks, marks into passes, and settings into
 * the status of an output's four edges. CreateWithSelections() first brings a manager to rest with
 * given screens in its cache, since the cache decides which output belongs to which screen. After
 * that a test either changes one variable and reads marks and timer, or prepares variables and
 * calls ComputeOutput() directly. On a grid canvas a negative spacing becomes the width of the
 * overlap band along that grid line, and the line's settings go to the edges that lie on it.
 */
#include "canvas_fixture.h"
#include "drxtest.h"

#include "SCREEN/SCREEN_ClassSoftedgeManager.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <memory>

using namespace CanvasFixture;

namespace
{
// ENUM_SOFTEDGE_AREA and ENUM_GRID_DIMENSION
enum
{
    // The order enters the linear index, output times 4 plus area: the TOP edge of output 10 is
    // entry 42.
    LEFT,
    RIGHT,
    TOP,
    BOTTOM
};
enum
{
    ROW,
    COLUMN
};

// Gamma of screen-grid line k in dimension d, so that an edge's gamma tells
// which line it was taken from.
int LineGamma(int Line, int Dimension)
{
    return 10 + 2 * Line + Dimension;
}

// The data rows carry names, so the variable is looked up when a row runs. Null comes back for an
// unknown name and has to be checked before use.
CLASS_VARS *Named(QString const &Name)
{
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        if (Var->GetVarName() == Name)
            return Var;
    return nullptr;
}

QList<int> SetBits(QBitArray const &Bits)
{
    QList<int> Set;
    for (int i = 0; i < Bits.size(); ++i)
        if (Bits.testBit(i))
            Set << i;
    return Set;
}
}

// The soft-edge manager: what marks which output, the debounced update pass,
// and the soft-edge status from free settings, the screen grid and the slice grid.
class TestSoftedgeManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLASS_SOFTEDGE_MANAGER> Manager;
    QList<int> Computed;

    void Create()
    {
        Manager.reset(new CLASS_SOFTEDGE_MANAGER(nullptr));
        Manager->SetComputeObserver([this](int Output) { Computed << Output; });
    }
    void Timeout()
    {
        // A timeout is played by hand: the stop leaves the timer as an expired single-shot timer
        // would be, so a timer found running afterwards was started by the manager itself.
        const_cast<QTimer &>(Manager->GetUpdateTimer()).stop();
        Manager->UpdateEvent();
    }
    // Cached selections set and the pending work done.
    void CreateWithSelections(QList<QPair<int, int>> const &Selections)
    {
        // The selections are written after the constructor, which ignores the values it finds and
        // starts its cache at 0. The pass has to run synchronised to clear the initial marks of
        // all outputs.
        SetSynchronised(true);
        Create();
        for (auto const &Selection : Selections)
            Set(xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc, {Selection.first}, Selection.second);
        ScreenFixture::Settle();
        Timeout();
        ScreenFixture::Settle();
        Computed.clear();
    }
    void GridSettings(int Screen)
    {
        for (int Line = 0; Line < 9; ++Line)
            for (int Dimension : {ROW, COLUMN})
                Set(xSOFTEDGE_GRID_CURVE_GAMMA_Desc, {Screen, Line, Dimension}, LineGamma(Line, Dimension));
    }
    int Band(int Output, int Area) { return Int(xSOFTEDGE_AREA_SIZE_Desc, {Output, Area}); }
    int Gamma(int Output, int Area) { return Int(xSOFTEDGE_CURVE_GAMMA_Desc, {Output, Area}); }

private slots:
    void init()
    {
        Manager.reset();
        CanvasFixture::Reset();
        SetSynchronised(false);
        ScreenFixture::Settle();
        Computed.clear();
    }
    void cleanup()
    {
        Manager.reset();
        ScreenFixture::Settle();
    }

    // Nothing before the synchronisation; then every output once, and an
    // output without a screen gets no write.
    void debounce()
    {
        Set(xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc, {1}, 3);
        Create();
        QCOMPARE(Manager->GetOutputToUpdate(), QBitArray(24, true));
        QCOMPARE(Manager->GetScreenAuxSelectCache(), QList<int>(QVector<int>(24, 0).toList()));
        QVERIFY(Manager->GetUpdateTimer().isActive());
        QVERIFY(Manager->GetUpdateTimer().isSingleShot());
        QCOMPARE(Manager->GetUpdateTimer().interval(), 250);
        QCOMPARE(Manager->GetUpdateTimer().parent(), Manager.get());
        Set(xSOFTEDGE_FREE_AREA_SIZE_Desc, {1, LEFT}, 100);
        Timeout();
        QCOMPARE(Computed, QList<int>());
        QCOMPARE(Manager->GetUpdateTimer().interval(), 250);

        SetSynchronised(true);
        ORDER_RECORDER Recorder({xSOFTEDGE_AREA_SIZE_Desc, xSOFTEDGE_CURVE_GAMMA_Desc});
        Timeout();
        QList<int> All;
        for (int Output = 0; Output < 24; ++Output)
            All << Output;
        QCOMPARE(Computed, All);
        // Output 1 has selection 3 and a free band of 100, yet nothing is written: the selection
        // dates from before the manager, whose cache still says 0, and the computation goes by the
        // cache.
        QCOMPARE(Recorder.Changes, QStringList());
        QVERIFY(!Manager->GetUpdateTimer().isActive());

        // Ten changes on one screen: one pass, each output once, lowest first.
        Set(xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc, {9}, 3);
        Set(xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc, {4}, 3);
        ScreenFixture::Settle();
        Timeout();
        Computed.clear();
        for (int i = 0; i < 5; ++i)
        {
            // i % 4 returns to area 0 on the fifth turn, so area 0 of output 9 is written twice,
            // 30 and then 34, and the single pass has to copy the last value.
            Set(xSOFTEDGE_FREE_CURVE_GAMMA_Desc, {9, i % 4}, 30 + i);
            Set(xSOFTEDGE_FREE_BLACK_OFFSET_Desc, {4, i % 4}, 10 + i);
        }
        ScreenFixture::Settle();
        QCOMPARE(Manager->GetUpdateTimer().interval(), 50);
        Timeout();
        QCOMPARE(Computed, QList<int>({4, 9}));
        // On a free canvas (the default) the free settings are copied.
        QCOMPARE(Gamma(9, 0), 34);
        QCOMPARE(Int(xSOFTEDGE_BLACK_OFFSET_Desc, {4, 1}), 11);
    }

    // Which change marks which output.
    void marking_data()
    {
        QTest::addColumn<QList<int>>("Cache");
        QTest::addColumn<QString>("Variable");
        QTest::addColumn<QList<int>>("Index");
        QTest::addColumn<QVariant>("Value");
        QTest::addColumn<QList<int>>("Marked");
        QTest::addColumn<bool>("Armed");
        // Indexed by output: 6, 7 and 8 are on screen 2 (selection 3), 3 and 9 on screen 0, 4 on
        // screen 25, which is A2, and 5 on screen 4. Outputs 0 to 2 have none.
        QList<int> const Cache{0, 0, 0, 1, 26, 5, 3, 3, 3, 1};
        QTest::newRow("free setting, with a screen")
            << Cache << "xSOFTEDGE_FREE_BLACK_R_LEVEL" << QList<int>{6, TOP} << QVariant(5) << QList<int>{6} << true;
        // Armed is listed apart from Marked because the two can differ: a change without an output
        // to mark may still start the timer, as in the spacing row for screen 11, while this one
        // does not.
        QTest::newRow("free setting, without a screen")
            << Cache << "xSOFTEDGE_FREE_BLACK_R_LEVEL" << QList<int>{2, TOP} << QVariant(5) << QList<int>{} << false;
        QTest::newRow("free curve point") << Cache << "xSOFTEDGE_FREE_CURVE_POINT_X" << QList<int>{7, LEFT, 1}
                                          << QVariant(700) << QList<int>{7} << true;
        QTest::newRow("screen grid spacing") << Cache << "xSCREEN_GRID_STATUS_SPACING_H" << QList<int>{2, 4}
                                             << QVariant(-5) << QList<int>{6, 7, 8} << true;
        QTest::newRow("screen grid spacing, nobody there")
            << Cache << "xSCREEN_GRID_STATUS_SPACING_V" << QList<int>{11, 4} << QVariant(-5) << QList<int>{} << true;
        QTest::newRow("grid curve point of A2")
            << Cache << "xSOFTEDGE_GRID_CURVE_POINT_Y" << QList<int>{25, 1, COLUMN, 1} << QVariant(600) << QList<int>{4}
            << true;
        QTest::newRow("grid setting") << Cache << "xSOFTEDGE_GRID_BLACK_G_LEVEL" << QList<int>{0, 3, ROW} << QVariant(9)
                                      << QList<int>{3, 9} << true;
        QTest::newRow("grid cell of an output on that screen")
            << Cache << "xSCREEN_GRID_STATUS_OUT_POS_H" << QList<int>{0, 9} << QVariant(2) << QList<int>{9} << true;
        // Output 6 is on screen 2, so its cell on screen 0 has no effect on it, but a pass is
        // still scheduled.
        QTest::newRow("grid cell of an output elsewhere")
            << Cache << "xSCREEN_GRID_STATUS_OUT_POS_H" << QList<int>{0, 6} << QVariant(2) << QList<int>{} << true;
        QTest::newRow("canvas mode") << Cache << "xSCREEN_CANVAS_MODE" << QList<int>{4} << QVariant(0) << QList<int>{5}
                                     << true;
        QTest::newRow("slice spacing of a group") << Cache << "xOUT_SLICE_GRID_STATUS_SPACING_H" << QList<int>{8, 1}
                                                  << QVariant(-20) << QList<int>{8} << true;
        QTest::newRow("slice setting") << Cache << "xSOFTEDGE_SLICE_CURVE_TYPE" << QList<int>{5, 2, ROW} << QVariant(1)
                                       << QList<int>{5} << true;
        QTest::newRow("slice curve point") << Cache << "xSOFTEDGE_SLICE_CURVE_POINT_Y" << QList<int>{3, 0, COLUMN, 0}
                                           << QVariant(600) << QList<int>{3} << true;
        QTest::newRow("slice cell") << Cache << "xOUT_SLICE_GRID_STATUS_OUT_POS_V" << QList<int>{6, 2} << QVariant(1)
                                    << QList<int>{6} << true;
        QTest::newRow("group") << Cache << "xOUT_AOI_STATUS_GROUP" << QList<int>{8} << QVariant(1) << QList<int>{8}
                               << true;
        QTest::newRow("DP box") << Cache << "xOUT_AOI_STATUS_DP_BOX_MODE" << QList<int>{8} << QVariant(2)
                                << QList<int>{8} << true;
        // The computation reads the plug mode, but a change of it does not mark the output by
        // itself.
        QTest::newRow("plug mode") << Cache << "xCONFIGOUTPUT_STATUS_PLUG_MODE" << QList<int>{8} << QVariant(1)
                                   << QList<int>{} << false;
        QTest::newRow("output status") << Cache << "xOUT_AOI_STATUS_GLOBAL" << QList<int>{8} << QVariant(2)
                                       << QList<int>{} << false;
        // The mark is set even though the output ends up without a screen, and the cache has to
        // follow to 0.
        QTest::newRow("selection to none")
            << Cache << "xOUT_AOI_STATUS_SCREENAUX_SELECT" << QList<int>{3} << QVariant(0) << QList<int>{3} << true;
    }
    void marking()
    {
        QFETCH(QList<int>, Cache);
        QFETCH(QString, Variable);
        QFETCH(QList<int>, Index);
        QFETCH(QVariant, Value);
        QFETCH(QList<int>, Marked);
        QFETCH(bool, Armed);
        QList<QPair<int, int>> Selections;
        for (int Output = 0; Output < Cache.size(); ++Output)
            if (Cache.at(Output) != 0)
                Selections << qMakePair(Output, Cache.at(Output));
        CreateWithSelections(Selections);
        CLASS_VARS *const Var = Named(Variable);
        QVERIFY(Var != nullptr);
        Set(Var, std::vector<int>(Index.begin(), Index.end()), Value);
        ScreenFixture::Settle();
        QCOMPARE(SetBits(Manager->GetOutputToUpdate()), Marked);
        QCOMPARE(Manager->GetUpdateTimer().isActive(), Armed);
        if (Variable == "xOUT_AOI_STATUS_SCREENAUX_SELECT")
            QCOMPARE(Manager->GetScreenAuxSelectCache().at(Index.first()), 0);
    }

    // Grid canvas, output 4 a "2X1" group at cell (2, 0) of S1: outer edges
    // from the screen grid, the inner edge from the group's slice grid.
    void gridGroupEdges()
    {
        CreateWithSelections({{4, 1}, {5, 1}});
        Set(xSCREEN_CANVAS_MODE_Desc, {0}, 0);
        Set(xOUT_AOI_STATUS_GLOBAL_Desc, {4}, 2);
        Set(xOUT_AOI_STATUS_GLOBAL_Desc, {5}, 3);
        Set(xOUT_AOI_STATUS_GROUP_Desc, {4}, 1);
        Set(xSCREEN_GRID_STATUS_OUT_POS_H_Desc, {0, 4}, 2);
        Set(xOUT_SLICE_GRID_STATUS_OUT_POS_H_Desc, {4, 1}, 1);
        Set(xSCREEN_GRID_STATUS_SPACING_H_Desc, {0, 2}, -64);
        Set(xSCREEN_GRID_STATUS_SPACING_H_Desc, {0, 3}, 10);
        Set(xSCREEN_GRID_STATUS_SPACING_V_Desc, {0, 1}, -32);
        Set(xOUT_SLICE_GRID_STATUS_SPACING_H_Desc, {4, 0}, -128);
        GridSettings(0);
        Set(xSOFTEDGE_SLICE_CURVE_GAMMA_Desc, {4, 0, COLUMN}, 45);
        Set(xSOFTEDGE_SLICE_CURVE_POINT_X_Desc, {4, 0, COLUMN, 1}, 700);
        Set(xSOFTEDGE_SLICE_CURVE_ENABLE_Desc, {4, 0, COLUMN}, true);
        Set(xSOFTEDGE_GRID_BLACK_B_LEVEL_Desc, {0, 1, ROW}, 99);
        ScreenFixture::Settle();

        // The grouped output computes nothing itself.
        ORDER_RECORDER Recorder({xSOFTEDGE_AREA_SIZE_Desc, xSOFTEDGE_CURVE_GAMMA_Desc});
        // Output 5 has status 3, a member of a group; its edges are written when output 4, the
        // first of the group with status 2, is computed.
        Manager->ComputeOutput(5);
        QCOMPARE(Recorder.Changes, QStringList());

        Manager->ComputeOutput(4);
        struct EDGE
        {
            int Output;
            int Area;
            int Band;
            int Gamma;
        };
        EDGE const Edges[] = {{4, LEFT, 64, LineGamma(2, COLUMN)},
                              {4, RIGHT, 128, 45},
                              {4, TOP, 0, LineGamma(0, ROW)},
                              {4, BOTTOM, 32, LineGamma(1, ROW)},
                              {5, LEFT, 128, 45},
                              {5, RIGHT, 0, LineGamma(3, COLUMN)},
                              {5, TOP, 0, LineGamma(0, ROW)},
                              {5, BOTTOM, 32, LineGamma(1, ROW)}};
        for (EDGE const &Edge : Edges)
        {
            QCOMPARE(Band(Edge.Output, Edge.Area), Edge.Band);
            QCOMPARE(Gamma(Edge.Output, Edge.Area), Edge.Gamma);
        }
        // The two outputs share the settings of the line where they meet.
        QCOMPARE(Int(xSOFTEDGE_CURVE_POINT_X_Desc, {4, RIGHT, 1}), 700);
        QCOMPARE(Int(xSOFTEDGE_CURVE_POINT_X_Desc, {5, LEFT, 1}), 700);
        QCOMPARE(Int(xSOFTEDGE_CURVE_ENABLE_Desc, {5, LEFT}), 1);
        QCOMPARE(Int(xSOFTEDGE_CURVE_ENABLE_Desc, {5, RIGHT}), 0);
        QCOMPARE(Int(xSOFTEDGE_BLACK_B_LEVEL_Desc, {4, BOTTOM}), 99);
        QCOMPARE(Int(xSOFTEDGE_BLACK_B_LEVEL_Desc, {5, BOTTOM}), 99);
        QCOMPARE(ScreenFixture::TakeErrors(), QStringList());
    }

    // A DP box is one grid cell: edges from its cell's lines, in the order
    // top, bottom, right, left. "1X4" resets the status instead.
    void dpBoxEdges()
    {
        CreateWithSelections({{10, 3}, {11, 3}});
        Set(xSCREEN_CANVAS_MODE_Desc, {2}, 0);
        GridSettings(2);
        for (int Output : {10, 11})
        {
            Set(xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc, {Output}, 1);
            Set(xSCREEN_GRID_STATUS_OUT_POS_H_Desc, {2, Output}, 1);
            Set(xSCREEN_GRID_STATUS_OUT_POS_V_Desc, {2, Output}, 2);
        }
        Set(xOUT_AOI_STATUS_DP_BOX_MODE_Desc, {10}, 2);
        Set(xOUT_AOI_STATUS_DP_BOX_MODE_Desc, {11}, 3);
        for (int Area = 0; Area < 4; ++Area)
        {
            // Values other than the reset ones, so that each reset shows. The gamma of 20 expected
            // later cannot come from the cell's lines either, which have 13 to 16.
            Set(xSOFTEDGE_AREA_SIZE_Desc, {11, Area}, 50);
            Set(xSOFTEDGE_CURVE_GAMMA_Desc, {11, Area}, 30);
            Set(xSOFTEDGE_CURVE_POINT_Y_Desc, {11, Area, 1}, 800);
            Set(xSOFTEDGE_BLACK_R_LEVEL_Desc, {11, Area}, 7);
        }
        ScreenFixture::Settle();
        ORDER_RECORDER Recorder({xSOFTEDGE_CURVE_GAMMA_Desc});
        Manager->ComputeOutput(10);
        // Entries 42, 43, 41 and 40 are areas 2, 3, 1 and 0 of output 10 (10 * 4 + area); the
        // order of the writes is part of the check.
        QCOMPARE(Recorder.Changes, QStringList({QString("xSOFTEDGE_CURVE_GAMMA[42]=%1").arg(LineGamma(2, ROW)),
                                                QString("xSOFTEDGE_CURVE_GAMMA[43]=%1").arg(LineGamma(3, ROW)),
                                                QString("xSOFTEDGE_CURVE_GAMMA[41]=%1").arg(LineGamma(2, COLUMN)),
                                                QString("xSOFTEDGE_CURVE_GAMMA[40]=%1").arg(LineGamma(1, COLUMN))}));

        Manager->ComputeOutput(11);
        for (int Area = 0; Area < 4; ++Area)
        {
            QCOMPARE(Band(11, Area), 0);
            QCOMPARE(Gamma(11, Area), 20);
            QCOMPARE(Int(xSOFTEDGE_BLACK_R_LEVEL_Desc, {11, Area}), 0);
            QCOMPARE(Int(xSOFTEDGE_CURVE_POINT_Y_Desc, {11, Area, 1}),
                     xSOFTEDGE_CURVE_POINT_Y_Desc->GetVarSignedDefaultValue({11, Area, 1}));
        }
    }

    // A "2X2" group based on output 22: its slices 2 and 3 would be outputs
    // 24 and 25, which do not exist; they write nothing.
    void groupPastTheLastOutput()
    {
        CreateWithSelections({{22, 1}});
        Set(xSCREEN_CANVAS_MODE_Desc, {0}, 0);
        Set(xOUT_AOI_STATUS_GROUP_Desc, {22}, 3);
        QPoint const Cells[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int s = 0; s < 4; ++s)
        {
            Set(xOUT_SLICE_GRID_STATUS_OUT_POS_H_Desc, {22, s}, Cells[s].x());
            Set(xOUT_SLICE_GRID_STATUS_OUT_POS_V_Desc, {22, s}, Cells[s].y());
        }
        Set(xOUT_SLICE_GRID_STATUS_SPACING_H_Desc, {22, 0}, -40);
        Set(xOUT_SLICE_GRID_STATUS_SPACING_V_Desc, {22, 0}, -30);
        ScreenFixture::Settle();
        ScreenFixture::TakeErrors();
        Manager->ComputeOutput(22);
        // Slices 0 and 1 are outputs 22 and 23: they overlap by 40 side by side, and the row line
        // under them gives both a bottom band of 30 although the lower outputs do not exist.
        QCOMPARE(Band(22, RIGHT), 40);
        QCOMPARE(Band(22, BOTTOM), 30);
        QCOMPARE(Band(23, LEFT), 40);
        QCOMPARE(Band(23, BOTTOM), 30);
        QStringList const Errors = ScreenFixture::TakeErrors();
        // The run does leave errors for the outputs past the end; what must not appear is a
        // complaint about the output mode, which is valid here.
        QVERIFY(!Errors.isEmpty());
        QCOMPARE(Errors.filter("OutputMode").size(), 0);
    }

    // Free canvas: the free settings exactly, whatever the output's status;
    // no screen or an unknown canvas mode: nothing. A plug mode stored out
    // of range is traced and computed as a single slice.
    void freeCanvasAndFailures()
    {
        CreateWithSelections({{3, 5}, {6, 6}, {7, 7}});
        // Status 3 would stop the computation on a grid canvas, and plug mode 1 would make the DP
        // box mode count; neither matters on a free canvas.
        Set(xOUT_AOI_STATUS_GLOBAL_Desc, {3}, 3);
        Set(xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc, {3}, 1);
        Set(xSOFTEDGE_FREE_AREA_SIZE_Desc, {3, RIGHT}, 120);
        Set(xSOFTEDGE_FREE_CURVE_ENABLE_Desc, {3, TOP}, true);
        Set(xSOFTEDGE_FREE_CURVE_POINT_X_Desc, {3, BOTTOM, 0}, 500);
        Set(xSOFTEDGE_FREE_BLACK_G_LEVEL_Desc, {3, LEFT}, 77);
        ScreenFixture::Settle();
        Manager->ComputeOutput(3);
        QCOMPARE(Band(3, RIGHT), 120);
        QCOMPARE(Int(xSOFTEDGE_CURVE_ENABLE_Desc, {3, TOP}), 1);
        QCOMPARE(Int(xSOFTEDGE_CURVE_POINT_X_Desc, {3, BOTTOM, 0}), 500);
        QCOMPARE(Int(xSOFTEDGE_BLACK_G_LEVEL_Desc, {3, LEFT}), 77);

        ORDER_RECORDER Recorder({xSOFTEDGE_AREA_SIZE_Desc, xSOFTEDGE_CURVE_GAMMA_Desc});
        Set(xSOFTEDGE_FREE_AREA_SIZE_Desc, {2, RIGHT}, 120);
        // Output 2 has no cached screen, so its free band of 120 stays uncopied.
        Manager->ComputeOutput(2);
        bool Ok = false;
        // Selection 6 of output 6 is screen 5, so the unknown mode goes to index 5; it is stored
        // through the cache write instead of Set().
        xSCREEN_CANVAS_MODE_Desc->CacheWriteVarValue(5, xSCREEN_CANVAS_MODE_Desc->GetLinearIndex({5}, &Ok), QString());
        Set(xSOFTEDGE_FREE_AREA_SIZE_Desc, {6, RIGHT}, 120);
        Manager->ComputeOutput(6);
        QCOMPARE(Recorder.Changes, QStringList());

        Set(xSCREEN_CANVAS_MODE_Desc, {6}, 0);
        Set(xSCREEN_GRID_STATUS_OUT_POS_H_Desc, {6, 7}, 1);
        Set(xSCREEN_GRID_STATUS_SPACING_H_Desc, {6, 1}, -16);
        Set(xSCREEN_GRID_STATUS_SPACING_H_Desc, {6, 2}, -24);
        xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc->CacheWriteVarValue(
            2, xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc->GetLinearIndex({7}, &Ok), QString());
        ScreenFixture::TakeErrors();
        Manager->ComputeOutput(7);
        QStringList const Errors = ScreenFixture::TakeErrors();
        QCOMPARE(Errors.size(), 1);
        QVERIFY(Errors.first().startsWith("SCREEN/SCREEN_ClassSoftedgeManager ComputeOutput() Line "));
        QVERIFY(Errors.first().endsWith(" OutputMode not handled"));
        QCOMPARE(Band(7, LEFT), 16);
        QCOMPARE(Band(7, RIGHT), 24);
    }
};

DRX_TEST(TestSoftedgeManager)
#include "tst_softedge_manager.moc"
