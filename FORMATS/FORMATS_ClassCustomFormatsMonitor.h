#ifndef FORMATS_CLASSCUSTOMFORMATSMONITOR_H
#define FORMATS_CLASSCUSTOMFORMATSMONITOR_H

// The custom output formats: checks the timing composed in the editing area
// (xCUSTOM_COMP_*), saves it into one of the 16 persistent slots
// (xCUSTOM_FORMAT_*), loads the area from a template, a slot or an EDID bank
// slot, deletes slots, keeps the slots' capability current with the internal
// frame rate and publishes which slots an EDID edit accepts. Every request
// arrives as a queued change of a request variable; every result is a
// variable write.

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <QtGlobal>

class CLASS_VARS;
struct _FORMAT_PARAMETERS;
struct T_CVT_CONFIG_DATA;

class CLASS_CUSTOMFORMATS_MONITOR : public QObject
{
public:
    explicit CLASS_CUSTOMFORMATS_MONITOR(QObject *Parent = nullptr);
    ~CLASS_CUSTOMFORMATS_MONITOR() override;

    // Request handlers (the arguments of CLASS_VARS::SIGNAL_NewValueEvent); false does nothing.
    void CustomFormatRequest(CLASS_VARS *Var, QStringList const &Sources, unsigned int LinearIndex,
                             QVariant const &Value);
    void CustomFormatReset(CLASS_VARS *Var, QStringList const &Sources, unsigned int LinearIndex,
                           QVariant const &Value);
    void CustomFormatSave(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void CustomFormatDelete(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void CustomFormatDeleteAll(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void CustomFormatLoadFromTemplate(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                      QVariant const &Value);
    void CustomFormatLoadFromCustom(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                    QVariant const &Value);
    void CustomFormatLoadFromEdid(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    // A change of the internal frame rate (mHz).
    void SLOT_CustomFormatCapabilityUpdate(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                           QVariant const &Value);

    // Whether a slot fits an EDID detailed timing, written to both validity variables.
    void UpdateCustomValidityForEdid(int Slot);
    // Capability of every saved slot at an internal frame rate (mHz).
    void UpdateCustomFormatCapability(unsigned int InternalRate);
    // A record copied into the editing variables and the computed statuses.
    void FormatComputeCVTProcess(_FORMAT_PARAMETERS const *Format);
    // Totals, clock and line rate of the full custom timing of the editing area.
    void FormatComputeFullCustomProcess(_FORMAT_PARAMETERS *Format, unsigned int *Result);
    // The CVT timing of a configuration and its check result.
    void FormatCustomBlankingExpanding(T_CVT_CONFIG_DATA const *Config, _FORMAT_PARAMETERS *Format,
                                       unsigned int *Result);
    // The check rule: an ENUM_FORMAT_CUSTOM_STATUS value 0 to 3.
    unsigned int ComputeCustomFormatErrors(unsigned char FullCustom, int Width, int Height, quint64 PixelClock);

private:
    void Load(_FORMAT_PARAMETERS const &Format);
};

#endif
