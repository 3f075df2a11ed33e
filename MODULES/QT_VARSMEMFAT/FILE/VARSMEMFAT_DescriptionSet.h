#ifndef VARSMEMFAT_DESCRIPTIONSET_H
#define VARSMEMFAT_DESCRIPTIONSET_H

// The descriptions of the enumerations, dimensions and indexes that the
// banks of one folder use (internal to the banks), and how they reach the
// disk: as a whole. A new set is written into "<folder>.new" beside the
// folder, synced, then renamed into place ("<folder>" to "<folder>.old",
// "<folder>.new" to "<folder>"), so that a start sees the old set or the
// new one, complete. A start that finds the replacement cut between its two
// renames finishes it (the new set was whole before the first). What was
// put out of the way ("<folder>.old", a bank or a set erased) is renamed to
// "<name>.erased-<n>", never read again, and removed a piece at a time when
// the banks have nothing else to do.

#include "VARSMEMFAT_StoreOps.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class CLASS_VARS_DESCRIPTION_FORMS;
class CLASS_VARS_DIM;
class CLASS_VARS_ENUM;
class CLASS_VARS_INDEX;

namespace BankFile
{
struct T_DESCRIPTION_SET
{
    // The folder holding the descriptions' folder, and that folder's name.
    T_HELD Parent;
    QByteArray Leaf;
    QMutex Lock;
    QList<CLASS_VARS_ENUM const *> Enums;
    QList<CLASS_VARS_DIM const *> Dims;
    QList<CLASS_VARS_INDEX const *> Indexes;
    QSet<void const *> Known;
    CLASS_VARS_DESCRIPTION_FORMS const *Forms = nullptr;
    int SaveType = 1;
    enum T_STATE
    {
        IDLE,
        ASKED,
        STAGING,
        SYNCING,
    } State = IDLE;
    struct T_FILE
    {
        int Kind;
        QString Name;
        QByteArray Data;
    };
    std::vector<T_FILE> Files;
    size_t Next = 0;
    // Of the next file, a piece at a time: 0 its file, 1 its sync, 2 its folder's.
    int Phase = 0;
    // A batch of files costs the file system one sync.
    bool GroupSync = true;
    // Erased: nothing more is written.
    bool Gone = false;
    // Sets by their folder; the set lives while a bank uses it.
    static std::shared_ptr<T_DESCRIPTION_SET> For(T_HELD const &Parent, QByteArray const &Leaf);
};

// Adds the descriptions a bank's variables use; the set is to be checked
// against the disk, and written again where it differs.
void AskDescriptions(T_DESCRIPTION_SET &Set, QList<CLASS_VARS_ENUM const *> const &Enums,
                     QList<CLASS_VARS_DIM const *> const &Dims, QList<CLASS_VARS_INDEX const *> const &Indexes,
                     CLASS_VARS_DESCRIPTION_FORMS const *Forms, int SaveType);
// Whether the set has work left.
bool DescriptionsAsked(T_DESCRIPTION_SET &Set);
// One step of that work (All: all of it); true while some is left.
// BankName is said in error lines.
bool StepDescriptions(T_DESCRIPTION_SET &Set, bool All, QString const &BankName);
// At a start, before the descriptions are read: a replacement cut between
// its renames is finished.
void RecoverDescriptions(T_HELD const &Parent, QByteArray const &Leaf);
// Puts the folder Name of Parent out of the way (renamed to
// "<Leaf>.erased-<n>", which no reader takes and the leftovers of Leaf
// take in, then synced): 0 or the system's error; nothing to do when it
// is not there.
int PutAway(T_HELD const &Parent, QByteArray const &Name, QByteArray const &Leaf);
// The same without the sync (the caller syncs Parent): Moved tells whether
// a rename was made.
int RenameAway(T_HELD const &Parent, QByteArray const &Name, QByteArray const &Leaf, bool *Moved = nullptr);
// The erase of the set: a replacement on its way, then the set, put away.
int EraseDescriptions(T_HELD const &Parent, QByteArray const &Leaf);
// What was put away of Leaf in Parent ("<leaf>.old", "<leaf>.erased-<n>"):
// whether any is there.
bool HasLeftovers(T_HELD const &Parent, QByteArray const &Leaf);
// Removes a piece of it; true while some is left.
bool RemoveLeftoversStep(T_HELD const &Parent, QByteArray const &Leaf);
} // namespace BankFile

#endif
