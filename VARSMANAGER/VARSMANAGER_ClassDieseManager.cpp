/*
 * Queues requests to re-send variables and works through them from a single-shot timer. A write to
 * the request variable reaches NewDieseRequest, which appends a request; BackgroundDieseManager
 * then picks one whose client can take output and walks its variables through the mode methods.
 * These return false when the batch is full, and the position reached is kept in the request for a
 * later batch. A completed request ends in FinishRequest, which writes 0 to the request variable.
 * SetCacheValue and GetCacheValue hold one mode byte per client.
 */
#include "VARSMANAGER_ClassDieseManager.h"

#include "QT_COMDRIVER/COMDRIVER_ClassUniversalPort.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "VARSMANAGER_Helpers.h"
#include "catalogue/CATALOGUE_Flags.h"

#include <QTimer>

#include <algorithm>

CLASS_DIESE_MANAGER *VarsExtDieseManager = nullptr;

static char const DiesePath[] = "VARSMANAGER/VARSMANAGER_ClassDieseManager";

static void TraceNoEmitter(char const *Function, int Line, QStringList const &Sources)
{
    QvTracesLevelError(QString(DiesePath) + " " + Function + "() Line " + QString::number(Line) +
                           " No emitter in srcEvt " + (Sources.isEmpty() ? QString() : Sources.first()),
                       TRACES_MESSAGE_TYPE_MESSAGE);
}

CLASS_DIESE_MANAGER::CLASS_DIESE_MANAGER(CLASS_VARS_SIGNED<int> *Request, QList<CLASS_VARS *> VarList,
                                         QStringList const &Read, QObject *Parent)
    : QObject(Parent), RequestVar(Request), Vars(VarList), ReadSources(Read), Timer(new QTimer(this))
{
    // Qt can only store the arguments of a queued call when it knows their types, so SDWord is
    // registered before the connect.
    qRegisterMetaType<SDWord>("SDWord");
    // Queued, so the slot runs later from the event loop and not inside the write that caused it.
    connect(RequestVar, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_DIESE_MANAGER::NewDieseRequest,
            Qt::QueuedConnection);
    // All three entries exist even when no variable carries the flag; such a client then gets an
    // empty list, not the full one. A variable may be in several lists.
    QList<CLASS_VARS *> &Mtvw = EmitterLists["DBUS_MTVW"];
    QList<CLASS_VARS *> &Fav = EmitterLists["DBUS_FAV"];
    QList<CLASS_VARS *> &Cuedeck = EmitterLists["DBUS_Cuedeck"];
    for (CLASS_VARS *Var : Vars)
    {
        if (VarsHelpers_IsUpdateMtvw(Var))
            Mtvw.append(Var);
        if (VarsHelpers_IsUpdateLcd(Var))
            Fav.append(Var);
        if (VarsHelpers_IsUpdateCuedeck(Var))
            Cuedeck.append(Var);
    }
    Timer->setObjectName("TIMER_" + RequestVar->GetVarName().toUpper());
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, &CLASS_DIESE_MANAGER::BackgroundDieseManager);
}

CLASS_DIESE_MANAGER::~CLASS_DIESE_MANAGER()
{
    // Requests still waiting are deleted without their clients being told.
    Timer->stop();
    qDeleteAll(Requests);
}

void CLASS_DIESE_MANAGER::NewDieseRequest(CLASS_VARS *, QStringList const &Sources, int, QVariant const &Value)
{
    // Only the low byte counts: 257 gives mode 1, while 256 gives 0 and is ignored. Ignoring 0
    // also keeps the write made by FinishRequest from queuing a new request.
    unsigned char const Mode = static_cast<unsigned char>(Value.toUInt() & 0xFF);
    // Only a client's write names a requester to answer.
    if (Mode == 0 || Sources.size() < 2)
        return;
    T_DIESE_REQUEST *Request = new T_DIESE_REQUEST;
    Request->Sources = ReadSources;
    // With a one-element ReadSources the requester lands at element 2, where
    // BackgroundDieseManager looks for the client's list and where the cache methods start reading
    // an INTERNAL list. It is the last element in any case.
    Request->Sources << QString() << Sources.at(1);
    Request->Mode = Mode;
    Requests.append(Request);
    // A running timer is left alone, since restarting it at 0 would cut short the pause between
    // batches.
    if (!Timer->isActive())
        Timer->start(0);
}

