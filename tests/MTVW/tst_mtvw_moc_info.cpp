/*
 * Checks which sources the multiviewer offers and where it places their pictures, on catalogue
 * variables held in memory and a manual clock. A test builds a rig, writes widget geometry, emits
 * enable requests and advances the clock, then reads the placement back from the catalogue
 * variables. Requests only start a timer; the placement appears when that timer runs, so a result
 * read before Run() is still the old one. The catalogue outlives each rig, which is why a rig
 * resets the variables before it creates the object under test.
 */
#include "drxtest.h"
#include "pc_fixture.h"

#include "MTVW/MTVW_ClassMtvwMocInfo.h"
#include "MTVW/MTVW_StatusHelper.h"
#include "PRECONFIG/PRECONFIG_ClassTimer.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"

#include <memory>

using PcFixture::Bits;
using PcFixture::Get;
using PcFixture::Set;

namespace
{
typedef QList<int> INTS;

// Every variable the placement writes, with the index of one source's
// target (screen and preset mode, or input) before the pipe.
QList<CLASS_VARS *> PlacementVars()
{
    // The order is a contract with Placed(): five screen variables, then five input variables,
    // both as width, height, enable, horizontal position, vertical position. A variable inserted
    // or moved here shifts the offsets used there.
    return {nSCREEN_MONITORING_SIZE_H_Desc, nSCREEN_MONITORING_SIZE_V_Desc, nSCREEN_MONITORING_ENABLE_Desc,
            nSCREEN_MONITORING_POS_H_Desc,  nSCREEN_MONITORING_POS_V_Desc,  nINPUT_MONITORING_SIZE_H_Desc,
            nINPUT_MONITORING_SIZE_V_Desc,  nINPUT_MONITORING_ENABLE_Desc,  nINPUT_MONITORING_POS_H_Desc,
            nINPUT_MONITORING_POS_V_Desc};
}

// What the placement of one source wrote.
struct T_PLACED
{
    // The members are filled by position, in Placed() and in the expected rows alike, so their
    // order can't change alone. The size is shared by both pipes; enable and position exist once
    // per pipe.
    int SizeH, SizeV;
    bool Enable0, Enable1;
    int X0, Y0, X1, Y1;
    bool operator==(T_PLACED const &O) const
    {
        return SizeH == O.SizeH && SizeV == O.SizeV && Enable0 == O.Enable0 && Enable1 == O.Enable1 && X0 == O.X0 &&
               Y0 == O.Y0 && X1 == O.X1 && Y1 == O.Y1;
    }
};
}
// Needed to carry the struct through addColumn and QFETCH; it has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(T_PLACED)
namespace QTest
{
// Lets a failed QCOMPARE print both placements. Qt Test frees the returned text with delete[],
// hence the copy made by qstrdup.
template <> char *toString(T_PLACED const &P)
{
    return qstrdup(QString::asprintf("size %dx%d enable %d/%d pipe0 (%d,%d) pipe1 (%d,%d)", P.SizeH, P.SizeV, P.Enable0,
                                     P.Enable1, P.X0, P.Y0, P.X1, P.Y1)
                       .toLatin1());
}
}

