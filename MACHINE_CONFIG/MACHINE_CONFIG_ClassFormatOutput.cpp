/*
 * Keeps the published status of outputs and monitoring outputs in step with their applied formats
 * and plug settings. The constructor recalls stored commands, publishes start-up statuses,
 * connects queued handlers and then runs the two format handlers once by hand. Format updates copy
 * parameters to status variables and then recompute which colour-space choices the plug can carry
 * at the current pixel clock. Plug setting changes go through UpdateParameters or its monitoring
 * twin, which derive depth, colour space and link from one choice number. The file-level tables
 * and helpers serve both sides.
 */
#include "MACHINE_CONFIG_ClassFormatOutput.h"

#include "FORMATS/OUTPUT/FORMATS_FormatModeCommon.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <initializer_list>
#include <vector>

namespace
{
typedef unsigned long long U64;

// ENUM_OUTPUT_PLUG_TYPE
constexpr int PlugDisplayPort = 0;
constexpr int PlugHdmi = 1;
constexpr int PlugSdi = 2;
constexpr int PlugSfp = 3;
constexpr int PlugOptic = 4;
constexpr int PlugSdvoe = 5;
// ENUM_SIG_COLOR_DEPTH
constexpr int Depth24 = 1;
constexpr int Depth30 = 2;
constexpr int Depth36 = 3;
// ENUM_SIG_COLOR_SPACE values that stand for a chroma sampling
constexpr int SpaceRgbFull = 1;
constexpr int SpaceYuv709_422 = 6;
constexpr int SpaceYuv709_420 = 7;
constexpr int AudioNoSupport = 4; // ENUM_OUTPUT_AUDIO_MODE_STATUS "DISABLE_MONITOR_NO_SUPPORT"
constexpr int HdcpInactive = 0; // ENUM_HDCP_STATUS

// The limit is inclusive: a rate of exactly 600000000 is still accepted.
constexpr U64 HdmiMaxCharacterRate = 600000000;
// Pixel clocks from 25 to 600 MHz, both ends included, get the rate checks in UpdateSigValidity;
// outside them the plug's base set is published unfiltered.
constexpr U64 ValidityMinClock = 25000000;
constexpr U64 ValidityMaxClock = 600000000;
constexpr int ChoiceCount = 21; // ENUM_OUTPUT_SIG_COLORSPACE

// DisplayPort links in search order: payload (bytes per second), lanes (ENUM_DP_LANE_NB), rate (ENUM_DP_LINK_RATE).
struct T_DP_LINK
{
    // Same unit as the result of DISPLAYPORT_GetSignalBandwidth, so the two compare directly.
    U64 Capacity;
    int Lanes;
    int Rate;
};
// Order matters because the first row that is large enough wins, not the tightest one. Lower rate
// codes come first, so on equal capacity the slower rate with more lanes is taken: 1000000000
// bytes per second gives 1080000000 with lanes 2 and rate 1, not lanes 1 and rate 2.
T_DP_LINK const DpLinks[] = {
    {162000000, 0, 0},  {324000000, 1, 0}, {648000000, 2, 0},  {270000000, 0, 1},  {540000000, 1, 1},
    {1080000000, 2, 1}, {540000000, 0, 2}, {1080000000, 1, 2}, {2160000000, 2, 2},
};

// Per ENUM_OUTPUT_SIG_COLORSPACE choice: library colour-space codes (BT.709,
// BT.2020) and the depth code.
struct T_CHOICE
{
    // UpdateSigValidity picks one of the two codes from the plug's encoding and passes it to
    // HDMI_GetCharacterRate. They are not the colour-space numbers that GetWantedColorSpace
    // returns.
    int Bt709;
    int Bt2020;
    int Depth;
    // Bits per component, used for the DisplayPort payload and its 10-bit limit.
    int Bits;
};
// The row number is the choice number, so rows must stay in enumeration order. Rows 1 to 4, 5 to
// 8, 9 to 12, 13 to 16 and 17 to 20 each form a group running through 8, 10, 12 and 16 bits.
T_CHOICE const Choices[ChoiceCount] = {
    {2, 17, 4, 8},  {2, 17, 1, 8},  {2, 17, 2, 10}, {2, 17, 3, 12}, {2, 17, 4, 16},  {3, 18, 1, 8},   {3, 18, 2, 10},
    {3, 18, 3, 12}, {3, 18, 4, 16}, {5, 20, 1, 8},  {5, 20, 2, 10}, {5, 20, 3, 12},  {5, 20, 4, 16},  {9, 22, 1, 8},
    {9, 22, 2, 10}, {9, 22, 3, 12}, {9, 22, 4, 16}, {13, 24, 1, 8}, {13, 24, 2, 10}, {13, 24, 3, 12}, {13, 24, 4, 16},
};

// Guards the table lookups against negative and too large choices. Choices 0 and 1 are left out
// too, and callers then fall back to 24 bits, or 8 per component.
bool IsTabled(int Choice)
{
    return Choice >= 2 && Choice < ChoiceCount;
}

// The depth code of a choice: 24 bits for AUTO, RGB_FULL_8B and anything unknown.
int DepthOfChoice(int Choice)
{
    return IsTabled(Choice) ? Choices[Choice].Depth : Depth24;
}

bool Is422(int Choice)
{
    return Choice >= 13 && Choice <= 16;
}

bool Is420(int Choice)
{
    return Choice >= 17 && Choice <= 20;
}

// A colour space with the chroma sampling of a choice.
int SamplingSpace(int Choice)
{
    return Is422(Choice) ? SpaceYuv709_422 : Is420(Choice) ? SpaceYuv709_420 : SpaceRgbFull;
}

// The first link that carries a payload, or null.
T_DP_LINK const *FirstFittingLink(U64 Payload)
{
    for (T_DP_LINK const &Link : DpLinks)
        if (Link.Capacity >= Payload)
            return &Link;
    return nullptr;
}

bool In(int Value, std::initializer_list<int> Values)
{
    for (int V : Values)
        if (V == Value)
            return true;
    return false;
}

int Read(CLASS_VARS_SIGNED<int> *Var, std::vector<int> const &Index)
{
    return Var->GetVarSigned(VAR_EVT_SRC_INTERNAL, Index);
}

int ReadLinear(CLASS_VARS_SIGNED<int> *Var, int Linear)
{
    return Var->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Linear);
}

