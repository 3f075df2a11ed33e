#ifndef PRESET_CLASSMTVWPRESETMONITOR_H
#define PRESET_CLASSMTVWPRESETMONITOR_H

// Multiviewer presets: 50 slots shared by both monitoring outputs, each the
// layout of 64 widgets (enable and source, position and size, on-screen
// display) for the categories chosen at the save. Serves the save, recall,
// erase and erase-all requests and the start-up recall; a recall request may
// rescale positions and sizes to the output's current size.

#include <QObject>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;

class CLASS_MTVW_PRESET_MONITOR : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_MTVW_PRESET_MONITOR(QObject *Parent = nullptr);

    // Slot (1..50) onto Output (0..1); NoRescale keeps positions and sizes as
    // stored. False when the slot is free or holds no category.
    bool LoadMtvwPresetFromBank(int Output, int Slot, bool NoRescale);

public slots:
    void Slot_SaveMtvwPresetRequest(CLASS_VARS *pDesc, QStringList const &Sources, int linearIndex,
                                    QVariant const &value);
    void Slot_RecallMtvwPresetRequest(CLASS_VARS *pDesc, QStringList const &Sources, int linearIndex,
                                      QVariant const &value);
    void Slot_ResetMtvwPresetRequest(CLASS_VARS *pDesc, QStringList const &Sources, int linearIndex,
                                     QVariant const &value);
    void Slot_DeleteAllMtvwPresetRequest(CLASS_VARS *pDesc, QStringList const &Sources, int linearIndex,
                                         QVariant const &value);
};

extern CLASS_MTVW_PRESET_MONITOR *MtvwPresetMonitorObj;

#endif
