/*
 * Connects the monitoring variables to the slots of the derived modes and gives those modes their
 * check and publish steps, bound to the monitoring side. A derived mode resolves a name to a
 * record, has CheckFormatValidity judge it and hands the chosen record to
 * UpdateVarFormatParameters.
 */
#include "FORMATS/MONITORING/FORMATS_ClassMonitoringFormat.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "FORMATS/OUTPUT/FORMATS_FormatModeCommon.h"

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "catalogue/CATALOGUE_External.h"

#define MONITORING_FORMAT_LOCATION TRACE_LOCATION("FORMATS/MONITORING/FORMATS_ClassMonitoringFormat")

namespace
{
constexpr int DuplicatedOutput = 1; // the monitoring output that may duplicate output 0
} // namespace

CLASS_MONITORING_FORMAT_ABSTRACT_MODE::CLASS_MONITORING_FORMAT_ABSTRACT_MODE(QObject *Parent)
    : CLASS_FORMAT_MODE_BASE(Parent)
{
    typedef CLASS_MONITORING_FORMAT_ABSTRACT_MODE M;
    ConnectQueued<M>(xMONITORING_FORMAT_UPDATE_Desc, &M::SLOT_UpdateFormatRequest);
    ConnectQueued<M>(xMONITORING_CONFIG_STATUS_CAPABILITY_Desc, &M::SLOT_ConfigurationChangedRequest);
    ConnectQueued<M>(xMONITORING_CONFIG_STATUS_GLOBAL_Desc, &M::SLOT_ConfigurationChangedRequest);
    ConnectQueued<M>(xCUSTOM_FORMAT_WAS_SETTED_Desc, &M::SLOT_CustomSlotValidityChangedRequest);
    ConnectQueued<M>(xMONITORING_CONFIG_STATUS_GROUP_Desc, &M::SLOT_GroupSettingChanged);
    ConnectQueued<M>(xMONITORING_CONFIG_STATUS_PLUG_MODE_Desc, &M::SLOT_GroupSettingChanged);
    ConnectQueued<M>(xMONITORING_CONFIG_STATUS_DP_BOX_MODE_Desc, &M::SLOT_GroupSettingChanged);
    // The capability is connected twice: a change runs SLOT_ConfigurationChangedRequest first and
    // SLOT_GroupSettingChanged after it, in the order of connection.
    ConnectQueued<M>(xMONITORING_CONFIG_STATUS_CAPABILITY_Desc, &M::SLOT_GroupSettingChanged);
}

CLASS_MONITORING_FORMAT_ABSTRACT_MODE::~CLASS_MONITORING_FORMAT_ABSTRACT_MODE() = default;

int CLASS_MONITORING_FORMAT_ABSTRACT_MODE::CheckFormatValidity(_FORMAT_PARAMETERS const &Format, int Output,
                                                               int PlugType) const
{
    T_FORMAT_LAYOUT const Layout = FormatMode_Layout(FormatMode_MonitoringSide(), Format, Output);
    // An unhandled layout is only traced; the check still runs on it, so the caller gets a status
    // either way.
    if (!Layout.Handled)
        QvTracesLevelError(MONITORING_FORMAT_LOCATION + "OutputMode not handle", 0);
    return FormatMode_Check(FormatMode_MonitoringSide(), Layout, Format, Output, PlugType);
}

void CLASS_MONITORING_FORMAT_ABSTRACT_MODE::UpdateVarFormatParameters(_FORMAT_PARAMETERS const &Format, int FormatName,
                                                                      int Output)
{
    T_FORMAT_MODE_SIDE const &Side = FormatMode_MonitoringSide();
    _FORMAT_PARAMETERS Published;
    // Fills Published from Format and returns the screen count; with zero or less nothing is
    // published and the variables keep their values.
    int Count = FormatMode_ScreenLayout(Side, Format, Output, Published);
    if (Count <= 0)
        return;
    // The status read is that of output 1, whichever output is being published. While it
    // duplicates, output 1 ignores the record and name passed in and copies what output 0 holds at
    // that moment, and output 0 counts one screen more, so a Count of 1 is published as 2.
    if (FormatMode_Get(Side.Global, DuplicatedOutput) == FORMAT_OUTPUT_DUPLICATED)
    {
        if (Output == DuplicatedOutput)
        {
            CopyInternalVarFromMocLinearIndex(0, DuplicatedOutput);
            return;
        }
        if (Output == 0)
            ++Count;
    }
    PublishFormat(Side, Published, FormatName, Output, Count);
}

// Writes the record as given, without the screen layout and the duplicate rule that
// UpdateVarFormatParameters applies.
void CLASS_MONITORING_FORMAT_ABSTRACT_MODE::UpdateInternalVarFormatParameters(_FORMAT_PARAMETERS const &Format,
                                                                              int Output)
{
    FormatMode_WriteParameters(FormatMode_MonitoringSide(), Format, Output);
}

void CLASS_MONITORING_FORMAT_ABSTRACT_MODE::CopyInternalVarFromMocLinearIndex(int From, int To)
{
    FormatMode_CopyParameters(FormatMode_MonitoringSide(), From, To);
}
