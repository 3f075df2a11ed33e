#ifndef FORMATS_CLASSOUTPUTFORMATVIRMODE_H
#define FORMATS_CLASSOUTPUTFORMATVIRMODE_H

// Framelock mode of the outputs: an output shows its commanded internal
// format at the internal frame rate, locked to the internal reference. Keeps
// per output the list of internal formats that run at the present rate,
// takes the pending internal format on a format update request (and on every
// change of the internal rate), and applies it, falling back to the default
// format of the rate.

#include "FORMATS/OUTPUT/FORMATS_ClassOutputFormat.h"

class CLASS_OUTPUT_FORMAT_VIR_MODE : public CLASS_OUTPUT_FORMAT_ABSTRACT_MODE
{
public:
    explicit CLASS_OUTPUT_FORMAT_VIR_MODE(QObject *Parent = nullptr);
    ~CLASS_OUTPUT_FORMAT_VIR_MODE() override;

    // A change of the internal frame rate: every list, then every output's update.
    void SLOT_UpdateVirFormatValidityRequest(CLASS_VARS *Var, QStringList const &Sources, int Index,
                                             QVariant const &Value);
    void UpdateAllInternalFormatListValidity();
    // The list of one output at an internal rate (mHz) and its field-rate name.
    void UpdateInternalFormatListValidity(int Output, unsigned int Rate, int RateName);
    // Capability: the output's, read by the caller once for a whole list.
    bool IsFormatValid(int Format, int RateName, unsigned int Rate, int Output, int PlugType, int Group, int PlugMode,
                       int Capability) const;
    void ApplyFormat(int Output);

    void SLOT_CapabilityChangedRequest(CLASS_VARS *Var, QStringList const &Sources, int Output,
                                       QVariant const &Value) override;
    void SLOT_CustomSlotValidityChangedRequest(CLASS_VARS *Var, QStringList const &Sources, int Slot,
                                               QVariant const &Value) override;
    void SLOT_GroupSettingChanged(CLASS_VARS *Var, QStringList const &Sources, int Output,
                                  QVariant const &Value) override;
    void UpdateFormat(int Output) override;
    void UpdateVarModeFormatParameters(int Output) const override;
};

#endif
