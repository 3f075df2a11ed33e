/*
 * Publishes the HDR signalling and static mastering metadata of each output and input plug from
 * that plug's configuration. Outputs and inputs share one calculation, Update, which works through
 * a table of variable pointers, so the two sides differ only in the table handed to it. The
 * constructor first computes every plug once and then connects the configuration and nit-level
 * variables, whose later changes arrive through queued slots that recompute just the plug
 * concerned. Inside Update the signalling is written first, because the luminance defaults are
 * chosen from the EOTF variable read back afterwards.
 */
#include "MACHINE_CONFIG_ClassHdrSupport.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QMap>

namespace
{
typedef CLASS_MACHINE_CONFIG_HDR_SUPPORT::T_HDR_META_TYPE_INFO T_INFO;

// ENUM_DYNAMIC_RANGE_NIT code to nits.
QMap<int, int> const NitTable{{1, 100},   {2, 200},   {3, 300},   {4, 400},   {5, 500},   {6, 600},
                              {7, 700},   {8, 800},   {9, 900},   {10, 1000}, {11, 1200}, {12, 1400},
                              {13, 1600}, {14, 1800}, {15, 2000}, {16, 3000}, {17, 4000}, {18, 5000},
                              {19, 6000}, {20, 7000}, {21, 8000}, {22, 9000}, {23, 10000}};

// The variables of one kind of plug, outputs or inputs; all share one linear index.
struct T_HDR_VARS
{
    // The tables below fill this struct by position, and most members have the same type, so
    // reordering them compiles but sends values to the wrong variables. Config selects the mode: 2
    // is HDR10, 3 is HLG and anything else counts as SDR.
    CLASS_VARS_SIGNED<int> *Config;
    CLASS_VARS_SIGNED<int> *StatusNitLevel;
    CLASS_VARS_SIGNED<int> *EotfType;
    CLASS_VARS_SIGNED<int> *SignalType;
    // Holds a nit-level code such as 10, not the 1000 nits it stands for; the luminance variables
    // further down hold nits.
    CLASS_VARS_SIGNED<int> *SignalNitLevel;
    CLASS_VARS_SIGNED<int> *ColorSpace;
    CLASS_VARS_UNSIGNED<unsigned int> *Chromaticity[8]; // X0, X1, X2, Y0, Y1, Y2, white x, white y
    CLASS_VARS_SIGNED<int> *MaxMasteringLuminance;
    CLASS_VARS_UNSIGNED<unsigned int> *MinMasteringLuminance;
    CLASS_VARS_SIGNED<int> *MaxContentLightLevel;
    CLASS_VARS_SIGNED<int> *MaxFrameAverageLightLevel;
    bool SdrReportsStatusNitLevel; // inputs: an SDR input keeps its status nit level
};

// Built anew on each call, so the variable pointers are read at that moment. A constant at
// namespace scope would copy them during static initialisation, whose order between source files
// is not fixed.
T_HDR_VARS OutputVars()
{
    return {xOUT_HDR_CFG_Desc,
            xOUT_HDR_STATUS_NIT_LEVEL_Desc,
            xOUT_PLUG_HDR_INFOFRAME_EOTF_TYPE_Desc,
            xOUT_PLUG_HDR_DYNAMIC_RANGE_SIGNAL_TYPE_Desc,
            xOUT_PLUG_HDR_DYNAMIC_RANGE_SIGNAL_NIT_LEVEL_Desc,
            xOUT_PLUG_SIG_COLORSPACE_STATUS_Desc,
            {xOUT_PLUG_HDR_DISPLAY_PRIMARIES_X0_Desc, xOUT_PLUG_HDR_DISPLAY_PRIMARIES_X1_Desc,
             xOUT_PLUG_HDR_DISPLAY_PRIMARIES_X2_Desc, xOUT_PLUG_HDR_DISPLAY_PRIMARIES_Y0_Desc,
             xOUT_PLUG_HDR_DISPLAY_PRIMARIES_Y1_Desc, xOUT_PLUG_HDR_DISPLAY_PRIMARIES_Y2_Desc,
             xOUT_PLUG_HDR_DISPLAY_WHITE_POINT_X_Desc, xOUT_PLUG_HDR_DISPLAY_WHITE_POINT_Y_Desc},
            xOUT_PLUG_HDR_MAX_DISPLAY_MASTER_LUMA_Desc,
            xOUT_PLUG_HDR_MIN_DISPLAY_MASTER_LUMA_Desc,
            xOUT_PLUG_HDR_MAX_CONTENT_LIGHT_LEVEL_Desc,
            xOUT_PLUG_HDR_MAX_FRAME_AVERAGE_LIGHT_LEVEL_Desc,
            false};
}

// Only the configuration and the status nit level belong to the input plug; the other variables
// describe the signal. The same input index addresses both groups.
T_HDR_VARS InputVars()
{
    return {xIN_PLUG_HDR_CFG_Desc,
            xIN_PLUG_HDR_STATUS_NIT_LEVEL_Desc,
            xSIG_HDR_INFOFRAME_EOTF_TYPE_Desc,
            xSIG_DYNAMIC_RANGE_TYPE_Desc,
            xSIG_DYNAMIC_RANGE_NIT_LEVEL_Desc,
            xSIG_COLOR_SPACE_Desc,
            {xSIG_HDR_DISPLAY_PRIMARIES_X0_Desc, xSIG_HDR_DISPLAY_PRIMARIES_X1_Desc, xSIG_HDR_DISPLAY_PRIMARIES_X2_Desc,
             xSIG_HDR_DISPLAY_PRIMARIES_Y0_Desc, xSIG_HDR_DISPLAY_PRIMARIES_Y1_Desc, xSIG_HDR_DISPLAY_PRIMARIES_Y2_Desc,
             xSIG_HDR_DISPLAY_WHITE_POINT_X_Desc, xSIG_HDR_DISPLAY_WHITE_POINT_Y_Desc},
            xSIG_HDR_MAX_DISPLAY_MASTER_LUMA_Desc,
            xSIG_HDR_MIN_DISPLAY_MASTER_LUMA_Desc,
            xSIG_HDR_MAX_CONTENT_LIGHT_LEVEL_Desc,
            xSIG_HDR_MAX_FRAME_AVERAGE_LIGHT_LEVEL_Desc,
            true};
}

int Read(CLASS_VARS_SIGNED<int> *Var, int Index)
{
    return Var->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Index);
}

