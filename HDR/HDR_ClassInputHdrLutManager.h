#ifndef HDR_CLASSINPUTHDRLUTMANAGER_H
#define HDR_CLASSINPUTHDRLUTMANAGER_H

// The input side of the HDR LUT managers: one record per video input (32),
// kept current from the input, signal, processing and LUT-library variables;
// every change re-runs the input's LUT decision (NewSlotParam), which
// publishes the input's LUT statuses.

#include "HDR/HDR_ClassAbstractHdrLutManager.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"

#include <QVariant>

class CLASS_VARS;

namespace LUT
{
class CLASS_INPUT_HDR_LUT_MANAGER : public CLASS_ABSTRACT_HDR_LUT_MANAGER
{
    Q_OBJECT
public:
    CLASS_INPUT_HDR_LUT_MANAGER(CLASS_FILE_TRANSFERT *transfer, QObject *parent = nullptr);
    ~CLASS_INPUT_HDR_LUT_MANAGER() override;

    void NewSlotParam(int input) override;
    void UpdateBbcModeSupported(int input, int processingMode, int inputMode) override;
    void SetDestinationBit(QBitArray &destinations, int input) override;
    QString ComputeBbcLutToUse(int input, bool hlgToSdr, bool useDefaults, bool input2020, bool processing2020,
                               bool &inQvFolder) override;
    QString GetLutForHlgToHlg(int input, bool input709, bool processing709, bool useDefaults) override;

public slots:
    void InPlugAvailableHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                   QVariant isAvailable);
    void LutSourceHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                             QVariant newSlotNumber);
    void SigDynamicRangeTypeHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                       QVariant newValue);
    void InPlugHdrConfigHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                   QVariant newValue);
    void InHdrNitLevelHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                 QVariant newValue);
    void SigColorspaceHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                 QVariant newValue);
    void InPlugHdrStatusModeHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                       QVariant newValue);
    void InPlugHdrBbcSettingsHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                        QVariant newValue);
    void InLutConvCorrKeyerModeHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                          QVariant newValue);
    void LutValidityHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex, QVariant newValue);
    void InConfigCapabilityHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                      QVariant newValue);

private:
    T_BBC_VARS Bbc() const;
    bool IsInput(int input) const { return input >= 0 && input < lutSlotInfoList.size(); }
    // The factory conversion choice of step 4 of the decision.
    void ChooseFactoryConversion(int input, T_LUT_SLOT_INFO &info, QString &convPath, QBitArray &nitChoices,
                                 bool &enabled, QBitArray &types);
};
} // namespace LUT

#endif
