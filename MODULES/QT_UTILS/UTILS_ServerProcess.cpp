#include "UTILS_QvProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// Keeps the descriptors below Count open in this process, so that no pipe
// QProcess makes for a child lands on one of them: the child's descriptors
// at 3, 4, ... would replace it. What fills a hole is held for the
// process's life (a few /dev/null descriptors at most).
void HoldLowDescriptors(int Count)
{
    for (int Fd = STDERR_FILENO + 1; Fd < Count; ++Fd)
        while (::fcntl(Fd, F_GETFD) < 0 && errno == EBADF)
        {
            int const Held = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (Held < 0)
                return;
            if (Held > Fd) // taken meanwhile by another thread
                ::close(Held);
        }
}

// The state letter of a /proc stat file ("pid (comm) S ..."); 0 when gone.
char StateOf(QString const &StatPath)
{
    QFile Stat(StatPath);
    if (!Stat.open(QIODevice::ReadOnly))
        return 0;
    QByteArray const Text = Stat.read(512);
    int const Close = Text.lastIndexOf(')');
    return Close >= 0 && Close + 2 < Text.size() ? Text.at(Close + 2) : 0;
}

// True while a process of Group has a thread that has not ended: until then
// it may hold descriptors. A zombie whose threads have all ended holds none.
bool GroupHolds(pid_t Group)
{
    for (QString const &Entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        bool Number = false;
        pid_t const Pid = pid_t(Entry.toInt(&Number));
        if (!Number || ::getpgid(Pid) != Group)
            continue;
        QString const Tasks = "/proc/" + Entry + "/task";
        for (QString const &Task : QDir(Tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        {
            char const State = StateOf(Tasks + "/" + Task + "/stat");
            if (State != 0 && State != 'Z' && State != 'X')
                return true;
        }
    }
    return false;
}
}

CLASS_UTILS_SERVERPROCESS::CLASS_UTILS_SERVERPROCESS(bool CmdReturnLog, bool ErrOnExitCodeLog, QObject *Parent)
    : CLASS_UTILS_QVPROCESS(CmdReturnLog, ErrOnExitCodeLog, Parent)
{
    setStandardErrorFile(QProcess::nullDevice());
    connect(this, &QProcess::started, this, [this] {
        Group = processId();
        if (!Input.isEmpty())
            write(Input);
    });
    connect(this, &QProcess::readyReadStandardOutput, this, [this] {
        if (LineOutput)
            ReadLines(false, false);
    });
    connect(this, &QProcess::readyReadStandardError, this, [this] { ReadLines(true, false); });
}

// The base's destructor ends the child; what the child started goes with it.
CLASS_UTILS_SERVERPROCESS::~CLASS_UTILS_SERVERPROCESS()
{
    if (state() != QProcess::NotRunning && processId() > 0)
        ::kill(-pid_t(processId()), SIGKILL);
}

void CLASS_UTILS_SERVERPROCESS::SetExtraEnvironment(QList<QByteArray> const &Entries)
{
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    for (QByteArray const &Entry : Entries)
    {
        int const Equal = Entry.indexOf('=');
        if (Equal > 0)
            Environment.insert(QString::fromLocal8Bit(Entry.left(Equal)), QString::fromLocal8Bit(Entry.mid(Equal + 1)));
    }
    setProcessEnvironment(Environment);
}

void CLASS_UTILS_SERVERPROCESS::SetLineOutput(bool Enable)
{
    LineOutput = Enable;
    setStandardErrorFile(Enable ? QString() : QProcess::nullDevice());
}

void CLASS_UTILS_SERVERPROCESS::SetInheritedDescriptors(QList<int> const &Fds)
{
    InheritedCount = qMin(Fds.size(), int(MaxInherited));
    for (int N = 0; N < InheritedCount; ++N)
        Inherited[N] = Fds.at(N);
}

void CLASS_UTILS_SERVERPROCESS::ShellProcessStartDetached(QString const &Program, QStringList const &Arguments)
{
    OutLine.clear();
    ErrLine.clear();
    HoldLowDescriptors(STDERR_FILENO + 1 + InheritedCount);
    CLASS_UTILS_QVPROCESS::ShellProcessStartDetached(Program, Arguments);
}

void CLASS_UTILS_SERVERPROCESS::ShellProcessKill()
{
    if (state() == QProcess::Running && processId() > 0)
        ::kill(-pid_t(processId()), SIGKILL);
    CLASS_UTILS_QVPROCESS::ShellProcessKill();
}

// In the child, between its fork and its exec: async-signal-safe calls only.
void CLASS_UTILS_SERVERPROCESS::setupChildProcess()
{
    CLASS_UTILS_QVPROCESS::setupChildProcess();
    ::setpgid(0, 0);
    sigset_t None;
    sigemptyset(&None);
    ::sigprocmask(SIG_SETMASK, &None, nullptr);
    struct sigaction Default = {};
    Default.sa_handler = SIG_DFL;
    for (int Signal = 1; Signal < NSIG; ++Signal)
        ::sigaction(Signal, &Default, nullptr);
    // Moved above their places first, so that placing one never overwrites
    // another; dup2 leaves the placed ones open across the exec.
    int const First = STDERR_FILENO + 1;
    int Moved[MaxInherited];
    for (int N = 0; N < InheritedCount; ++N)
        if ((Moved[N] = ::fcntl(Inherited[N], F_DUPFD_CLOEXEC, First + InheritedCount)) < 0)
            ::_exit(127);
    for (int N = 0; N < InheritedCount; ++N)
        if (::dup2(Moved[N], First + N) < 0)
            ::_exit(127);
}

bool CLASS_UTILS_SERVERPROCESS::ShellProcessStop(int TimeoutMs)
{
    if (state() == QProcess::Starting)
        waitForStarted(TimeoutMs);
    if (state() != QProcess::Running)
        return true;
    pid_t const Leader = pid_t(processId());
    // The end asked for is delivered below, once, as a stop.
    bool const Blocked = blockSignals(true);
    ::kill(Leader, SIGTERM);
    ::kill(-Leader, SIGCONT);
    bool const Stopped = waitForFinished(TimeoutMs);
    // What the child leaves of its group (processes it started that outlive
    // it, or all of them past the bound).
    ::kill(-Leader, SIGKILL);
    if (!Stopped)
        waitForFinished(ReapTimeoutMs);
    // Killed is not gone yet: a process tears its memory down before its
    // descriptors close, and the ports it holds are free only then.
    QElapsedTimer Killed;
    Killed.start();
    while (GroupHolds(Leader) && !Killed.hasExpired(ReapTimeoutMs))
        QThread::msleep(2);
    blockSignals(Blocked);
    if (state() != QProcess::NotRunning)
        return false; // its end comes through the event loop, as a crash
    ChildEnded();
    RecordStopped(!Stopped, TimeoutMs);
    emit SIGNAL_QvProcessHasFinished();
    return Stopped;
}

void CLASS_UTILS_SERVERPROCESS::ChildEnded()
{
    if (state() == QProcess::NotRunning && Group > 0)
    {
        ::kill(-pid_t(Group), SIGKILL);
        Group = 0;
    }
    if (!LineOutput)
        return;
    ReadLines(false, true);
    ReadLines(true, true);
}

void CLASS_UTILS_SERVERPROCESS::ReadLines(bool IsError, bool AtEnd)
{
    QByteArray &Pending = IsError ? ErrLine : OutLine;
    Pending += IsError ? readAllStandardError() : readAllStandardOutput();
    CutLines(Pending, IsError, AtEnd);
}

void CLASS_UTILS_SERVERPROCESS::CutLines(QByteArray &Pending, bool IsError, bool AtEnd)
{
    int Start = 0;
    for (;;)
    {
        int const End = Pending.indexOf('\n', Start);
        int const Length = End < 0 ? Pending.size() - Start : End - Start;
        if (End < 0 && Length < LineLimit && !(AtEnd && Length > 0))
            break;
        int const Taken = qMin(Length, int(LineLimit));
        QByteArray Line = Pending.mid(Start, Taken);
        if (Line.endsWith('\r'))
            Line.chop(1);
        Start += Taken + (Taken == Length && End >= 0 ? 1 : 0);
        emit SIGNAL_Line(IsError, Line);
        if (Start >= Pending.size())
            break;
    }
    Pending.remove(0, Start);
}
