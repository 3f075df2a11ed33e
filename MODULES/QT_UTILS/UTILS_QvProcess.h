#ifndef UTILS_QVPROCESS_H
#define UTILS_QVPROCESS_H

// Runs one external command at a time as a child process and records how it
// ended: normal exit with code 0, its exit code and its standard output.
// A run is synchronous (bounded by a start and a finish time-out; a child
// that passes the finish time-out is killed and reaped) or detached (the end
// of the run is signalled). The program-plus-argument-list forms pass every
// argument unchanged; the single-line forms split the line at blanks,
// honouring double quotes, and run no shell.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

class QSocketNotifier;
class QTimer;

// The end of a run as both runners record it: the trace lines written for a
// finished or failed child and the flags they leave. A runner tells it what
// it knows of its child through the Outcome* functions.
class UTILS_QVPROCESS_OUTCOME
{
public:
    bool GetProcessHasFinished() const { return ProcessHasFinished; }
    QString GetLastShellReturn() const { return LastShellReturn; }
    bool GetLastShellStatus() const { return LastShellStatus; }
    int GetLastShellExitCode() const { return LastShellExitCode; }
    void EnableCommandReturnLog(bool Enable) { CommandReturnLog = Enable; }
    void EnableErrorOnExitCodeLog(bool Enable) { ErrorOnExitCodeLog = Enable; }

protected:
    UTILS_QVPROCESS_OUTCOME(bool CmdReturnLog, bool ErrOnExitCodeLog)
        : CommandReturnLog(CmdReturnLog), ErrorOnExitCodeLog(ErrOnExitCodeLog)
    {
    }
    ~UTILS_QVPROCESS_OUTCOME() = default;

    // Bound for reaping a child after it was sent a kill.
    static constexpr int ReapTimeoutMs = 5000;

    virtual QString OutcomeCommand() const = 0;
    virtual QByteArray OutcomeTakeOutput() = 0;
    virtual QProcess::ProcessError OutcomeError() const = 0;
    virtual QString OutcomeErrorString() const = 0;
    virtual QProcess::ExitStatus OutcomeExitStatus() const = 0;
    virtual int OutcomeExitCode() const = 0;

    // True, with a trace, while a detached run is still going.
    bool RefuseDetachedRun() const;
    void ClearLastRun();
    void MarkKilled();
    // Record the end of the run; true when SIGNAL_QvProcessHasFinished is due.
    bool RecordFinished(int ExitCode, QProcess::ExitStatus Status);
    bool RecordError(QProcess::ProcessError Error);
    // The end of a run its caller stopped: one info line, no crash report;
    // an error line when the child outlived TimeoutMs and was killed.
    void RecordStopped(bool Killed, int TimeoutMs);

    bool CommandReturnLog;
    bool ErrorOnExitCodeLog;
    bool ProcessHasFinished = true;
    QString LastShellReturn;
    bool LastShellStatus = false;
    int LastShellExitCode = -1;
};

class CLASS_UTILS_QVPROCESS : public QProcess, public UTILS_QVPROCESS_OUTCOME
{
    Q_OBJECT
public:
    CLASS_UTILS_QVPROCESS(bool CommandReturnLog, bool ErrorOnExitCodeLog, QObject *Parent = nullptr);
    ~CLASS_UTILS_QVPROCESS() override;

    bool ShellProcessStart(QString const &CommandLine, unsigned int StartTimeoutMs, unsigned int FinishTimeoutMs);
    bool ShellProcessStart(QString const &Program, QStringList const &Arguments, unsigned int StartTimeoutMs,
                           unsigned int FinishTimeoutMs);
    void ShellProcessStartDetached(QString const &CommandLine);
    void ShellProcessStartDetached(QString const &Program, QStringList const &Arguments);
    void ShellProcessKill();

signals:
    void SIGNAL_QvProcessHasFinished();

public slots:
    void ShellProcessFinished(int ExitCode, QProcess::ExitStatus Status);
    void ShellProcessError(QProcess::ProcessError Error);

private:
    bool RunSynchronous(QString const &Line, QString const &Program, QStringList const &Arguments,
                        unsigned int StartTimeoutMs, unsigned int FinishTimeoutMs);
    void RunDetached(QString const &Program, QStringList const &Arguments);
    void ReapPrevious();
    void KillAndReap();
    QString ProgramAndArguments() const;

    QString OutcomeCommand() const override { return ProgramAndArguments(); }
    QByteArray OutcomeTakeOutput() override { return readAllStandardOutput(); }
    QProcess::ProcessError OutcomeError() const override { return error(); }
    QString OutcomeErrorString() const override { return errorString(); }
    QProcess::ExitStatus OutcomeExitStatus() const override { return exitStatus(); }
    int OutcomeExitCode() const override { return exitCode(); }
};

