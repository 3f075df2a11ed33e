#ifndef APP_STARTUP_H
#define APP_STARTUP_H

// Worker threads of draxim and the exit path.

#include <QList>

class QCoreApplication;
class QThread;

extern QThread *BlockingRequestThreadRead;
extern QThread *BlockingRequestThreadWrite;
extern QThread *TraceWorkerThread;
extern QThread *UpdaterWorkerThread;
extern QThread *WebTaviWorkerThread;

// Creates and names the five worker threads (not started).
void APP_CreateWorkerThreads();
// Starts them, in their order, with inherited priority.
void APP_StartWorkerThreads();
// The five threads in their order (null entries left out).
QList<QThread *> APP_WorkerThreads();

// Pending bank saves are written and the bank thread is stopped.
void APP_FlushAndStopBanks();
// Ordinary exit: banks flushed, each worker thread quit and waited for up to
// 250 ms in order, then the main event loop is left with Code.
void APP_ExitHandler(int Code);
// Failed web-server start: banks flushed, threads asked to quit without
// waiting, the main event loop left with 0.
void APP_ExitNoWait(int Code);
// Whether one of the two above has run: the main event loop is being left.
bool APP_ExitStarted();

// Listens on the QVP and QVJ ports the command line's session gives, before
// the device is built: a client connecting meanwhile waits for its answer
// instead of being refused. Does nothing for any other command line; the
// servers take the sockets over when they open (see ComDriver_ListenEarly).
void APP_ListenEarly(int Argc, char **Argv);
// The QVP read of xREADY and its answer before the start-up has ended,
// which the QVP port gives while the device is built.
inline constexpr char APP_EARLY_REQUEST[] = "SYrdy\n";
inline constexpr char APP_EARLY_ANSWER[] = "SYrdy0\n";

#endif
