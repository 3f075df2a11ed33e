// Start, stop and reboot restart of a session's simulator, with a fake
// draxim in the version folders beside the test binary.
#include "drxtest.h"
#include "launcher_fixture.h"

#include "LAUNCHER/LAUNCHER_ClassLauncherBackEnd.h"
#include "LAUNCHER/LAUNCHER_QuitSignals.h"
#include "launcher_gui/GUI_ClassLauncherWindow.h"

#include <QLabel>
#include <QScreen>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

using namespace LauncherTest;

namespace
{
struct T_START
{
    qint64 Pid;
    qint64 Child;
    QString Program;
    int ArgumentCount;
    QString Arguments;
};

bool Alive(qint64 Pid)
{
    return Pid > 0 && ::kill(pid_t(Pid), 0) == 0;
}

// How the fake simulator ends on SIGTERM ("exit <code>", "ignore") and what
// it writes then on its standard error, for the object's life.
class FakeEnds
{
public:
    FakeEnds(QByteArray const &How, QByteArray const &Said)
    {
        WriteFile(DrxTest::TempDir() + "/fake-draxim.term", How);
        WriteFile(DrxTest::TempDir() + "/fake-draxim.stderr", Said);
        qputenv("FAKE_DRAXIM_TERM", QFile::encodeName(DrxTest::TempDir() + "/fake-draxim.term"));
        qputenv("FAKE_DRAXIM_STDERR", QFile::encodeName(DrxTest::TempDir() + "/fake-draxim.stderr"));
    }
    ~FakeEnds()
    {
        qunsetenv("FAKE_DRAXIM_TERM");
        qunsetenv("FAKE_DRAXIM_STDERR");
    }
};

}

class TestLauncherProcess : public QObject
{
    Q_OBJECT

    QString Log;
    QString CodeFile;

    QList<T_START> Starts() const
    {
        QList<T_START> Result;
        for (QString const &Line : QString::fromUtf8(ReadFile(Log)).split('\n'))
        {
            QStringList const Parts = Line.split(' ');
            if (Parts.size() >= 5 && Parts.first() == "start")
                Result.append({Parts.at(1).toLongLong(), Parts.at(2).toLongLong(), Parts.at(3), Parts.at(4).toInt(),
                               Parts.mid(5).join(' ')});
        }
        return Result;
    }

    // A new session in the launcher's window, saved, then started: whether
    // the fake simulator started.
    bool CreateAndStart(CLASS_LAUNCHER_WINDOW *Window) const
    {
        CLASS_MAIN_BACKEND *Sessions = Window->BackEnd();
        QTest::mouseClick(Window->MainWindow()->CreateButton(), Qt::LeftButton);
        if (!WaitFor([&] { return Sessions->Sessions().size() == 1; }) || !Sessions->SaveSession(0))
            return false;
        Sessions->SLOT_StartOrStop(0);
        return WaitFor([&] { return Starts().size() == 1; });
    }

    QStringList Terms() const
    {
        QStringList Result;
        for (QString const &Line : QString::fromUtf8(ReadFile(Log)).split('\n'))
            if (Line.startsWith("term "))
                Result << Line;
        return Result;
    }

    // A saved session, current, ready to start.
    void NewSavedSession(Launcher &L)
    {
        L.New();
        L.Save();
        QVERIFY2(L.StartEnabled(), qPrintable(L.Current()->Folder + " " + QString::number(L.Current()->Modified)));
    }

    // A saved session started, then stopped with Start's button.
    void StartedThenStopped(Launcher &L)
    {
        NewSavedSession(L);
        if (QTest::currentTestFailed())
            return;
        L.Click(L.Start()->StartButton());
        QVERIFY(WaitFor([&] { return Starts().size() == 1; }));
        L.Click(L.Start()->StartButton());
        QVERIFY(WaitFor([&] { return L.Current()->Stopped; }));
    }

private slots:
    void initTestCase()
    {
        TraceFolder();
        MakeFakeSimulators({"3_1_78", "3_0_255"});
        Log = DrxTest::TempDir() + "/fake-draxim.log";
        CodeFile = DrxTest::TempDir() + "/fake-draxim.code";
        qputenv("FAKE_DRAXIM_LOG", QFile::encodeName(Log));
        qputenv("FAKE_DRAXIM_CODE", QFile::encodeName(CodeFile));
    }

