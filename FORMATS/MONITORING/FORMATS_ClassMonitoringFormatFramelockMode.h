#ifndef FORMATS_CLASSMONITORINGFORMATFRAMELOCKMODE_H
#define FORMATS_CLASSMONITORINGFORMATFRAMELOCKMODE_H

// Framelock mode of the monitoring outputs: the twin of the outputs' virtual
// mode. Both lists are computed in one pass (all clear when the internal rate
// has no field-rate name or the output is grouped), the rule has no capacity
// step, and every applied record is re-timed to the measured rate.

#include "FORMATS/MONITORING/FORMATS_ClassMonitoringFormat.h"

class CLASS_MONITORING_FORMAT_FRAMELOCK_MODE : public CLASS_MONITORING_FORMAT_ABSTRACT_MODE
{
public:
    explicit CLASS_MONITORING_FORMAT_FRAMELOCK_MODE(QObject *Parent = nullptr);
    ~CLASS_MONITORING_FORMAT_FRAMELOCK_MODE() override;

    void SLOT_UpdateInternalFormatValidityRequest(CLASS_VARS *Var, QStringList const &Sources, int Index,
                                                  QVariant const &Value);
    // The lists of both monitoring outputs.
    void UpdateInternalFormatListValidity();
    bool IsFormatValid(int Format, int RateName, unsigned int Rate, int Output, int PlugType) const;
    void ApplyFormat(int Output);

    void SLOT_ConfigurationChangedRequest(CLASS_VARS *Var, QStringList const &Sources, int Output,
                                          QVariant const &Value) override;
    void SLOT_CustomSlotValidityChangedRequest(CLASS_VARS *Var, QStringList const &Sources, int Slot,
                                               QVariant const &Value) override;
    void SLOT_GroupSettingChanged(CLASS_VARS *Var, QStringList const &Sources, int Output,
                                  QVariant const &Value) override;
    void UpdateFormat(int Output) override;
    void UpdateVarModeFormatParameters(int Output) const override;
};

#endif
