/*
 * Declares the manager that handles outputs, where the processing is the source of a conversion
 * and the output its destination. Changes arrive through the slots, which end in NewSlotParam when
 * an output has to be evaluated; the other overrides supply the output's own variables and
 * argument order to helpers shared through the base class.
 */
#ifndef HDR_CLASSOUTPUTHDRLUTMANAGER_H
#define HDR_CLASSOUTPUTHDRLUTMANAGER_H

// The output side of the HDR LUT managers: one record per output (24). Each
// evaluation chooses the output's conversion LUT (a factory file from the
// processing to the output, or a conversion library slot) and its optional
// correction library LUT, and publishes the output's HDR and LUT statuses.

#include "HDR/HDR_ClassAbstractHdrLutManager.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"

#include <QVariant>

class CLASS_VARS;

namespace LUT
{
class CLASS_OUTPUT_HDR_LUT_MANAGER : public CLASS_ABSTRACT_HDR_LUT_MANAGER
{
    Q_OBJECT
public:
    CLASS_OUTPUT_HDR_LUT_MANAGER(CLASS_FILE_TRANSFERT *transfer, QObject *parent = nullptr);
    ~CLASS_OUTPUT_HDR_LUT_MANAGER() override;

    // Can be called at any time with any index: it returns without effect when the index has no
    // record or the output's plug is unavailable.
    void NewSlotParam(int output) override;
    void UpdateBbcModeSupported(int output, int outputMode, int processingMode) override;
    void SetDestinationBit(QBitArray &destinations, int output) override;
    QString ComputeBbcLutToUse(int output, bool hlgToSdr, bool useDefaults, bool processing2020, bool output2020,
                               bool &inQvFolder) override;
    QString GetLutForHlgToHlg(int output, bool processing709, bool output709, bool useDefaults) override;

public slots:
    // The slots share one signature so that the constructor can connect them all in the same way.
    // In all but LutValidityHasChanged the index is an output.
    void OutPlugAvailableHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                    QVariant isAvailable);
    void LutSourceHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                             QVariant newSlotNumber);
    void OutLutConvCorrModeHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                      QVariant newValue);
    void OutHdrConfigHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex, QVariant newValue);
    void OutPlugHdrTypeDisplaySupportHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                                QVariant newValue);
    void OutHdrStatusModeHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                    QVariant newValue);
    void OutPlugSigColorspaceHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                        QVariant newValue);
    void OutHdrNitLevelHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                  QVariant newValue);
    void OutputCapabilityHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                    QVariant newValue);
    void OutHdrBbcSettingsHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                     QVariant newValue);
    // Here the index is a slot of the conversion or correction library, so one call can concern
    // several outputs or none.
    void LutValidityHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex, QVariant newValue);

private:
    T_BBC_VARS Bbc() const;
    // Guards direct access to the records. With 24 records it accepts 0 to 23 and rejects -1.
    bool IsOutput(int output) const { return output >= 0 && output < lutSlotInfoList.size(); }
};
} // namespace LUT

#endif