// A detached run like CLASS_UTILS_QVPROCESS's, with the same traces, flags
// and signal, whose child is started with posix_spawn instead of a fork of
// this process: no copy of the page tables of a large parent, and no
// copy-on-write faults after it. The child inherits the environment and the
// current folder, gets pipes as standard input (open until it ends, so that
// the child sees this process's end as the end of its input), output (kept)
// and error (read and dropped), or both cut into lines and signalled, an
// empty signal mask and every signal
// at its default action. Its end is watched through a process descriptor,
// or by polling where the kernel has none; only the child's own process id
// is reaped.
class CLASS_UTILS_SPAWNPROCESS : public QObject, public UTILS_QVPROCESS_OUTCOME
{
    Q_OBJECT
public:
    CLASS_UTILS_SPAWNPROCESS(bool CommandReturnLog, bool ErrorOnExitCodeLog, QObject *Parent = nullptr);
    ~CLASS_UTILS_SPAWNPROCESS() override;

    void ShellProcessStartDetached(QString const &Program, QStringList const &Arguments);
    void ShellProcessKill();
    // Asks the child to end (SIGTERM), waits up to TimeoutMs for it, kills it
    // when it is still there, and reaps it; its end is delivered as a stop
    // (RecordStopped), not as a crash. True when it ended on SIGTERM or
    // nothing ran.
    bool ShellProcessStop(int TimeoutMs);
    // As QProcess's waitForStarted and waitForFinished: the start or the end
    // is delivered, signals included, before they return true.
    bool WaitForStarted(int TimeoutMs);
    bool WaitForFinished(int TimeoutMs);
    QProcess::ProcessState state() const { return State; }
    qint64 processId() const { return Pid; }

    // Watch the end of children started from now on by polling, as without
    // process descriptors (for tests).
    static void SetEndPolling(bool Enable);
    // Entries "NAME=value" that the children started from now on find in
    // their environment, in place of inherited ones of the same names; they
    // are never traced.
    void SetExtraEnvironment(QList<QByteArray> const &Entries) { ExtraEnvironment = Entries; }
    // Bytes the children started from now on read first on their standard
    // input (a few KiB at most: they are written at once); never traced.
    void SetStandardInput(QByteArray const &Bytes) { Input = Bytes; }
    // Output and error of the children started from now on are cut into
    // lines (without their line break; a line longer than LineLimit comes in
    // pieces) and signalled, not kept.
    void SetLineOutput(bool Enable) { LineOutput = Enable; }
    static constexpr int LineLimit = 4096;

signals:
    void SIGNAL_QvProcessHasFinished();
    // A line of the child's output (IsError false) or error, with SetLineOutput.
    void SIGNAL_Line(bool IsError, QByteArray const &Line);

private:
    void Spawn(QString const &Program, QStringList const &Arguments);
    void Watch();
    bool DeliverStart();
    void ReadChannel(int &Fd, QSocketNotifier *&Notifier, bool Keep);
    void CutLines(QByteArray &Pending, bool IsError, bool AtEnd);
    void CloseChannels();
    bool Reap(int &WaitStatus);
    void TryReap();
    bool AwaitEnd(int TimeoutMs, int &WaitStatus);
    bool TakeEnd(int WaitStatus);
    void DeliverEnd(int WaitStatus);
    void ReportError(QProcess::ProcessError Kind, QString const &Text);

    QString OutcomeCommand() const override;
    QByteArray OutcomeTakeOutput() override;
    QProcess::ProcessError OutcomeError() const override { return Error; }
    QString OutcomeErrorString() const override;
    QProcess::ExitStatus OutcomeExitStatus() const override { return ExitStatus; }
    int OutcomeExitCode() const override { return ExitCode; }

    QString Program;
    QStringList Arguments;
    QProcess::ProcessState State = QProcess::NotRunning;
    QProcess::ProcessError Error = QProcess::UnknownError;
    QString ErrorText;
    QProcess::ExitStatus ExitStatus = QProcess::NormalExit;
    int ExitCode = 0;
    int SpawnErrno = 0;
    quint64 Run = 0;
    qint64 Pid = 0;
    int PidFd = -1;
    int InFd = -1;
    int OutFd = -1;
    int ErrFd = -1;
    QByteArray Output;
    QList<QByteArray> ExtraEnvironment;
    QByteArray Input;
    bool LineOutput = false;
    QByteArray OutLine;
    QByteArray ErrLine;
    QSocketNotifier *EndNotifier = nullptr;
    QSocketNotifier *OutNotifier = nullptr;
    QSocketNotifier *ErrNotifier = nullptr;
    QTimer *EndPoll = nullptr;
};

#endif