    void init()
    {
        QFile::remove(Log);
        QFile::remove(CodeFile);
    }

    void startThenStop()
    {
        Environment Env;
        Launcher L;
        NewSavedSession(L);
        QString const Folder = L.Current()->Folder;
        L.Click(L.Start()->StartButton());
        QVERIFY(WaitFor([&] { return Starts().size() == 1; }));
        T_START const Start = Starts().first();
        QCOMPARE(Start.Program, QCoreApplication::applicationDirPath() + "/MERIDANE_3_1_78/bin/draxim");
        QCOMPARE(Start.ArgumentCount, 1);
        QCOMPARE(Start.Arguments, Folder + "/");
        QVERIFY(WaitTrace("INFO", "LAUNCHER/DEVICE/DEVICE_ClassMainBackEnd SLOT_StartSession() Line "));
        QVERIFY(Traces("INFO").contains("Simulator Launched"));
        QVERIFY(!L.Current()->Stopped);
        QCOMPARE(L.Tile(0)->GetLedIcon(), 0);
        QVERIFY(!L.Form()->isEnabled());
        QCOMPARE(L.Start()->StartButton()->text(), QString("Stop Session"));
        QVERIFY(L.Start()->LinkButton()->isEnabled());

        // Open Web Tavi opens the session's address.
        QList<QUrl> Opened;
        LAUNCHER_SetOpenHook([&Opened](QUrl const &Url) {
            Opened << Url;
            return true;
        });
        L.Click(L.Start()->LinkButton());
        LAUNCHER_SetOpenHook(nullptr);
        QCOMPARE(Opened, QList<QUrl>({QUrl("http://127.0.0.1:3000")}));

        // A second session cannot start, the running one cannot be deleted.
        L.New();
        L.Save();
        L.BackEnd->SLOT_StartOrStop(1);
        L.Select(0);
        L.Click(L.Window->DeleteButton());
        QCOMPARE(Env.BoxTexts(), QStringList({"One session is already running!",
                                              "The session \"Session 1\" is running: stop it first, then delete it."}));
        QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Warning);
        QCOMPARE(L.Count(), 2);
        QCOMPARE(Starts().size(), 1);

