#include "drxtest.h"

#include "QT_UTILS/UTILS_QvProcess.h"
#include "drxtraces.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>

namespace
{
int const Long = 20000;

// The target of /proc/<pid>/fd/<n> as the kernel gives it ("pipe:[123]").
QString FdTarget(qint64 Pid, int Fd)
{
    QByteArray const Path = QString("/proc/%1/fd/%2").arg(Pid).arg(Fd).toLocal8Bit();
    char Buffer[256];
    ssize_t const Size = ::readlink(Path.constData(), Buffer, sizeof(Buffer) - 1);
    return Size > 0 ? QString::fromLocal8Bit(Buffer, int(Size)) : QString();
}

// Whether a process's descriptor is close-on-exec ("flags:" of its fdinfo,
// octal); Gone is set when it has been closed since it was listed.
bool CloseOnExec(qint64 Pid, int Fd, bool *Gone = nullptr)
{
    QFile File(QString("/proc/%1/fdinfo/%2").arg(Pid).arg(Fd));
    bool const Opened = File.open(QIODevice::ReadOnly);
    if (Gone != nullptr)
        *Gone = !Opened;
    if (!Opened)
        return false;
    for (QByteArray const &Line : File.readAll().split('\n'))
        if (Line.startsWith("flags:"))
            return (Line.mid(6).trimmed().toUInt(nullptr, 8) & O_CLOEXEC) != 0;
    return false;
}

// The command name of a process ("" once it has gone).
QString ReadComm(qint64 Pid)
{
    QFile File(QString("/proc/%1/comm").arg(Pid));
    return File.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(File.readAll()).trimmed() : QString();
}

// The state letter of a process's stat file ("" once it has gone).
QByteArray State(qint64 Pid)
{
    QFile File(QString("/proc/%1/stat").arg(Pid));
    if (!File.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray const Stat = File.readAll();
    return Stat.mid(Stat.lastIndexOf(')') + 2, 1);
}

// Ended: no such process, or one that only waits to be reaped.
bool Gone(qint64 Pid)
{
    QByteArray const Letter = State(Pid);
    return Letter.isEmpty() || Letter == "Z";
}

bool Reaped(qint64 Pid)
{
    int Status = 0;
    return ::waitpid(pid_t(Pid), &Status, WNOHANG) == -1 && errno == ECHILD;
}

// A process whose parent is Parent, or 0.
qint64 ChildOf(qint64 Parent)
{
    for (QString const &Entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        QFile Status("/proc/" + Entry + "/status");
        if (!Status.open(QIODevice::ReadOnly))
            continue;
        for (QByteArray const &Line : Status.readAll().split('\n'))
            if (Line.startsWith("PPid:") && Line.mid(5).trimmed().toLongLong() == Parent)
                return Entry.toLongLong();
    }
    return 0;
}

}

class TestServerProcess : public QObject
{
    Q_OBJECT
    QTemporaryDir Tmp;
    int ErrorsSeen = 0;
    int InfosSeen = 0;

    QStringList ErrorMessages() { return DrxTest::FreshTraceMessages(true, ErrorsSeen); }
    QStringList InfoMessages() { return DrxTest::FreshTraceMessages(false, InfosSeen); }

private slots:
    void initTestCase()
    {
        DrxTest::StartTracesInPlace();
        QFile Script(Tmp.filePath("not-executable.sh"));
        QVERIFY(Script.open(QIODevice::WriteOnly));
        Script.write("#!/bin/sh\necho hi\n");
        Script.close();
        QVERIFY(Script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ReadOther));
    }