// The stored command of one output of a side copied back, as from the
// factory, into its pending mode and format and into its status format name.
void RecallCommand(T_FORMAT_MODE_SIDE const &Side, int Output)
{
    std::vector<int> const Index{Output};
    auto Factory = [&Index](CLASS_VARS_SIGNED<int> *Var, int Value) {
        Var->SetVarSigned(VAR_EVT_SRC_FACTORY, Value, Index);
    };
    Factory(Side.Mode, Read(Side.CmdMode, Index));
    bool const Master = Read(Side.CmdMode, Index) == 1; // MASTER
    CLASS_VARS_SIGNED<int> *const Command = Master ? Side.CmdMasterFormat : Side.CmdInternalFormat;
    Factory(Master ? Side.MasterFormat : Side.InternalFormat, Read(Command, Index));
    // The status name repeats the recalled format, so it agrees with the pending format just
    // written.
    Factory(Side.StatusFormat, Read(Command, Index));
}

unsigned int ReadUnsigned(CLASS_VARS_UNSIGNED<unsigned int> *Var, int Linear)
{
    return Var->LinearGetVarUnsigned(VAR_EVT_SRC_INTERNAL, Linear);
}

bool ReadBool(CLASS_VARS_BOOL *Var, std::vector<int> const &Index)
{
    return Var->GetBool(VAR_EVT_SRC_INTERNAL, Index);
}

void Status(CLASS_VARS_SIGNED<int> *Var, int Value, std::vector<int> const &Index)
{
    Var->SetVarSigned(VAR_EVT_SRC_COM_INTERN, Value, Index);
}

void StatusLinear(CLASS_VARS_SIGNED<int> *Var, int Value, int Linear)
{
    Var->LinearSetVarSigned(VAR_EVT_SRC_COM_INTERN, Value, Linear);
}

void StatusBool(CLASS_VARS_BOOL *Var, bool Value, std::vector<int> const &Index)
{
    Var->SetBool(VAR_EVT_SRC_COM_INTERN, Value, Index);
}

// The variables of the plug and format of one side.
struct T_TRANSMITTER
{
    CLASS_VARS_SIGNED<int> *PlugType;
    CLASS_VARS_SIGNED<int> *Encoding;
    CLASS_VARS_BOOL_ARRAY *Validity;
    // A pointer to a global source list, because validity is published with a different source on
    // each side: factory for monitoring, internal communication for outputs.
    QStringList const *ValiditySources;
    CLASS_VARS_UNSIGNED<unsigned int> *Rate;
    CLASS_VARS_SIGNED<int> *TotalLines;
    CLASS_VARS_SIGNED<int> *TotalPixels;
    CLASS_VARS_SIGNED<int> *ScanType;
    CLASS_VARS_SIGNED<int> *FormatType;
};

