#include "UTILS_QvProcess.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace
{
std::atomic<bool> EndPolling{false};
// Interval of the end check where there is no process descriptor to watch.
int const EndPollMs = 20;

void CloseFd(int &Fd)
{
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
}

// A close-on-exec pipe whose ends lie above the standard descriptors, so that
// placing them on 0-2 in the child never overwrites one another.
bool OpenPipe(int Fds[2])
{
    if (::pipe2(Fds, O_CLOEXEC) != 0)
    {
        Fds[0] = Fds[1] = -1;
        return false;
    }
    for (int N = 0; N < 2; ++N)
    {
        if (Fds[N] > STDERR_FILENO)
            continue;
        int const Moved = ::fcntl(Fds[N], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        ::close(Fds[N]);
        Fds[N] = Moved;
    }
    if (Fds[0] >= 0 && Fds[1] >= 0)
        return true;
    int const Saved = errno;
    CloseFd(Fds[0]);
    CloseFd(Fds[1]);
    errno = Saved;
    return false;
}

void SetNonBlocking(int Fd)
{
    ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) | O_NONBLOCK);
}

int OpenPidFd(qint64 Pid)
{
#ifdef SYS_pidfd_open
    if (!EndPolling.load())
        return int(::syscall(SYS_pidfd_open, pid_t(Pid), 0));
#else
    Q_UNUSED(Pid);
#endif
    return -1;
}

void DropNotifier(QSocketNotifier *&Notifier)
{
    if (Notifier == nullptr)
        return;
    Notifier->setEnabled(false);
    Notifier->deleteLater();
    Notifier = nullptr;
}
}

CLASS_UTILS_SPAWNPROCESS::CLASS_UTILS_SPAWNPROCESS(bool CmdReturnLog, bool ErrOnExitCodeLog, QObject *Parent)
    : QObject(Parent), UTILS_QVPROCESS_OUTCOME(CmdReturnLog, ErrOnExitCodeLog)
{
}

CLASS_UTILS_SPAWNPROCESS::~CLASS_UTILS_SPAWNPROCESS()
{
    if (Pid > 0)
    {
        ::kill(pid_t(Pid), SIGKILL);
        int WaitStatus = 0;
        AwaitEnd(ReapTimeoutMs, WaitStatus);
    }
    CloseChannels();
}

void CLASS_UTILS_SPAWNPROCESS::SetEndPolling(bool Enable)
{
    EndPolling.store(Enable);
}

QString CLASS_UTILS_SPAWNPROCESS::OutcomeCommand() const
{
    return Program + " " + Arguments.join(" ");
}

QByteArray CLASS_UTILS_SPAWNPROCESS::OutcomeTakeOutput()
{
    QByteArray Taken;
    Taken.swap(Output);
    return Taken;
}

QString CLASS_UTILS_SPAWNPROCESS::OutcomeErrorString() const
{
    return ErrorText.isEmpty() ? QCoreApplication::translate("QIODevice", "Unknown error") : ErrorText;
}

void CLASS_UTILS_SPAWNPROCESS::ShellProcessStartDetached(QString const &Prog, QStringList const &Args)
{
    if (RefuseDetachedRun())
        return;
    // A killed child whose end has not been delivered yet is reaped first.
    if (State != QProcess::NotRunning)
    {
        if (Pid > 0)
            ::kill(pid_t(Pid), SIGKILL);
        WaitForFinished(ReapTimeoutMs);
    }
    ClearLastRun();
    ProcessHasFinished = false;
    if (State == QProcess::NotRunning)
        Spawn(Prog, Args);
}

void CLASS_UTILS_SPAWNPROCESS::ShellProcessKill()
{
    if (State != QProcess::Starting && State != QProcess::Running)
        return;
    if (Pid > 0)
        ::kill(pid_t(Pid), SIGKILL);
    MarkKilled();
}

