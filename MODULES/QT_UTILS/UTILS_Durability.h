#ifndef UTILS_DURABILITY_H
#define UTILS_DURABILITY_H

// How what is written reaches the disk, for every writer of both programs
// (the banks, the launcher's file work, the factory reset, the shutdown):
// one sync of a file system (syncfs) makes all of its files and names
// durable where the file system passes that sync to its storage; where it
// does not (FUSE: the kernel answers it alone), each file and folder is
// synced on its own, several at once (the disk serves them together).

#include <functional>
#include <vector>

class QSettings;
class QString;

// Syncs under way at once where each file and folder is synced on its own.
int const UTILS_ParallelSyncs = 32;

// Whether the file system of the open file or folder Fd needs each file and
// folder synced on its own (true too when it cannot be told).
bool UTILS_SyncsEachFile(int Fd);
// Syncs the open file or folder Fd alone (with DataOnly, its data and what
// reading them needs, its times aside): 0 or the system's error. A file
// system that cannot sync a file or folder (EINVAL) fails the sync: what it
// holds is not known to be stored. Only what holds nothing on a disk (a
// pipe, a socket, a terminal) is done at once.
int UTILS_SyncOne(int Fd, bool DataOnly = false);
// The same for the file or folder at Path (a link not followed).
int UTILS_SyncPath(char const *Path, bool Folder);
// The folder that holds Path synced (links to it or above it followed):
// the name of what was made or renamed there. 0 or the system's error.
int UTILS_SyncNameOf(char const *Path);
// The file at Path (a link followed) and its name synced, as a file
// written whole under a temporary name and renamed to Path wants: 0 or the
// first error.
int UTILS_SyncFileAndName(char const *Path);
// Writes what Settings holds to its file (Qt writes it whole under a
// temporary name and renames it), then syncs that file and its name by
// this rule: 0 once stored, else the system's error (EIO when Qt could not
// write it). A settings object without a file is stored at once. A lock
// file a killed writer left without its name is removed first
// (UTILS_RemoveUnnamedLock).
int UTILS_StoreSettings(QSettings &Settings);
// Removes Path's lock file of Qt ("<Path>.lock") when it names no holder
// and no process holds it: one left by a process killed while it made it,
// which Qt takes as stale only once 30 s old (its writer waiting that
// long). True when removed.
bool UTILS_RemoveUnnamedLock(QString const &Path);
// Starts writing Length bytes of Fd from Offset to the disk without waiting
// for them (a long write's data on its way while the rest is made); claims
// nothing: only a sync says they are stored.
void UTILS_StartWriteBack(int Fd, long long Offset, long long Length);
// Syncs the file system of Fd once: 0 or the system's error.
int UTILS_SyncFileSystem(int Fd);
// Syncs the file system of Fd where one sync serves all of it; else the
// folder Fd itself (what a caller made in it is named by it): 0 or the
// system's error.
int UTILS_SyncWhole(int Fd);
// Runs Step(0) .. Step(Count - 1), up to Width of them at once (one at a
// time when Width <= 1): the first error a step returned, else 0.
int UTILS_ForEachAtOnce(int Count, int Width, std::function<int(int)> const &Step);
// Syncs all that the folder Fd holds: its file system once where one sync
// serves it, else each file and folder under it (links not followed), many
// at once: 0 or the first error.
int UTILS_SyncTree(int Fd);
// The same for the folder at Path (a link not followed).
int UTILS_SyncTreeAt(char const *Path);
// Syncs, on a thread of its own, the folders Paths of the session (inside
// the session folder; "." is the session folder itself, taken as the
// current folder when none is held), each with what it holds when Whole,
// else the folder alone (its names). Done(0 or the first error) is called
// on that thread at the end; a sync that never ends keeps nothing else
// waiting.
void UTILS_SyncSessionInBackground(std::vector<char const *> const &Paths, bool Whole, std::function<void(int)> Done);

// For tests: how a file system (WholeFileSystem) or one file or folder is
// synced (data only or whole alike), in place of the system's calls;
// nullptr puts these back.
void UTILS_SetSyncCallForTests(std::function<int(int Fd, bool WholeFileSystem)> Call);

#endif
