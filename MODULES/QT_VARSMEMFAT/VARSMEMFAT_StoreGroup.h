#ifndef VARSMEMFAT_STOREGROUP_H
#define VARSMEMFAT_STOREGROUP_H

// The settings an action changes together (a preset saved or recalled, a
// reset, an import) reach the disk together or not at all, as a start sees
// them: every setting asked to be stored while a group is open on the
// asking thread belongs to it, no bank forms a batch while one is open, and
// a batch that takes one of them takes all of them. A setting that still
// waits for an earlier action's batch joins the two. A batch is formed
// (its settings chosen and their values read) while no group is open, and
// no group opens until it is formed: it holds each action whole or not at
// all.

#include <QtGlobal>

// Open for its lifetime (nested ones join the outermost).
class VARSMEMFAT_STORE_GROUP
{
public:
    VARSMEMFAT_STORE_GROUP();
    ~VARSMEMFAT_STORE_GROUP();
    VARSMEMFAT_STORE_GROUP(VARSMEMFAT_STORE_GROUP const &) = delete;
    VARSMEMFAT_STORE_GROUP &operator=(VARSMEMFAT_STORE_GROUP const &) = delete;
};

// The same over several passes of the event loop (a reset's steps): each
// Begin is matched by one End on the same thread.
void VARSMEMFAT_BeginStoreGroup();
void VARSMEMFAT_EndStoreGroup();

// The group open on this thread; 0: none.
quint32 VARSMEMFAT_CurrentStoreGroup();
// How many groups are open, on every thread.
int VARSMEMFAT_OpenStoreGroups();

// A batch being formed, for its lifetime or until Release: taken only
// while no group is open (Taken() tells), and a group that opens meanwhile
// waits for it.
class VARSMEMFAT_BATCH_FORMING
{
public:
    VARSMEMFAT_BATCH_FORMING();
    ~VARSMEMFAT_BATCH_FORMING();
    VARSMEMFAT_BATCH_FORMING(VARSMEMFAT_BATCH_FORMING const &) = delete;
    VARSMEMFAT_BATCH_FORMING &operator=(VARSMEMFAT_BATCH_FORMING const &) = delete;
    bool IsTaken() const { return Taken; }
    void Release();

private:
    bool Taken = false;
};
// A held group's settings go in no batch until it is let go: an action
// that commits them itself (a factory reset, with the banks it erases, as
// one intent). From any thread.
void VARSMEMFAT_HoldStoreGroup(quint32 Group);
void VARSMEMFAT_LetGoStoreGroup(quint32 Group);
// The group held; 0: none.
quint32 VARSMEMFAT_HeldStoreGroup();

// An action's settings are one record only within one bank's journal: the
// bank Bank takes a setting of the group open on this thread. False (once
// a group) when another bank took one before: the action spans two banks,
// which a power cut may keep one of. Every action stays within one bank
// (the factory reset, which does not, commits its held group as one record
// of its own).
bool VARSMEMFAT_GroupTakesBank(void const *Bank);

// For tests: how many groups wait to open for a batch being formed.
int VARSMEMFAT_GroupsWaitingForABatch();

#endif
