#include "UTILS_QvProcess.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QDebug>
#include <QDir>

#define QVPROCESS_LOCATION(Function) \
    (QStringLiteral("MODULES/QT_UTILS/UTILS_QvProcess " Function "() Line ") + QString::number(__LINE__) + " ")

namespace
{
QChar const DQ('"');

QString JoinLine(QString const &Program, QStringList const &Arguments)
{
    return Arguments.isEmpty() ? Program : Program + " " + Arguments.join(" ");
}
}

CLASS_UTILS_QVPROCESS::CLASS_UTILS_QVPROCESS(bool CmdReturnLog, bool ErrOnExitCodeLog, QObject *Parent)
    : CLASS_UTILS_CHILDPROCESS(Parent), UTILS_QVPROCESS_OUTCOME(CmdReturnLog, ErrOnExitCodeLog)
{
    connect(this, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &CLASS_UTILS_QVPROCESS::ShellProcessFinished);
    connect(this, &QProcess::errorOccurred, this, &CLASS_UTILS_QVPROCESS::ShellProcessError);
}

// QProcess's destructor ends a child still running and delivers its end to
// the handlers; that is done here, while this object is still whole.
CLASS_UTILS_QVPROCESS::~CLASS_UTILS_QVPROCESS()
{
    if (state() == QProcess::NotRunning)
        return;
    qWarning().nospace() << "QProcess: Destroyed while process (" << QDir::toNativeSeparators(program())
                         << ") is still running.";
    kill();
    waitForFinished();
}

QString CLASS_UTILS_QVPROCESS::ProgramAndArguments() const
{
    return program() + " " + arguments().join(" ");
}

bool CLASS_UTILS_QVPROCESS::ShellProcessStart(QString const &CommandLine, unsigned int StartTimeoutMs,
                                              unsigned int FinishTimeoutMs)
{
    QStringList Arguments = QProcess::splitCommand(CommandLine);
    QString const Program = Arguments.isEmpty() ? QString() : Arguments.takeFirst();
    return RunSynchronous(CommandLine, Program, Arguments, StartTimeoutMs, FinishTimeoutMs);
}

bool CLASS_UTILS_QVPROCESS::ShellProcessStart(QString const &Program, QStringList const &Arguments,
                                              unsigned int StartTimeoutMs, unsigned int FinishTimeoutMs)
{
    return RunSynchronous(JoinLine(Program, Arguments), Program, Arguments, StartTimeoutMs, FinishTimeoutMs);
}

bool CLASS_UTILS_QVPROCESS::RunSynchronous(QString const &Line, QString const &Program, QStringList const &Arguments,
                                           unsigned int StartTimeoutMs, unsigned int FinishTimeoutMs)
{
    if (!ProcessHasFinished)
        return false;
    ReapPrevious();
    LastShellReturn.clear();
    LastShellStatus = false;

    start(Program, Arguments, QIODevice::ReadWrite);
    // Time-outs are handed to Qt as signed values: all ones waits without limit.
    if (!waitForStarted(int(StartTimeoutMs)))
    {
        QvTracesLevelError(QVPROCESS_LOCATION("ShellProcessStart") + "Cannot start ShellCommand " + DQ + Line + DQ +
                           ": " + errorString());
        KillAndReap();
        return false;
    }
    if (!waitForFinished(int(FinishTimeoutMs)))
    {
        QvTracesLevelError(QVPROCESS_LOCATION("ShellProcessStart") + "Timeout for ShellCommand " + DQ + Line);
        KillAndReap();
        return false;
    }
    if (exitStatus() != QProcess::NormalExit)
    {
        QvTracesLevelError(QVPROCESS_LOCATION("ShellProcessStart") +
                           "Cannot execute ShellCommand (exit status error) " + DQ + Line + DQ + ": " + errorString());
        return false;
    }
    LastShellExitCode = exitCode();
    return LastShellExitCode == 0;
}

void CLASS_UTILS_QVPROCESS::ShellProcessStartDetached(QString const &CommandLine)
{
    QStringList Arguments = QProcess::splitCommand(CommandLine);
    QString const Program = Arguments.isEmpty() ? QString() : Arguments.takeFirst();
    RunDetached(Program, Arguments);
}

void CLASS_UTILS_QVPROCESS::ShellProcessStartDetached(QString const &Program, QStringList const &Arguments)
{
    RunDetached(Program, Arguments);
}

void CLASS_UTILS_QVPROCESS::RunDetached(QString const &Program, QStringList const &Arguments)
{
    if (RefuseDetachedRun())
        return;
    ReapPrevious();
    ClearLastRun();
    ProcessHasFinished = false;
    start(Program, Arguments, QIODevice::ReadWrite);
}

void CLASS_UTILS_QVPROCESS::ShellProcessKill()
{
    if (state() != QProcess::Starting && state() != QProcess::Running)
        return;
    kill();
    MarkKilled();
}

// A child killed by ShellProcessKill whose end has not been delivered yet is
// reaped before the next run, so the runner can start again.
void CLASS_UTILS_QVPROCESS::ReapPrevious()
{
    if (state() == QProcess::NotRunning)
        return;
    kill();
    waitForFinished(ReapTimeoutMs);
}

