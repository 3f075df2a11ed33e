/*
 * Gives the screen managers a shared debounce and a lookup of an output's slice layout. The
 * debounce functions keep no state of their own: whether an update is pending is told by the
 * caller's timer being active.
 */
#include "SCREEN_Helpers.h"

#include "SCREEN_Clock.h"

#include "catalogue/CATALOGUE_External.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"

#include <QTimer>

namespace
{
constexpr int StartupIntervalMs = 250;
constexpr int IntervalMs = 50;
// ENUM_OUTPUT_PLUG_MODE
constexpr int PlugGroup = 0;
constexpr int PlugDpBox = 1;
}

void ScreenHlp_DebounceStart(QTimer &Timer)
{
    Timer.setSingleShot(true);
    Timer.setInterval(SCREEN_ClockInterval(StartupIntervalMs));
    Timer.start();
}

void ScreenHlp_DebounceArm(QTimer &Timer)
{
    // Leaving an active timer alone keeps a stream of markings from postponing the update: at
    // scale 1, markings at 0, 20 and 40 ms give one timeout at about 50 ms.
    if (!Timer.isActive())
        Timer.start(SCREEN_ClockInterval(IntervalMs));
}

bool ScreenHlp_DebounceSyncDone(QTimer &Timer)
{
    // A synchronisation object that does not exist yet counts as not finished.
    if (SynchroFinishedObj != nullptr && SynchroFinishedObj->SyncroIsFinished())
        return true;
    Timer.start();
    return false;
}

bool ScreenHlp_OutputLayout(int Output, CLASS_VARS_SIGNED<int> *DpBoxVar, CLASS_VARS_SIGNED<int> *GroupVar, int &Count,
                            int &Columns, int &Rows)
{
    // Set first, so that the results are defined for plug modes that have no layout.
    Count = Columns = Rows = 1;
    int const Plug = xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Output});
    if (Plug == PlugDpBox)
        FormatHlp_GetDPBoxOutputLayout(DpBoxVar->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Output}), Count, Columns, Rows);
    else if (Plug == PlugGroup)
        FormatHlp_GetGroupOutputLayout(GroupVar->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Output}), Count, Columns, Rows);
    return Plug == PlugDpBox || Plug == PlugGroup;
}
