/*
 * Drives a CLASS_CONTROL_MANAGER the way a client does, by writing catalogue variables, and checks
 * the variables it writes in return. Each test starts from init, which resets the shared variables
 * and then creates a new manager. Write sets a value and settles, so the manager has reacted by
 * the time a check reads. CHANGE_RECORDER shows statuses that are passed through too quickly to be
 * read. The copy of a layer is also called directly, and the last two tests add the start-up
 * synchronisation, whose cut reaches the manager through the same variables.
 */
#include "drxdevice.h"
#include "drxtest.h"
#include "screen_fixture.h"

#include "SCREEN/SCREEN_ClassControlManager.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <memory>

namespace
{
using ScreenFixture::Get;
using ScreenFixture::Set;

// Every layer parameter of the preset family (the copied ones and the five
// that stay), and the group and screen variables the take control uses.
QList<CLASS_VARS *> CopiedParameters()
{
    // Picks the parameters from the external catalogue by name and by an index equal to that of
    // xPE_INPUTNUM_Desc. A new xPE_ layer parameter therefore joins by itself, and the count of 63
    // in copyOneLayer has to follow. The crop masks and the shadow opacity are left out, because
    // copyTakeMovesLayers expects them to stay as they are.
    QList<CLASS_VARS *> List;
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        if (Var->GetVarName().startsWith("xPE_") && Var->GetIndex() == xPE_INPUTNUM_Desc->GetIndex() &&
            !Var->GetVarName().startsWith("xPE_CROP_MASK_") && Var->GetVarName() != "xPE_BORDER_SHADOW_OPACITY")
            List << Var;
    return List;
}

QList<CLASS_VARS *> StateVars()
{
    // The variables that init puts back. The catalogue lives as long as the process, so a value
    // missing from this list would carry over into the next test. nPRECONFIG_BRIDGE_DONE_Desc is
    // not in it, which is why the tests that set it write false again at their end.
    QList<CLASS_VARS *> List{xSCREENAUXGROUP_STATUS_Desc,
                             xSCREENAUXGROUP_STATUS_TBAR_Desc,
                             xSCREENAUXGROUP_STATUS_TAKE_Desc,
                             xSCREENAUXGROUP_STATUS_IS_USED_Desc,
                             xSCREENAUXGROUP_PRESET_COPY_MODE_Desc,
                             xSCREENAUXGROUP_PRESET_UP_Desc,
                             xSCREENAUXGROUP_PRESET_DOWN_Desc,
                             xSCREENAUXGROUP_PRESET_PREVIOUS_Desc,
                             xSCREENAUXGROUP_TAKE_UP_TIME_Desc,
                             xSCREENAUXGROUP_TAKE_DOWN_TIME_Desc,
                             xSCREENAUXGROUP_TBAR_Desc,
                             xSCREEN_STATUS_MODE_Desc,
                             xSCREEN_STATUS_SCREENGROUP_Desc,
                             xSCREENLAYER_STATUS_CAPABILITY_Desc,
                             xSCREEN_PRESET_ID_Desc,
                             xPE_CROP_MASK_TOP_Desc,
                             xPE_CROP_MASK_BOTTOM_Desc,
                             xPE_CROP_MASK_LEFT_Desc,
                             xPE_CROP_MASK_RIGHT_Desc,
                             xPE_BORDER_SHADOW_OPACITY_Desc,
                             xSTARTUP_MEM_SCREEN_MODE_Desc};
    return List + CopiedParameters();
}

float PosH(int Screen, int Buffer, int Layer)
{
    return Get(xPE_POSH_Desc, {Screen, Buffer, Layer}).toFloat();
}
}

// Take, take up, take down, cut, T-bar, step back and copy from main, and the
// copy of a layer between live preset buffers.
class TestControlManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLASS_CONTROL_MANAGER> Manager;

    // Settles after the write, so queued handlers have run when it returns.
    void Write(CLASS_VARS *Var, int Group, QVariant const &Value)
    {
        Set(Var, {Group}, Value);
        ScreenFixture::Settle();
    }
    int Value(CLASS_VARS *Var, int Group) { return Get(Var, {Group}).toInt(); }