// Lets UpdateSigValidity and GetWantedColorSpace run the same code for both sides. The
// initialisers are positional, so both lists must follow the field order of T_TRANSMITTER.
T_TRANSMITTER Transmitter(bool Monitoring)
{
    if (Monitoring)
        return {xMONITORING_PLUG_TYPE_Desc,
                xMONITORING_PLUG_SIG_COLOR_ENCODING_Desc,
                xMONITORING_PLUG_SIG_COLORSPACE_VALIDITY_Desc,
                &VAR_EVT_SRC_FACTORY,
                nMONITORING_FORMAT_PARAM_VERTICAL_FREQ_Desc,
                nMONITORING_FORMAT_PARAM_TOTAL_LINES_Desc,
                nMONITORING_FORMAT_PARAM_TOTAL_PIXELS_PER_LINE_Desc,
                nMONITORING_FORMAT_PARAM_SCAN_TYPE_Desc,
                nMONITORING_FORMAT_PARAM_FORMAT_TYPE_Desc};
    return {xOUT_PLUG_TYPE_Desc,
            xOUT_PLUG_SIG_COLOR_ENCODING_Desc,
            xOUT_PLUG_SIG_COLORSPACE_VALIDITY_Desc,
            &VAR_EVT_SRC_COM_INTERN,
            nOUT_FORMAT_PARAM_VERTICAL_FREQ_Desc,
            nOUT_FORMAT_PARAM_TOTAL_LINES_Desc,
            nOUT_FORMAT_PARAM_TOTAL_PIXELS_PER_LINE_Desc,
            nOUT_FORMAT_PARAM_SCAN_TYPE_Desc,
            nOUT_FORMAT_PARAM_FORMAT_TYPE_Desc};
}

// The force-DVI rule of HDMI plugs: DVI sends 24 bits.
void HdmiMode(CLASS_VARS_BOOL *ForceDvi, CLASS_VARS_BOOL *InHdmiMode, CLASS_VARS_SIGNED<int> *DepthStatus, int Depth,
              std::vector<int> const &Index)
{
    bool const Dvi = ReadBool(ForceDvi, Index);
    StatusBool(InHdmiMode, !Dvi, Index);
    Status(DepthStatus, Dvi ? Depth24 : Depth, Index);
}
} // namespace

// Scales the clock by depth first, then by chroma sampling. A 594000000 clock at depth 2 gives
// 742500000 for space 2, 495000000 for space 9 and 371250000 for space 13.
unsigned long long HDMI_GetCharacterRate(unsigned long long PixelClock, int LibColorSpace, int ColorDepth)
{
    U64 Rate = PixelClock;
    switch (ColorDepth)
    {
    case 0:
        // Dividing before multiplying drops up to 3 Hz of the clock, so the result can be slightly
        // below the exact ratio.
        Rate = PixelClock / 4 * 3;
        break;
    case 2:
        Rate = PixelClock / 4 * 5;
        break;
    case 3:
        Rate = 3 * PixelClock / 2;
        break;
    case 4:
        Rate = 2 * PixelClock;
        break;
    // Depth 1 and unknown codes leave the rate equal to the pixel clock.
    default:
        break;
    }
    // Only the low six bits count, which also makes the value non-negative; codes that differ by
    // 64 give the same rate.
    int const Space = LibColorSpace & 63;
    if ((Space >= 0 && Space <= 7) || (Space >= 16 && Space <= 20))
        return Rate;
    if ((Space >= 8 && Space <= 11) || Space == 21 || Space == 22)
        return 2 * Rate / 3;
    // Every space outside the two groups above is charged half the rate, unknown codes included.
    return Rate / 2;
}

// Gives the choices a plug type can offer before any clock is considered; UpdateSigValidity then
// only removes from this set. An unknown plug type gets no bit at all, not even choice 0.
QBitArray FormatOutput_BaseColorSpaces(int PlugType)
{
    static std::vector<int> const Hdmi{0, 1, 2, 5, 6, 9, 10, 15, 17, 18};
    static std::vector<int> const Sdi{0, 14};
    static std::vector<int> const DisplayPort{0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, 17, 18, 19};
    static std::vector<int> const None;
    std::vector<int> const &Set = PlugType == PlugHdmi || PlugType == PlugOptic || PlugType == PlugSdvoe ? Hdmi
                                  : PlugType == PlugSdi || PlugType == PlugSfp                           ? Sdi
                                  : PlugType == PlugDisplayPort                                          ? DisplayPort
                                                                                                         : None;
    QBitArray Bits = ENUM_OUTPUT_SIG_COLORSPACE_Desc->GetAllFalseBitArray();
    for (int Choice : Set)
        if (Choice < Bits.size())
            Bits.setBit(Choice);
    return Bits;
}

int CLASS_FORMAT_OUTPUT::HdcpStatusOfPolicy(int Policy)
{
    switch (Policy)
    {
    case 0:
        return 0; // DISABLE: INACTIVE
    case 2:
        return 1; // HDCP_1X: 1X
    default:
        return 2; // AUTO, HDCP_2X and anything else: 2X
    }
}

