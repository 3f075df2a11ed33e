#include "FORMATS/OUTPUT/FORMATS_ClassOutputFormat.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "FORMATS/OUTPUT/FORMATS_FormatModeCommon.h"

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "catalogue/CATALOGUE_External.h"

#define OUTPUT_FORMAT_LOCATION TRACE_LOCATION("FORMATS/OUTPUT/FORMATS_ClassOutputFormat")

namespace
{
constexpr quint64 MinPixelClock = 10000000;
constexpr quint64 MaxPixelClock = 600000000;
constexpr quint32 MinFrameRate = 20000;
constexpr quint32 MaxFrameRate = 145000;
constexpr int MinWidth = 120;
constexpr int MaxLines = 8192;
// ENUM_OUTPUT_MODE
constexpr int OutputModeScreen = 0;
constexpr int OutputModeAux = 1;

bool CapabilityAccepted(int Capability)
{
    return Capability >= 1 && Capability <= 8 && Capability != 5;
}
} // namespace

CLASS_OUTPUT_FORMAT_ABSTRACT_MODE::CLASS_OUTPUT_FORMAT_ABSTRACT_MODE(QObject *Parent) : CLASS_FORMAT_MODE_BASE(Parent)
{
    typedef CLASS_OUTPUT_FORMAT_ABSTRACT_MODE M;
    ConnectQueued<M>(xOUT_FORMAT_UPDATE_Desc, &M::SLOT_UpdateFormatRequest);
    ConnectQueued<M>(xOUT_AOI_STATUS_CAPABILITY_Desc, &M::SLOT_CapabilityChangedRequest);
    ConnectQueued<M>(xCUSTOM_FORMAT_WAS_SETTED_Desc, &M::SLOT_CustomSlotValidityChangedRequest);
    ConnectQueued<M>(xOUT_AOI_STATUS_GROUP_Desc, &M::SLOT_GroupSettingChanged);
    ConnectQueued<M>(xOUT_AOI_STATUS_GLOBAL_Desc, &M::SLOT_GroupSettingChanged);
    ConnectQueued<M>(xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc, &M::SLOT_GroupSettingChanged);
    ConnectQueued<M>(xCONFIGOUTPUT_STATUS_MODE_Desc, &M::SLOT_GroupSettingChanged);
    ConnectQueued<M>(xCONFIGOUTPUT_STATUS_AUX_CAPABILITY_Desc, &M::SLOT_GroupSettingChanged);
    ConnectQueued<M>(xOUT_AOI_STATUS_DP_BOX_MODE_Desc, &M::SLOT_GroupSettingChanged);
}

CLASS_OUTPUT_FORMAT_ABSTRACT_MODE::~CLASS_OUTPUT_FORMAT_ABSTRACT_MODE() = default;

int CLASS_OUTPUT_FORMAT_ABSTRACT_MODE::CheckFormatValidity(_FORMAT_PARAMETERS const &Format, int Output,
                                                           int PlugType) const
{
    T_FORMAT_MODE_SIDE const &Side = FormatMode_OutputSide();
    int const Capability = FormatMode_Get(Side.Capability, Output);
    T_FORMAT_LAYOUT const Layout = FormatMode_Layout(Side, Format, Output);
    if (!Layout.Handled)
        QvTracesLevelError(OUTPUT_FORMAT_LOCATION + "OutputMode not handle", 0);

    if (!CapabilityAccepted(Capability))
        return FORMAT_CHECK_CAPABILITY;
    if (qint64(Layout.Working.TOTAL_LINES) * Layout.Rows > MaxLines)
        return FORMAT_CHECK_LINES_HIGH;
    if (Layout.Working.H_ACTIVE_PIXEL_PER_LINE < MinWidth)
        return FORMAT_CHECK_WIDTH_LOW;
    if (Layout.Working.PIXEL_CLK < MinPixelClock)
        return FORMAT_CHECK_CLOCK_LOW;
    if (Layout.Working.PIXEL_CLK > MaxPixelClock)
        return FORMAT_CHECK_CLOCK_HIGH;
    if (Layout.Working.VERTICAL_FREQ > MaxFrameRate)
        return FORMAT_CHECK_RATE_HIGH;
    if (Layout.Working.VERTICAL_FREQ < MinFrameRate)
        return FORMAT_CHECK_RATE_LOW;
    if (!FormatMode_KindAllowed(Format) || !FormatMode_PlugTypeAllowed(Format, PlugType))
        return FORMAT_CHECK_NOT_ALLOWED;
    if (Layout.PlugMode != FORMAT_PLUG_MODE_DPBOX)
        return FORMAT_CHECK_VALID;
    if (qint64(Layout.Working.H_ACTIVE_PIXEL_PER_LINE) > qint64(Capability) * FORMATS_UNIT_MAX_WIDTH)
        return FORMAT_CHECK_WIDTH_HIGH;
    if (Layout.Working.PIXEL_CLK > quint64(Capability) * FORMATS_UNIT_MAX_PIXEL_CLOCK)
        return FORMAT_CHECK_CLOCK_HIGH;
    return FormatMode_HasDpboxComposite(Format) ? FORMAT_CHECK_VALID : FORMAT_CHECK_NOT_ALLOWED;
}

void CLASS_OUTPUT_FORMAT_ABSTRACT_MODE::UpdateVarFormatParameters(_FORMAT_PARAMETERS const &Format, int FormatName,
                                                                  int Output) const
{
    T_FORMAT_MODE_SIDE const &Side = FormatMode_OutputSide();
    _FORMAT_PARAMETERS Published = Format;
    int Count = 0;
    int const OutputMode = FormatMode_Get(xCONFIGOUTPUT_STATUS_MODE_Desc, Output);
    if (OutputMode == OutputModeScreen)
    {
        if (FormatMode_Get(Side.PlugMode, Output) != FORMAT_PLUG_MODE_GROUP)
        {
            Published = DpboxGetFormatParameters(Format, FormatMode_Get(Side.DpBoxMode, Output));
            Count = 1;
        }
        else
        {
            int Columns = 1;
            int Rows = 1;
            FormatHlp_GetGroupOutputLayout(FormatMode_Get(Side.Group, Output), Count, Columns, Rows);
        }
    }
    else if (OutputMode == OutputModeAux)
        FormatHlp_GetAuxLayout(FormatMode_Get(xCONFIGOUTPUT_STATUS_AUX_CAPABILITY_Desc, Output), Count);
    else
    {
        QvTracesLevelError(OUTPUT_FORMAT_LOCATION + "Unknow Output Mode", 0);
        return;
    }
    // Outputs past the last one are refused by the variables themselves.
    for (int Carrier = Output; Carrier < Output + Count; ++Carrier)
    {
        UpdateVarModeFormatParameters(Carrier);
        UpdateInternalVarFormatParameters(Published, Carrier);
        FormatMode_Set(Side.StatusFormat, FormatName, Carrier);
    }
}

void CLASS_OUTPUT_FORMAT_ABSTRACT_MODE::UpdateInternalVarFormatParameters(_FORMAT_PARAMETERS const &Format,
                                                                          int Output) const
{
    FormatMode_WriteParameters(FormatMode_OutputSide(), Format, Output);
}
