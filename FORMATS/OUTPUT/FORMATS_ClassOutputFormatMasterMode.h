#ifndef FORMATS_CLASSOUTPUTFORMATMASTERMODE_H
#define FORMATS_CLASSOUTPUTFORMATMASTERMODE_H

// Master mode of the outputs: an output generates the format name and field
// rate the operator commands. Publishes per output which format names are
// valid at the pending rate and which rates at the pending format name,
// takes the pending choice on a format update request, and applies the
// commanded pair, falling back to the default format when it cannot run.

#include "FORMATS/OUTPUT/FORMATS_ClassFormatMasterMode.h"
#include "FORMATS/OUTPUT/FORMATS_ClassOutputFormat.h"

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"

class CLASS_OUTPUT_FORMAT_MASTER_MODE
    : public CLASS_FORMAT_MASTER_MODE<CLASS_OUTPUT_FORMAT_MASTER_MODE, CLASS_OUTPUT_FORMAT_ABSTRACT_MODE>
{
public:
    explicit CLASS_OUTPUT_FORMAT_MASTER_MODE(QObject *Parent = nullptr);
    ~CLASS_OUTPUT_FORMAT_MASTER_MODE() override;

    // The format names valid at the pending rate and the rates valid at the
    // pending format name; the internal frame rate's changes refresh every format list too.
    void UpdateMasterFormatListValidity(int Output);
    void UpdateMasterRateListValidity(int Output);
    // Whether a format name at a field-rate name can run on the output; the
    // capacity is checked at the later of the format's rate and Floor (20: none),
    // against Capability, which the caller reads once for a whole list.
    bool IsFormatValid(int Format, int Rate, int Output, int PlugType, _FORMAT_FIELDRATE Floor, int Group, int PlugMode,
                       int Capability) const;
    void ApplyFormat(int Output);

    void SLOT_CapabilityChangedRequest(CLASS_VARS *Var, QStringList const &Sources, int Output,
                                       QVariant const &Value) override;
    void SLOT_CustomSlotValidityChangedRequest(CLASS_VARS *Var, QStringList const &Sources, int Slot,
                                               QVariant const &Value) override;
};

#endif