// The order counts. Commands are recalled before the statuses that depend on settings are
// computed, connections follow, and the formats are published last.
CLASS_FORMAT_OUTPUT::CLASS_FORMAT_OUTPUT(QObject *Parent) : QObject(Parent), ColorDepth(0)
{
    for (int Output = DIM_OUTPUT_Desc->GetMinValue(); Output <= DIM_OUTPUT_Desc->GetMaxValue(); ++Output)
    {
        RecallCommandVars(Output);
        std::vector<int> const Plug{Output, 0};
        // An output without an available plug gets only an inactive HDCP status; its parameters
        // and audio status are not computed here.
        if (ReadBool(xOUT_PLUG_AVAILABLE_Desc, Plug))
        {
            int const Type = Read(xOUT_PLUG_TYPE_Desc, Plug);
            // SDI and SFP plugs start as inactive whatever their HDCP policy says.
            Status(xOUT_PLUG_ISHDCP_Desc,
                   Type == PlugSdi || Type == PlugSfp ? HdcpInactive
                                                      : HdcpStatusOfPolicy(Read(xOUT_PLUG_HDCP_ENABLE_Desc, Plug)),
                   Plug);
            UpdateParameters(Output, 0);
            UpdateAudio(Output, 0);
        }
        else
            Status(xOUT_PLUG_ISHDCP_Desc, HdcpInactive, Plug);
    }
    for (int Output = DIM_MOC_OUTPUT_Desc->GetMinValue(); Output <= DIM_MOC_OUTPUT_Desc->GetMaxValue(); ++Output)
    {
        RecallCommandVarsMTVW(Output);
        std::vector<int> const Plug{Output, 0};
        // Monitoring plugs have no availability or plug type test here, so the policy alone sets
        // their status.
        Status(xMONITORING_PLUG_ISHDCP_Desc, HdcpStatusOfPolicy(Read(xMONITORING_PLUG_HDCP_ENABLE_Desc, Plug)), Plug);
        UpdateParametersMTVW(Output, 0);
        UpdateAudioMtvw(Output, 0);
    }

    typedef CLASS_FORMAT_OUTPUT C;
    // Queued connections run the handlers later from the event loop, so none of them can interrupt
    // a caller that is halfway through setting several variables.
    auto Connect = [this](CLASS_VARS *Var, void (C::*Slot)(CLASS_VARS *, QStringList const &, int, QVariant const &)) {
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, Slot, Qt::QueuedConnection);
    };
    // This slot takes its QVariant by value, so its type does not match the member pointer of the
    // Connect helper and it is connected directly.
    connect(nOUT_FORMAT_PARAM_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &C::SLOT_UpdateOutputExternalFromInternal, Qt::QueuedConnection);
    Connect(nMONITORING_FORMAT_PARAM_UPDATE_Desc, &C::SLOT_UpdateMTVWExternalFromInternal);
    Connect(xOUT_PLUG_HDCP_ENABLE_Desc, &C::SLOT_UpdateHdcpOut);
    Connect(xMONITORING_PLUG_HDCP_ENABLE_Desc, &C::SLOT_UpdateHdcpMtvw);
    Connect(xOUT_PLUG_SIG_COLORSPACE_Desc, &C::SLOT_UpdateSignalParameters);
    Connect(xOUT_PLUG_FORCE_DVI_MODE_Desc, &C::SLOT_UpdateSignalParameters);
    Connect(xMONITORING_PLUG_SIG_COLORSPACE_Desc, &C::SLOT_UpdateSignalParametersMTVW);
    Connect(xMONITORING_PLUG_FORCE_DVI_MODE_Desc, &C::SLOT_UpdateSignalParametersMTVW);
    // Passing this as the context ends the connection when the object is destroyed, although the
    // lambda captures nothing.
    connect(
        xOUT_FREEZE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
        [](CLASS_VARS *, QStringList const &, int Output, QVariant const &Value) {
            xOUT_STATUS_FREEZE_Desc->LinearSetBool(VAR_EVT_SRC_COM_INTERN, Value.toBool(), Output);
        },
        Qt::QueuedConnection);

    // The format modes published their start-up formats before this object
    // was listening: publish what they applied, as the next update would.
    for (int Output = DIM_OUTPUT_Desc->GetMinValue(); Output <= DIM_OUTPUT_Desc->GetMaxValue(); ++Output)
        SLOT_UpdateOutputExternalFromInternal(nOUT_FORMAT_PARAM_UPDATE_Desc, VAR_EVT_SRC_INTERNAL, Output, true);
    // The monitoring handler ignores the index and loops over all monitoring outputs, so one call
    // with true is enough.
    SLOT_UpdateMTVWExternalFromInternal(nMONITORING_FORMAT_PARAM_UPDATE_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
}

