#ifndef VARSMANAGER_STARTUP_H
#define VARSMANAGER_STARTUP_H

// The start-up of the variable catalogue: its rows of the device's start-up
// table, then the variable manager's initialiser. The catalogue kinds, the
// housekeeping, the configuration archives and the DIESE manager that they
// call are reached through VARSMANAGER_STARTUP_SERVICES; a member left empty
// does nothing (a missing list counts as empty).

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CLASS_VARS;
class QCoreApplication;
struct T_START_STEP;

struct VARSMANAGER_STARTUP_SERVICES
{
    // Catalogue kinds created around the external catalogue.
    std::function<void()> VarPrefExt_Init;
    std::function<void()> VarInt_Init;
    std::function<void()> VarPub_Init;
    std::function<void()> VarSpec_Init;
    QList<CLASS_VARS *> *InternalList = nullptr;
    QList<CLASS_VARS *> *PublicList = nullptr;
    QList<CLASS_VARS *> *SpecialList = nullptr;

    // Housekeeping: the updater version of the session (set by the application).
    std::function<QString()> UpdaterVersionGet;
    // Configuration archives: the main bank's recall callback and the
    // translation of values stored by older versions.
    std::function<void(CLASS_VARS *, QList<CLASS_VARS *> &)> RecallVarsCallback;
    std::function<void(QString const &StoredVersion)> CheckCompatBetweenVersion;
    // DIESE manager over the given list, with its request variable and sources.
    std::function<void(CLASS_VARS *Request, QList<CLASS_VARS *> const &List, QStringList const &Sources)>
        CreateDieseManager;
};

// The services the initialisers use; filled by the modules that provide them.
VARSMANAGER_STARTUP_SERVICES &VARSMANAGER_StartUp_Services();

// The catalogue's rows of the start-up table, in their order: the kinds of
// variables, the preference bank recalled, the external catalogue with its
// callbacks, the internal, public and special ones. The first ones need
// "value types", "session lock" and "settings" from the rows before them.
std::vector<T_START_STEP> VARSMANAGER_StartUpSteps();
// The same rows run in turn, without the table (tests and benchmarks that
// build the catalogue alone).
void VARSMANAGER_StartUp_Init(QCoreApplication &App);
void VARSMANAGER_Init(QCoreApplication &App);

// Version under which the main bank's values were stored, as reported when
// its recall ended ("0.0.0" means the bank had no version file).
QString VARSMANAGER_StoredVersionFromRecall(QString const &OldUpdaterVersion, bool SavedDimWereUsed);
// The stored version set by VARSMANAGER_Init (empty before).
QString VARSMANAGER_StoredVersion();

#endif
