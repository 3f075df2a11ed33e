/*
 * Runs the canvas screen manager against the variables and compares what it publishes with values
 * worked out by hand. A test usually sets the requests with Configure() and Set(), then calls
 * Create() to build the manager, then Refresh() to make it compute; after a later change it calls
 * ScreenFixture::Settle() before reading results. Some checks read the manager's own model
 * instead, through GetConfigOutput(), GetConfigScreen() and the linked list of outputs that
 * ListOf() walks. Screen and output indexes start at 0 here, while the Select value of an output
 * starts at 1.
 */
#include "canvas_fixture.h"
#include "drxtest.h"

#include "SCREEN/SCREEN_ClassCanvasScreenManager.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QPoint>
#include <QRect>

#include <memory>

using namespace CanvasFixture;

namespace
{
typedef CLASS_CANVAS_SCREEN_MANAGER::T_CONFIG_OUTPUT T_OUTPUT;

// Position of a slice in the canvas of its output, as opposed to SliceAoi(), which reads the
// slice's own area of interest.
QPoint SliceInOutput(int Output, int Slice)
{
    return QPoint(Int(xOUT_SLICE_AOI_STATUS_OUTPUT_POS_H_Desc, {Output, Slice}),
                  Int(xOUT_SLICE_AOI_STATUS_OUTPUT_POS_V_Desc, {Output, Slice}));
}

QSize Size(CLASS_VARS *H, CLASS_VARS *V, int Index)
{
    return QSize(Int(H, {Index}), Int(V, {Index}));
}

// Turns the bit array into the list of output indexes whose bit is set, in rising order, so a
// failed comparison shows the outputs.
QList<int> CoveringBits(int Screen)
{
    QBitArray const Bits = xSCREEN_STATUS_COVERING_WARNING_Desc->GetBoolArrayValue(VAR_EVT_SRC_INTERNAL, {Screen});
    QList<int> Set;
    for (int i = 0; i < Bits.size(); ++i)
        if (Bits.testBit(i))
            Set << i;
    return Set;
}

// Entries of a screen's output list, at most 30 steps (a cyclic list stops there).
QList<int> ListOf(CLASS_CANVAS_SCREEN_MANAGER const &Manager, int Screen)
{
    QList<int> Outputs;
    // There are 24 outputs, so a well-formed list ends before the limit of 30; reaching it means
    // that the links form a loop.
    for (T_OUTPUT const *Entry = Manager.GetConfigScreen(Screen).firstOutput; Entry != nullptr && Outputs.size() < 30;
         Entry = Entry->nextOnScreen)
        Outputs << Entry->outputIndex;
    return Outputs;
}
}

// The canvas screen manager: its model at start-up, areas of interest with
// overscan compensation, slice placement, screen sizes, covering warnings,
// auxiliary screen layers and the request handlers.
class TestCanvasScreenManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLASS_CANVAS_SCREEN_MANAGER> Manager;

    // The manager reads its starting model from the variables as it is built, so what a test wants
    // in that model is set before this call. init() has already emptied Manager, so two managers
    // never live side by side.
    void Create() { Manager.reset(new CLASS_CANVAS_SCREEN_MANAGER(nullptr)); }
    // The format of each output first, then its output refresh.
    void Refresh(QList<int> const &Outputs)
    {
        for (int Output : Outputs)
            Set(xOUT_FORMAT_UPDATE_Desc, {Output}, true);
        // Settled between the two loops so that every format has been handled before the first
        // output refresh is asked for.
        ScreenFixture::Settle();
        for (int Output : Outputs)
            Set(xOUT_AOI_SCREEN_UPDATE_Desc, {Output}, true);
        ScreenFixture::Settle();
    }

