#ifndef UTILS_QVPROCESS_H
#define UTILS_QVPROCESS_H

// Runs one external command at a time as a child process and records how it
// ended: normal exit with code 0, its exit code and its standard output.
// A run is synchronous (bounded by a start and a finish time-out; a child
// that passes the finish time-out is killed and reaped) or detached (the end
// of the run is signalled). The program-plus-argument-list forms pass every
// argument unchanged; the single-line forms split the line at blanks,
// honouring double quotes, and run no shell.

#include <QProcess>
#include <QString>
#include <QStringList>

class CLASS_UTILS_QVPROCESS : public QProcess
{
    Q_OBJECT
public:
    CLASS_UTILS_QVPROCESS(bool CommandReturnLog, bool ErrorOnExitCodeLog, QObject *Parent = nullptr);

    bool ShellProcessStart(QString const &CommandLine, unsigned int StartTimeoutMs, unsigned int FinishTimeoutMs);
    bool ShellProcessStart(QString const &Program, QStringList const &Arguments, unsigned int StartTimeoutMs,
                           unsigned int FinishTimeoutMs);
    void ShellProcessStartDetached(QString const &CommandLine);
    void ShellProcessStartDetached(QString const &Program, QStringList const &Arguments);
    void ShellProcessKill();

    bool GetProcessHasFinished() const { return ProcessHasFinished; }
    QString GetLastShellReturn() const { return LastShellReturn; }
    bool GetLastShellStatus() const { return LastShellStatus; }
    int GetLastShellExitCode() const { return LastShellExitCode; }
    void EnableCommandReturnLog(bool Enable) { CommandReturnLog = Enable; }
    void EnableErrorOnExitCodeLog(bool Enable) { ErrorOnExitCodeLog = Enable; }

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

    bool CommandReturnLog;
    bool ErrorOnExitCodeLog;
    bool ProcessHasFinished = true;
    QString LastShellReturn;
    bool LastShellStatus = false;
    int LastShellExitCode = -1;
};

#endif
