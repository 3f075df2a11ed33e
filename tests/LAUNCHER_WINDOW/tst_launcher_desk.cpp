// The launcher at the desk: the close question, a device found running on a
// session, the window on small screens, the keyboard, the file dialogs.
#include "drxtest.h"
#include "launcher_fixture.h"

#include "LAUNCHER/LAUNCHER_ClassLauncherBackEnd.h"
#include "launcher_gui/GUI_ClassLauncherWindow.h"

#include <QBuffer>
#include <QScrollArea>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace LauncherTest;

namespace
{
QByteArray const SavedSettings =
    "[General]\nVERSION=3_1_78\nDEVICE_TYPE=6\nDEVICE_CHASSIS_TYPE=1\nPORT=3000\nNAME=S1\n";

QString ShotFolder()
{
    QString const Folder = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(Folder);
    return Folder;
}

bool SaveShot(QWidget *Widget, QString const &Name)
{
    QByteArray Png;
    QBuffer Buffer(&Png);
    return Buffer.open(QIODevice::WriteOnly) && Widget->grab().save(&Buffer, "PNG") &&
           WriteFileAtomically(ShotFolder() + "/" + Name, Png);
}

// A process that holds a session folder's device lock as the device does
// (a write record lock over draxim.lock, its pid written in it) until it is
// signalled; it ignores SIGTERM when asked.
class LockHolder
{
public:
    LockHolder(QString const &Folder, bool IgnoreTerm)
    {
        QByteArray const Path = QFile::encodeName(Folder + "/draxim.lock");
        int Pipe[2] = {-1, -1};
        if (::pipe2(Pipe, O_CLOEXEC) != 0)
            return;
        Pid = ::fork();
        if (Pid == 0)
        {
            // Async-signal-safe calls only: the test process has threads.
            // The test framework's fatal-signal handler is not the device's.
            ::signal(SIGTERM, IgnoreTerm ? SIG_IGN : SIG_DFL);
            int const Fd = ::open(Path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            struct flock Lock = {};
            Lock.l_type = F_WRLCK;
            Lock.l_whence = SEEK_SET;
            char const Ok = (Fd >= 0 && ::fcntl(Fd, F_SETLK, &Lock) == 0) ? '1' : '0';
            if (::write(Pipe[1], &Ok, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(Pipe[1]);
        char Answer = 0;
        Locked = Pid > 0 && ::read(Pipe[0], &Answer, 1) == 1 && Answer == '1';
        ::close(Pipe[0]);
    }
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
        return WIFSIGNALED(Status) ? WTERMSIG(Status) : 0;
    }
    bool Ended()
    {
        if (!Reaped && ::waitpid(Pid, &Status, WNOHANG) == Pid)
            Reaped = true;
        return Reaped;
    }

    pid_t Pid = -1;
    bool Locked = false;

private:
    void Wait()
    {
        if (!Reaped && ::waitpid(Pid, &Status, 0) == Pid)
            Reaped = true;
    }
    int Status = 0;
    bool Reaped = false;
};

// True when Widget lies whole inside the scroll area's view.
bool InView(QScrollArea *Scroll, QWidget *Widget)
{
    QRect const Rect(Widget->mapTo(Scroll->viewport(), QPoint(0, 0)), Widget->size());
    return Scroll->viewport()->rect().contains(Rect);
}
}

class TestLauncherDesk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        MakeVersionResources();
        MakeFakeSimulators({"3_1_78"});
        qputenv("FAKE_DRAXIM_LOG", QFile::encodeName(DrxTest::TempDir() + "/fake.log"));
        qputenv("FAKE_DRAXIM_CODE", QFile::encodeName(DrxTest::TempDir() + "/none"));
    }

    // A close with unsaved changes asks (save, discard, cancel); with none it
    // closes without a word.
    void closeAsks_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("renamed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("storedName");
        QTest::newRow("nothing unsaved") << true << false << int(QMessageBox::NoButton) << true << "S1";
        QTest::newRow("renamed, Save") << true << true << int(QMessageBox::Save) << true << "Renamed";
        QTest::newRow("renamed, Discard") << true << true << int(QMessageBox::Discard) << true << "S1";
        QTest::newRow("renamed, Cancel") << true << true << int(QMessageBox::Cancel) << false << "S1";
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
            QTest::mouseClick(Window->MainWindow()->CreateButton(), Qt::LeftButton);
            QVERIFY(WaitFor([&] { return Back->Sessions().size() == 2; }));
        }
        if (renamed)
        {
            auto *Form = dynamic_cast<CLASS_GLOBAL_SETUP *>(Back->Sessions().first()->Form);
            Form->NameField()->setText("Renamed");
            QVERIFY(WaitFor([&] { return Back->Sessions().first()->Modified; }));
        }
        Env.Answers = {QMessageBox::StandardButton(answer)};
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
        QCOMPARE(ReadSettings(Folder + "/settings.ini").value("NAME"), QString(renamed ? storedName : "S1"));
        if (!saved)
        {
            QStringList Folders = Env.SessionFolders();
            Folders.removeAll("S1");
            QCOMPARE(Folders.size(), storedName.isEmpty() ? 0 : 1);
            if (!storedName.isEmpty())
                QCOMPARE(ReadSettings(Env.Root() + Folders.first() + "/settings.ini").value("NAME"), storedName);
        }
        QVERIFY(Env.Boxes.isEmpty());
    }

