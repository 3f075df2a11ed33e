#ifndef MISC_CLASSPCIESLOTMANAGER_H
#define MISC_CLASSPCIESLOTMANAGER_H

// Owner of the two slow and two fast PCIe transfer slots. The owner of each
// slot lives in nTRANSFER_SLOW_PCIE_USED_BY / nTRANSFER_FAST_PCIE_USED_BY
// (0 free, 1 STILL, 2 FILE, 3 PATTERN); a slot is taken by a test-and-set
// under its kind's lock and freed only by its owner. Callable from any thread.

#include <QMutex>

template <typename T> class CLASS_VARS_SIGNED;

class CLASS_PCIE_SLOT_MANAGER
{
public:
    CLASS_PCIE_SLOT_MANAGER() = default;

    bool IsSlowSlotUsed(int Slot);
    bool IsFastSlotUsed(int Slot);
    int GetUserForSlowSlot(int Slot);
    int GetUserForFastSlot(int Slot);
    // True when the slot was free and now belongs to User.
    bool AskLockSlowSlot(int Slot, int User);
    bool AskLockFastSlot(int Slot, int User);
    // Frees the slot when User owns it; traces the refusal otherwise.
    void FreeLockSlowSlot(int Slot, int User);
    void FreeLockFastSlot(int Slot, int User);

private:
    QMutex SlowSlotLock;
    QMutex FastSlotLock;
};

extern CLASS_PCIE_SLOT_MANAGER *PcieSlotSharingManager;

#endif
