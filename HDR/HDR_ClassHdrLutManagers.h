#ifndef HDR_CLASSHDRLUTMANAGERS_H
#define HDR_CLASSHDRLUTMANAGERS_H

// Owner of the HDR LUT managers: keeps the processing HDR mode, nit level and
// colour space consistent and has every slot recomputed when they change,
// counts the slots that use each library LUT and publishes the per-LUT "used"
// flags, and makes every slot derive its HDR status when its thread starts.

#include "QT_UTILS/UTILS_VarEvtSrc.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <QVariant>

class CLASS_VARS;
class CLASS_VARS_BOOL;
typedef int SDWord;
typedef bool Bool;

namespace LUT
{
class CLASS_ABSTRACT_HDR_LUT_MANAGER;
class CLASS_FILE_TRANSFERT;
class CLASS_INPUT_HDR_LUT_MANAGER;
class CLASS_OUTPUT_HDR_LUT_MANAGER;
class CLASS_STILL_HDR_LUT_MANAGER;

class CLASS_HDR_LUT_MANAGERS : public QObject
{
    Q_OBJECT
public:
    CLASS_HDR_LUT_MANAGERS(CLASS_FILE_TRANSFERT *transfer, QObject *parent = nullptr);
    ~CLASS_HDR_LUT_MANAGERS() override;

    // Publishes the processing status of (enable, mode) and recomputes every slot.
    void ChangeProcHdrMode(bool enable, int mode);

    CLASS_INPUT_HDR_LUT_MANAGER *GetInputManager() const { return inputManager; }
    CLASS_OUTPUT_HDR_LUT_MANAGER *GetOutputManager() const { return outputManager; }
    CLASS_STILL_HDR_LUT_MANAGER *GetStillManager() const { return stillManager; }
    QTimer const &GetUpdateTimer() const { return updateTimer; }
    int GetUseCount(int kind, int lutNumber) const;

public slots:
    void StartupInit();
    void LauchUpdate();
    void ProcHdrEnableHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                 QVariant newValue);
    void ProcHdrModeHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex, QVariant newValue);
    void ProcNitHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex, QVariant newValue);
    void ProcColorspaceHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                  QVariant newValue);
    void LutConvIsUsedHasChanged(SDWord lutNumber, Bool isUsed);
    void LutCorrIsUsedHasChanged(SDWord lutNumber, Bool isUsed);
    void LutKeyerIsUsedHasChanged(SDWord lutNumber, Bool isUsed);

private:
    // Resolves the requested mode and writes the three processing status variables.
    void PublishProcStatus(bool enable, int mode);
    // NewSlotParam of every slot of every manager that exists.
    void RecomputeAllSlots();
    void CountUse(QList<int> &counts, CLASS_VARS_BOOL *flag, int lutNumber, bool isUsed, char const *function);

    QTimer updateTimer;
    CLASS_INPUT_HDR_LUT_MANAGER *inputManager = nullptr;
    CLASS_OUTPUT_HDR_LUT_MANAGER *outputManager = nullptr;
    CLASS_STILL_HDR_LUT_MANAGER *stillManager = nullptr;
    QList<int> convUseCounts;
    QList<int> corrUseCounts;
    QList<int> keyerUseCounts;
};
} // namespace LUT

// The one owner of the HDR LUT managers, null until the LUT start-up has created it.
extern LUT::CLASS_HDR_LUT_MANAGERS *LutManagerObj;

#endif
