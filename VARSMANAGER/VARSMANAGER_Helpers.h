#ifndef VARSMANAGER_HELPERS_H
#define VARSMANAGER_HELPERS_H

// Source tags and tests, flag-bit tests, the debug communication switches and
// the texts of indexes and values in change log lines.

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_IndexValues.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;
class CLASS_VARS_INDEX;

inline const QStringList VAR_EVT_SRC_IMX{QStringLiteral("IMX")};

// The special variables, filled once by the special-variable catalogue.
extern QList<CLASS_VARS *> VAR_SPECIAL_Desc_List;
// Persistent external variables of memory level 6, in catalogue order, filled
// once when the main bank is loaded.
extern QList<CLASS_VARS *> VarsMemWaitPresetList;

void VarsHelpers_EnableInternComm(bool Enable);
void VarsHelpers_EnablePublicComm(bool Enable);
bool VarsHelpers_InternalDebugCommIsEnable();
bool VarsHelpers_PublicCommIsEnable();

// The tag of a source list (element 0), classified once for a chain of tests:
// VarsHelpers_Is<X>Src(Sources) is VarsHelpers_GetSrcKind(Sources) == VARS_SRC_<X>,
// VarsHelpers_IsExternSrc is EXTERN, FAV or TPP.
enum T_VARS_SRC_KIND
{
    VARS_SRC_OTHER = 0, // no tag, or one not listed here
    VARS_SRC_EXTERN,
    VARS_SRC_FAV,
    VARS_SRC_TPP,
    VARS_SRC_COM_INTERN,
    VARS_SRC_MTVW,
    VARS_SRC_DIESE_INTERN,
    VARS_SRC_DIESE_EXTERN,
    VARS_SRC_MEM,
    VARS_SRC_INIT,
    VARS_SRC_IGNORE,
    VARS_SRC_FACTORY,
    VARS_SRC_DEBUG,
    VARS_SRC_INTERNAL,
    VARS_SRC_IMX,
};
T_VARS_SRC_KIND VarsHelpers_GetSrcKind(QStringList const &Sources);
inline bool VarsHelpers_IsExternKind(T_VARS_SRC_KIND Kind)
{
    return Kind == VARS_SRC_EXTERN || Kind == VARS_SRC_FAV || Kind == VARS_SRC_TPP;
}

bool VarsHelpers_IsInternalComSrc(QStringList const &Sources);
bool VarsHelpers_IsExternSrc(QStringList const &Sources);
bool VarsHelpers_IsFavSrc(QStringList const &Sources);
bool VarsHelpers_IsMTVWSrc(QStringList const &Sources);
bool VarsHelpers_IsWebAppSrc(QStringList const &Sources);
bool VarsHelpers_IsInternalDieseSrc(QStringList const &Sources);
bool VarsHelpers_IsExternalDieseSrc(QStringList const &Sources);
bool VarsHelpers_IsMemSrc(QStringList const &Sources);
bool VarsHelpers_IsInitSrc(QStringList const &Sources);
bool VarsHelpers_IsIgnoreSrc(QStringList const &Sources);
bool VarsHelpers_IsFactorySrc(QStringList const &Sources);
bool VarsHelpers_IsDebugSrc(QStringList const &Sources);
bool VarsHelpers_IsInternalSrc(QStringList const &Sources);
bool VarsHelpers_IsImxSrc(QStringList const &Sources);

bool VarsHelpers_HasToBeLogOnInfo(CLASS_VARS const *Var);
bool VarsHelpers_HasToBeLogOnError(CLASS_VARS const *Var);
bool VarsHelpers_IsMemorised(CLASS_VARS const *Var);
// A save of Var asked, for a memorised variable whose change does not come
// from a bank recall (Kind, of the change's sources).
void VarsHelpers_RequestSave(CLASS_VARS *Var, T_VARS_SRC_KIND Kind);
bool VarsHelpers_IsProtected(CLASS_VARS const *Var);
bool VarsHelpers_IsMoc(CLASS_VARS const *Var);
bool VarsHelpers_IsUpdateMtvw(CLASS_VARS const *Var);
bool VarsHelpers_IsUpdateLcd(CLASS_VARS const *Var);
bool VarsHelpers_IsUpdateCuedeck(CLASS_VARS const *Var);

QString VarsHelpers_GetIndexForLog(CLASS_VARS_INDEX const *Index, int LinearIndex);
QString VarsHelpers_GetValueForLog(CLASS_VARS const *Var, QVariant const &Value);
// A text made safe for one trace line: CR, LF and NUL written as \r, \n and \0.
QString VarsHelpers_EscapeForLog(QString const &Text);

// A variable whose global may still be null (its catalogue kind not built):
// its value at Index, or Fallback; and a write that does nothing without it.
QVariant VarsHelpers_GetOr(CLASS_VARS *Var, QStringList const &Sources, T_VARS_INDEX_VALUES const &Index,
                           QVariant const &Fallback);
void VarsHelpers_SetIfAny(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value,
                          T_VARS_INDEX_VALUES const &Index = {});

#endif