    // The child reads the given bytes first and sees this process's end of
    // its input only when the runner closes it; with lines, its output and
    // error come as lines (a long one in pieces, the last one without its
    // break too) and nothing is kept.
    void inputAndLines()
    {
        CLASS_UTILS_SERVERPROCESS Runner(false, false);
        Runner.SetStandardInput("pass\n");
        Runner.SetLineOutput(true);
        QList<QPair<bool, QByteArray>> Lines;
        connect(&Runner, &CLASS_UTILS_SERVERPROCESS::SIGNAL_Line, &Runner, [&](bool IsError, QByteArray const &Line) {
            Lines.append({IsError, Line});
        });
        QSignalSpy Finished(&Runner, &CLASS_UTILS_SERVERPROCESS::SIGNAL_QvProcessHasFinished);
        // Reads its first line, says it, makes the file named by $1 once all
        // its output is written, then waits for the end of its input.
        QString const Written = Tmp.filePath("lines-written");
        Runner.ShellProcessStartDetached(
            "sh", {"-c",
                   "read first; echo \"got $first\"; echo oops >&2; printf 'a\\r\\nb'; head -c 5000 /dev/zero "
                   "| tr '\\0' x >&2; : > \"$1\"; cat >/dev/null; echo ended",
                   "sh", Written});
        QVERIFY(Runner.waitForStarted(Long));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Written), Long);
        QCOMPARE(Runner.state(), QProcess::Running);
        QVERIFY(Runner.ShellProcessStop(Long));
        QTRY_VERIFY_WITH_TIMEOUT(Finished.count() >= 1, Long);
        QList<QByteArray> Out;
        QList<QByteArray> Err;
        for (auto const &Line : Lines)
            (Line.first ? Err : Out).append(Line.second);
        QCOMPARE(Out.first(), QByteArray("got pass"));
        QCOMPARE(Out.at(1), QByteArray("a"));
        QCOMPARE(Err, (QList<QByteArray>{"oops", QByteArray(CLASS_UTILS_SERVERPROCESS::LineLimit, 'x'),
                                         QByteArray(5000 - CLASS_UTILS_SERVERPROCESS::LineLimit, 'x')}));
        QCOMPARE(Runner.GetLastShellReturn(), QString());
    }

    void chattyChildFinishes_data()
    {
        QTest::addColumn<bool>("wait");
        QTest::newRow("event loop") << false;
        QTest::newRow("waited") << true;
    }
    void chattyChildFinishes()
    {
        QFETCH(bool, wait);
        CLASS_UTILS_SERVERPROCESS Runner(false, false);
        QSignalSpy Finished(&Runner, &CLASS_UTILS_SERVERPROCESS::SIGNAL_QvProcessHasFinished);
        Runner.ShellProcessStartDetached(
            "sh", {"-c", "head -c 4000000 /dev/zero | tr '\\0' x; head -c 4000000 /dev/zero | tr '\\0' y >&2"});
        QVERIFY(Runner.waitForStarted(Long));
        if (wait)
            QVERIFY(Runner.waitForFinished(Long));
        QTRY_COMPARE_WITH_TIMEOUT(Finished.count(), 1, Long);
        QVERIFY(Runner.GetLastShellStatus());
        QCOMPARE(Runner.GetLastShellReturn().size(), 4000000);
        QVERIFY(!Runner.GetLastShellReturn().contains('y'));
    }

    void noZombieLeft_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<bool>("kill");
        QTest::newRow("exit 0") << QStringList{"sh", "-c", "exit 0"} << false;
        QTest::newRow("crashed") << QStringList{"sh", "-c", "kill -SEGV $$"} << false;
        QTest::newRow("killed") << QStringList{"sleep", "20"} << true;
    }
    void noZombieLeft()
    {
        QFETCH(QStringList, command);
        QFETCH(bool, kill);
        CLASS_UTILS_SERVERPROCESS Runner(false, false);
        QSignalSpy Finished(&Runner, &CLASS_UTILS_SERVERPROCESS::SIGNAL_QvProcessHasFinished);
        Runner.ShellProcessStartDetached(command.first(), command.mid(1));
        QVERIFY(Runner.waitForStarted(Long));
        qint64 const Pid = Runner.processId();
        QVERIFY(Pid > 0);
        if (kill)
            Runner.ShellProcessKill();
        QTRY_COMPARE_WITH_TIMEOUT(Finished.count(), 1, Long);
        QCOMPARE(Runner.processId(), 0);
        QVERIFY(Reaped(Pid));
        ErrorMessages();
    }

    void destructorKillsAndReaps()
    {
        qint64 Pid = 0;
        {
            CLASS_UTILS_SERVERPROCESS Runner(false, false);
            Runner.ShellProcessStartDetached("sleep", {"20"});
            QVERIFY(Runner.waitForStarted(Long));
            Pid = Runner.processId();
            QVERIFY(QFileInfo::exists(QString("/proc/%1").arg(Pid)));
        }
        QVERIFY(Pid > 0);
        QVERIFY(Reaped(Pid));
        QVERIFY(!QFileInfo::exists(QString("/proc/%1").arg(Pid)));
    }

    // QProcess's own children and ours end side by side: each runner reaps
    // only its own and reads the right exit code.
    void reapsOnlyItsOwnChild()
    {
        CLASS_UTILS_SERVERPROCESS Runner(false, false);
        QSignalSpy Finished(&Runner, &CLASS_UTILS_SERVERPROCESS::SIGNAL_QvProcessHasFinished);
        Runner.ShellProcessStartDetached("sh", {"-c", "sleep 0.3; exit 5"});
        QVERIFY(Runner.waitForStarted(Long));
        CLASS_UTILS_QVPROCESS Other(false, false);
        for (int N = 0; N < 3; ++N)
        {
            QVERIFY(!Other.ShellProcessStart("sh", {"-c", "exit 4"}, Long, Long));
            QCOMPARE(Other.GetLastShellExitCode(), 4);
        }
        CLASS_UTILS_QVPROCESS Detached(false, false);
        QSignalSpy OtherFinished(&Detached, &CLASS_UTILS_QVPROCESS::SIGNAL_QvProcessHasFinished);
        Detached.ShellProcessStartDetached("sh", {"-c", "sleep 0.3; exit 6"});
        QTRY_COMPARE_WITH_TIMEOUT(Finished.count(), 1, Long);
        QCOMPARE(Runner.GetLastShellExitCode(), 5);
        QTRY_COMPARE_WITH_TIMEOUT(OtherFinished.count(), 1, Long);
        QCOMPARE(Detached.GetLastShellExitCode(), 6);
        ErrorMessages();
    }

    // The child starts with an empty signal mask and every signal at its
    // default action, whatever this process blocks or ignores.
    void childSignalsAtDefault()
    {
        sigset_t Block;
        sigemptyset(&Block);
        sigaddset(&Block, SIGUSR1);
        sigset_t Saved;
        QCOMPARE(pthread_sigmask(SIG_BLOCK, &Block, &Saved), 0);
        struct sigaction Ignore = {};
        Ignore.sa_handler = SIG_IGN;
        struct sigaction OldPipe = {};
        struct sigaction OldUsr2 = {};
        sigaction(SIGPIPE, &Ignore, &OldPipe);
        sigaction(SIGUSR2, &Ignore, &OldUsr2);
        CLASS_UTILS_SERVERPROCESS Runner(false, false);
        QSignalSpy Finished(&Runner, &CLASS_UTILS_SERVERPROCESS::SIGNAL_QvProcessHasFinished);
        Runner.ShellProcessStartDetached("grep", {"-E", "^Sig(Blk|Ign)", "/proc/self/status"});
        sigaction(SIGPIPE, &OldPipe, nullptr);
        sigaction(SIGUSR2, &OldUsr2, nullptr);
        pthread_sigmask(SIG_SETMASK, &Saved, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(Finished.count(), 1, Long);
        QCOMPARE(Runner.GetLastShellReturn(), QString("SigBlk: 0000000000000000 SigIgn: 0000000000000000"));
    }

    // Extra entries reach the child in place of inherited ones of the same
    // names, the rest inherited; a runner without them passes the
    // environment as it stands.
    void extraEnvironment()
    {
        qputenv("DRX_TEST_REPLACED", "old");
        qputenv("DRX_TEST_KEPT", "kept");
        QString const Print = "printf '%s|%s|%s' \"$DRX_TEST_REPLACED\" \"$DRX_TEST_KEPT\" \"$DRX_TEST_ADDED\"";
        QStringList Got;
        for (bool Extra : {true, false})
        {
            CLASS_UTILS_SERVERPROCESS Runner(false, false);
            if (Extra)
                Runner.SetExtraEnvironment({"DRX_TEST_REPLACED=new", "DRX_TEST_ADDED=added", "NOT_AN_ENTRY"});
            QSignalSpy Finished(&Runner, &CLASS_UTILS_SERVERPROCESS::SIGNAL_QvProcessHasFinished);
            Runner.ShellProcessStartDetached("sh", {"-c", Print});
            QTRY_COMPARE_WITH_TIMEOUT(Finished.count(), 1, Long);
            Got << Runner.GetLastShellReturn();
        }
        qunsetenv("DRX_TEST_REPLACED");
        qunsetenv("DRX_TEST_KEPT");
        QCOMPARE(Got, QStringList({"new|kept|added", "old|kept|"}));
    }

    // With lines, standard input, output and error are pipes, the input one
    // held open by the runner until the child ends; no other descriptor of
    // ours reaches it.
    void standardChannelsArePipes()
    {
        CLASS_UTILS_SERVERPROCESS Runner(false, false);
        Runner.SetLineOutput(true);
        Runner.ShellProcessStartDetached("sleep", {"20"});
        QVERIFY(Runner.waitForStarted(Long));
        qint64 const Pid = Runner.processId();
        QString const Input = FdTarget(Pid, 0);
        QVERIFY2(Input.startsWith("pipe:["), qPrintable(Input));
        QVERIFY(FdTarget(Pid, 1).startsWith("pipe:["));
        QVERIFY(FdTarget(Pid, 2).startsWith("pipe:["));
        QVERIFY(FdTarget(Pid, 1) != FdTarget(Pid, 2));
        QStringList Held;
        for (QString const &Name : QDir("/proc/self/fd").entryList(QDir::System | QDir::NoDotAndDotDot))
            if (FdTarget(QCoreApplication::applicationPid(), Name.toInt()) == Input)
                Held << Name;
        QCOMPARE(Held.size(), 1);
        // Any further descriptor of the child came from this process's own
        // environment (the same file, inherited: not close-on-exec here),
        // not from the runner. Read once its exec has ended: until then it
        // still holds them all. Descriptors the program opens itself while
        // it starts (close-on-exec in the child) are not inherited ones.
        auto Foreign = [Pid]() {
            QStringList Found;
            qint64 const Self = QCoreApplication::applicationPid();
            for (QString const &Name :
                 QDir(QString("/proc/%1/fd").arg(Pid)).entryList(QDir::System | QDir::NoDotAndDotDot))
            {
                int const Fd = Name.toInt();
                QString const Target = FdTarget(Pid, Fd);
                // A descriptor the program's loader opened and closed while
                // it was listed (libraries, locale) is not an inherited one.
                bool Gone = false;
                if (Fd <= 2 || Target.isEmpty() || CloseOnExec(Pid, Fd, &Gone) || Gone)
                    continue;
                int const Flags = ::fcntl(Fd, F_GETFD);
                if (Flags < 0 || (Flags & FD_CLOEXEC) != 0 || FdTarget(Self, Fd) != Target)
                    Found << Name + " " + Target;
            }
            return Found;
        };
        QTRY_VERIFY_WITH_TIMEOUT(ReadComm(Pid) == "sleep", Long);
        // Waited for by hand: Qt's time-out hint would replace the list of what was found.
        QElapsedTimer Waited;
        Waited.start();
        QStringList Found = Foreign();
        while (!Found.isEmpty() && Waited.elapsed() < Long)
        {
            QTest::qWait(50);
            Found = Foreign();
        }
        QVERIFY2(Found.isEmpty(), qPrintable(Found.join(", ")));
        Runner.ShellProcessKill();
        QVERIFY(Runner.waitForFinished(Long));
        QCOMPARE(Runner.state(), QProcess::NotRunning);
        ErrorMessages();
    }

    void environmentAndFolderInherited()
    {
        QString const Before = QDir::currentPath();
        qputenv("DRX_SPAWN_MARK", "mark 1");
        QVERIFY(QDir::setCurrent(Tmp.path()));
        CLASS_UTILS_SERVERPROCESS Runner(false, false);
        QSignalSpy Finished(&Runner, &CLASS_UTILS_SERVERPROCESS::SIGNAL_QvProcessHasFinished);
        Runner.ShellProcessStartDetached("sh", {"-c", "pwd -P; echo \"$DRX_SPAWN_MARK\""});
        QDir::setCurrent(Before);
        qunsetenv("DRX_SPAWN_MARK");
        QTRY_COMPARE_WITH_TIMEOUT(Finished.count(), 1, Long);
        QCOMPARE(Runner.GetLastShellReturn(), QFileInfo(Tmp.path()).canonicalFilePath() + " mark 1");
    }

    // A stop sends SIGTERM and waits: the end it asked for is one info line,
    // never a crash; a child that outlives the wait is killed, with an error.
    void stopAsksTheChildToEnd_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("info");
        // Each script makes the file named by $1 once its handler is set.
        QTest::newRow("ends on SIGTERM with its own code")
            << "trap 'exit 3' TERM; : > \"$1\"; while :; do sleep 0.05; done" << true << QString()
            << "Process stopped :\"sh @\" (exit code 3)";
        QTest::newRow("ended by SIGTERM")
            << ": > \"$1\"; exec sleep 20" << true << QString() << "Process stopped :\"sh @\" (signal 15)";
        QTest::newRow("ignores SIGTERM") << "trap '' TERM; : > \"$1\"; exec sleep 20" << false
                                         << "Process did not stop within 300 ms and was killed :\"sh @\"" << QString();
    }
    void stopAsksTheChildToEnd()
    {
        QFETCH(QString, script);
        QFETCH(bool, stopped);
        QFETCH(QString, error);
        QFETCH(QString, info);
        QString const Mark = Tmp.filePath("stop-ready");
        QFile::remove(Mark);
        QStringList const Arguments{"-c", script, "sh", Mark};
        QString const Command = "sh " + Arguments.join(" ");
        CLASS_UTILS_SERVERPROCESS Runner(true, true);
        QSignalSpy Finished(&Runner, &CLASS_UTILS_SERVERPROCESS::SIGNAL_QvProcessHasFinished);
        Runner.ShellProcessStartDetached("sh", Arguments);
        QVERIFY(Runner.waitForStarted(Long));
        qint64 const Pid = Runner.processId();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Mark), Long);
        ErrorMessages();
        InfoMessages();
        QCOMPARE(Runner.ShellProcessStop(300), stopped);
        QCOMPARE(Finished.count(), 1);
        QVERIFY(Runner.GetProcessHasFinished());
        QCOMPARE(Runner.state(), QProcess::NotRunning);
        QCOMPARE(Runner.processId(), 0);
        QVERIFY(Reaped(Pid));
        // Each kind of line: the one expected, or none.
        for (auto const &[Lines, Expected] :
             {std::make_pair(ErrorMessages(), error), std::make_pair(InfoMessages(), info)})
        {
            QCOMPARE(Lines.size(), Expected.isEmpty() ? 0 : 1);
            if (!Expected.isEmpty())
                QVERIFY2(Lines.first().endsWith(QString(Expected).replace("sh @", Command)), qPrintable(Lines.first()));
        }
        // Nothing is delivered later.
        QCoreApplication::processEvents();
        QCOMPARE(Finished.count(), 1);
        QCOMPARE(ErrorMessages(), QStringList());
        // Idle: nothing to stop.
        QVERIFY(Runner.ShellProcessStop(300));
        QCOMPARE(Finished.count(), 1);
    }

    // The descriptors asked for reach the child at 3 and 4, open across its
    // exec; the child leads a process group of its own.
    // A parent killed between the fork and its go-ahead to the child: a
    // forked child waits for it for good, holding copies of every
    // descriptor; the runners' child goes with its parent.
    void childOfParentKilledWhileStartingGoes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("goes");
        QTest::newRow("runner's child") << "guarded" << true;
        QTest::newRow("unguarded subclass's child") << "unguarded" << false;
    }
    void childOfParentKilledWhileStartingGoes()
    {
        QFETCH(QString, mode);
        QFETCH(bool, goes);
        QProcess Victim;
        Victim.start(FORK_VICTIM_PATH, {mode});
        QVERIFY(Victim.waitForStarted(Long));
        QTRY_COMPARE_WITH_TIMEOUT(State(Victim.processId()), QByteArray("T"), Long);
        qint64 const Child = ChildOf(Victim.processId());
        QVERIFY(Child > 0);
        auto Cleanup = qScopeGuard([Child] { ::kill(pid_t(Child), SIGKILL); });
        QCOMPARE(ReadComm(Child), ReadComm(Victim.processId())); // not yet the program
        Victim.kill();
        QVERIFY(Victim.waitForFinished(Long));
        if (goes)
        {
            QTRY_VERIFY_WITH_TIMEOUT(Gone(Child), Long);
            return;
        }
        // Nothing can end it but a signal: its parent's signal was sent as
        // the parent ended.
        QVERIFY(!Gone(Child));
        QCOMPARE(ReadComm(Child), QString("drx_fork_victim"));
    }

    void inheritedDescriptorsAndGroup()
    {
        int First[2];
        int Second[2];
        QCOMPARE(::pipe2(First, O_CLOEXEC), 0);
        QCOMPARE(::pipe2(Second, O_CLOEXEC), 0);
        CLASS_UTILS_SERVERPROCESS Runner(false, false);
        Runner.SetInheritedDescriptors({Second[1], First[1]});
        Runner.ShellProcessStartDetached("sleep", {"20"});
        QVERIFY(Runner.waitForStarted(Long));
        qint64 const Pid = Runner.processId();
        QTRY_VERIFY_WITH_TIMEOUT(ReadComm(Pid) == "sleep", Long);
        qint64 const Self = QCoreApplication::applicationPid();
        QCOMPARE(FdTarget(Pid, 3), FdTarget(Self, Second[1]));
        QCOMPARE(FdTarget(Pid, 4), FdTarget(Self, First[1]));
        QVERIFY(!CloseOnExec(Pid, 3));
        QVERIFY(!CloseOnExec(Pid, 4));
        QCOMPARE(qint64(::getpgid(pid_t(Pid))), Pid);
        Runner.ShellProcessKill();
        QVERIFY(Runner.waitForFinished(Long));
        for (int Fd : {First[0], First[1], Second[0], Second[1]})
            ::close(Fd);
        ErrorMessages();
    }

    // A stop ends the child's whole group, whatever state it is in: what it
    // started too, a group stopped with SIGSTOP, a child deaf to SIGTERM
    // (killed at the bound).
    void stopEndsTheGroup_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("stopped");
        // Each script writes the id of the process it started to the file named by $1.
        QString const Start = "sleep 600 & echo $! > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"; wait";
        QTest::newRow("ends, leaving its own") << Start << false << true;
        QTest::newRow("stopped with SIGSTOP") << Start << true << true;
        QTest::newRow("deaf to SIGTERM") << "trap '' TERM; " + Start << false << false;
        QTest::newRow("deaf and stopped") << "trap '' TERM; " + Start << true << false;
    }
    void stopEndsTheGroup()
    {
        QFETCH(QString, script);
        QFETCH(bool, stop);
        QFETCH(bool, stopped);
        QString const Mark = Tmp.filePath("started-pid");
        QFile::remove(Mark);
        CLASS_UTILS_SERVERPROCESS Runner(false, false);
        Runner.ShellProcessStartDetached("sh", {"-c", script, "sh", Mark});
        QVERIFY(Runner.waitForStarted(Long));
        qint64 const Pid = Runner.processId();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Mark), Long);
        QFile File(Mark);
        QVERIFY(File.open(QIODevice::ReadOnly));
        qint64 const Started = File.readAll().trimmed().toLongLong();
        QVERIFY(Started > 0);
        auto const Cleanup = qScopeGuard([Started] { ::kill(pid_t(Started), SIGKILL); });
        if (stop)
            QCOMPARE(::kill(-pid_t(Pid), SIGSTOP), 0);
        QCOMPARE(Runner.ShellProcessStop(300), stopped);
        QCOMPARE(Runner.state(), QProcess::NotRunning);
        QVERIFY(Reaped(Pid));
        QTRY_VERIFY_WITH_TIMEOUT(Gone(Started), Long);
        ErrorMessages();
        InfoMessages();
    }

    // Once a stop returns, what the child started holds nothing: a process
    // killed tears its memory down before its descriptors close, and the
    // port it listens on is free only then (here 256 MiB to tear down).
    void stopReturnsOnceThePortsAreFree()
    {
        QString const Mark = Tmp.filePath("port");
        QFile::remove(Mark);
        QString const Holder = "import os, socket, sys, time\n"
                               "s = socket.socket()\n"
                               "s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
                               "s.bind(('127.0.0.1', 0))\n"
                               "s.listen()\n"
                               "memory = b'x' * (256 << 20)\n"
                               "open(sys.argv[1] + '.tmp', 'w').write(str(s.getsockname()[1]))\n"
                               "os.rename(sys.argv[1] + '.tmp', sys.argv[1])\n"
                               "time.sleep(600)\n";
        CLASS_UTILS_SERVERPROCESS Runner(false, false);
        Runner.ShellProcessStartDetached("sh", {"-c", "python3 -c \"$2\" \"$1\" & wait", "sh", Mark, Holder});
        QVERIFY(Runner.waitForStarted(Long));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Mark), Long);
        QFile File(Mark);
        QVERIFY(File.open(QIODevice::ReadOnly));
        quint16 const Port = quint16(File.readAll().toUInt());
        QVERIFY(Port > 0);
        QVERIFY(Runner.ShellProcessStop(Long));
        int const Probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int const On = 1;
        ::setsockopt(Probe, SOL_SOCKET, SO_REUSEADDR, &On, sizeof(On));
        sockaddr_in Address = {};
        Address.sin_family = AF_INET;
        Address.sin_port = htons(Port);
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool const Free =
            ::bind(Probe, reinterpret_cast<sockaddr *>(&Address), sizeof(Address)) == 0 && ::listen(Probe, 1) == 0;
        ::close(Probe);
        QVERIFY2(Free, qPrintable(QString("port %1 still listened on").arg(Port)));
        ErrorMessages();
        InfoMessages();
    }
};
DRX_TEST(TestServerProcess)

#include "tst_serverprocess.moc"
