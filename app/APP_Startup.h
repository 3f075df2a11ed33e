#ifndef APP_STARTUP_H
#define APP_STARTUP_H

// Worker threads of draxim and the exit path.

#include <QList>
#include <QString>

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

// Pending bank saves are written and the bank thread is stopped, for a stop
// that ends with Code. A stop that waits for the disk says so on the
// standard error (after 1 s, then every 5 s: how many settings are still to
// be stored, and where); a termination signal meanwhile, or 60 s of
// waiting, ends the process at once: with APP_EXIT_UNSTORED and their
// count on the standard error when settings are still unstored, else Code.
void APP_FlushAndStopBanks(int Code = 0);
// Ordinary exit: banks flushed, each worker thread quit and waited for up to
// 250 ms in order, then the main event loop is left with Code.
void APP_ExitHandler(int Code);
// Whether it has run: the main event loop is being left.
bool APP_ExitStarted();

// The exit status of a start the device cannot serve (an unwritable session,
// a port it cannot listen on, a bad setting, a web server that did not
// start): 255, as a command-line error; 0 is a shutdown, 1 a reboot request.
inline constexpr int APP_EXIT_REFUSED = 255;
// A stop (0, or 1 for a reboot) that leaves settings it could not store.
inline constexpr int APP_EXIT_UNSTORED = 4;
// The exit status of a device that ends with Code, its banks flushed:
// APP_EXIT_UNSTORED for a stop with settings still unstored (said on the
// standard error and in the error trace with their count), else Code.
int APP_StopStatus(int Code);
// "draxim: <Reason>" on the standard error and in the error trace (once the
// trace module runs); returns APP_EXIT_REFUSED.
int APP_RefuseStart(QString const &Reason);
// Why the device could not keep what it stores in the current folder (the
// session): the folder, or a folder of its memory banks, that cannot be
// written; empty when every one can.
QString APP_SessionWriteFailure();

#endif
