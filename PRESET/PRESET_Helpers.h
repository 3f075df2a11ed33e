#ifndef PRESET_HELPERS_H
#define PRESET_HELPERS_H

// Which live preset (ENUM_PRESET) a preset mode (0 program, 1 preview) means
// on a screen, and the take time that goes with it: both follow from the
// screen's group (xSCREEN_SCREENGROUP), the group's status and its up and
// down presets. A mode other than 0 and 1 traces "Preset Mode not Handle";
// the getters then give -1 and the setter writes nothing.

// 1 for the statuses that put the group's up preset on program (AT_UP,
// EFFECT_FROM_UP, COPY_FROM_UP), 0 for every other value.
int PresetHelpers_GetPresetStatusSimplified(int Status);
int PresetHelpers_GetPresetFromPresetModeAndScreen(int Mode, int Screen);
int PresetHelpers_GetTimeFromPresetModeAndScreen(int Mode, int Screen);
void PresetHelpers_SetTimeFromPresetModeAndScreen(int Mode, int Screen, int Time);

#endif
