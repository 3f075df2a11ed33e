/*
 * Drives the timer manager through its variables and checks what it publishes: values, statuses,
 * colours, thumbnail files and error traces. Before each test, init() resets the variables, makes
 * a temporary folder the current one and puts "now" under the control of Now. A test then usually
 * sets the timer types, calls Create(), and alternates Write() with TickTo(), which moves Now and
 * calls the manager's tick by hand. Results are read back from the variables, from a change
 * recorder or from the picture folder. Timers are numbered from 0 in the variables but from 1 in
 * the file names.
 */
#include "drxtest.h"
#include "screen_fixture.h"

#include "SCREEN/SCREEN_Clock.h"
#include "SCREEN/TIMER/TIMER_ClassAbstractTimer.h"
#include "SCREEN/TIMER/TIMER_ClassTimerManager.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QTemporaryDir>

#include <memory>

namespace
{
using ScreenFixture::Get;
using ScreenFixture::Set;

// The variables put back before each test, so that no state passes from one to the next. The
// prefix selects the timer settings and commands; the inhibition and the three published outputs
// are appended by hand.
QList<CLASS_VARS *> TimerVars()
{
    QList<CLASS_VARS *> List;
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        if (Var->GetVarName().startsWith("xTIMER_"))
            List << Var;
    return List << xSNAPSHOT_GLOBAL_INHIBIT_Desc << nTIMER_VALUE_Desc << nTIMER_BACKGROUND_COLOR_Desc
                << nTIMER_TEXT_COLOR_Desc;
}
}

// The four timers: objects by type, commands, publication on each whole
// second or colour change, thumbnails and their inhibition; "now" is driven
// by the test.
class TestTimerManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Session;
    // Current directory before the test, restored by cleanup().
    QString Previous;
    std::unique_ptr<CLASS_TIMER_MANAGER> Manager;
    // Milliseconds. The screen clock is given the address of this field, so assigning to it moves
    // the manager's time.
    qint64 Now = 0;

    // Builds the manager and stops its periodic timer; otherwise a real timeout could add a tick
    // between those of TickTo().
    void Create()
    {
        Manager.reset(new CLASS_TIMER_MANAGER(nullptr));
        Manager->findChild<QTimer *>("TIMER_TIMER_MODULE")->stop();
    }
    // Ticks every 200 ms up to At.
    void TickTo(qint64 At)
    {
        // The last step is shortened to land exactly on At: from 1000 to 1300 the ticks fall at
        // 1200 and 1300. An At that is not later than Now gives no tick.
        while (Now < At)
        {
            Now = qMin(At, Now + 200);
            Manager->TimerEvent();
            ScreenFixture::Settle();
        }
    }
    // Settles after the one write. Tests that need two writes pending together call Set() twice
    // and settle once.
    void Write(CLASS_VARS *Var, int Timer, QVariant const &Value)
    {
        Set(Var, {Timer}, Value);
        ScreenFixture::Settle();
    }
    void Inhibit(bool Value)
    {
        // Written with the external source, as a client would do it.
        xSNAPSHOT_GLOBAL_INHIBIT_Desc->SetBool(VAR_EVT_SRC_EXTERN, Value, {});
        ScreenFixture::Settle();
    }
    // In milliseconds: 30 s reads as 30000.
    unsigned int Value(int Timer) { return nTIMER_VALUE_Desc->InternalGetValue(VAR_EVT_SRC_INTERNAL, Timer, {}); }
    int Status(int Timer) { return Get(xTIMER_STATUS_Desc, {Timer}).toInt(); }
    QString Folder() const { return Session->filePath(CLASS_TIMER_MANAGER::ThumbnailFolder); }
    // Lists the drawn pictures and leaves out the links. The pattern wants an underscore after the
    // label, so "TIMER_2" finds TIMER_2_*.png but not TIMER_2.png; the default wants two
    // underscores, and a link name has one.
    QStringList Pictures(QString const &Label = "TIMER_*") const
    {
        return QDir(Folder()).entryList({Label + "_*.png"}, QDir::Files);
    }

