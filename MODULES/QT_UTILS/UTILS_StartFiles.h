#ifndef UTILS_STARTFILES_H
#define UTILS_STARTFILES_H

// The file work of start-up constructors (folders, pictures, links) run
// ahead on a helper thread while the start-up goes on: each constructor then
// takes the results of its own work instead of doing it. Only the owner of a
// group touches its files, and not before it takes them, so the results are
// what the constructor would have found.

#include <QString>

#include <functional>
#include <vector>

// One result per step of a group's work, in order.
using T_START_FILES_WORK = std::function<std::vector<bool>()>;

struct T_START_FILES_GROUP
{
    // Names the group and whatever its work depends on (its folders).
    QString Name;
    T_START_FILES_WORK Work;
};

// Runs the groups' work on a few helper threads, each taking the next group
// in order. The groups' files lie apart, and their work reads nothing that
// changes meanwhile (catalogue tables, the current folder).
void UTILS_StartFilesAhead(std::vector<T_START_FILES_GROUP> Groups);

// The results of the group Name: the helper's, waiting for them, when it
// runs that group and nobody took them yet; else Work's, run here.
std::vector<bool> UTILS_TakeStartFiles(QString const &Name, T_START_FILES_WORK const &Work);

// Whether taking the group Name would not wait: its helper has run it, or
// no helper runs it.
bool UTILS_StartFilesRan(QString const &Name);

// Waits until the helper is done (the exit path, tests).
void UTILS_FinishStartFiles();

// Whether step Step of a group's results succeeded (a missing step did not).
inline bool UTILS_StartFileMade(std::vector<bool> const &Made, size_t Step)
{
    return Step < Made.size() && Made[Step];
}

#endif
