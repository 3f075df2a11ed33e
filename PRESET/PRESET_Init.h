#ifndef PRESET_INIT_H
#define PRESET_INIT_H

// Creates the preset managers in the main thread; they live to the end of
// the process and are reached through variables, apart from the globals
// MasterPresetMonitorObj, MtvwPresetMonitorObj and PresetIdMonitorObj.

class QCoreApplication;

class CLASS_IMPORT_PRESET_MONITOR;
void PRESETMEMORY_Init(QCoreApplication &Application);
// The preset file import (null before PRESETMEMORY_Init).
CLASS_IMPORT_PRESET_MONITOR *PRESETMEMORY_ImportMonitor();
// Deletes the screen preset, layer memory, master preset and multiviewer
// preset managers (nothing calls it).
void PRESETMEMORY_Del();

#endif
