#ifndef FORMATS_CLASSOUTPUTFORMAT_H
#define FORMATS_CLASSOUTPUTFORMAT_H

// Base of the format modes of the 24 outputs: turns a format update request
// into the mode's UpdateFormat, checks a timing record against an output's
// capability, layout and plug type, and publishes an applied record into the
// format-parameter sets of the outputs that carry it. Holds no state: every
// value lives in a catalogue variable.

#include "FORMATS/OUTPUT/FORMATS_ClassFormatModeBase.h"

struct _FORMAT_PARAMETERS;

class CLASS_OUTPUT_FORMAT_ABSTRACT_MODE : public CLASS_FORMAT_MODE_BASE
{
public:
    explicit CLASS_OUTPUT_FORMAT_ABSTRACT_MODE(QObject *Parent = nullptr);
    ~CLASS_OUTPUT_FORMAT_ABSTRACT_MODE() override;

    virtual void SLOT_CapabilityChangedRequest(CLASS_VARS *Var, QStringList const &Sources, int Output,
                                               QVariant const &Value) = 0;

    // Reason code (0 valid) of showing Format on Output with its plug type (ENUM_OUTPUT_PLUG_TYPE).
    int CheckFormatValidity(_FORMAT_PARAMETERS const &Format, int Output, int PlugType) const;
    // Publishes Format, named FormatName (ENUM_OFORMAT_NAME), on Output and on
    // the outputs that carry the same picture.
    void UpdateVarFormatParameters(_FORMAT_PARAMETERS const &Format, int FormatName, int Output) const;
    // The format-parameter set of one output.
    void UpdateInternalVarFormatParameters(_FORMAT_PARAMETERS const &Format, int Output) const;
};

#endif
