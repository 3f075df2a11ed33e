#ifndef FORMATS_CLASSMONITORINGFORMATMASTERMODE_H
#define FORMATS_CLASSMONITORINGFORMATMASTERMODE_H

// Master mode of the monitoring outputs: the twin of the outputs' master
// mode. Lists are computed only for a monitoring output in use, the rule is
// the base check alone, and a commanded pair without a table row still runs
// when the record it resolves to passes the check.

#include "FORMATS/MONITORING/FORMATS_ClassMonitoringFormat.h"
#include "FORMATS/OUTPUT/FORMATS_ClassFormatMasterMode.h"

class CLASS_MONITORING_FORMAT_MASTER_MODE
    : public CLASS_FORMAT_MASTER_MODE<CLASS_MONITORING_FORMAT_MASTER_MODE, CLASS_MONITORING_FORMAT_ABSTRACT_MODE>
{
public:
    explicit CLASS_MONITORING_FORMAT_MASTER_MODE(QObject *Parent = nullptr);
    ~CLASS_MONITORING_FORMAT_MASTER_MODE() override;

    // Both lists are empty for a monitoring output not in use.
    void UpdateMasterFormatListValidity(int Output);
    void UpdateMasterRateListValidity(int Output);
    bool IsFormatValid(int Format, int Rate, int Output, int PlugType) const;
    void ApplyFormat(int Output);

    void SLOT_ConfigurationChangedRequest(CLASS_VARS *Var, QStringList const &Sources, int Output,
                                          QVariant const &Value) override;
    void SLOT_CustomSlotValidityChangedRequest(CLASS_VARS *Var, QStringList const &Sources, int Slot,
                                               QVariant const &Value) override;
};

#endif