CLASS_FORMAT_OUTPUT::~CLASS_FORMAT_OUTPUT() = default;

void CLASS_FORMAT_OUTPUT::RecallCommandVars(int Output)
{
    RecallCommand(FormatMode_OutputSide(), Output);
}

void CLASS_FORMAT_OUTPUT::RecallCommandVarsMTVW(int Output)
{
    RecallCommand(FormatMode_MonitoringSide(), Output);
}

// Republishes everything derived from the format of one output, whatever value the update variable
// carries. Output is used directly as the linear index of the one-dimensional variables.
void CLASS_FORMAT_OUTPUT::SLOT_UpdateOutputExternalFromInternal(CLASS_VARS *, QStringList const &, int Output, QVariant)
{
    xOUT_STATUS_RATE_Desc->LinearSetVarUnsigned(VAR_EVT_SRC_COM_INTERN,
                                                ReadUnsigned(nOUT_FORMAT_PARAM_VERTICAL_FREQ_Desc, Output), Output);
    // Status variables and the parameter each one reports, in publication order.
    struct T_ROW
    {
        CLASS_VARS_SIGNED<int> *Status;
        CLASS_VARS_SIGNED<int> *Param;
    };
    // The active width and height each feed several statuses: the size, the slice maximum, the
    // area maximum and the area size. A new integer status needs only a row here.
    T_ROW const Rows[] = {
        {xOUT_STATUS_MODE_Desc, nOUT_FORMAT_PARAM_GEN_MODE_Desc},
        {xOUT_STATUS_SIZE_H_Desc, nOUT_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc},
        {xOUT_STATUS_SIZE_V_Desc, nOUT_FORMAT_PARAM_V_ACTIVE_LINES_ODD_Desc},
        {xOUT_STATUS_TOTAL_H_Desc, nOUT_FORMAT_PARAM_TOTAL_PIXELS_PER_LINE_Desc},
        {xOUT_STATUS_TOTAL_V_Desc, nOUT_FORMAT_PARAM_TOTAL_LINES_Desc},
        {xOUT_STATUS_FORMAT_KIND_Desc, nOUT_FORMAT_PARAM_FORMAT_TYPE_Desc},
        {xOUT_STATUS_ASPECT_RATIO_Desc, nOUT_FORMAT_PARAM_ASPECT_RATIO_Desc},
        {nullptr, nullptr}, // the interlace flag
        {xOUT_AOI_STATUS_SLICE_MAX_SIZE_H_Desc, nOUT_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc},
        {xOUT_AOI_STATUS_SLICE_MAX_SIZE_V_Desc, nOUT_FORMAT_PARAM_V_ACTIVE_LINES_ODD_Desc},
        {xOUT_AOI_STATUS_MAX_SIZE_H_Desc, nOUT_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc},
        {xOUT_AOI_STATUS_MAX_SIZE_V_Desc, nOUT_FORMAT_PARAM_V_ACTIVE_LINES_ODD_Desc},
        {xOUT_AOI_STATUS_SIZE_H_Desc, nOUT_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc},
        {xOUT_AOI_STATUS_SIZE_V_Desc, nOUT_FORMAT_PARAM_V_ACTIVE_LINES_ODD_Desc},
    };
    for (T_ROW const &Row : Rows)
    {
        // The row of null pointers holds the place of the interlace flag, which is a boolean
        // computed from the scan type and cannot be copied like the others. Its position fixes
        // when it is published.
        if (Row.Status != nullptr)
            StatusLinear(Row.Status, ReadLinear(Row.Param, Output), Output);
        else
            xOUT_STATUS_FORMAT_IS_INTERLACED_Desc->LinearSetBool(
                VAR_EVT_SRC_COM_INTERN,
                FormatIsInterlaced(_FORMAT_SCAN_TYPE(ReadLinear(nOUT_FORMAT_PARAM_SCAN_TYPE_Desc, Output))), Output);
    }
    QList<int> const Slices = xOUT_SLICE_AOI_UPDATE_Desc->GetDimInList(DIM_SLICE_Desc);
    for (int Slice : Slices)
    {
        std::vector<int> const Index{Output, Slice};
        Status(xOUT_SLICE_AOI_STATUS_SIZE_H_Desc, ReadLinear(nOUT_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc, Output),
               Index);
        Status(xOUT_SLICE_AOI_STATUS_SIZE_V_Desc, ReadLinear(nOUT_FORMAT_PARAM_V_ACTIVE_LINES_ODD_Desc, Output), Index);
    }
    // A separate loop, so that the sizes of every slice are already written when the first update
    // is triggered.
    for (int Slice : Slices)
        xOUT_SLICE_AOI_UPDATE_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {Output, Slice});
    // Comes last and works from the format parameters rather than the statuses above.
    UpdateSigValidity(Output, false);
}

