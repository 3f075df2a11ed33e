#ifndef PRESET_INIT_H
#define PRESET_INIT_H

// Creates the preset managers in the main thread; they live to the end of
// the process and are reached through variables, apart from the globals
// MasterPresetMonitorObj, MtvwPresetMonitorObj and PresetIdMonitorObj.

class QCoreApplication;

void PRESETMEMORY_Init(QCoreApplication &Application);
// Deletes the screen preset, layer memory, master preset and multiviewer
// preset managers (nothing calls it).
void PRESETMEMORY_Del();

#endif
