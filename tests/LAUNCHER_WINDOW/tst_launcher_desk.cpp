// The launcher at the desk: the close question, a device found running on a
// session, the window on small screens, the keyboard, the file dialogs.
#include "drxtest.h"
#include "drxtool.h"
#include "launcher_fixture.h"

#include "LAUNCHER/LAUNCHER_ClassLauncherBackEnd.h"
#include "LAUNCHER/LAUNCHER_QuitSignals.h"
#include "launcher_gui/GUI_ClassLauncherWindow.h"
#include "launcher_gui/GUI_ClassSelectPlatform.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QMenu>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cmath>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace LauncherTest;

namespace
{
// The tests make variants of this text with replace() on "NAME=S1" and "PORT=3000". If either line
// is reworded here, those calls find nothing to replace and quietly leave the text as it is, so
// the tests that need other names or another port would run on these values.
QByteArray const SavedSettings =
    "[General]\nVERSION=3_1_78\nDEVICE_TYPE=6\nDEVICE_CHASSIS_TYPE=1\nPORT=3000\nNAME=S1\n";

// Counts the SIGTERMs of a lock holder that ends on its second, as a device
// whose stop a slow disk holds.
volatile sig_atomic_t TermsTaken = 0;
// Runs in the forked child. Its first SIGTERM just counts and interrupts pause(), whose loop then
// pauses again; the second ends the process. It calls _exit because exit() would run handlers and
// flushes that a signal handler must not run. The count starts at 0 for each holder, since the
// child raises its own copy and the test process keeps its 0.
void OnTerm(int)
{
    if (++TermsTaken >= 2)
        ::_exit(0);
}

// A process that holds a session folder's device lock as the device does
// (a write record lock over draxim.lock, its pid written in it) until it is
// signalled; it ignores SIGTERM when asked, or ends on the second.
class LockHolder
{
public:
    // Forks the child and returns once it has reported whether it got the lock, so a test may look
    // for the holder straight away. If the pipe or the fork fails, Locked stays false, which is
    // why the tests check Locked before they use Pid.
    LockHolder(QString const &Folder, bool IgnoreTerm, bool SecondTermEnds = false)
    {
        // Encoded before the fork, because building the path allocates memory and the child may
        // not do that: another thread could have held the allocator's lock at the moment of the
        // fork.
        QByteArray const Path = QFile::encodeName(Folder + "/draxim.lock");
        int Pipe[2] = {-1, -1};
        if (::pipe2(Pipe, O_CLOEXEC) != 0)
            return;
        // The child takes the lock itself, after the fork. Record locks belong to the process that
        // set them and are not inherited, so a lock taken here first would belong to the test
        // process, which is also the process the launcher runs in.
        Pid = ::fork();
        if (Pid == 0)
        {
            // Async-signal-safe calls only: the test process has threads.
            // The test framework's fatal-signal handler is not the device's.
            ::signal(SIGTERM, SecondTermEnds ? OnTerm : IgnoreTerm ? SIG_IGN : SIG_DFL);
            int const Fd = ::open(Path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            // Zeroed, so l_start and l_len are 0. With SEEK_SET this locks from the first byte to
            // the end of the file however long it grows, which also covers a file that O_CREAT has
            // just made empty.
            struct flock Lock = {};
            Lock.l_type = F_WRLCK;
            Lock.l_whence = SEEK_SET;
            char const Ok = (Fd >= 0 && ::fcntl(Fd, F_SETLK, &Lock) == 0) ? '1' : '0';
            // Written after the lock attempt, whatever its outcome, so the parent's read blocks
            // until the answer is known and never sees a half-made state.
            if (::write(Pipe[1], &Ok, 1) != 1)
                ::_exit(1);
            // pause() returns after a handled signal, so the loop is what keeps the lock held
            // after the first SIGTERM. The lock goes with the process.
            for (;;)
                ::pause();
        }
        ::close(Pipe[1]);
        // The parent's copy of the write end is closed by now. If the child dies before it
        // answers, the read therefore meets the end of the pipe and returns 0 instead of blocking,
        // and Locked becomes false.
        char Answer = 0;
        Locked = Pid > 0 && ::read(Pipe[0], &Answer, 1) == 1 && Answer == '1';
        ::close(Pipe[0]);
    }
    // Uses SIGKILL because the child may ignore SIGTERM, then reaps it so that no zombie stays
    // behind. A child already reaped is left alone: its pid may by then belong to another process.
    ~LockHolder()
    {
        if (Pid > 0 && !Reaped)
        {
            ::kill(Pid, SIGKILL);
            Wait();
        }
    }
    // The signal that ended it (waits for its end).
    int EndSignal()
    {
        Wait();
        // Gives 15 for a child ended by SIGTERM, 9 for one ended by SIGKILL, and 0 for one that
        // left through _exit, as the holder that ends on its second SIGTERM does. A result of 0
        // thus tells a stop of its own from a kill.
        return WIFSIGNALED(Status) ? WTERMSIG(Status) : 0;
    }
    bool Ended()
    {
        if (!Reaped && ::waitpid(Pid, &Status, WNOHANG) == Pid)
            Reaped = true;
        return Reaped;
    }

    // Stays -1 when nothing was forked. The value must not reach kill(), for which -1 means all
    // processes the user may signal; hence the test for Pid > 0 in the destructor, and the Locked
    // checks in the tests, which imply a real pid.
    pid_t Pid = -1;
    // True when the child reported '1', that is, when it both opened the file and got the lock. It
    // is not updated afterwards, so it says nothing about a child that has ended since.
    bool Locked = false;

private:
    // Blocks until the child ends, and does nothing once it was reaped. Status means something
    // only after this, or after a successful poll, has set Reaped.
    void Wait()
    {
        if (!Reaped && ::waitpid(Pid, &Status, 0) == Pid)
            Reaped = true;
    }
    int Status = 0;
    bool Reaped = false;
};

// True when Widget lies whole inside the scroll area's view.
CLASS_MAIN_BACKEND *Back(CLASS_LAUNCHER_WINDOW *Window)
{
    return Window->BackEnd();
}

// The window made active, once its first session's changes are tracked.
bool ActiveAndTracking(CLASS_LAUNCHER_WINDOW *Window)
{
    Window->activateWindow();
    // Both conditions are needed before keys are sent: focus and shortcuts work in an active
    // window, and an edit made before Tracking is on does not mark the session as modified. There
    // must be at least one session, since first() has no meaning on an empty list.
    return QTest::qWaitForWindowActive(Window) && WaitFor([&] { return Back(Window)->Sessions().first()->Tracking; });
}

// Takes the widget's rectangle into the viewport's coordinates, where scrolling shows up as an
// offset. The whole rectangle has to be inside: a button that starts at y = -5 is partly visible
// and still gives false.
bool InView(QScrollArea *Scroll, QWidget *Widget)
{
    QRect const Rect(Widget->mapTo(Scroll->viewport(), QPoint(0, 0)), Widget->size());
    return Scroll->viewport()->rect().contains(Rect);
}
}

// Each test makes an Environment first, then the session folders, then opens the launcher, which
// loads those folders as it starts. The Environment is declared first so that it is destroyed
// last. It hands out Answers to questions in order and records what was asked in Questions and
// what was shown in Boxes. Much of the launcher's work ends after the click returns, so results
// are waited for with WaitFor before they are compared.
class TestLauncherDesk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { MakeFakeSimulatorRun(); }