namespace
{
// The widget positions and sizes are written by the multiviewer's own client.
void SetMtvw(CLASS_VARS *Var, std::vector<int> const &Index, int Value)
{
    Var->Set(VAR_EVT_SRC_MTVW, Value, Index);
}

// The multiviewer information object on a clean catalogue, on the manual
// clock, with an unfinished start-up synchronisation.
struct MOC_INFO_RIG
{
    // The order matters: variables go back to their defaults and settle first, and only then is
    // the object created, so it starts from default values and without a pending request.
    MOC_INFO_RIG()
    {
        PcFixture::ResetAll();
        for (CLASS_VARS *Var : PlacementVars())
            Var->ResetVar(VAR_EVT_SRC_INTERNAL);
        nMONITORING_PIPE_OFFSET_H_Desc->ResetVar(VAR_EVT_SRC_INTERNAL);
        for (CLASS_VARS *Var :
             {static_cast<CLASS_VARS *>(nMTVW_SOURCE_SIZE_H_Desc), static_cast<CLASS_VARS *>(nMTVW_SOURCE_SIZE_V_Desc),
              static_cast<CLASS_VARS *>(nMTVW_SOURCE_POS_H_Desc), static_cast<CLASS_VARS *>(nMTVW_SOURCE_POS_V_Desc)})
            Var->ResetVar(VAR_EVT_SRC_MTVW);
        PcFixture::Settle();
        Info.reset(new CLASS_MTVW_MOC_INFO(nullptr));
    }
    // The object is destroyed before the last settling, so that nothing still queued is handled by
    // it.
    ~MOC_INFO_RIG()
    {
        Info.reset();
        PcFixture::Settle();
    }
    // Delivers the queued requests and runs the request timer if it is due.
    void Run() { PRECONFIG_ClockAdvance(10); }
    // Each call stands for one widget starting or ceasing to show the source, and the calls are
    // counted: two enables need two disables. The source comes first here, whereas Widget() takes
    // the output first.
    void Enable(int Source, int Output, bool On)
    {
        emit Info->SIGNAL_EnableSource(Source, Output, On);
        PcFixture::Settle();
    }
    static void Widget(int Output, int Source, int W, int H, int X, int Y)
    {
        SetMtvw(nMTVW_SOURCE_SIZE_H_Desc, {Output, Source}, W);
        SetMtvw(nMTVW_SOURCE_SIZE_V_Desc, {Output, Source}, H);
        SetMtvw(nMTVW_SOURCE_POS_H_Desc, {Output, Source}, X);
        SetMtvw(nMTVW_SOURCE_POS_V_Desc, {Output, Source}, Y);
    }
    // Meaningful for sources 1 to 104 only. Source 0, the timers and the stills have no target,
    // and for them the arithmetic below would point at an unrelated screen.
    static T_PLACED Placed(int Source)
    {
        int const Type = MtvwHlp_GetWidgetType(Source);
        bool const Input = Type == MTVW_WIDGET_TYPE_INPUT;
        // Inputs 73 to 104 become 0 to 31. Sources 49 to 72 become screens 24 to 47. Sources 1 to
        // 24 and 25 to 48 share screens 0 to 23 and differ in the preset mode: source 30 gives (30
        // - 1) % 24 = 5 with mode 1, source 60 gives 35 with mode 0.
        std::vector<int> const Target =
            Input ? std::vector<int>{Source - 73}
                  : std::vector<int>{Type == MTVW_WIDGET_TYPE_AUX ? Source - 25 : (Source - 1) % 24,
                                     Type == MTVW_WIDGET_TYPE_PREVIEW ? 1 : 0};
        auto Pipe = [&Target](int P) {
            std::vector<int> Index = Target;
            Index.push_back(P);
            return Index;
        };
        // Selects the input half or the screen half of PlacementVars().
        int const First = Input ? 5 : 0;
        QList<CLASS_VARS *> const V = PlacementVars();
        return {Get(V[First], Target).toInt(),       Get(V[First + 1], Target).toInt(),
                Get(V[First + 2], Pipe(0)).toBool(), Get(V[First + 2], Pipe(1)).toBool(),
                Get(V[First + 3], Pipe(0)).toInt(),  Get(V[First + 4], Pipe(0)).toInt(),
                Get(V[First + 3], Pipe(1)).toInt(),  Get(V[First + 4], Pipe(1)).toInt()};
    }
    static INTS Available(int Output) { return Bits(Get(xMTVW_WIDGET_STATUS_SOURCE_AVAILABLE_Desc, {Output})); }
    std::unique_ptr<CLASS_MTVW_MOC_INFO> Info;
};

// Counts the writes that change any placement variable.
struct PLACEMENT_WRITES
{
    // Counting starts here, so create it after the rig, or the rig's own resets may be counted.
    PLACEMENT_WRITES()
    {
        for (CLASS_VARS *Var : PlacementVars())
            Counters.emplace_back(new CHANGE_COUNTER(Var));
    }
    int Count() const
    {
        int Total = 0;
        for (auto const &Counter : Counters)
            Total += Counter->Count;
        return Total;
    }
    std::vector<std::unique_ptr<CHANGE_COUNTER>> Counters;
};

// Both ends are included: Range(105, 108) has four entries. A first value above the last gives an
// empty list.
INTS Range(int First, int Last)
{
    INTS List;
    for (int Value = First; Value <= Last; ++Value)
        List << Value;
    return List;
}
}

