/*
 * Drives CLASS_STATUS_MANAGER through the shared catalogue variables: a test writes sources, group
 * status, GPO settings or blink requests with Set, calls Settle so that the manager reacts, then
 * compares the variables the manager writes. Those variables outlive a test, so init resets them
 * and builds a new manager for each data row. Screen and Source put a screen and its layers in
 * place, and Flags reads back the lit program and preview flags. Layer sources count from 1 while
 * flags and tally bits count from 0: source 3 is input flag 2, and source 33 is still slot 0. The
 * blink test moves a manual clock instead of waiting.
 */
#include "drxdevice.h"
#include "drxtest.h"
#include "screen_fixture.h"

#include "SCREEN/SCREEN_ClassStatusManager.h"
#include "SCREEN/SCREEN_Clock.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <algorithm>
#include <memory>

namespace
{
using ScreenFixture::Get;
using ScreenFixture::Set;

QList<CLASS_VARS *> StateVars()
{
    // Handed to Reset before each test. A test that writes another state variable needs it added
    // here, or its value can carry over into the next test.
    return {xPE_INPUTNUM_Desc,
            xSCREENAUXGROUP_STATUS_Desc,
            xSCREENAUXGROUP_STATUS_IS_USED_Desc,
            xSCREEN_STATUS_LAYER_COUNT_Desc,
            xSCREENAUXGROUP_PRESET_UP_Desc,
            xSCREENAUXGROUP_PRESET_DOWN_Desc,
            xIN_IS_ON_PROGRAM_Desc,
            xIN_IS_ON_PREVIEW_Desc,
            xSTILL_SLOT_IS_ON_PROGRAM_Desc,
            xSTILL_SLOT_IS_ON_PREVIEW_Desc,
            xGPIO_OUT_MODE_Desc,
            xGPIO_OUT_CMD_Desc,
            xGPIO_OUT_STATE_Desc,
            xGPIO_OUT_TALLY_INPUT_Desc,
            xGPIO_OUT_AVAILABLE_Desc,
            xGPIO_IN_AVAILABLE_Desc,
            xIN_PLUG_LED_COLOR_STATUS_Desc,
            xOUT_PLUG_LED_COLOR_STATUS_Desc,
            xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc,
            nPRECONFIG_BRIDGE_DONE_Desc};
}

// The indexes of a bool variable that hold true, as "name[index]" texts.
QStringList Flags()
{
    // The result follows the order of the variables below: program inputs, preview inputs, program
    // stills, preview stills. Expected lists must use the same order, since QStringList comparison
    // is ordered.
    QStringList Result;
    for (auto *Var : {xIN_IS_ON_PROGRAM_Desc, xIN_IS_ON_PREVIEW_Desc, xSTILL_SLOT_IS_ON_PROGRAM_Desc,
                      xSTILL_SLOT_IS_ON_PREVIEW_Desc})
    {
        // Sorted so that the texts do not depend on the order in which the variable returns its
        // indexes. This local list hides the fixture's Set function inside the loop.
        QList<int> Set = Var->GetAllLinearIndexDifferentsFromDefault(QString());
        std::sort(Set.begin(), Set.end());
        // Only the leading letter of the variable name is cut: xIN_IS_ON_PROGRAM with index 2
        // reads "IN_IS_ON_PROGRAM[2]".
        for (int Index : Set)
            Result << QString("%1[%2]").arg(Var->GetVarName().mid(1)).arg(Index);
    }
    return Result;
}

QBitArray Inputs(QList<int> const &Bits)
{
    // One bit per input, numbered from 0, so Inputs({2}) lists the input that a layer shows with
    // source 3. Bits must stay below 32.
    QBitArray List(32);
    for (int Bit : Bits)
        List.setBit(Bit);
    return List;
}
}