private slots:
    void initTestCase() { ScreenFixture::Catalogue(); }
    void init()
    {
        ScreenFixture::Reset(TimerVars());
        Session.reset(new QTemporaryDir);
        Previous = QDir::currentPath();
        QDir::setCurrent(Session->path());
        Now = 0;
        SCREEN_ClockSetManualNow(&Now);
        // Drops what the setup itself may have traced, because several tests compare the whole
        // error list.
        ScreenFixture::TakeErrors();
    }
    void cleanup()
    {
        // The manager goes first, while its folder and the manual clock still exist. The current
        // directory is then left before the temporary one is deleted, since some systems refuse to
        // remove a directory in use.
        Manager.reset();
        SCREEN_ClockSetManualNow(nullptr);
        QDir::setCurrent(Previous);
        Session.reset();
    }

    // At start, each link shows the web application's picture, whatever
    // was left at its place: a link already right is kept as it is.
    void startupLinks_data()
    {
        QTest::addColumn<QString>("Left");
        QTest::newRow("nothing") << QString();
        QTest::newRow("the right link") << QString("media");
        QTest::newRow("a link to an earlier picture") << QString("picture");
        // This target is the right one plus one character, and the next row's is the right one
        // less its last character. A comparison that stops at the shorter length would take one of
        // them for correct.
        QTest::newRow("a link to a longer name") << QString("longer");
        QTest::newRow("a link to a shorter name") << QString("shorter");
        QTest::newRow("a plain file") << QString("file");
    }
    void startupLinks()
    {
        QFETCH(QString, Left);
        // No picture is created at this path, so the link may point to nothing; the checks below
        // read the link itself, not its target.
        QString const Media = Session->filePath(CLASS_TIMER_MANAGER::MediaFolder) + "TIMER_3.png";
        QString const Link = Folder() + "TIMER_3.png";
        QVERIFY(QDir().mkpath(Folder()));
        if (Left == "media")
            QVERIFY(QFile::link(Media, Link));
        else if (Left == "picture")
            QVERIFY(QFile::link(Folder() + "TIMER_3_1.png", Link));
        else if (Left == "longer")
            QVERIFY(QFile::link(Media + "x", Link));
        else if (Left == "shorter")
            QVERIFY(QFile::link(Media.chopped(1), Link));
        else if (Left == "file")
        {
            QFile File(Link);
            QVERIFY(File.open(QIODevice::WriteOnly));
        }
        Create();
        QFileInfo const Info(Link);
        QVERIFY(Info.isSymLink());
        QCOMPARE(Info.symLinkTarget(), Media);
        QCOMPARE(ScreenFixture::TakeErrors(), QStringList());
    }

    void constructionAndFirstTick()
    {
        Set(xTIMER_TYPE_Desc, {1}, 1);
        Set(xTIMER_COUNTDOWN_DURATION_Desc, {1}, 30u);
        Set(xTIMER_TYPE_Desc, {2}, 2);
        Set(xTIMER_CURRENTTIME_TIME_OFFSET_Desc, {3}, 3600);
        // Built without Create(), because the periodic timer has to be seen active before it is
        // stopped.
        Manager.reset(new CLASS_TIMER_MANAGER(nullptr));
        QTimer const &Tick = Manager->GetTimerModule();
        QCOMPARE(Tick.objectName(), QString("TIMER_TIMER_MODULE"));
        QCOMPARE(Tick.interval(), 200);
        QVERIFY(Tick.isActive() && !Tick.isSingleShot());
        QVERIFY(Manager->GetThumbnailInhibit());
        Manager->findChild<QTimer *>("TIMER_TIMER_MODULE")->stop();
        QCOMPARE(Manager->GetTimerList().size(), 4);

        // The links show the web application's pictures; nothing is drawn.
        for (int Timer = 1; Timer <= 4; ++Timer)
        {
            QFileInfo const Link(Folder() + QString("TIMER_%1.png").arg(Timer));
            QVERIFY(Link.isSymLink());
            QCOMPARE(Link.symLinkTarget(),
                     Session->filePath(CLASS_TIMER_MANAGER::MediaFolder) + QString("TIMER_%1.png").arg(Timer));
        }
        QCOMPARE(Pictures(), QStringList());
        for (int Timer = 0; Timer < 4; ++Timer)
        {
            // Nothing is published by the construction: values, colours and statuses hold their
            // reset state until the first tick.
            QCOMPARE(Value(Timer), 0u);
            QCOMPARE(Get(nTIMER_BACKGROUND_COLOR_Desc, {Timer}).toString(), QString());
            QCOMPARE(Status(Timer), 0);
        }

        QTime const Before = QTime::currentTime();
        TickTo(200);
        // A countdown shows its full duration before it has been started.
        QCOMPARE(Value(1), 30000u);
        QCOMPARE(Value(2), 0u);
        // Clock with one hour of offset: local time + 3600 s.
        int const Expected = Before.addSecs(3600).msecsSinceStartOfDay();
        // Allows 2 s for a slow run. The second condition covers midnight falling between the two
        // readings: the difference is then close to a day, 86400000 - 2000 = 86398000 ms.
        QVERIFY2(qAbs(int(Value(3)) - Expected) < 2000 || qAbs(int(Value(3)) - Expected) > 86398000,
                 qPrintable(QString::number(Value(3))));
        for (int Timer = 0; Timer < 4; ++Timer)
        {
            QCOMPARE(Get(nTIMER_BACKGROUND_COLOR_Desc, {Timer}).toString(), QString("ff595959"));
            QCOMPARE(Get(nTIMER_TEXT_COLOR_Desc, {Timer}).toString(), QString("ffffffff"));
        }
        QCOMPARE(Pictures(), QStringList());
        QVERIFY(ScreenFixture::TakeErrors().isEmpty());
    }

    void countdownRunsOut()
    {
        Set(xTIMER_TYPE_Desc, {1}, 1);
        Set(xTIMER_COUNTDOWN_DURATION_Desc, {1}, 10u);
        Create();
        TickTo(200);
        // Created after the first tick, which has already published 10000, so the recorded values
        // begin at 9000.
        CHANGE_RECORDER Recorder({nTIMER_VALUE_Desc, xTIMER_STATUS_Desc});
        Write(xTIMER_START_Desc, 1, true);
        QCOMPARE(Status(1), 1);
        // Started at 200, the countdown ends on the tick at 10200. The ticks up to 11000 show that
        // nothing more is published after the end.
        TickTo(11000);
        QStringList Expected;
        for (int Second = 9; Second >= 0; --Second)
            Expected << QString::number(Second * 1000);
        QCOMPARE(Recorder.Values(nTIMER_VALUE_Desc, 1), Expected);
        QCOMPARE(Recorder.Values(xTIMER_STATUS_Desc, 1), QStringList({"1", "3"}));
        // The end is published before the status turns ELAPSED. (Timer 0 is a
        // clock on the real time of day: its changes may come at any tick.)
        CLASS_VARS *Last = nullptr;
        for (CHANGE_RECORDER::CHANGE const &Change : Recorder.Changes)
            if (Change.LinearIndex == 1)
                Last = Change.Var;
        QCOMPARE(Last, xTIMER_STATUS_Desc);
        // A stop of an ended countdown writes PAUSED.
        Write(xTIMER_STOP_Desc, 1, true);
        QCOMPARE(Status(1), 2);
    }

    void commands()
    {
        Set(xTIMER_TYPE_Desc, {2}, 2);
        Create();
        TickTo(200);
        Write(xTIMER_START_Desc, 2, true);
        TickTo(4200);
        QCOMPARE(Value(2), 4000u);
        // A second start takes a new reference: back to the time held then.
        Write(xTIMER_START_Desc, 2, true);
        // Still running: the second start does not pass through another status.
        QCOMPARE(Status(2), 1);
        // Counted from the new reference at 4200, only 600 ms have passed, so no whole second is
        // shown.
        TickTo(4800);
        QCOMPARE(Value(2), 0u);
        Write(xTIMER_STOP_Desc, 2, true);
        QCOMPARE(Status(2), 2);
        // Commands act on true. Writing false leaves the paused status as it is.
        Write(xTIMER_RESET_Desc, 2, false);
        Write(xTIMER_START_Desc, 2, false);
        QCOMPARE(Status(2), 2);
        Write(xTIMER_RESET_Desc, 2, true);
        QCOMPARE(Status(2), 0);
        // Commands on a clock change only its status.
        Write(xTIMER_STOP_Desc, 0, true);
        QCOMPARE(Status(0), 2);
        // The status reads paused, yet the clock itself keeps running.
        QVERIFY(Manager->GetTimerList().at(0)->IsTimerRunning());
    }

    void durationAndOffset()
    {
        Set(xTIMER_TYPE_Desc, {0}, 1);
        Set(xTIMER_COUNTDOWN_DURATION_Desc, {0}, 30u);
        Set(xTIMER_TYPE_Desc, {1}, 1);
        Set(xTIMER_COUNTDOWN_DURATION_Desc, {1}, 30u);
        Set(xTIMER_TYPE_Desc, {2}, 2);
        Create();
        // Started before any tick, so the reference of both countdowns is 0.
        Write(xTIMER_START_Desc, 0, true);
        Write(xTIMER_START_Desc, 1, true);
        TickTo(2200);
        Write(xTIMER_STOP_Desc, 1, true);
        // Running: restarts from 60 s. Paused: shows 60 s, stays paused.
        Write(xTIMER_COUNTDOWN_DURATION_Desc, 0, 60u);
        Write(xTIMER_COUNTDOWN_DURATION_Desc, 1, 60u);
        // Timer 2 is a stopwatch: the duration is passed over, without a value change or an error
        // trace.
        Write(xTIMER_COUNTDOWN_DURATION_Desc, 2, 60u);
        TickTo(3400);
        // Restarted at 2200, timer 0 has run 1200 ms at 3400, which is one whole second off 60.
        QCOMPARE(Value(0), 59000u);
        QCOMPARE(Status(0), 1);
        QCOMPARE(Value(1), 60000u);
        QCOMPARE(Status(1), 2);
        QCOMPARE(Value(2), 0u);
        QVERIFY(ScreenFixture::TakeErrors().isEmpty());
        // An offset for a timer that is not a clock: nothing.
        Write(xTIMER_CURRENTTIME_TIME_OFFSET_Desc, 2, 100);
        QVERIFY(ScreenFixture::TakeErrors().isEmpty());
    }

    // Writes that reach the manager before the type change that makes them fit.
    void kindMismatchTraces_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("duration before type") << 1 << "Timer is indicated as COUNTDOWN but is not ; index 2";
        QTest::newRow("offset before type") << 0 << "Timer is indicated as CURRENTTIMER but is not ; index 2";
    }
    void kindMismatchTraces()
    {
        QFETCH(int, type);
        QFETCH(QString, message);
        // The object has to differ from the type written later. In the other row the timer is
        // already a clock, the type after a reset.
        if (type == 0)
            Set(xTIMER_TYPE_Desc, {2}, 2);
        Create();
        TickTo(200);
        if (type == 1)
            Set(xTIMER_COUNTDOWN_DURATION_Desc, {2}, 30u);
        else
            Set(xTIMER_CURRENTTIME_TIME_OFFSET_Desc, {2}, 60);
        // Written before settling, so the manager handles the duration or offset when the type
        // variable already has its new value but the timer object is still of the old kind.
        Set(xTIMER_TYPE_Desc, {2}, type);
        ScreenFixture::Settle();
        QStringList const Errors = ScreenFixture::TakeErrors();
        // One trace for the early write; the type change that follows adds none.
        QCOMPARE(Errors.size(), 1);
        QVERIFY2(Errors.first().startsWith("TIMER/TIMER_ClassTimerManager "), qPrintable(Errors.first()));
        QVERIFY2(Errors.first().endsWith(" " + message), qPrintable(Errors.first()));
        QCOMPARE(Status(2), 0);
        TickTo(400);
        // The early duration is not lost: the countdown built by the type change starts from it.
        if (type == 1)
            QCOMPARE(Value(2), 30000u);
    }

    void typeChange()
    {
        Create();
        TickTo(200);
        QVERIFY(Value(3) != 0u);
        Write(xTIMER_START_Desc, 3, true);
        // Placed after the start, so that the status 1 is not recorded and the lists hold the
        // effects of the type change alone.
        CHANGE_RECORDER Recorder({nTIMER_VALUE_Desc, xTIMER_STATUS_Desc});
        Write(xTIMER_TYPE_Desc, 3, 2);
        QCOMPARE(Status(3), 0);
        // Published by the type change itself, without waiting for a tick.
        QCOMPARE(Value(3), 0u);
        QCOMPARE(Recorder.Values(xTIMER_STATUS_Desc, 3), QStringList({"0"}));
        QCOMPARE(Recorder.Values(nTIMER_VALUE_Desc, 3), QStringList({"0"}));
        QVERIFY(!Manager->GetTimerList().at(3)->IsTimerRunning());
    }

    void colours()
    {
        Set(xTIMER_TYPE_Desc, {1}, 2);
        Create();
        TickTo(200);
        CHANGE_RECORDER Recorder({nTIMER_VALUE_Desc, nTIMER_BACKGROUND_COLOR_Desc, nTIMER_TEXT_COLOR_Desc});
        Write(xTIMER_BACKGROUND_COLOR_G_Desc, 1, 0);
        Write(xTIMER_TEXT_COLOR_R_Desc, 1, 10);
        // A colour component is taken up at once but published with the next tick.
        QCOMPARE(Get(nTIMER_BACKGROUND_COLOR_Desc, {1}).toString(), QString("ff595959"));
        TickTo(400);
        // Components are written as two hexadecimal digits: green 0 turns ff595959 into ff590059,
        // and red 10 turns ffffffff into ff0affff.
        QCOMPARE(Get(nTIMER_BACKGROUND_COLOR_Desc, {1}).toString(), QString("ff590059"));
        QCOMPARE(Get(nTIMER_TEXT_COLOR_Desc, {1}).toString(), QString("ff0affff"));
        QCOMPARE(Value(1), 0u);
        QCOMPARE(Recorder.Values(nTIMER_BACKGROUND_COLOR_Desc, 1), QStringList({"ff590059"}));
        // A stopped stopwatch publishes nothing further.
        TickTo(2000);
        QCOMPARE(Recorder.Values(nTIMER_BACKGROUND_COLOR_Desc, 1).size(), 1);
        QCOMPARE(Recorder.Values(nTIMER_VALUE_Desc, 1).size(), 0);
    }

    void thumbnails()
    {
        // Stopped stopwatches do not change by themselves, so a picture of these timers can be
        // traced to one action. Timer 0 stays a clock, which is why the later checks name a label.
        for (int Timer : {1, 2, 3})
            Set(xTIMER_TYPE_Desc, {Timer}, 2);
        Create();
        TickTo(200);
        QCOMPARE(Pictures(), QStringList());
        // A client writing the value held makes no change: still inhibited.
        Inhibit(false);
        // The manager starts inhibited although the variable holds false, so true has to be
        // written first for the next false to count as a change.
        QVERIFY(Manager->GetThumbnailInhibit());
        Inhibit(true);
        Inhibit(false);
        QVERIFY(!Manager->GetThumbnailInhibit());
        QCOMPARE(Pictures(), QStringList());
        // A unit mode change of a stopped timer: one picture, no value written.
        CHANGE_RECORDER Recorder({nTIMER_VALUE_Desc});
        // Drawn at once, with no tick in between. Index 3 is the picture TIMER_4.
        Write(xTIMER_UNIT_MODE_Desc, 3, 1);
        QCOMPARE(Pictures("TIMER_4").size(), 1);
        QCOMPARE(Recorder.Values(nTIMER_VALUE_Desc, 3).size(), 0);
        // A start: a picture at the next whole second; the previous one goes.
        Write(xTIMER_START_Desc, 1, true);
        // 800 ms after the start at 200 no whole second has passed; the first falls on the tick at
        // 1200.
        TickTo(1000);
        QCOMPARE(Pictures("TIMER_2").size(), 0);
        TickTo(1400);
        QCOMPARE(Pictures("TIMER_2").size(), 1);
        QFileInfo const Link(Folder() + "TIMER_2.png");
        QCOMPARE(Link.symLinkTarget(), Folder() + Pictures("TIMER_2").first());
        // Now is manual, so a short real wait is what separates the drawing of the two pictures in
        // real time.
        QTest::qWait(3);
        TickTo(2400);
        // The second picture, drawn at 2200, has replaced the first instead of adding to it.
        QCOMPARE(Pictures("TIMER_2").size(), 1);
        // Inhibited: values go on, pictures stop.
        Inhibit(true);
        QString const Last = Pictures("TIMER_2").first();
        TickTo(3400);
        QCOMPARE(Value(1), 3000u);
        // The same file name shows that the picture was neither redrawn nor removed.
        QCOMPARE(Pictures("TIMER_2"), QStringList({Last}));
        // Timer 2 never changed while pictures were allowed, so none was drawn for it.
        QCOMPARE(Pictures("TIMER_3").size(), 0);
    }
};

DRX_TEST(TestTimerManager)
#include "tst_timer_manager.moc"
