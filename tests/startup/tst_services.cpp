/*
 * Exercises the start-up services with real processes, loopback sockets, zip archives and log
 * folders in temporary directories. Tests that need variables register them in a STARTUP_TEST_VARS
 * list first, then drive the manager, synchroniser or exporter by variable writes or direct calls
 * and look at signals, values and files. WaitFor runs the event loop between two looks at a
 * condition, so queued work and process signals get through while a test waits. Tests that rely on
 * relative paths change the current directory of the whole process and put it back as their last
 * step.
 */
#include "drxtest.h"
#include "drxtool.h"

#include "startup_vars.h"

#include "QT_UTILS/UTILS_QvProcess.h"
#include "TRACES/TRACES_ClassExport.h"
#include "TRACES/TRACES_ClassTracesImxDeported.h"
#include "TRACES/TRACES_Init.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "VARS_IF/VARS_IF_WebServerPlaces.h"
#include "VARS_IF/WEBTAVI/VARS_IF_ClassWebTaviManager.h"

#include <QAbstractEventDispatcher>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Done is asked before any event runs, so a condition that already holds returns at once.
// processEvents returns early when nothing is pending, so this loop polls rather than sleeps.
bool WaitFor(std::function<bool()> const &Done, int TimeoutMs = 10000)
{
    QElapsedTimer Timer;
    Timer.start();
    while (!Done() && Timer.elapsed() < TimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so that a condition met by the last slice of events counts even when the
    // time has run out.
    return Done();
}

// The names are sorted, so a comparison does not depend on the order in which zip stored them. If
// unzip cannot run, the list is empty and the caller's comparison fails.
QStringList ZipMembers(QString const &Archive)
{
    QProcess Unzip;
    Unzip.start("unzip", {"-Z1", Archive});
    Unzip.waitForFinished(10000);
    QStringList Members = QString::fromUtf8(Unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    Members.sort();
    return Members;
}

// The event dispatcher of a thread that runs no event loop: it only tells
// when an event is posted to its thread.
class POST_WATCH : public QAbstractEventDispatcher
{
public:
    // A semaphore keeps the count of posts, so one that comes before run() starts to wait is not
    // lost.
    QSemaphore Posted;
    bool processEvents(QEventLoop::ProcessEventsFlags) override { return false; }
    bool hasPendingEvents() override { return false; }
    void registerSocketNotifier(QSocketNotifier *) override {}
    void unregisterSocketNotifier(QSocketNotifier *) override {}
    void registerTimer(int, int, Qt::TimerType, QObject *) override {}
    bool unregisterTimer(int) override { return false; }
    bool unregisterTimers(QObject *) override { return false; }
    QList<TimerInfo> registeredTimers(QObject *) const override { return {}; }
    int remainingTime(int) override { return -1; }
    // Qt calls this from the posting thread once the event is in the queue; releasing a semaphore
    // may be done from there.
    void wakeUp() override { Posted.release(); }
    void interrupt() override {}
    void flush() override {}
};

// A thread that ends, its posted events never run, as soon as one is posted:
// a thread told to quit while a request to it is on its way.
class ENDS_AT_FIRST_POST : public QThread
{
public:
    // The thread deletes its dispatcher when it ends.
    ENDS_AT_FIRST_POST() : Watch(new POST_WATCH) { setEventDispatcher(Watch); }
    // Blocks without exec(), so the event that wakes it is still in the queue, undelivered, when
    // run() returns.
    void run() override { Watch->Posted.acquire(); }

private:
    // Typed access to the semaphore for run(). The pointer holds for as long as run() needs it,
    // because the dispatcher goes only after run() has returned.
    POST_WATCH *const Watch;
};

// Makes the missing parent folders first and replaces a file that exists. The file is closed on
// return, so a process started afterwards reads the whole content.
void WriteFile(QString const &Path, QByteArray const &Data)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile File(Path);
    File.open(QIODevice::WriteOnly);
    File.write(Data);
}

// A file that cannot be opened reads as no lines, which lets a test poll for a file its child
// process has yet to create.
QStringList ReadLines(QString const &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()).split('\n', Qt::SkipEmptyParts)
                                          : QStringList();
}
}

