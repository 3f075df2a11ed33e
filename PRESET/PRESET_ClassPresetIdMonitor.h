#ifndef PRESET_CLASSPRESETIDMONITOR_H
#define PRESET_CLASSPRESETIDMONITOR_H

// Marks a live preset (screen, preset A/B/C) modified when one of its layer
// parameters changes: the live variables' set callbacks call it before they
// store a changed value.

#include <QObject>

class CLASS_PRESET_ID_MONITOR : public QObject
{
public:
    explicit CLASS_PRESET_ID_MONITOR(QObject *Parent = nullptr);

    // Writes false into xSCREEN_PRESET_STATUS_UNMODIFIED at (Screen, Preset);
    // a pair outside the index writes nothing.
    void UpdateScreenIsModified(int Screen, int Preset);
};

extern CLASS_PRESET_ID_MONITOR *PresetIdMonitorObj;

#endif