void CLASS_DIESE_MANAGER::BackgroundDieseManager()
{
    // What a client let go for not reading was still to get is not produced.
    for (int Position = Requests.size() - 1; Position >= 0; --Position)
        if (CLASS_UNIVERSALPORT::IsClientLetGo(Requests.at(Position)->Sources.last()))
            FinishRequest(Position);
    // The timer is not re-armed here; the next NewDieseRequest starts it again.
    if (Requests.isEmpty())
        return;
    // A requester that does not read what it is sent is left waiting (its
    // output stays bounded) while the others are served.
    int const Served = FirstReadyRequest();
    if (Served < 0)
    {
        // Nothing here is told when a backlog clears, so the clients are polled again after 25 ms.
        Timer->start(25);
        return;
    }
    T_DIESE_REQUEST *Request = Requests.at(Served);
    QStringList Sources = Request->Sources;
    // A requester without a list of its own gets all of Vars. The lookup follows contains(), so it
    // never inserts an entry.
    QList<CLASS_VARS *> const &List =
        Sources.size() > 2 && EmitterLists.contains(Sources.at(2)) ? EmitterLists[Sources.at(2)] : Vars;
    unsigned int BatchCount = 0;
    int Position = Request->NextVariable;
    int NextIndex = Request->NextIndex;
    bool Stopped = false;
    for (; Position < List.size(); ++Position)
    {
        CLASS_VARS *Var = List.at(Position);
        bool Done;
        // Huge variables take the resumable path whatever the mode, because DieseAllMode would
        // start them from index 0 in each batch. Otherwise mode 1 sends whole variables, mode 3
        // does so only for those with several defaults, and other modes filter.
        if (Var->GetItemCount() > HUGE_VARIABLE)
            Done = DieseFilterDefaultMode(Var, Sources, &NextIndex, &BatchCount);
        else if (Request->Mode == 1 || (Request->Mode == 3 && Var->HasMultipleDefaultValues()))
            Done = DieseAllMode(Var, Sources, &BatchCount);
        else
            Done = DieseFilterDefaultMode(Var, Sources, &NextIndex, &BatchCount);
        if (!Done)
        {
            Stopped = true;
            break;
        }
        // Reset only once a variable is complete; on a stop, NextIndex must keep the place inside
        // it.
        NextIndex = 0;
    }
    if (Stopped)
    {
        Request->NextVariable = Position;
        Request->NextIndex = NextIndex;
    }
    else
        FinishRequest(Served);
    // Also armed when the queue has just emptied; the next run then returns at once.
    Timer->start(25);
}

void CLASS_DIESE_MANAGER::FinishRequest(int Position)
{
    T_DIESE_REQUEST *Request = Requests.takeAt(Position);
    // Copied first, because the request that holds the list is deleted on the next line.
    QStringList Sources = Request->Sources;
    delete Request;
    Sources[0] = QStringLiteral("INTERNAL");
    RequestVar->SetVarSigned(Sources, 0, {});
}

int CLASS_DIESE_MANAGER::FirstReadyRequest() const
{
    // The oldest ready request wins and keeps its place until finished, so a later one gets a
    // batch only while the earlier ones are backlogged.
    for (int Position = 0; Position < Requests.size(); ++Position)
        if (!CLASS_UNIVERSALPORT::IsClientBacklogged(Requests.at(Position)->Sources.last()))
            return Position;
    return -1;
}

// The request variable, variables without a default and variables without
// stored values are never re-sent.
bool CLASS_DIESE_MANAGER::Skipped(CLASS_VARS *Var) const
{
    return Var == RequestVar || !Var->HasADefaultValue() || !Var->HasCacheKey(QString());
}

bool CLASS_DIESE_MANAGER::DieseAllMode(CLASS_VARS *Var, QStringList const &Sources, unsigned int *BatchCount)
{
    if (Skipped(Var))
        return true;
    if (Var->GetItemCount() > HUGE_VARIABLE)
    {
        int Next = 0;
        // Resuming inside a huge variable goes through the filtered mode.
        return StoredEntriesMode(Var, Sources, &Next, BatchCount);
    }
    unsigned int const Items = static_cast<unsigned int>(Var->GetItemCount());
    // A variable is sent whole or put off: after 4000 indexes, one of 1500 would make 5500 and
    // waits. In an empty batch it goes out whatever its size, or one of 6000 would wait forever.
    if (*BatchCount != 0 && *BatchCount + Items > BATCH_BUDGET)
        return false;
    Var->LinearGetAll(Sources, false, QString());
    *BatchCount += Items;
    return true;
}

