/*
 * Runs real child processes through CLASS_UTILS_SPAWNPROCESS and checks what they leave, either
 * against CLASS_UTILS_QVPROCESS doing the same run or against fixed expectations. For the
 * comparison, both runners go through the same generic code, which records flags, signals, output
 * and trace lines into values that can be compared. The other tests look at the child from
 * outside, through /proc, waitpid and what it prints, to check descriptors, reaping, signal state,
 * environment and stopping. The two trace readers are shared by the tests, so lines a test does
 * not expect to hand on are taken, and dropped, before a new measurement starts.
 */
#include "drxtest.h"

#include "QT_UTILS/UTILS_QvProcess.h"
#include "process_traces.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>

namespace
{
// In milliseconds. The waits end as soon as their condition holds, so the size costs time only
// when something fails.
int const Long = 20000;

// The two runners spell their waits differently (waitForStarted, WaitForStarted). Overloads chosen
// by the runner's type let RunCase and the Sequence lambda be written once for both.
bool WaitStarted(CLASS_UTILS_QVPROCESS &Runner)
{
    return Runner.waitForStarted(Long);
}
bool WaitStarted(CLASS_UTILS_SPAWNPROCESS &Runner)
{
    return Runner.WaitForStarted(Long);
}
// As with WaitStarted, the result is handed on unchecked: a program that could not be started is
// waited for too, and there both runners must give the same answer, whichever it is.
bool WaitFinished(CLASS_UTILS_QVPROCESS &Runner)
{
    return Runner.waitForFinished(Long);
}
bool WaitFinished(CLASS_UTILS_SPAWNPROCESS &Runner)
{
    return Runner.WaitForFinished(Long);
}

// One row of sameOutcomeAsQProcess. It is filled by position from the fetched values, and the
// three flags have the same type, so changing their order here without changing the initializer
// would still compile and run other cases.
struct Case
{
    QString Program;
    QStringList Arguments;
    // Without it, a kill follows the start call directly, before RunCase has waited for any report
    // of the start.
    bool WaitStart;
    bool Kill;
    bool WaitFinish;
};

// What a detached run left: flags at each step, signals, traces.
struct Outcome
{
    // Read as soon as the start call returns, with no wait in between, so a runner that reports a
    // failed start inside the call differs here from one that reports it later.
    bool FinishedAfterStart = false;
    // Stays false when the case does not ask for the wait, as Waited does, so false means "not
    // asked" or "the wait failed". Both runners get the same case, so comparing the two values
    // still works.
    bool Started = false;
    bool FinishedAfterKill = false;
    bool Waited = false;
    bool Ended = false;
    int Signals = 0;
    QProcess::ProcessState State = QProcess::Running;
    bool HasFinished = false;
    QString Return;
    bool Status = false;
    int ExitCode = 0;
    QStringList Errors;
    QStringList Infos;
};

// Runs one case the way the web server manager drives its runner.
template <class RUNNER> Outcome RunCase(RUNNER &Runner, Case const &C, TraceReader &Errors, TraceReader &Infos)
{
    // Drops the lines of earlier runs, so that the lists taken at the end belong to this run
    // alone.
    Errors.Take();
    Infos.Take();
    Outcome O;
    // Attached before the start, because a signal emitted from within the start call would
    // otherwise be missed.
    QSignalSpy Spy(&Runner, &RUNNER::SIGNAL_QvProcessHasFinished);
    Runner.ShellProcessStartDetached(C.Program, C.Arguments);
    O.FinishedAfterStart = Runner.GetProcessHasFinished();
    if (C.WaitStart)
        O.Started = WaitStarted(Runner);
    if (C.Kill)
    {
        Runner.ShellProcessKill();
        // Shows whether the kill itself marks the run as finished or leaves that to the later
        // delivery of the end.
        O.FinishedAfterKill = Runner.GetProcessHasFinished();
    }
    if (C.WaitFinish)
        O.Waited = WaitFinished(Runner);
    // Runs the event loop until both the signal and the idle state are there, in whichever order
    // they come. A time-out gives false instead of ending the test here; the caller checks Ended.
    O.Ended = QTest::qWaitFor([&] { return Spy.count() > 0 && Runner.state() == QProcess::NotRunning; }, Long);
    // A few more turns of the event loop give a late second signal or trace the chance to appear.
    // If the end were reported twice, Signals would be 2 and the comparison with 1 would fail.
    for (int N = 0; N < 5; ++N)
        QCoreApplication::processEvents();
    O.Signals = Spy.count();
    O.State = Runner.state();
    O.HasFinished = Runner.GetProcessHasFinished();
    O.Return = Runner.GetLastShellReturn();
    O.Status = Runner.GetLastShellStatus();
    O.ExitCode = Runner.GetLastShellExitCode();
    O.Errors = Messages(Errors.Take());
    O.Infos = Messages(Infos.Take());
    return O;
}

// The target of /proc/<pid>/fd/<n> as the kernel gives it ("pipe:[123]").
QString FdTarget(qint64 Pid, int Fd)
{
    // Both ends of a pipe give the same text, in whichever process they are open, so equal results
    // tell that two descriptors belong to the same pipe.
    QByteArray const Path = QString("/proc/%1/fd/%2").arg(Pid).arg(Fd).toLocal8Bit();
    char Buffer[256];
    // readlink writes no terminating zero, so the returned size bounds the string. A closed
    // descriptor or an ended process gives -1 and so an empty string.
    ssize_t const Size = ::readlink(Path.constData(), Buffer, sizeof(Buffer) - 1);
    return Size > 0 ? QString::fromLocal8Bit(Buffer, int(Size)) : QString();
}

// Whether a process's descriptor is close-on-exec ("flags:" of its fdinfo,
// octal); Gone is set when it has been closed since it was listed.
bool CloseOnExec(qint64 Pid, int Fd, bool *Gone = nullptr)
{
    // False stands for both "open across exec" and "could not be read"; a caller that must tell
    // the two apart has to pass Gone.
    QFile File(QString("/proc/%1/fdinfo/%2").arg(Pid).arg(Fd));
    bool const Opened = File.open(QIODevice::ReadOnly);
    if (Gone != nullptr)
        *Gone = !Opened;
    if (!Opened)
        return false;
    // "flags:" is 6 characters long, so mid(6) leaves the number after it. With "flags: 02000001",
    // where O_CLOEXEC is octal 02000000, the bit is set and the result is true; with "flags: 01"
    // it is false.
    for (QByteArray const &Line : File.readAll().split('\n'))
        if (Line.startsWith("flags:"))
            return (Line.mid(6).trimmed().toUInt(nullptr, 8) & O_CLOEXEC) != 0;
    return false;
}

// The command name of a process ("" once it has gone).
QString ReadComm(qint64 Pid)
{
    // A forked child carries its parent's name until its exec, so seeing the program's name here
    // means that the exec has taken place.
    QFile File(QString("/proc/%1/comm").arg(Pid));
    return File.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(File.readAll()).trimmed() : QString();
}

// waitpid fails with ECHILD when this process has no such child left. It gives 0 for a child still
// running and the id for one that has ended but was not reaped. In that last case this call reaps
// it itself and returns false, so a second call would return true: ask once per child.
bool Reaped(qint64 Pid)
{
    int Status = 0;
    return ::waitpid(pid_t(Pid), &Status, WNOHANG) == -1 && errno == ECHILD;
}

// Ends the polling mode whatever a test does.
struct EndPolling
{
    // The mode is set through a static call, so it belongs to the class and not to one runner. The
    // destructor turns it off instead of restoring the former value, so these guards are not meant
    // to be nested.
    explicit EndPolling(bool Enable) { CLASS_UTILS_SPAWNPROCESS::SetEndPolling(Enable); }
    ~EndPolling() { CLASS_UTILS_SPAWNPROCESS::SetEndPolling(false); }
};
}

