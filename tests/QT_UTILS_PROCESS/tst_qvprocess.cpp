/*
 * Runs real shell commands through CLASS_UTILS_QVPROCESS and checks the returned status, exit
 * code, output and the traces written. Synchronous runs give their result on return; detached ones
 * report through a signal or are killed. Traces are started once in initTestCase, and two counters
 * remember how much of them has been read, so each check sees only messages written since the
 * previous read. init() empties both before a test. The commands need a Unix shell and its usual
 * tools, and one check reads /proc.
 */
#include "drxtest.h"
#include "drxtraces.h"

#include "QT_UTILS/UTILS_QvProcess.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace
{
// Text a trace message starts with, up to the method name; the trailing space is part of it.
QString const Source = "MODULES/QT_UTILS/UTILS_QvProcess ";
}

class TestQvProcess : public QObject
{
    Q_OBJECT
    int ErrorsSeen = 0;
    // Carried from one read to the next, and across tests, as the traces go on growing for the
    // whole class.
    int InfosSeen = 0;

    // A read uses the messages up: a second call returns only newer ones, so keep the list in a
    // variable when it is checked more than once.
    QStringList ErrorMessages() { return DrxTest::FreshTraceMessages(true, ErrorsSeen); }
    QStringList InfoMessages() { return DrxTest::FreshTraceMessages(false, InfosSeen); }

private slots:
    void initTestCase() { DrxTest::StartTracesInPlace(); }
    void init()
    {
        ErrorMessages();
        InfoMessages();
    }

