#ifndef PRESET_CLASSEXPORTPRESETMONITOR_H
#define PRESET_CLASSEXPORTPRESETMONITOR_H

// Writes the chosen slots of the screen-preset bank into a new preset file
// (Preset.json, else the first free Preset(n).json) in the folder a client
// names, and reports the export through its status and file name. The file
// is written slot by slot in slices of the main thread (see
// CLASS_PRESET_SLICED_WORK): memory holds one slot whatever their number.

#include "PRESET_SlicedWork.h"

#include <QBitArray>
#include <QFile>
#include <QStringList>
#include <QVariant>

#include <memory>

class CLASS_VARS;

class CLASS_EXPORT_PRESET_MONITOR : public CLASS_PRESET_SLICED_WORK
{
    Q_OBJECT
public:
    explicit CLASS_EXPORT_PRESET_MONITOR(QObject *Parent = nullptr);

    ~CLASS_EXPORT_PRESET_MONITOR() override;

    // Bytes free on the volume of a path; the housekeeping helper unless a
    // test puts another in place (null restores it).
    static void SetFreeSpaceProbe(qint64 (*Probe)(QString const &Path));

public slots:
    void SLOT_ExportRequest(CLASS_VARS *variable, QStringList const &sources, int linearIndex,
                            QVariant const &newValue);

protected:
    void Begin(int Kind) override;
    bool Slice(int Kind, QElapsedTimer const &Clock) override;

private:
    // Traces, removes the file begun and reports the failed write.
    void Fail();

    // The export that runs: its selection, file, next slot, slots written.
    QBitArray Selection;
    QString Name;
    std::unique_ptr<QFile> File;
    int Slot = 0;
    int Written = 0;
};

#endif
