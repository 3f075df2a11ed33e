/*
 * Resolves program or preview on a screen to the up or down variable of the screen's group, then
 * reads or writes that variable at the group's index. One private selector does the
 * screen-to-group lookup and the choice of side; the preset getter and the two take time functions
 * differ in the pair of variables they hand it. No state is kept here: each call reads the group
 * and its status again, so an answer holds only until the status changes.
 */
#include "PRESET_Helpers.h"

#include "SCREEN/SCREEN_GroupStatus.h"
#include "catalogue/CATALOGUE_External.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"

namespace
{
QStringList const &Source = VAR_EVT_SRC_INTERNAL;

enum
{
    PROGRAM = 0,
    PREVIEW = 1
};

// The group variable of the side that Mode means on Screen (Up or Down),
// with the group in Group; null, traced under Function, for another mode.
CLASS_VARS_SIGNED<int> *Side(char const *Function, int Mode, int Screen, CLASS_VARS_SIGNED<int> *Up,
                             CLASS_VARS_SIGNED<int> *Down, int &Group)
{
    Group = xSCREEN_SCREENGROUP_Desc->GetVarSigned(Source, {Screen});
    if (Mode != PROGRAM && Mode != PREVIEW)
    {
        QvTracesLevelError(QStringLiteral("PRESET/PRESET_Helpers ") + Function + "() Line " +
                               QString::number(__LINE__) + " Preset Mode not Handle",
                           0);
        return nullptr;
    }
    bool const UpOnProgram = SCREEN_StatusIsUpSide(xSCREENAUXGROUP_STATUS_Desc->GetVarSigned(Source, {Group}));
    // With up on program, program gives Up and preview gives Down. Otherwise UpOnProgram is false,
    // so program (true) differs from it and gives Down, and preview gives Up.
    return (Mode == PROGRAM) == UpOnProgram ? Up : Down;
}
}

int PresetHelpers_GetPresetStatusSimplified(int Status)
{
    return SCREEN_StatusIsUpSide(Status) ? 1 : 0;
}

int PresetHelpers_GetPresetFromPresetModeAndScreen(int Mode, int Screen)
{
    int Group = 0;
    CLASS_VARS_SIGNED<int> *Var =
        Side(__func__, Mode, Screen, xSCREENAUXGROUP_PRESET_UP_Desc, xSCREENAUXGROUP_PRESET_DOWN_Desc, Group);
    return Var != nullptr ? Var->GetVarSigned(Source, {Group}) : -1;
}

int PresetHelpers_GetTimeFromPresetModeAndScreen(int Mode, int Screen)
{
    int Group = 0;
    CLASS_VARS_SIGNED<int> *Var =
        Side(__func__, Mode, Screen, xSCREENAUXGROUP_TAKE_UP_TIME_Desc, xSCREENAUXGROUP_TAKE_DOWN_TIME_Desc, Group);
    return Var != nullptr ? Var->GetVarSigned(Source, {Group}) : -1;
}

void PresetHelpers_SetTimeFromPresetModeAndScreen(int Mode, int Screen, int Time)
{
    int Group = 0;
    CLASS_VARS_SIGNED<int> *Var =
        Side(__func__, Mode, Screen, xSCREENAUXGROUP_TAKE_UP_TIME_Desc, xSCREENAUXGROUP_TAKE_DOWN_TIME_Desc, Group);
    if (Var != nullptr)
        Var->SetVarSigned(Source, Time, {Group});
}
