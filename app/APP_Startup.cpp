#include "APP_Startup.h"

#include "MACHINE_CONFIG/MACHINE_CONFIG_ClassIniFileParser.h"
#include "QT_COMDRIVER/PortTCP/COMDRIVER_EarlyListeners.h"
#include "QT_UTILS/UTILS_LeaveProcessor.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <vector>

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

// Names of the registered variables, first occurrence in registration order,
// as (list, position). The lists only grow in practice: new tails are added;
// a list that shrank or whose first entry or old last entry moved has the
// index built again, and so does a hit whose entry no longer carries the name.
struct T_LIST_SHAPE
{
    int Size;
    CLASS_VARS const *First;
    CLASS_VARS const *Last;
};

struct T_POSITION
{
    int List = -1; // -1 while the name is being added
    int At = -1;
};

struct T_NAME_INDEX
{
    QHash<QString, T_POSITION> Positions;
    std::vector<T_LIST_SHAPE> Shapes;
    bool Built = false;
};

T_NAME_INDEX &NameIndex()
{
    static T_NAME_INDEX Index;
    return Index;
}

T_LIST_SHAPE ShapeOf(QList<CLASS_VARS *> const &List)
{
    return {int(List.size()), List.isEmpty() ? nullptr : List.first(), List.isEmpty() ? nullptr : List.last()};
}

// Adds entries [From, end) of list L; an entry already indexed from an
// earlier list, or from an earlier position of L, keeps its place.
void IndexTail(T_NAME_INDEX &Index, int L, QList<CLASS_VARS *> const &List, int From)
{
    for (int i = From; i < List.size(); ++i)
    {
        if (List.at(i) == nullptr)
            continue;
        T_POSITION &Entry = Index.Positions[List.at(i)->GetVarName()];
        if (Entry.List < 0 || Entry.List > L)
            Entry = T_POSITION{L, i};
    }
}

// Brings the index up to date: a list that only grew since the last call
// gets its new tail indexed, any other change rebuilds the whole index.
void UpdateIndex(T_NAME_INDEX &Index)
{
    QList<QList<CLASS_VARS *> const *> const &Registered = Lists();
    bool Rebuild = !Index.Built || Index.Shapes.size() != size_t(Registered.size());
    for (int l = 0; !Rebuild && l < Registered.size(); ++l)
    {
        QList<CLASS_VARS *> const &List = *Registered.at(l);
        T_LIST_SHAPE const &Then = Index.Shapes[size_t(l)];
        Rebuild = List.size() < Then.Size ||
                  (Then.Size > 0 && (List.first() != Then.First || List.at(Then.Size - 1) != Then.Last));
    }
    if (Rebuild)
    {
        Index.Positions.clear();
        Index.Shapes.assign(size_t(Registered.size()), T_LIST_SHAPE{0, nullptr, nullptr});
        int Total = 0;
        for (QList<CLASS_VARS *> const *List : Registered)
            Total += List->size();
        Index.Positions.reserve(Total);
        Index.Built = true;
    }
    for (int l = 0; l < Registered.size(); ++l)
    {
        QList<CLASS_VARS *> const &List = *Registered.at(l);
        T_LIST_SHAPE &Then = Index.Shapes[size_t(l)];
        if (List.size() == Then.Size)
            continue;
        IndexTail(Index, l, List, Then.Size);
        Then = ShapeOf(List);
    }
}

CLASS_VARS *IndexedFind(T_NAME_INDEX const &Index, QString const &Name, bool *Stale)
{
    *Stale = false;
    auto const Found = Index.Positions.constFind(Name);
    if (Found == Index.Positions.constEnd())
        return nullptr;
    CLASS_VARS *Var = Lists().at(Found->List)->at(Found->At);
    if (Var != nullptr && Var->GetVarName() == Name)
        return Var;
    *Stale = true;
    return nullptr;
}

QThread *NewNamedThread(char const *Name)
{
    QThread *Thread = new QThread();
    Thread->setObjectName(QString::fromLatin1(Name));
    return Thread;
}
}

void APP_ListenEarly(int Argc, char **Argv)
{
    // The one form main accepts: a session folder and nothing else.
    if (Argc != 2 || Argv[1][0] == '-')
        return;
    QString const Session = QString::fromLocal8Bit(Argv[1]);
    if (!QFileInfo(Session).isDir())
        return;
    CLASS_INI_FILE_PARSER::T_SERVER_PORTS const Ports =
        CLASS_INI_FILE_PARSER::ReadServerPorts(Session + QStringLiteral("/settings.ini"));
    for (int Port : {Ports.IntQvpPort, Ports.IntQvjPort})
        if (Port > 0 && Port <= 65535)
            ComDriver_ListenEarly(static_cast<quint16>(Port));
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
        UTILS_StartThreadAway(Thread);
}

void APP_FlushAndStopBanks()
{
    if (VarsMemFatObj != nullptr)
        VarsMemFatObj->FlushAndStopBanks();
}

namespace
{
std::atomic<bool> ExitStarted{false};
}

bool APP_ExitStarted()
{
    return ExitStarted.load();
}

void APP_ExitHandler(int Code)
{
    ExitStarted = true;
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
    ExitStarted = true;
    APP_FlushAndStopBanks();
    for (QThread *Thread : APP_WorkerThreads())
        Thread->quit();
    QCoreApplication::exit(Code);
    // Called from the web server's thread, possibly before the main loop has
    // started (which would forget the request): posted as well.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [Code] { QCoreApplication::exit(Code); }, Qt::QueuedConnection);
}

void APP_RegisterVarList(QList<CLASS_VARS *> const *List)
{
    QMutexLocker Locker(&ListsLock);
    if (List != nullptr && !Lists().contains(List))
        Lists().append(List);
    NameIndex().Built = false;
}

void APP_UnregisterVarList(QList<CLASS_VARS *> const *List)
{
    QMutexLocker Locker(&ListsLock);
    Lists().removeAll(List);
    NameIndex().Built = false;
}

CLASS_VARS *APP_FindVar(QString const &Name)
{
    QMutexLocker Locker(&ListsLock);
    T_NAME_INDEX &Index = NameIndex();
    UpdateIndex(Index);
    bool Stale = false;
    CLASS_VARS *Var = IndexedFind(Index, Name, &Stale);
    if (Stale)
    {
        Index.Built = false;
        UpdateIndex(Index);
        Var = IndexedFind(Index, Name, &Stale);
    }
    return Var;
}

QVariant APP_GetVar(QString const &Name, QStringList const &Sources, std::vector<int> const &Index,
                    QVariant const &Fallback)
{
    CLASS_VARS *Var = APP_FindVar(Name);
    return Var != nullptr ? Var->Get(Sources, Index) : Fallback;
}

bool APP_SetVar(QString const &Name, QStringList const &Sources, QVariant const &Value, std::vector<int> const &Index)
{
    CLASS_VARS *Var = APP_FindVar(Name);
    if (Var == nullptr)
        return false;
    Var->Set(Sources, Value, Index);
    return true;
}
