#include "UTILS_ChildProcess.h"

#include <mutex>

#include <csignal>

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{
// This process's id while this thread starts a child, 0 otherwise.
thread_local pid_t StartingParent = 0;

// In the child, right after the fork, before Qt's wait for the go-ahead.
void ForkedChild()
{
    if (StartingParent == 0)
        return;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that ended before the line above is not signalled for.
    if (::getppid() != StartingParent)
        ::_exit(127);
}

void ForkedParent()
{
    StartingParent = 0;
}

std::once_flag Registered;
}

CLASS_UTILS_CHILDPROCESS::CLASS_UTILS_CHILDPROCESS(QObject *Parent) : QProcess(Parent)
{
    std::call_once(Registered, [] { ::pthread_atfork(nullptr, ForkedParent, ForkedChild); });
    // Starting is set in the starting thread just before the fork.
    connect(
        this, &QProcess::stateChanged, this,
        [](QProcess::ProcessState State) { StartingParent = State == QProcess::Starting ? ::getpid() : 0; },
        Qt::DirectConnection);
}

void CLASS_UTILS_CHILDPROCESS::setupChildProcess()
{
    ::prctl(PR_SET_PDEATHSIG, 0);
}
