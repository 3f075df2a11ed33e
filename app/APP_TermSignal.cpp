#include "APP_TermSignal.h"

#include "APP_Startup.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
int TermPipe[2] = {-1, -1};
std::function<void()> TermCleanup;
// The signals the main thread has taken from the pipe.
int Taken = 0;

void OnTermSignal(int)
{
    char const Byte = 1;
    // Nothing else is async-signal-safe here; a full pipe already holds a request.
    ssize_t const Written = ::write(TermPipe[1], &Byte, 1);
    (void)Written;
}
}

void APP_InstallTermSignalHandler()
{
    if (TermPipe[0] >= 0)
        return;
    if (::pipe(TermPipe) != 0)
        return;
    for (int Fd : TermPipe)
        ::fcntl(Fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(TermPipe[1], F_SETFL, O_NONBLOCK);

    auto *Notifier = new QSocketNotifier(TermPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(Notifier, &QSocketNotifier::activated, Notifier, [Notifier]() {
        Notifier->setEnabled(false);
        char Byte;
        if (::read(TermPipe[0], &Byte, 1) == 1)
            ++Taken;
        QvTracesLevelInfo(QStringLiteral("app/APP_TermSignal APP_InstallTermSignalHandler() Line ") +
                              QString::number(__LINE__) + " Termination requested",
                          0);
        // Already leaving (a failed web-server start, a shutdown request):
        // the worker threads are ending and the loop is about to return.
        if (APP_ExitStarted())
            return;
        if (TermCleanup)
            TermCleanup();
        APP_ExitHandler(0);
    });

    struct sigaction Action = {};
    Action.sa_handler = OnTermSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    // Whatever the process inherited (a script's background job starts with
    // SIGINT ignored): a stop from the terminal or a hang-up ends the device
    // as SIGTERM does.
    for (int Signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(Signal, &Action, nullptr);
    // A peer gone while the device writes to it (a pipe to a child) is an
    // error of that write, never the end of the device.
    ::signal(SIGPIPE, SIG_IGN);
}

void APP_SetTermCleanup(std::function<void()> Cleanup)
{
    TermCleanup = std::move(Cleanup);
}

bool APP_WaitTermSignal(int Other, int TimeoutMs)
{
    struct pollfd Fds[2];
    nfds_t Count = 0;
    if (TermPipe[0] >= 0)
        Fds[Count++] = {TermPipe[0], POLLIN, 0};
    if (Other >= 0)
        Fds[Count++] = {Other, POLLIN, 0};
    if (Count == 0)
        return false;
    int Got;
    do
        Got = ::poll(Fds, Count, TimeoutMs);
    while (Got < 0 && errno == EINTR);
    if (Got <= 0 || TermPipe[0] < 0 || (Fds[0].revents & POLLIN) == 0)
        return false;
    char Byte;
    if (::read(TermPipe[0], &Byte, 1) != 1)
        return false;
    ++Taken;
    return true;
}

int APP_TermSignalsTaken()
{
    return Taken;
}
