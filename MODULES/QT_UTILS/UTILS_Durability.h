#ifndef UTILS_DURABILITY_H
#define UTILS_DURABILITY_H

// How what is written reaches the disk, for every writer of both programs
// (the banks, the launcher's file work, the factory reset, the shutdown):
// one sync of a file system (syncfs) makes all of its files and names
// durable where the file system passes that sync to its storage; where it
// does not (FUSE: the kernel answers it alone), each file and folder is
// synced on its own, several at once (the disk serves them together).

#include <functional>

// Syncs under way at once where each file and folder is synced on its own.
int const UTILS_ParallelSyncs = 32;

// Whether the file system of the open file or folder Fd needs each file and
// folder synced on its own (true too when it cannot be told).
bool UTILS_SyncsEachFile(int Fd);
// Syncs the file system of Fd once: 0 or the system's error.
int UTILS_SyncFileSystem(int Fd);
// Syncs the file system of Fd where one sync serves all of it; else the
// folder Fd itself (what a caller made in it is named by it): 0 or the
// system's error.
int UTILS_SyncWhole(int Fd);
// Runs Step(0) .. Step(Count - 1), up to Width of them at once (one at a
// time when Width <= 1): the first error a step returned, else 0.
int UTILS_ForEachAtOnce(int Count, int Width, std::function<int(int)> const &Step);

#endif