    void closeQuestionNamesEverySession()
    {
        QCOMPARE(CLASS_LAUNCHER_WINDOW::CloseQuestion({"A", "B c"}),
                 QString("The sessions \"A\", \"B c\" have changes that are not saved.\n\nSave them before closing? "
                         "Discard closes and loses them."));
    }

    // A device left running on a session (by a launcher that ended without
    // stopping it) is found by the session lock, shown running, and stopped
    // by its pid; one that ends by itself is shown stopped.
    void foundDevice_data()
    {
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
        MakeSession("S2", QByteArray(SavedSettings).replace("NAME=S1", "NAME=S2"));
        LockHolder Holder(Folder, ignoresTerm);
        QVERIFY(Holder.Locked);
        QCOMPARE(DEVICE_Helprs_SessionLockHolder(Folder), qint64(Holder.Pid));
        QCOMPARE(DEVICE_Helprs_SessionLockHolder(Env.Root() + "S2"), qint64(0));
        Launcher L;
        QCOMPARE(L.Count(), 2);
        int const Index = L.Session(0)->Folder == Folder ? 0 : 1;
        int const Other = 1 - Index;
        L.Select(Index);
        QVERIFY(!L.Session(Index)->Stopped);
        QVERIFY(L.Session(Other)->Stopped);
        QCOMPARE(L.Tile(Index)->GetLedIcon(), 0);
        QCOMPARE(L.Start()->StartButton()->text(), QString("Stop Session"));
        QVERIFY(!L.Form()->isEnabled());
        QVERIFY(SaveShot(L.Window.get(), "launcher-found-device.png"));
        // Another session cannot start meanwhile.
        L.BackEnd->SLOT_StartOrStop(Other);
        QCOMPARE(Env.BoxTexts(), QStringList({"One session is already running!"}));
        Env.Boxes.clear();
        if (endsItself)
        {
            ::kill(Holder.Pid, SIGKILL);
            QVERIFY(WaitFor([&] { return L.Session(Index)->Stopped; }));
        }
        else
        {
            L.Click(L.Start()->StartButton());
            QVERIFY(WaitFor([&] { return L.Session(Index)->Stopped; }, 30000));
        }
        QCOMPARE(Holder.EndSignal(), endSignal);
        QCOMPARE(DEVICE_Helprs_SessionLockHolder(Folder), qint64(0));
        QVERIFY(WaitFor([&] { return L.Start()->StartButton()->text() == "Start Session"; }));
        QCOMPARE(L.Tile(Index)->GetLedIcon(), 2);
        QVERIFY(L.Form()->isEnabled());
        QVERIFY(Env.Boxes.isEmpty());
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
        QRect const Available(QPoint(0, 0), screen);
        CLASS_LAUNCHER_BACKEND::FitToScreen(Window, Available);
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window));
        QSize const Part = CLASS_LAUNCHER_BACKEND::WindowSize();
        if (screen.width() >= Part.width() && screen.height() >= Part.height())
        {
            QCOMPARE(Window->minimumSize(), Part);
            return;
        }
        QVERIFY(WaitFor([&] { return Window->size() == screen.boundedTo(Part); }));
        QVERIFY(Available.contains(Window->frameGeometry()));
        auto *Scroll = qobject_cast<QScrollArea *>(Window->centralWidget());
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        CLASS_START_WINDOW *Start = Main->StartWindow();
        QList<QWidget *> const Buttons = {Main->CreateButton(), Main->DuplicateButton(), Main->DeleteButton(),
                                          Start->SaveButton(),  Start->DiscardButton(),  Start->StartButton(),
                                          Start->LinkButton()};
        // Every enabled button is reached by Tab, and then in view.
        QList<QWidget *> Seen;
        Main->CreateButton()->setFocus(Qt::OtherFocusReason);
        for (int Step = 0; Step < 200 && Seen.size() < 200; ++Step)
        {
            QWidget *Focus = QApplication::focusWidget();
            QVERIFY(Focus != nullptr);
            if (Buttons.contains(Focus) && !Seen.contains(Focus))
            {
                QVERIFY(WaitFor([&] { return InView(Scroll, Focus); }));
                Seen << Focus;
            }
            QTest::keyClick(Focus, Qt::Key_Tab);
        }
        for (QWidget *Button : Buttons)
            QVERIFY2(!Button->isEnabled() || Seen.contains(Button), qPrintable(Button->objectName()));
        Main->CreateButton()->setFocus(Qt::OtherFocusReason);
        Settle();
        QVERIFY(SaveShot(Window, QString("launcher-screen-%1x%2.png").arg(screen.width()).arg(screen.height())));
    }
};

DRX_TEST(TestLauncherDesk)
#include "tst_launcher_desk.moc"