// Program and preview flags, GPO command and tally, GPIO availability and
// the plug LED blink.
class TestStatusManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLASS_STATUS_MANAGER> Manager;

    // Screen s takes part with the given group status and buffers.
    void Screen(int S, int Status, int Up = 1, int Down = 0, bool Used = true, int Layers = 2)
    {
        Set(xSCREENAUXGROUP_STATUS_IS_USED_Desc, {S}, Used);
        Set(xSCREEN_STATUS_LAYER_COUNT_Desc, {S}, Layers);
        Set(xSCREENAUXGROUP_PRESET_UP_Desc, {S}, Up);
        Set(xSCREENAUXGROUP_PRESET_DOWN_Desc, {S}, Down);
        // Written last because a status write starts a recomputation, while a buffer change alone
        // does not; the values above must be in place by then. Nothing is settled here: the caller
        // does so through Source or Settle.
        Set(xSCREENAUXGROUP_STATUS_Desc, {S}, Status);
    }
    // A layer source; the change starts a full recomputation.
    void Source(int S, int Buffer, int Layer, int Source)
    {
        Set(xPE_INPUTNUM_Desc, {S, Buffer, Layer}, Source);
        ScreenFixture::Settle();
    }
    bool GpoState(int Gpo) { return Get(xGPIO_OUT_STATE_Desc, {Gpo}).toBool(); }