void Write(CLASS_VARS_SIGNED<int> *Var, int Value, int Index)
{
    Var->LinearSetVarSigned(VAR_EVT_SRC_COM_INTERN, Value, Index);
}

void WriteVars(T_HDR_VARS const &Vars, T_INFO const &Info, int Index)
{
    // The descriptor interleaves X and Y (X0, Y0, X1 and so on) while the variable table lists the
    // three X first, so this array puts the values into the table's order.
    quint16 const Chromaticity[8] = {Info.DisplayPrimariesX0, Info.DisplayPrimariesX1, Info.DisplayPrimariesX2,
                                     Info.DisplayPrimariesY0, Info.DisplayPrimariesY1, Info.DisplayPrimariesY2,
                                     Info.WhitePointX,        Info.WhitePointY};
    // The descriptor counts in steps of 0.00002 and the variables receive twice that number, so in
    // steps of 0.00001: the white point x of 15635 is written as 31270, which is 0.3127.
    for (int Field = 0; Field < 8; ++Field)
        Vars.Chromaticity[Field]->LinearSetVarUnsigned(VAR_EVT_SRC_COM_INTERN, 2u * Chromaticity[Field], Index);
    Write(Vars.MaxMasteringLuminance, Info.MaxDisplayMasteringLuminance, Index);
    Vars.MinMasteringLuminance->LinearSetVarUnsigned(VAR_EVT_SRC_COM_INTERN, Info.MinDisplayMasteringLuminance, Index);
    Write(Vars.MaxContentLightLevel, Info.MaxContentLightLevel, Index);
    Write(Vars.MaxFrameAverageLightLevel, Info.MaxFrameAverageLightLevel, Index);
}