// Ends a child that passed its time-out. The kill is the runner's own doing,
// so the handlers do not report it as a crash.
void CLASS_UTILS_QVPROCESS::KillAndReap()
{
    if (state() == QProcess::NotRunning)
        return;
    bool const Blocked = blockSignals(true);
    kill();
    waitForFinished(ReapTimeoutMs);
    blockSignals(Blocked);
    LastShellReturn.clear();
    LastShellStatus = false;
    LastShellExitCode = -int(error());
    ProcessHasFinished = true;
}

void CLASS_UTILS_QVPROCESS::ShellProcessFinished(int ExitCode, QProcess::ExitStatus Status)
{
    ChildEnded();
    if (RecordFinished(ExitCode, Status))
        emit SIGNAL_QvProcessHasFinished();
}

void CLASS_UTILS_QVPROCESS::ShellProcessError(QProcess::ProcessError Error)
{
    ChildEnded();
    if (RecordError(Error))
        emit SIGNAL_QvProcessHasFinished();
}

bool UTILS_QVPROCESS_OUTCOME::RefuseDetachedRun() const
{
    if (ProcessHasFinished)
        return false;
    QvTracesLevelError(QVPROCESS_LOCATION("ShellProcessStartDetached") + "Process not finished");
    return true;
}

void UTILS_QVPROCESS_OUTCOME::ClearLastRun()
{
    LastShellReturn.clear();
    LastShellStatus = false;
}

void UTILS_QVPROCESS_OUTCOME::MarkKilled()
{
    ClearLastRun();
    ProcessHasFinished = true;
}

bool UTILS_QVPROCESS_OUTCOME::RecordFinished(int ExitCode, QProcess::ExitStatus Status)
{
    if (Status == QProcess::CrashExit)
    {
        QvTracesLevelError(QVPROCESS_LOCATION("ShellProcessFinished") + "Process crashed :" + DQ + OutcomeCommand() +
                           DQ + " (" + OutcomeErrorString() + ")");
        LastShellStatus = false;
        LastShellReturn.clear();
        LastShellExitCode = -int(OutcomeError());
        ProcessHasFinished = true;
        return false;
    }
    LastShellExitCode = ExitCode;
    LastShellReturn = QString::fromUtf8(OutcomeTakeOutput().simplified());
    if (ExitCode != 0 && ErrorOnExitCodeLog)
    {
        QString Text = QVPROCESS_LOCATION("ShellProcessFinished") + "Process failed : " + OutcomeCommand() + "(" +
                       QString::number(ExitCode) + "). ";
        if (!LastShellReturn.isEmpty())
            Text += " Program output: " + LastShellReturn;
        QvTracesLevelError(Text);
    }
    LastShellStatus = ExitCode == 0;
    if (!LastShellReturn.isEmpty() && CommandReturnLog)
        QvTracesLevelInfo("Process return = " + LastShellReturn);
    ProcessHasFinished = true;
    return true;
}

void UTILS_QVPROCESS_OUTCOME::RecordStopped(bool Killed, int TimeoutMs)
{
    bool const Signalled = OutcomeExitStatus() == QProcess::CrashExit;
    if (Killed)
        QvTracesLevelError(QVPROCESS_LOCATION("ShellProcessStop") + "Process did not stop within " +
                           QString::number(TimeoutMs) + " ms and was killed :" + DQ + OutcomeCommand() + DQ);
    else
        QvTracesLevelInfo(QVPROCESS_LOCATION("ShellProcessStop") + "Process stopped :" + DQ + OutcomeCommand() + DQ +
                          (Signalled ? " (signal " : " (exit code ") + QString::number(OutcomeExitCode()) + ")");
    OutcomeTakeOutput();
    LastShellReturn.clear();
    LastShellStatus = !Signalled && OutcomeExitCode() == 0;
    LastShellExitCode = Signalled ? -int(QProcess::Crashed) : OutcomeExitCode();
    ProcessHasFinished = true;
}

bool UTILS_QVPROCESS_OUTCOME::RecordError(QProcess::ProcessError Error)
{
    if (Error == QProcess::FailedToStart)
    {
        QvTracesLevelError(QVPROCESS_LOCATION("ShellProcessError") + "Process failed to start :" + DQ +
                           OutcomeCommand() + DQ);
        LastShellExitCode = 3;
    }
    else if (OutcomeExitStatus() == QProcess::CrashExit)
    {
        QvTracesLevelError(QVPROCESS_LOCATION("ShellProcessError") + "Process crashed :" + DQ + OutcomeCommand() + DQ +
                           " (" + OutcomeErrorString() + ")");
        LastShellExitCode = -int(OutcomeError());
    }
    else if (OutcomeExitCode() == 0)
    {
        LastShellExitCode = 0;
    }
    else
    {
        QString const Output = QString::fromUtf8(OutcomeTakeOutput().simplified());
        QvTracesLevelError(QVPROCESS_LOCATION("ShellProcessError") +
                           "Process failed : " + "Exit code: " + OutcomeErrorString() + " " + OutcomeCommand() + "(" +
                           QString::number(OutcomeExitCode()) + "). " + " Program output: " + Output + " .");
        LastShellExitCode = OutcomeExitCode();
    }
    LastShellStatus = false;
    LastShellReturn.clear();
    ProcessHasFinished = true;
    return true;
}
