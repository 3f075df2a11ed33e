#include "APP_CrashReport.h"

#include <csignal>
#include <cstdio>
#include <execinfo.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{
int const FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The handler runs here: a stack overflow leaves no room on the thread's own.
char AlternateStack[64 * 1024];

void Write(char const *Text, int Size)
{
    while (Size > 0)
    {
        ssize_t const Written = ::write(STDERR_FILENO, Text, size_t(Size));
        if (Written <= 0)
            return;
        Text += Written;
        Size -= int(Written);
    }
}

void OnFatalSignal(int Signal, siginfo_t *Info, void *)
{
    char Thread[17] = {};
    ::prctl(PR_GET_NAME, Thread);
    char Line[200];
    int const Size = std::snprintf(Line, sizeof Line, "draxim: fatal signal %d at address %p in thread %s; stack:\n",
                                   Signal, Info != nullptr ? Info->si_addr : nullptr, Thread);
    Write(Line, Size);
    void *Frames[64];
    ::backtrace_symbols_fd(Frames, ::backtrace(Frames, 64), STDERR_FILENO);
    // The handler was reset on entry: the signal now ends the process as it
    // would have without it (core, exit status).
    ::raise(Signal);
}
} // namespace

void APP_InstallCrashReport()
{
    // The first backtrace may load what it needs: not in the handler.
    void *Warm[1];
    ::backtrace(Warm, 1);
    stack_t Stack = {};
    Stack.ss_sp = AlternateStack;
    Stack.ss_size = sizeof AlternateStack;
    ::sigaltstack(&Stack, nullptr);
    struct sigaction Action = {};
    Action.sa_sigaction = OnFatalSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    for (int Signal : FatalSignals)
        ::sigaction(Signal, &Action, nullptr);
}