void Update(T_HDR_VARS const &Vars, int Index)
{
    int const StatusNitLevel = Read(Vars.StatusNitLevel, Index);
    int Eotf = 0; // SDR
    int Signal = 0;
    // The reported level in SDR. It has no effect on the mastering luminance, which the SDR branch
    // of SetDefaultLumaValues fixes at 100 nits whatever the code is.
    int NitLevel = Vars.SdrReportsStatusNitLevel ? StatusNitLevel : 1; // 100_NITS
    switch (Read(Vars.Config, Index))
    {
    case 2: // HDR10
        Eotf = 2; // SMPTE_ST2084
        Signal = 1;
        NitLevel = StatusNitLevel;
        break;
    case 3: // HLG
        Eotf = 3; // HYBRID_LOG_GAMMA
        Signal = 2;
        NitLevel = StatusNitLevel;
        break;
    default:
        break;
    }
    Write(Vars.EotfType, Eotf, Index);
    Write(Vars.SignalType, Signal, Index);
    Write(Vars.SignalNitLevel, NitLevel, Index);
    T_INFO Info;
    // Uses the colour space the plug has at this moment, so the primaries follow the signal and
    // not the HDR mode: HDR10 in a BT.709 colour space still publishes BT.709 primaries.
    CLASS_MACHINE_CONFIG_HDR_SUPPORT::SetDefaultColorGamut(Read(Vars.ColorSpace, Index), &Info);
    // Hands the code, not nits, to SetDefaultLumaValues, which replaces it in place. This must
    // therefore come before that call. For HDR10 with status code 10 the results are a maximum of
    // 1000, a minimum of 50, a content light level of 1000 and a frame average of 250.
    Info.MaxDisplayMasteringLuminance = static_cast<quint16>(NitLevel);
    // The EOTF is read back from its variable, so the write above has to come first. The two zeros
    // are used by the traditional gamma branch alone, and the switch above selects only 0, 2 or 3.
    CLASS_MACHINE_CONFIG_HDR_SUPPORT::SetDefaultLumaValues(Read(Vars.EotfType, Index), 0, 0, &Info);
    WriteVars(Vars, Info, Index);
}
}

int CLASS_MACHINE_CONFIG_HDR_SUPPORT::NitLevelToNits(int Code)
{
    // The steps are uneven (10 is 1000, 11 is 1200, 16 is 3000), so the code can't be multiplied.
    // A code without an entry gives 0, and an HDR10 or HLG plug then publishes 0 as its maximum,
    // content and frame-average luminance.
    return NitTable.value(Code, 0);
}

CLASS_MACHINE_CONFIG_HDR_SUPPORT::CLASS_MACHINE_CONFIG_HDR_SUPPORT(QObject *Parent) : QObject(Parent)
{
    // The first values are computed directly, before the connections below exist, so the metadata
    // is filled in without waiting for a change event.
    for (int Output = 0; Output < IDX_OUTPUT_Desc->GetNumberOfItems(); ++Output)
    {
        xOUT_PLUG_HDR_INFOFRAME_VALID_Desc->LinearSetBool(VAR_EVT_SRC_COM_INTERN, true, Output);
        UpdateOutput(Output);
    }
    for (int Input = 0; Input < IDX_INPUT_Desc->GetNumberOfItems(); ++Input)
    {
        xSIG_HDR_INFOFRAME_VALID_Desc->LinearSetBool(VAR_EVT_SRC_COM_INTERN, true, Input);
        UpdateInput(Input);
    }
    for (CLASS_VARS *Var : std::initializer_list<CLASS_VARS *>{xINT_PROC_HDR_ENABLE_Desc, xINT_PROC_HDR_CFG_Desc})
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_MACHINE_CONFIG_HDR_SUPPORT::CFGHasChanged,
                Qt::QueuedConnection);
    // None of these variables is written by Update, so a refresh can't trigger itself. A change of
    // the requested nit level also lands here, yet the calculation reads only the status nit level
    // as it stands when the queued slot runs.
    for (CLASS_VARS *Var : std::initializer_list<CLASS_VARS *>{xOUT_HDR_CFG_Desc, xOUT_HDR_NIT_LEVEL_Desc,
                                                               xOUT_HDR_STATUS_NIT_LEVEL_Desc})
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_MACHINE_CONFIG_HDR_SUPPORT::OutputCFGChanged,
                Qt::QueuedConnection);
    for (CLASS_VARS *Var : std::initializer_list<CLASS_VARS *>{xIN_PLUG_HDR_CFG_Desc, xIN_PLUG_HDR_NIT_LEVEL_Desc,
                                                               xIN_PLUG_HDR_STATUS_NIT_LEVEL_Desc})
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_MACHINE_CONFIG_HDR_SUPPORT::InputCFGChanged,
                Qt::QueuedConnection);
}

// The processing-wide HDR settings do not alter these defaults.
void CLASS_MACHINE_CONFIG_HDR_SUPPORT::CFGHasChanged() {}

void CLASS_MACHINE_CONFIG_HDR_SUPPORT::OutputCFGChanged(CLASS_VARS *, T_VAR_EVT_SRC const &, int OutputPlugIndex,
                                                        QVariant const &)
{
    // The value carried by the event is ignored: Update reads the variables again, so several
    // queued events for one plug all end in the latest state.
    UpdateOutput(OutputPlugIndex);
}