        // Stop: the child first, then TERM; nothing is left running.
        L.Click(L.Start()->StartButton());
        QVERIFY(L.Session(0)->Stopped);
        QVERIFY(L.Session(0)->Process == nullptr);
        QCOMPARE(Terms(), QStringList({QString("term %1 gone").arg(Start.Pid)}));
        QVERIFY(!Alive(Start.Pid));
        QVERIFY(!Alive(Start.Child));
        QCOMPARE(L.Tile(0)->GetLedIcon(), 2);
        QVERIFY(L.Form()->isEnabled());
        QCOMPARE(L.Start()->StartButton()->text(), QString("Start Session"));
        QVERIFY(!L.Start()->LinkButton()->isEnabled());
    }

    void exitCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("starts");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("box");
        QTest::newRow("reboot") << "1" << 2 << true << QString();
        QTest::newRow("shutdown") << "0" << 1 << false << QString();
        QTest::newRow("crash") << "crash" << 1 << false
                               << "The simulator stopped: it was ended by signal 11 (Segmentation fault).";
        QTest::newRow("refused start") << "255" << 1 << false << "The simulator stopped with exit status 255.";
    }

    void exitCodes()
    {
        QFETCH(QString, code);
        QFETCH(int, starts);
        QFETCH(bool, running);
        QFETCH(QString, box);
        Environment Env;
        Launcher L;
        NewSavedSession(L);
        WriteFile(CodeFile, code.toUtf8());
        L.Click(L.Start()->StartButton());
        QVERIFY(WaitFor([&] { return Starts().size() == starts && !QFileInfo::exists(CodeFile); }));
        // (bounded for a loaded machine)
        if (!running)
            QVERIFY(WaitFor([&] { return L.Current()->Stopped; }, 60000));
        QTest::qWait(800);
        QCOMPARE(Starts().size(), starts);
        QCOMPARE(!L.Current()->Stopped, running);
        QCOMPARE(L.Tile(0)->GetLedIcon(), running ? 0 : 2);
        if (starts == 2)
        {
            QVERIFY(Starts().at(0).Pid != Starts().at(1).Pid);
            QCOMPARE(Starts().at(1).Arguments, Starts().at(0).Arguments);
            QVERIFY(L.Current()->Process != nullptr && L.Current()->Process->state() == QProcess::Running);
        }
        if (!running)
        {
            // Stopped sessions can start again.
            QVERIFY(L.Current()->Process == nullptr);
            L.Click(L.Start()->StartButton());
            QVERIFY(WaitFor([&] { return Starts().size() == starts + 1; }));
            QVERIFY(!L.Current()->Stopped);
        }
        qint64 const Last = Starts().last().Pid;
        L.Click(L.Start()->StartButton());
        QVERIFY(L.Current()->Stopped);
        QVERIFY(!Alive(Last));
        QCOMPARE(Env.BoxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
    }

    void missingSimulator()
    {
        Environment Env;
        Launcher L;
        L.New();
        L.Form()->SetConfig({2, 6, 0, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 0, 3, 2});
        Settle();
        L.Save();
        L.Click(L.Start()->StartButton());
        QCOMPARE(Env.BoxTexts(), QStringList({"The simulator could not be started!"}));
        QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Warning);
        QVERIFY(L.Current()->Stopped);
        QVERIFY(L.Current()->Process == nullptr);
        QCOMPARE(L.Tile(0)->GetLedIcon(), 2);
        QVERIFY(L.Form()->isEnabled());
        QVERIFY(WaitTrace("ERROR", "Failed to start the simulator : " + QCoreApplication::applicationDirPath() +
                                       "/MERIDANE_2_5_14/bin/draxim"));
    }

    void closingStopsTheSimulator()
    {
        Environment Env;
        qint64 Pid = 0;
        {
            Launcher L;
            NewSavedSession(L);
            L.Click(L.Start()->StartButton());
            QVERIFY(WaitFor([&] { return Starts().size() == 1; }));
            Pid = Starts().first().Pid;
            QVERIFY(Alive(Pid));
        }
        QVERIFY(!Alive(Pid));
        QVERIFY(!Alive(Starts().first().Child));
    }

    // What a stop says of the settings the simulator stored. One ended by
    // the stop's SIGTERM itself (one that came before its handler was
    // there): stopped as asked, nothing said; unless it said first what its
    // stop could not store, which the box says then.
    void stopSaysWhatItStored_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::addColumn<QByteArray>("said");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("box");
        // Icon -1: the box's kind not looked at.
        QTest::newRow("nothing said") << QByteArray("die") << QByteArray() << -1 << QString();
        QByteArray const Lost = "draxim: 1 setting could not be stored in /s/: No space left on device";
        QTest::newRow("settings lost said")
            << QByteArray("said die") << Lost + "\n"
            << -1
            << "The simulator stopped, but some of its settings could not be stored: they are lost.\n\n" +
                   QString::fromLatin1(Lost);
        QByteArray const InPlace = "draxim: 1 setting may not be stored in /s/: the disk had not confirmed it";
        QTest::newRow("settings unconfirmed said")
            << QByteArray("said die") << InPlace + "\n"
            << -1
            << "The simulator stopped, but the disk had not confirmed some of its settings: they may not be "
               "stored.\n\n" +
                   QString::fromLatin1(InPlace);
        // A stop whose settings are kept in the store's log (its fold could
        // not write the bank files) lost nothing: an information in the
        // launcher's words, the reason a full disk when it is one; beside a
        // loss or unconfirmed settings, a warning that says the kept ones too.
        QByteArray const Full = "draxim: 1 setting is kept in the store's log; the next start copies it into the "
                                "bank files: No space left on device";
        QByteArray const Failing = "draxim: 3 settings are kept in the store's log; the next start copies them into "
                                   "the bank files: Input/output error";
        QString const KeptFull = "1 setting is kept in its store's log, the disk being full: the next start copies "
                                 "it into the bank files.";
        QTest::newRow("kept, the disk full")
            << QByteArray("exit 0") << Full + "\n"
            << int(QMessageBox::Information)
            << "The simulator stopped; " + KeptFull + "\n\n" + QString::fromLatin1(Full);
        QTest::newRow("kept, an I/O error")
            << QByteArray("exit 0") << Failing + "\n"
            << int(QMessageBox::Information)
            << "The simulator stopped; 3 settings are kept in its store's log, its bank files not written "
               "(Input/output error): the next start copies them into the bank files.\n\n" +
                   QString::fromLatin1(Failing);
        QTest::newRow("kept and lost")
            << QByteArray("exit 4") << Full + "\n" + Lost + "\n"
            << int(QMessageBox::Warning)
            << "The simulator stopped, but some of its settings could not be stored: they are lost. " + KeptFull +
                   "\n\n" + QString::fromLatin1(Full + "\n" + Lost);
        QTest::newRow("kept and unconfirmed")
            << QByteArray("exit 0") << InPlace + "\n" + Full + "\n"
            << int(QMessageBox::Warning)
            << "The simulator stopped, but the disk had not confirmed some of its settings: they may not be "
               "stored. " +
                   KeptFull + "\n\n" + QString::fromLatin1(InPlace + "\n" + Full);
    }

    void stopSaysWhatItStored()
    {
        QFETCH(QByteArray, how);
        QFETCH(QByteArray, said);
        QFETCH(int, icon);
        QFETCH(QString, box);
        Environment Env;
        FakeEnds Ends(how, said);
        Launcher L;
        StartedThenStopped(L);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Terms().size(), 1);
        QVERIFY(!Alive(Starts().first().Pid));
        QCOMPARE(Env.BoxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        if (icon >= 0)
            QCOMPARE(int(Env.Boxes.first().Icon), icon);
    }

    // A stop that leaves settings unstored (the simulator ends with 4 after
    // SIGTERM, as draxim does on a full disk) is said: after Stop and after
    // closing the launcher in a box, after a quit signal on the standard
    // error; in the error trace each time.
    void stopSaysWhatWasLost_data()
    {
        QTest::addColumn<QString>("how");
        for (char const *How : {"Stop", "close", "quit signal"})
            QTest::newRow(How) << QString(How);
    }

    void stopSaysWhatWasLost()
    {
        QFETCH(QString, how);
        Environment Env;
        FakeEnds Ends("exit 4", "draxim: cannot store settings in /s: No space left on device\n"
                                "draxim: 2 settings could not be stored in /s: No space left on device\n");
        QString const Lost = "The simulator stopped, but some of its settings could not be stored: they are lost.";
        QString const Said = "draxim: cannot store settings in /s: No space left on device\n"
                             "draxim: 2 settings could not be stored in /s: No space left on device";
        int const Traced = Traces("ERROR").count(Lost);
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        CLASS_MAIN_BACKEND *Sessions = Window->BackEnd();
        QVERIFY(CreateAndStart(Window));
        if (how == "Stop")
        {
            // The window shows the session stopped before the box says what
            // the stop lost.
            QStringList Shown;
            LAUNCHER_SetBoxHook([&](LAUNCHER_T_BOX const &Box) {
                Env.Boxes.append(Box);
                Shown << Window->MainWindow()->StartWindow()->StartButton()->text()
                      << QString::number(Window->MainWindow()->GetSessionWidget(0)->GetLedIcon());
            });
            QTest::mouseClick(Window->MainWindow()->StartWindow()->StartButton(), Qt::LeftButton);
            QVERIFY(WaitFor([&] { return !Env.Boxes.isEmpty(); }));
            Env.RecordBoxes();
            QVERIFY(Sessions->Sessions().first()->Stopped);
            QCOMPARE(Shown, QStringList({"Start Session", "2"}));
        }
        else if (how == "close")
        {
            QVERIFY(Window->close());
        }
        else
        {
            // What the quit waits for, then what the stop lost; the status says it.
            T_QUIT const Quit = QuitBySignal(BackEnd.get(), 60000);
            QCOMPARE(Quit.Status, CLASS_MAIN_BACKEND::SettingsLostStatus);
            QCOMPARE(Quit.Error, "lanvik: quitting, stopping the simulator of session \"Session 1\": it stores what it "
                                 "still holds first...\nlanvik: session \"Session 1\": " +
                                     Lost + " (" + Said.simplified() + ")\n");
        }
        QCOMPARE(Terms().size(), 1);
        QCOMPARE(Env.BoxTexts(), how == "quit signal" ? QStringList() : QStringList({Lost + "\n\n" + Said}));
        if (!Env.Boxes.isEmpty())
            QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Warning);
        QVERIFY(WaitFor([&] { return Traces("ERROR").count(Lost) == Traced + 1; }));
    }

    // While the simulator says it cannot store its settings the launcher
    // shows it: the tile's light orange, the status line naming the session
    // and draxim's reason; once it says they are stored again, green and no
    // status.
    void storeFailureIsShown()
    {
        Environment Env;
        FakeEnds Ends("exit 0", QByteArray());
        QString const SayFile = Env.Path("say.txt");
        qputenv("FAKE_DRAXIM_SAY", QFile::encodeName(SayFile));
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        CLASS_MAIN_BACKEND *Sessions = Window->BackEnd();
        QVERIFY(CreateAndStart(Window));
        QString const Folder = Sessions->Sessions().first()->Folder;
        QCOMPARE(Main->GetSessionWidget(0)->GetLedIcon(), 0);
        // A line cut in two reaches the launcher as one.
        QVERIFY(WriteFileAtomically(SayFile, "draxim: cannot store settings in " + QFile::encodeName(Folder) +
                                                 ": No space left on device\n"));
        // Its bank files alone failing: the log keeps what it was sent.
        QString const Failing = "Session \"Session 1\": cannot store settings in " + Folder +
                                ": No space left on device. What it was sent is kept in its store's log: the next "
                                "start copies it into the bank files.";
        QVERIFY(WaitFor([&] { return Main->StatusLine()->text() == Failing; }));
        QCOMPARE(Main->GetSessionWidget(0)->GetLedIcon(), 1);
        // Its log failing too: what it holds is lost if it stops.
        QVERIFY(WriteFileAtomically(SayFile, "draxim: the store's log in " + QFile::encodeName(Folder) +
                                                 " cannot take settings: No space left on device\n"));
        QString const Losing = "Session \"Session 1\": the store's log in " + Folder +
                               " cannot take settings: No space left on device. What it has not stored is lost if it "
                               "stops now.";
        QVERIFY(WaitFor([&] { return Main->StatusLine()->text() == Losing; }));
        QVERIFY(Main->StatusLine()->isVisible());
        Settle();
        QVERIFY(SaveShot(Window, "launcher-cannot-store.png"));
        QVERIFY(WaitTrace("ERROR", "Session Session 1: cannot store settings in " + Folder));
        QVERIFY(WriteFileAtomically(SayFile, "draxim: settings stored again in " + QFile::encodeName(Folder) + "\n"));
        QVERIFY(WaitFor([&] { return Main->StatusLine()->text().isEmpty(); }));
        QCOMPARE(Main->GetSessionWidget(0)->GetLedIcon(), 0);
        // Failing again, then stopped: the status goes with the device.
        QVERIFY(WriteFileAtomically(SayFile, "draxim: cannot store settings in " + QFile::encodeName(Folder) +
                                                 ": No space left on device\n"));
        QVERIFY(WaitFor([&] { return Main->StatusLine()->text() == Failing; }));
        QTest::mouseClick(Main->StartWindow()->StartButton(), Qt::LeftButton);
        QVERIFY(WaitFor([&] { return Sessions->Sessions().first()->Stopped; }));
        QVERIFY(Main->StatusLine()->text().isEmpty());
        QCOMPARE(Main->GetSessionWidget(0)->GetLedIcon(), 2);
        QVERIFY(Env.Boxes.isEmpty());
        qunsetenv("FAKE_DRAXIM_SAY");
    }

    // A simulator that ignores SIGTERM: while the launcher waits, the status
    // line says it is stopping, then that it ends it; once killed a box says
    // what may be lost, and the status line is empty again.
    void stubbornSimulatorStop()
    {
        Environment Env;
        FakeEnds Ends("ignore", QByteArray());
        StopTimeout const Timeout(1500);
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        CLASS_MAIN_BACKEND *Sessions = Window->BackEnd();
        QVERIFY(CreateAndStart(Window));
        qint64 const Pid = Starts().first().Pid;
        // What the status line shows while the launcher waits: on the screen
        // (the display's own pixels), though the launcher's loop does not run.
        QStringList Shown;
        int Lit = 0;
        connect(Main, &CLASS_MAIN_WINDOW::SIGNAL_StatusShown, this, [&](QString const &Text) {
            Shown << Text;
            if (!Text.startsWith("Stopping"))
                return;
            QLabel *Line = Main->StatusLine();
            QPoint const At = Line->mapToGlobal(QPoint(0, 0));
            QImage const Seen = QGuiApplication::primaryScreen()
                                    ->grabWindow(0, At.x(), At.y(), Line->width(), Line->height())
                                    .toImage();
            for (int y = 0; y < Seen.height(); ++y)
                for (int x = 0; x < Seen.width(); ++x)
                {
                    QColor const C(Seen.pixel(x, y));
                    Lit += C.red() > 200 && C.green() > 140 && C.green() < 210 && C.blue() < 130;
                }
            SaveShot(Window, "launcher-stopping.png");
        });
        QTest::mouseClick(Main->StartWindow()->StartButton(), Qt::LeftButton);
        QVERIFY(WaitFor([&] { return Sessions->Sessions().first()->Stopped; }, 30000));
        QCOMPARE(Shown, QStringList({"Stopping the simulator of session \"Session 1\": it stores what it still holds "
                                     "first...",
                                     "The simulator of session \"Session 1\" did not stop within 1.5 s: ending it...",
                                     QString()}));
        QVERIFY2(Lit > 100, qPrintable(QString("%1 pixels of the status line's colour").arg(Lit)));
        QVERIFY(!Alive(Pid));
        QCOMPARE(Env.BoxTexts(), QStringList({"The simulator did not stop within 1.5 s of being asked and was ended: "
                                              "the settings it had not stored are lost."}));
        QVERIFY(WaitTrace("ERROR", QString("The simulator of process %1 did not stop: killed").arg(Pid)));
    }

    // A simulator still storing at the stop's time-out (a slow disk) is
    // asked again, not killed: it ends at once and says what it could not
    // store, and the launcher says that it is lost.
    void slowStopAskedAgain()
    {
        Environment Env;
        // What the stop waits for, said every few seconds: the box says it once, as last said.
        QByteArray const Waiting = "draxim: stopping: waiting for the disk to store %1 settings in /s (a second signal "
                                   "ends now without them)\n";
        QByteArray const Said = "draxim: 3 settings could not be stored in /s: the stop was ended by a second signal";
        FakeEnds Ends("second 4", QByteArray(Waiting).replace("%1", "5") + QByteArray(Waiting).replace("%1", "3") +
                                      QByteArray(Waiting).replace("%1", "3") + Said + "\n");
        StopTimeout const Timeout(1500);
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        CLASS_MAIN_BACKEND *Sessions = Window->BackEnd();
        QVERIFY(CreateAndStart(Window));
        qint64 const Pid = Starts().first().Pid;
        QTest::mouseClick(Window->MainWindow()->StartWindow()->StartButton(), Qt::LeftButton);
        QVERIFY(WaitFor([&] { return Sessions->Sessions().first()->Stopped; }, 30000));
        QVERIFY(!Alive(Pid));
        QCOMPARE(Terms().size(), 2);
        QCOMPARE(
            Env.BoxTexts(),
            QStringList({"The simulator stopped, but some of its settings could not be stored: they are lost.\n\n" +
                         QString::fromUtf8(QByteArray(Waiting).replace("%1", "3") + Said)}));
    }

    void fixedPorts()
    {
        Environment Env;
        Launcher L;
        L.New();
        L.New();
        for (int i = 0; i < 2; ++i)
        {
            L.BackEnd->GeneratePortsForSession(i);
            CLASS_MAIN_BACKEND::T_SESSION const *S = L.Session(i);
            QCOMPARE(
                QList<int>({S->QvjIntPort, S->QvjExtPort, S->QvpIntPort, S->Tk880Port1, S->Tk880Port2, S->Tk880Port3}),
                QList<int>({10506, 10606, 10500, 10691, 10692, 10693}));
        }
        QTcpServer Busy;
        QVERIFY(Busy.listen(QHostAddress::Any, 0));
        QVERIFY(!L.BackEnd->CheckIfPortIsAvailable(Busy.serverPort()));
        quint16 const Free = Busy.serverPort();
        Busy.close();
        QVERIFY(L.BackEnd->CheckIfPortIsAvailable(Free));
        QVERIFY(L.BackEnd->CheckIfPortIsAvailable(Free));
        // 10500 clashes with the other session's internal QVP port.
        if (L.BackEnd->CheckIfPortIsAvailable(10500) && L.BackEnd->CheckIfPortIsAvailable(10501))
        {
            int Port = 10500;
            L.BackEnd->GetFreePort(0, Port);
            QCOMPARE(Port, 10501);
        }
    }
};

DRX_TEST(TestLauncherProcess)
#include "tst_launcher_process.moc"