// The start is reported from the event loop (or WaitForStarted) as QProcess
// does, though posix_spawn already knows whether the program could run.
void CLASS_UTILS_SPAWNPROCESS::Spawn(QString const &Prog, QStringList const &Args)
{
    if (Prog.isEmpty())
    {
        // As QProcess: refused at once, the previous command stays named.
        ReportError(QProcess::FailedToStart, QCoreApplication::translate("QProcess", "No program defined"));
        return;
    }
    Program = Prog;
    Arguments = Args;
    Output.clear();
    OutLine.clear();
    ErrLine.clear();
    ExitCode = 0;
    ExitStatus = QProcess::NormalExit;
    Error = QProcess::UnknownError;
    ErrorText.clear();
    SpawnErrno = 0;
    ++Run;

    int In[2] = {-1, -1};
    int Out[2] = {-1, -1};
    int Err[2] = {-1, -1};
    if (!OpenPipe(In) || !OpenPipe(Out) || !OpenPipe(Err))
    {
        QString const Text = qt_error_string(errno);
        for (int *Fd : {&In[0], &In[1], &Out[0], &Out[1], &Err[0], &Err[1]})
            CloseFd(*Fd);
        ReportError(QProcess::FailedToStart, Text);
        return;
    }

    // The program is found as QProcess finds it: a name without a slash on
    // the PATH, anything else as it stands.
    QByteArray Path;
    if (!Prog.contains('/'))
        Path = QFile::encodeName(QStandardPaths::findExecutable(Prog));
    if (Path.isEmpty())
        Path = QFile::encodeName(Prog);
    std::vector<QByteArray> Encoded;
    Encoded.reserve(size_t(Args.size()));
    std::vector<char *> Argv{Path.data()};
    for (QString const &Argument : Args)
    {
        Encoded.push_back(QFile::encodeName(Argument));
        Argv.push_back(Encoded.back().data());
    }
    Argv.push_back(nullptr);

    // The inherited environment, less the entries replaced, then the extra entries.
    std::vector<char *> Environment;
    for (char **Entry = environ; *Entry != nullptr; ++Entry)
    {
        QByteArray const Inherited = QByteArray::fromRawData(*Entry, int(std::strlen(*Entry)));
        bool Replaced = false;
        for (QByteArray const &Extra : ExtraEnvironment)
            Replaced = Replaced || (Extra.indexOf('=') > 0 && Inherited.startsWith(Extra.left(Extra.indexOf('=') + 1)));
        if (!Replaced)
            Environment.push_back(*Entry);
    }
    for (QByteArray &Extra : ExtraEnvironment)
        if (Extra.indexOf('=') > 0)
            Environment.push_back(Extra.data());
    Environment.push_back(nullptr);

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, In[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&Actions, Out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&Actions, Err[1], STDERR_FILENO);
    posix_spawnattr_t Attributes;
    posix_spawnattr_init(&Attributes);
    sigset_t Signals;
    sigemptyset(&Signals);
    posix_spawnattr_setsigmask(&Attributes, &Signals);
    // Every signal, the C library's own included: sigfillset leaves those out,
    // and the C library would leave them ignored in the child.
    std::memset(&Signals, 0xff, sizeof(Signals));
    posix_spawnattr_setsigdefault(&Attributes, &Signals);
    posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t Child = 0;
    int const Result = ::posix_spawn(&Child, Path.constData(), &Actions, &Attributes, Argv.data(), Environment.data());
    posix_spawnattr_destroy(&Attributes);
    posix_spawn_file_actions_destroy(&Actions);

    CloseFd(In[0]);
    CloseFd(Out[1]);
    CloseFd(Err[1]);
    State = QProcess::Starting;
    if (Result != 0)
    {
        SpawnErrno = Result;
        CloseFd(In[1]);
        CloseFd(Out[0]);
        CloseFd(Err[0]);
    }
    else
    {
        Pid = Child;
        InFd = In[1];
        OutFd = Out[0];
        ErrFd = Err[0];
        // A pipe holds far more than these few bytes: the write does not
        // block. A child that could not be given them is no use.
        qint64 Written = 0;
        while (Written < Input.size())
        {
            ssize_t const Now = ::write(InFd, Input.constData() + Written, size_t(Input.size() - Written));
            if (Now < 0 && errno == EINTR)
                continue;
            if (Now <= 0)
                break;
            Written += Now;
        }
        if (Written < Input.size())
            ::kill(pid_t(Pid), SIGKILL);
        SetNonBlocking(InFd);
        SetNonBlocking(OutFd);
        SetNonBlocking(ErrFd);
        Watch();
    }
    quint64 const ThisRun = Run;
    QMetaObject::invokeMethod(
        this,
        [this, ThisRun] {
            if (Run == ThisRun)
                DeliverStart();
        },
        Qt::QueuedConnection);
}

