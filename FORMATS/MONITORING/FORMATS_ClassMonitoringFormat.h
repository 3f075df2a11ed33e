#ifndef FORMATS_CLASSMONITORINGFORMAT_H
#define FORMATS_CLASSMONITORINGFORMAT_H

// Base of the format modes of the 2 monitoring outputs: the twin of the
// output base, with the monitoring configuration status in place of the
// output status, a capacity test on every check, and the duplicate rule: a
// monitoring output 1 that duplicates output 0 carries output 0's format.

#include "FORMATS/OUTPUT/FORMATS_ClassFormatModeBase.h"

struct _FORMAT_PARAMETERS;

class CLASS_MONITORING_FORMAT_ABSTRACT_MODE : public CLASS_FORMAT_MODE_BASE
{
public:
    explicit CLASS_MONITORING_FORMAT_ABSTRACT_MODE(QObject *Parent = nullptr);
    ~CLASS_MONITORING_FORMAT_ABSTRACT_MODE() override;

    // A change of the capability or of the global status of a monitoring output.
    virtual void SLOT_ConfigurationChangedRequest(CLASS_VARS *Var, QStringList const &Sources, int Output,
                                                  QVariant const &Value) = 0;

    int CheckFormatValidity(_FORMAT_PARAMETERS const &Format, int Output, int PlugType) const;
    void UpdateVarFormatParameters(_FORMAT_PARAMETERS const &Format, int FormatName, int Output);
    void UpdateInternalVarFormatParameters(_FORMAT_PARAMETERS const &Format, int Output);
    // Copies the published format of one monitoring output to another.
    void CopyInternalVarFromMocLinearIndex(int From, int To);
};

#endif
