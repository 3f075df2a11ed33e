#ifndef PRECONFIG_SCREENWRITEHELPERS_H
#define PRECONFIG_SCREENWRITEHELPERS_H

// Shared by the sources of the screen pre-configuration only: catalogue
// access, source lists and trace locations.

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <initializer_list>
#include <vector>

#define PRECONFIG_SRC VAR_EVT_SRC_INTERNAL
#define PRECONFIG_HARDWARE VAR_EVT_SRC_COM_INTERN

#define SCREEN_LOCATION TRACE_LOCATION("PRECONFIG/PRECONFIG_ClassScreenPreconfig")
// Trace location under the name of the step that runs the code.
#define SCREEN_STEP_LOCATION(Function)                                                                    \
    (QStringLiteral("PRECONFIG/PRECONFIG_ClassScreenPreconfig ") + QLatin1String(Function) + "() Line " + \
     QString::number(__LINE__) + " ")
#define PROCESS_LOCATION SCREEN_STEP_LOCATION("ScreenProcess")

// xCARD_STATUS of processing cell n is at card n + 5 (PROC_1 .. PROC_4).
constexpr int PRECONFIG_FIRST_PROCESSING_CARD = 5;

inline bool PRECONFIG_Linear(CLASS_VARS_INDEX const *Index, T_VARS_INDEX_VALUES const &At, int *LinearIndex)
{
    bool Ok = false;
    *LinearIndex = Index->GetLinearIndex(At, &Ok);
    return Ok;
}

// One bridge variable of a linear index and the value it is given.
struct T_PRECONFIG_BRIDGE_VALUE
{
    CLASS_VARS_SIGNED<int> *Var;
    int Value;
};

// Writes the bridge values of one linear index, in the order given.
inline void PRECONFIG_WriteBridge(std::initializer_list<T_PRECONFIG_BRIDGE_VALUE> Values, int LinearIndex)
{
    for (T_PRECONFIG_BRIDGE_VALUE const &Entry : Values)
        Entry.Var->LinearSetVarSigned(PRECONFIG_SRC, Entry.Value, LinearIndex);
}

#endif
