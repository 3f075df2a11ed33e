#ifndef VAR_EXT_CALLBACK_SYSTEM_H
#define VAR_EXT_CALLBACK_SYSTEM_H

// Callbacks of the system, device-information and version groups.

#include <QString>
#include <QStringList>

class CLASS_VARS_BOOL;
class CLASS_VARS_STRING;
template <typename T> class CLASS_VARS_SIGNED;
template <typename T> class CLASS_VARS_UNSIGNED;

// Start value of the device label.
inline constexpr char const VAR_EXT_DEFAULT_DEVICE_LABEL[] = "CASTREL";
// 40 lower-case hexadecimal digits naming the catalogue this build holds.
QString VAR_EXT_CatalogueId();

void VAR_EXT_INIT_DEV_PLATFORM(CLASS_VARS_SIGNED<int> *Var, int Value, int LinearIndex);
void VAR_EXT_INIT_DEV_LABEL(CLASS_VARS_STRING *Var, QString const &Value, int LinearIndex);
void VAR_EXT_SET_DIESE(CLASS_VARS_SIGNED<int> *Var, QStringList *Sources, int New, int Old, int LinearIndex);
int VAR_EXT_GET_DIESE(CLASS_VARS_SIGNED<int> *Var, QStringList *Sources, int LinearIndex);
void VAR_EXT_SET_DBG_DATA_IDX(CLASS_VARS_UNSIGNED<unsigned int> *Var, QStringList *Sources, unsigned int New,
                              unsigned int Old, int LinearIndex);
void VAR_EXT_SET_DBG_OR_IDX(CLASS_VARS_UNSIGNED<unsigned int> *Var, QStringList *Sources, unsigned int New,
                            unsigned int Old, int LinearIndex);
void VAR_EXT_SET_DBG_AND_IDX(CLASS_VARS_UNSIGNED<unsigned int> *Var, QStringList *Sources, unsigned int New,
                             unsigned int Old, int LinearIndex);
unsigned int VAR_EXT_GET_DBG_DATA_IDX(CLASS_VARS_UNSIGNED<unsigned int> *Var, QStringList *Sources, int LinearIndex);
unsigned int VAR_EXT_GET_DBG_OR_IDX(CLASS_VARS_UNSIGNED<unsigned int> *Var, QStringList *Sources, int LinearIndex);
unsigned int VAR_EXT_GET_DBG_AND_IDX(CLASS_VARS_UNSIGNED<unsigned int> *Var, QStringList *Sources, int LinearIndex);
void VAR_EXT_SET_DBG_PROFILING(CLASS_VARS_STRING *Var, QStringList *Sources, QString const &New, int LinearIndex);
QString VAR_EXT_GET_DBG_PROFILING(CLASS_VARS_STRING *Var, QStringList *Sources, int LinearIndex);
void VAR_EXT_SET_DBG_ENABLE_REMOTE(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New, bool Old, int LinearIndex);
void VAR_EXT_INIT_DEVICE_HARDDRIVE_MISSING(CLASS_VARS_BOOL *Var, bool Value, int LinearIndex);
void VAR_EXT_INIT_DEVICE_CXP_MODULE_NAME(CLASS_VARS_STRING *Var, QString const &Value, int LinearIndex);
void VAR_EXT_INIT_DEVICE_VAR_ZIZODA(CLASS_VARS_STRING *Var, QString const &Value, int LinearIndex);
void VAR_EXT_INIT_VER_UPDATER(CLASS_VARS_STRING *Var, QString const &Value, int LinearIndex);
void VAR_EXT_INIT_VER_SYSTEM(CLASS_VARS_STRING *Var, QString const &Value, int LinearIndex);
void VAR_EXT_INIT_VER_WEBAPP(CLASS_VARS_STRING *Var, QString const &Value, int LinearIndex);

// Empties the three debug register maps (tests).
void VarExtCb_ClearDebugRegisters();

#endif
