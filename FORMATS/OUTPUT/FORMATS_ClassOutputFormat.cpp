/*
 * Wires the change notifications of the output variables to the slots that the concrete modes
 * implement, and carries a chosen timing record out to the format-parameter variables. The
 * validity check is delegated to the shared FormatMode functions, called with the output side.
 * Publication first works out how many consecutive outputs carry the picture; PublishFormat then
 * writes them one by one and calls back the mode's own UpdateVarModeFormatParameters for each.
 */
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
// ENUM_OUTPUT_MODE
constexpr int OutputModeScreen = 0;
constexpr int OutputModeAux = 1;
} // namespace

CLASS_OUTPUT_FORMAT_ABSTRACT_MODE::CLASS_OUTPUT_FORMAT_ABSTRACT_MODE(QObject *Parent) : CLASS_FORMAT_MODE_BASE(Parent)
{
    typedef CLASS_OUTPUT_FORMAT_ABSTRACT_MODE M;
    // Apart from SLOT_UpdateFormatRequest the slots are virtual, so naming them through this class
    // still reaches the derived mode's version. Queued delivery waits for the event loop; a direct
    // call during this constructor would meet functions that are still pure virtual.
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
    // A layout that is not handled is traced but still checked, with the record as it stands.
    T_FORMAT_LAYOUT const Layout = FormatMode_Layout(FormatMode_OutputSide(), Format, Output);
    if (!Layout.Handled)
        QvTracesLevelError(OUTPUT_FORMAT_LOCATION + "OutputMode not handle", 0);
    return FormatMode_Check(FormatMode_OutputSide(), Layout, Format, Output, PlugType);
}

void CLASS_OUTPUT_FORMAT_ABSTRACT_MODE::UpdateVarFormatParameters(_FORMAT_PARAMETERS const &Format, int FormatName,
                                                                  int Output) const
{
    T_FORMAT_MODE_SIDE const &Side = FormatMode_OutputSide();
    _FORMAT_PARAMETERS Published = Format;
    int Count = 0;
    int const OutputMode = FormatMode_Get(xCONFIGOUTPUT_STATUS_MODE_Desc, Output);
    // In screen mode a DP-box plug replaces Published by its composite and counts one output; in
    // aux mode the record stays as given and only Count is looked up. With Output 4 and a count of
    // 2, outputs 4 and 5 are written.
    if (OutputMode == OutputModeScreen)
        Count = FormatMode_ScreenLayout(Side, Format, Output, Published);
    else if (OutputMode == OutputModeAux)
        FormatHlp_GetAuxLayout(FormatMode_Get(xCONFIGOUTPUT_STATUS_AUX_CAPABILITY_Desc, Output), Count);
    else
    {
        // Nothing is published here, so the parameter variables keep their previous values.
        QvTracesLevelError(OUTPUT_FORMAT_LOCATION + "Unknow Output Mode", 0);
        return;
    }
    // Outputs past the last one are refused by the variables themselves.
    PublishFormat(Side, Published, FormatName, Output, Count);
}

void CLASS_OUTPUT_FORMAT_ABSTRACT_MODE::UpdateInternalVarFormatParameters(_FORMAT_PARAMETERS const &Format,
                                                                          int Output) const
{
    // Writes the values and raises the update flag, but leaves the generation variables and the
    // status format name alone, unlike PublishFormat.
    FormatMode_WriteParameters(FormatMode_OutputSide(), Format, Output);
}
