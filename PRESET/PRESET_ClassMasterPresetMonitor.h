#ifndef PRESET_CLASSMASTERPRESETMONITOR_H
#define PRESET_CLASSMASTERPRESETMONITOR_H

// Master presets: 500 slots, each naming a stored screen preset (a bank slot,
// or a shadow slot of its own) for several screens at once. Serves the save,
// recall, erase and erase-all requests, reports the master preset last
// loaded into program and preview, and withdraws the program report when a
// take changes what a screen of it shows.

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

class CLASS_PRESET_MONITOR;
class CLASS_VARS;

class CLASS_MASTER_PRESET_MONITOR : public QObject
{
    Q_OBJECT
public:
    CLASS_MASTER_PRESET_MONITOR(CLASS_PRESET_MONITOR *PresetMonitor, QObject *Parent = nullptr);

    // Recalls the master preset that a linear index of xMASTERMEM_RECALL names
    // (slot, preset mode) on each of its screens; NoRescale keeps positions and
    // sizes as stored. True when the recall ran to its end.
    bool LoadMasterPresetFromBank(int LinearIndex, bool NoRescale);

    CLASS_PRESET_MONITOR *GetPresetMonitor() const { return PresetMonitor; }

public slots:
    void Slot_SaveMasterPresetRequest(CLASS_VARS *varDesc, QStringList const &Sources, int linearIndex,
                                      QVariant const &isARequest);
    void Slot_ResetMasterPresetRequest(CLASS_VARS *varDesc, QStringList const &Sources, int linearIndex,
                                       QVariant const &isARequest);
    void Slot_DeleteAllMasterPresetRequest(CLASS_VARS *varDesc, QStringList const &Sources, int linearIndex,
                                           QVariant const &isARequest);
    void Slot_RecallMasterPresetRequest(CLASS_VARS *varDesc, QStringList const &Sources, int linearIndex,
                                        QVariant const &isARequest);

private:
    void GroupStatusChanged(int Group, int Status);

    CLASS_PRESET_MONITOR *PresetMonitor;
    // Simplified status (0 down, 1 up on program) of each screen group.
    QList<int> GroupStatus;
};

extern CLASS_MASTER_PRESET_MONITOR *MasterPresetMonitorObj;

#endif
