#ifndef PRESET_CLASSIMPORTPRESETMONITOR_H
#define PRESET_CLASSIMPORTPRESETMONITOR_H

// Brings screen presets back from a preset file in two steps: a parse reads
// the file as a stream and publishes one import row per acceptable preset,
// in file order; an apply writes the rows a client gave a target slot into
// those bank slots, each preset read back from the file as it goes. Both
// run in slices of the main thread (see CLASS_PRESET_SLICED_WORK); memory
// holds a few presets whatever the file's size.

#include "PRESET_PresetFileReader.h"
#include "PRESET_SlicedWork.h"

#include <QBitArray>
#include <QJsonObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

class CLASS_VARS;

class CLASS_IMPORT_PRESET_MONITOR : public CLASS_PRESET_SLICED_WORK
{
    Q_OBJECT
public:
    explicit CLASS_IMPORT_PRESET_MONITOR(QObject *Parent = nullptr);
    ~CLASS_IMPORT_PRESET_MONITOR() override;

    // Reads Path whole, as a stream, and keeps the rows of its acceptable
    // presets (the variables untouched); false, with nothing kept, for
    // anything that is not a readable regular file of at most 1 GiB holding
    // a JSON array.
    bool IsFileCompatibleWithPresetFile(QString const &Path);
    // Rows kept from the last accepted file.
    int RowCount() const { return Rows.size(); }

public slots:
    void SLOT_ParseRequest(CLASS_VARS *const variable, QStringList const &sources, int linearIndex,
                           QVariant const &isARequest);
    void SLOT_PresetApplyRequest(CLASS_VARS *const variable, QStringList const &sources, int linearIndex,
                                 QVariant const &isARequest);

protected:
    void Begin(int Kind) override;
    bool Slice(int Kind, QElapsedTimer const &Clock) override;

private:
    // One acceptable preset of the file: where it lies, what its row shows,
    // and its complete layers.
    struct T_ROW
    {
        CLASS_PRESET_FILE_READER::T_PLACE Place;
        QString Label;
        int BankSlot = 0;
        QBitArray Layers;
    };
    // Reads batches of the file being parsed until Clock passes its slice
    // (no limit when null); the reader's state.
    CLASS_PRESET_FILE_READER::T_STATE Scan(QElapsedTimer const *Clock);
    bool ParseSlice(QElapsedTimer const &Clock);
    bool ApplySlice(QElapsedTimer const &Clock);
    void Finish(int Status);

    // The last accepted file, open for the applies, and its rows.
    std::unique_ptr<CLASS_PRESET_FILE_READER> File;
    QVector<T_ROW> Rows;

    // The parse that runs: its file, the rows found so far, rows left out
    // above the last row, rows written.
    std::unique_ptr<CLASS_PRESET_FILE_READER> Parsing;
    QVector<T_ROW> Found;
    int Beyond = 0;
    int Written = -1;

    // The apply that runs: (row, target slot) pairs, the pair at work, its
    // preset read back, the next layer to write.
    QVector<QPair<int, int>> Work;
    int At = 0;
    QJsonObject Preset;
    QBitArray Categories;
    QList<CLASS_VARS *> Families;
    QJsonObject LayerObjects;
    int Layer = 0;
};

#endif