class TestStartupServices : public QObject
{
    Q_OBJECT
private slots:
    void webServerCommandIsAnArgumentList()
    {
        // The space in the folder must survive: program and arguments stay separate strings, with
        // no shell to split them. The three last ports become TK880_1 to TK880_3 in list order, so
        // 10691 goes to the first.
        WEBTAVI_COMMAND const Command = WEBTAVI_BuildCommand("/opt/my dev", 3000, 10606, 10506, {10691, 10692, 10693});
        QCOMPARE(Command.Program, QString("/opt/my dev/node/bin/node"));
        QCOMPARE(Command.Arguments,
                 QStringList({"QV_APPS/webapp-bundle/dist/server/server.app.js", "--HTTP_PORT=3000", "--QVJ_PORT=10606",
                              "--BRIDGE_PORT=10506", "--HTTP_FD=3", "--QVJ_EXT_FD=4", "--TK880_1_PORT=10691",
                              "--TK880_2_PORT=10692", "--TK880_3_PORT=10693"}));
    }

    void shutdownRequestKillsServer_data()
    {
        QTest::addColumn<int>("request");
        // An exit code of -1 marks the requests that must leave the server running. Request 3 is
        // within the variable's range and still closes nothing.
        QTest::addColumn<int>("exitCode");
        QTest::newRow("reboot") << 1 << 1;
        QTest::newRow("shutdown") << 2 << 0;
        QTest::newRow("none") << 0 << -1;
        QTest::newRow("update") << 3 << -1;
    }
    // A connection the HTTP port takes has the port's small send buffer and
    // low mark of what waits unsent: the system takes little of an answer
    // whose client does not read, and shows soon that a slow client reads.
    void httpConnectionsHaveTheSmallSendBuffer()
    {
        QString Error;
        // Port 0 lets the system pick a free port, so the test cannot clash with a running server;
        // getsockname then tells which port to connect to.
        int const Listening =
            WEBTAVI_Listen(0, QStringLiteral("HTTP port"), Error, WEBTAVI_HTTP_SEND_BUFFER, WEBTAVI_HTTP_NOT_SENT_LOW);
        QVERIFY2(Listening >= 0, qPrintable(Error));
        sockaddr_in Address = {};
        socklen_t Length = sizeof(Address);
        QCOMPARE(::getsockname(Listening, reinterpret_cast<sockaddr *>(&Address), &Length), 0);
        int const Client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The kernel completes the connection in the listening queue, so connect can come before
        // accept4 in this single thread without blocking.
        QCOMPARE(::connect(Client, reinterpret_cast<sockaddr *>(&Address), Length), 0);
        // An accepted socket takes over these options from the listening one, so both values are
        // read here, where answers are sent.
        int const Taken = ::accept4(Listening, nullptr, nullptr, SOCK_CLOEXEC);
        QVERIFY(Taken >= 0);
        int Buffer = 0;
        socklen_t Size = sizeof(Buffer);
        QCOMPARE(::getsockopt(Taken, SOL_SOCKET, SO_SNDBUF, &Buffer, &Size), 0);
        // Linux doubles what it is given, for its own bookkeeping, within net.core.wmem_max.
        QVERIFY2(Buffer > 0 && Buffer <= 2 * WEBTAVI_HTTP_SEND_BUFFER, qPrintable(QString::number(Buffer)));
        int Low = 0;
        QCOMPARE(::getsockopt(Taken, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &Low, &Size), 0);
        QCOMPARE(Low, WEBTAVI_HTTP_NOT_SENT_LOW);
        ::close(Taken);
        ::close(Client);
        ::close(Listening);
    }

