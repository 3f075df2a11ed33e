#ifndef LAUNCHER_TRACES_H
#define LAUNCHER_TRACES_H

// lanvik's trace files: <user folder>/QV_TRACES/<application name>/ (see
// LAUNCHER_UserFolder), never rotated.

class QCoreApplication;
class QThread;

extern QThread *TraceWorkerThread;

void TRACES_Init(QCoreApplication &Application, QThread *Thread);

#endif