private slots:
    void init()
    {
        // Destroyed before the variables go back to their defaults, otherwise the old manager
        // would take these changes for requests.
        Manager.reset();
        CanvasFixture::Reset();
    }
    void cleanup()
    {
        Manager.reset();
        ScreenFixture::Settle();
    }

    // The model starts from the published status; no output is on a screen.
    void startupModel()
    {
        Configure({.Output = 3, .Select = 1});
        Set(xSCREEN_STATUS_MODE_Desc, {0}, 1);
        // Set before the manager exists, and still 0 in the model below: the overscan is not read
        // at start-up, whereas the slice mode is.
        Set(xOUT_SLICE_AOI_OVERSCAN_COMP_Desc, {3, 2}, 5);
        Set(xOUT_SLICE_MODE_Desc, {3}, 1);
        Set(xOUT_AOI_STATUS_SIZE_H_Desc, {3}, 1280);
        // The two box modes are given different values to show which one the model starts from:
        // the published 2, not the configured 3.
        Set(xOUT_AOI_STATUS_DP_BOX_MODE_Desc, {3}, 2);
        Set(xCONFIGOUTPUT_STATUS_DP_BOX_MODE_Desc, {3}, 3);
        QBitArray Warning(24);
        Warning.setBit(5);
        // A warning left from before is planted on screen 7; the model has to start with 24 clear
        // bits all the same.
        Set(xSCREEN_STATUS_COVERING_WARNING_Desc, {7}, Warning);
        Create();

        T_OUTPUT const &Output = Manager->GetConfigOutput(3);
        QCOMPARE(Manager->GetOutputCount(), 24);
        QCOMPARE(Manager->GetScreenCount(), 48);
        QCOMPARE(Output.screenAuxSelect, 1);
        QCOMPARE(Output.outputSizeH, 1280);
        QCOMPARE(Output.aoiSizeH, 1280);
        QCOMPARE(Output.dpBoxMode, 2);
        QCOMPARE(int(Output.slices.size()), 4);
        for (auto const &Slice : Output.slices)
        {
            QCOMPARE(Slice.sliceMode, 1);
            QCOMPARE(Slice.overscanComp, 0);
        }
        for (int Screen = 0; Screen < 48; ++Screen)
        {
            auto const &Entry = Manager->GetConfigScreen(Screen);
            QVERIFY(Entry.firstOutput == nullptr);
            QVERIFY(!Entry.outputsPresent);
            QCOMPARE(Entry.coveringWarning, QBitArray(24));
            // Screens 0 to 23 are chained to their neighbours, with no link before 0 or after 23.
            // Screens 24 to 47 have no neighbours.
            bool const Chained = Screen < 24;
            QCOMPARE(Entry.prevScreen, Chained && Screen > 0 ? &Manager->GetConfigScreen(Screen - 1) : nullptr);
            QCOMPARE(Entry.nextScreen, Chained && Screen < 23 ? &Manager->GetConfigScreen(Screen + 1) : nullptr);
        }
        // Nothing is published or computed at start-up, and the screen
        // handlers compute nothing while no output refresh has run.
        Set(xSCREEN_CANVAS_MODE_Desc, {0}, 0);
        ScreenFixture::Settle();
        // Screen 0 is enabled but has no output, so a computation would have given 0. The default
        // of 1920 shows that none took place.
        QCOMPARE(Int(xSCREEN_STATUS_SIZE_H_Desc, {0}), 1920);
        QCOMPARE(Int(xOUT_AOI_STATUS_SLICE_MAX_SIZE_H_Desc, {3}), 1920);
    }

    // One unassigned 1X1 output: the slice's area of interest, fitted with
    // or without overscan compensation, or custom.
    void areaOfInterest_data()
    {
        QTest::addColumn<int>("Width");
        QTest::addColumn<int>("Height");
        QTest::addColumn<int>("Mode");
        QTest::addColumn<int>("Overscan");
        QTest::addColumn<QRect>("Custom");
        QTest::addColumn<QRect>("Expected");
        // 1920 x 25000 / 100000 = 480 and 1080 x 25000 / 100000 = 270; half of each size gives 960
        // x 540.
        QTest::newRow("custom quarter") << 1920 << 1080 << 1 << 0 << QRect(25000, 25000, 50000, 50000)
                                        << QRect(480, 270, 960, 540);
        // 1920 x 99999 / 100000 is 1919.98, cut to 1919. One column is left to the right of it, so
        // the full width asked for shrinks to 1.
        QTest::newRow("custom cut at the edge")
            << 1920 << 1080 << 1 << 0 << QRect(99999, 0, 100000, 100000) << QRect(1919, 0, 1, 1080);
        // A size of 0 is raised to one pixel, but not when the slice itself is empty, as the next
        // row shows.
        QTest::newRow("custom of nothing") << 1920 << 1080 << 1 << 0 << QRect(0, 0, 0, 0) << QRect(0, 0, 1, 1);
        QTest::newRow("custom on an empty slice") << 0 << 0 << 1 << 0 << QRect(0, 0, 0, 0) << QRect(0, 0, 0, 0);
        QTest::newRow("fitted") << 1920 << 1080 << 0 << 0 << QRect() << QRect(0, 0, 1920, 1080);
        // 5 % less is 1824 x 1026, which has the exact ratio 16:9. The 96 columns and 54 rows
        // removed are shared between the two sides: 48 and 27.
        QTest::newRow("overscan 5, exact") << 1920 << 1080 << 0 << 5 << QRect() << QRect(48, 27, 1824, 1026);
        // 97 % of 1080 is 1047.6, but a height of 1047 has no whole width at 16:9. The next lower
        // one that has is 1044 = 116 x 9, with 116 x 16 = 1856 columns; the margins are 64 / 2 =
        // 32 and 36 / 2 = 18.
        QTest::newRow("overscan 3, exact below") << 1920 << 1080 << 0 << 3 << QRect() << QRect(32, 18, 1856, 1044);
        // 1000 and 777 have no common divisor, so no smaller height keeps the ratio exactly. The
        // height stays at 99 %, 769, and the width is 769 x 1000 / 777 = 989 after cutting; the
        // left margin 11 / 2 is cut to 5.
        QTest::newRow("overscan 1, no exact height") << 1000 << 777 << 0 << 1 << QRect() << QRect(5, 4, 989, 769);
        QTest::newRow("overscan 20") << 1920 << 1080 << 0 << 20 << QRect() << QRect(192, 108, 1536, 864);
        // Products beyond 32 bits: 40000 x 99999.
        QTest::newRow("custom on a very wide slice")
            << 40000 << 1080 << 1 << 0 << QRect(99999, 0, 100000, 100000) << QRect(39999, 0, 1, 1080);
        // Nothing to fit and no ratio to keep: a size of 0 has to pass through without a division
        // by it and without an error.
        QTest::newRow("overscan on an empty slice") << 0 << 0 << 0 << 5 << QRect() << QRect(0, 0, 0, 0);
        QTest::newRow("overscan on a slice of no height") << 1920 << 0 << 0 << 5 << QRect() << QRect(0, 0, 1920, 0);
    }
    void areaOfInterest()
    {
        QFETCH(int, Width);
        QFETCH(int, Height);
        QFETCH(int, Mode);
        QFETCH(int, Overscan);
        QFETCH(QRect, Custom);
        QFETCH(QRect, Expected);
        // Select stays 0, so the output belongs to no screen and the result depends on its own
        // settings alone.
        Configure({.Output = 2, .Width = Width, .Height = Height});
        Set(xOUT_SLICE_AOI_MODE_Desc, {2, 0}, Mode);
        Set(xOUT_SLICE_AOI_OVERSCAN_COMP_Desc, {2, 0}, Overscan);
        if (Mode == 1)
        {
            Set(xOUT_SLICE_AOI_CUSTOM_POS_H_Desc, {2, 0}, Custom.x());
            Set(xOUT_SLICE_AOI_CUSTOM_POS_V_Desc, {2, 0}, Custom.y());
            Set(xOUT_SLICE_AOI_CUSTOM_WIDTH_H_Desc, {2, 0}, Custom.width());
            Set(xOUT_SLICE_AOI_CUSTOM_WIDTH_V_Desc, {2, 0}, Custom.height());
        }
        Create();
        Refresh({2});

        QCOMPARE(SliceAoi(2, 0), Expected);
        // The output alone: its area of interest is its slice's, at (0, 0) on
        // a 65535 x 65535 canvas, without pitch.
        QCOMPARE(Aoi(2), Expected);
        // The maximum size is that of the output before overscan or custom area, unlike the
        // pitched and clamped sizes below.
        QCOMPARE(Size(xOUT_AOI_STATUS_MAX_SIZE_H_Desc, xOUT_AOI_STATUS_MAX_SIZE_V_Desc, 2), QSize(Width, Height));
        QCOMPARE(Size(xOUT_AOI_STATUS_PITCHED_SIZE_H_Desc, xOUT_AOI_STATUS_PITCHED_SIZE_V_Desc, 2), Expected.size());
        QCOMPARE(Size(xOUT_AOI_STATUS_CLAMPED_SIZE_H_Desc, xOUT_AOI_STATUS_CLAMPED_SIZE_V_Desc, 2), Expected.size());
        QCOMPARE(Int(xOUT_AOI_STATUS_SLICE_COUNT_Desc, {2}), 1);
        QCOMPARE(ScreenFixture::TakeErrors(), QStringList());
    }

    // Slice layouts of one unassigned output: slice sizes, placement in the
    // output canvas and the output's area of interest.
    void slicePlacement_data()
    {
        QTest::addColumn<int>("Group");
        QTest::addColumn<int>("Plug");
        QTest::addColumn<int>("DpBox");
        QTest::addColumn<int>("Width");
        QTest::addColumn<int>("SliceMode");
        QTest::addColumn<QList<int>>("CustomPosH");
        QTest::addColumn<QList<int>>("Overscan");
        QTest::addColumn<QSize>("SliceMax");
        QTest::addColumn<QSize>("Max");
        QTest::addColumn<QList<QPoint>>("Slices");
        QTest::addColumn<QRect>("Expected");
        QTest::newRow("2X1 automatic") << 1 << 0 << 1 << 1920 << 0 << QList<int>{} << QList<int>{} << QSize(1920, 1080)
                                       << QSize(3840, 1080) << QList<QPoint>{{0, 0}, {1920, 0}}
                                       << QRect(0, 0, 3840, 1080);
        // Slice 1, top right, shrinks to 1824 x 1026, so slice 3 under it starts at row 1026
        // instead of 1080. It keeps column 1920 because slice 2 to its left is still 1920 wide.
        // The output stays 3840 x 2160, as slices 0, 1 and 2 still start or end where they did,
        // and slice 3 reaches the right edge.
        QTest::newRow("2X2 with 5 % on slice 1")
            << 3 << 0 << 1 << 1920 << 0 << QList<int>{} << QList<int>{0, 5, 0, 0} << QSize(1920, 1080)
            << QSize(3840, 2160) << QList<QPoint>{{0, 0}, {1920, 0}, {0, 1080}, {1920, 1026}}
            << QRect(0, 0, 3840, 2160);
        QTest::newRow("1X3 automatic") << 5 << 0 << 1 << 1920 << 0 << QList<int>{} << QList<int>{} << QSize(1920, 1080)
                                       << QSize(1920, 3240) << QList<QPoint>{{0, 0}, {0, 1080}, {0, 2160}}
                                       << QRect(0, 0, 1920, 3240);
        // A custom position is a share of the room left beside the slice: 3840 - 1920 = 1920
        // columns. 0 gives column 0 and 100000 gives column 1920.
        QTest::newRow("2X1 custom, both ends")
            << 1 << 0 << 1 << 1920 << 1 << QList<int>{0, 100000} << QList<int>{} << QSize(1920, 1080)
            << QSize(3840, 1080) << QList<QPoint>{{0, 0}, {1920, 0}} << QRect(0, 0, 3840, 1080);
        // 50000 is half of the 1920 free columns, so both slices land on column 960, one over the
        // other, and the output's area is no larger than one slice.
        QTest::newRow("2X1 custom, both centred")
            << 1 << 0 << 1 << 1920 << 1 << QList<int>{50000, 50000} << QList<int>{} << QSize(1920, 1080)
            << QSize(3840, 1080) << QList<QPoint>{{960, 0}, {960, 0}} << QRect(960, 0, 1920, 1080);
        // The signal is cut in four strips of 7680 / 4 = 1920 columns, which box mode 2 places in
        // two rows of two and box mode 1, in the next row, side by side.
        QTest::newRow("DP box 2X2 of 7680 x 1080")
            << 0 << 1 << 2 << 7680 << 0 << QList<int>{} << QList<int>{} << QSize(1920, 1080) << QSize(3840, 2160)
            << QList<QPoint>{{0, 0}, {1920, 0}, {0, 1080}, {1920, 1080}} << QRect(0, 0, 3840, 2160);
        QTest::newRow("DP box 4X1 of 7680 x 1080")
            << 0 << 1 << 1 << 7680 << 0 << QList<int>{} << QList<int>{} << QSize(1920, 1080) << QSize(7680, 1080)
            << QList<QPoint>{{0, 0}, {1920, 0}, {3840, 0}, {5760, 0}} << QRect(0, 0, 7680, 1080);
    }
    void slicePlacement()
    {
        QFETCH(int, Group);
        QFETCH(int, Plug);
        QFETCH(int, DpBox);
        QFETCH(int, Width);
        QFETCH(int, SliceMode);
        QFETCH(QList<int>, CustomPosH);
        QFETCH(QList<int>, Overscan);
        QFETCH(QSize, SliceMax);
        QFETCH(QSize, Max);
        QFETCH(QList<QPoint>, Slices);
        QFETCH(QRect, Expected);
        Configure({.Output = 4, .Group = Group, .Plug = Plug, .DpBox = DpBox, .Width = Width});
        Set(xOUT_SLICE_MODE_Desc, {4}, SliceMode);
        // Entries that a row doesn't give keep the defaults restored by init(); an empty list
        // leaves every slice alone.
        for (int i = 0; i < CustomPosH.size(); ++i)
            Set(xOUT_SLICE_CUSTOM_POS_H_Desc, {4, i}, CustomPosH.at(i));
        for (int i = 0; i < Overscan.size(); ++i)
            Set(xOUT_SLICE_AOI_OVERSCAN_COMP_Desc, {4, i}, Overscan.at(i));
        Create();
        Refresh({4});

        QCOMPARE(Size(xOUT_AOI_STATUS_SLICE_MAX_SIZE_H_Desc, xOUT_AOI_STATUS_SLICE_MAX_SIZE_V_Desc, 4), SliceMax);
        QCOMPARE(Size(xOUT_AOI_STATUS_MAX_SIZE_H_Desc, xOUT_AOI_STATUS_MAX_SIZE_V_Desc, 4), Max);
        // The number of expected positions is also the expected slice count, so a row can't list
        // too few slices unnoticed.
        QCOMPARE(Int(xOUT_AOI_STATUS_SLICE_COUNT_Desc, {4}), Slices.size());
        QList<QPoint> Placed;
        for (int Slice = 0; Slice < Slices.size(); ++Slice)
            Placed << SliceInOutput(4, Slice);
        QCOMPARE(Placed, Slices);
        QCOMPARE(Aoi(4), Expected);
        QCOMPARE(Int(xOUT_AOI_STATUS_GROUP_Desc, {4}), Group);
    }

    // Rotation swaps the slice size only when the output may be rotated.
    void rotation_data()
    {
        QTest::addColumn<bool>("Enable");
        QTest::addColumn<int>("Rotation");
        QTest::addColumn<QSize>("SliceMax");
        QTest::addColumn<int>("Published");
        // Rotations 1 and 3 are quarter turns and swap width and height; 2 is a half turn and
        // keeps them.
        QTest::newRow("90 degrees") << true << 1 << QSize(1080, 1920) << 1;
        QTest::newRow("180 degrees") << true << 2 << QSize(1920, 1080) << 2;
        QTest::newRow("270 degrees") << true << 3 << QSize(1080, 1920) << 3;
        // Without the permission the request is dropped as a whole: the size isn't swapped and the
        // published rotation is 0, not the 1 asked for.
        QTest::newRow("90 degrees, not allowed") << false << 1 << QSize(1920, 1080) << 0;
    }
    void rotation()
    {
        QFETCH(bool, Enable);
        QFETCH(int, Rotation);
        QFETCH(QSize, SliceMax);
        QFETCH(int, Published);
        Configure({.Output = 0, .RotationEnable = Enable, .Rotation = Rotation});
        Create();
        Refresh({0});
        QCOMPARE(Size(xOUT_AOI_STATUS_SLICE_MAX_SIZE_H_Desc, xOUT_AOI_STATUS_SLICE_MAX_SIZE_V_Desc, 0), SliceMax);
        QCOMPARE(Int(xOUT_AOI_STATUS_ROTATION_Desc, {0}), Published);
        QCOMPARE(Int(xOUT_AOI_STATUS_ROTATION_CAPABILITY_Desc, {0}), int(Enable));
        QCOMPARE(Aoi(0).size(), SliceMax);
    }

    // An output on a screen of custom size 1920 x 1080: position in force,
    // pitched and clamped sizes; the screen keeps its custom size.
    void placementOnCustomScreen_data()
    {
        QTest::addColumn<QPoint>("Position");
        QTest::addColumn<QSize>("Pitch");
        QTest::addColumn<QPoint>("InForce");
        QTest::addColumn<QSize>("Pitched");
        QTest::addColumn<QSize>("Clamped");
        // The pitch is in thousandths: 1920 x 1500 / 1000 = 2880. From column 100 and row 50 the
        // screen leaves 1920 - 100 = 1820 by 1080 - 50 = 1030, and this cuts the pitched size down
        // to the clamped one.
        QTest::newRow("pitch 1500") << QPoint(100, 50) << QSize(1500, 1000) << QPoint(100, 50) << QSize(2880, 1080)
                                    << QSize(1820, 1030);
        // Column 2000 lies outside the screen and is brought back to the last one, 1919, so one
        // column remains visible.
        QTest::newRow("beyond the right edge")
            << QPoint(2000, 0) << QSize(1000, 1000) << QPoint(1919, 0) << QSize(1920, 1080) << QSize(1, 1080);
        // The two axes have pitches of their own: 1920 x 0.5 = 960 and 1080 x 0.25 = 270. Both
        // fit, so nothing is clamped.
        QTest::newRow("inside") << QPoint(0, 0) << QSize(500, 250) << QPoint(0, 0) << QSize(960, 270)
                                << QSize(960, 270);
    }
    void placementOnCustomScreen()
    {
        QFETCH(QPoint, Position);
        QFETCH(QSize, Pitch);
        QFETCH(QPoint, InForce);
        QFETCH(QSize, Pitched);
        QFETCH(QSize, Clamped);
        Configure({.Output = 6,
                   .Select = 3,
                   .PosH = Position.x(),
                   .PosV = Position.y(),
                   .PitchH = Pitch.width(),
                   .PitchV = Pitch.height()});
        Set(xSCREEN_STATUS_MODE_Desc, {2}, 1);
        // Size mode 1 makes the screen keep the custom size below instead of growing to the extent
        // of its output, which would be 2880 columns wide or more in the first row.
        Set(xSCREEN_SIZE_MODE_Desc, {2}, 1);
        Set(xSCREEN_SIZE_CUSTOM_H_Desc, {2}, 1920);
        Set(xSCREEN_SIZE_CUSTOM_V_Desc, {2}, 1080);
        Create();
        Refresh({6});
        QCOMPARE(QPoint(Int(xOUT_AOI_STATUS_SCREEN_POS_H_Desc, {6}), Int(xOUT_AOI_STATUS_SCREEN_POS_V_Desc, {6})),
                 InForce);
        QCOMPARE(Size(xOUT_AOI_STATUS_PITCHED_SIZE_H_Desc, xOUT_AOI_STATUS_PITCHED_SIZE_V_Desc, 6), Pitched);
        QCOMPARE(Size(xOUT_AOI_STATUS_CLAMPED_SIZE_H_Desc, xOUT_AOI_STATUS_CLAMPED_SIZE_V_Desc, 6), Clamped);
        QCOMPARE(Size(xSCREEN_STATUS_SIZE_H_Desc, xSCREEN_STATUS_SIZE_V_Desc, 2), QSize(1920, 1080));
        QCOMPARE(ListOf(*Manager, 2), QList<int>{6});
    }

    // Outputs of a free-style screen in automatic size: the screen's size is
    // their extent; outputs mostly covered by the others are flagged.
    void sizeAndCovering_data()
    {
        QTest::addColumn<QList<QPoint>>("Positions");
        QTest::addColumn<QSize>("ScreenSize");
        QTest::addColumn<QList<int>>("Covered");
        QTest::newRow("side by side") << QList<QPoint>{{0, 0}, {1920, 0}} << QSize(3840, 1080) << QList<int>{};
        // Each output covers the other entirely, so both are flagged, not just one of them.
        QTest::newRow("same place") << QList<QPoint>{{0, 0}, {0, 0}} << QSize(1920, 1080) << QList<int>{0, 1};
        // 1920 - 480 = 1440 shared columns, and 1440 / 1920 is 0.75. The limit itself isn't
        // flagged; one column more in the next row, 1441 / 1920, is. The extent is 480 + 1920 =
        // 2400.
        QTest::newRow("overlap of exactly 0.75")
            << QList<QPoint>{{0, 0}, {480, 0}} << QSize(2400, 1080) << QList<int>{};
        QTest::newRow("overlap just above 0.75")
            << QList<QPoint>{{0, 0}, {479, 0}} << QSize(2399, 1080) << QList<int>{0, 1};
        // A is covered 40 % by B and 40 % by C on the same pixels: 0.8.
        QTest::newRow("the same pixels counted twice")
            << QList<QPoint>{{0, 0}, {1152, 0}, {1152, 0}} << QSize(3072, 1080) << QList<int>{0, 1, 2};
    }
    void sizeAndCovering()
    {
        QFETCH(QList<QPoint>, Positions);
        QFETCH(QSize, ScreenSize);
        QFETCH(QList<int>, Covered);
        QList<int> Outputs;
        for (int i = 0; i < Positions.size(); ++i)
        {
            // Outputs start at 10 so that an output index can't be mistaken for its rank on the
            // screen; the covering bits are numbered by output.
            Configure({.Output = 10 + i, .Select = 1, .PosH = Positions.at(i).x(), .PosV = Positions.at(i).y()});
            Outputs << 10 + i;
        }
        Set(xSCREEN_STATUS_MODE_Desc, {0}, 1);
        Create();
        Refresh(Outputs);
        QCOMPARE(Size(xSCREEN_STATUS_SIZE_H_Desc, xSCREEN_STATUS_SIZE_V_Desc, 0), ScreenSize);
        QList<int> Expected;
        for (int i : Covered)
            Expected << 10 + i;
        QCOMPARE(CoveringBits(0), Expected);
        // The outputs are linked in the order in which they were refreshed, here also that of
        // their indexes.
        QCOMPARE(ListOf(*Manager, 0), Outputs);
        // Set on this main screen although its outputs leave AuxAdvanced false;
        // auxiliaryScreenLayers() shows that an auxiliary screen follows that setting.
        QVERIFY(Int(xSCREEN_STATUS_IS_AUX_ADVANCED_Desc, {0}));
    }

    // Outputs that are not in use count for nothing; disabled and grouped
    // ones publish an empty area of interest. A disabled or empty screen is 0 x 0.
    void outputsNotInUse()
    {
        Configure({.Output = 0, .Select = 1});
        // Status 2, the default of OUTPUT, is an output in use. The positions 1920 and 3840 of the
        // two others would widen the screen if they were counted.
        Configure({.Output = 1, .Select = 1, .Status = 1, .PosH = 1920});
        Configure({.Output = 2, .Select = 1, .Status = 3, .PosH = 3840});
        Set(xSCREEN_STATUS_MODE_Desc, {0}, 1);
        Set(xSCREEN_STATUS_MODE_Desc, {1}, 1);
        // Planted before the manager is built: 777 is no result the geometry could give, so
        // finding it afterwards shows that it was carried over and not computed.
        Set(xOUT_AOI_STATUS_PITCHED_SIZE_H_Desc, {1}, 777);
        Create();
        Refresh({0, 1, 2});
        QCOMPARE(ListOf(*Manager, 0), QList<int>{0});
        QCOMPARE(Size(xSCREEN_STATUS_SIZE_H_Desc, xSCREEN_STATUS_SIZE_V_Desc, 0), QSize(1920, 1080));
        // "AVAILABLE": republished with its last values.
        QCOMPARE(Int(xOUT_AOI_STATUS_PITCHED_SIZE_H_Desc, {1}), 777);
        // "GROUPED": zeros, the slice count and slice sizes kept.
        QCOMPARE(Aoi(2), QRect(0, 0, 0, 0));
        QCOMPARE(Size(xOUT_AOI_STATUS_MAX_SIZE_H_Desc, xOUT_AOI_STATUS_MAX_SIZE_V_Desc, 2), QSize(0, 0));
        QCOMPARE(Int(xOUT_AOI_STATUS_GROUP_Desc, {2}), 0);
        QCOMPARE(Int(xOUT_AOI_STATUS_SLICE_MAX_SIZE_H_Desc, {2}), 1920);

        // Screen 2 loses its only output, screen 1 becomes disabled.
        Set(xCONFIGOUTPUT_STATUS_SCREENAUX_SELECT_Desc, {0}, 2);
        ScreenFixture::Settle();
        QCOMPARE(ListOf(*Manager, 1), QList<int>{0});
        QCOMPARE(Size(xSCREEN_STATUS_SIZE_H_Desc, xSCREEN_STATUS_SIZE_V_Desc, 1), QSize(1920, 1080));
        // The output is still assigned to the screen; the mode alone brings the size to 0 and
        // clears outputsPresent.
        Set(xSCREEN_STATUS_MODE_Desc, {1}, 0);
        ScreenFixture::Settle();
        QCOMPARE(Size(xSCREEN_STATUS_SIZE_H_Desc, xSCREEN_STATUS_SIZE_V_Desc, 1), QSize(0, 0));
        QVERIFY(!Manager->GetConfigScreen(1).outputsPresent);
    }

    // A stacked screen takes the size of the screen before it; S1 stacked has none.
    void stackedScreens()
    {
        Configure({.Output = 0, .Select = 1});
        Configure({.Output = 1, .Select = 1, .PosH = 1920});
        // Mode 1 is a screen of its own and mode 2 a stacked one. The size goes down the chain:
        // screen 1 takes 3840 x 1080 from screen 0, and screen 2 takes it from screen 1.
        Set(xSCREEN_STATUS_MODE_Desc, {0}, 1);
        Set(xSCREEN_STATUS_MODE_Desc, {1}, 2);
        Set(xSCREEN_STATUS_MODE_Desc, {2}, 2);
        Create();
        Refresh({0, 1});
        QCOMPARE(Size(xSCREEN_STATUS_SIZE_H_Desc, xSCREEN_STATUS_SIZE_V_Desc, 0), QSize(3840, 1080));
        QCOMPARE(Size(xSCREEN_STATUS_SIZE_H_Desc, xSCREEN_STATUS_SIZE_V_Desc, 1), QSize(3840, 1080));
        QCOMPARE(Size(xSCREEN_STATUS_SIZE_H_Desc, xSCREEN_STATUS_SIZE_V_Desc, 2), QSize(3840, 1080));
        // True although both outputs are assigned to screen 0: a stacked screen counts those of
        // the screen it follows.
        QVERIFY(Manager->GetConfigScreen(1).outputsPresent);

        // Screen 0 has no previous screen to take a size from, so it falls to 0 x 0 even with its
        // two outputs.
        Set(xSCREEN_STATUS_MODE_Desc, {0}, 2);
        ScreenFixture::Settle();
        QCOMPARE(Size(xSCREEN_STATUS_SIZE_H_Desc, xSCREEN_STATUS_SIZE_V_Desc, 0), QSize(0, 0));
    }

    // An auxiliary screen takes its layers from its first output.
    void auxiliaryScreenLayers_data()
    {
        QTest::addColumn<bool>("Advanced");
        QTest::addColumn<int>("LayerCount");
        QTest::addColumn<QList<int>>("Layers");
        // An output of capability 2 gives two layers of capability 1 when advanced, and one layer
        // of capability 2 when plain. Entry 0 stays 0 in both cases; the layers start at entry 1.
        QTest::newRow("advanced 4K") << true << 2 << QList<int>{0, 1, 1, 0};
        QTest::newRow("plain 4K") << false << 1 << QList<int>{0, 2, 0, 0};
    }
    void auxiliaryScreenLayers()
    {
        QFETCH(bool, Advanced);
        QFETCH(int, LayerCount);
        QFETCH(QList<int>, Layers);
        // Select 25 is screen index 24, the first one after the 24 chained screens.
        Configure({.Output = 8, .Select = 25, .Capability = 2, .AuxAdvanced = Advanced});
        Set(xSCREEN_STATUS_MODE_Desc, {24}, 1);
        Set(xSCREEN_STATUS_IS_SEAMLESS_Desc, {24}, true);
        // Every entry, 0 to 128, starts with 8, a value that isn't expected anywhere, so a 0 read
        // later was written by the manager.
        for (int Layer = 0; Layer < 129; ++Layer)
            Set(xSCREENLAYER_STATUS_CAPABILITY_Desc, {24, Layer}, 8);
        Create();
        Refresh({8});
        QCOMPARE(Int(xSCREEN_STATUS_LAYER_COUNT_Desc, {24}), LayerCount);
        QCOMPARE(Int(xSCREEN_STATUS_OUTPUT_COUNT_Desc, {24}), 1);
        QCOMPARE(Int(xSCREEN_STATUS_CAPABILITIES_COUNT_Desc, {24}), 1);
        QCOMPARE(Int(xSCREEN_STATUS_IS_AUX_ADVANCED_Desc, {24}), int(Advanced));
        // Was set to true above: the manager has to clear it for this screen.
        QCOMPARE(Int(xSCREEN_STATUS_IS_SEAMLESS_Desc, {24}), 0);
        QCOMPARE(Ints(xSCREENLAYER_STATUS_CAPABILITY_Desc, 24, 4), Layers);
        QCOMPARE(Int(xSCREENLAYER_STATUS_CAPABILITY_Desc, {24, 128}), 0);
        QCOMPARE(ListOf(*Manager, 24), QList<int>{8});

        // Without outputs: no layers at all.
        Set(xCONFIGOUTPUT_STATUS_SCREENAUX_SELECT_Desc, {8}, 26);
        ScreenFixture::Settle();
        Set(xSCREEN_STATUS_MODE_Desc, {24}, 1);
        ScreenFixture::Settle();
        // Neither the move nor the mode request recomputes the layers, so the old count is still
        // published. The direct call to UpdateScreenInfo() below brings it to 0.
        QCOMPARE(Int(xSCREEN_STATUS_LAYER_COUNT_Desc, {24}), Advanced ? 2 : 1);
        Manager->UpdateScreenInfo(24);
        QCOMPARE(Int(xSCREEN_STATUS_LAYER_COUNT_Desc, {24}), 0);
        QCOMPARE(Ints(xSCREENLAYER_STATUS_CAPABILITY_Desc, 24, 4), QList<int>({0, 0, 0, 0}));
    }

    // An entry still linked into a list is unlinked before it is appended
    // again: the lists stay finite and an output is in one list only.
    void outputListsStayConsistent()
    {
        Configure({.Output = 5, .Select = 1, .Available = false});
        Configure({.Output = 6, .Select = 1});
        Set(xSCREEN_STATUS_MODE_Desc, {0}, 1);
        Set(xSCREEN_STATUS_MODE_Desc, {1}, 1);
        Create();
        // Not available: appended by every refresh and never rebuilt away.
        Refresh({5});
        // The second refresh finds the output linked already. Appended without being unlinked, it
        // would become its own neighbour and ListOf() would give 30 entries.
        Refresh({5});
        QCOMPARE(ListOf(*Manager, 0), QList<int>{5});
        Refresh({6});
        // The refresh of output 6 rebuilds the list from the available outputs, which leaves
        // output 5 out until its own next refresh appends it behind 6.
        QCOMPARE(ListOf(*Manager, 0), QList<int>{6});

        Refresh({5});
        QCOMPARE(ListOf(*Manager, 0), QList<int>({6, 5}));
        // Output 5 is the last of the list, and it has to leave screen 0 as well as join screen 1.
        Set(xCONFIGOUTPUT_STATUS_SCREENAUX_SELECT_Desc, {5}, 2);
        ScreenFixture::Settle();
        QCOMPARE(ListOf(*Manager, 0), QList<int>{6});
        QCOMPARE(ListOf(*Manager, 1), QList<int>{5});
        QVERIFY(Manager->GetConfigOutput(6).prevOnScreen == nullptr);

        // Called directly on the manager's own entry; the cast is there because GetConfigOutput()
        // hands it out as const. Removing the sole entry has to leave an empty list and not touch
        // the other screen.
        Manager->RemoveOutputFromScreen(1, const_cast<T_OUTPUT *>(&Manager->GetConfigOutput(5)));
        QCOMPARE(ListOf(*Manager, 1), QList<int>());
        QCOMPARE(ListOf(*Manager, 0), QList<int>{6});
    }

    // The handlers: a free-canvas update only when true, a format only when
    // its size changed, slice settings of an output without a screen later.
    void requestHandlers()
    {
        Configure({.Output = 0, .Select = 1});
        Configure({.Output = 1, .Select = 1, .PosH = 1920});
        Configure({.Output = 2});
        Set(xSCREEN_STATUS_MODE_Desc, {0}, 1);
        // Free size mode 1 asks for the custom size, but it stays a request: the refresh still
        // gives the extent 1920 + 1920 = 3840, until xSCREEN_FREE_UPDATE is set to true.
        Set(xSCREEN_FREE_SIZE_MODE_Desc, {0}, 1);
        Set(xSCREEN_SIZE_CUSTOM_H_Desc, {0}, 2000);
        Set(xSCREEN_SIZE_CUSTOM_V_Desc, {0}, 1000);
        Create();
        Refresh({0, 1, 2});
        QCOMPARE(Size(xSCREEN_STATUS_SIZE_H_Desc, xSCREEN_STATUS_SIZE_V_Desc, 0), QSize(3840, 1080));
        Set(xSCREEN_FREE_UPDATE_Desc, {0}, false);
        ScreenFixture::Settle();
        QCOMPARE(Int(xSCREEN_STATUS_SIZE_H_Desc, {0}), 3840);
        Set(xSCREEN_FREE_UPDATE_Desc, {0}, true);
        ScreenFixture::Settle();
        QCOMPARE(Size(xSCREEN_STATUS_SIZE_H_Desc, xSCREEN_STATUS_SIZE_V_Desc, 0), QSize(2000, 1000));
        // A custom size change re-reads the size mode in force ("AUTO").
        Set(xSCREEN_SIZE_CUSTOM_H_Desc, {0}, 2100);
        ScreenFixture::Settle();
        // Back to the extent of the outputs and not 2100 x 1000, as the mode in force wasn't
        // changed by the free update.
        QCOMPARE(Size(xSCREEN_STATUS_SIZE_H_Desc, xSCREEN_STATUS_SIZE_V_Desc, 0), QSize(3840, 1080));

        // A new format of the unassigned output recomputes it alone.
        Set(nOUT_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc, {2}, 1280);
        Set(nOUT_FORMAT_PARAM_V_ACTIVE_LINES_ODD_Desc, {2}, 720);
        Set(xOUT_FORMAT_UPDATE_Desc, {2}, true);
        ScreenFixture::Settle();
        QCOMPARE(Aoi(2), QRect(0, 0, 1280, 720));
        // The same size again publishes nothing.
        Set(xOUT_AOI_STATUS_SIZE_H_Desc, {2}, 99);
        Set(xOUT_FORMAT_UPDATE_Desc, {2}, false);
        ScreenFixture::Settle();
        QCOMPARE(Int(xOUT_AOI_STATUS_SIZE_H_Desc, {2}), 99);

        // Slice settings of an output without a screen wait for its refresh.
        Set(xOUT_SLICE_AOI_OVERSCAN_COMP_Desc, {2, 0}, 5);
        Set(xOUT_SLICE_AOI_UPDATE_Desc, {2, 0}, true);
        ScreenFixture::Settle();
        // The request was raised, but the model still holds the old overscan, and
        // xOUT_SLICE_UPDATE has to follow for it to be read.
        QCOMPARE(Manager->GetConfigOutput(2).slices.front().overscanComp, 0);
        Set(xOUT_SLICE_UPDATE_Desc, {2}, true);
        ScreenFixture::Settle();
        // 5 % off 1280 x 720 gives 1216 x 684, with margins of 64 / 2 = 32 and 36 / 2 = 18.
        QCOMPARE(SliceAoi(2, 0), QRect(32, 18, 1216, 684));

        // On a screen: the slice settings and the output's signal size.
        Set(xOUT_STATUS_SIZE_H_Desc, {1}, 1280);
        Set(xOUT_STATUS_SIZE_V_Desc, {1}, 720);
        Set(xOUT_SLICE_AOI_UPDATE_Desc, {1, 0}, true);
        ScreenFixture::Settle();
        // Output 1 starts at column 1920 and is now 1280 wide, so the screen ends at 3200. Its
        // height stays 1080 because of output 0.
        QCOMPARE(Size(xSCREEN_STATUS_SIZE_H_Desc, xSCREEN_STATUS_SIZE_V_Desc, 0), QSize(3200, 1080));
        QCOMPARE(ScreenFixture::TakeErrors(), QStringList());
    }
};

DRX_TEST(TestCanvasScreenManager)
#include "tst_canvas_manager.moc"