    void shutdownRequestKillsServer()
    {
        QFETCH(int, request);
        QFETCH(int, exitCode);
        if (QString(DRX_NODE_EXE).isEmpty())
            DRX_MISSING_TOOL("node", "no node runtime");
        QTemporaryDir Dir;
        // The interval keeps node alive for ever, so an end of the process comes from the manager
        // and not from the script.
        WriteFile(Dir.filePath("idle.js"), "setInterval(() => {}, 1000);\n");
        STARTUP_TEST_VARS Vars;
        CLASS_VARS *Shutdown = Vars.Signed(xSHUTDOWN_REQUEST_Desc, "xSHUTDOWN_REQUEST", 0, 3);
        CLASS_WEBTAVI_MANAGER Manager;
        QSignalSpy Closed(&Manager, &CLASS_WEBTAVI_MANAGER::SIGNAL_CloseWebTAVI);
        Manager.ExecWEBTAVIWithQVProcess(DRX_NODE_EXE, {Dir.filePath("idle.js")});
        // No event loop has run since the call, so the manager must return with the process
        // already started.
        QCOMPARE(Manager.GetProcess()->state(), QProcess::Running);
        Shutdown->Set(VAR_EVT_SRC_EXTERN, request, {});
        if (exitCode < 0)
        {
            // That nothing happens can only be shown by giving it time: 200 ms with events
            // running, then no signal and the process still up.
            QTest::qWait(200);
            QCOMPARE(Closed.count(), 0);
            QCOMPARE(Manager.GetProcess()->state(), QProcess::Running);
            return;
        }
        QVERIFY(WaitFor([&]() { return Closed.count() == 1; }));
        QCOMPARE(Closed.at(0).at(0).toInt(), exitCode);
        // Read without a further wait: once the close signal has been seen, the process must
        // already be down.
        QCOMPARE(Manager.GetProcess()->state(), QProcess::NotRunning);
    }

