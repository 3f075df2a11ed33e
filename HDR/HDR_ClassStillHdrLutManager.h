#ifndef HDR_CLASSSTILLHDRLUTMANAGER_H
#define HDR_CLASSSTILLHDRLUTMANAGER_H

// The still-slot side of the HDR LUT managers: one record per still slot (48).
// A still has no library LUT: each evaluation chooses the factory file that
// converts the still (SDR, HDR10 or HLG, always BT.709) into the processing's
// HDR mode and colour space, and publishes the slot's HDR and LUT statuses.

#include "HDR/HDR_ClassAbstractHdrLutManager.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"

#include <QVariant>

class CLASS_VARS;

namespace LUT
{
class CLASS_STILL_HDR_LUT_MANAGER : public CLASS_ABSTRACT_HDR_LUT_MANAGER
{
    Q_OBJECT
public:
    CLASS_STILL_HDR_LUT_MANAGER(CLASS_FILE_TRANSFERT *transfer, QObject *parent = nullptr);
    ~CLASS_STILL_HDR_LUT_MANAGER() override;

    void NewSlotParam(int slot) override;
    void UpdateBbcModeSupported(int slot, int processingMode, int stillMode) override;
    void SetDestinationBit(QBitArray &destinations, int slot) override;
    QString ComputeBbcLutToUse(int slot, bool hlgToSdr, bool useDefaults, bool still2020, bool processing2020,
                               bool &inQvFolder) override;
    QString GetLutForHlgToHlg(int slot, bool still709, bool processing709, bool useDefaults) override;

public slots:
    void StillStatusAvailableHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                        QVariant isAvailable);
    void StillHdrConfigHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                  QVariant newValue);
    void StillHdrStatusModeHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                      QVariant newValue);
    void StillHdrNitLevelHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                    QVariant newValue);
    void StillHdrBbcSettingsHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                       QVariant newValue);
    void StillCapabilityHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                   QVariant newValue);

private:
    T_BBC_VARS Bbc() const;
    bool IsSlot(int slot) const { return slot >= 0 && slot < lutSlotInfoList.size(); }
};
} // namespace LUT

#endif
