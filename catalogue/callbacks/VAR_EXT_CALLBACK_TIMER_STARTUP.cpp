// Timer settings forwarded to their internal twins, the web interface's reset
// commands (sent on only when they come from the favourites source) and the
// start-up screen mode, which switches the saving of the screen state.

#include "VAR_EXT_CallbackHelpers.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

namespace
{
// ENUM_STARTUP_SCREEN_MODE "STATE_BEFORE_SHUTDOWN".
constexpr int StartupStateBeforeShutdown = 2;

void ForwardTimer(CLASS_VARS_SIGNED<int> *Var, int Value, int LinearIndex, CLASS_VARS_SIGNED<int> *Internal)
{
    if (Internal != nullptr)
        Internal->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, Value, LinearIndex);
    Var->CacheWriteVarValue(Value, LinearIndex, QString());
}

void QuietUnlessFavourite(CLASS_VARS_BOOL *Var, QStringList *Sources, bool Value, int LinearIndex)
{
    if (!VarsHelpers_IsFavSrc(*Sources))
    {
        if (Sources->isEmpty())
            Sources->append(VAR_EVT_SRC_IGNORE.first());
        else
            (*Sources)[0] = VAR_EVT_SRC_IGNORE.first();
    }
    Var->CacheWriteVarValue(Value, LinearIndex, QString());
}
}

void VAR_EXT_SET_TIMER_CURRENT_TIME_MODE(CLASS_VARS_SIGNED<int> *Var, QStringList *, int New, int, int LinearIndex)
{
    ForwardTimer(Var, New, LinearIndex, nTIMER_CURRENT_TIME_MODE_Desc);
}

void VAR_EXT_SET_TIMER_UNIT_MODE(CLASS_VARS_SIGNED<int> *Var, QStringList *, int New, int, int LinearIndex)
{
    ForwardTimer(Var, New, LinearIndex, nTIMER_UNIT_MODE_Desc);
}

void VAR_EXT_SET_TIMER_CURRENTTIME_TIME_OFFSET(CLASS_VARS_SIGNED<int> *Var, QStringList *, int New, int,
                                               int LinearIndex)
{
    ForwardTimer(Var, New, LinearIndex, nTIMER_CURRENTTIME_TIME_OFFSET_Desc);
}

void VAR_EXT_SET_TIMER_TYPE(CLASS_VARS_SIGNED<int> *Var, QStringList *, int New, int, int LinearIndex)
{
    ForwardTimer(Var, New, LinearIndex, nTIMER_TYPE_Desc);
}

void VAR_EXT_SET_WEBTAVI_PWD_RESET(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New, bool, int LinearIndex)
{
    QuietUnlessFavourite(Var, Sources, New, LinearIndex);
}

void VAR_EXT_SET_WEBTAVI_HTTPS_RESET(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New, bool, int LinearIndex)
{
    QuietUnlessFavourite(Var, Sources, New, LinearIndex);
}

void VAR_EXT_SET_STARTUP_MEM_SCREEN_MODE(CLASS_VARS_SIGNED<int> *Var, QStringList *Sources, int New, int,
                                         int LinearIndex)
{
    if (!VarsHelpers_IsMemSrc(*Sources) && VarsMemFatObj != nullptr)
    {
        bool const Keep = New == StartupStateBeforeShutdown;
        for (CLASS_VARS *Screen : VarsMemWaitPresetList)
        {
            VarsMemFatObj->SetVarSaveState(Screen, Keep);
            // The state kept is the screens' state from the moment the mode is
            // chosen, not only what changes after it: a restart right away
            // brings back what they show now.
            if (Keep)
                emit Screen->SIGNAL_SaveVarRequest(Screen);
        }
    }
    Var->CacheWriteVarValue(New, LinearIndex, QString());
}