void CLASS_MACHINE_CONFIG_HDR_SUPPORT::InputCFGChanged(CLASS_VARS *, T_VAR_EVT_SRC const &, int InputPlugIndex,
                                                       QVariant const &)
{
    UpdateInput(InputPlugIndex);
}

void CLASS_MACHINE_CONFIG_HDR_SUPPORT::UpdateOutput(int Index)
{
    Update(OutputVars(), Index);
}

void CLASS_MACHINE_CONFIG_HDR_SUPPORT::UpdateInput(int Index)
{
    Update(InputVars(), Index);
}

// BT.2020 primaries for the YUV BT.2020 colour spaces (28 to 33), BT.709 for
// every other one; D65 white point in both cases.
void CLASS_MACHINE_CONFIG_HDR_SUPPORT::SetDefaultColorGamut(int ColorSpace, T_HDR_META_TYPE_INFO *Info)
{
    bool const Bt2020 = ColorSpace >= 28 && ColorSpace <= 33;
    // Index 0 is red, 1 green and 2 blue. With steps of 0.00002, the BT.2020 red x of 35400 is
    // 0.708 and the BT.709 one of 32000 is 0.640.
    Info->DisplayPrimariesX0 = Bt2020 ? 35400 : 32000;
    Info->DisplayPrimariesY0 = Bt2020 ? 14600 : 16500;
    Info->DisplayPrimariesX1 = Bt2020 ? 8500 : 15000;
    Info->DisplayPrimariesY1 = Bt2020 ? 39850 : 30000;
    Info->DisplayPrimariesX2 = Bt2020 ? 6550 : 7500;
    Info->DisplayPrimariesY2 = Bt2020 ? 2300 : 3000;
    Info->WhitePointX = 15635;
    Info->WhitePointY = 16450;
}

// On entry the maximum mastering luminance holds the nit-level code.
void CLASS_MACHINE_CONFIG_HDR_SUPPORT::SetDefaultLumaValues(int EotfType, int MinLuminance, int MaxLuminance,
                                                            T_HDR_META_TYPE_INFO *Info)
{
    switch (EotfType)
    {
    case 3: // HYBRID_LOG_GAMMA
        // Converts in place, so this may run only once per descriptor: a second pass would look up
        // 1000 as a code and get 0.
        Info->MaxDisplayMasteringLuminance = static_cast<quint16>(NitLevelToNits(Info->MaxDisplayMasteringLuminance));
        Info->MinDisplayMasteringLuminance = 0;
        break;
    case 2: // SMPTE_ST2084
        Info->MaxDisplayMasteringLuminance = static_cast<quint16>(NitLevelToNits(Info->MaxDisplayMasteringLuminance));
        Info->MinDisplayMasteringLuminance = 50; // 0.005 cd/m2
        break;
    case 1: // TRADITIONAL_GAMMA
        // Here the maximum comes from the argument and the field's earlier content is dropped. A
        // negative argument gives 0, and the division of the minimum drops the remainder, so 57
        // becomes 5.
        Info->MaxDisplayMasteringLuminance = static_cast<quint16>(MaxLuminance > 0 ? MaxLuminance : 0);
        Info->MinDisplayMasteringLuminance = static_cast<quint16>(MinLuminance >= 0 ? MinLuminance / 10 : 0);
        break;
    default:
        Info->MaxDisplayMasteringLuminance = 100;
        Info->MinDisplayMasteringLuminance = 0;
        break;
    }
    // Both light levels derive from the final maximum, so they must follow the switch. The frame
    // average is a quarter of it, rounded down: 100 gives 25.
    Info->MaxContentLightLevel = Info->MaxDisplayMasteringLuminance;
    Info->MaxFrameAverageLightLevel = Info->MaxDisplayMasteringLuminance >> 2;
}

void CLASS_MACHINE_CONFIG_HDR_SUPPORT::WriteOutputVars(T_HDR_META_TYPE_INFO Info, int Index)
{
    // Writes the descriptor as given: the luminances must already be in nits, since no code is
    // converted on this path, while the chromaticities are still doubled.
    WriteVars(OutputVars(), Info, Index);
}

void CLASS_MACHINE_CONFIG_HDR_SUPPORT::WriteInputVars(T_HDR_META_TYPE_INFO Info, int Index)
{
    WriteVars(InputVars(), Info, Index);
}

#include "moc_MACHINE_CONFIG_ClassHdrSupport.cpp"
