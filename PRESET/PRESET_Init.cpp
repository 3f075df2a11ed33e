#include "PRESET_Init.h"

#include "PRESET_ClassMasterPresetMonitor.h"
#include "PRESET_ClassPresetIdMonitor.h"
#include "PRESET_ClassPresetMonitor.h"

#include "catalogue/callbacks/VAR_EXT_CallbackHelpers.h"

namespace
{
CLASS_PRESET_MONITOR *PresetMonitorObj = nullptr;

template <typename T> void Delete(T *&Object)
{
    delete Object;
    Object = nullptr;
}
}

void PRESETMEMORY_Init(QCoreApplication &)
{
    PresetMonitorObj = new CLASS_PRESET_MONITOR(nullptr);
    MasterPresetMonitorObj = new CLASS_MASTER_PRESET_MONITOR(PresetMonitorObj, nullptr);
    PresetIdMonitorObj = new CLASS_PRESET_ID_MONITOR(nullptr);
    // From here on every stored change of a live preset parameter marks its
    // live preset modified.
    VarExtCb_Services().UpdateScreenIsModified = [](int Screen, int Preset) {
        if (PresetIdMonitorObj != nullptr)
            PresetIdMonitorObj->UpdateScreenIsModified(Screen, Preset);
    };
}

void PRESETMEMORY_Del()
{
    Delete(PresetMonitorObj);
    Delete(MasterPresetMonitorObj);
}
