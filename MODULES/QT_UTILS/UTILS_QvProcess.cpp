#include "UTILS_QvProcess.h"

#include "QT_TRACES/TRACES_Interface.h"

#define QVPROCESS_LOCATION(Function) \
    (QStringLiteral("MODULES/QT_UTILS/UTILS_QvProcess " Function "() Line ") + QString::number(__LINE__) + " ")

namespace
{
// Bound for reaping a child after it was sent a kill.
int const ReapTimeoutMs = 5000;
QChar const DQ('"');

QString JoinLine(QString const &Program, QStringList const &Arguments)
{
    return Arguments.isEmpty() ? Program : Program + " " + Arguments.join(" ");
}
}

CLASS_UTILS_QVPROCESS::CLASS_UTILS_QVPROCESS(bool CmdReturnLog, bool ErrOnExitCodeLog, QObject *Parent)
    : QProcess(Parent), CommandReturnLog(CmdReturnLog), ErrorOnExitCodeLog(ErrOnExitCodeLog)
{
    connect(this, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &CLASS_UTILS_QVPROCESS::ShellProcessFinished);
    connect(this, &QProcess::errorOccurred, this, &CLASS_UTILS_QVPROCESS::ShellProcessError);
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
    if (!ProcessHasFinished)
    {
        QvTracesLevelError(QVPROCESS_LOCATION("ShellProcessStartDetached") + "Process not finished");
        return;
    }
    ReapPrevious();
    LastShellReturn.clear();
    LastShellStatus = false;
    ProcessHasFinished = false;
    start(Program, Arguments, QIODevice::ReadWrite);
}

void CLASS_UTILS_QVPROCESS::ShellProcessKill()
{
    if (state() != QProcess::Starting && state() != QProcess::Running)
        return;
    kill();
    LastShellReturn.clear();
    LastShellStatus = false;
    ProcessHasFinished = true;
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
    if (Status == QProcess::CrashExit)
    {
        QvTracesLevelError(QVPROCESS_LOCATION("ShellProcessFinished") + "Process crashed :" + DQ +
                           ProgramAndArguments() + DQ + " (" + errorString() + ")");
        LastShellStatus = false;
        LastShellReturn.clear();
        LastShellExitCode = -int(error());
        ProcessHasFinished = true;
        return;
    }
    LastShellExitCode = ExitCode;
    LastShellReturn = QString::fromUtf8(readAllStandardOutput().simplified());
    if (ExitCode != 0 && ErrorOnExitCodeLog)
    {
        QString Text = QVPROCESS_LOCATION("ShellProcessFinished") + "Process failed : " + ProgramAndArguments() + "(" +
                       QString::number(ExitCode) + "). ";
        if (!LastShellReturn.isEmpty())
            Text += " Program output: " + LastShellReturn;
        QvTracesLevelError(Text);
    }
    LastShellStatus = ExitCode == 0;
    if (!LastShellReturn.isEmpty() && CommandReturnLog)
        QvTracesLevelInfo("Process return = " + LastShellReturn);
    ProcessHasFinished = true;
    emit SIGNAL_QvProcessHasFinished();
}

void CLASS_UTILS_QVPROCESS::ShellProcessError(QProcess::ProcessError Error)
{
    if (Error == QProcess::FailedToStart)
    {
        QvTracesLevelError(QVPROCESS_LOCATION("ShellProcessError") + "Process failed to start :" + DQ +
                           ProgramAndArguments() + DQ);
        LastShellExitCode = 3;
    }
    else if (exitStatus() == QProcess::CrashExit)
    {
        QvTracesLevelError(QVPROCESS_LOCATION("ShellProcessError") + "Process crashed :" + DQ + ProgramAndArguments() +
                           DQ + " (" + errorString() + ")");
        LastShellExitCode = -int(error());
    }
    else if (exitCode() == 0)
    {
        LastShellExitCode = 0;
    }
    else
    {
        QString const Output = QString::fromUtf8(readAllStandardOutput().simplified());
        QvTracesLevelError(QVPROCESS_LOCATION("ShellProcessError") + "Process failed : " + "Exit code: " +
                           errorString() + " " + ProgramAndArguments() + "(" + QString::number(exitCode()) + "). " +
                           " Program output: " + Output + " .");
        LastShellExitCode = exitCode();
    }
    LastShellStatus = false;
    LastShellReturn.clear();
    ProcessHasFinished = true;
    emit SIGNAL_QvProcessHasFinished();
}