void CLASS_FORMAT_OUTPUT::SLOT_UpdateMTVWExternalFromInternal(CLASS_VARS *, QStringList const &, int,
                                                              QVariant const &Value)
{
    // Only a true value triggers a refresh; a reset to false must not republish anything.
    if (!Value.toBool())
        return;
    // Layouts of the DP-box modes, and the columns and rows of the layouts.
    static int const DpBoxLayouts[] = {0, 6, 3, 7};
    static int const LayoutColumns[] = {1, 2, 1, 2, 3, 1, 4, 1};
    static int const LayoutRows[] = {1, 1, 2, 2, 1, 3, 1, 4};
    constexpr int LayoutTwoByTwo = 3;
    for (int Output = DIM_MOC_OUTPUT_Desc->GetMinValue(); Output <= DIM_MOC_OUTPUT_Desc->GetMaxValue(); ++Output)
    {
        xMONITORING_STATUS_RATE_Desc->LinearSetVarUnsigned(
            VAR_EVT_SRC_COM_INTERN, ReadUnsigned(nMONITORING_FORMAT_PARAM_VERTICAL_FREQ_Desc, Output), Output);
        int const Width = ReadLinear(nMONITORING_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc, Output);
        int const Height = ReadLinear(nMONITORING_FORMAT_PARAM_V_ACTIVE_LINES_ODD_Desc, Output);
        int Layout = 0;
        if (ReadLinear(xMONITORING_CONFIG_PLUG_MODE_Desc, Output) == 1) // DPBOX
        {
            int const Mode = ReadLinear(xMONITORING_CONFIG_STATUS_DP_BOX_MODE_Desc, Output);
            // A mode outside 0 to 3 falls back to layout 0, which leaves the size unchanged.
            Layout = Mode >= 0 && Mode < 4 ? DpBoxLayouts[Mode] : 0;
        }
        // Only layout 3 alters the reported size: a 3840 by 1080 format is published as 1920 by
        // 2160. The totals below are published unchanged.
        bool const Split = Layout == LayoutTwoByTwo;
        StatusLinear(xMONITORING_STATUS_SIZE_H_Desc, Split ? Width / LayoutColumns[Layout] : Width, Output);
        StatusLinear(xMONITORING_STATUS_SIZE_V_Desc, Split ? Height * LayoutRows[Layout] : Height, Output);
        StatusLinear(xMONITORING_STATUS_TOTAL_H_Desc,
                     ReadLinear(nMONITORING_FORMAT_PARAM_TOTAL_PIXELS_PER_LINE_Desc, Output), Output);
        StatusLinear(xMONITORING_STATUS_TOTAL_V_Desc, ReadLinear(nMONITORING_FORMAT_PARAM_TOTAL_LINES_Desc, Output),
                     Output);
        StatusLinear(xMONITORING_STATUS_FORMAT_KIND_Desc, ReadLinear(nMONITORING_FORMAT_PARAM_FORMAT_TYPE_Desc, Output),
                     Output);
        UpdateSigValidity(Output, true);
    }
}

// The status is a constant and does not depend on the plug type or the format.
void CLASS_FORMAT_OUTPUT::UpdateAudio(int Output, int Plug)
{
    Status(xOUT_PLUG_AUDIO_MODE_STATUS_Desc, AudioNoSupport, {Output, Plug});
}

void CLASS_FORMAT_OUTPUT::UpdateAudioMtvw(int Output, int Plug)
{
    Status(xMONITORING_PLUG_AUDIO_MODE_STATUS_Desc, AudioNoSupport, {Output, Plug});
}

// Returns bytes per second, rounded down. For a 148500000 clock at 10 bits in full RGB there are
// 445500000 samples per second, hence 556875000 bytes, and the first link that fits has capacity
// 648000000.
unsigned long long CLASS_FORMAT_OUTPUT::DISPLAYPORT_GetSignalBandwidth(unsigned long long PixelClock, int ColorSpace,
                                                                       int Bits) const
{
    U64 Samples = 3 * PixelClock;
    if (In(ColorSpace, {3, 6, 15, 18, 29, 32})) // 4:2:2
        Samples = 2 * PixelClock;
    else if (In(ColorSpace, {4, 7, 16, 19, 30, 33})) // 4:2:0
        Samples = 3 * PixelClock / 2;
    else if (ColorSpace == 27) // Y only
        Samples = PixelClock;
    U64 const B = U64(Bits);
    // Splitting the samples into eighths and a remainder gives the same result as multiplying
    // first and dividing by 8, with a smaller intermediate product.
    return Samples / 8 * B + Samples % 8 * B / 8;
}

