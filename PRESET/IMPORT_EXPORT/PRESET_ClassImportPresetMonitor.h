#ifndef PRESET_CLASSIMPORTPRESETMONITOR_H
#define PRESET_CLASSIMPORTPRESETMONITOR_H

// Brings screen presets back from a preset file in two steps: a parse keeps
// the file's presets and publishes one import row per acceptable preset; an
// apply writes the rows a client gave a target slot into those bank slots.

#include <QBitArray>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;

class CLASS_IMPORT_PRESET_MONITOR : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_IMPORT_PRESET_MONITOR(QObject *Parent = nullptr);
    ~CLASS_IMPORT_PRESET_MONITOR() override;

    // Reads Path whole and keeps its top-level array; false, with nothing
    // kept, for anything that is not a readable regular file of at most
    // 1 GiB holding a JSON array.
    bool IsFileCompatibleWithPresetFile(QString const &Path);

public slots:
    void SLOT_ParseRequest(CLASS_VARS *const variable, QStringList const &sources, int linearIndex,
                           QVariant const &isARequest);
    void SLOT_PresetApplyRequest(CLASS_VARS *const variable, QStringList const &sources, int linearIndex,
                                 QVariant const &isARequest);

private:
    // The array of the last accepted file.
    QJsonArray Presets;
    // Complete layers of each accepted preset, by its "BankSlot".
    QHash<int, QBitArray> CompleteLayers;
};

#endif
