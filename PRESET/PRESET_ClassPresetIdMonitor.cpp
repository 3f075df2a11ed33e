/*
 * Clears the unmodified flag of one live preset, found by its screen and preset.
 */
#include "PRESET_ClassPresetIdMonitor.h"

#include "catalogue/CATALOGUE_External.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"

CLASS_PRESET_ID_MONITOR *PresetIdMonitorObj = nullptr;

CLASS_PRESET_ID_MONITOR::CLASS_PRESET_ID_MONITOR(QObject *Parent) : QObject(Parent) {}

void CLASS_PRESET_ID_MONITOR::UpdateScreenIsModified(int Screen, int Preset)
{
    bool Ok = false;
    // This index is used on the status variable as well, so both variables must keep the same
    // dimensions.
    int const Index = xSCREEN_PRESET_ID_Desc->GetLinearIndex({Screen, Preset}, &Ok);
    if (!Ok)
        return;
    xSCREEN_PRESET_STATUS_UNMODIFIED_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, Index);
}