// Bits per component, unlike DepthOfChoice, which returns an enumeration code. Choice 10 gives 10
// bits here and code 2 there; unknown choices give 8.
int CLASS_FORMAT_OUTPUT::GetWantedColorDepth(int Choice) const
{
    return IsTabled(Choice) ? Choices[Choice].Bits : 8;
}

// Turns a choice into the colour space to report, using the format kind and, for outputs only, the
// HDR signal type of plug 0. On a high definition format, choice 14 gives 6; on other kinds it
// gives 3.
int CLASS_FORMAT_OUTPUT::GetWantedColorSpace(int Choice, int Output, bool Monitoring) const
{
    int const Kind = ReadLinear(Transmitter(Monitoring).FormatType, Output);
    bool const HighDefinition = Kind == 2 || Kind == 3; // HDTV, UHDTV
    bool Hdr = false;
    if (!Monitoring)
    {
        int const Signal = Read(xOUT_PLUG_HDR_DYNAMIC_RANGE_SIGNAL_TYPE_Desc, {Output, 0});
        Hdr = Signal == 1 || Signal == 2; // HDR10, HLG
    }
    // An HDR signal replaces the space only for choices 1 to 8; the three groups after them depend
    // on the format kind alone.
    if (Choice >= 1 && Choice <= 4)
        return Hdr ? 35 : 1;
    if (Choice >= 5 && Choice <= 8)
        return Hdr ? 34 : 0;
    if (Choice >= 9 && Choice <= 12)
        return HighDefinition ? 5 : 2;
    if (Choice >= 13 && Choice <= 16)
        return HighDefinition ? 6 : 3;
    if (Choice >= 17 && Choice <= 20)
        return HighDefinition ? 7 : 4;
    // Reached by choice 0 and by unknown numbers, where the format kind alone decides.
    if (Kind == 4) // COMPUTER
        return 1;
    return HighDefinition ? 35 : 2;
}

void CLASS_FORMAT_OUTPUT::UpdateParameters(int Output, int Plug)
{
    std::vector<int> const Index{Output, Plug};
    int const Choice = Read(xOUT_PLUG_SIG_COLORSPACE_Desc, Index);
    // ColorDepth is a working value overwritten for each plug processed on either side, so it must
    // not be read as the depth of a particular output.
    ColorDepth = DepthOfChoice(Choice);
    int const Bits = GetWantedColorDepth(Choice);
    switch (Read(xOUT_PLUG_TYPE_Desc, Index))
    {
    case PlugDisplayPort:
    {
        U64 const Clock = ReadUnsigned(nOUT_FORMAT_PARAM_PIXEL_CLK_Desc, Output);
        // When no link is large enough, the lane and rate statuses keep their previous values.
        if (T_DP_LINK const *Link =
                FirstFittingLink(DISPLAYPORT_GetSignalBandwidth(Clock, SamplingSpace(Choice), Bits)))
        {
            Status(xOUT_PLUG_DP_LINK_COUNT_Desc, Link->Lanes, Index);
            Status(xOUT_PLUG_DP_LINK_RATE_Desc, Link->Rate, Index);
        }
        // A 36-bit choice is reported as 30 bits on DisplayPort: choice 3 starts with code 3 and
        // is published as 2.
        if (ColorDepth == Depth36)
            ColorDepth = Depth30;
        Status(xOUT_PLUG_SIG_COLOR_DEPTH_STATUS_Desc, ColorDepth, Index);
        break;
    }
    case PlugHdmi:
    case PlugOptic:
        HdmiMode(xOUT_PLUG_FORCE_DVI_MODE_Desc, xOUT_PLUG_IS_IN_HDMI_MODE_Desc, xOUT_PLUG_SIG_COLOR_DEPTH_STATUS_Desc,
                 ColorDepth, Index);
        break;
    case PlugSdi:
    case PlugSfp:
        Status(xOUT_PLUG_SIG_COLOR_DEPTH_STATUS_Desc, ColorDepth, Index);
        break;
    // Other plug types publish only the colour space status that follows the switch.
    default:
        break;
    }
    Status(xOUT_PLUG_SIG_COLORSPACE_STATUS_Desc, GetWantedColorSpace(Choice, Output, false), Index);
}

