#ifndef PRESET_CLASSPRESETMONITOR_H
#define PRESET_CLASSPRESETMONITOR_H

// The screen preset manager: saves the live preset that a preset mode means
// on a screen into a slot of the 1,000-slot bank or of the shadow bank, and
// recalls a slot into it, filtered by layer and by parameter category, with
// optional rescaling of positions and sizes; serves the bank's save, recall,
// erase and erase-all requests. Everything it knows is in variables.

#include <QBitArray>
#include <QObject>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;
struct T_PRESET_STORE;

class CLASS_PRESET_MONITOR : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_PRESET_MONITOR(QObject *Parent = nullptr);

    void SavePresetToBank(int Screen, int Mode, int Slot, QBitArray const &CategoryFilter,
                          QBitArray const &LayerFilter);
    void RecallPresetFromBank(int Screen, int Mode, int Slot, QBitArray const &CategoryFilter,
                              QBitArray const &LayerFilter, bool NoRescale);
    // The same on the shadow bank (slots 1..24048): the live preset keeps its
    // identity on a save, and a recall leaves it naming no bank slot.
    void SavePresetToBankShadow(int Screen, int Mode, int Slot, QBitArray const &CategoryFilter,
                                QBitArray const &LayerFilter);
    void RecallPresetFromBankShadow(int Screen, int Mode, int Slot, QBitArray const &CategoryFilter,
                                    QBitArray const &LayerFilter, bool NoRescale);

public slots:
    void Slot_SaveScreenPresetRequest(CLASS_VARS *pDesc, QStringList const &Sources, int LinearIndex,
                                      QVariant const &Value);
    void Slot_RecallScreenPresetRequest(CLASS_VARS *pDesc, QStringList const &Sources, int LinearIndex,
                                        QVariant const &Value);
    void Slot_ResetScreenPresetRequest(CLASS_VARS *pDesc, QStringList const &Sources, int LinearIndex,
                                       QVariant const &Value);
    void Slot_DeleteAllScreenPresetRequest(CLASS_VARS *pDesc, QStringList const &Sources, int LinearIndex,
                                           QVariant const &Value);

private:
    void Save(T_PRESET_STORE const &Store, char const *Function, int Screen, int Mode, int Slot,
              QBitArray const &CategoryFilter, QBitArray const &LayerFilter);
    void Recall(T_PRESET_STORE const &Store, char const *Function, int Screen, int Mode, int Slot,
                QBitArray const &CategoryFilter, QBitArray const &LayerFilter, bool NoRescale);
};

#endif
