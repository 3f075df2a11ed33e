#ifndef VARSMEMFAT_RESETINTENT_H
#define VARSMEMFAT_RESETINTENT_H

// A factory reset's changes as one intent (internal to the banks): the
// renames that put the erased banks and descriptions away, and the files of
// the reset's values in the banks it keeps, written as one record beside
// the banks (".reset" in their folder) and synced before any of them is
// made. A start that finds the record whole makes what is not made yet,
// then removes it; one cut short is removed (nothing of it was made). A
// start so finds a reset done or not at all, whatever banks it changes.

#include "VARSMEMFAT_StoreOps.h"

#include <QByteArray>

#include <functional>
#include <utility>
#include <vector>

namespace BankFile
{
struct T_RESET_INTENT
{
    // Names in the banks' folder: from, to.
    std::vector<std::pair<QByteArray, QByteArray>> Renames;
    struct T_FILE
    {
        // The bank's folder (in the banks' folder), the variable's folder in
        // it, the file's name and content.
        QByteArray Bank;
        QByteArray Folder;
        QByteArray Name;
        QByteArray Data;
    };
    std::vector<T_FILE> Files;
};

// Adds the renames that put Leaf of Parent away (with its staged and
// replaced sets when Sets), each to a free "<Leaf>.erased-<n>" that no
// earlier rename of the intent takes; nothing for one not there or planned.
void PlanPutAway(T_HELD const &Parent, QByteArray const &Leaf, bool Sets, T_RESET_INTENT &Intent);
// Writes the intent in Parent, synced with its folder; Placed is called
// once it is written, before its sync: 0 or the system's error (nothing of
// it left then).
int WriteResetIntent(T_HELD const &Parent, T_RESET_INTENT const &Intent, std::function<void()> const &Placed);
// Makes what the intent holds that is not made yet, syncs it, then removes
// the intent (synced too): 0 or the first error (the intent kept then).
int ApplyResetIntent(T_HELD const &Parent, T_RESET_INTENT const &Intent);
// At a start, before any bank of Parent holds its folder: a reset's intent
// made whole, or dropped when cut short. Once a process for a folder.
void RecoverResetIntent(T_HELD const &Parent);
// A reset held before its intent was written (ResetIntentState 0).
void HoldResetIntent();
// What the last intent written by this process is: 0 none, 1 written and
// its sync not answered, 2 synced.
int ResetIntentState();
} // namespace BankFile

#endif