private slots:
    void initTestCase() { ScreenFixture::Catalogue(); }
    void init()
    {
        // Reset comes before the manager is built, as the manager writes variables of this list
        // when it starts (the GPIO availability); the other way round these would be wiped.
        ScreenFixture::Reset(StateVars());
        Manager.reset(new CLASS_STATUS_MANAGER(nullptr));
        ScreenFixture::Settle();
    }
    void cleanup()
    {
        Manager.reset();
        // A failing QCOMPARE leaves its test function early, so the clock is put back here, where
        // Qt Test comes after a failure too, and not at the end of the test that changed it.
        SCREEN_ClockSetScale(1);
        SCREEN_ClockSetManualNow(nullptr);
    }

    void gpioAvailableAtStart()
    {
        for (int Gpo = 0; Gpo < 8; ++Gpo)
            QVERIFY(Get(xGPIO_OUT_AVAILABLE_Desc, {Gpo}).toBool());
        QVERIFY(Get(xGPIO_IN_AVAILABLE_Desc, {0}).toBool());
        QVERIFY(Get(xGPIO_IN_AVAILABLE_Desc, {1}).toBool());
        // Available does not mean active: with free mode and no command, no output may be on after
        // the start.
        QCOMPARE(xGPIO_OUT_STATE_Desc->GetAllLinearIndexDifferentsFromDefault(QString()).size(), 0);
        QCOMPARE(Flags(), QStringList());
    }

    // Sources as "buffer:layer:source" on screen A2 (25), used, 2 layers.
    void programAndPreview_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("up");
        QTest::addColumn<int>("down");
        QTest::addColumn<bool>("used");
        QTest::addColumn<int>("layers");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("flags");
        // Source 3 is input flag 2 and source 42 is still slot 9 (42 - 33). Source 4 sits in
        // buffer 2, which is neither the up nor the down buffer in the rows using this list, so
        // input flag 3 must stay dark.
        QStringList const Mixed{"1:5:3", "0:0:42", "2:7:4"};
        QTest::newRow("at up") << 1 << 1 << 0 << true << 2 << Mixed
                               << QStringList{"IN_IS_ON_PROGRAM[2]", "STILL_SLOT_IS_ON_PREVIEW[9]"};
        QTest::newRow("at down") << 0 << 1 << 0 << true << 2 << Mixed
                                 << QStringList{"IN_IS_ON_PREVIEW[2]", "STILL_SLOT_IS_ON_PROGRAM[9]"};
        // During a transition the flags keep to the side it started from: statuses 0, 2 and 4 have
        // the down buffer on program, 1, 3 and 5 the up buffer.
        QTest::newRow("effect from down")
            << 2 << 1 << 0 << true << 2 << Mixed << QStringList{"IN_IS_ON_PREVIEW[2]", "STILL_SLOT_IS_ON_PROGRAM[9]"};
        QTest::newRow("copy from down") << 4 << 1 << 0 << true << 2 << Mixed
                                        << QStringList{"IN_IS_ON_PREVIEW[2]", "STILL_SLOT_IS_ON_PROGRAM[9]"};
        QTest::newRow("effect from up") << 3 << 1 << 0 << true << 2 << Mixed
                                        << QStringList{"IN_IS_ON_PROGRAM[2]", "STILL_SLOT_IS_ON_PREVIEW[9]"};
        QTest::newRow("copy from up") << 5 << 1 << 0 << true << 2 << Mixed
                                      << QStringList{"IN_IS_ON_PROGRAM[2]", "STILL_SLOT_IS_ON_PREVIEW[9]"};
        // The "128" in this row's name also selects the screen in the test function. Source 80
        // gives still slot 47 (80 - 33), and layer 128 checks that the scan goes well past the
        // layer count of 2.
        QTest::newRow("buffer 2 on program, layer 128")
            << 1 << 2 << 0 << true << 2 << QStringList{"2:128:80", "2:3:1"}
            << QStringList{"IN_IS_ON_PROGRAM[0]", "STILL_SLOT_IS_ON_PROGRAM[47]"};
        // When up and down name the same buffer, its sources count for program only. An input
        // placed in two different buffers can carry both flags, as the end-to-end test expects for
        // input 0.
        QTest::newRow("same buffer both ways")
            << 0 << 1 << 1 << true << 2 << QStringList{"1:4:9"} << QStringList{"IN_IS_ON_PROGRAM[8]"};
        QTest::newRow("not used") << 1 << 1 << 0 << false << 2 << Mixed << QStringList();
        // Only a count of zero takes the screen out. The count is no limit on layer indexes: the
        // next row has a count of 1 and still expects flags from layers 6 and 9.
        QTest::newRow("no layer") << 1 << 1 << 0 << true << 0 << Mixed << QStringList();
        // Sources 32 and 33 are the border: the last input, flag 31, and the first still, slot 0.
        // Sources 84, 106 and 113 light no flag.
        QTest::newRow("other sources") << 1 << 1 << 0 << true << 1
                                       << QStringList{"1:1:84", "1:2:106", "1:3:113", "1:6:32", "1:9:33"}
                                       << QStringList{"IN_IS_ON_PROGRAM[31]", "STILL_SLOT_IS_ON_PROGRAM[0]"};
    }
    void programAndPreview()
    {
        QFETCH(int, status);
        QFETCH(int, up);
        QFETCH(int, down);
        QFETCH(bool, used);
        QFETCH(int, layers);
        QFETCH(QStringList, sources);
        QFETCH(QStringList, flags);
        // Chosen by the row's name: renaming the layer 128 row, or using "128" in another name,
        // changes the screen under test.
        int const S = QString(QTest::currentDataTag()).contains("128") ? 47 : 25;
        Screen(S, status, up, down, used, layers);
        for (QString const &Placement : sources)
            Source(S, Placement.section(':', 0, 0).toInt(), Placement.section(':', 1, 1).toInt(),
                   Placement.section(':', 2, 2).toInt());
        QCOMPARE(Flags(), flags);
    }

    void recomputationResetsThenSets()
    {
        Screen(0, 1);
        Source(0, 1, 0, 5);
        Source(0, 1, 1, 6);
        // Created after the two placements, so that it records only the recomputation caused by
        // the next change.
        CHANGE_RECORDER Recorder({xIN_IS_ON_PROGRAM_Desc});
        // Input 6 leaves the program buffer; input 5 stays and is written again.
        Source(0, 1, 1, 0);
        // Listeners see a short false even for an input that stays on program, since a
        // recomputation clears the flags before it sets them. Input 6 only gets the false.
        QCOMPARE(Recorder.Values(xIN_IS_ON_PROGRAM_Desc, 4), QStringList({"false", "true"}));
        QCOMPARE(Recorder.Values(xIN_IS_ON_PROGRAM_Desc, 5), QStringList({"false"}));
        QCOMPARE(Flags(), QStringList{"IN_IS_ON_PROGRAM[4]"});
        // A buffer change alone is seen at the next source or status change.
        Set(xSCREENAUXGROUP_PRESET_UP_Desc, {0}, 2);
        ScreenFixture::Settle();
        QCOMPARE(Flags(), QStringList{"IN_IS_ON_PROGRAM[4]"});
        // The status already is 1: writing the same value is enough to start a recomputation. It
        // now reads buffer 2, which holds no source, so the flag of input 5 goes out.
        Set(xSCREENAUXGROUP_STATUS_Desc, {0}, 1);
        ScreenFixture::Settle();
        QCOMPARE(Flags(), QStringList());
    }

    // At start-up the recalled show is on air while no source or status
    // changes: the flags and tally GPOs follow it once the first applied
    // configuration has reached the screens, not before.
    void computedOnceTheRecalledLayersAreInPlace()
    {
        // With no manager alive, the source and status writes below trigger nothing, just as
        // values recalled before the manager starts.
        Manager.reset();
        // As recalled: the group at up (program B), the sources of both
        // buffers, a GPO tallying input 1; the screen not configured yet.
        Screen(0, 1, 1, 0, false, 0);
        Set(xPE_INPUTNUM_Desc, {0, 1, 1}, 1);
        Set(xPE_INPUTNUM_Desc, {0, 1, 3}, 33);
        Set(xPE_INPUTNUM_Desc, {0, 0, 2}, 2);
        Set(xGPIO_OUT_TALLY_INPUT_Desc, {0, 0}, Inputs({0}));
        Set(xGPIO_OUT_MODE_Desc, {0}, 1);
        Manager.reset(new CLASS_STATUS_MANAGER(nullptr));
        ScreenFixture::Settle();
        QCOMPARE(Flags(), QStringList());
        // The applied configuration gives the screen its use and layers.
        Set(xSCREENAUXGROUP_STATUS_IS_USED_Desc, {0}, true);
        Set(xSCREEN_STATUS_LAYER_COUNT_Desc, {0}, 3);
        ScreenFixture::Settle();
        // Use and layer count do not start a computation by themselves. A source or status write
        // would, even without the done flag, as the other tests rely on; here neither happens.
        QCOMPARE(Flags(), QStringList());
        QCOMPARE(GpoState(0), false);
        // Its end reaches the screens.
        Set(nPRECONFIG_BRIDGE_DONE_Desc, {}, true);
        ScreenFixture::Settle();
        QCOMPARE(Flags(), QStringList({"IN_IS_ON_PROGRAM[0]", "IN_IS_ON_PREVIEW[1]", "STILL_SLOT_IS_ON_PROGRAM[0]"}));
        QCOMPARE(GpoState(0), true);
        // A start-up cut that brings buffer A on program recomputes them.
        Set(xSCREENAUXGROUP_STATUS_Desc, {0}, 0);
        ScreenFixture::Settle();
        QCOMPARE(Flags(), QStringList({"IN_IS_ON_PROGRAM[1]", "IN_IS_ON_PREVIEW[0]", "STILL_SLOT_IS_ON_PREVIEW[0]"}));
        // Input 1 is now on preview only, and outside a transition the tally ignores the preview.
        QCOMPARE(GpoState(0), false);
    }

    // GPO 0 in tally mode; "screen:buffer:layer:source" placements; the list
    // of GPO 0 for screen 0 holds the given inputs.
    void tally_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<int>>("list");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<bool>("on");
        QTest::newRow("on program of its screen") << 0 << QList<int>{2} << QStringList{"0:0:3:3"} << true;
        QTest::newRow("on program of another screen") << 0 << QList<int>{2} << QStringList{"1:0:3:3"} << false;
        QTest::newRow("not in the list") << 0 << QList<int>{2} << QStringList{"0:0:3:4"} << false;
        // The tally stops at the 24th input although the list has 32 bits and the program flags
        // reach input 32: source 31 with bit 30 listed stays off, source 24 with bit 23 turns on.
        QTest::newRow("beyond LIVE_24") << 0 << QList<int>{30} << QStringList{"0:0:3:31"} << false;
        QTest::newRow("LIVE_24") << 0 << QList<int>{23} << QStringList{"0:0:9:24"} << true;
        // Screen uses up buffer 1 and down buffer 0 here, so at status 2 buffer 1 is the preview,
        // and its input already counts as on air.
        QTest::newRow("preview in transition") << 2 << QList<int>{2} << QStringList{"0:1:3:3"} << true;
        // Both sources sit on layer 3: the program's source 4 keeps the preview's source 3 on the
        // same layer from counting.
        QTest::newRow("preview hidden by a program input")
            << 2 << QList<int>{2} << QStringList{"0:1:3:3", "0:0:3:4"} << false;
        QTest::newRow("preview at down") << 0 << QList<int>{2} << QStringList{"0:1:3:3"} << false;
        QTest::newRow("empty list") << 0 << QList<int>{} << QStringList{"0:0:3:3"} << false;
        QTest::newRow("layer 128") << 0 << QList<int>{0} << QStringList{"0:0:128:1"} << true;
    }
    void tally()
    {
        QFETCH(int, status);
        QFETCH(QList<int>, list);
        QFETCH(QStringList, sources);
        QFETCH(bool, on);
        Screen(0, status);
        Screen(1, status);
        Set(xGPIO_OUT_TALLY_INPUT_Desc, {0, 0}, Inputs(list));
        Set(xGPIO_OUT_TALLY_INPUT_Desc, {0, 1}, Inputs({}));
        Set(xGPIO_OUT_MODE_Desc, {0}, 1);
        ScreenFixture::Settle();
        for (QString const &Placement : sources)
        {
            QStringList const Parts = Placement.split(':');
            Source(Parts.at(0).toInt(), Parts.at(1).toInt(), Parts.at(2).toInt(), Parts.at(3).toInt());
        }
        QCOMPARE(GpoState(0), on);
        // GPO 1 is left in free mode without a command, so a tally written to the wrong output
        // shows here.
        QCOMPARE(GpoState(1), false);
    }

    void freeModeAndModeChanges()
    {
        Screen(0, 0);
        Source(0, 0, 1, 3);
        Set(xGPIO_OUT_TALLY_INPUT_Desc, {2, 0}, Inputs({5}));
        Set(xGPIO_OUT_CMD_Desc, {2}, true);
        ScreenFixture::Settle();
        QCOMPARE(GpoState(2), true);
        // A list change in free mode changes nothing.
        Set(xGPIO_OUT_TALLY_INPUT_Desc, {2, 0}, Inputs({2}));
        ScreenFixture::Settle();
        QCOMPARE(GpoState(2), true);
        // Back to input 6, which is not on program, while the command stays true: the switch to
        // tally must then turn the output off, which shows that the command no longer counts.
        Set(xGPIO_OUT_TALLY_INPUT_Desc, {2, 0}, Inputs({5}));
        Set(xGPIO_OUT_MODE_Desc, {2}, 1);
        ScreenFixture::Settle();
        QCOMPARE(GpoState(2), false);
        // A command in tally mode waits for free mode.
        Set(xGPIO_OUT_CMD_Desc, {2}, false);
        Set(xGPIO_OUT_CMD_Desc, {2}, true);
        ScreenFixture::Settle();
        QCOMPARE(GpoState(2), false);
        // Its list changes: recomputed at once.
        Set(xGPIO_OUT_TALLY_INPUT_Desc, {2, 0}, Inputs({2}));
        ScreenFixture::Settle();
        QCOMPARE(GpoState(2), true);
        // The tally is on at this point and the command goes off, so the false after the switch
        // can only come from the command being applied on the return to free mode.
        Set(xGPIO_OUT_CMD_Desc, {2}, false);
        Set(xGPIO_OUT_MODE_Desc, {2}, 0);
        ScreenFixture::Settle();
        QCOMPARE(GpoState(2), false);
        Set(xGPIO_OUT_CMD_Desc, {2}, true);
        ScreenFixture::Settle();
        QCOMPARE(GpoState(2), true);
    }

    // With the clock 10 times faster: 5000 ms take 500 ms.
    void plugBlink()
    {
        // The blink's end runs on the manual clock: moved by hand, no waits.
        qint64 Now = 0;
        // The clock reads Now through this pointer. Changing Now alone fires nothing, which is why
        // MoveTo also runs what has become due.
        SCREEN_ClockSetManualNow(&Now);
        auto InColour = [] { return Get(xIN_PLUG_LED_COLOR_STATUS_Desc, {4, 0}).toInt(); };
        auto OutColour = [](int Output) { return Get(xOUT_PLUG_LED_COLOR_STATUS_Desc, {Output, 0}).toInt(); };
        auto MoveTo = [&Now](qint64 Ms) {
            Now = Ms;
            SCREEN_ClockRunDue();
        };
        // Output 7 gets a selection and outputs 4 and 9 do not. This decides their colour after
        // the blink: 1 for output 7, 0 for the other two.
        Set(xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc, {7}, 3);
        Set(xIN_PLUG_BLINK_LED_Desc, {4, 0}, true);
        Set(xOUT_PLUG_BLINK_LED_Desc, {4, 0}, true);
        Set(xOUT_PLUG_BLINK_LED_Desc, {7, 0}, true);
        Set(xOUT_PLUG_BLINK_LED_Desc, {9, 0}, true);
        Set(xIN_PLUG_BLINK_LED_Desc, {6, 0}, false);
        ScreenFixture::Settle();
        QCOMPARE(InColour(), 3);
        QCOMPARE(OutColour(4), 3);
        QCOMPARE(OutColour(7), 3);
        QCOMPARE(Get(xIN_PLUG_LED_COLOR_STATUS_Desc, {6, 0}).toInt(), 0);
        QCOMPARE(Manager->GetInputPlugBlinking().count(true), 1);
        QCOMPARE(Manager->GetOutputPlugBlinking().count(true), 3);
        // A second request while blinking is dropped: the end stays 5 s after
        // the first, and no second end is left behind.
        MoveTo(2000);
        Set(xIN_PLUG_BLINK_LED_Desc, {4, 0}, true);
        ScreenFixture::Settle();
        // One millisecond before the end. Had the request at 2000 restarted the blink, the end
        // would move to 7000 and the check at 5000 would fail.
        MoveTo(4999);
        QCOMPARE(InColour(), 3);
        QCOMPARE(Manager->GetOutputPlugBlinking().count(true), 3);
        MoveTo(5000);
        QCOMPARE(InColour(), 2);
        QCOMPARE(Manager->GetOutputPlugBlinking().count(true), 0);
        QCOMPARE(OutColour(7), 1);
        QCOMPARE(OutColour(4), 0);
        QCOMPARE(OutColour(9), 0);
        QVERIFY(!Manager->GetInputPlugBlinking().testBit(4));
        // A request after the end starts a new blink of its own 5 s.
        Set(xIN_PLUG_BLINK_LED_Desc, {4, 0}, true);
        ScreenFixture::Settle();
        QCOMPARE(InColour(), 3);
        // Runs anything due up to 9999, so an end left over from the dropped request, due at 7000,
        // would change the colour too early and be caught here.
        MoveTo(9999);
        QCOMPARE(InColour(), 3);
        MoveTo(10000);
        QCOMPARE(InColour(), 2);
    }
};

DRX_TEST(TestStatusManager)
#include "tst_status_manager.moc"
