#ifndef PRESET_CLASSEXPORTPRESETMONITOR_H
#define PRESET_CLASSEXPORTPRESETMONITOR_H

// Writes the chosen slots of the screen-preset bank into a new preset file
// (Preset.json, else the first free Preset(n).json) in the folder a client
// names, and reports the export through its status and file name.

#include <QBitArray>
#include <QObject>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;
class QJsonArray;

class CLASS_EXPORT_PRESET_MONITOR : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_EXPORT_PRESET_MONITOR(QObject *Parent = nullptr);

    // The file content for the selected slots (bit s-1 selects slot s).
    static QJsonArray BuildPresetArray(QBitArray const &Selection);
    // Bytes free on the volume of a path; the housekeeping helper unless a
    // test puts another in place (null restores it).
    static void SetFreeSpaceProbe(qint64 (*Probe)(QString const &Path));

public slots:
    void SLOT_ExportRequest(CLASS_VARS *variable, QStringList const &sources, int linearIndex,
                            QVariant const &newValue);
};

#endif
