/*
 * Supplies minimal concrete output and monitoring modes, so that tests can call the checks of the
 * bases and see which outputs they ask to update. Each probe keeps its own lists, and probes given
 * the same Log also leave their common order of updates there.
 */
#ifndef MODES_PROBE_H
#define MODES_PROBE_H

// Mode classes with no behaviour of their own, to drive the bases alone: they
// record their update calls (into a shared log when one is given) and which
// outputs get their generation variables, writing the generation mode 1.

#include "FORMATS/MONITORING/FORMATS_ClassMonitoringFormat.h"
#include "FORMATS/OUTPUT/FORMATS_ClassOutputFormat.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QList>

namespace ModesTest
{
class OutputProbe : public CLASS_OUTPUT_FORMAT_ABSTRACT_MODE
{
public:
    // These slots do nothing, so Updates shows only calls of UpdateFormat.
    void SLOT_CapabilityChangedRequest(CLASS_VARS *, QStringList const &, int, QVariant const &) override {}
    void SLOT_CustomSlotValidityChangedRequest(CLASS_VARS *, QStringList const &, int, QVariant const &) override {}
    void SLOT_GroupSettingChanged(CLASS_VARS *, QStringList const &, int, QVariant const &) override {}
    void UpdateFormat(int Output) override
    {
        Updates.append(Output);
        // The log holds the probe and not the output; Updates has the output of the same call.
        if (Log != nullptr)
            Log->append(this);
    }
    void UpdateVarModeFormatParameters(int Output) const override
    {
        // The method is const in the base, hence the mutable list.
        ModeWrites.append(Output);
        nOUT_FORMAT_PARAM_GEN_MODE_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 1, Output);
    }
    QList<int> Updates;
    mutable QList<int> ModeWrites;
    // Not owned: the list must outlive the probe's last update. Null turns the shared log off.
    QList<QObject *> *Log = nullptr;
};

class MonitoringProbe : public CLASS_MONITORING_FORMAT_ABSTRACT_MODE
{
public:
    void SLOT_ConfigurationChangedRequest(CLASS_VARS *, QStringList const &, int, QVariant const &) override {}
    void SLOT_CustomSlotValidityChangedRequest(CLASS_VARS *, QStringList const &, int, QVariant const &) override {}
    void SLOT_GroupSettingChanged(CLASS_VARS *, QStringList const &, int, QVariant const &) override {}
    void UpdateFormat(int Output) override
    {
        Updates.append(Output);
        if (Log != nullptr)
            Log->append(this);
    }
    void UpdateVarModeFormatParameters(int Output) const override
    {
        ModeWrites.append(Output);
        // The output number serves directly as the linear index of the variable.
        nMONITORING_FORMAT_PARAM_GEN_MODE_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 1, Output);
    }
    QList<int> Updates;
    mutable QList<int> ModeWrites;
    QList<QObject *> *Log = nullptr;
};
}

#endif
