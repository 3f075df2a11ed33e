/*
 * Builds the preset managers and connects three of them to services that reach them through stored
 * functions: live preset changes go to the preset id manager, start-up recalls to the multiviewer
 * and master preset managers. The stored functions look at the global pointers at each call, so
 * they do nothing while a pointer is null.
 */
#include "PRESET_Init.h"

#include "IMPORT_EXPORT/PRESET_ClassExportPresetMonitor.h"
#include "IMPORT_EXPORT/PRESET_ClassImportPresetMonitor.h"
#include "PRESET_ClassLayerMonitor.h"
#include "PRESET_ClassMasterPresetMonitor.h"
#include "PRESET_ClassMtvwPresetMonitor.h"
#include "PRESET_ClassPresetIdMonitor.h"
#include "PRESET_ClassPresetMonitor.h"

#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/callbacks/VAR_EXT_CallbackHelpers.h"

namespace
{
CLASS_EXPORT_PRESET_MONITOR *ExportPresetMonitorObj = nullptr;
CLASS_IMPORT_PRESET_MONITOR *ImportPresetMonitorObj = nullptr;
CLASS_PRESET_MONITOR *PresetMonitorObj = nullptr;
CLASS_LAYER_MONITOR *LayerMonitorObj = nullptr;

// Takes the pointer by reference so that the global itself becomes null. A second call then
// deletes null, which does nothing, and code that tests the pointer sees that the object is gone.
template <typename T> void Delete(T *&Object)
{
    delete Object;
    Object = nullptr;
}
}

CLASS_IMPORT_PRESET_MONITOR *PRESETMEMORY_ImportMonitor()
{
    return ImportPresetMonitorObj;
}

void PRESETMEMORY_Init(QCoreApplication &)
{
    ExportPresetMonitorObj = new CLASS_EXPORT_PRESET_MONITOR(nullptr);
    ImportPresetMonitorObj = new CLASS_IMPORT_PRESET_MONITOR(nullptr);
    PresetMonitorObj = new CLASS_PRESET_MONITOR(nullptr);
    LayerMonitorObj = new CLASS_LAYER_MONITOR(nullptr);
    // The master preset manager is given the screen preset manager, so that one has to be created
    // first.
    MasterPresetMonitorObj = new CLASS_MASTER_PRESET_MONITOR(PresetMonitorObj, nullptr);
    MtvwPresetMonitorObj = new CLASS_MTVW_PRESET_MONITOR(nullptr);
    PresetIdMonitorObj = new CLASS_PRESET_ID_MONITOR(nullptr);
    // From here on every stored change of a live preset parameter marks its
    // live preset modified.
    VarExtCb_Services().UpdateScreenIsModified = [](int Screen, int Preset) {
        if (PresetIdMonitorObj != nullptr)
            PresetIdMonitorObj->UpdateScreenIsModified(Screen, Preset);
    };
    // The start-up synchronisation's recalls, as stored, never rescaled.
    T_SYNCHRO_PRESET_RECALLS &Recalls = SYNCHRO_PresetRecalls();
    Recalls.MtvwPreset = [](int Output, int Slot) {
        if (MtvwPresetMonitorObj != nullptr)
            MtvwPresetMonitorObj->LoadMtvwPresetFromBank(Output, Slot, true);
    };
    Recalls.MasterPreset = [](int LinearIndex) {
        if (MasterPresetMonitorObj != nullptr)
            MasterPresetMonitorObj->LoadMasterPresetFromBank(LinearIndex, true);
    };
}

void PRESETMEMORY_Del()
{
    Delete(PresetMonitorObj);
    Delete(LayerMonitorObj);
    Delete(MasterPresetMonitorObj);
    Delete(MtvwPresetMonitorObj);
}
