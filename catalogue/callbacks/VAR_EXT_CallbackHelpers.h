#ifndef VAR_EXT_CALLBACKHELPERS_H
#define VAR_EXT_CALLBACKHELPERS_H

// Shared pieces of the external-variable callbacks: the recall mirror and the
// entry points into subsystems that the callbacks call directly (inputs,
// presets, housekeeping, banks). Each entry point is empty until its subsystem
// installs it; an empty entry point does nothing.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CLASS_VARS;
class CLASS_VARS_BOOL;
class CLASS_VARS_BYTE_ARRAY;
template <typename T> class CLASS_VARS_SIGNED;

struct T_VAR_EXT_CB_SERVICES
{
    // Inputs: apply(input linear index) for every input using the memory slot at
    // this linear index, then notify the input's update.
    std::function<void(int MemLinearIndex, std::function<void(int)> const &Apply)> PropagateNewMemSettingToInput;
    // Presets: the screen preset [screen, preset] was changed.
    std::function<void(int Screen, int Preset)> UpdateScreenIsModified;
    // Housekeeping: fills in the computer module's name.
    std::function<void(QString &Name)> GetCxpModuleName;
    // Housekeeping: module type of a module name (0 when unknown).
    std::function<int(QString const &Name)> ConvertCxpModuleNameToCxpModuleType;
    // Housekeeping: the start values of the system and web-application versions.
    std::function<QString()> SystemVersionGet;
    std::function<QString()> WebAppVersionGet;
};

// The one set of entry points, filled by the subsystems as they start.
T_VAR_EXT_CB_SERVICES &VarExtCb_Services();

// Non-zero while VarExt_AttachCallbacks runs, a new number for each run. No
// variable changes meanwhile, so a default function may keep what it read for
// that long instead of reading it again for each of its positions.
int VarExtCb_AttachRun();

// Recall mirror: stores New in Var's live instance; on a "MEM" write also
// writes it to Twin at the same index with the caller's source list.
void VarExtCb_MirrorBool(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New, int LinearIndex, CLASS_VARS_BOOL *Twin);
void VarExtCb_MirrorByteArray(CLASS_VARS_BYTE_ARRAY *Var, QStringList *Sources, QByteArray const &New, int LinearIndex,
                              CLASS_VARS_BYTE_ARRAY *Twin);
void VarExtCb_MirrorSigned(CLASS_VARS_SIGNED<int> *Var, QStringList *Sources, int New, int LinearIndex,
                           CLASS_VARS_SIGNED<int> *Twin);

#endif
