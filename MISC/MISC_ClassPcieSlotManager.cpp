/*
 * Keeps track of which user holds a transfer slot by storing the user's number in one variable per
 * slot kind. The public methods pick the variable and mutex of their kind and pass them to the
 * shared helpers, which test and write in one locked step. The queries read without the mutex, so
 * their answer may be out of date when the caller acts on it; a true result from the asking call
 * is what grants ownership.
 */
#include "MISC_ClassPcieSlotManager.h"

#include "catalogue/internal/CATALOGUE_Internal.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"

#include <QMutexLocker>

CLASS_PCIE_SLOT_MANAGER *PcieSlotSharingManager = nullptr;

namespace
{
int Owner(CLASS_VARS_SIGNED<int> *Var, int Slot)
{
    return Var->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Slot});
}

// A user the variable refuses (outside 1..3) never wins: the write is read back.
bool AskLock(QMutex &Lock, CLASS_VARS_SIGNED<int> *Var, int Slot, int User)
{
    QMutexLocker Locker(&Lock);
    // User 0 is the free mark and cannot take a slot. The owner is refused too: when 2 holds the
    // slot, a second request by 2 returns false.
    if (User == 0 || Owner(Var, Slot) != 0)
        return false;
    Var->SetVarSigned(VAR_EVT_SRC_INTERNAL, User, {Slot});
    return Owner(Var, Slot) == User;
}

// False when User does not own the slot.
bool FreeLock(QMutex &Lock, CLASS_VARS_SIGNED<int> *Var, int Slot, int User)
{
    QMutexLocker Locker(&Lock);
    // The test and the write share one lock, so ownership cannot change between them.
    if (Owner(Var, Slot) != User)
        return false;
    Var->SetVarSigned(VAR_EVT_SRC_INTERNAL, 0, {Slot});
    return true;
}
}

bool CLASS_PCIE_SLOT_MANAGER::IsSlowSlotUsed(int Slot)
{
    return GetUserForSlowSlot(Slot) != 0;
}

bool CLASS_PCIE_SLOT_MANAGER::IsFastSlotUsed(int Slot)
{
    return GetUserForFastSlot(Slot) != 0;
}

int CLASS_PCIE_SLOT_MANAGER::GetUserForSlowSlot(int Slot)
{
    return Owner(nTRANSFER_SLOW_PCIE_USED_BY_Desc, Slot);
}

int CLASS_PCIE_SLOT_MANAGER::GetUserForFastSlot(int Slot)
{
    return Owner(nTRANSFER_FAST_PCIE_USED_BY_Desc, Slot);
}

bool CLASS_PCIE_SLOT_MANAGER::AskLockSlowSlot(int Slot, int User)
{
    return AskLock(SlowSlotLock, nTRANSFER_SLOW_PCIE_USED_BY_Desc, Slot, User);
}

bool CLASS_PCIE_SLOT_MANAGER::AskLockFastSlot(int Slot, int User)
{
    return AskLock(FastSlotLock, nTRANSFER_FAST_PCIE_USED_BY_Desc, Slot, User);
}

void CLASS_PCIE_SLOT_MANAGER::FreeLockSlowSlot(int Slot, int User)
{
    if (!FreeLock(SlowSlotLock, nTRANSFER_SLOW_PCIE_USED_BY_Desc, Slot, User))
        QvTracesLevelError(TRACE_LOCATION("MISC/MISC_ClassPcieSlotManager") + "Bad user asking for release slot.", 0);
}

void CLASS_PCIE_SLOT_MANAGER::FreeLockFastSlot(int Slot, int User)
{
    if (!FreeLock(FastSlotLock, nTRANSFER_FAST_PCIE_USED_BY_Desc, Slot, User))
        QvTracesLevelError(TRACE_LOCATION("MISC/MISC_ClassPcieSlotManager") + "Bad user asking for release slot.", 0);
}