// Multiviewer source availability and placement on a catalogue in memory.
class TestMtvwMocInfo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { PcFixture::Catalogue(); }
    // Runs after every test function and every data row. A test that provokes an error on purpose
    // must take it itself, as widgetTypeIndexError() does, or it fails here.
    void cleanup()
    {
        QStringList const Errors = PcFixture::TakeErrors();
        QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    }

    void widgetType_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("type");
        // Both ends of each source range, so that a boundary moved by one is noticed. The value -1
        // counts as no source and, unlike 157, must not leave an error.
        int const Rows[][2] = {{-1, 5}, {0, 5},  {1, 3},   {24, 3},  {25, 4},  {48, 4},  {49, 0},
                               {72, 0}, {73, 2}, {104, 2}, {105, 6}, {108, 6}, {109, 1}, {156, 1}};
        for (auto const &Row : Rows)
            QTest::addRow("%d", Row[0]) << Row[0] << Row[1];
    }
    void widgetType()
    {
        QFETCH(int, source);
        QFETCH(int, type);
        QCOMPARE(MtvwHlp_GetWidgetType(source), type);
    }
    void widgetTypeIndexError()
    {
        // 156 is the last source, so 157 is the first index beyond the table.
        QCOMPARE(MtvwHlp_GetWidgetType(157), 7);
        QStringList const Errors = PcFixture::TakeErrors();
        QCOMPARE(Errors.size(), 1);
        // Start and end are compared separately because the line number between them changes with
        // the source file.
        QVERIFY2(Errors.first().startsWith("MTVW/MTVW_StatusHelper MtvwHlp_GetWidgetType() Line "),
                 qPrintable(Errors.first()));
        QVERIFY(Errors.first().endsWith(" Index error"));
    }

    void construction()
    {
        MOC_INFO_RIG Rig;
        QCOMPARE(Rig.Info->GetRequestTimer().objectName(), QStringLiteral("TIMER_MTVW_REQUESTS"));
        // Run() advances the clock by the same 10 ms; a longer interval would leave requests
        // waiting after a single Run().
        QCOMPARE(Rig.Info->GetRequestTimer().interval(), 10);
        QVERIFY(!Rig.Info->GetRequestTimer().isActive());
        QVERIFY(!Rig.Info->Is4kMode());
    }

    // Placement of one source shown on one or both monitoring outputs.
    void placement_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("on0");
        QTest::addColumn<bool>("on1");
        QTest::addColumn<int>("output4k"); // -1: no 4K monitoring output
        // With a source on both outputs, the smaller size is used and centred in the larger
        // widget. For 800x600 at (10, 5) and 600x451 at (20, 7), pipe 0 starts at 10 + (800 - 600)
        // / 2 = 110 and 5 + (600 - 451) / 2 = 79, the half being dropped.
        QTest::addColumn<T_PLACED>("expected");
        // Widgets: output 0 800x600 at (10, 5), output 1 600x451 at (20, 7).
        QTest::newRow("both, smaller on 1")
            << 1 << true << true << -1 << T_PLACED{600, 451, true, true, 110, 79, 20, 7};
        QTest::newRow("only on 0") << 30 << true << false << -1 << T_PLACED{800, 600, true, false, 10, 5, 0, 0};
        QTest::newRow("only on 1") << 30 << false << true << -1 << T_PLACED{600, 451, false, true, 0, 0, 20, 7};
        QTest::newRow("nowhere") << 80 << false << false << -1 << T_PLACED{0, 0, false, false, 0, 0, 0, 0};
        QTest::newRow("input on both") << 80 << true << true << -1 << T_PLACED{600, 451, true, true, 110, 79, 20, 7};
        QTest::newRow("aux on both") << 60 << true << true << -1 << T_PLACED{600, 451, true, true, 110, 79, 20, 7};
        // Output 1 in 4K, pipe-1 offset 1920.
        QTest::newRow("4K, only on 0") << 80 << true << false << 1 << T_PLACED{0, 0, false, false, 0, 0, -1920, 0};
        // A 4K output takes both pipes, so one widget enables both, and pipe 1 is shifted left by
        // the offset: 20 - 1920 = -1900. The row before shows that the shift is written even for a
        // source not shown there: 0 - 1920.
        QTest::newRow("4K, on 1") << 80 << false << true << 1 << T_PLACED{600, 451, true, true, 20, 7, -1900, 7};
        // The widget on the other output no longer counts: no smaller size is chosen and nothing
        // is centred.
        QTest::newRow("4K, on both") << 1 << true << true << 1 << T_PLACED{600, 451, true, true, 20, 7, -1900, 7};
        // The same rule with output 0 in 4K: its own 800x600 is kept, and pipe 1 starts at 10 -
        // 1920 = -1910.
        QTest::newRow("4K on 0, on both") << 1 << true << true << 0 << T_PLACED{800, 600, true, true, 10, 5, -1910, 5};
    }
    void placement()
    {
        QFETCH(int, source);
        QFETCH(bool, on0);
        QFETCH(bool, on1);
        QFETCH(int, output4k);
        QFETCH(T_PLACED, expected);
        MOC_INFO_RIG Rig;
        // Both widgets get their geometry even where a row shows only one, so a row also proves
        // that the geometry of the unused output is ignored.
        Rig.Widget(0, source, 800, 600, 10, 5);
        Rig.Widget(1, source, 600, 451, 20, 7);
        PcFixture::SetInternal(nMONITORING_PIPE_OFFSET_H_Desc, {1}, 1920);
        if (output4k >= 0)
            Set(xMONITORING_CONFIG_STATUS_CAPABILITY_Desc, {output4k}, 2);
        // Brings the 4K mode up to date before the sources are enabled.
        Rig.Run();
        QCOMPARE(Rig.Info->Is4kMode(), output4k >= 0);
        Rig.Enable(source, 0, on0);
        Rig.Enable(source, 1, on1);
        Rig.Run();
        QCOMPARE(Rig.Placed(source), expected);
        // Writing a placement must not request another run.
        QVERIFY(!Rig.Info->GetRequestTimer().isActive());
    }

    // The larger widget on output 1 centres the picture there.
    void placementCentresOnOutput1()
    {
        MOC_INFO_RIG Rig;
        Rig.Widget(0, 26, 600, 451, 10, 5);
        Rig.Widget(1, 26, 800, 600, 20, 7);
        Rig.Enable(26, 0, true);
        Rig.Enable(26, 1, true);
        Rig.Run();
        // Pipe 1 is centred this time: 20 + (800 - 600) / 2 = 120 and 7 + (600 - 451) / 2 = 81.
        // Pipe 0 keeps its own position.
        QCOMPARE(Rig.Placed(26), (T_PLACED{600, 451, true, true, 10, 5, 120, 81}));
    }

    // Two widgets of one output on a source: the picture stays while one of
    // them still shows it.
    void sharedSourceStaysShown()
    {
        MOC_INFO_RIG Rig;
        Rig.Widget(0, 2, 640, 360, 0, 0);
        Rig.Enable(2, 0, true);
        Rig.Enable(2, 0, true);
        Rig.Run();
        QCOMPARE(Rig.Info->ShownCount(0, 2), 2);
        // One widget switches from source 2 to source 3.
        Rig.Enable(2, 0, false);
        // Both requests are queued before the next Run(), so the switch is tested as one step.
        Rig.Enable(3, 0, true);
        Rig.Run();
        QCOMPARE(Rig.Placed(2).Enable0, true);
        QCOMPARE(Rig.Placed(2).SizeH, 640);
        QCOMPARE(Rig.Placed(3).Enable0, true);
        Rig.Enable(2, 0, false);
        Rig.Run();
        QCOMPARE(Rig.Placed(2), (T_PLACED{0, 0, false, false, 0, 0, 0, 0}));
        // Never below zero: a further disable does not cancel a later enable.
        Rig.Enable(2, 0, false);
        // If the count had dropped to -1, this enable would only bring it back to 0 and the
        // picture would stay off.
        Rig.Enable(2, 0, true);
        Rig.Run();
        QCOMPARE(Rig.Placed(2).Enable0, true);
    }

    // Requests that change nothing start no run, and sources that have no
    // monitoring target are served without a write.
    void requestsWithoutWrites()
    {
        MOC_INFO_RIG Rig;
        PLACEMENT_WRITES Writes;
        // No source and indexes outside 1 to 156 are dropped before the timer starts, whereas the
        // timers and stills further down do start a run.
        for (int Source : {0, -1, 157, 300})
            Rig.Enable(Source, 0, true);
        QVERIFY(!Rig.Info->GetRequestTimer().isActive());
        QCOMPARE(Rig.Info->ShownCount(0, 0), 0);
        // The pipe offset matters only on pipe 1 in 4K mode.
        PcFixture::SetInternal(nMONITORING_PIPE_OFFSET_H_Desc, {0}, 100);
        PcFixture::SetInternal(nMONITORING_PIPE_OFFSET_H_Desc, {1}, 100);
        // Settles without advancing the clock. Run() would also execute a wrongly started request,
        // and the inactive timer would then prove nothing.
        PcFixture::Settle();
        QVERIFY(!Rig.Info->GetRequestTimer().isActive());
        // Stills and timers.
        for (int Source : {105, 108, 109, 156})
        {
            Rig.Widget(0, Source, 320, 180, 4, 4);
            Rig.Enable(Source, 0, true);
        }
        QVERIFY(Rig.Info->GetRequestTimer().isActive());
        Rig.Run();
        QVERIFY(!Rig.Info->GetRequestTimer().isActive());
        QCOMPARE(Writes.Count(), 0);
        // In 4K mode a change of the pipe-1 offset places every source again.
        Set(xMONITORING_CONFIG_STATUS_CAPABILITY_Desc, {0}, 2);
        Rig.Run();
        Rig.Widget(0, 7, 1000, 500, 300, 20);
        Rig.Enable(7, 0, true);
        Rig.Run();
        // Uses the pipe-1 offset set earlier in this test: 300 - 100 = 200.
        QCOMPARE(Rig.Placed(7).X1, 200);
        PcFixture::SetInternal(nMONITORING_PIPE_OFFSET_H_Desc, {0}, 900);
        PcFixture::Settle();
        QVERIFY(!Rig.Info->GetRequestTimer().isActive());
        PcFixture::SetInternal(nMONITORING_PIPE_OFFSET_H_Desc, {1}, 250);
        Rig.Run();
        // 300 - 250 = 50, reached without a new enable or widget change.
        QCOMPARE(Rig.Placed(7).X1, 50);
    }

    // A widget position or size change places its source again.
    void widgetChangePlaces()
    {
        MOC_INFO_RIG Rig;
        Rig.Enable(90, 1, true);
        Rig.Run();
        SetMtvw(nMTVW_SOURCE_POS_V_Desc, {1, 90}, 33);
        PcFixture::Settle();
        QVERIFY(Rig.Info->GetRequestTimer().isActive());
        Rig.Run();
        QCOMPARE(Rig.Placed(90).Y1, 33);
        // No size was set in this test, so this is the default width the rig restored.
        QCOMPARE(Rig.Placed(90).SizeH, 1920);
    }

    void availability()
    {
        // Declared before the rig, so it is destroyed after it and the synchronisation outlasts
        // the object under test.
        SYNCHRO_GUARD Guard;
        MOC_INFO_RIG Rig;
        // Read before the changes, so that the later check compares with the real starting list
        // and not with an assumed one.
        INTS const Initial = Rig.Available(0);
        Set(xIN_AVAILABLE_Desc, {0}, true);
        Set(xIN_AVAILABLE_Desc, {31}, true);
        Set(xSTILL_SLOT_STATUS_AVAILABLE_Desc, {47}, true);
        Set(xSCREEN_STATUS_MODE_Desc, {0}, 1);
        // Mode 2 must not make a screen available: sources 2 and 26 are absent from the expected
        // list.
        Set(xSCREEN_STATUS_MODE_Desc, {1}, 2);
        Set(xSCREEN_STATUS_MODE_Desc, {24}, 1);
        Set(xSCREEN_STATUS_MODE_Desc, {47}, 1);
        PcFixture::Settle();
        // Before the end of the start-up synchronisation nothing is published.
        QVERIFY(!Rig.Info->GetRequestTimer().isActive());
        Rig.Run();
        QCOMPARE(Rig.Available(0), Initial);
        // The changes made earlier are published now, although none of the variables is written
        // again.
        Guard.Synchro.SetSyncroStatut(true);
        Rig.Run();
        // Screen 0 gives 1 and 25, screens 24 and 47 give 49 and 72, inputs 0 and 31 give 73 and
        // 104, and still 47 gives 109 + 47 = 156. Source 0 and 105 to 108 are listed without any
        // setting.
        INTS const Expected = INTS{0, 1, 25, 49, 72, 73, 104} + Range(105, 108) + INTS{156};
        QCOMPARE(Rig.Available(0), Expected);
        QCOMPARE(Rig.Available(1), Expected);
        // Afterwards every change publishes the list again.
        Set(xSCREEN_STATUS_MODE_Desc, {0}, 0);
        Set(xIN_AVAILABLE_Desc, {0}, false);
        Rig.Run();
        // Screen 0 takes both its sources, 1 and 25, out of the list, and input 0 takes out 73.
        QCOMPARE(Rig.Available(1), (INTS{0, 49, 72, 104} + Range(105, 108) + INTS{156}));
    }
};

DRX_TEST(TestMtvwMocInfo)
#include "tst_mtvw_moc_info.moc"
