#include "VAR_EXT_CALLBACK_SYSTEM.h"

#include "VAR_EXT_CallbackHelpers.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "VARSMANAGER/VARSMANAGER_ClassDieseManager.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "catalogue/CATALOGUE_External.h"

#include <QHash>

#include <vector>

namespace
{
// Debug registers by micro number, one map per register variable; each is
// used only under its variable's lock.
QHash<unsigned int, unsigned int> DbgData;
QHash<unsigned int, unsigned int> DbgOr;
QHash<unsigned int, unsigned int> DbgAnd;

unsigned int MicroOf(CLASS_VARS_UNSIGNED<unsigned int> *Var, int LinearIndex)
{
    QList<int> Parts;
    Var->GetIndexInList(LinearIndex, Parts);
    return Parts.isEmpty() ? 0u : static_cast<unsigned int>(Parts.first());
}

void DbgSet(QHash<unsigned int, unsigned int> &Map, CLASS_VARS_UNSIGNED<unsigned int> *Var, unsigned int Value,
            int LinearIndex)
{
    Map.insert(MicroOf(Var, LinearIndex), Value);
}

unsigned int DbgGet(QHash<unsigned int, unsigned int> const &Map, CLASS_VARS_UNSIGNED<unsigned int> *Var,
                    int LinearIndex)
{
    return Map.value(MicroOf(Var, LinearIndex), 0u);
}
}

void VarExtCb_ClearDebugRegisters()
{
    DbgData.clear();
    DbgOr.clear();
    DbgAnd.clear();
}

void VAR_EXT_INIT_DEV_PLATFORM(CLASS_VARS_SIGNED<int> *Var, int Value, int LinearIndex)
{
    Var->CacheWriteVarValue(Value, LinearIndex, QString());
}

void VAR_EXT_INIT_DEV_LABEL(CLASS_VARS_STRING *Var, QString const &, int LinearIndex)
{
    Var->CacheWriteVarValue(QString::fromLatin1(VAR_EXT_DEFAULT_DEVICE_LABEL), LinearIndex, QString());
}

void VAR_EXT_SET_DIESE(CLASS_VARS_SIGNED<int> *, QStringList *Sources, int New, int, int LinearIndex)
{
    if (VarsExtDieseManager != nullptr)
        VarsExtDieseManager->SetCacheValue(static_cast<unsigned int>(LinearIndex),
                                           static_cast<unsigned char>(New & 0xFF), Sources);
}

int VAR_EXT_GET_DIESE(CLASS_VARS_SIGNED<int> *, QStringList *Sources, int LinearIndex)
{
    if (VarsExtDieseManager == nullptr)
        return 0;
    return VarsExtDieseManager->GetCacheValue(static_cast<unsigned int>(LinearIndex), Sources) & 0xFF;
}

void VAR_EXT_SET_DBG_DATA_IDX(CLASS_VARS_UNSIGNED<unsigned int> *Var, QStringList *, unsigned int New, unsigned int,
                              int LinearIndex)
{
    DbgSet(DbgData, Var, New, LinearIndex);
}

void VAR_EXT_SET_DBG_OR_IDX(CLASS_VARS_UNSIGNED<unsigned int> *Var, QStringList *, unsigned int New, unsigned int,
                            int LinearIndex)
{
    DbgSet(DbgOr, Var, New, LinearIndex);
}

void VAR_EXT_SET_DBG_AND_IDX(CLASS_VARS_UNSIGNED<unsigned int> *Var, QStringList *, unsigned int New, unsigned int,
                             int LinearIndex)
{
    DbgSet(DbgAnd, Var, New, LinearIndex);
}

unsigned int VAR_EXT_GET_DBG_DATA_IDX(CLASS_VARS_UNSIGNED<unsigned int> *Var, QStringList *, int LinearIndex)
{
    return DbgGet(DbgData, Var, LinearIndex);
}

unsigned int VAR_EXT_GET_DBG_OR_IDX(CLASS_VARS_UNSIGNED<unsigned int> *Var, QStringList *, int LinearIndex)
{
    return DbgGet(DbgOr, Var, LinearIndex);
}

unsigned int VAR_EXT_GET_DBG_AND_IDX(CLASS_VARS_UNSIGNED<unsigned int> *Var, QStringList *, int LinearIndex)
{
    return DbgGet(DbgAnd, Var, LinearIndex);
}

void VAR_EXT_SET_DBG_PROFILING(CLASS_VARS_STRING *, QStringList *, QString const &, int) {}

QString VAR_EXT_GET_DBG_PROFILING(CLASS_VARS_STRING *, QStringList *, int)
{
    return QString();
}

void VAR_EXT_SET_DBG_ENABLE_REMOTE(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New, bool, int LinearIndex)
{
    if (VarsHelpers_IsFavSrc(*Sources))
        Var->CacheWriteVarValue(New, LinearIndex, QString());
}

void VAR_EXT_INIT_DEVICE_HARDDRIVE_MISSING(CLASS_VARS_BOOL *Var, bool Value, int LinearIndex)
{
    Var->CacheWriteVarValue(Value, LinearIndex, QString());
}

void VAR_EXT_INIT_DEVICE_CXP_MODULE_NAME(CLASS_VARS_STRING *Var, QString const &Value, int LinearIndex)
{
    T_VAR_EXT_CB_SERVICES const &Services = VarExtCb_Services();
    QString Name = Value;
    if (Services.GetCxpModuleName)
        Services.GetCxpModuleName(Name);
    int const Type =
        Services.ConvertCxpModuleNameToCxpModuleType ? Services.ConvertCxpModuleNameToCxpModuleType(Name) : 0;
    if (CLASS_VARS_SIGNED<int> *const TypeVar = xDEVICE_CXP_MODULE_TYPE_Desc)
        TypeVar->SetVarSigned(VAR_EVT_SRC_INTERNAL, Type, std::vector<int>());
    Var->CacheWriteVarValue(Name, LinearIndex, QString());
}

void VAR_EXT_INIT_DEVICE_VAR_ZIZODA(CLASS_VARS_STRING *Var, QString const &, int LinearIndex)
{
    Var->CacheWriteVarValue(VAR_EXT_CatalogueId(), LinearIndex, QString());
}

void VAR_EXT_INIT_VER_UPDATER(CLASS_VARS_STRING *Var, QString const &Value, int LinearIndex)
{
    Var->CacheWriteVarValue(Value, LinearIndex, QString());
}

namespace
{
// The version the service gives, when there is one and the variable can hold
// it (a longer one is traced), else the default.
void InitVersion(CLASS_VARS_STRING *Var, QString const &Value, int LinearIndex, std::function<QString()> const &Service)
{
    QString const Version = Service ? Service() : Value;
    Var->CacheWriteVarValue(Var->CheckValue(Version) ? Version : Value, LinearIndex, QString());
}
}

void VAR_EXT_INIT_VER_SYSTEM(CLASS_VARS_STRING *Var, QString const &Value, int LinearIndex)
{
    InitVersion(Var, Value, LinearIndex, VarExtCb_Services().SystemVersionGet);
}

void VAR_EXT_INIT_VER_WEBAPP(CLASS_VARS_STRING *Var, QString const &Value, int LinearIndex)
{
    InitVersion(Var, Value, LinearIndex, VarExtCb_Services().WebAppVersionGet);
}