    // The web server has started once it says so; one that ends before says
    // why on its error output (or is named by its status); one that ends
    // later is started again, with the pass on its input each time.
    void webServerStartsFailsAndComesBack_data()
    {
        QTest::addColumn<QByteArray>("script");
        // An empty failure marks the row that must start. For the first row the expected reason is
        // what follows "cannot start: " on the error output; the words before it are dropped.
        QTest::addColumn<QString>("failure");
        QTest::newRow("cannot listen") << QByteArray("echo 'web server: cannot start: HTTP port 1: address already in "
                                                     "use' >&2\nexit 2\n")
                                       << "HTTP port 1: address already in use";
        QTest::newRow("silent end") << QByteArray("exit 3\n") << "it ended with status 3";
        // The first run adds its line, counts 1 and exits with 0 after its start line. The second
        // counts 2 and becomes cat, which idles for as long as its input stays open, so there is
        // no third run.
        QTest::newRow("ends after its start")
            << QByteArray("echo \"$pass\" >> runs.txt\necho 'web server: http://127.0.0.1:1/'\n"
                          "[ $(wc -l < runs.txt) -ge 2 ] && exec cat >/dev/null\nexit 0\n")
            << QString();
    }
    void webServerStartsFailsAndComesBack()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, failure);
        QTemporaryDir Dir;
        QString const Previous = QDir::currentPath();
        QDir::setCurrent(Dir.path());
        // The added first line takes the pass from standard input into $pass, which the last row's
        // script writes to runs.txt.
        WriteFile("server.sh", "read pass\n" + script);
        STARTUP_TEST_VARS Vars;
        CLASS_WEBTAVI_MANAGER Manager;
        QSignalSpy Started(&Manager, &CLASS_WEBTAVI_MANAGER::SIGNAL_Started);
        QSignalSpy Failed(&Manager, &CLASS_WEBTAVI_MANAGER::SIGNAL_StartFailed);
        Manager.ExecWEBTAVIWithQVProcess("/bin/sh", {"server.sh"});
        if (!failure.isEmpty())
        {
            QVERIFY(WaitFor([&] { return Failed.count() == 1; }));
            QCOMPARE(Failed.at(0).at(0).toString(), failure);
            QCOMPARE(Started.count(), 0);
        }
        else
        {
            // Started again after the first run's end, the second run idles.
            QVERIFY(WaitFor(
                [&] {
                    // Two lines prove that a second run began, and the Running state that it did
                    // not end as the first did. A file not yet there has size 0, so the early
                    // polls just fail.
                    return QFile("runs.txt").size() > 0 && Manager.GetProcess()->state() == QProcess::Running &&
                           ReadLines("runs.txt").size() == 2;
                },
                30000));
            QCOMPARE(ReadLines("runs.txt"), QStringList({QString::fromLatin1(VARS_IF_WebServerToken()),
                                                         QString::fromLatin1(VARS_IF_WebServerToken())}));
            // The first run's end gives no Failed signal: once the start line has been seen, an
            // end leads to a restart and is not a failed start.
            QCOMPARE(Started.count(), 1);
            QCOMPARE(Failed.count(), 0);
            // Ends the idling second run before its directory is left and removed.
            Manager.Stop();
        }
        QDir::setCurrent(Previous);
    }

    // A session without the server script, or a missing runtime: said as such.
    void webServerThatCannotRun()
    {
        QTemporaryDir Dir;
        STARTUP_TEST_VARS Vars;
        CLASS_WEBTAVI_MANAGER Manager;
        QSignalSpy Failed(&Manager, &CLASS_WEBTAVI_MANAGER::SIGNAL_StartFailed);
        Manager.ExecWEBTAVIWithQVProcess("/bin/sh", {Dir.filePath("missing.js")});
        // A second call on a manager that has already reported its failure: the count below stays
        // at 1 and the reason is that of the first call.
        Manager.ExecWEBTAVIWithQVProcess(Dir.filePath("node"), {Dir.path()});
        // Counted without running the event loop, so the failure has to be signalled before the
        // call returns.
        QCOMPARE(Failed.count(), 1);
        QCOMPARE(Failed.at(0).at(0).toString(),
                 "the session has no web application (" + Dir.filePath("missing.js") + " is missing)");
        CLASS_WEBTAVI_MANAGER Other;
        QSignalSpy OtherFailed(&Other, &CLASS_WEBTAVI_MANAGER::SIGNAL_StartFailed);
        // The script exists this time, though empty, so the missing runtime is the reason left to
        // report.
        WriteFile(Dir.filePath("server.js"), "");
        Other.ExecWEBTAVIWithQVProcess(Dir.filePath("node"), {Dir.filePath("server.js")});
        QCOMPARE(OtherFailed.count(), 1);
        QCOMPARE(OtherFailed.at(0).at(0).toString(), Dir.filePath("node") + " cannot be run");
    }

    // The stop request of a SIGTERM runs in the manager's thread; a thread
    // that has ended, or that ends before it runs the request, ends the wait
    // at once instead of after the stop's whole bound (15 s).
    void killServerEndsWithItsThread()
    {
        STARTUP_TEST_VARS Vars;
        QThread Live;
        ENDS_AT_FIRST_POST Ending;
        // Both managers are declared after the threads and so destroyed before them. By then the
        // threads have ended, so no event of theirs can run in a manager being destroyed.
        CLASS_WEBTAVI_MANAGER Served;
        CLASS_WEBTAVI_MANAGER Forsaken;
        Served.moveToThread(&Live);
        Forsaken.moveToThread(&Ending);
        Live.start();
        Ending.start();

        // WEBTAVI_KillServer takes no argument; this global tells it which manager to stop.
        WEBTAVIInitObj = &Served;
        WEBTAVI_KillServer(); // returns once the request has run; the thread goes on
        QVERIFY(Live.isRunning());
        Live.quit();
        QVERIFY(Live.wait(10000));
        QElapsedTimer Clock;
        Clock.start();
        // Live has ended, so a request posted to it would never run. The 10 s limit lies below the
        // 15 s bound, so sitting out the whole wait fails the test.
        WEBTAVI_KillServer();
        QVERIFY(Clock.elapsed() < 10000);

        WEBTAVIInitObj = &Forsaken;
        Clock.restart();
        // Here the thread is alive when the request is posted; the post itself wakes run(), which
        // returns and leaves the request unrun.
        WEBTAVI_KillServer();
        QVERIFY2(Clock.elapsed() < 10000, qPrintable(QString::number(Clock.elapsed())));
        // A QThread must not be destroyed while it runs, so its end is awaited before the locals
        // go.
        QVERIFY(Ending.wait(10000));
        // The managers are locals; the global must not point to them once the test returns.
        WEBTAVIInitObj = nullptr;
    }

    void cuedeckStatusFollowsEnable()
    {
        STARTUP_TEST_VARS Vars;
        CLASS_VARS *Enable = Vars.Bool(xCTRL_CUEDECK_ENABLE_Desc, "xCTRL_CUEDECK_ENABLE", {4});
        CLASS_VARS *Status = Vars.Signed(xCTRL_CUEDECK_STATUS_Desc, "xCTRL_CUEDECK_STATUS", 0, 1, {4});
        // Set before the manager exists, so element 2 checks the state taken over at construction;
        // it is read below without any wait.
        Enable->Set(VAR_EVT_SRC_EXTERN, true, {2});
        CLASS_WEBTAVI_MANAGER Manager;
        QCOMPARE(Status->Get(VAR_EVT_SRC_INTERNAL, {2}).toInt(), 1);
        QCOMPARE(Status->Get(VAR_EVT_SRC_INTERNAL, {1}).toInt(), 0);
        // Element 1 changes while the manager lives, so its status has to follow the change.
        // Elements 0 and 3 were never enabled and must stay 0.
        Enable->Set(VAR_EVT_SRC_EXTERN, true, {1});
        QVERIFY(WaitFor([&]() { return Status->Get(VAR_EVT_SRC_INTERNAL, {1}).toInt() == 1; }));
        QCOMPARE(Status->Get(VAR_EVT_SRC_INTERNAL, {0}).toInt(), 0);
        QCOMPARE(Status->Get(VAR_EVT_SRC_INTERNAL, {3}).toInt(), 0);
    }

    void synchronisationEndsOnceAfterHalfASecond()
    {
        STARTUP_TEST_VARS Vars;
        Vars.Bool(nVARSYNC_MOC_READY_Desc, "nVARSYNC_MOC_READY");
        CLASS_VARS *TrvReady = Vars.Bool(nVARSYNC_TRV_QT_READY_Desc, "nVARSYNC_TRV_QT_READY");
        Vars.Bool(nVARSYNC_MOC_START_SENDVARS_Desc, "nVARSYNC_MOC_START_SENDVARS");
        CLASS_VARS *Recall = Vars.Bool(xIN_PRECONFIG_RECALL_Desc, "xIN_PRECONFIG_RECALL");
        CLASS_VARS *Frontpanel = Vars.Bool(xFRONTPANEL_ENABLE_COM_Desc, "xFRONTPANEL_ENABLE_COM");
        CLASS_SIGNAL_SYNCHRO_MOC_FINISH Synchro;
        QSignalSpy Finished(&Synchro, &CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SIGNAL_SynchroFinish);
        QElapsedTimer Timer;
        Timer.start();
        Synchro.InitSynchro();
        QVERIFY(WaitFor([&]() { return Synchro.SyncroIsFinished(); }, 20000));
        // 450 and not 500, as a Qt timer may fire a little early.
        QVERIFY(Timer.elapsed() >= 450);
        // Leaves time for a second end signal to show up before the count is taken.
        QTest::qWait(300);
        QCOMPARE(Finished.count(), 1);
        QCOMPARE(Synchro.GetState(), 2);
        // The end does not clear this flag: SynchroInProgress() and SyncroIsFinished() are both
        // true here, so neither can be read as the opposite of the other.
        QVERIFY(Synchro.SynchroInProgress());
        QVERIFY(Recall->Get(VAR_EVT_SRC_INTERNAL, {}).toBool());
        QVERIFY(Frontpanel->Get(VAR_EVT_SRC_INTERNAL, {}).toBool());
        QVERIFY(TrvReady->Get(VAR_EVT_SRC_INTERNAL, {}).toBool());
    }

    // With none of the variables registered, the end must still come, while the state stays 0
    // instead of reaching 2.
    void synchronisationWithoutVariablesStillEnds()
    {
        CLASS_SIGNAL_SYNCHRO_MOC_FINISH Synchro;
        Synchro.InitSynchro();
        QVERIFY(WaitFor([&]() { return Synchro.SyncroIsFinished(); }, 20000));
        QCOMPARE(Synchro.GetState(), 0);
    }

    void resendBudgetSpreadsOverTicks()
    {
        STARTUP_TEST_VARS Vars;
        CLASS_VARS *Var = Vars.Signed("xMANY", 0, 10, {250});
        for (int N = 0; N < 250; ++N)
            Var->LinearSet(VAR_EVT_SRC_INTERNAL, 1, N);
        int Position = 0;
        QList<int> Reads;
        bool Done = false;
        while (!Done)
        {
            // The budget starts from 0 at each call, as it would at each tick, while Position is
            // kept so that the next call goes on where the last one stopped.
            unsigned int Budget = 0;
            Done = CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SendVarsDieseInt(Var, &Position, &Budget);
            Reads << static_cast<int>(Budget);
        }
        // 250 set elements at 100 a call: two full calls that return false, then the remaining 50
        // with true.
        QCOMPARE(Reads, QList<int>({100, 100, 50}));
        CLASS_VARS *Quiet = Vars.Signed("xQUIET", 0, 10, {250});
        Position = 0;
        unsigned int Budget = 0;
        // Elements never set cost no budget, so all 250 are passed over in a single call.
        QVERIFY(CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SendVarsDieseInt(Quiet, &Position, &Budget));
        QCOMPARE(Budget, 0u);
    }

    void logExportTwiceInOneSecond()
    {
        QTemporaryDir Root;
        // The space checks that the session path reaches the external tools as one argument.
        QString const SessionPath = Root.filePath("my session");
        QString const Destination = Root.filePath("dest");
        QDir().mkpath(SessionPath);
        QDir().mkpath(Destination);
        QString const Previous = QDir::currentPath();
        QDir::setCurrent(SessionPath);
        WriteFile("QV_TRACES/draxim/00000001_INFO_x.log", "info\n");
        WriteFile("QV_TRACES/IMX_FRAME_1/00000001_ERROR_x.log", "err\n");
        // A link beside the logs, relative to its own folder. It is absent from the expected
        // members: the export takes the log and leaves the link out.
        QFile::link("00000001_INFO_x.log", "QV_TRACES/draxim/CURRENT_INFO.lnk");
        {
            CLASS_TRACES_EXPORT Export("QV_TRACES/");
            // Export in the same second twice, and a stale archive in tmp/.
            QDateTime Now = QDateTime::currentDateTime();
            // Archive names carry the time, so the test begins early in a second and leaves about
            // 700 ms for two exports. At 640 ms, for instance, it sleeps some eight times and
            // starts near 40 ms of the next second.
            while (Now.time().msec() > 300)
            {
                QTest::qWait(50);
                Now = QDateTime::currentDateTime();
            }
            // zip adds to an archive that exists, and this one is not even valid, so a leftover
            // that stayed in place would spoil the first export.
            WriteFile("tmp/" + CLASS_TRACES_EXPORT::ArchiveName(Destination, "0", Now), "stale");
            QCOMPARE(int(Export.ExportLogs(Destination)), 0);
            QString const First = Export.GetLastArchivePath();
            QCOMPARE(int(Export.ExportLogs(Destination)), 0);
            QString const Second = Export.GetLastArchivePath();
            QVERIFY(First != Second);
            QVERIFY(QFileInfo(First).fileName().startsWith("TRV_BackupFile_0_"));
            // Within the same second the second archive gets the suffix (1). If the clock moved on
            // between the two, its name differs anyway and has no parenthesis.
            QVERIFY2(QFileInfo(Second).fileName().endsWith("(1).zip") || !QFileInfo(Second).fileName().contains('('),
                     qPrintable(Second));
            QStringList const Expected{"TRV_Logs/IMX_FRAME_1/", "TRV_Logs/IMX_FRAME_1/00000001_ERROR_x.log",
                                       "TRV_Logs/draxim/", "TRV_Logs/draxim/00000001_INFO_x.log", "package.ini"};
            QCOMPARE(ZipMembers(First), Expected);
            QCOMPARE(ZipMembers(Second), Expected);
            // Both the work folder and the archive built in tmp/ must be gone, the stale one
            // included.
            QVERIFY(!QFileInfo::exists("tmp/EXPORT"));
            QVERIFY(QDir("tmp").entryList(QDir::Files).isEmpty());
        }
        QDir::setCurrent(Previous);
    }

    void deportedLinesGoToTheirFrameFolder()
    {
        QTemporaryDir Session;
        QString const Previous = QDir::currentPath();
        QDir::setCurrent(Session.path());
        STARTUP_TEST_VARS Vars;
        CLASS_VARS *Imx = Vars.Signed("nTRACE_IMX_INDEXED", 0, 1, {2});
        {
            CLASS_TRACES_IMX_DEPORTED Deported("QV_TRACES/");
            // The element index picks the folder, counted from 1: index 1 writes to IMX_FRAME_2
            // and index 0 to IMX_FRAME_1.
            Deported.SLOT_ImxTracesLevelInfoRequest(Imx, VAR_EVT_SRC_INTERNAL, 1, QString("abc"));
            Deported.SLOT_ImxTracesLevelErrorRequest(Imx, VAR_EVT_SRC_INTERNAL, 0, QString("def"));
            // Without a matching file the name is empty, the open fails and the text is empty, so
            // the waits below can poll before the file exists.
            auto Read = [](QString const &Folder, QString const &Kind) {
                QStringList const Files = QDir(Folder).entryList({"*_" + Kind + "_*.log"}, QDir::Files);
                QFile File(Folder + "/" + Files.value(0));
                return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
            };
            QVERIFY(WaitFor([&]() { return Read("QV_TRACES/IMX_FRAME_2", "INFO").contains("MAIN[M]abc\n"); }));
            QVERIFY(WaitFor([&]() { return Read("QV_TRACES/IMX_FRAME_1", "ERROR").contains("MAIN[M]def\n"); }));
            // Checked after both waits, when the lines have been written, so a line in the wrong
            // folder would be seen.
            QVERIFY(!Read("QV_TRACES/IMX_FRAME_1", "INFO").contains("abc"));
        }
        QDir::setCurrent(Previous);
    }

    // A frame folder over the limit at start is trimmed by the first events:
    // the older half of the runs goes, the newest stays.
    void deportedFolderTrimmedAtStart()
    {
        QTemporaryDir Session;
        QString const Previous = QDir::currentPath();
        QDir::setCurrent(Session.path());
        QDir().mkpath("QV_TRACES/IMX_FRAME_1");
        for (int Run = 1; Run <= 4; ++Run)
        {
            QFile File(QString("QV_TRACES/IMX_FRAME_1/0000000%1_INFO_x.log").arg(Run));
            QVERIFY(File.open(QIODevice::WriteOnly));
            // Four runs of a third each make four thirds of the limit, enough to call for a trim.
            // resize sets the length without writing the data.
            QVERIFY(File.resize(TRACES_FOLDER_LIMIT / 3));
        }
        {
            CLASS_TRACES_IMX_DEPORTED Deported("QV_TRACES/");
            // The constructor itself removes nothing; the trim needs the event loop, which WaitFor
            // runs next.
            QVERIFY(QFileInfo::exists("QV_TRACES/IMX_FRAME_1/00000001_INFO_x.log"));
            QVERIFY(WaitFor([] { return !QFileInfo::exists("QV_TRACES/IMX_FRAME_1/00000001_INFO_x.log"); }));
            // Read with no further events, so run 3 has to go in the same slice of events as run
            // 1.
            QVERIFY(!QFileInfo::exists("QV_TRACES/IMX_FRAME_1/00000003_INFO_x.log"));
            QVERIFY(QFileInfo::exists("QV_TRACES/IMX_FRAME_1/00000004_INFO_x.log"));
        }
        QDir::setCurrent(Previous);
    }

    void logExportWithoutTraceFolders()
    {
        QTemporaryDir Session;
        QTemporaryDir Destination;
        QString const Previous = QDir::currentPath();
        QDir::setCurrent(Session.path());
        QDir().mkpath("QV_TRACES");
        CLASS_TRACES_EXPORT Export("QV_TRACES/");
        // Having no logs is not a failure: the export returns 0 and the archive holds just its
        // package.ini.
        QCOMPARE(int(Export.ExportLogs(Destination.path())), 0);
        QCOMPARE(ZipMembers(Export.GetLastArchivePath()), QStringList{"package.ini"});
        QDir::setCurrent(Previous);
    }

    // A zip that fails: nothing of the export is left, neither in the
    // destination nor in its work folders.
    void logExportZipFails()
    {
        QTemporaryDir Session;
        QTemporaryDir Destination;
        QString const Previous = QDir::currentPath();
        QByteArray const Path = qgetenv("PATH");
        QDir::setCurrent(Session.path());
        WriteFile("QV_TRACES/draxim/00000001_INFO_x.log", "info\n");
        WriteFile("QV_TRACES/IMX_FRAME_1/00000001_ERROR_x.log", "err\n");
        WriteFile("bin/zip", "#!/bin/sh\nexit 12\n");
        QFile::setPermissions("bin/zip", QFile::ReadOwner | QFile::ExeOwner);
        // Replaces the whole search path, so the zip found is the stub that exits with 12. The
        // stub names its shell by full path and needs no search path itself.
        qputenv("PATH", QFile::encodeName(Session.filePath("bin")));
        {
            CLASS_TRACES_EXPORT Export("QV_TRACES/");
            QCOMPARE(int(Export.ExportLogs(Destination.path())), 3);
        }
        // Put back before the checks, since a failed check returns from the test and later tests
        // need their tools.
        qputenv("PATH", Path);
        QVERIFY(QDir(Destination.path()).isEmpty());
        QVERIFY(!QFileInfo::exists("tmp/EXPORT"));
        QVERIFY(QDir("tmp").entryList(QDir::Files).isEmpty());
        // The session's own log must survive a failed export, under its own name and with nothing
        // added beside it.
        QCOMPARE(QDir("QV_TRACES/draxim").entryList(QDir::Files), QStringList({"00000001_INFO_x.log"}));
        QDir::setCurrent(Previous);
    }

    void exportRequestStatus_data()
    {
        // The @ is replaced by the destination folder, which exists only once the test runs. An
        // existing folder ends with status 2; an empty path, a missing one and a regular file end
        // with 3.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("empty") << "" << 3;
        QTest::newRow("missing") << "@/missing" << 3;
        QTest::newRow("regular file") << "@/file" << 3;
        QTest::newRow("folder") << "@" << 2;
    }
    void exportRequestStatus()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QTemporaryDir Session;
        QTemporaryDir Destination;
        WriteFile(Destination.filePath("file"), "x");
        QString const Previous = QDir::currentPath();
        QDir::setCurrent(Session.path());
        STARTUP_TEST_VARS Vars;
        CLASS_VARS *Path = Vars.String(xTRACE_EXPORT_PATH_Desc, "xTRACE_EXPORT_PATH");
        CLASS_VARS *Status = Vars.Signed(xTRACE_EXPORT_STATUS_Desc, "xTRACE_EXPORT_STATUS", 0, 5);
        Path->Set(VAR_EVT_SRC_EXTERN, QString(path).replace("@", Destination.path()), {});
        CLASS_TRACES_EXPORT Export("QV_TRACES/");
        // A request with false starts nothing and leaves the status at 0; the one with true has
        // done its work when it returns, so the status is read at once.
        Export.ExportRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, false);
        QCOMPARE(Status->Get(VAR_EVT_SRC_INTERNAL, {}).toInt(), 0);
        Export.ExportRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, true);
        QCOMPARE(Status->Get(VAR_EVT_SRC_INTERNAL, {}).toInt(), status);
        QDir::setCurrent(Previous);
    }
};

// A Q_OBJECT class defined in a .cpp needs its generated .moc included after the class, in the
// same source.
DRX_TEST(TestStartupServices)
#include "tst_services.moc"