    void synchronousRun_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("output");
        // The shell's printf turns \n and \t into a line break and a tab; the stored output has
        // its ends trimmed and each run of white space made one space.
        QTest::newRow("simplified output") << "sh -c \"printf '  a  b\\n\\tc  '\"" << true << 0 << "a b c";
        // A program that ran normally but ended with a nonzero code counts as a failed run.
        QTest::newRow("exit 2") << "sh -c \"exit 2\"" << false << 2 << "";
        QTest::newRow("blank output") << "sh -c \"printf '   \\n '\"" << true << 0 << "";
        QTest::newRow("stderr not kept") << "sh -c \"echo err >&2\"" << true << 0 << "";
        QTest::newRow("no time limit") << "true" << true << 0 << "";
    }
    void synchronousRun()
    {
        QFETCH(QString, line);
        QFETCH(bool, result);
        QFETCH(int, code);
        QFETCH(QString, output);
        CLASS_UTILS_QVPROCESS Runner(false, false);
        // -1 stands for "no exit code" until a run has ended, so it cannot be taken for a success.
        QCOMPARE(Runner.GetLastShellExitCode(), -1);
        // 0xFFFFFFFF has the bits of -1, which QProcess waits take as no time limit.
        QCOMPARE(Runner.ShellProcessStart(line, 0xFFFFFFFFu, 0xFFFFFFFFu), result);
        QCOMPARE(Runner.GetLastShellStatus(), result);
        QCOMPARE(Runner.GetLastShellExitCode(), code);
        QCOMPARE(Runner.GetLastShellReturn(), output);
        QVERIFY(Runner.GetProcessHasFinished());
        // With both log switches off even the "exit 2" row must leave no trace.
        QCOMPARE(ErrorMessages(), QStringList());
        QCOMPARE(InfoMessages(), QStringList());
    }

    void logSwitches()
    {
        CLASS_UTILS_QVPROCESS Runner(true, true);
        QVERIFY(!Runner.ShellProcessStart("sh -c \"echo ' out  put '; exit 2\"", 30000, 30000));
        QStringList const Failed = ErrorMessages();
        QCOMPARE(Failed.size(), 1);
        // The trace shows program and arguments after splitting, so the outer quotes are gone,
        // then the exit code in brackets and the simplified output. The line number is matched as
        // digits so that edits to the runner do not break this test.
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(Source) + "ShellProcessFinished\\(\\) Line \\d+ " +
                                    QRegularExpression::escape("Process failed : sh -c echo ' out  put '; exit 2(2).  "
                                                               "Program output: out put") +
                                    "$")
                     .match(Failed.first())
                     .hasMatch(),
                 qPrintable(Failed.first()));
        QCOMPARE(InfoMessages(), QStringList{"Process return = out put"});

        QVERIFY(!Runner.ShellProcessStart("sh -c \"exit 3\"", 30000, 30000));
        QStringList const Quiet = ErrorMessages();
        QCOMPARE(Quiet.size(), 1);
        // Without output the message stops after the code, and no info trace is written.
        QVERIFY2(Quiet.first().endsWith("Process failed : sh -c exit 3(3). "), qPrintable(Quiet.first()));
        QCOMPARE(InfoMessages(), QStringList());

        // The switches can change between runs; they affect the traces only, and the output is
        // still stored.
        Runner.EnableErrorOnExitCodeLog(false);
        Runner.EnableCommandReturnLog(false);
        QVERIFY(!Runner.ShellProcessStart("sh -c \"echo x; exit 2\"", 30000, 30000));
        QCOMPARE(Runner.GetLastShellReturn(), QString("x"));
        QCOMPARE(ErrorMessages(), QStringList());
        QCOMPARE(InfoMessages(), QStringList());
    }

    void missingProgram()
    {
        CLASS_UTILS_QVPROCESS Runner(false, false);
        QVERIFY(!Runner.ShellProcessStart("/nonexistent/prog -x", 30000, 30000));
        // No program ran, so this code comes from the runner itself. Two traces are expected,
        // first from the error handler, then from the start call.
        QCOMPARE(Runner.GetLastShellExitCode(), 3);
        QVERIFY(!Runner.GetLastShellStatus());
        QStringList const Lines = ErrorMessages();
        QCOMPARE(Lines.size(), 2);
        QVERIFY2(Lines.at(0).contains("ShellProcessError() Line ") &&
                     Lines.at(0).endsWith("Process failed to start :\"/nonexistent/prog -x\""),
                 qPrintable(Lines.at(0)));
        QVERIFY2(Lines.at(1).contains("ShellProcessStart() Line ") &&
                     Lines.at(1).contains("Cannot start ShellCommand \"/nonexistent/prog -x\": "),
                 qPrintable(Lines.at(1)));
    }

    void timedOutChildIsKilledAndRunnerStaysUsable()
    {
        CLASS_UTILS_QVPROCESS Runner(false, true);
        QElapsedTimer Clock;
        Clock.start();
        // The last argument is the limit that expires, after 300 ms. exec replaces the shell by
        // sleep, so the kill hits the sleeping process itself and leaves no grandchild holding the
        // output pipe.
        QVERIFY(!Runner.ShellProcessStart("sh -c \"echo early; exec sleep 20\"", 30000, 300));
        QVERIFY(Clock.elapsed() < 10000);
        // The child is already gone when the call returns, and the kill adds no crash trace to the
        // timeout message.
        QCOMPARE(Runner.state(), QProcess::NotRunning);
        QVERIFY(Runner.GetProcessHasFinished());
        QVERIFY(!Runner.GetLastShellStatus());
        QStringList const Lines = ErrorMessages();
        QCOMPARE(Lines.size(), 1);
        QVERIFY2(Lines.first().endsWith("Timeout for ShellCommand \"sh -c \"echo early; exec sleep 20\""),
                 qPrintable(Lines.first()));

        QVERIFY(Runner.ShellProcessStart("sh -c \"echo next\"", 30000, 30000));
        QCOMPARE(Runner.GetLastShellReturn(), QString("next"));
        QCOMPARE(Runner.GetLastShellExitCode(), 0);
    }

    void crashGivesThreeTraces()
    {
        CLASS_UTILS_QVPROCESS Runner(false, false);
        // $$ is the shell's own process id. Death by a signal yields no exit code, so -1 is
        // reported.
        QVERIFY(!Runner.ShellProcessStart("sh -c \"kill -KILL $$\"", 30000, 30000));
        QCOMPARE(Runner.GetLastShellExitCode(), -1);
        QStringList const Lines = ErrorMessages();
        QCOMPARE(Lines.size(), 3);
        QVERIFY2(Lines.at(0).contains("ShellProcessError() Line ") &&
                     Lines.at(0).contains("Process crashed :\"sh -c kill -KILL $$\" ("),
                 qPrintable(Lines.at(0)));
        QVERIFY2(Lines.at(1).contains("ShellProcessFinished() Line ") &&
                     Lines.at(1).contains("Process crashed :\"sh -c kill -KILL $$\" ("),
                 qPrintable(Lines.at(1)));
        QVERIFY2(Lines.at(2).contains("Cannot execute ShellCommand (exit status error) \"sh -c \"kill -KILL $$\"\": "),
                 qPrintable(Lines.at(2)));
    }

    void detachedRun()
    {
        CLASS_UTILS_QVPROCESS Runner(false, false);
        // The spy has to exist before the start, or it could miss the signal.
        QSignalSpy Finished(&Runner, &CLASS_UTILS_QVPROCESS::SIGNAL_QvProcessHasFinished);
        Runner.ShellProcessStartDetached("sh -c \"sleep 0.3; echo done\"");
        QVERIFY(!Runner.GetProcessHasFinished());

        // The first run still sleeps, so this start is refused with a trace; the synchronous one
        // below is refused by its return value alone.
        Runner.ShellProcessStartDetached("true");
        QStringList const Lines = ErrorMessages();
        QCOMPARE(Lines.size(), 1);
        QVERIFY2(Lines.first().contains("ShellProcessStartDetached() Line ") &&
                     Lines.first().endsWith(" Process not finished"),
                 qPrintable(Lines.first()));
        QVERIFY(!Runner.ShellProcessStart("true", 30000, 30000));
        QCOMPARE(ErrorMessages(), QStringList());

        // Waiting runs the event loop, which delivers the end of the process. A single signal
        // shows that the refused starts reported nothing.
        QVERIFY(Finished.wait(10000));
        QCOMPARE(Finished.count(), 1);
        QVERIFY(Runner.GetProcessHasFinished());
        QVERIFY(Runner.GetLastShellStatus());
        QCOMPARE(Runner.GetLastShellReturn(), QString("done"));
    }

    void killDetachedRun()
    {
        CLASS_UTILS_QVPROCESS Runner(false, false);
        // With nothing running, a kill leaves the state of a new runner as it was.
        Runner.ShellProcessKill();
        QVERIFY(Runner.GetProcessHasFinished());
        QCOMPARE(Runner.GetLastShellExitCode(), -1);

        Runner.ShellProcessStartDetached("sleep", {"20"});
        // Makes sure there is a child to kill, as a detached start does not wait for it.
        QVERIFY(Runner.waitForStarted(30000));
        QVERIFY(!Runner.GetProcessHasFinished());
        Runner.ShellProcessKill();
        // The run counts as finished right after the kill, before the event loop has delivered the
        // child's end.
        QVERIFY(Runner.GetProcessHasFinished());
        QVERIFY(!Runner.GetLastShellStatus());
        // The next run reaps the killed child first.
        QVERIFY(Runner.ShellProcessStart("echo", {"again"}, 30000, 30000));
        QCOMPARE(Runner.GetLastShellReturn(), QString("again"));
        ErrorMessages();
    }

    // A runner destroyed with a killed child whose end was not delivered yet
    // reaps it and reports the end as it would have.
    void destroyedBeforeTheEndIsDelivered()
    {
        // Declared outside the block because it is needed after the runner is destroyed.
        qint64 Pid = 0;
        {
            CLASS_UTILS_QVPROCESS Runner(false, false);
            Runner.ShellProcessStartDetached("sleep", {"30"});
            QVERIFY(Runner.waitForStarted(30000));
            Pid = Runner.processId();
            Runner.ShellProcessKill();
            // Must be set before the block ends, since the QProcess destructor prints this
            // warning; the test also fails if it does not appear.
            QTest::ignoreMessage(QtWarningMsg, "QProcess: Destroyed while process (\"sleep\") is still running.");
        }
        QVERIFY(Pid > 0);
        // A killed child that nobody has waited for keeps its /proc entry, so its absence proves
        // the child was reaped.
        QVERIFY(!QFileInfo::exists(QString("/proc/%1").arg(Pid)));
        QStringList const Lines = ErrorMessages();
        QCOMPARE(Lines.size(), 2);
        QVERIFY2(Lines.at(0).contains("ShellProcessError() Line ") &&
                     Lines.at(0).endsWith("Process crashed :\"sleep 30\" (Process crashed)"),
                 qPrintable(Lines.at(0)));
        QVERIFY2(Lines.at(1).contains("ShellProcessFinished() Line ") &&
                     Lines.at(1).endsWith("Process crashed :\"sleep 30\" (Process crashed)"),
                 qPrintable(Lines.at(1)));
    }

    void argumentListPassesArgumentsUnchanged()
    {
        QTemporaryDir Work;
        CLASS_UTILS_QVPROCESS Runner(false, false);
        QString const Marker = Work.path() + "/marker";
        // printf repeats "%s|" for each argument, so the bars show where one ends. A shell would
        // have expanded $HOME and run touch, creating the marker file. Only the double space in "a
        // b" shrinks, when the output is simplified.
        QVERIFY(
            Runner.ShellProcessStart("printf", {"%s|", "a  b", "\"q\"", "x; touch " + Marker, "$HOME"}, 30000, 30000));
        QCOMPARE(Runner.GetLastShellReturn(), "a b|\"q\"|x; touch " + Marker + "|$HOME|");
        QVERIFY(!QFileInfo::exists(Marker));

        QVERIFY(!Runner.ShellProcessStart("/nonexistent/prog", {"a b"}, 30000, 30000));
        QStringList const Lines = ErrorMessages();
        QCOMPARE(Lines.size(), 2);
        // In the trace the arguments are joined by spaces without quotes, so "a b" looks like two.
        QVERIFY2(Lines.at(1).contains("Cannot start ShellCommand \"/nonexistent/prog a b\": "),
                 qPrintable(Lines.at(1)));
    }
};
DRX_TEST(TestQvProcess)

#include "tst_qvprocess.moc"
