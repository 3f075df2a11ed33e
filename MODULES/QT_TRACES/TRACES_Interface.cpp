/*
 * Forwards trace calls to one process-wide worker, held in an atomic pointer that is null until
 * QvTracesInit gets as far as building one. Calls that need the worker load the pointer once into
 * a local, so the null test and the use concern the same object; with a null pointer the request
 * is dropped. The application level stands apart: it prints through Qt's debug output and needs no
 * worker.
 */
#include "TRACES_Interface.h"

#include "TRACES_ClassWorkerFile.h"

#include <QDebug>
#include <QThread>
#include <atomic>
#include <cstdio>

namespace
{
// Set once during start-up, never deleted.
std::atomic<CLASS_WORKER *> ModuleWorker{nullptr};
std::atomic<bool> DebugLevel{false};
std::atomic<bool> AppLevel{false};
}

void QvTracesInit(QString const &Name, QString const &, QDir const &TraceDir, QThread *Thread,
                  TRACES_ErrorCallback ErrorCallback, TRACES_RotationCallback RotationCallback,
                  unsigned int RotationInterval, TRACES_FileNumberFunction FileNumberFunction, bool LinksInThread)
{
    // A second call while an initialised worker exists changes nothing, neither the levels nor the
    // clock.
    CLASS_WORKER *Current = ModuleWorker;
    if (Current && Current->GetStatusInit())
        return;
    DebugLevel = true;
    AppLevel = false;
    TRACE_FunctionHlp_StartMachineTime();
    // Registered before the first worker exists: a report made in between finds a null
    // ModuleWorker and is dropped.
    TRACE_FunctionHlp_SetErrorReport([](QString const &Text) { QvTracesLevelError(Text); });

    QString const AbsPath = TraceDir.absolutePath();
    if (AbsPath.isEmpty())
        return;
    // The folder is not created here. Without it no worker is built, so the notice goes to stderr.
    if (!TraceDir.exists())
    {
        fprintf(stderr, "Can't write logs, %s do not exist\n", AbsPath.toUtf8().constData());
        fflush(stderr);
        return;
    }
    // The links can be left to the worker's thread only when there is one: a null Thread gives
    // LINKS_NOW even if LinksInThread is true.
    CLASS_WORKER *Worker = new CLASS_WORKER_FILE(
        AbsPath + QLatin1Char('/') + Name, Name, ErrorCallback, RotationCallback, RotationInterval, FileNumberFunction,
        nullptr, LinksInThread && Thread ? CLASS_WORKER_FILE::LINKS_IN_WORKER_THREAD : CLASS_WORKER_FILE::LINKS_NOW);
    if (Thread)
        Worker->moveToThread(Thread);
    // Published last, so a thread that sees the pointer finds the worker built and already moved
    // to Thread.
    ModuleWorker = Worker;
}

void QvTracesStart(bool NewFiles)
{
    CLASS_WORKER *Worker = ModuleWorker;
    if (!Worker || !Worker->GetStatusInit())
        return;
    // This branch only asks a file worker to switch files; SetStatusEnableTrace(true) is reached
    // with NewFiles false.
    if (NewFiles)
    {
        if (Worker->GetWorkerType() != 2)
        {
            if (auto *FileWorker = qobject_cast<CLASS_WORKER_FILE *>(Worker))
                FileWorker->SwitchToNewFile();
        }
    }
    else if (!Worker->GetStatusEnableTrace())
    {
        Worker->SetStatusEnableTrace(true);
    }
}

void QvTracesStop()
{
    // The worker itself is kept, so QvTracesStart(false) can enable writing again.
    if (CLASS_WORKER *Worker = ModuleWorker)
        Worker->SetStatusEnableTrace(false);
}

void QvTracesLevelInfo(QString const &Text, int MessageType)
{
    if (CLASS_WORKER *Worker = ModuleWorker)
        Worker->WriteTraceInfo(Text, MessageType);
}

void QvTracesLevelError(QString const &Text, int MessageType)
{
    if (CLASS_WORKER *Worker = ModuleWorker)
        Worker->WriteTraceError(Text, MessageType);
}

void QvTracesLevelInfoMade(std::function<QString()> Make, int MessageType)
{
    if (CLASS_WORKER *Worker = ModuleWorker)
        Worker->WriteTraceMade(false, std::move(Make), MessageType);
}

void QvTracesLevelErrorMade(std::function<QString()> Make, int MessageType)
{
    if (CLASS_WORKER *Worker = ModuleWorker)
        Worker->WriteTraceMade(true, std::move(Make), MessageType);
}

void QvTracesMakePending()
{
    if (CLASS_WORKER *Worker = ModuleWorker)
        Worker->MakePending();
}

void QvTracesWriteLeftLines()
{
    if (CLASS_WORKER *Worker = ModuleWorker)
        Worker->WriteLeftLines();
}

void QvTracesDeleteToSize(qint64 ByteLimit, unsigned int RunLimit)
{
    CLASS_WORKER *Worker = ModuleWorker;
    if (Worker && Worker->GetStatusInit())
        Worker->DeleteToSize(ByteLimit, RunLimit);
}

void QvTracesDeleteToSizeInThread(qint64 ByteLimit, unsigned int RunLimit)
{
    CLASS_WORKER *Worker = ModuleWorker;
    // The cast gives null for a worker of another class, and the request is then ignored.
    if (Worker && Worker->GetStatusInit())
        if (auto *FileWorker = qobject_cast<CLASS_WORKER_FILE *>(Worker))
            FileWorker->DeleteToSizeInThread(ByteLimit, RunLimit);
}

void QvTracesLevelDebug_Enable(bool Enable)
{
    DebugLevel = Enable;
}

bool QvTracesLevelDebug_IsEnable()
{
    return DebugLevel;
}

void QvTracesLevelDebug(QString const &) {}

void QvTracesLevelApp_Enable(bool Enable)
{
    AppLevel = Enable;
}

bool QvTracesLevelApp_IsEnable()
{
    return AppLevel;
}

void QvTracesLevelApp(QString const &Text)
{
    if (!AppLevel)
        return;
    QMessageLogger().debug() << (TRACE_FunctionHlp_GetTraceFormatTime() +
                                 TRACE_FunctionHlp_GetThreadName(QThread::currentThread()) + Text);
}