private slots:
    void initTestCase() { ScreenFixture::Catalogue(); }
    void init()
    {
        // The reset comes before the new manager exists and settles by itself, so the manager does
        // not take the changes it signals for commands.
        ScreenFixture::Reset(StateVars());
        Manager.reset(new CLASS_CONTROL_MANAGER(nullptr));
        ScreenFixture::TakeErrors();
    }
    void cleanup() { Manager.reset(); }

    void construction()
    {
        QCOMPARE(Manager->GetPauseTakeTimer().objectName(), QString("TIMER_PAUSE_TAKE_BUTTON"));
        QVERIFY(Manager->GetPauseTakeTimer().isSingleShot());
        QVERIFY(!Manager->GetPauseTakeTimer().isActive());
        // One bit per group, 0 to 47.
        QCOMPARE(Manager->GetPendingTakes().size(), 48);
        QCOMPARE(Manager->GetPendingTakes().count(true), 0);
    }

    // Steps separated by ";", each for group 3 unless "@g" follows:
    //   take, take0 (false), up, up0, down, cut, cut0, tbar=N, copy=0|1,
    //   uptime=N, downtime=N, status:=N, tbs:=N (stored directly),
    //   fire (the pause ends now), wait (the event loop runs until it ends);
    //   checks: status=N, tbs=N, stk=N, timer=<ms>, idle, pending=0|1,
    //   seen=a,b,... (every group status written since the start).
    void stateMachine_data()
    {
        // Codes as the rows use them: status 0 is down and 1 is up, 2 and 3 are a take up and a
        // take down under way, 4 and 5 come just before 1 and 0 in copy mode. The take status
        // (stk) is 1 during a take up, 2 during a take down and 0 at rest. The T-bar status (tbs)
        // is 0 or 65535.
        QTest::addColumn<QString>("script");
        // A take only starts the pause; the status flips when the pause ends. Times count in steps
        // of 100 ms: downtime=1 gives 100, uptime=30 gives 3000, and the default gives 1000.
        QTest::newRow("take toggles after the pause")
            << "take; status=0; timer=1000; pending=1; fire; status=1; tbs=65535; stk=0; pending=0; idle;"
               "take; fire; status=0; tbs=0";
        QTest::newRow("false acts like true") << "take0; timer=1000; fire; status=1; up0@4; status=2@4; stk=1@4";
        // There is one timer for all groups. Group 5 asks for 3000 ms but joins the 1000 ms
        // already running, and both groups end together.
        QTest::newRow("second take joins the running pause")
            << "downtime=30@5; take@3; timer=1000; take@5; timer=1000; pending=1@5; fire; status=1@3; status=1@5";
        // Unlike a plain take, a take up sets the timer again with its own time, so group 3 now
        // waits 3000 ms as well.
        QTest::newRow("take up restarts the pause for every group")
            << "uptime=30@5; take@3; up@5; timer=3000; status=2@5; stk=1@5; fire; status=1@3; status=1@5;"
               "stk=0@5; tbs=65535@5";
        QTest::newRow("take up at up does nothing") << "status:=1; up; idle; stk=0; status=1; pending=0";
        QTest::newRow("take down at down does nothing") << "down; idle; stk=0; status=0";
        QTest::newRow("take up reverses a take down")
            << "status:=1; tbs:=65535; down; status=3; stk=2; up; status=2; stk=1; fire; status=1; stk=0";
        QTest::newRow("take down ends at down") << "status:=1; down; status=3; fire; status=0; tbs=0; stk=0";
        // Even a pause of 0 needs the event loop, so the timer is still active after the write has
        // settled.
        QTest::newRow("take time 0 ends on the next pass") << "downtime=0; take; timer=0; wait; status=1";
        QTest::newRow("take ends after its pause") << "downtime=1; take; timer=100; wait; status=1; tbs=65535";
        // The cut goes up at once but leaves the take pending; the end of the pause then toggles
        // from up back to down.
        QTest::newRow("cut during a take flips twice")
            << "take; cut; status=1; tbs=65535; pending=1; fire; status=0; tbs=0";
        // The end of a take up toggles what it finds: the cut has already set status 1, so the
        // group lands at 0.
        QTest::newRow("take up overtaken by a cut ends at down")
            << "up; cut; status=1; tbs=65535; stk=1; fire; status=0; stk=0";
        // Status is 1 but tbs is 0, so the first cut goes up: status stays 1 and tbs becomes
        // 65535. The second cut sees 65535 and goes down. The final cut0 changes nothing, whereas
        // a cut that acted would have gone up again.
        QTest::newRow("cut decides by the T-bar status")
            << "status:=1; cut; status=1; tbs=65535; cut; status=0; tbs=0; cut0; status=0; tbs=0";
        // A middle position such as 30000 leaves the status alone; only reaching an end changes
        // it.
        QTest::newRow("T-bar ends in flip-flop mode")
            << "tbar=30000; status=0; tbar=65535; status=1; tbs=65535; tbar=30000; tbar=0; status=0; tbs=0;"
               "tbar=30000; status=0";
        // The status was stored as 1 without moving tbs. Arriving at 65535 then finds the group
        // already up and leaves tbs at 0.
        QTest::newRow("T-bar at the end of the other side")
            << "status:=1; tbar=65535; status=1; tbs=0; tbar=0; status=0; tbs=0";
        // The second 65535 equals the stored value, so it adds nothing to the statuses seen: one
        // 4,1 for the way up and one 5,0 for the way down.
        QTest::newRow("T-bar repeated value is no change")
            << "copy=1; tbar=65535; status=1; seen=4,1; tbar=65535; status=1; tbar=0; status=0; seen=4,1,5,0";
        // Copy mode is switched on after the take began and still applies: the status passes
        // through 4 and tbs stays 0, where flip-flop mode would give 65535.
        QTest::newRow("copy mode read when the take ends") << "take; copy=1; fire; status=1; tbs=0; stk=0; seen=4,1";
        // Here tbs stays 0 throughout and the second cut still goes down, so in copy mode the
        // T-bar status does not decide the direction.
        QTest::newRow("copy take by cut") << "copy=1; cut; status=1; cut; status=0; seen=4,1,5,0; tbs=0";
        QTest::newRow("last group") << "take@47; fire; status=1@47; tbs=65535@47";
    }
    void stateMachine()
    {
        QFETCH(QString, script);
        // Must exist before the first step. It also records statuses that the script stores with
        // ":=".
        CHANGE_RECORDER Recorder({xSCREENAUXGROUP_STATUS_Desc});
        for (QString Step : script.split(';', Qt::SkipEmptyParts))
        {
            Step = Step.trimmed();
            int Group = 3;
            // The group is cut off first, so that the number can be read from the rest:
            // "tbs=65535@5" gives group 5, name tbs and argument 65535.
            if (Step.contains('@'))
            {
                Group = Step.section('@', 1).toInt();
                Step = Step.section('@', 0, 0);
            }
            // Splitting at ":" or "=" gives "status:=1" and "status=1" the same name. The branches
            // that look for ":=" must therefore come before the plain checks, or a store would be
            // read as a comparison.
            QString const Name = Step.section(QRegularExpression("[:=]"), 0, 0);
            // Steps without "=" get 0. The list of a "seen" step is no number either, and that
            // branch reads the text again.
            int const Arg = Step.section('=', 1).toInt();
            QString const Context = Step + "@" + QString::number(Group);
            QTimer const &Pause = Manager->GetPauseTakeTimer();
            if (Name == "take" || Name == "take0")
                Write(xSCREENAUXGROUP_TAKE_Desc, Group, Name == "take");
            else if (Name == "up" || Name == "up0")
                Write(xSCREENAUXGROUP_TAKE_UP_Desc, Group, Name == "up");
            else if (Name == "down")
                Write(xSCREENAUXGROUP_TAKE_DOWN_Desc, Group, true);
            else if (Name == "cut" || Name == "cut0")
                Write(xSCREENAUXGROUP_TAKE_CUT_Desc, Group, Name == "cut");
            else if (Name == "tbar")
            {
                // A client's write: compared with the stored value.
                xSCREENAUXGROUP_TBAR_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, Arg, {Group});
                ScreenFixture::Settle();
            }
            else if (Name == "copy")
                Write(xSCREENAUXGROUP_PRESET_COPY_MODE_Desc, Group, Arg != 0);
            else if (Name == "uptime")
                Write(xSCREENAUXGROUP_TAKE_UP_TIME_Desc, Group, Arg);
            else if (Name == "downtime")
                Write(xSCREENAUXGROUP_TAKE_DOWN_TIME_Desc, Group, Arg);
            else if (Name == "status" && Step.contains(":="))
                Write(xSCREENAUXGROUP_STATUS_Desc, Group, Step.section(":=", 1).toInt());
            else if (Name == "tbs" && Step.contains(":="))
                Write(xSCREENAUXGROUP_STATUS_TBAR_Desc, Group, Step.section(":=", 1).toInt());
            else if (Name == "fire")
            {
                QVERIFY2(Pause.isActive(), qPrintable(Context));
                // Ends the pause without waiting for it. The timer is stopped first, as it would
                // otherwise expire later and end the takes a second time; the getter returns it
                // const, hence the cast.
                const_cast<QTimer &>(Pause).stop();
                Manager->TimerEvent();
                ScreenFixture::Settle();
            }
            else if (Name == "wait")
                QVERIFY2(DrxTest::WaitFor([&] { return Manager->GetPendingTakes().count(true) == 0; }, 2000),
                         qPrintable(Context));
            else if (Name == "status")
                QVERIFY2(Value(xSCREENAUXGROUP_STATUS_Desc, Group) == Arg, qPrintable(Context));
            else if (Name == "tbs")
                QVERIFY2(Value(xSCREENAUXGROUP_STATUS_TBAR_Desc, Group) == Arg, qPrintable(Context));
            else if (Name == "stk")
                QVERIFY2(Value(xSCREENAUXGROUP_STATUS_TAKE_Desc, Group) == Arg, qPrintable(Context));
            else if (Name == "timer")
                QVERIFY2(Pause.isActive() && Pause.interval() == Arg,
                         qPrintable(Context + " interval " + QString::number(Pause.interval())));
            else if (Name == "idle")
                QVERIFY2(!Pause.isActive(), qPrintable(Context));
            else if (Name == "pending")
                QVERIFY2(Manager->GetPendingTakes().testBit(Group) == (Arg != 0), qPrintable(Context));
            else if (Name == "seen")
            {
                // Limited to the group of the step, since other groups may have changed as well.
                QStringList const Seen = Recorder.Values(xSCREENAUXGROUP_STATUS_Desc, Group);
                QVERIFY2(Seen.join(',') == Step.section('=', 1), qPrintable(Context + " saw " + Seen.join(',')));
            }
            else
                QFAIL(qPrintable("unknown step " + Step));
        }
    }

    // Copy take with the default buffers (down 0, up 1, previous 2): the
    // program buffer and buffer 2 get the preview's layers, 0 and 128 and the
    // layers with a capability; the five parameters that are not copied stay.
    void copyTakeMovesLayers()
    {
        int const G = 6;
        Set(xSCREENAUXGROUP_PRESET_COPY_MODE_Desc, {G}, true);
        // Layer 7 gets a capability and layer 9 gets none, so 9 shows that a layer without one is
        // skipped although its preview values were changed too.
        Set(xSCREENLAYER_STATUS_CAPABILITY_Desc, {G, 128}, 2);
        Set(xSCREENLAYER_STATUS_CAPABILITY_Desc, {G, 7}, 1);
        for (int Layer : {0, 7, 9, 128})
        {
            Set(xPE_POSH_Desc, {G, 1, Layer}, 100.0f);
            Set(xPE_INPUTNUM_Desc, {G, 1, Layer}, 3);
        }
        // The crop mask and the shadow opacity get values in the preview that must not turn up in
        // buffers 0 and 2.
        Set(xPE_CROP_MASK_TOP_Desc, {G, 1, 0}, 50);
        Set(xPE_BORDER_SHADOW_OPACITY_Desc, {G, 1, 0}, 40);
        // The array takes its length from the default value, so the test does not depend on the
        // number of flags.
        Set(xPE_EFFECT_FLAGS_Desc, {G, 1, 0},
            QBitArray(xPE_EFFECT_FLAGS_Desc->GetBoolArrayDefaultValue({G, 1, 0}).size(), true));
        Set(xPE_MASK_CURVE_Desc, {G, 1, 0}, 77u);
        Set(xSCREEN_PRESET_ID_Desc, {G, 1}, 1234u);
        CHANGE_RECORDER Recorder({xSCREENAUXGROUP_STATUS_Desc});
        // The group is down, so its program is buffer 0 and its preview buffer 1. The cut copies
        // buffer 1 into 0 and 2.
        Write(xSCREENAUXGROUP_TAKE_CUT_Desc, G, true);

        QCOMPARE(Recorder.Values(xSCREENAUXGROUP_STATUS_Desc, G), QStringList({"4", "1"}));
        for (int Buffer : {0, 2})
        {
            for (int Layer : {0, 7, 128})
            {
                QCOMPARE(PosH(G, Buffer, Layer), 100.0f);
                QCOMPARE(Get(xPE_INPUTNUM_Desc, {G, Buffer, Layer}).toInt(), 3);
            }
            // Layer 9 keeps its default here, not the 100 written to buffer 1.
            QCOMPARE(PosH(G, Buffer, 9), xPE_POSH_Desc->GetFloatDefaultValue({G, Buffer, 9}));
            QCOMPARE(Get(xPE_CROP_MASK_TOP_Desc, {G, Buffer, 0}).toInt(), 0);
            QCOMPARE(Get(xPE_BORDER_SHADOW_OPACITY_Desc, {G, Buffer, 0}).toInt(),
                     xPE_BORDER_SHADOW_OPACITY_Desc->GetVarSignedDefaultValue({G, Buffer, 0}));
            QCOMPARE(Get(xPE_EFFECT_FLAGS_Desc, {G, Buffer, 0}).toBitArray().count(false), 0);
            QCOMPARE(Get(xPE_MASK_CURVE_Desc, {G, Buffer, 0}).toUInt(), 77u);
            QCOMPARE(Get(xSCREEN_PRESET_ID_Desc, {G, Buffer}).toUInt(), 1234u);
        }
        QCOMPARE(Value(xSCREENAUXGROUP_STATUS_TBAR_Desc, G), 0);
        QVERIFY(ScreenFixture::TakeErrors().isEmpty());
    }

    // Preview is the buffer not on air: 1 at status 0 and 0 at status 1. Step back fills it from
    // buffer 2 in copy mode and from the program in flip-flop mode, while copy from main takes the
    // program in both.
    void stepBackAndCopyFromMain_data()
    {
        QTest::addColumn<bool>("copyMode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("preview");
        QTest::addColumn<float>("expected");
        // Buffer b holds POSH 10 + b on layer 0.
        QTest::newRow("step back, copy mode: buffer 2") << true << 0 << "stepback" << 1 << 12.0f;
        QTest::newRow("step back, copy mode, at up") << true << 1 << "stepback" << 0 << 12.0f;
        // The program is buffer 0, so the preview gets 10; at up the program is buffer 1 and the
        // preview gets 11.
        QTest::newRow("step back, flip-flop: the program") << false << 0 << "stepback" << 1 << 10.0f;
        QTest::newRow("step back, flip-flop, at up") << false << 1 << "stepback" << 0 << 11.0f;
        QTest::newRow("step back false acts") << false << 0 << "stepback0" << 1 << 10.0f;
        QTest::newRow("copy from main") << true << 0 << "main" << 1 << 10.0f;
        QTest::newRow("copy from main at up") << false << 1 << "main" << 0 << 11.0f;
        // A false copy from main does nothing, so buffer 1 keeps its own 11. A false step back, in
        // the row above, acts like a true one.
        QTest::newRow("copy from main false") << false << 0 << "main0" << 1 << 11.0f;
    }
    void stepBackAndCopyFromMain()
    {
        QFETCH(bool, copyMode);
        QFETCH(int, status);
        QFETCH(QString, command);
        QFETCH(int, preview);
        QFETCH(float, expected);
        int const G = 9;
        Set(xSCREENAUXGROUP_PRESET_COPY_MODE_Desc, {G}, copyMode);
        Set(xSCREENAUXGROUP_STATUS_Desc, {G}, status);
        for (int Buffer = 0; Buffer < 3; ++Buffer)
            Set(xPE_POSH_Desc, {G, Buffer, 0}, 10.0f + Buffer);
        if (command.startsWith("stepback"))
            Write(xSCREENAUXGROUP_PRESET_STEPBACK_Desc, G, command == "stepback");
        else
            Write(xSCREENAUXGROUP_PRESET_COPY_FROM_MAIN_Desc, G, command == "main");
        QCOMPARE(PosH(G, preview, 0), expected);
        QCOMPARE(PosH(G, 2, 0), 12.0f);
        // The program must not change: with preview 1 it is buffer 0 holding 10, with preview 0 it
        // is buffer 1 holding 11.
        QCOMPARE(PosH(G, 1 - preview, 0), 11.0f - preview);
        QCOMPARE(Value(xSCREENAUXGROUP_STATUS_Desc, G), status);
    }

    void copyOneLayer_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("destination");
        QTest::addColumn<bool>("differs");
        QTest::addColumn<int>("notifications");
        // A value that differs from the default is present here, yet copying a buffer onto itself
        // must signal nothing.
        QTest::newRow("onto itself") << 1 << 1 << true << 0;
        // Layer 4 is at its defaults in both buffers, so there is nothing to write.
        QTest::newRow("equal values") << 0 << 2 << false << 0;
        QTest::newRow("one parameter differs") << 1 << 2 << true << 1;
    }
    void copyOneLayer()
    {
        QFETCH(int, source);
        QFETCH(int, destination);
        QFETCH(bool, differs);
        QFETCH(int, notifications);
        int const S = 11;
        Set(xSCREEN_PRESET_ID_Desc, {S, source}, 42u);
        // A crop mask is not among the copied parameters: the destination must still read 0 at the
        // end.
        Set(xPE_CROP_MASK_LEFT_Desc, {S, source, 4}, 9);
        if (differs)
            Set(xPE_POSH_Desc, {S, source, 4}, -25.5f);
        QList<CLASS_VARS *> const Parameters = CopiedParameters();
        QCOMPARE(Parameters.size(), 63);
        // Watches the layer parameters alone; the preset ID is copied in each row and would
        // otherwise add to the count.
        CHANGE_RECORDER Recorder(Parameters);
        Manager->CopyPresetVarsToPreview(S, source, 4, destination);
        QCOMPARE(Recorder.Changes.size(), notifications);
        if (notifications == 1)
        {
            QCOMPARE(Recorder.Changes.first().Var, xPE_POSH_Desc);
            // Three buffers per screen and 129 layers per buffer: for screen 11, buffer 2, layer 4
            // this is (33 + 2) * 129 + 4 = 4519.
            QCOMPARE(Recorder.Changes.first().LinearIndex, (S * 3 + destination) * 129 + 4);
        }
        QCOMPARE(Get(xSCREEN_PRESET_ID_Desc, {S, destination}).toUInt(), 42u);
        QCOMPARE(Get(xPE_CROP_MASK_LEFT_Desc, {S, destination, 4}).toInt(), source == destination ? 9 : 0);
    }

    void copyRefusesBadIndexes_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("layer");
        QTest::addColumn<int>("destination");
        QTest::addColumn<bool>("sourceFails");
        // Each bad index lies just outside its range: layers run to 128, buffers to 2 and screens
        // to 47.
        QTest::newRow("layer 129") << 2 << 0 << 129 << 1 << true;
        QTest::newRow("source buffer 3") << 2 << 3 << 0 << 1 << true;
        QTest::newRow("screen 48") << 48 << 0 << 0 << 1 << true;
        QTest::newRow("destination buffer 3") << 2 << 0 << 0 << 3 << false;
        QTest::newRow("destination buffer -1") << 2 << 0 << 0 << -1 << false;
    }
    void copyRefusesBadIndexes()
    {
        QFETCH(int, screen);
        QFETCH(int, source);
        QFETCH(int, layer);
        QFETCH(int, destination);
        QFETCH(bool, sourceFails);
        // Gives the source values that differ from the defaults, so that even a partial copy would
        // signal a change.
        Set(xSCREEN_PRESET_ID_Desc, {2, 0}, 5u);
        Set(xPE_POSH_Desc, {2, 0, 0}, 3.0f);
        ScreenFixture::TakeErrors();
        CHANGE_RECORDER Recorder(CopiedParameters() << xSCREEN_PRESET_ID_Desc);
        Manager->CopyPresetVarsToPreview(screen, source, layer, destination);
        QCOMPARE(Recorder.Changes.size(), 0);
        QStringList const Errors = ScreenFixture::TakeErrors();
        QStringList Ours = Errors.filter("SCREEN/SCREEN_ClassControlManager CopyPresetVarsToPreview() Line ");
        QCOMPARE(Ours.size(), 1);
        QVERIFY(Ours.first().endsWith(" Unable to linearise Screen Preset Layer index"));
        // The source and the destination failures are told apart by their line.
        static QString FirstLine;
        // The words of the message are "SCREEN/SCREEN_ClassControlManager",
        // "CopyPresetVarsToPreview()", "Line" and the number, so field 3 is the line.
        QString const Line = Ours.first().section(' ', 3, 3);
        // The first row with a failing source fixes the line for the rows after it, so those rows
        // must stay first. A destination row run alone has nothing to compare with and skips the
        // check.
        if (sourceFails && FirstLine.isEmpty())
            FirstLine = Line;
        if (!FirstLine.isEmpty())
            QCOMPARE(Line == FirstLine, sourceFails);
    }

    void usedGroups()
    {
        // Unchanged until the screen mode changes for the first time.
        Set(xSCREEN_STATUS_SCREENGROUP_Desc, {5}, 2);
        ScreenFixture::Settle();
        QCOMPARE(xSCREENAUXGROUP_STATUS_IS_USED_Desc->GetAllLinearIndexDifferentsFromDefault(QString()).size(), 0);
        // Screens 4 and 5 now share group 2, and screen 40 is alone in group 47.
        Set(xSCREEN_STATUS_SCREENGROUP_Desc, {4}, 2);
        Set(xSCREEN_STATUS_SCREENGROUP_Desc, {40}, 47);
        CHANGE_RECORDER Recorder({xSCREENAUXGROUP_STATUS_IS_USED_Desc});
        Write(xSCREEN_STATUS_MODE_Desc, 4, 1);
        Write(xSCREEN_STATUS_MODE_Desc, 5, 2);
        Write(xSCREEN_STATUS_MODE_Desc, 40, 1);
        // Mode 0 does not make a screen count, so the group of screen 7 is not marked.
        Write(xSCREEN_STATUS_MODE_Desc, 7, 0);
        QList<int> Used = xSCREENAUXGROUP_STATUS_IS_USED_Desc->GetAllLinearIndexDifferentsFromDefault(QString());
        // Sorted because the order of the returned indexes is not part of the test.
        std::sort(Used.begin(), Used.end());
        QCOMPARE(Used, QList<int>({2, 47}));
        // Only values that differ are signalled: group 2 once, group 47 once.
        QCOMPARE(Recorder.Changes.size(), 2);
        // Once both of its screens are back at mode 0, group 2 is free again; group 47 keeps
        // screen 40.
        Write(xSCREEN_STATUS_MODE_Desc, 4, 0);
        Write(xSCREEN_STATUS_MODE_Desc, 5, 0);
        QCOMPARE(xSCREENAUXGROUP_STATUS_IS_USED_Desc->GetAllLinearIndexDifferentsFromDefault(QString()),
                 QList<int>({47}));
    }

    // With the start-up screen mode 2, the end of the configuration bridge cuts
    // every group that is not at its default; the cut aligns the T-bar status.
    void startupCutReachesTheManager()
    {
        CLASS_SIGNAL_SYNCHRO_MOC_FINISH Synchro(nullptr);
        Set(xSTARTUP_MEM_SCREEN_MODE_Desc, {}, 2);
        Set(xSCREENAUXGROUP_STATUS_Desc, {12}, 1);
        Set(xSCREENAUXGROUP_STATUS_Desc, {30}, 1);
        ScreenFixture::Settle();
        // Has to come after the recalled values are set and before the bridge ends, because the
        // cut works from what is noted here.
        Synchro.NoteStartupScreens();
        Set(nPRECONFIG_BRIDGE_DONE_Desc, {}, true);
        ScreenFixture::Settle();
        for (int Group : {12, 30})
        {
            QCOMPARE(Value(xSCREENAUXGROUP_STATUS_Desc, Group), 1);
            // The T-bar status is the trace of the cut: it was 0 with status 1, so the cut went
            // up, left the status at 1 and wrote 65535.
            QCOMPARE(Value(xSCREENAUXGROUP_STATUS_TBAR_Desc, Group), 65535);
        }
        // Group 11 was at its default and must not be cut.
        QCOMPARE(Value(xSCREENAUXGROUP_STATUS_TBAR_Desc, 11), 0);
        Set(nPRECONFIG_BRIDGE_DONE_Desc, {}, false);
        ScreenFixture::Settle();
    }

    // The device answers its clients before the bridge ends: the start-up cut
    // acts on the mode and the statuses recalled, not on what a client set
    // meanwhile (its mode, its take stay as they are).
    void startupCutActsOnWhatWasRecalled_data()
    {
        // TBars holds the T-bar status expected for groups 12 and 30: 65535 where the start-up cut
        // acted and 0 where it did not.
        QTest::addColumn<int>("RecalledMode");
        QTest::addColumn<int>("ClientMode");
        QTest::addColumn<bool>("ClientTakesGroup30");
        QTest::addColumn<QList<int>>("TBars");
        QTest::newRow("recalled blank, the client chose state before shutdown") << 0 << 2 << false << QList<int>{0, 0};
        QTest::newRow("recalled state before shutdown, the client chose blank")
            << 2 << 0 << false << QList<int>{65535, 65535};
        // Group 30 was recalled up, but the client took it down before the bridge ended, so it is
        // left out of the cut.
        QTest::newRow("a client's take of one group before the end") << 2 << 2 << true << QList<int>{65535, 0};
    }

    void startupCutActsOnWhatWasRecalled()
    {
        QFETCH(int, RecalledMode);
        QFETCH(int, ClientMode);
        QFETCH(bool, ClientTakesGroup30);
        QFETCH(QList<int>, TBars);
        CLASS_SIGNAL_SYNCHRO_MOC_FINISH Synchro(nullptr);
        Set(xSTARTUP_MEM_SCREEN_MODE_Desc, {}, RecalledMode);
        Set(xSCREENAUXGROUP_STATUS_Desc, {12}, RecalledMode == 2 ? 1 : 0);
        Set(xSCREENAUXGROUP_STATUS_Desc, {30}, RecalledMode == 2 ? 1 : 0);
        ScreenFixture::Settle();
        Synchro.NoteStartupScreens();
        // What a client does once the device answers.
        Set(xSTARTUP_MEM_SCREEN_MODE_Desc, {}, ClientMode);
        // In the row recalled blank this raises both groups after the note. A cut based on present
        // values would show as 65535.
        Set(xSCREENAUXGROUP_STATUS_Desc, {12}, 1);
        Set(xSCREENAUXGROUP_STATUS_Desc, {30}, ClientTakesGroup30 ? 0 : 1);
        ScreenFixture::Settle();
        Set(nPRECONFIG_BRIDGE_DONE_Desc, {}, true);
        ScreenFixture::Settle();
        QCOMPARE(Value(xSCREENAUXGROUP_STATUS_TBAR_Desc, 12), TBars.at(0));
        QCOMPARE(Value(xSCREENAUXGROUP_STATUS_TBAR_Desc, 30), TBars.at(1));
        QCOMPARE(Value(xSCREENAUXGROUP_STATUS_Desc, 12), 1);
        // A cut of group 30 after the client's take would have started from T-bar status 0 and
        // raised the group to 1 again.
        QCOMPARE(Value(xSCREENAUXGROUP_STATUS_Desc, 30), ClientTakesGroup30 ? 0 : 1);
        // init does not reset the bridge flag, so it is cleared here while Synchro still exists.
        Set(nPRECONFIG_BRIDGE_DONE_Desc, {}, false);
        Set(xSCREENAUXGROUP_STATUS_Desc, {12}, 0);
        Set(xSCREENAUXGROUP_STATUS_Desc, {30}, 0);
        Set(xSCREENAUXGROUP_STATUS_TBAR_Desc, {12}, 0);
        Set(xSCREENAUXGROUP_STATUS_TBAR_Desc, {30}, 0);
        Set(xSTARTUP_MEM_SCREEN_MODE_Desc, {}, 0);
        ScreenFixture::Settle();
    }
};

DRX_TEST(TestControlManager)
#include "tst_control_manager.moc"