void CLASS_UTILS_SPAWNPROCESS::Watch()
{
    PidFd = OpenPidFd(Pid);
    if (QAbstractEventDispatcher::instance(thread()) == nullptr)
        return;
    OutNotifier = new QSocketNotifier(OutFd, QSocketNotifier::Read, this);
    connect(OutNotifier, &QSocketNotifier::activated, this, [this] { ReadChannel(OutFd, OutNotifier, true); });
    ErrNotifier = new QSocketNotifier(ErrFd, QSocketNotifier::Read, this);
    connect(ErrNotifier, &QSocketNotifier::activated, this, [this] { ReadChannel(ErrFd, ErrNotifier, false); });
    if (PidFd >= 0)
    {
        EndNotifier = new QSocketNotifier(PidFd, QSocketNotifier::Read, this);
        connect(EndNotifier, &QSocketNotifier::activated, this, &CLASS_UTILS_SPAWNPROCESS::TryReap);
    }
    else
    {
        EndPoll = new QTimer(this);
        EndPoll->setInterval(EndPollMs);
        connect(EndPoll, &QTimer::timeout, this, &CLASS_UTILS_SPAWNPROCESS::TryReap);
        EndPoll->start();
    }
}

bool CLASS_UTILS_SPAWNPROCESS::WaitForStarted(int)
{
    if (State == QProcess::Starting)
        return DeliverStart();
    return State == QProcess::Running;
}

bool CLASS_UTILS_SPAWNPROCESS::WaitForFinished(int TimeoutMs)
{
    if (State == QProcess::NotRunning)
        return false;
    if (State == QProcess::Starting && !DeliverStart())
        return false;
    int WaitStatus = 0;
    if (!AwaitEnd(TimeoutMs, WaitStatus))
    {
        Error = QProcess::Timedout;
        ErrorText = QCoreApplication::translate("QProcess", "Process operation timed out");
        return false;
    }
    DeliverEnd(WaitStatus);
    return true;
}

bool CLASS_UTILS_SPAWNPROCESS::DeliverStart()
{
    if (State != QProcess::Starting)
        return State == QProcess::Running;
    if (SpawnErrno == 0)
    {
        State = QProcess::Running;
        return true;
    }
    State = QProcess::NotRunning;
    ReportError(QProcess::FailedToStart, "execvp: " + qt_error_string(SpawnErrno));
    return false;
}

// Reads what the channel holds now, as QProcess does on each notification;
// the end of file closes it.
void CLASS_UTILS_SPAWNPROCESS::ReadChannel(int &Fd, QSocketNotifier *&Notifier, bool Keep)
{
    if (Fd < 0)
        return;
    bool const IsError = &Fd == &ErrFd;
    int Available = 0;
    if (::ioctl(Fd, FIONREAD, &Available) != 0 || Available <= 0)
        Available = 1;
    QByteArray *Into = &Output;
    QByteArray Dropped;
    if (LineOutput)
        Into = IsError ? &ErrLine : &OutLine;
    else if (!Keep)
        Into = &Dropped;
    int const Before = Into->size();
    Into->resize(Before + Available);
    ssize_t Got = 0;
    do
        Got = ::read(Fd, Into->data() + Before, size_t(Available));
    while (Got < 0 && errno == EINTR);
    Into->resize(Before + int(qMax<ssize_t>(Got, 0)));
    if (LineOutput)
        CutLines(*Into, IsError, Got == 0);
    if (Got == 0)
    {
        DropNotifier(Notifier);
        CloseFd(Fd);
    }
}

void CLASS_UTILS_SPAWNPROCESS::CutLines(QByteArray &Pending, bool IsError, bool AtEnd)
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

void CLASS_UTILS_SPAWNPROCESS::CloseChannels()
{
    DropNotifier(EndNotifier);
    DropNotifier(OutNotifier);
    DropNotifier(ErrNotifier);
    if (EndPoll != nullptr)
    {
        EndPoll->stop();
        EndPoll->deleteLater();
        EndPoll = nullptr;
    }
    CloseFd(PidFd);
    CloseFd(InFd);
    CloseFd(OutFd);
    CloseFd(ErrFd);
}

// Reaps the child's own process id only: other children of this process
// belong to QProcess, which reaps them itself.
bool CLASS_UTILS_SPAWNPROCESS::Reap(int &WaitStatus)
{
    if (Pid <= 0)
        return false;
    pid_t Got = 0;
    do
        Got = ::waitpid(pid_t(Pid), &WaitStatus, WNOHANG);
    while (Got < 0 && errno == EINTR);
    if (Got == 0)
        return false;
    if (Got < 0) // reaped elsewhere: how it ended is unknown
        WaitStatus = SIGKILL;
    Pid = 0;
    return true;
}