    // A close with unsaved changes asks (save, discard, cancel); with none it
    // closes without a word.
    void closeAsks_data()
    {
        // For rows that start from the saved S1, storedName is the name expected in S1's settings
        // afterwards. For rows with a session never saved, it is the name expected in a new
        // folder, and a null string means that no new folder may appear.
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("renamed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("storedName");
        QTest::newRow("nothing unsaved") << true << false << int(QMessageBox::NoButton) << true << "S1";
        QTest::newRow("renamed, Save") << true << true << int(QMessageBox::Save) << true << "Renamed";
        QTest::newRow("renamed, Discard") << true << true << int(QMessageBox::Discard) << true << "S1";
        QTest::newRow("renamed, Cancel") << true << true << int(QMessageBox::Cancel) << false << "S1";
        // NoButton is what a question gives when it is left without choosing a button. The
        // launcher has to take it as Cancel and stay open, so this row expects the same as the one
        // above.
        QTest::newRow("renamed, Escape") << true << true << int(QMessageBox::NoButton) << false << "S1";
        QTest::newRow("never saved, Save") << false << false << int(QMessageBox::Save) << true << "Session 2";
        QTest::newRow("never saved, Discard") << false << false << int(QMessageBox::Discard) << true << QString();
    }

    void closeAsks()
    {
        QFETCH(bool, saved);
        QFETCH(bool, renamed);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QString, storedName);
        Environment Env;
        QString const Folder = MakeSession("S1", SavedSettings);
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        CLASS_MAIN_BACKEND *Back = Window->BackEnd();
        QVERIFY(QTest::qWaitForWindowExposed(Window));
        // The loaded session's edits count once its change tracking is on.
        QVERIFY(WaitFor([&] { return Back->Sessions().first()->Tracking; }));
        QVERIFY(Back->UnsavedSessions().isEmpty());
        if (!saved)
        {
            // The new session has no folder yet, so it counts as unsaved without an edit. It is
            // the second in the list, hence the name "Session 2" that the question and the stored
            // settings are checked for.
            QTest::mouseClick(Window->MainWindow()->CreateButton(), Qt::LeftButton);
            QVERIFY(WaitFor([&] { return Back->Sessions().size() == 2; }));
        }
        if (renamed)
        {
            auto *Form = dynamic_cast<CLASS_GLOBAL_SETUP *>(Back->Sessions().first()->Form);
            Form->NameField()->setText("Renamed");
            // Waits for the flag, since close() asks about sessions marked as modified. Closing
            // before the mark is set would skip the question and fail for the wrong reason.
            QVERIFY(WaitFor([&] { return Back->Sessions().first()->Modified; }));
        }
        Env.Answers = {QMessageBox::StandardButton(answer)};
        // QWidget::close() returns false when the window refuses the close event, so the return
        // value shows whether the answer let the close go on.
        QCOMPARE(Window->close(), closed);
        if (saved && !renamed)
        {
            QVERIFY(Env.Questions.isEmpty());
        }
        else
        {
            QCOMPARE(Env.Questions.size(), 1);
            QCOMPARE(Env.Questions.first().Buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
            QString const Name = renamed ? "Renamed" : "Session 2";
            QCOMPARE(Env.Questions.first().Text,
                     QString("The session \"%1\" has changes that are not saved.\n\nSave them before closing? "
                             "Discard closes and loses them.")
                         .arg(Name));
        }
        QCOMPARE(Window->isVisible(), !closed);
        // In the rows with a session never saved, S1 has no edits, so its file must still say S1
        // whatever was answered about the other one.
        QCOMPARE(ReadSettings(Folder + "/settings.ini").value("NAME"), QString(renamed ? storedName : "S1"));
        if (!saved)
        {
            // The new folder's name is not known here, so it is found as what remains once S1 is
            // taken out: one folder after Save, none after Discard.
            QStringList Folders = Env.SessionFolders();
            Folders.removeAll("S1");
            QCOMPARE(Folders.size(), storedName.isEmpty() ? 0 : 1);
            if (!storedName.isEmpty())
                QCOMPARE(ReadSettings(Env.Root() + Folders.first() + "/settings.ini").value("NAME"), storedName);
        }
        // A failed save would be told in a box, so this also shows that saving on the way out went
        // without complaint.
        QVERIFY(Env.Boxes.isEmpty());
    }

    void closeQuestionNamesEverySession()
    {
        // With more than one name the sentence changes to the plural, "sessions" and "have", and
        // the names are listed in the order given. The single form is checked in closeAsks.
        QCOMPARE(CLASS_LAUNCHER_WINDOW::CloseQuestion({"A", "B c"}),
                 QString("The sessions \"A\", \"B c\" have changes that are not saved.\n\nSave them before closing? "
                         "Discard closes and loses them."));
    }

    // A device left running on a session (by a launcher that ended without
    // stopping it) is found by the session lock, shown running, and stopped
    // by its pid; one that ends by itself is shown stopped.
    void foundDevice_data()
    {
        // endSignal is the signal that really ended the holder, as its exit status tells. In the
        // last row the test sends that SIGKILL itself; in the second it has to come from the
        // launcher after its SIGTERM was ignored.
        QTest::addColumn<bool>("ignoresTerm");
        QTest::addColumn<bool>("endsItself");
        QTest::addColumn<int>("endSignal");
        QTest::newRow("stops on SIGTERM") << false << false << int(SIGTERM);
        QTest::newRow("ignores SIGTERM: killed") << true << false << int(SIGKILL);
        QTest::newRow("ends by itself") << false << true << int(SIGKILL);
    }

    void foundDevice()
    {
        QFETCH(bool, ignoresTerm);
        QFETCH(bool, endsItself);
        QFETCH(int, endSignal);
        Environment Env;
        QString const Folder = MakeSession("S1", SavedSettings);
        // replace() changes the array it is called on, so a copy is made first and the shared
        // constant keeps its text.
        MakeSession("S2", QByteArray(SavedSettings).replace("NAME=S1", "NAME=S2"));
        LockHolder Holder(Folder, ignoresTerm);
        QVERIFY(Holder.Locked);
        // Checks the lock lookup by itself before a launcher is involved: the holder's pid for the
        // locked folder, and 0 for one that nobody holds. If this fails, the failures further on
        // come from the lookup and not from the window.
        QCOMPARE(DEVICE_Helprs_SessionLockHolder(Folder), qint64(Holder.Pid));
        QCOMPARE(DEVICE_Helprs_SessionLockHolder(Env.Root() + "S2"), qint64(0));
        Launcher L;
        QCOMPARE(L.Count(), 2);
        // The row is looked up by its folder instead of being assumed. With exactly two sessions,
        // 1 - Index is the other one: 0 gives 1, and 1 gives 0.
        int const Index = L.Session(0)->Folder == Folder ? 0 : 1;
        int const Other = 1 - Index;
        L.Select(Index);
        // Nothing was started through this launcher. Not being Stopped can only come from the lock
        // it found, and the other session, with no lock, must be Stopped.
        QVERIFY(!L.Session(Index)->Stopped);
        QVERIFY(L.Session(Other)->Stopped);
        QCOMPARE(L.Tile(Index)->GetLedIcon(), 0);
        QCOMPARE(L.Start()->StartButton()->text(), QString("Stop Session"));
        QVERIFY(!L.Form()->isEnabled());
        QVERIFY(SaveShot(L.Window.get(), "launcher-found-device.png"));
        // Another session cannot start meanwhile.
        L.BackEnd->SLOT_StartOrStop(Other);
        QCOMPARE(Env.BoxTexts(), QStringList({"One session is already running!"}));
        // Cleared so that the comparison at the end sees just the boxes that the stop itself
        // brings up.
        Env.Boxes.clear();
        if (endsItself)
        {
            ::kill(Holder.Pid, SIGKILL);
            // Nothing is clicked in this row: the launcher has to notice by itself that the
            // process it found has gone.
            QVERIFY(WaitFor([&] { return L.Session(Index)->Stopped; }));
        }
        else
        {
            L.Click(L.Start()->StartButton());
            // The limit of 30 s has to be longer than the 10 s the launcher gives a device before
            // it kills it; otherwise the row that ignores SIGTERM would time out here.
            QVERIFY(WaitFor([&] { return L.Session(Index)->Stopped; }, 30000));
        }
        // Record locks are dropped when a process ends, not when its parent reaps it, so the
        // session can be shown stopped before this call collects the exit status.
        QCOMPARE(Holder.EndSignal(), endSignal);
        QCOMPARE(DEVICE_Helprs_SessionLockHolder(Folder), qint64(0));
        QVERIFY(WaitFor([&] { return L.Start()->StartButton()->text() == "Start Session"; }));
        QCOMPARE(L.Tile(Index)->GetLedIcon(), 2);
        QVERIFY(L.Form()->isEnabled());
        // One that had to be killed may have lost what it had not stored: said.
        QCOMPARE(Env.BoxTexts(), ignoresTerm ? QStringList({"The simulator did not stop within 10 s of being asked and "
                                                            "was ended: the settings it had not stored are lost."})
                                             : QStringList());
    }

    // A quit signal while a device another launcher started stops only on
    // the second SIGTERM (its stop cut short): the standard error says what
    // the quit waits for and that settings may be lost, the trace how it
    // ended, and the launcher ends with the status of a loss.
    void foundDeviceCutShortAtQuit()
    {
        Environment Env;
        TraceFolder();
        QString const Folder = MakeSession("S1", SavedSettings);
        // The arguments say not to ignore SIGTERM but to end on the second one. The first request
        // therefore seems to have no effect, and the launcher has to run into its time limit and
        // ask again.
        LockHolder Holder(Folder, false, true);
        QVERIFY(Holder.Locked);
        // Shortens the wait to 300 ms, which is the "0.3 s" in the expected messages; the two have
        // to be changed together. The object needs a name: an unnamed one would be destroyed at
        // the end of the statement, before the launcher has stopped anything.
        StopTimeout const Timeout(300);
        auto BackEnd = OpenLauncher();
        QVERIFY(!WindowOf(BackEnd)->BackEnd()->Sessions().first()->Stopped);
        T_QUIT const Quit = QuitBySignal(BackEnd.get(), 30000);
        QCOMPARE(Quit.Status, CLASS_MAIN_BACKEND::SettingsLostStatus);
        // 0 means the holder left through _exit on its second SIGTERM. Had the launcher gone on to
        // SIGKILL, this would be 9.
        QCOMPARE(Holder.EndSignal(), 0);
        QString const Pid = QString::number(Holder.Pid);
        // The order of the lines is part of the check: first that the stop was asked for, then
        // that the time ran out, then what may be lost. Empty lines are dropped before comparing.
        QCOMPARE(
            Quit.Error.split('\n', Qt::SkipEmptyParts),
            QStringList({"lanvik: quitting, stopping the simulator of session \"S1\": it stores what it still "
                         "holds first...",
                         "lanvik: quitting, the simulator of session \"S1\" did not stop within 0.3 s: ending it...",
                         "lanvik: session \"S1\": The simulator (process " + Pid +
                             ", started by another launcher) did not stop within 0.3 s of being asked and was "
                             "asked again, which cut its stop short: the settings it had not stored then may be "
                             "lost. What it said went to the launcher that started it."}));
        QVERIFY(WaitTrace("ERROR", "The device of process " + Pid + " stopped on a second signal"));
        QVERIFY(Env.Boxes.isEmpty());
    }

    // The boxes this round made, as shown over the window (each pictured):
    // a copy refused for a link leading out of the session, a request
    // while a copy runs, the question of a Save whose folder is gone, a
    // folder removed while it is saved, a found device's stop cut short.
    void newBoxesAsShown()
    {
        Environment Env;
        QString const Folder = MakeSession("S1", SavedSettings);
        WriteFile(Env.Path("elsewhere/secret.txt"), "s");
        QVERIFY(QDir().mkpath(Folder + "/QV_USER_INTERNAL"));
        // A copy that followed this link would take in a file from outside the session, and one
        // that kept it would point out of the copy. The launcher has to refuse the whole copy and
        // name both the link and its target.
        QVERIFY(QFile::link(Env.Path("elsewhere/secret.txt"), Folder + "/QV_USER_INTERNAL/out.lnk"));
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(ActiveAndTracking(Window));
        CLASS_MAIN_BACKEND *Back = Window->BackEnd();
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        {
            // Each stage puts its RealBoxes in a block of its own, so that it ends before the next
            // stage makes one with another picture name.
            RealBoxes const Shown(Env, "launcher-duplicate-link-outside.png");
            QTest::mouseClick(Main->DuplicateButton(), Qt::LeftButton);
            QVERIFY(WaitFor([&] { return Env.Boxes.size() == 1; }, 30000));
        }
        QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Warning);
        QCOMPARE(Env.Boxes.first().Text,
                 "The session \"S1\" could not be duplicated: " + Folder + "/QV_USER_INTERNAL/out.lnk: a link to " +
                     Env.Path("elsewhere/secret.txt") + ", outside the folder copied. Nothing of a copy is left.");
        // A refused copy must leave no trace: the list still has one session and the disk one
        // folder.
        QCOMPARE(Back->Sessions().size(), 1);
        QCOMPARE(Env.SessionFolders(), QStringList({"S1"}));
        // Removed so that the next stage, which duplicates the same session, gets through.
        QVERIFY(QFile::remove(Folder + "/QV_USER_INTERNAL/out.lnk"));

        // Create while the copy runs (its first file waits for the box).
        Env.Boxes.clear();
        // Links the two lambdas below: the copy waits while this is false, and the timer sets it
        // once Create was refused. This gives a copy of a few small files a moment in which it is
        // surely still under way.
        bool Refused = false;
        // The direct connection runs the lambda in the thread that emits the progress, so sleeping
        // there holds up the copy while the window goes on handling events. A queued call would
        // sleep in the window's own thread and block the very box being waited for. The 30 s bound
        // lets the copy go on if the box never comes.
        QMetaObject::Connection const Hold = connect(
            Back->FileWork(), &CLASS_FILE_WORK::SIGNAL_Progress, this,
            [&](int, int, QString const &) {
                QDeadlineTimer const Bound(30000);
                while (!Refused && !Bound.hasExpired())
                    QThread::msleep(5);
            },
            Qt::DirectConnection);
        QTimer Poll;
        // Runs from the event loop while WaitFor below is waiting. It does nothing until the
        // backend reports work, then clicks Create at a time when the copy is held. Once Refused
        // is set, later ticks return at once.
        connect(&Poll, &QTimer::timeout, this, [&]() {
            if (Refused || !Back->Working())
                return;
            RealBoxes const Shown(Env, "launcher-refused-while-copying.png");
            QTest::mouseClick(Main->CreateButton(), Qt::LeftButton);
            WaitFor([&] { return !Env.Boxes.isEmpty(); }, 30000);
            // Set after the box has been seen, because this lets the held copy go on. Earlier, the
            // copy could end before the request was refused.
            Refused = true;
        });
        Poll.start(10);
        QTest::mouseClick(Main->DuplicateButton(), Qt::LeftButton);
        // The copy is done when there is a second session and it is no longer modified, that is,
        // when it has been stored too. Exactly one box may have come up by then, for the refused
        // Create.
        QVERIFY(WaitFor([&] { return Refused && Back->Sessions().size() == 2 && !Back->Sessions().last()->Modified; },
                        60000));
        // The timer and the connection both use local variables by reference, and the saves
        // further down must not run into them.
        Poll.stop();
        disconnect(Hold);
        QCOMPARE(Env.BoxTexts(),
                 QStringList({"Copying the session \"S1\" is under way: wait until it has ended, then try again."}));
        QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Information);

