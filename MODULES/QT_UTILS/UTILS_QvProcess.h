#ifndef UTILS_QVPROCESS_H
#define UTILS_QVPROCESS_H

// Runs one external command at a time as a child process and records how it
// ended: normal exit with code 0, its exit code and its standard output.
// A run is synchronous (bounded by a start and a finish time-out; a child
// that passes the finish time-out is killed and reaped) or detached (the end
// of the run is signalled). The program-plus-argument-list forms pass every
// argument unchanged; the single-line forms split the line at blanks,
// honouring double quotes, and run no shell.

#include "UTILS_ChildProcess.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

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

class CLASS_UTILS_QVPROCESS : public CLASS_UTILS_CHILDPROCESS, public UTILS_QVPROCESS_OUTCOME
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

protected:
    // Called as the child's end is delivered, before it is recorded: what a
    // runner still has to do (take what its channels hold).
    virtual void ChildEnded() {}

private:
    QString OutcomeCommand() const override { return ProgramAndArguments(); }
    QByteArray OutcomeTakeOutput() override { return readAllStandardOutput(); }
    QProcess::ProcessError OutcomeError() const override { return error(); }
    QString OutcomeErrorString() const override { return errorString(); }
    QProcess::ExitStatus OutcomeExitStatus() const override { return exitStatus(); }
    int OutcomeExitCode() const override { return exitCode(); }
};

// A long-running child (a server) run detached as CLASS_UTILS_QVPROCESS runs
// one, with the traces, flags and signal of that runner. The child reads the
// given bytes first on its standard input, which stays open until it ends
// (so that it sees this process's end as the end of its input); its output
// is kept and its error dropped, or both are cut into lines and signalled.
// It starts in a process group of its own, with an empty signal mask, every
// signal at its default action and the descriptors asked for at 3, 4, ...
class CLASS_UTILS_SERVERPROCESS : public CLASS_UTILS_QVPROCESS
{
    Q_OBJECT
public:
    CLASS_UTILS_SERVERPROCESS(bool CommandReturnLog, bool ErrorOnExitCodeLog, QObject *Parent = nullptr);
    ~CLASS_UTILS_SERVERPROCESS() override;

    void ShellProcessStartDetached(QString const &Program, QStringList const &Arguments);
    // Kills the child's whole process group.
    void ShellProcessKill();
    // Asks the child to end (SIGTERM to it, SIGCONT to its group, so that a
    // stopped one can), waits up to TimeoutMs for it, then kills whatever is
    // left of its group, and reaps it; it returns once no process of the
    // group holds a descriptor (a port). Its end is delivered as a stop
    // (RecordStopped), not as a crash. True when it ended within the bound
    // or nothing ran.
    bool ShellProcessStop(int TimeoutMs);

    // Entries "NAME=value" that the children started from now on find in
    // their environment, in place of inherited ones of the same names; they
    // are never traced.
    void SetExtraEnvironment(QList<QByteArray> const &Entries);
    // Bytes the children started from now on read first on their standard
    // input (a few KiB at most); never traced.
    void SetStandardInput(QByteArray const &Bytes) { Input = Bytes; }
    // Output and error of the children started from now on are cut into
    // lines (without their line break; a line longer than LineLimit comes in
    // pieces) and signalled, not kept.
    void SetLineOutput(bool Enable);
    static constexpr int LineLimit = 4096;
    // Descriptors of this process that the children started from now on
    // find at 3, 4, ... (in this order), open across their exec.
    void SetInheritedDescriptors(QList<int> const &Fds);
    static constexpr int MaxInherited = 8;

signals:
    // A line of the child's output (IsError false) or error, with SetLineOutput.
    void SIGNAL_Line(bool IsError, QByteArray const &Line);

protected:
    void setupChildProcess() override;
    // Takes what the channels hold; ends what the child left of its group.
    void ChildEnded() override;

private:
    void ReadLines(bool IsError, bool AtEnd);
    void CutLines(QByteArray &Pending, bool IsError, bool AtEnd);

    QByteArray Input;
    bool LineOutput = false;
    QByteArray OutLine;
    QByteArray ErrLine;
    qint64 Group = 0;
    // Read by the child between its fork and its exec: plain values only.
    int Inherited[MaxInherited] = {};
    int InheritedCount = 0;
};

#endif