void CLASS_UTILS_SPAWNPROCESS::TryReap()
{
    int WaitStatus = 0;
    if (Reap(WaitStatus))
        DeliverEnd(WaitStatus);
}

// Waits for the child's end while draining its output, so that a child
// writing much never blocks.
bool CLASS_UTILS_SPAWNPROCESS::AwaitEnd(int TimeoutMs, int &WaitStatus)
{
    QElapsedTimer Clock;
    Clock.start();
    for (;;)
    {
        if (Reap(WaitStatus))
            return true;
        int Left = -1;
        if (TimeoutMs >= 0)
        {
            Left = int(qMax<qint64>(0, TimeoutMs - Clock.elapsed()));
            if (Left == 0)
                return false;
        }
        if (PidFd < 0)
            Left = Left < 0 ? EndPollMs : qMin(Left, EndPollMs);
        pollfd Fds[3] = {{PidFd, POLLIN, 0}, {OutFd, POLLIN, 0}, {ErrFd, POLLIN, 0}};
        int const Ready = ::poll(Fds, 3, Left);
        if (Ready < 0 && errno != EINTR)
            return false;
        if (Ready <= 0)
            continue;
        if (Fds[1].revents != 0)
            ReadChannel(OutFd, OutNotifier, true);
        if (Fds[2].revents != 0)
            ReadChannel(ErrFd, ErrNotifier, false);
    }
}

// Records an error of the run, with its text, as QProcess reports it.
void CLASS_UTILS_SPAWNPROCESS::ReportError(QProcess::ProcessError Kind, QString const &Text)
{
    Error = Kind;
    ErrorText = Text;
    if (RecordError(Error))
        emit SIGNAL_QvProcessHasFinished();
}

// What the pipes still hold is read, the channels closed and how the child
// ended is kept; true when a signal ended it.
bool CLASS_UTILS_SPAWNPROCESS::TakeEnd(int WaitStatus)
{
    if (State == QProcess::Starting)
        DeliverStart();
    // What the pipes hold now; a child of the child may keep them open.
    for (int *Fd : {&OutFd, &ErrFd})
        for (int Reads = 0; *Fd >= 0 && Reads < 64; ++Reads)
        {
            int Available = 0;
            if (::ioctl(*Fd, FIONREAD, &Available) != 0 || Available <= 0)
                break;
            ReadChannel(*Fd, Fd == &OutFd ? OutNotifier : ErrNotifier, Fd == &OutFd);
        }
    if (LineOutput)
    {
        CutLines(OutLine, false, true);
        CutLines(ErrLine, true, true);
    }
    CloseChannels();
    State = QProcess::NotRunning;
    bool const Crashed = !WIFEXITED(WaitStatus);
    ExitCode = Crashed ? WTERMSIG(WaitStatus) : WEXITSTATUS(WaitStatus);
    ExitStatus = Crashed ? QProcess::CrashExit : QProcess::NormalExit;
    return Crashed;
}

// Delivers the end as QProcess does: a child ended by a signal is reported
// as crashed first, then as finished.
void CLASS_UTILS_SPAWNPROCESS::DeliverEnd(int WaitStatus)
{
    bool const Crashed = TakeEnd(WaitStatus);
    quint64 const ThisRun = Run;
    if (Crashed)
    {
        ReportError(QProcess::Crashed, QCoreApplication::translate("QProcess", "Process crashed"));
        if (Run != ThisRun) // a new run was started from the signal
            return;
    }
    if (RecordFinished(ExitCode, ExitStatus))
        emit SIGNAL_QvProcessHasFinished();
}

bool CLASS_UTILS_SPAWNPROCESS::ShellProcessStop(int TimeoutMs)
{
    if (State == QProcess::Starting && !DeliverStart())
        return true;
    if (State != QProcess::Running || Pid <= 0)
        return true;
    ::kill(pid_t(Pid), SIGTERM);
    int WaitStatus = 0;
    bool const Stopped = AwaitEnd(TimeoutMs, WaitStatus);
    if (!Stopped)
    {
        ::kill(pid_t(Pid), SIGKILL);
        if (!AwaitEnd(ReapTimeoutMs, WaitStatus))
            return false; // its end comes through the event loop, as a crash
    }
    TakeEnd(WaitStatus);
    RecordStopped(!Stopped, TimeoutMs);
    emit SIGNAL_QvProcessHasFinished();
    return Stopped;
}