// Qt Test runs initTestCase first and cleanupTestCase last, and calls a slot with the suffix _data
// to fill the rows of the slot it is named after. Tmp is one folder for the whole run, so files
// made in it by one row are still there for the next.
class TestSpawnProcess : public QObject
{
    Q_OBJECT
    QTemporaryDir Tmp;
    // Both readers are owned here, made in initTestCase and deleted in cleanupTestCase. The tests
    // use them without a null check, which holds because Qt Test skips them when initTestCase
    // fails.
    TraceReader *Errors = nullptr;
    TraceReader *Infos = nullptr;

private slots:
    void initTestCase()
    {
        ProcessTraces::Start();
        Errors = new TraceReader(ProcessTraces::ErrorLink());
        Infos = new TraceReader(ProcessTraces::InfoLink());
        // The script is valid but has no execute bit at all, so starting it is refused for lack of
        // permission, even for root.
        QFile Script(Tmp.filePath("not-executable.sh"));
        QVERIFY(Script.open(QIODevice::WriteOnly));
        Script.write("#!/bin/sh\necho hi\n");
        Script.close();
        QVERIFY(Script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ReadOther));
    }
    void cleanupTestCase()
    {
        delete Errors;
        delete Infos;
    }

    void sameOutcomeAsQProcess_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("waitStart");
        QTest::addColumn<bool>("kill");
        QTest::addColumn<bool>("waitFinish");
        QTest::addColumn<bool>("poll");
        // The last three columns state what the reference must do. Without them, two runners that
        // were wrong in the same way would still agree.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("errors");
        QTest::addColumn<int>("infos");
        // About 3 MB go to the output and then 3 MB to the error channel, far more than a pipe
        // holds. The child gets to its last echo only if the runner drains both.
        QString const Chatty = "printf begin; head -c 3000000 /dev/zero | tr '\\0' ' '; "
                               "head -c 3000000 /dev/zero >&2; echo end";
        QString const Sh = "sh";
        // The rows above the "continue" run in both modes, those below it only unpolled: 5 rows
        // twice and 11 once make 21.
        for (bool Poll : {false, true})
        {
            char const *Mode = Poll ? ", polled" : "";
            // The mode becomes part of the name, "chatty" and "chatty, polled", so that each row
            // can be told apart and run by its name.
            auto Row = [&](char const *Name) -> QTestData & { return QTest::addRow("%s%s", Name, Mode); };
            // The values follow the order of the columns: wait for the start, no kill, no wait for
            // the end, then exit code 0, no error line and one info line. The blanks around and
            // inside the text make the two runners agree on how white space in the output is
            // treated.
            Row("exit 0 with output") << Sh << QStringList{"-c", "echo ' out  put '"} << true << false << false << Poll
                                      << 0 << 0 << 1;
            Row("exit 3 with output") << Sh << QStringList{"-c", "echo out; exit 3"} << true << false << false << Poll
                                      << 3 << 1 << 1;
            // $$ is the shell's own id, so it ends by a signal and not by an exit. Like the killed
            // rows, this gives code -1 and two error lines.
            Row("crashed by its own signal")
                << Sh << QStringList{"-c", "kill -KILL $$"} << true << false << false << Poll << -1 << 2 << 0;
            Row("killed by the runner, waited")
                << "sleep" << QStringList{"20"} << true << true << true << Poll << -1 << 2 << 0;
            Row("chatty") << Sh << QStringList{"-c", Chatty} << true << false << false << Poll << 0 << 0 << 1;
            if (Poll)
                continue;
            Row("exit 0 without output") << Sh << QStringList{"-c", ":"} << true << false << false << Poll << 0 << 0
                                         << 0;
            Row("exit 0, waited") << Sh << QStringList{"-c", "echo x"} << true << false << true << Poll << 0 << 0 << 1;
            Row("exit 2 without output, not started first")
                << Sh << QStringList{"-c", "exit 2"} << false << false << false << Poll << 2 << 1 << 0;
            Row("killed by the runner") << "sleep" << QStringList{"20"} << true << true << false << Poll << -1 << 2
                                        << 0;
            Row("killed before its start was reported")
                << "sleep" << QStringList{"20"} << false << true << false << Poll << -1 << 2 << 0;
            // In this row and those below it the program cannot be started, which gives code 3 and
            // one error line. A child that exits with 3 gives the same code, so the code alone
            // does not tell the two apart.
            Row("missing program") << "/nonexistent/prog" << QStringList{"-x"} << true << false << false << Poll << 3
                                   << 1 << 0;
            Row("missing program, not started first")
                << "/nonexistent/prog" << QStringList{"-x"} << false << false << false << Poll << 3 << 1 << 0;
            Row("missing program, waited")
                << "/nonexistent/prog" << QStringList{"-x"} << false << false << true << Poll << 3 << 1 << 0;
            // The name has no slash, so it is looked for along PATH, unlike the paths of the other
            // failing rows.
            Row("not on the path") << "drx-no-such-program" << QStringList{} << true << false << false << Poll << 3 << 1
                                   << 0;
            Row("not executable") << Tmp.filePath("not-executable.sh") << QStringList{"a b"} << true << false << false
                                  << Poll << 3 << 1 << 0;
            Row("no program") << QString() << QStringList{} << true << false << false << Poll << 3 << 1 << 0;
        }
    }
    void sameOutcomeAsQProcess()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(bool, waitStart);
        QFETCH(bool, kill);
        QFETCH(bool, waitFinish);
        QFETCH(bool, poll);
        QFETCH(int, code);
        QFETCH(int, errors);
        QFETCH(int, infos);
        Case const C{program, arguments, waitStart, kill, waitFinish};

        CLASS_UTILS_QVPROCESS Reference(true, true);
        Outcome const Want = RunCase(Reference, C, *Errors, *Infos);
        // Declared before the runner, so the mode is on when the runner is made and goes off only
        // after the runner has been destroyed. The reference has finished its run by then.
        EndPolling Polling(poll);
        CLASS_UTILS_SPAWNPROCESS Runner(true, true);
        Outcome const Got = RunCase(Runner, C, *Errors, *Infos);

        // Checked before the fields, so that a run that timed out is reported as such and not as a
        // difference in its output or traces.
        QVERIFY(Want.Ended);
        QVERIFY(Got.Ended);
        QCOMPARE(Got.Errors, Want.Errors);
        QCOMPARE(Got.Infos, Want.Infos);
        QCOMPARE(Got.FinishedAfterStart, Want.FinishedAfterStart);
        QCOMPARE(Got.Started, Want.Started);
        QCOMPARE(Got.FinishedAfterKill, Want.FinishedAfterKill);
        QCOMPARE(Got.Waited, Want.Waited);
        QCOMPARE(Got.Signals, Want.Signals);
        QCOMPARE(Got.State, Want.State);
        QCOMPARE(Got.HasFinished, Want.HasFinished);
        QCOMPARE(Got.Return, Want.Return);
        QCOMPARE(Got.Status, Want.Status);
        QCOMPARE(Got.ExitCode, Want.ExitCode);

        // The reference itself behaves as this case expects.
        QCOMPARE(Want.Signals, 1);
        QCOMPARE(Want.State, QProcess::NotRunning);
        QVERIFY(Want.HasFinished);
        QCOMPARE(Want.ExitCode, code);
        QCOMPARE(Want.Errors.size(), errors);
        QCOMPARE(Want.Infos.size(), infos);
        // The lists were found equal above, so this also binds the spawning runner to write its
        // errors under the same source name.
        for (QString const &Line : Want.Errors)
            QVERIFY2(Line.startsWith("MODULES/QT_UTILS/UTILS_QvProcess "), qPrintable(Line));
    }

    // A run asked for while one is going is refused; a killed child whose end
    // is not delivered yet is reaped by the next run.
    void refusedAndRestartedRunsAsQProcess()
    {
        auto Sequence = [this](auto &Runner) {
            QStringList Lines;
            // Runner is a reference, and "::" cannot follow a reference type, so the reference is
            // removed before the signal is named.
            QSignalSpy Spy(&Runner, &std::remove_reference_t<decltype(Runner)>::SIGNAL_QvProcessHasFinished);
            Errors->Take();
            Infos->Take();
            Runner.ShellProcessStartDetached("sleep", {"20"});
            WaitStarted(Runner);
            Runner.ShellProcessStartDetached("sh", {"-c", "echo refused"});
            // Taken straight after the call, so the refusal has to be traced by the call itself
            // and not by a later event.
            Lines << Messages(Errors->Take());
            Runner.ShellProcessKill();
            // No event is processed between the kill and this start, so the runner has to deal
            // with the killed child inside the call.
            Runner.ShellProcessStartDetached("sh", {"-c", "echo again"});
            Lines << QString("finished %1 signals %2").arg(Runner.GetProcessHasFinished()).arg(Spy.count());
            Lines << Messages(Errors->Take());
            // Two signals are expected, one for the killed run and one for "again"; the refused
            // run gives none.
            bool const Ended = QTest::qWaitFor([&] { return Spy.count() == 2; }, Long);
            Lines << QString("ended %1 return %2 code %3")
                         .arg(Ended)
                         .arg(Runner.GetLastShellReturn())
                         .arg(Runner.GetLastShellExitCode());
            Lines << Messages(Errors->Take()) << Messages(Infos->Take());
            return Lines;
        };
        CLASS_UTILS_QVPROCESS Reference(true, true);
        QStringList const Want = Sequence(Reference);
        CLASS_UTILS_SPAWNPROCESS Runner(true, true);
        QStringList const Got = Sequence(Runner);
        QCOMPARE(Got, Want);
        // The six lines are the refusal at 0, the flags after the restart at 1, the two error
        // lines of the killed child at 2 and 3, the outcome at 4 and the info line at 5. The last
        // take of errors must therefore add nothing, or the indexes would shift.
        QVERIFY2(Want.size() == 6 && Want.at(0).endsWith(" Process not finished") &&
                     Want.at(4) == "ended 1 return again code 0" && Want.at(5) == "Process return = again",
                 qPrintable(Want.join('\n')));
    }

    // The child reads the given bytes first and sees this process's end of
    // its input only when the runner closes it; with lines, its output and
    // error come as lines (a long one in pieces, the last one without its
    // break too) and nothing is kept.
    void inputAndLines()
    {
        CLASS_UTILS_SPAWNPROCESS Runner(false, false);
        // Gives the child's "read first" its line. The input stays open behind it, which the later
        // "cat" depends on to keep the child alive.
        Runner.SetStandardInput("pass\n");
        Runner.SetLineOutput(true);
        QList<QPair<bool, QByteArray>> Lines;
        connect(&Runner, &CLASS_UTILS_SPAWNPROCESS::SIGNAL_Line, &Runner, [&](bool IsError, QByteArray const &Line) {
            Lines.append({IsError, Line});
        });
        QSignalSpy Finished(&Runner, &CLASS_UTILS_SPAWNPROCESS::SIGNAL_QvProcessHasFinished);
        // Reads its first line, says it, then waits for the end of its input.
        Runner.ShellProcessStartDetached(
            "sh", {"-c", "read first; echo \"got $first\"; echo oops >&2; printf 'a\\r\\nb'; head -c 5000 /dev/zero "
                         "| tr '\\0' x >&2; cat >/dev/null; echo ended"});
        QVERIFY(Runner.WaitForStarted(Long));
        // The child writes this line after "got pass", and "b" follows it without a break, so "a"
        // is the last complete output line to wait for.
        QTRY_VERIFY_WITH_TIMEOUT(Lines.contains({false, "a"}), Long);
        // "cat" ends at the end of its input, so a runner that closed the input after writing the
        // given bytes would let the child finish.
        QCOMPARE(Runner.state(), QProcess::Running);
        QVERIFY(Runner.ShellProcessStop(Long));
        QTRY_VERIFY_WITH_TIMEOUT(Finished.count() >= 1, Long);
        QList<QByteArray> Out;
        QList<QByteArray> Err;
        for (auto const &Line : Lines)
            (Line.first ? Err : Out).append(Line.second);
        QCOMPARE(Out.first(), QByteArray("got pass"));
        // The child wrote "a" followed by a carriage return and a line feed; both belong to the
        // break and neither reaches the receiver.
        QCOMPARE(Out.at(1), QByteArray("a"));
        // The 5000 x must fall into exactly two pieces, which holds for a LineLimit from 2500 to
        // 4999. A change of the limit beyond that needs another length in the script and here.
        QCOMPARE(Err, (QList<QByteArray>{"oops", QByteArray(CLASS_UTILS_SPAWNPROCESS::LineLimit, 'x'),
                                         QByteArray(5000 - CLASS_UTILS_SPAWNPROCESS::LineLimit, 'x')}));
        QCOMPARE(Runner.GetLastShellReturn(), QString());
    }

    void chattyChildFinishes_data()
    {
        // The end of the child can be noticed by the event loop or inside the blocking wait; both
        // ways must read all the output and signal once.
        QTest::addColumn<bool>("wait");
        QTest::newRow("event loop") << false;
        QTest::newRow("waited") << true;
    }
    void chattyChildFinishes()
    {
        QFETCH(bool, wait);
        CLASS_UTILS_SPAWNPROCESS Runner(false, false);
        QSignalSpy Finished(&Runner, &CLASS_UTILS_SPAWNPROCESS::SIGNAL_QvProcessHasFinished);
        // The child fills its output first and its error channel second, each with far more than a
        // pipe holds, so it blocks for good if either is not drained.
        Runner.ShellProcessStartDetached(
            "sh", {"-c", "head -c 4000000 /dev/zero | tr '\\0' x; head -c 4000000 /dev/zero | tr '\\0' y >&2"});
        QVERIFY(Runner.WaitForStarted(Long));
        if (wait)
            QVERIFY(Runner.WaitForFinished(Long));
        QTRY_COMPARE_WITH_TIMEOUT(Finished.count(), 1, Long);
        QVERIFY(Runner.GetLastShellStatus());
        // The exact size shows that what was still in the pipe when the child ended was read too.
        // The check for y shows that the error channel is kept out of the returned text.
        QCOMPARE(Runner.GetLastShellReturn().size(), 4000000);
        QVERIFY(!Runner.GetLastShellReturn().contains('y'));
    }

    void noZombieLeft_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<bool>("kill");
        QTest::addColumn<bool>("poll");
        for (bool Poll : {false, true})
        {
            char const *Mode = Poll ? ", polled" : "";
            QTest::addRow("exit 0%s", Mode) << QStringList{"sh", "-c", "exit 0"} << false << Poll;
            QTest::addRow("crashed%s", Mode) << QStringList{"sh", "-c", "kill -SEGV $$"} << false << Poll;
            QTest::addRow("killed%s", Mode) << QStringList{"sleep", "20"} << true << Poll;
        }
    }
    void noZombieLeft()
    {
        QFETCH(QStringList, command);
        QFETCH(bool, kill);
        QFETCH(bool, poll);
        EndPolling Polling(poll);
        CLASS_UTILS_SPAWNPROCESS Runner(false, false);
        QSignalSpy Finished(&Runner, &CLASS_UTILS_SPAWNPROCESS::SIGNAL_QvProcessHasFinished);
        Runner.ShellProcessStartDetached(command.first(), command.mid(1));
        QVERIFY(Runner.WaitForStarted(Long));
        // The id has to be read before the event loop runs: once the end is delivered it is
        // expected to be 0. This holds even for "exit 0", where the child may already have ended.
        qint64 const Pid = Runner.processId();
        QVERIFY(Pid > 0);
        if (kill)
            Runner.ShellProcessKill();
        QTRY_COMPARE_WITH_TIMEOUT(Finished.count(), 1, Long);
        QCOMPARE(Runner.processId(), 0);
        // Asked after the signal, so a runner that reported the end but left the child unreaped
        // would be caught here.
        QVERIFY(Reaped(Pid));
        // The crashed and killed rows leave error lines, which are dropped here so that they do
        // not reach a later test.
        Errors->Take();
    }

    void destructorKillsAndReaps()
    {
        // Outside the block, because the id is needed after the runner has been destroyed.
        qint64 Pid = 0;
        {
            CLASS_UTILS_SPAWNPROCESS Runner(false, false);
            Runner.ShellProcessStartDetached("sleep", {"20"});
            QVERIFY(Runner.WaitForStarted(Long));
            Pid = Runner.processId();
            QVERIFY(QFileInfo::exists(QString("/proc/%1").arg(Pid)));
        }
        QVERIFY(Pid > 0);
        // Asked without any wait, so the destructor must have killed and reaped the child before
        // returning. A child that was killed but not reaped would also keep its /proc entry.
        QVERIFY(Reaped(Pid));
        QVERIFY(!QFileInfo::exists(QString("/proc/%1").arg(Pid)));
    }

    // QProcess's own children and ours end side by side: each runner reaps
    // only its own and reads the right exit code.
    void reapsOnlyItsOwnChild()
    {
        CLASS_UTILS_SPAWNPROCESS Runner(false, false);
        QSignalSpy Finished(&Runner, &CLASS_UTILS_SPAWNPROCESS::SIGNAL_QvProcessHasFinished);
        Runner.ShellProcessStartDetached("sh", {"-c", "sleep 0.3; exit 5"});
        QVERIFY(Runner.WaitForStarted(Long));
        CLASS_UTILS_QVPROCESS Other(false, false);
        // These short runs fit into the 0.3 s that the first child sleeps, or overlap its end. If
        // either runner waited for any child instead of its own, an exit code would be lost or
        // land with the wrong runner.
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
        Errors->Take();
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
        // A blocked signal and an ignored one both survive an exec, while a handler does not, so
        // these are the settings a child would inherit unless the runner resets them.
        sigaction(SIGPIPE, &Ignore, &OldPipe);
        sigaction(SIGUSR2, &Ignore, &OldUsr2);
        CLASS_UTILS_SPAWNPROCESS Runner(false, false);
        QSignalSpy Finished(&Runner, &CLASS_UTILS_SPAWNPROCESS::SIGNAL_QvProcessHasFinished);
        Runner.ShellProcessStartDetached("grep", {"-E", "^Sig(Blk|Ign)", "/proc/self/status"});
        // Restored before the first check that can end the test, so a failure does not leave this
        // process with changed signals. The child is not affected, since it takes its signal state
        // when it is created.
        sigaction(SIGPIPE, &OldPipe, nullptr);
        sigaction(SIGUSR2, &OldUsr2, nullptr);
        pthread_sigmask(SIG_SETMASK, &Saved, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(Finished.count(), 1, Long);
        // grep prints its own status, so these are the masks it was started with. The tabs and the
        // line break of the two lines come back as single blanks.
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
        // Both runs see the same inherited variables, so the second also shows that the entries
        // given to the first runner did not stay in this process's environment.
        for (bool Extra : {true, false})
        {
            CLASS_UTILS_SPAWNPROCESS Runner(false, false);
            if (Extra)
                Runner.SetExtraEnvironment({"DRX_TEST_REPLACED=new", "DRX_TEST_ADDED=added", "NOT_AN_ENTRY"});
            QSignalSpy Finished(&Runner, &CLASS_UTILS_SPAWNPROCESS::SIGNAL_QvProcessHasFinished);
            Runner.ShellProcessStartDetached("sh", {"-c", Print});
            QTRY_COMPARE_WITH_TIMEOUT(Finished.count(), 1, Long);
            Got << Runner.GetLastShellReturn();
        }
        // Removed before the comparison, which leaves the function when it fails.
        qunsetenv("DRX_TEST_REPLACED");
        qunsetenv("DRX_TEST_KEPT");
        // With the extra entries the first value is replaced, the second inherited and the third
        // added. Without them the first is the inherited "old" and the third is empty, which
        // leaves the trailing bar. The entry without "=" must not disturb the others.
        QCOMPARE(Got, QStringList({"new|kept|added", "old|kept|"}));
    }

    // Standard input, output and error are pipes, the input one held open by
    // the runner until the child ends; no other descriptor of ours reaches it.
    void standardChannelsArePipes()
    {
        CLASS_UTILS_SPAWNPROCESS Runner(false, false);
        Runner.ShellProcessStartDetached("sleep", {"20"});
        QVERIFY(Runner.WaitForStarted(Long));
        qint64 const Pid = Runner.processId();
        QString const Input = FdTarget(Pid, 0);
        QVERIFY2(Input.startsWith("pipe:["), qPrintable(Input));
        QVERIFY(FdTarget(Pid, 1).startsWith("pipe:["));
        QVERIFY(FdTarget(Pid, 2).startsWith("pipe:["));
        QVERIFY(FdTarget(Pid, 1) != FdTarget(Pid, 2));
        // Lists this process's descriptors on the pipe that is the child's input. Exactly one is
        // expected, the writing end; if the reading end had been left open here as well, there
        // would be two.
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
                // The order matters: CloseOnExec sets Gone, which is read after it. The result of
                // CloseOnExec is false for a closed descriptor too, so Gone has to be asked
                // separately.
                if (Fd <= 2 || Target.isEmpty() || CloseOnExec(Pid, Fd, &Gone) || Gone)
                    continue;
                // An inherited descriptor keeps its number, so the same number is looked up here.
                // If 7 is the same pipe in both processes and not close-on-exec here, it is
                // accepted. If it is close-on-exec here, closed, or another file, it should not be
                // in the child and is listed.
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
        // What the program opens while starting goes away by itself, so the list is taken again
        // until it is empty. What is left when the time is up is named in the failure.
        while (!Found.isEmpty() && Waited.elapsed() < Long)
        {
            QTest::qWait(50);
            Found = Foreign();
        }
        QVERIFY2(Found.isEmpty(), qPrintable(Found.join(", ")));
        Runner.ShellProcessKill();
        QVERIFY(Runner.WaitForFinished(Long));
        QCOMPARE(Runner.state(), QProcess::NotRunning);
        Errors->Take();
    }

    void environmentAndFolderInherited()
    {
        QString const Before = QDir::currentPath();
        qputenv("DRX_SPAWN_MARK", "mark 1");
        QVERIFY(QDir::setCurrent(Tmp.path()));
        CLASS_UTILS_SPAWNPROCESS Runner(false, false);
        QSignalSpy Finished(&Runner, &CLASS_UTILS_SPAWNPROCESS::SIGNAL_QvProcessHasFinished);
        Runner.ShellProcessStartDetached("sh", {"-c", "pwd -P; echo \"$DRX_SPAWN_MARK\""});
        // Both are put back before the child's output is waited for, so the child must have
        // received its folder and environment by the time the start call returns.
        QDir::setCurrent(Before);
        qunsetenv("DRX_SPAWN_MARK");
        QTRY_COMPARE_WITH_TIMEOUT(Finished.count(), 1, Long);
        // "pwd -P" prints the path with symbolic links resolved, hence the canonical path of the
        // temporary folder. The break between the two lines comes back as a blank.
        QCOMPARE(Runner.GetLastShellReturn(), QFileInfo(Tmp.path()).canonicalFilePath() + " mark 1");
    }

    // A stop sends SIGTERM and waits: the end it asked for is one info line,
    // never a crash; a child that outlives the wait is killed, with an error.
    void stopAsksTheChildToEnd_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("stopped");
        // The end of the one line expected of each kind, or empty for none; "sh @" stands for the
        // whole command line and is replaced in the test.
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("info");
        // Each script makes the file named by $1 once its handler is set.
        QTest::newRow("ends on SIGTERM with its own code")
            << "trap 'exit 3' TERM; : > \"$1\"; while :; do sleep 0.05; done" << true << QString()
            << "Process stopped :\"sh @\" (exit code 3)";
        // "exec" puts sleep in the shell's place, so the signal reaches sleep itself, which has no
        // handler and ends by signal 15.
        QTest::newRow("ended by SIGTERM")
            << ": > \"$1\"; exec sleep 20" << true << QString() << "Process stopped :\"sh @\" (signal 15)";
        // An ignored signal stays ignored across the exec, so sleep does not react either. The 300
        // ms run out, the child is killed and the stop returns false.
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
        // The rows share one file name, so a mark left by the row before would let the stop come
        // before this script has set its handler.
        QFile::remove(Mark);
        QStringList const Arguments{"-c", script, "sh", Mark};
        QString const Command = "sh " + Arguments.join(" ");
        CLASS_UTILS_SPAWNPROCESS Runner(true, true);
        QSignalSpy Finished(&Runner, &CLASS_UTILS_SPAWNPROCESS::SIGNAL_QvProcessHasFinished);
        Runner.ShellProcessStartDetached("sh", Arguments);
        QVERIFY(Runner.WaitForStarted(Long));
        qint64 const Pid = Runner.processId();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Mark), Long);
        // Drops anything traced so far, so that the counts below cover the stop alone.
        Errors->Take();
        Infos->Take();
        QCOMPARE(Runner.ShellProcessStop(300), stopped);
        // Not waited for: the signal must have been emitted by the time the stop returns.
        QCOMPARE(Finished.count(), 1);
        QVERIFY(Runner.GetProcessHasFinished());
        QCOMPARE(Runner.state(), QProcess::NotRunning);
        QCOMPARE(Runner.processId(), 0);
        QVERIFY(Reaped(Pid));
        // Each kind of line: the one expected, or none.
        for (auto const &[Lines, Expected] :
             {std::make_pair(Messages(Errors->Take()), error), std::make_pair(Messages(Infos->Take()), info)})
        {
            QCOMPARE(Lines.size(), Expected.isEmpty() ? 0 : 1);
            // Only the end is compared, as the trace puts more in front of it. For the first row
            // it reads: Process stopped :"sh -c ..." (exit code 3), with the script and the mark's
            // path in place of the dots.
            if (!Expected.isEmpty())
                QVERIFY2(Lines.first().endsWith(QString(Expected).replace("sh @", Command)), qPrintable(Lines.first()));
        }
        // Nothing is delivered later.
        QCoreApplication::processEvents();
        QCOMPARE(Finished.count(), 1);
        QCOMPARE(Messages(Errors->Take()), QStringList());
        // Idle: nothing to stop.
        QVERIFY(Runner.ShellProcessStop(300));
        // A stop with no child running succeeds and must not report the earlier end a second time.
        QCOMPARE(Finished.count(), 1);
    }
};
// The .moc file is included below because a class with Q_OBJECT declared in a .cpp needs its
// generated code in the same translation unit.
DRX_TEST(TestSpawnProcess)

#include "tst_spawnprocess.moc"