        // The Save of a session whose folder is gone asks first.
        Env.Boxes.clear();
        Main->SelectSession(0);
        QVERIFY(WaitFor([&] { return Main->GetCurrentSessionIndex() == 0; }));
        Settle();
        auto *Form = Launcher::FormOf(Back->Sessions().first());
        Form->NameField()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Form->NameField(), Qt::Key_End);
        // Typed at the end of "S1", this makes the name "S12". The messages below therefore name
        // the session S12 while its folder is still the old one.
        QTest::keyClick(Form->NameField(), Qt::Key_2);
        QVERIFY(WaitFor([&] { return Back->Sessions().first()->Modified; }));
        QString const Gone = Back->Sessions().first()->Folder;
        // Renamed and not deleted, so that the last stage can put the same folder back.
        QVERIFY(QDir().rename(Gone, Gone + ".away"));
        // With no hook set, the question comes up as a real box that can be pictured. The
        // recording hook is put back right after this stage.
        LAUNCHER_SetAskHook(nullptr);
        {
            RealBoxes const Shown(Env, "launcher-save-folder-gone.png");
            QTest::mouseClick(Main->StartWindow()->SaveButton(), Qt::LeftButton);
            QVERIFY(WaitFor([&] { return Env.Boxes.size() == 1; }, 30000));
        }
        // With no answer prepared, the hook gives NoButton, as if the question had been closed
        // without a choice. It holds Env by reference, so it must not be called after Env is gone.
        LAUNCHER_SetAskHook([&Env](LAUNCHER_T_BOX const &Box) {
            Env.Questions.append(Box);
            return Env.Answers.isEmpty() ? QMessageBox::NoButton : Env.Answers.takeFirst();
        });
        QVERIFY2(Env.Boxes.first().Text.startsWith("The session \"S12\" cannot be saved in its folder " + Gone),
                 qPrintable(Env.Boxes.first().Text));
        // The launcher must not make the folder again without being told to, and the edits must
        // stay unsaved so that nothing is lost by the refusal.
        QVERIFY(!QFileInfo::exists(Gone));
        QVERIFY(Back->Sessions().first()->Modified);

        // Removed while it is saved.
        QVERIFY(QDir().rename(Gone + ".away", Gone));
        Env.Boxes.clear();
        // The status line says "Saving the session" once the save has started, after the point
        // where a missing folder would have led to the question of the stage before. Removing the
        // folder at that moment takes the launcher to its other message, for a folder lost during
        // the save.
        QMetaObject::Connection const Remove =
            connect(Main, &CLASS_MAIN_WINDOW::SIGNAL_StatusShown, this, [&](QString const &Text) {
                if (Text.startsWith("Saving the session"))
                    DEVICE_Helprs_RemovePath(Gone);
            });
        {
            RealBoxes const Shown(Env, "launcher-save-folder-removed.png");
            QTest::mouseClick(Main->StartWindow()->SaveButton(), Qt::LeftButton);
            QVERIFY(WaitFor([&] { return Env.Boxes.size() == 1; }, 30000));
        }
        disconnect(Remove);
        QVERIFY2(Env.Boxes.first().Text.startsWith("The session \"S12\" could not be saved: its folder " + Gone +
                                                   " was removed while it was saved"),
                 qPrintable(Env.Boxes.first().Text));
        QVERIFY(!QFileInfo::exists(Gone));
    }

    // Stop Session on a device another launcher started that stops only on
    // a second SIGTERM: the box says its stop was cut short.
    void foundDeviceCutShortIsSaid()
    {
        Environment Env;
        QString const Folder = MakeSession("S1", SavedSettings);
        LockHolder Holder(Folder, false, true);
        QVERIFY(Holder.Locked);
        StopTimeout const Timeout(300);
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(ActiveAndTracking(Window));
        {
            RealBoxes const Shown(Env, "launcher-found-device-cut-short.png");
            QTest::mouseClick(Window->MainWindow()->StartWindow()->StartButton(), Qt::LeftButton);
            QVERIFY(WaitFor([&] { return Env.Boxes.size() == 1; }, 30000));
        }
        // The pid is part of the text, so the box has to name the very process that holds the
        // lock. With the limit at 300 ms the message says 0.3 s.
        QVERIFY2(Env.Boxes.first().Text.startsWith(QString("The simulator (process %1, started by another launcher) "
                                                           "did not stop within 0.3 s")
                                                       .arg(Holder.Pid)),
                 qPrintable(Env.Boxes.first().Text));
        QCOMPARE(Holder.EndSignal(), 0);
        QVERIFY(WindowOf(BackEnd)->BackEnd()->Sessions().first()->Stopped);
    }

    // On a screen smaller than the window's own size the window fits the
    // available area and its content scrolls: Tab brings every control into
    // view. A larger screen keeps the window's own size.
    void windowFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1024x600") << QSize(1024, 600);
        QTest::newRow("1920x1200") << QSize(1920, 1200);
    }

    void windowFitsTheScreen()
    {
        QFETCH(QSize, screen);
        Environment Env;
        MakeSession("S1", SavedSettings);
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(QTest::qWaitForWindowExposed(Window));
        // An invented screen area is handed to FitToScreen, so the result does not depend on the
        // screen the test runs on. The smaller sizes can be tried on a large display.
        QRect const Available(QPoint(0, 0), screen);
        CLASS_LAUNCHER_BACKEND::FitToScreen(Window, Available);
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window));
        QSize const Part = CLASS_LAUNCHER_BACKEND::WindowSize();
        // The screen is large enough in both directions, so the window keeps its own size as its
        // minimum, and there is no scrolling to check.
        if (screen.width() >= Part.width() && screen.height() >= Part.height())
        {
            QCOMPARE(Window->minimumSize(), Part);
            return;
        }
        // boundedTo takes the smaller width and the smaller height, each by itself. On a screen
        // that is wide enough but too low, the window keeps its own width and takes the screen's
        // height.
        QVERIFY(WaitFor([&] { return Window->size() == screen.boundedTo(Part); }));
        // Uses the geometry with the frame, so the title bar has to fit on the screen as well as
        // the content.
        QVERIFY(Available.contains(Window->frameGeometry()));
        auto *Scroll = qobject_cast<QScrollArea *>(Window->centralWidget());
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        CLASS_START_WINDOW *Start = Main->StartWindow();
        QList<QWidget *> const Buttons = {Main->CreateButton(), Main->DuplicateButton(), Main->DeleteButton(),
                                          Start->SaveButton(),  Start->DiscardButton(),  Start->StartButton(),
                                          Start->LinkButton()};
        // At 1366x768 every action and the line beside them are in view
        // without scrolling (the setup form scrolls by itself).
        if (screen.height() >= 768)
        {
            Settle();
            QCOMPARE(Scroll->verticalScrollBar()->value(), 0);
            for (QWidget *Shown : Buttons + QList<QWidget *>{Main->StatusLine()})
                DRX_VERIFY2(InView(Scroll, Shown), QString("%1 \"%2\" at %3,%4 in a view of %5x%6")
                                                       .arg(Shown->metaObject()->className(), Shown->accessibleName())
                                                       .arg(Shown->mapTo(Scroll->viewport(), QPoint(0, 0)).x())
                                                       .arg(Shown->mapTo(Scroll->viewport(), QPoint(0, 0)).y())
                                                       .arg(Scroll->viewport()->width())
                                                       .arg(Scroll->viewport()->height()));
        }
        // Every enabled button is reached by Tab, and then in view.
        QList<QWidget *> Seen;
        Main->CreateButton()->setFocus(Qt::OtherFocusReason);
        // A session like this one has 25 tab stops in tabOrder, so 200 presses go round several
        // times, and a button that is skipped would still be missing at the end. The fixed number
        // also ends the loop if the focus gets stuck.
        for (int Step = 0; Step < 200 && Seen.size() < 200; ++Step)
        {
            QWidget *Focus = QApplication::focusWidget();
            QVERIFY(Focus != nullptr);
            if (Buttons.contains(Focus) && !Seen.contains(Focus))
            {
                // Waited for, because the scroll area may move to the focused control a little
                // after the focus itself has changed.
                QVERIFY(WaitFor([&] { return InView(Scroll, Focus); }));
                Seen << Focus;
            }
            QTest::keyClick(Focus, Qt::Key_Tab);
        }
        // Disabled buttons are left out, since Tab passes them by: with no changes made, Save and
        // Discard are not offered.
        for (QWidget *Button : Buttons)
            QVERIFY2(!Button->isEnabled() || Seen.contains(Button), qPrintable(Button->objectName()));
        Main->CreateButton()->setFocus(Qt::OtherFocusReason);
        Settle();
        QVERIFY(SaveShot(Window, QString("launcher-screen-%1x%2.png").arg(screen.width()).arg(screen.height())));
    }

    // Tab visits every control in reading order, each with a visible focus;
    // Tab leaves the description unchanged; Shift+Tab goes back.
    void tabOrder()
    {
        Environment Env;
        MakeSession("S1", SavedSettings);
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(ActiveAndTracking(Window));
        CLASS_MAIN_BACKEND *Back = Window->BackEnd();
        // The text ends with a comma, which would give an empty last entry; SkipEmptyParts drops
        // it and leaves exactly six names.
        QStringList const Combos6 = QString("QComboBox,").repeated(6).split(",", Qt::SkipEmptyParts);
        QStringList const Combos3 = QString("QComboBox,").repeated(3).split(",", Qt::SkipEmptyParts);
        // The bottom row (Save and Discard are not offered yet) before the
        // form: Start is the fourth press from the list.
        QStringList const Expected =
            QStringList{"tile S1", "&Create New Session", "&Duplicate Session", "De&lete Session", "Start Session",
                        "QLineEdit", "QTextEdit", "QSpinBox",
                        // The type buttons are one stop, on the chosen type.
                        "Vento+", "QComboBox"} +
            Combos6 + QStringList{"QSpinBox"} + Combos3 + QStringList{"QSpinBox"} + Combos3 + QStringList{"copy"};
        // Turns a control into the text used in Expected: a tile by its session, a button by its
        // label, others by their class. A button without a label is written as "copy", so a second
        // one without a label would read the same in the list.
        auto const Name = [](QWidget *Widget) -> QString {
            if (auto *Tile = qobject_cast<CLASS_SESSION_WIDGET *>(Widget))
                return "tile " + Tile->GetSessionName();
            if (auto *Button = qobject_cast<QAbstractButton *>(Widget))
                return Button->text().isEmpty() ? QString("copy") : Button->text();
            return Widget->metaObject()->className();
        };
        // The control that has the focus (a spin box for its editor).
        auto const Focused = []() {
            // When the focus is in the editor inside a spin box, the spin box is reported, so that
            // the stop reads QSpinBox and is not mistaken for a plain QLineEdit.
            QWidget *Focus = QApplication::focusWidget();
            if (Focus != nullptr && qobject_cast<QAbstractSpinBox *>(Focus->parentWidget()))
                return Focus->parentWidget();
            return Focus;
        };
        Window->MainWindow()->GetSessionWidget(0)->setFocus(Qt::OtherFocusReason);
        QStringList Visited;
        QList<QWidget *> Stops;
        // Goes one step past the end on purpose. With 25 stops expected, 26 are read, and the last
        // must be the first again, which shows that the round closes. After 26 presses the focus
        // is on the second stop, where the Shift+Tab checks begin.
        for (int i = 0; i <= Expected.size(); ++i)
        {
            QWidget *Focus = Focused();
            QVERIFY(Focus != nullptr);
            Visited << Name(Focus);
            Stops << Focus;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(Visited, Expected + QStringList{Expected.first()});
        // A text editor takes Tab as a character unless told otherwise. An empty description shows
        // that the key moved the focus on and left no tab in the text.
        QVERIFY(Back->Sessions().first()->Form->GetDescription().isEmpty());
        // From the second stop, back twice: the first, then round to the last.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(Name(Focused()), Expected.first());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(Name(Focused()), Expected.last());
        // From the Label field (where Create leaves the focus) Start is one
        // Shift+Tab away.
        Launcher::FormOf(Back->Sessions().first())->NameField()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(Name(Focused()), QString("Start Session"));
        // Each stop looks different with the focus than without.
        for (QWidget *Stop : Stops.mid(0, Expected.size()))
        {
            // Given as a focus by Tab, because a style may draw the focus mark for the keyboard
            // only. The control is pictured with the focus and again without it, and the two
            // pictures have to differ.
            Stop->setFocus(Qt::TabFocusReason);
            QVERIFY(WaitFor([&] { return Stop->hasFocus(); }));
            QImage const With = Stop->grab().toImage();
            Window->MainWindow()->setFocus(Qt::OtherFocusReason);
            Stop->clearFocus();
            QVERIFY(WaitFor([&] { return !Stop->hasFocus(); }));
            QImage const Without = Stop->grab().toImage();
            QVERIFY2(With != Without, qPrintable(Name(Stop)));
        }
        // Walking through the form and moving the focus about must not count as an edit; otherwise
        // the launcher would ask about unsaved changes after nothing but Tab.
        QVERIFY(!Back->Sessions().first()->Modified);
        Window->MainWindow()->DeleteButton()->setFocus(Qt::TabFocusReason);
        Settle();
        QVERIFY(SaveShot(Window, "launcher-focus-delete.png"));
    }

    // The tile list is one stop of Tab, before the buttons below it; the
    // arrows, Home and End move the selection (the form follows, the list
    // scrolls to it).
    void tileListByKeyboard()
    {
        Environment Env;
        // The folder names sort in the order they are made, and tiles follow the folder names, so
        // A1 to D4 are the tiles 0 to 3 used below.
        for (char const *Name : {"A1", "B2", "C3", "D4"})
            MakeSession(Name, QByteArray(SavedSettings).replace("NAME=S1", QByteArray("NAME=") + Name));
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(ActiveAndTracking(Window));
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        // Selection, focus and form have to move together: a tile that is selected without the
        // focus would leave the next arrow key going to the wrong tile, and the form could show
        // another session.
        auto const Shown = [&](int Index) {
            return Main->GetCurrentSessionIndex() == Index && Main->GetSessionWidget(Index)->hasFocus() &&
                   Launcher::FormOf(Back(Window)->Sessions().at(Index))->isVisible();
        };
        Main->GetSessionWidget(3)->setFocus(Qt::TabFocusReason);
        QVERIFY(WaitFor([&] { return Shown(3); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Main->CreateButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        // Going back into the list returns to the selected tile, 3, and not to the first one, so
        // the list acts as a single stop that remembers its place.
        QCOMPARE(QApplication::focusWidget(), Main->GetSessionWidget(3));
        // Played in order from tile 3: Up to 2, Up to 1, Down to 2, Home to 0, Up stays at 0, End
        // to 3, Down stays at 3. The two that stay put show that the selection stops at both ends
        // and does not wrap round.
        struct
        {
            Qt::Key Key;
            int Selected;
        } const Presses[] = {{Qt::Key_Up, 2}, {Qt::Key_Up, 1},  {Qt::Key_Down, 2}, {Qt::Key_Home, 0},
                             {Qt::Key_Up, 0}, {Qt::Key_End, 3}, {Qt::Key_Down, 3}};
        for (auto const &Press : Presses)
        {
            QTest::keyClick(QApplication::focusWidget(), Press.Key);
            QVERIFY2(WaitFor([&] { return Shown(Press.Selected); }), qPrintable(QString::number(Press.Selected)));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QVERIFY(WaitFor([&] { return Shown(0); }));
        // Tab from the list goes to the buttons below it, whichever tile is selected.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Main->CreateButton());
        QVERIFY(Env.Questions.isEmpty() && Env.Boxes.isEmpty());
        QCOMPARE(Back(Window)->UnsavedSessions(), QStringList());
    }

    // Save or Discard pressed by keyboard: the focus goes on from there (to
    // Start Session), not back to Create New Session.
    void focusStaysAfterSaveOrDiscard_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Save") << true;
        QTest::newRow("Discard") << false;
    }

    void focusStaysAfterSaveOrDiscard()
    {
        QFETCH(bool, save);
        Environment Env;
        QString const Folder = MakeSession("S1", SavedSettings);
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(ActiveAndTracking(Window));
        CLASS_START_WINDOW *Start = Window->MainWindow()->StartWindow();
        auto *Form = Launcher::FormOf(Back(Window)->Sessions().first());
        Form->NameField()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Form->NameField(), Qt::Key_End);
        QTest::keyClick(Form->NameField(), Qt::Key_2);
        QPushButton *Pressed = save ? Start->SaveButton() : Start->DiscardButton();
        QVERIFY(WaitFor([&] { return Pressed->isEnabled(); }));
        // Answers the question that Discard asks. In the Save row no question is expected, and the
        // answer simply stays unused.
        Env.Answers = {QMessageBox::Yes};
        Pressed->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Pressed, Qt::Key_Space);
        // The pressed button is disabled once nothing is unsaved. Qt takes the focus away from a
        // widget that is disabled while it has it, so where the focus goes next is exactly what
        // this test is about.
        QVERIFY(WaitFor([&] { return !Pressed->isEnabled(); }, 5000));
        QVERIFY(WaitFor([&] { return Start->StartButton()->isEnabled(); }));
        QCOMPARE(QApplication::focusWidget(), Start->StartButton());
        QCOMPARE(ReadSettings(Folder + "/settings.ini").value("NAME"), QString(save ? "S12" : "S1"));
        QCOMPARE(Back(Window)->Sessions().size(), 1);
        Settle();
        QVERIFY(SaveShot(Window, save ? "launcher-focus-after-save.png" : "launcher-focus-after-discard.png"));
    }

    // Discard asks before it throws the edits away: Yes restores what was
    // saved; No, or Escape on the real box, keeps the edits unsaved and
    // Save offered.
    void discardAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("realBox");
        QTest::addColumn<bool>("discarded");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << false << true;
        QTest::newRow("No") << int(QMessageBox::No) << false << false;
        // With realBox set the answer column is not used: Escape is pressed on the box itself, and
        // the launcher has to treat that like No.
        QTest::newRow("Escape on the box") << int(QMessageBox::NoButton) << true << false;
    }

    void discardAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, realBox);
        QFETCH(bool, discarded);
        Environment Env;
        QString const Folder = MakeSession("S1", SavedSettings);
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(ActiveAndTracking(Window));
        CLASS_START_WINDOW *Start = Window->MainWindow()->StartWindow();
        auto *Session = Back(Window)->Sessions().first();
        auto *Form = Launcher::FormOf(Session);
        Form->NameField()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Form->NameField(), Qt::Key_End);
        QTest::keyClick(Form->NameField(), Qt::Key_2);
        QVERIFY(WaitFor([&] { return Start->DiscardButton()->isEnabled() && Session->Modified; }));
        QString Asked;
        QTimer Presser;
        if (realBox)
        {
            LAUNCHER_SetAskHook(nullptr);
            // The box may run an event loop of its own inside the click below, so the key has to
            // come from a timer that fires within it. The text is read before Escape closes the
            // box, and as Asked is then no longer empty, later ticks press nothing.
            connect(&Presser, &QTimer::timeout, this, [&Asked]() {
                auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (Box == nullptr || !Asked.isEmpty() || !QTest::qWaitForWindowActive(Box))
                    return;
                Asked = Box->text();
                QTest::keyClick(Box, Qt::Key_Escape);
            });
            Presser.start(20);
        }
        else
            Env.Answers = {QMessageBox::StandardButton(answer)};
        QTest::mouseClick(Start->DiscardButton(), Qt::LeftButton);
        QVERIFY(WaitFor([&] { return !Asked.isEmpty() || !Env.Questions.isEmpty(); }));
        // The recording hook kept the text in this case, so both ways of answering are compared
        // with the same sentence.
        if (!realBox)
            Asked = Env.Questions.first().Text;
        QCOMPARE(Asked, QString("Discard the changes to the session \"S1\"? It goes back to what was last saved; "
                                "the changes are lost."));
        // After Yes the form is loaded again, which takes a while. In the other rows nothing
        // should change, so there is no event to wait for and Settle gives a wrong change the time
        // to show.
        if (discarded)
            QVERIFY(WaitFor([&] { return Form->GetSessionName() == "S1" && !Start->SaveButton()->isEnabled(); }, 5000));
        Settle();
        QCOMPARE(Form->GetSessionName(), QString(discarded ? "S1" : "S12"));
        QCOMPARE(Session->Modified, !discarded);
        QCOMPARE(Start->SaveButton()->isEnabled(), !discarded);
        // Holds in all rows: discarding does not write the edited name, and neither does keeping
        // the edits.
        QCOMPARE(ReadSettings(Folder + "/settings.ini").value("NAME"), QString("S1"));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // A copy takes the next free number among the sessions' names.
    void copyTakesTheNextFreeNumber()
    {
        Environment Env;
        // The folders A and B fix the order: the plain name is tile 0 and "(1)" is tile 1. The
        // first free number for a copy is then 2.
        MakeSession("A", QByteArray(SavedSettings).replace("NAME=S1", "NAME=Running one"));
        MakeSession("B", QByteArray(SavedSettings).replace("NAME=S1", "NAME=Running one (1)"));
        Launcher L;
        QCOMPARE(L.Count(), 2);
        L.Select(0);
        QCOMPARE(L.Tile(0)->GetSessionName(), QString("Running one"));
        for (QString const Expected : {"Running one (2)", "Running one (3)"})
        {
            // A copy is added at the end, so the count before the click is the index it gets: 2
            // for "Running one (2)", then 3 for "Running one (3)".
            int const Before = L.Count();
            L.Select(0);
            L.Click(L.Window->DuplicateButton());
            QVERIFY(WaitFor([&] { return L.Count() == Before + 1 && !L.Session(Before)->Modified; }));
            QCOMPARE(L.Tile(Before)->GetSessionName(), Expected);
        }
        // A number set free is taken again.
        L.Select(2);
        Env.Answers = {QMessageBox::Yes};
        L.Click(L.Window->DeleteButton());
        // With tile 2 gone, "(3)" moves from index 3 to 2 and the number 2 is free. The next copy
        // is the fourth session, at index 3, and must take "(2)" and not go on to "(4)".
        QVERIFY(WaitFor([&] { return L.Count() == 3; }));
        L.Select(0);
        L.Click(L.Window->DuplicateButton());
        QVERIFY(WaitFor([&] { return L.Count() == 4 && !L.Session(3)->Modified; }));
        QCOMPARE(L.Tile(3)->GetSessionName(), QString("Running one (2)"));
        QCOMPARE(ReadSettings(L.Session(3)->Folder + "/settings.ini").value("NAME"), QString("Running one (2)"));
    }

    // One mnemonic per letter among the window's buttons and menus, and in
    // each menu; Alt with a button's letter presses it.
    void mnemonics()
    {
        Environment Env;
        MakeSession("S1", SavedSettings);
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(ActiveAndTracking(Window));
        Env.Answers = {QMessageBox::No};
        // Returns the character after the first ampersand in lower case: "De&lete Session" gives
        // l. A text with no ampersand, or with one as its last character, has no mnemonic and
        // gives a null character, which Unique skips.
        auto const Letter = [](QString const &Text) {
            int const At = Text.indexOf('&');
            return At >= 0 && At + 1 < Text.size() ? Text.at(At + 1).toLower() : QChar();
        };
        // Returns an empty string when no letter is used twice, else the two texts that clash.
        // Comparing the result with an empty string therefore names the clash in the failure
        // message.
        auto const Unique = [&](QStringList const &Texts) {
            QMap<QChar, QString> Seen;
            for (QString const &Text : Texts)
            {
                QChar const Key = Letter(Text);
                if (Key.isNull())
                    continue;
                if (Seen.contains(Key))
                    return Seen.value(Key) + " and " + Text;
                Seen.insert(Key, Text);
            }
            return QString();
        };
        QStringList Top;
        // Searches all levels below the main window, so the buttons inside the setup form are
        // compared with those in the bottom row and with the menu titles.
        for (QAbstractButton *Button : Window->MainWindow()->findChildren<QAbstractButton *>())
            Top << Button->text();
        Top << Window->FileMenu()->title() << Window->HelpMenu()->title();
        QCOMPARE(Unique(Top), QString());
        for (QMenu *Menu : {Window->FileMenu(), Window->HelpMenu()})
        {
            QStringList Items;
            for (QAction *Action : Menu->actions())
                Items << Action->text();
            QCOMPARE(Unique(Items), QString());
        }
        // The counts are totals after each press. Alt+L asks about deleting and is answered No:
        // one question, one session. Alt+D copies without asking: still one question, two
        // sessions. Alt+C creates: three sessions. After Alt+D the copy must also be stored before
        // the next key, because a request is refused while one is under way.
        struct
        {
            Qt::Key Key;
            int Questions;
            int Sessions;
        } const Presses[] = {{Qt::Key_L, 1, 1}, {Qt::Key_D, 1, 2}, {Qt::Key_C, 1, 3}};
        for (auto const &Press : Presses)
        {
            QTest::keyClick(Window, Press.Key, Qt::AltModifier);
            DRX_VERIFY2(WaitFor([&] {
                            return Env.Questions.size() == Press.Questions &&
                                   Back(Window)->Sessions().size() == Press.Sessions;
                        }),
                        Env.BoxTexts().join("\n"));
            // The copy saved (a request meanwhile would wait for it).
            QVERIFY(WaitFor([&] { return !Back(Window)->Sessions().last()->Modified || Press.Key != Qt::Key_D; }));
        }
        QVERIFY(Env.Questions.first().Text.startsWith("Delete the session \"S1\"?"));
    }

    // Escape closes every dialog: the About box, the message boxes (a
    // question then answers Cancel, or No), the file choosers (Import's
    // and Export's choose nothing).
    void escapeClosesDialogs()
    {
        Environment Env;
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        CLASS_ABOUT_WINDOW *About = Window->AboutBox();
        Window->AboutAction()->trigger();
        QVERIFY(WaitFor([&] { return About->isVisible(); }));
        About->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(About));
        // It opens over the launcher window.
        QVERIFY(WaitFor([&] {
            // Compares the centres of the two frames and allows 4 pixels in all, across and down
            // together, for rounding and for the window manager.
            return (About->frameGeometry().center() - Window->frameGeometry().center()).manhattanLength() <= 4;
        }));
        QVERIFY(SaveShot(About, "launcher-about.png"));
        QTest::keyClick(About, Qt::Key_Escape);
        QVERIFY(WaitFor([&] { return !About->isVisible(); }));

        // The real boxes, with no test hook: Escape is pressed once each is up.
        LAUNCHER_SetBoxHook(nullptr);
        LAUNCHER_SetAskHook(nullptr);
        int Escapes = 0;
        QTimer Presser;
        // Looks for a modal window every 50 ms and presses Escape on it. It works because each
        // modal box runs an event loop of its own, in which this timer goes on firing.
        connect(&Presser, &QTimer::timeout, this, [&Escapes]() {
            if (QWidget *Modal = QApplication::activeModalWidget())
            {
                QTest::keyClick(Modal, Qt::Key_Escape);
                ++Escapes;
            }
        });
        Presser.start(50);
        // Inside the application's loop: a window closed before (which
        // quits the application) leaves no loop to run a modal box in.
        QMessageBox::StandardButton Asked[2] = {QMessageBox::NoButton, QMessageBox::NoButton};
        // Neither Rejected, which is 0, nor Accepted, which is 1, so a chooser that never ran
        // cannot pass for one that was cancelled.
        int Chosen = -1;
        QStringList Paths;
        // Started through a timer so that the whole sequence runs inside the loop of exec() below.
        // Each call blocks until its box is closed, so the boxes come up one after another, and
        // quit() at the end lets exec() return.
        QTimer::singleShot(0, qApp, [&]() {
            LAUNCHER_ShowBox(Window, QMessageBox::Information, "T", "a box");
            Asked[0] = LAUNCHER_Ask(Window, "q", QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                    QMessageBox::Save);
            Asked[1] = LAUNCHER_Ask(Window, "q", QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            QFileDialog Chooser(Window, "Import session", QDir::homePath());
            // A native chooser would not be a Qt window: activeModalWidget() would not give its
            // fields, and the key events sent by the test would not reach it.
            Chooser.setOption(QFileDialog::DontUseNativeDialog);
            Chosen = Chooser.exec();
            // The choosers of Import and Export, as they are called.
            LAUNCHER_SetChooserHook(nullptr);
            Paths << LAUNCHER_ChooseOpenFile("Import session", "Compressed (*.zip *.rar *.7z)")
                  << LAUNCHER_ChooseDirectory("Export session");
            qApp->quit();
        });
        qApp->exec();
        QCOMPARE(Asked[0], QMessageBox::Cancel);
        QCOMPARE(Asked[1], QMessageBox::No);
        QCOMPARE(Chosen, int(QDialog::Rejected));
        QCOMPARE(Paths, QStringList({QString(), QString()}));
        // One Escape for each modal window: the information box, the two questions, the chooser
        // made here, and the two choosers of Import and Export. The About box was closed before
        // the count began.
        QCOMPARE(Escapes, 6);
    }

    // A quit signal closes without asking, whatever box is up: the close
    // question (the close goes on as the signal's), another question, a box,
    // a file chooser, the About box. The running session is stopped, the
    // unsaved one traced, and the loop ends with 0.
    void quitSignalClosesAnyBox_data()
    {
        QTest::addColumn<QString>("box");
        for (char const *Box : {"close question", "delete question", "information box", "file chooser", "about box"})
            QTest::newRow(Box) << QString(Box);
    }

    void quitSignalClosesAnyBox()
    {
        QFETCH(QString, box);
        QString const Unsaved = "Quit by a signal; not saved : Session 2";
        // Rows of this test leave the same line in the trace, so its number is taken beforehand
        // and must have grown by exactly one at the end.
        int const Traced = Traces("ERROR").count(Unsaved);
        Environment Env;
        // Removed so that a "start" or "term" written by an earlier test cannot satisfy the waits
        // below.
        QFile::remove(QString::fromLocal8Bit(qgetenv("FAKE_DRAXIM_LOG")));
        MakeSession("S1", SavedSettings);
        CLASS_QUIT_SIGNALS Quit;
        QVERIFY(Quit.IsValid());
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(ActiveAndTracking(Window));
        // Joins the signal object to the launcher's close, so that a SIGTERM raised here becomes
        // an ordinary close request and does not end the test process.
        connect(&Quit, &CLASS_QUIT_SIGNALS::SIGNAL_Quit, BackEnd.get(), &CLASS_LAUNCHER_BACKEND::Close);
        CLASS_MAIN_BACKEND *Sessions = Back(Window);
        Sessions->SLOT_StartOrStop(0);
        QVERIFY(
            WaitFor([&] { return ReadFile(QString::fromLocal8Bit(qgetenv("FAKE_DRAXIM_LOG"))).contains("start"); }));
        // Gives the unsaved session, "Session 2", next to the one that is running. The quit thus
        // has both to stop a simulator and to record a session that is lost.
        QTest::mouseClick(Window->MainWindow()->CreateButton(), Qt::LeftButton);
        QVERIFY(WaitFor([&] { return Sessions->Sessions().size() == 2; }));
        // The real boxes and choosers: no one answers them.
        LAUNCHER_SetBoxHook(nullptr);
        LAUNCHER_SetAskHook(nullptr);
        LAUNCHER_SetChooserHook(nullptr);
        // Set up before the loop starts, and run by it. The calls that open a modal box do not
        // return until it closes, so calling them directly would keep RunApplication from being
        // reached.
        QTimer::singleShot(0, Window, [&]() {
            if (box == "close question")
                Window->close();
            else if (box == "delete question")
                Sessions->DeleteSession();
            else if (box == "information box")
                LAUNCHER_ShowBox(Window, QMessageBox::Information, "Meridane Simulator", "a box");
            else if (box == "file chooser")
                LAUNCHER_ChooseDirectory("Export session");
            else
                Window->AboutAction()->trigger();
        });
        // Once the box is up, the signal.
        QTimer Raiser;
        bool Raised = false;
        // The About box is recognised by being visible and the others by being modal. The signal
        // is raised once, when the box is really up, so the quit always meets an open box.
        connect(&Raiser, &QTimer::timeout, this, [&]() {
            bool const Up =
                box == "about box" ? Window->AboutBox()->isVisible() : QApplication::activeModalWidget() != nullptr;
            if (Up && !Raised)
            {
                Raised = true;
                ::raise(SIGTERM);
            }
        });
        Raiser.start(20);
        // The limit of 60 s keeps the test from hanging if a box holds up the quit. An exit code
        // of 0 is expected here, unlike the status for lost settings that follows a device stopped
        // by force.
        int const Code = RunApplication(60000);
        Raiser.stop();
        QVERIFY(Raised);
        QCOMPARE(Code, 0);
        QVERIFY(!Window->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // The launcher is destroyed before the simulator's log and the trace are read, so that
        // what it does on its way out is included.
        BackEnd.reset();
        // The running session was stopped; the unsaved one is said in the trace.
        QVERIFY(ReadFile(QString::fromLocal8Bit(qgetenv("FAKE_DRAXIM_LOG"))).contains("term "));
        QVERIFY(WaitFor([&] { return Traces("ERROR").count(Unsaved) == Traced + 1; }));
    }

    // The file chooser's names are light on a dark base, in the launcher's
    // style; it opens in the folder last chosen, else in the home folder.
    void fileChooser()
    {
        Environment Env;
        auto BackEnd = OpenLauncher();
        QString const Home = QDir::homePath();
        // A file that matches the filter, so that the view has at least one row. The wait below
        // for a filled list would otherwise depend on what the home folder happens to hold.
        WriteFile(Home + "/Show A.zip", "zip");
        QFileDialog Chooser(BackEnd->Window(), "Import session", Home, "Compressed (*.zip *.rar *.7z)");
        Chooser.setOption(QFileDialog::DontUseNativeDialog);
        Chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Chooser));
        QList<QAbstractItemView *> Views;
        // The dialog has one view for the list and one for the details and shows one at a time. A
        // hidden one is left out, since its colours are not what the user sees.
        for (QAbstractItemView *View : Chooser.findChildren<QAbstractItemView *>())
            if (View->isVisible())
                Views << View;
        QVERIFY(!Views.isEmpty());
        // Relative luminance from 0 for black to 1 for white. Each channel is first made linear
        // and then weighted, green most, because equal steps in colour values are not equal steps
        // in brightness.
        auto const Luminance = [](QColor const &C) {
            auto const Channel = [](double V) { return V <= 0.03928 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4); };
            return 0.2126 * Channel(C.redF()) + 0.7152 * Channel(C.greenF()) + 0.0722 * Channel(C.blueF());
        };
        for (QAbstractItemView *View : Views)
        {
            // Let the list fill, then compare its text with its background.
            QVERIFY(
                WaitFor([&] { return View->model() != nullptr && View->model()->rowCount(View->rootIndex()) > 0; }));
            QColor const Text = View->palette().color(QPalette::Text);
            QColor const Base = View->palette().color(QPalette::Base);
            double const L1 = Luminance(Text), L2 = Luminance(Base);
            // The ratio is the same whichever colour is lighter. White on black gives 1.05 / 0.05
            // = 21, and equal colours give 1. The limit of 4.5 is the usual one for text of normal
            // size.
            double const Contrast = (qMax(L1, L2) + 0.05) / (qMin(L1, L2) + 0.05);
            QVERIFY2(Contrast >= 4.5, qPrintable(QString("%1 on %2: %3").arg(Text.name(), Base.name()).arg(Contrast)));
        }
        Settle(300);
        QVERIFY(SaveShot(&Chooser, "launcher-file-chooser.png"));
        Chooser.reject();

        QString const Chosen = Env.Path("chosen/folder");
        QDir().mkpath(Chosen);
        // What the replaced chooser will answer. The chosen folder itself becomes the next start
        // folder.
        Env.ChosenDirectory = Chosen;
        QCOMPARE(LAUNCHER_ChooseDirectory("Export session"), Chosen);
        QCOMPARE(LAUNCHER_ChooserStartFolder(), Chosen);
        // For a file it is the folder around it that is remembered. The folder is made but the
        // archive is not, since what counts later is whether the folder exists.
        Env.ChosenFile = Env.Path("elsewhere/S1.zip");
        QDir().mkpath(Env.Path("elsewhere"));
        QCOMPARE(LAUNCHER_ChooseOpenFile("Import session", "*.zip"), Env.ChosenFile);
        QCOMPARE(LAUNCHER_ChooserStartFolder(), Env.Path("elsewhere"));
        // A cancelled chooser keeps it; a folder gone, the home folder.
        Env.ChosenFile.clear();
        LAUNCHER_ChooseOpenFile("Import session", "*.zip");
        QCOMPARE(LAUNCHER_ChooserStartFolder(), Env.Path("elsewhere"));
        // A remembered folder that has vanished must not be offered again; the start folder falls
        // back to the home folder.
        QDir(Env.Path("elsewhere")).removeRecursively();
        QCOMPARE(LAUNCHER_ChooserStartFolder(), Home);
    }

    // The label field says its limit once reached; a copy's name fits it whole.
    void labelLimitAndCopyName()
    {
        Environment Env;
        Launcher L;
        L.New();
        CLASS_GLOBAL_SETUP *Form = L.Form();
        // 14 characters, below the limit of 17, so no hint is shown. With " ab" added the text has
        // exactly 17, and the hint has to appear on reaching the limit, not on going past it.
        Form->NameField()->setText("Show A renamed");
        QVERIFY(!Form->NameLimitLabel()->isVisible());
        Form->NameField()->setText("Show A renamed ab");
        QCOMPARE(Form->NameField()->text().size(), int(CLASS_GLOBAL_SETUP::NAME_MAX_LENGTH));
        QVERIFY(Form->NameLimitLabel()->isVisible());
        QCOMPARE(Form->NameLimitLabel()->text(), QString("17 characters at most"));
        QVERIFY(SaveShot(L.Window.get(), "launcher-label-limit.png"));
        Form->NameField()->setText("Show A renamed");
        QVERIFY(!Form->NameLimitLabel()->isVisible());
        L.Save();
        QVERIFY(!L.Current()->Modified);
        L.Click(L.Window->DuplicateButton());
        QVERIFY(WaitFor([&] { return L.Count() == 2 && !L.Session(1)->Modified; }));
        // The suffix " (1)" takes 4 of the 17 characters, which leaves 13 for the name: "Show A
        // renamed" loses its last letter, and "Show A rename (1)" is 17 long. Cutting the finished
        // text instead would have damaged the number.
        QCOMPARE(L.Tile(1)->GetSessionName(), QString("Show A rename (1)"));
        QCOMPARE(ReadSettings(L.Session(1)->Folder + "/settings.ini").value("NAME"), QString("Show A rename (1)"));
    }

    // A web port the device uses, or no port, is refused at Save with the reason.
    void webPortAtSave_data()
    {
        // An empty refusal means that the port is accepted and saved without a box.
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("QVP port") << 10500 << "The web port 10500 is the device's QVP port: choose another one.";
        QTest::newRow("external QVJ port")
            << 10606 << "The web port 10606 is the device's external QVJ port: choose another one.";
        QTest::newRow("TK880 port") << 10692
                                    << "The web port 10692 is the device's second TK880 port: choose another one.";
        QTest::newRow("free port") << 3001 << QString();
    }

    void webPortAtSave()
    {
        QFETCH(int, port);
        QFETCH(QString, refusal);
        Environment Env;
        Launcher L;
        L.New();
        L.Form()->PortBox()->setValue(port);
        L.Click(L.Start()->SaveButton());
        if (refusal.isEmpty())
        {
            QVERIFY(WaitFor([&] { return !L.Current()->Modified; }));
            QVERIFY(Env.Boxes.isEmpty());
            return;
        }
        QVERIFY(WaitFor([&] { return !Env.Boxes.isEmpty(); }));
        QCOMPARE(Env.BoxTexts(), QStringList({refusal}));
        // The refusal must come before anything is written: the new session has no folder in
        // memory, and none has appeared on disk.
        QVERIFY(L.Current()->Modified && L.Current()->Folder.isEmpty());
        QVERIFY(Env.SessionFolders().isEmpty());
    }

    // A port typed out of range stays as typed, and Save refuses it with a
    // box, naming it: the stored port is kept. One in range saves.
    void webPortTypedAtSave_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("0") << "0"
                           << "The web port 0 is not a port: choose one from 1024 to 65535.";
        QTest::newRow("70000") << "70000"
                               << "The web port 70000 is not a port: choose one from 1024 to 65535.";
        QTest::newRow("80") << "80"
                            << "The web port 80 is a system port: choose one from 1024 to 65535.";
        QTest::newRow("7001") << "7001" << QString();
    }

    void webPortTypedAtSave()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        Environment Env;
        // 7000 is stored first, so the refused rows can show that the file and the tile still have
        // the old port.
        QString const Folder = MakeSession("S1", QByteArray(SavedSettings).replace("PORT=3000", "PORT=7000"));
        Launcher L;
        QCOMPARE(L.Form()->GetPortValue(), 7000);
        QSpinBox *Port = L.Form()->PortBox();
        Port->setFocus();
        // The typed digits replace the selected number. Without the selection they would be put
        // next to it, and "80" could end up as part of a longer number.
        Port->selectAll();
        QTest::keyClicks(Port, typed);
        QVERIFY(WaitFor([&] { return L.SaveEnabled(); }));
        RealBoxes const Shown(Env, QString("launcher-web-port-%1.png").arg(typed));
        L.Click(L.Start()->SaveButton());
        if (refusal.isEmpty())
        {
            QVERIFY(WaitFor([&] { return !L.Current()->Modified; }));
            QCOMPARE(ReadSettings(Folder + "/settings.ini").value("PORT"), typed);
            QVERIFY(Env.Boxes.isEmpty());
            return;
        }
        QVERIFY(WaitFor([&] { return !Env.Boxes.isEmpty(); }));
        QCOMPARE(Env.BoxTexts(), QStringList({refusal}));
        QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Warning);
        // The text is compared and not the value, because a spin box keeps its value within its
        // range while the text shows what was typed. The user has to find the refused number still
        // there to correct it.
        QCOMPARE(Port->text(), typed);
        QVERIFY(L.Current()->Modified);
        QVERIFY(L.SaveEnabled());
        QCOMPARE(ReadSettings(Folder + "/settings.ini").value("PORT"), QString("7000"));
        QCOMPARE(L.Tile(0)->GetSessionPort(), QString("7000"));
    }

    void webPortRule()
    {
        Environment Env;
        Launcher L;
        // An empty result means the port may be used. The calls go along the edges: 0 and 65536
        // are no ports, 1023 is the last one refused as a system port, and 1024 and 65535 are the
        // first and last accepted. 10506 is in range but used by the device.
        QCOMPARE(L.BackEnd->CheckWebPort(0), QString("The web port 0 is not a port: choose one from 1024 to 65535."));
        QCOMPARE(L.BackEnd->CheckWebPort(65536),
                 QString("The web port 65536 is not a port: choose one from 1024 to 65535."));
        QCOMPARE(L.BackEnd->CheckWebPort(1023),
                 QString("The web port 1023 is a system port: choose one from 1024 to 65535."));
        QCOMPARE(L.BackEnd->CheckWebPort(10506),
                 QString("The web port 10506 is the device's internal QVJ port: choose another one."));
        QCOMPARE(L.BackEnd->CheckWebPort(1024), QString());
        QCOMPARE(L.BackEnd->CheckWebPort(65535), QString());
    }

    // Duplicate and Delete need a session.
    void sessionButtonsNeedASession()
    {
        Environment Env;
        Launcher L;
        QVERIFY(!L.Window->DuplicateButton()->isEnabled() && !L.Window->DeleteButton()->isEnabled());
        L.New();
        QVERIFY(L.Window->DuplicateButton()->isEnabled() && L.Window->DeleteButton()->isEnabled());
        // Deleting asks first; without this answer the question would be left without a choice and
        // the session would stay.
        Env.Answers = {QMessageBox::Yes};
        L.Click(L.Window->DeleteButton());
        QVERIFY(WaitFor([&] { return L.Count() == 0; }));
        QVERIFY(!L.Window->DuplicateButton()->isEnabled() && !L.Window->DeleteButton()->isEnabled());
        QVERIFY(SaveShot(L.Window.get(), "launcher-no-session.png"));
    }

    // A browser or viewer that cannot open says so, with what to open by hand.
    void openFailuresAreSaid()
    {
        Environment Env;
        QList<QUrl> Asked;
        bool Opens = false;
        // Stands in for the desktop's opener: it notes the address and reports success or failure
        // according to Opens, which the test changes halfway. It uses local variables by
        // reference, so it is taken out again before the test ends.
        LAUNCHER_SetOpenHook([&](QUrl const &Url) {
            Asked << Url;
            return Opens;
        });
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        Window->MainWindow()->SetNewLink("http://127.0.0.1:3000");
        emit Window->MainWindow()->StartWindow()->SIGNAL_OpenWebTavi();
        QVERIFY(WaitFor([&] { return Env.Boxes.size() == 1; }));
        QCOMPARE(Env.Boxes.last().Text,
                 QString("No web browser could be opened. Open this address in a browser by hand: "
                         "http://127.0.0.1:3000"));
        QCOMPARE(Env.Boxes.last().Icon, QMessageBox::Warning);
        QString const Licence = CLASS_ABOUT_WINDOW::LicencePath();
        emit Window->AboutBox()->LicenceLink()->linkActivated("file://" + Licence);
        QVERIFY(WaitFor([&] { return Env.Boxes.size() == 2; }));
        QCOMPARE(Env.Boxes.last().Text,
                 "No program could open it. Open this file in a text viewer: " + Licence + " by hand.");
        // An opener that works shows nothing.
        Opens = true;
        emit Window->MainWindow()->StartWindow()->SIGNAL_OpenWebTavi();
        // Waits for the third request before counting the boxes. The count must still be 2, so the
        // request that succeeded has added none.
        QVERIFY(WaitFor([&] { return Asked.size() == 3; }));
        QCOMPARE(Asked.first(), QUrl("http://127.0.0.1:3000"));
        QCOMPARE(Asked.at(1), QUrl::fromLocalFile(Licence));
        QCOMPARE(Env.Boxes.size(), 2);
        LAUNCHER_SetOpenHook(nullptr);
    }

    // Open Web Tavi through the desktop's opener: one that ends with a status
    // other than 0 (xdg-open with a web handler that fails, or a stand-in
    // ending with 4) is said in a box with the address to open by hand; one
    // that opens says nothing. The opener gets the address as its argument.
    void failedOpenerIsSaid_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<int>("status");
        QTest::newRow("xdg-open, web handler /bin/false") << "xdg-open" << 4;
        QTest::newRow("an opener ending with 4") << "stand-in" << 4;
        QTest::newRow("an opener ending with 3") << "stand-in" << 3;
        QTest::newRow("an opener that opens") << "stand-in" << 0;
    }

    void failedOpenerIsSaid()
    {
        QFETCH(QString, opener);
        QFETCH(int, status);
        Environment Env;
        QByteArray const Path = qgetenv("PATH");
        struct T_RESTORE
        {
            QByteArray Path;
            ~T_RESTORE() { qputenv("PATH", Path); }
        } const Restore{Path};
        QString const Log = Env.Path("opener.log");
        if (opener == "xdg-open")
        {
            if (QStandardPaths::findExecutable("xdg-open").isEmpty())
                DRX_MISSING_TOOL("xdg-open", "the desktop's opener (xdg-utils)");
            // The user's web handler is /bin/false; nothing else is tried.
            WriteFile(Env.Path("data/applications/lanvik-test-false.desktop"),
                      "[Desktop Entry]\nType=Application\nName=False\nExec=/bin/false %u\n"
                      "MimeType=x-scheme-handler/http;\n");
            // Makes the entry written above the handler for http addresses. With BROWSER set to
            // the same failing program, neither way of finding a browser can open one.
            WriteFile(Env.Path("config/mimeapps.list"),
                      "[Default Applications]\nx-scheme-handler/http=lanvik-test-false.desktop\n");
            qputenv("BROWSER", "/bin/false");
        }
        else
        {
            QString const Bin = Env.Path("bin");
            // A small script under the opener's name. It appends its arguments to the log and ends
            // with the status of the row, so both what it was given and how its result is taken
            // can be checked.
            WriteFile(Bin + "/xdg-open",
                      QString("#!/bin/sh\necho \"$@\" >> '%1'\nexit %2\n").arg(Log).arg(status).toUtf8());
            QFile::setPermissions(Bin + "/xdg-open", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            // The script's folder goes in front of the old PATH, so its xdg-open is found before
            // an installed one while other programs are still found.
            qputenv("PATH", QFile::encodeName(Bin) + ":" + Path);
        }
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        Window->MainWindow()->SetNewLink("http://127.0.0.1:3000");
        RealBoxes const Shown(Env, QString("launcher-opener-%1-%2.png").arg(opener).arg(status));
        emit Window->MainWindow()->StartWindow()->SIGNAL_OpenWebTavi();
        if (status == 0)
        {
            // Exactly one line with the bare address shows that the opener was called once, with
            // the address as its argument.
            QVERIFY(WaitFor([&] { return ReadFile(Log) == "http://127.0.0.1:3000\n"; }));
            // That no box comes cannot be waited for, so a pause gives a wrong one the time to
            // appear.
            Settle(300);
            QVERIFY(Env.Boxes.isEmpty());
            qunsetenv("BROWSER");
            return;
        }
        QVERIFY(WaitFor([&] { return !Env.Boxes.isEmpty(); }));
        qunsetenv("BROWSER");
        QCOMPARE(Env.Boxes.size(), 1);
        QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Warning);
        QCOMPARE(Env.Boxes.first().Text,
                 QString("No web browser could be opened. Open this address in a browser by hand: "
                         "http://127.0.0.1:3000\n\nxdg-open ended with status %1.")
                     .arg(status));
        // The address can be copied from the box.
        QCOMPARE(Shown.Selectable, QList<bool>({true}));
        if (opener != "xdg-open")
            QCOMPARE(ReadFile(Log), QByteArray("http://127.0.0.1:3000\n"));
    }

    // The tiles come back in one order at every start: their folders' names.
    void tileOrder()
    {
        Environment Env;
        // Made out of order on purpose. In the expected result "Imported" comes before the names
        // that begin with M, and those follow each other as 28, 29, 30.
        for (char const *Name :
             {"Meridane2026_12_29_10_00_00", "Meridane2026_12_28_10_00_00", "Imported", "Meridane2026_12_30_10_00_00"})
            MakeSession(Name, QByteArray(SavedSettings).replace("NAME=S1", QByteArray("NAME=") + Name));
        // Opens the launcher twice on the same folders: an order that came from the file system or
        // from creation could be right once by chance.
        for (int Start = 0; Start < 2; ++Start)
        {
            Launcher L;
            QStringList Now;
            for (int i = 0; i < L.Count(); ++i)
                Now << QFileInfo(L.Session(i)->Folder).fileName();
            QCOMPARE(Now, QStringList({"Imported", "Meridane2026_12_28_10_00_00", "Meridane2026_12_29_10_00_00",
                                       "Meridane2026_12_30_10_00_00"}));
        }
    }

    // Fields locked while a session runs look locked; the About box's
    // captions read on its background.
    void lockedLookAndAboutContrast()
    {
        Environment Env;
        Launcher L;
        L.New();
        CLASS_GLOBAL_SETUP *Form = L.Form();
        // One control of each kind: a line, a text box and a button. They are pictured while
        // enabled and again after the form is locked, and each pair has to differ, so a style that
        // leaves out one kind is found.
        QList<QWidget *> const Locked = {Form->NameField(), Form->DescriptionBox(),
                                         Form->Platform()->findChildren<QPushButton *>().value(0)};
        QList<QImage> Open;
        for (QWidget *Widget : Locked)
            Open << Widget->grab().toImage();
        Form->EnableForm(false);
        for (int i = 0; i < Locked.size(); ++i)
            QVERIFY2(Locked.at(i)->grab().toImage() != Open.at(i), Locked.at(i)->metaObject()->className());
        QVERIFY(SaveShot(L.Window.get(), "launcher-locked-form.png"));

        CLASS_ABOUT_WINDOW About(nullptr);
        About.show();
        QVERIFY(QTest::qWaitForWindowExposed(&About));
        QColor const Back = About.palette().color(QPalette::Window);
        QColor Text = About.VersionCaption()->palette().color(QPalette::WindowText);
        // The caption's colour over the background.
        double const A = Text.alphaF();
        // The caption's colour may be partly transparent, so what is seen is a mix: with an alpha
        // of 0.6, white on black comes out as 0.6 in each channel. Measuring the unmixed colour
        // would give a better contrast than the reader gets.
        QColor const Seen =
            QColor::fromRgbF(A * Text.redF() + (1 - A) * Back.redF(), A * Text.greenF() + (1 - A) * Back.greenF(),
                             A * Text.blueF() + (1 - A) * Back.blueF());
        auto const Luminance = [](QColor const &C) {
            auto const Channel = [](double V) { return V <= 0.03928 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4); };
            return 0.2126 * Channel(C.redF()) + 0.7152 * Channel(C.greenF()) + 0.0722 * Channel(C.blueF());
        };
        double const L1 = Luminance(Seen), L2 = Luminance(Back);
        double const Contrast = (qMax(L1, L2) + 0.05) / (qMin(L1, L2) + 0.05);
        QVERIFY2(Contrast >= 4.5, qPrintable(QString("%1 on %2: %3").arg(Seen.name(), Back.name()).arg(Contrast)));
    }
};

// The class is declared in this source file and uses Q_OBJECT, so the code that moc generates for
// it has to be included at the end, once the class is complete.
DRX_TEST(TestLauncherDesk)
#include "tst_launcher_desk.moc"