bool CLASS_DIESE_MANAGER::StoredEntriesMode(CLASS_VARS *Var, QStringList const &Sources, int *NextIndex,
                                            unsigned int *BatchCount)
{
    QList<int> Stored = Var->GetAllLinearIndexDifferentsFromDefault(QString());
    // Resuming relies on ascending order. If a batch stops after index 90 of 5, 90 and 70000,
    // NextIndex is 91 and the next batch skips 5 and 90.
    std::sort(Stored.begin(), Stored.end());
    for (int Index : Stored)
    {
        if (Index < *NextIndex)
            continue;
        *NextIndex = Index + 1;
        if (Var->LinearGetValue(Sources, Index, QString()) != Var->LinearGetDefaultValue(Index))
            Var->LinearGet(Sources, Index, QString());
        if (++*BatchCount > BATCH_BUDGET)
            return false;
    }
    *NextIndex = Var->GetItemCount();
    return true;
}

bool CLASS_DIESE_MANAGER::DieseFilterDefaultMode(CLASS_VARS *Var, QStringList const &Sources, int *NextIndex,
                                                 unsigned int *BatchCount)
{
    if (Skipped(Var))
        return true;
    // Tested before the flag below, so a huge variable is never sent index by index, even with
    // VAR_FLAG_EVERY_INDEX.
    if (Var->GetItemCount() > HUGE_VARIABLE)
        return StoredEntriesMode(Var, Sources, NextIndex, BatchCount);
    int const Count = Var->GetItemCount();
    bool const EveryIndex = (Var->GetFlags() & VAR_FLAG_EVERY_INDEX) != 0;
    // With 8000 indexes and an empty batch, 0 to 4999 are visited, the count reaches 5000 and
    // false is returned with NextIndex at 5000. The next batch visits the other 3000 and goes on
    // to the following variable.
    while (*NextIndex < Count)
    {
        int const Index = (*NextIndex)++;
        if (EveryIndex || Var->LinearGetValue(Sources, Index, QString()) != Var->LinearGetDefaultValue(Index))
            Var->LinearGet(Sources, Index, QString());
        // Every visited index counts, sent or not.
        if (++*BatchCount > BATCH_BUDGET)
            return false;
    }
    return true;
}

// The value is kept per client and the index plays no part. A two-element list gets its client
// appended, so {"EXTERN", "c1"} becomes {"EXTERN", "c1", "c1"}.
void CLASS_DIESE_MANAGER::SetCacheValue(unsigned int, unsigned char Value, QStringList *Sources)
{
    if (!Sources->isEmpty() && Sources->first() == QLatin1String("INTERNAL"))
    {
        if (Sources->size() < 2)
        {
            TraceNoEmitter("SetCacheValue", __LINE__, *Sources);
            return;
        }
        if (Sources->size() == 2)
        {
            Cache.insert(Sources->at(1), Value);
            Sources->append(Sources->at(1));
            return;
        }
        // In a longer INTERNAL list the clients start at element 2; each gets the value and
        // element 1 is passed over.
        for (int i = 2; i < Sources->size(); ++i)
            Cache.insert(Sources->at(i), Value);
        return;
    }
    if (Sources->size() < 2)
    {
        TraceNoEmitter("SetCacheValue", __LINE__, *Sources);
        return;
    }
    Cache.insert(Sources->at(1), Value);
    Sources->append(Sources->at(1));
}

unsigned char CLASS_DIESE_MANAGER::GetCacheValue(unsigned int, QStringList *Sources)
{
    unsigned char const Fallback = static_cast<unsigned char>(RequestVar->GetVarSignedDefaultValue({}) & 0xFF);
    if (!Sources->isEmpty() && Sources->first() == QLatin1String("INTERNAL"))
    {
        // The first listed client with a stored value decides; if none has one, the low byte of
        // the default is returned.
        for (int i = 2; i < Sources->size(); ++i)
        {
            auto It = Cache.constFind(Sources->at(i));
            if (It != Cache.constEnd())
                return *It;
        }
        return Fallback;
    }
    if (Sources->size() < 2)
    {
        TraceNoEmitter("GetCacheValue", __LINE__, *Sources);
        return Fallback;
    }
    return Cache.value(Sources->at(1), Fallback);
}

#include "moc_VARSMANAGER_ClassDieseManager.cpp"
