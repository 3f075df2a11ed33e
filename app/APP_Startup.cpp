#include "APP_Startup.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

QThread *BlockingRequestThreadRead = nullptr;
QThread *BlockingRequestThreadWrite = nullptr;
QThread *TraceWorkerThread = nullptr;
QThread *UpdaterWorkerThread = nullptr;
QThread *WebTaviWorkerThread = nullptr;

namespace
{
QMutex ListsLock;
QList<QList<CLASS_VARS *> const *> &Lists()
{
    static QList<QList<CLASS_VARS *> const *> Registered;
    return Registered;
}

QThread *NewNamedThread(char const *Name)
{
    QThread *Thread = new QThread();
    Thread->setObjectName(QString::fromLatin1(Name));
    return Thread;
}
}

void APP_CreateWorkerThreads()
{
    BlockingRequestThreadRead = NewNamedThread("THREAD_BLOCKING");
    BlockingRequestThreadWrite = NewNamedThread("THREAD_BLOCKING_WRITE");
    TraceWorkerThread = NewNamedThread("THREAD_TRACES");
    UpdaterWorkerThread = NewNamedThread("THREAD_UPDATER");
    WebTaviWorkerThread = NewNamedThread("THREAD_WEBTAVI");
}

QList<QThread *> APP_WorkerThreads()
{
    QList<QThread *> Threads;
    for (QThread *Thread : {BlockingRequestThreadRead, BlockingRequestThreadWrite, TraceWorkerThread,
                            UpdaterWorkerThread, WebTaviWorkerThread})
        if (Thread != nullptr)
            Threads.append(Thread);
    return Threads;
}

void APP_StartWorkerThreads()
{
    for (QThread *Thread : APP_WorkerThreads())
        Thread->start(QThread::InheritPriority);
}

void APP_FlushAndStopBanks()
{
    if (VarsMemFatObj != nullptr)
        VarsMemFatObj->FlushAndStopBanks();
}

void APP_ExitHandler(int Code)
{
    APP_FlushAndStopBanks();
    for (QThread *Thread : APP_WorkerThreads())
    {
        Thread->quit();
        Thread->wait(250);
    }
    QCoreApplication::exit(Code);
}

void APP_ExitNoWait(int Code)
{
    APP_FlushAndStopBanks();
    for (QThread *Thread : APP_WorkerThreads())
        Thread->quit();
    QCoreApplication::exit(Code);
}

void APP_RegisterVarList(QList<CLASS_VARS *> const *List)
{
    QMutexLocker Locker(&ListsLock);
    if (List != nullptr && !Lists().contains(List))
        Lists().append(List);
}

void APP_UnregisterVarList(QList<CLASS_VARS *> const *List)
{
    QMutexLocker Locker(&ListsLock);
    Lists().removeAll(List);
}

CLASS_VARS *APP_FindVar(QString const &Name)
{
    QMutexLocker Locker(&ListsLock);
    for (QList<CLASS_VARS *> const *List : Lists())
        for (CLASS_VARS *Var : *List)
            if (Var != nullptr && Var->GetVarName() == Name)
                return Var;
    return nullptr;
}

QVariant APP_GetVar(QString const &Name, QStringList const &Sources, std::vector<int> const &Index,
                    QVariant const &Fallback)
{
    CLASS_VARS *Var = APP_FindVar(Name);
    return Var != nullptr ? Var->Get(Sources, Index) : Fallback;
}

bool APP_SetVar(QString const &Name, QStringList const &Sources, QVariant const &Value,
                std::vector<int> const &Index)
{
    CLASS_VARS *Var = APP_FindVar(Name);
    if (Var == nullptr)
        return false;
    Var->Set(Sources, Value, Index);
    return true;
}
