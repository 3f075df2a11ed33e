/*
 * Carries a Unix signal from the handler to the event loop. OnSignal writes the signal's number as
 * one byte into a socket pair, and the notifier on the other end runs Drain. The descriptors are
 * file-level because a handler is given nothing but the signal number.
 */
#include "LAUNCHER_QuitSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
int Pipe[2] = {-1, -1};
int const Handled[] = {SIGTERM, SIGHUP, SIGINT};
bool Held = false;
sigset_t MaskBefore;

void OnSignal(int Signal)
{
    // write may change errno, which the interrupted code may be about to read.
    int const Saved = errno;
    unsigned char const Byte = static_cast<unsigned char>(Signal);
    // Nothing useful to do when the pipe is full: a quit is pending already.
    ssize_t const Written = ::write(Pipe[1], &Byte, 1);
    (void)Written;
    errno = Saved;
}
}

CLASS_QUIT_SIGNALS::CLASS_QUIT_SIGNALS(QObject *Parent) : QObject(Parent)
{
    // A second object made while the first lives stops here: IsValid is then false and the mask
    // set by Hold stays until Release.
    if (Pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Pipe) != 0)
        return;
    ::fcntl(Pipe[1], F_SETFL, ::fcntl(Pipe[1], F_GETFL) | O_NONBLOCK);
    ::fcntl(Pipe[0], F_SETFL, ::fcntl(Pipe[0], F_GETFL) | O_NONBLOCK);
    Notifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, &CLASS_QUIT_SIGNALS::Drain);
    struct sigaction Action = {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    for (int Signal : Handled)
        ::sigaction(Signal, &Action, nullptr);
    // Comes after the handlers are installed: a signal held back until now would otherwise take
    // its default action.
    Release();
}

void CLASS_QUIT_SIGNALS::Hold()
{
    if (Held)
        return;
    sigset_t Signals;
    sigemptyset(&Signals);
    for (int Signal : Handled)
        sigaddset(&Signals, Signal);
    // MaskBefore is meaningful only while Held; a repeated Hold would overwrite it with the
    // blocked mask.
    Held = ::pthread_sigmask(SIG_BLOCK, &Signals, &MaskBefore) == 0;
}

void CLASS_QUIT_SIGNALS::Release()
{
    if (!Held)
        return;
    Held = false;
    ::pthread_sigmask(SIG_SETMASK, &MaskBefore, nullptr);
}

CLASS_QUIT_SIGNALS::~CLASS_QUIT_SIGNALS()
{
    if (Notifier == nullptr)
        return;
    // The default actions return before the descriptors close, so that OnSignal does not write to
    // a closed one.
    for (int Signal : Handled)
        ::signal(Signal, SIG_DFL);
    delete Notifier;
    ::close(Pipe[0]);
    ::close(Pipe[1]);
    Pipe[0] = Pipe[1] = -1;
}

void CLASS_QUIT_SIGNALS::Drain()
{
    unsigned char Bytes[16];
    ssize_t Count;
    // The non-blocking read ends the loop once the pair is empty. SIGTERM then SIGINT give bytes
    // 15 and 2, hence two emissions.
    while ((Count = ::read(Pipe[0], Bytes, sizeof(Bytes))) > 0)
        for (ssize_t i = 0; i < Count; ++i)
            emit SIGNAL_Quit(int(Bytes[i]));
}
