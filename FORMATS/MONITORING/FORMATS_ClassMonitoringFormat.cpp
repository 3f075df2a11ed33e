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
constexpr quint64 MinPixelClock = 10000000;
constexpr quint32 MinFrameRate = 20000;
constexpr quint32 MaxFrameRate = 145000;
constexpr int MinWidth = 120;
constexpr int MaxLines = 8192;
constexpr int UnitWidth = 8192; // pixels a line per capability unit of a monitoring output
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
    ConnectQueued<M>(xMONITORING_CONFIG_STATUS_CAPABILITY_Desc, &M::SLOT_GroupSettingChanged);
}

CLASS_MONITORING_FORMAT_ABSTRACT_MODE::~CLASS_MONITORING_FORMAT_ABSTRACT_MODE() = default;

int CLASS_MONITORING_FORMAT_ABSTRACT_MODE::CheckFormatValidity(_FORMAT_PARAMETERS const &Format, int Output,
                                                               int PlugType) const
{
    T_FORMAT_MODE_SIDE const &Side = FormatMode_MonitoringSide();
    int const Capability = FormatMode_Get(Side.Capability, Output);
    T_FORMAT_LAYOUT const Layout = FormatMode_Layout(Side, Format, Output);
    if (!Layout.Handled)
        QvTracesLevelError(MONITORING_FORMAT_LOCATION + "OutputMode not handle", 0);

    if ((Capability != 1 && Capability != 2) || FormatMode_Get(Side.Global, Output) == FORMAT_OUTPUT_DISABLE)
        return FORMAT_CHECK_CAPABILITY;
    if (qint64(Layout.Working.H_ACTIVE_PIXEL_PER_LINE) * Layout.Columns > qint64(Capability) * UnitWidth)
        return FORMAT_CHECK_WIDTH_HIGH;
    if (Layout.Working.PIXEL_CLK * quint64(Layout.Count) > quint64(Capability) * FORMATS_UNIT_MAX_PIXEL_CLOCK)
        return FORMAT_CHECK_CLOCK_HIGH;
    if (qint64(Layout.Working.TOTAL_LINES) * Layout.Rows > MaxLines)
        return FORMAT_CHECK_LINES_HIGH;
    if (Layout.Working.H_ACTIVE_PIXEL_PER_LINE < MinWidth)
        return FORMAT_CHECK_WIDTH_LOW;
    if (Layout.Working.PIXEL_CLK < MinPixelClock)
        return FORMAT_CHECK_CLOCK_LOW;
    if (Layout.Working.VERTICAL_FREQ > MaxFrameRate)
        return FORMAT_CHECK_RATE_HIGH;
    if (Layout.Working.VERTICAL_FREQ < MinFrameRate)
        return FORMAT_CHECK_RATE_LOW;
    if (!FormatMode_KindAllowed(Format) || !FormatMode_PlugTypeAllowed(Format, PlugType))
        return FORMAT_CHECK_NOT_ALLOWED;
    if (Layout.PlugMode == FORMAT_PLUG_MODE_DPBOX && !FormatMode_HasDpboxComposite(Format))
        return FORMAT_CHECK_NOT_ALLOWED;
    return FORMAT_CHECK_VALID;
}

void CLASS_MONITORING_FORMAT_ABSTRACT_MODE::UpdateVarFormatParameters(_FORMAT_PARAMETERS const &Format, int FormatName,
                                                                      int Output)
{
    T_FORMAT_MODE_SIDE const &Side = FormatMode_MonitoringSide();
    _FORMAT_PARAMETERS Published = Format;
    int Count = 1;
    if (FormatMode_Get(Side.PlugMode, Output) != FORMAT_PLUG_MODE_GROUP)
        Published = DpboxGetFormatParameters(Format, FormatMode_Get(Side.DpBoxMode, Output));
    else
    {
        int Columns = 1;
        int Rows = 1;
        FormatHlp_GetGroupOutputLayout(FormatMode_Get(Side.Group, Output), Count, Columns, Rows);
    }
    if (Count <= 0)
        return;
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
    for (int Carrier = Output; Carrier < Output + Count; ++Carrier)
    {
        UpdateVarModeFormatParameters(Carrier);
        UpdateInternalVarFormatParameters(Published, Carrier);
        FormatMode_Set(Side.StatusFormat, FormatName, Carrier);
    }
}

void CLASS_MONITORING_FORMAT_ABSTRACT_MODE::UpdateInternalVarFormatParameters(_FORMAT_PARAMETERS const &Format,
                                                                              int Output)
{
    FormatMode_WriteParameters(FormatMode_MonitoringSide(), Format, Output);
}

void CLASS_MONITORING_FORMAT_ABSTRACT_MODE::CopyInternalVarFromMocLinearIndex(int From, int To)
{
    FormatMode_CopyParameters(FormatMode_MonitoringSide(), From, To);
}