// Unlike the output version it does not look at the plug type: every monitoring plug goes through
// the force-DVI rule.
void CLASS_FORMAT_OUTPUT::UpdateParametersMTVW(int Output, int Plug)
{
    std::vector<int> const Index{Output, Plug};
    int const Choice = Read(xMONITORING_PLUG_SIG_COLORSPACE_Desc, Index);
    ColorDepth = DepthOfChoice(Choice);
    HdmiMode(xMONITORING_PLUG_FORCE_DVI_MODE_Desc, xMONITORING_PLUG_IS_IN_HDMI_MODE_Desc,
             xMONITORING_PLUG_SIG_COLOR_DEPTH_STATUS_Desc, ColorDepth, Index);
    Status(xMONITORING_PLUG_SIG_COLORSPACE_STATUS_Desc, GetWantedColorSpace(Choice, Output, true), Index);
}

// Starts from the choices of the plug type and clears those whose data rate does not fit the clock
// of the current format. It always works on plug 0 and publishes the result even when nothing was
// cleared.
void CLASS_FORMAT_OUTPUT::UpdateSigValidity(int Output, bool Monitoring)
{
    T_TRANSMITTER const T = Transmitter(Monitoring);
    std::vector<int> const Index{Output, 0};
    int const Type = Read(T.PlugType, Index);
    // The clock is computed again from the rate, totals and scan type. The totals are narrowed to
    // 16 bits, so they have to stay at or below 65535.
    U64 const Clock = FormatComputeFreqPixel(ReadUnsigned(T.Rate, Output), quint16(ReadLinear(T.TotalLines, Output)),
                                             quint16(ReadLinear(T.TotalPixels, Output)),
                                             _FORMAT_SCAN_TYPE(ReadLinear(T.ScanType, Output)));
    QBitArray Valid = FormatOutput_BaseColorSpaces(Type);
    if (Clock >= ValidityMinClock && Clock <= ValidityMaxClock)
    {
        bool const Bt709 = Read(T.Encoding, Index) <= 1; // AUTO counts as ITU_BT709
        bool const Hdmi = Type == PlugHdmi || Type == PlugOptic || Type == PlugSdvoe;
        // Starting at 1 leaves choice 0 as the base set has it, since it stands for no fixed rate
        // to test.
        for (int Choice = 1; Choice < ChoiceCount && Choice < Valid.size(); ++Choice)
        {
            // Skipping unset bits means the checks can only remove choices, never add one that the
            // plug type does not offer.
            if (!Valid.testBit(Choice))
                continue;
            T_CHOICE const &C = Choices[Choice];
            // At 594000000 with BT.709, choice 1 stays at 594000000, choice 2 needs 742500000 and
            // is cleared, and choice 18 stays with 371250000.
            if (Hdmi)
                Valid.setBit(Choice,
                             HDMI_GetCharacterRate(Clock, Bt709 ? C.Bt709 : C.Bt2020, C.Depth) <= HdmiMaxCharacterRate);
            else if (Type == PlugDisplayPort)
                Valid.setBit(Choice, C.Bits <= 10 &&
                                         FirstFittingLink(DISPLAYPORT_GetSignalBandwidth(
                                             Clock, SamplingSpace(Choice), GetWantedColorDepth(Choice))) != nullptr);
        }
    }
    T.Validity->SetBoolArray(*T.ValiditySources, Valid, Index);
}

// Serves both the colour-space choice and the force-DVI flag. The new value is therefore ignored
// and UpdateParameters reads the settings again.
void CLASS_FORMAT_OUTPUT::SLOT_UpdateSignalParameters(CLASS_VARS *Var, QStringList const &, int PlugIndex,
                                                      QVariant const &)
{
    std::vector<int> Index;
    Var->GetIndexInList(PlugIndex, Index);
    // The linear index has to split into output and plug; with fewer than two parts nothing is
    // updated, which protects the two accesses below.
    if (Index.size() >= 2)
        UpdateParameters(Index[0], Index[1]);
}

void CLASS_FORMAT_OUTPUT::SLOT_UpdateSignalParametersMTVW(CLASS_VARS *Var, QStringList const &, int PlugIndex,
                                                          QVariant const &)
{
    std::vector<int> Index;
    Var->GetIndexInList(PlugIndex, Index);
    if (Index.size() >= 2)
        UpdateParametersMTVW(Index[0], Index[1]);
}

// The linear index of the policy variable is reused for the status variable, so both must keep the
// same output and plug dimensions.
void CLASS_FORMAT_OUTPUT::SLOT_UpdateHdcpOut(CLASS_VARS *, QStringList const &, int PlugIndex, QVariant const &Value)
{
    StatusLinear(xOUT_PLUG_ISHDCP_Desc, HdcpStatusOfPolicy(Value.toInt()), PlugIndex);
}

void CLASS_FORMAT_OUTPUT::SLOT_UpdateHdcpMtvw(CLASS_VARS *, QStringList const &, int PlugIndex, QVariant const &Value)
{
    StatusLinear(xMONITORING_PLUG_ISHDCP_Desc, HdcpStatusOfPolicy(Value.toInt()), PlugIndex);
}
