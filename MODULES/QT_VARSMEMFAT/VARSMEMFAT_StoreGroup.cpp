#include "VARSMEMFAT_StoreGroup.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

namespace
{
QMutex &Lock()
{
    static QMutex Instance;
    return Instance;
}
QWaitCondition &Formed()
{
    static QWaitCondition Instance;
    return Instance;
}
// Guarded by Lock.
int Open = 0;
int Forming = 0;
int Waiting = 0;
quint32 Held = 0;
quint32 Last = 0;
thread_local int Depth = 0;
thread_local quint32 Current = 0;
// The bank that took the current group's first setting; whether a second
// one was said.
thread_local void const *FirstBank = nullptr;
thread_local bool SpanSaid = false;
}

bool VARSMEMFAT_GroupTakesBank(void const *Bank)
{
    if (Current == 0 || FirstBank == nullptr || FirstBank == Bank)
    {
        if (Current != 0)
            FirstBank = Bank;
        return true;
    }
    if (SpanSaid)
        return true;
    SpanSaid = true;
    return false;
}

void VARSMEMFAT_BeginStoreGroup()
{
    if (Depth++ != 0)
        return;
    QMutexLocker Locker(&Lock());
    // A batch taking its settings now would take part of the action.
    while (Forming > 0)
    {
        ++Waiting;
        Formed().wait(&Lock());
        --Waiting;
    }
    quint32 Id = ++Last;
    if (Id == 0)
        Id = ++Last;
    Current = Id;
    FirstBank = nullptr;
    SpanSaid = false;
    ++Open;
}

void VARSMEMFAT_EndStoreGroup()
{
    if (Depth <= 0)
        return;
    if (--Depth == 0)
    {
        QMutexLocker Locker(&Lock());
        Current = 0;
        --Open;
    }
}

VARSMEMFAT_STORE_GROUP::VARSMEMFAT_STORE_GROUP()
{
    VARSMEMFAT_BeginStoreGroup();
}

VARSMEMFAT_STORE_GROUP::~VARSMEMFAT_STORE_GROUP()
{
    VARSMEMFAT_EndStoreGroup();
}

quint32 VARSMEMFAT_CurrentStoreGroup()
{
    return Current;
}

int VARSMEMFAT_OpenStoreGroups()
{
    QMutexLocker Locker(&Lock());
    return Open;
}

void VARSMEMFAT_HoldStoreGroup(quint32 Group)
{
    QMutexLocker Locker(&Lock());
    Held = Group;
}

void VARSMEMFAT_LetGoStoreGroup(quint32 Group)
{
    QMutexLocker Locker(&Lock());
    if (Held == Group)
        Held = 0;
}

quint32 VARSMEMFAT_HeldStoreGroup()
{
    QMutexLocker Locker(&Lock());
    return Held;
}

int VARSMEMFAT_GroupsWaitingForABatch()
{
    QMutexLocker Locker(&Lock());
    return Waiting;
}

VARSMEMFAT_BATCH_FORMING::VARSMEMFAT_BATCH_FORMING()
{
    QMutexLocker Locker(&Lock());
    if (Open > 0)
        return;
    ++Forming;
    Taken = true;
}

VARSMEMFAT_BATCH_FORMING::~VARSMEMFAT_BATCH_FORMING()
{
    Release();
}

void VARSMEMFAT_BATCH_FORMING::Release()
{
    if (!Taken)
        return;
    Taken = false;
    QMutexLocker Locker(&Lock());
    if (--Forming == 0)
        Formed().wakeAll();
}
