/*
 * Holds the rules and variable access that the output and monitoring format modes share, with the
 * differences between the two kept in a T_FORMAT_MODE_SIDE table. A mode takes its side's table
 * and passes it to functions that read settings, copy pending choices to commands, judge a timing
 * record or write it out. Judging takes two steps: FormatMode_Layout turns the record into what
 * the connector or group really carries, then FormatMode_Check returns the first reason against
 * it. Writing depends on one fixed order of 29 parameters, common to the value array, the kinds
 * and both tables.
 */
#include "FORMATS/OUTPUT/FORMATS_FormatModeCommon.h"

#include "FORMATS/FORMATS_Helpers.h"

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

namespace
{
// Positions in the parameter set of the unsigned (clock and rates) and the
// boolean (sync flags) parameters; all others are signed.
constexpr int FirstSigned = 3;
// Both bounds are inclusive: positions 24, 25 and 26 are the tri-level flag and the two sync
// polarities.
constexpr int FirstBool = 24;
constexpr int LastBool = 26;

// Tells which variable class stands behind a parameter pointer, since the tables hold them as
// plain CLASS_VARS.
enum T_PARAM_KIND
{
    PARAM_UNSIGNED,
    PARAM_SIGNED,
    PARAM_BOOL
};

// Position 2 gives unsigned, 3 signed, 25 boolean and 27 signed again. Moving a parameter in the
// order means moving these limits as well.
T_PARAM_KIND KindAt(int Position)
{
    if (Position < FirstSigned)
        return PARAM_UNSIGNED;
    if (Position >= FirstBool && Position <= LastBool)
        return PARAM_BOOL;
    return PARAM_SIGNED;
}

// The 29 published values of a record, in publication order.
void ParameterValues(_FORMAT_PARAMETERS const &F, qint64 (&Values)[FORMAT_PARAM_COUNT])
{
    // The order must match the Params lists of both sides and the limits used by KindAt; an entry
    // out of place would be written to another parameter's variable. A clock of 5000000000 does
    // not fit 32 bits and is published as 705032704.
    qint64 const V[FORMAT_PARAM_COUNT] = {
        qint64(quint32(F.PIXEL_CLK)), // the low 32 bits
        F.VERTICAL_FREQ,
        F.HORIZONTAL_FREQ,
        F.TOTAL_PIXELS_PER_LINE,
        F.TOTAL_LINES,
        F.V_SYNC,
        F.V_BACK_PORCH_ODD,
        F.V_ACTIVE_LINES_ODD,
        F.V_FRONT_PORCH_ODD,
        F.V_BACK_PORCH_EVEN,
        F.V_ACTIVE_LINES_EVEN,
        F.V_FRONT_PORCH_EVEN,
        F.H_SYNC,
        F.H_BACK_PORCH,
        F.H_ACTIVE_PIXEL_PER_LINE,
        F.H_FRONT_PORCH,
        F.BROAD_PULSE_START,
        F.BROAD_PULSE_SIZE,
        F.FIELD_ODD_START,
        F.FIELD_EVEN_START,
        FormatHlp_ConvertQtFormatUtilFormatStandardToEnumFormatStd(F.FORMAT_STANDARD),
        FormatHlp_ConvertQtFormatUtilFormatTypeToEnumFormatKind(F.FORMAT_TYPE),
        0, // ENUM_ASPECT_RATIO "NATIVE": the record's ratio is not published
        FormatHlp_ConvertQtFormatUtilScanTypeToEnumScanType(F.SCAN_TYPE),
        F.SYNC_TRI_LEVEL != 0,
        F.V_SYNC_POL != 0,
        F.H_SYNC_POL != 0,
        F.PIXEL_REPEAT_COEFF,
        F.VIC,
    };
    for (int i = 0; i < FORMAT_PARAM_COUNT; ++i)
        Values[i] = V[i];
}

// The casts are not checked at run time, so Kind has to match the real class of Var; KindAt
// supplies it from the position.
void WriteParameter(CLASS_VARS *Var, T_PARAM_KIND Kind, qint64 Value, int Linear)
{
    switch (Kind)
    {
    case PARAM_UNSIGNED:
        static_cast<CLASS_VARS_UNSIGNED<unsigned int> *>(Var)->LinearSetVarUnsigned(VAR_EVT_SRC_INTERNAL,
                                                                                    quint32(Value), Linear);
        break;
    case PARAM_BOOL:
        static_cast<CLASS_VARS_BOOL *>(Var)->LinearSetBool(VAR_EVT_SRC_INTERNAL, Value != 0, Linear);
        break;
    case PARAM_SIGNED:
        static_cast<CLASS_VARS_SIGNED<int> *>(Var)->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, int(Value), Linear);
        break;
    }
}

// The qint64 result holds a full unsigned 32-bit value as well as a negative signed one, so
// WriteParameter gets back exactly what was read.
qint64 ReadParameter(CLASS_VARS *Var, T_PARAM_KIND Kind, int Linear)
{
    switch (Kind)
    {
    case PARAM_UNSIGNED:
        return static_cast<CLASS_VARS_UNSIGNED<unsigned int> *>(Var)->LinearGetVarUnsignedValue(VAR_EVT_SRC_INTERNAL,
                                                                                                Linear);
    case PARAM_BOOL:
        return static_cast<CLASS_VARS_BOOL *>(Var)->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, Linear) ? 1 : 0;
    case PARAM_SIGNED:
        break;
    }
    // Signed parameters leave the switch and are read here, which also gives the function a return
    // on every path.
    return static_cast<CLASS_VARS_SIGNED<int> *>(Var)->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, Linear);
}

// Row numbers of the formats that have a DP-box composite, by standard.
bool InList(int Row, std::initializer_list<int> Rows)
{
    for (int R : Rows)
        if (R == Row)
            return true;
    return false;
}

// First and last row, both included, of the COMMON standard's projector formats; the numbers mean
// nothing without that standard.
constexpr int CommonProjectorFirst = 106;
constexpr int CommonProjectorLast = 108;
constexpr int SdvoeMaxWidth = 4096;
// ENUM_OUTPUT_PLUG_TYPE
constexpr int PlugSdi = 2;
// These plug types change which records are allowed, in FormatMode_PlugTypeAllowed.
constexpr int PlugSfp = 3;
constexpr int PlugSdvoe = 5;
constexpr int FramelockRefVir = 0; // ENUM_OUTPUT_FORMAT_FRAMELOCK_REF "VIR"

// The check limits both sides share.
constexpr quint64 MinPixelClock = 10000000;
// Vertical frequencies are in mHz, so the accepted range runs from 20 Hz to 145 Hz with both ends
// included.
constexpr quint32 MinFrameRate = 20000;
constexpr quint32 MaxFrameRate = 145000;
constexpr int MinWidth = 120;
constexpr int MaxLines = 8192;

// Builds a mask with one bit for each accepted capability value: {1, 2} gives 2 + 4 = 6. Values
// must stay below 16 to fit the 16 bits.
constexpr quint16 Capabilities(std::initializer_list<int> Values)
{
    quint16 Bits = 0;
    for (int Value : Values)
        Bits |= quint16(1u << Value);
    return Bits;
}

// ENUM_OUTPUT_CAPABILITIES: an output shows formats from "DUAL" to "8K" but
// for 5; a monitoring output, "DUAL" or "4K", and only while enabled; its
// capacity counts 8192 pixels a unit and is tested on every plug mode.
constexpr T_FORMAT_CHECK_RULES OutputCheck = {Capabilities({1, 2, 3, 4, 6, 7, 8}), false, false, FORMATS_UNIT_MAX_WIDTH,
                                              600000000};
// The closing 0 means that there is no fixed pixel clock maximum; the clock is then bounded only
// by the capacity test.
constexpr T_FORMAT_CHECK_RULES MonitoringCheck = {Capabilities({1, 2}), true, true, 8192, 0};

// The capacity test of a check: width, then pixel clock.
int CapacityCode(T_FORMAT_CHECK_RULES const &Rules, T_FORMAT_LAYOUT const &Layout, int Capability)
{
    // Width counts the columns side by side, while the clock below counts every output of the
    // layout. With a unit of 8192 and capability 1, two columns of 3840 make 7680 and pass, three
    // make 11520 and fail. The products are widened to 64 bits before multiplying.
    if (qint64(Layout.Working.H_ACTIVE_PIXEL_PER_LINE) * Layout.Columns > qint64(Capability) * Rules.UnitWidth)
        return FORMAT_CHECK_WIDTH_HIGH;
    if (Layout.Working.PIXEL_CLK * quint64(Layout.Count) > quint64(Capability) * FORMATS_UNIT_MAX_PIXEL_CLOCK)
        return FORMAT_CHECK_CLOCK_HIGH;
    return FORMAT_CHECK_VALID;
}

// The row number is compared only together with the standard, because each standard numbers its
// own rows.
bool IsProjectorRow(_FORMAT_PARAMETERS const &F)
{
    return F.FORMAT_STANDARD == FORMAT_STANDARD_COMMON && F.FORMAT_INDEX >= CommonProjectorFirst &&
           F.FORMAT_INDEX <= CommonProjectorLast;
}
} // namespace

// The table is built once, on the first call, so the catalogue pointers it takes must be set by
// then. The entries are positional: they follow the member order of T_FORMAT_MODE_SIDE, and the
// inner list follows the order of ParameterValues.
T_FORMAT_MODE_SIDE const &FormatMode_OutputSide()
{
    static T_FORMAT_MODE_SIDE const Side = {
        IDX_OUTPUT_Desc,
        DIM_OUTPUT_Desc,
        ENUM_OUTPUT_Desc,
        xOUT_FORMAT_UPDATE_Desc,
        xOUT_FORMAT_UPDATE_BUSY_Desc,
        xOUT_CMD_CONFIG_IN_PROGRESS_Desc,
        xOUT_FORMAT_MODE_Desc,
        xOUT_MASTER_FORMAT_Desc,
        xOUT_MASTER_RATE_Desc,
        xOUT_INTERNAL_FORMAT_Desc,
        xOUT_CMD_FORMAT_MODE_Desc,
        xOUT_CMD_MASTER_FORMAT_Desc,
        xOUT_CMD_MASTER_RATE_Desc,
        xOUT_CMD_INTERNAL_FORMAT_Desc,
        xOUT_CMD_VALIDITY_Desc,
        xOUT_MASTER_FORMAT_VALIDITY_Desc,
        xOUT_MASTER_RATE_VALIDITY_Desc,
        xOUT_INTERNAL_FORMAT_VALIDITY_Desc,
        xOUT_STATUS_FORMAT_Desc,
        xOUT_PLUG_TYPE_Desc,
        xOUT_AOI_STATUS_GLOBAL_Desc,
        xOUT_AOI_STATUS_CAPABILITY_Desc,
        xOUT_AOI_STATUS_GROUP_Desc,
        xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc,
        xCONFIGOUTPUT_DP_BOX_MODE_Desc,
        nOUT_FORMAT_PARAM_GEN_MODE_Desc,
        nOUT_FORMAT_PARAM_GEN_REF_Desc,
        {nOUT_FORMAT_PARAM_PIXEL_CLK_Desc,
         nOUT_FORMAT_PARAM_VERTICAL_FREQ_Desc,
         nOUT_FORMAT_PARAM_HORIZONTAL_FREQ_Desc,
         nOUT_FORMAT_PARAM_TOTAL_PIXELS_PER_LINE_Desc,
         nOUT_FORMAT_PARAM_TOTAL_LINES_Desc,
         nOUT_FORMAT_PARAM_V_SYNC_Desc,
         nOUT_FORMAT_PARAM_V_BACK_PORCH_ODD_Desc,
         nOUT_FORMAT_PARAM_V_ACTIVE_LINES_ODD_Desc,
         nOUT_FORMAT_PARAM_V_FRONT_PORCH_ODD_Desc,
         nOUT_FORMAT_PARAM_V_BACK_PORCH_EVEN_Desc,
         nOUT_FORMAT_PARAM_V_ACTIVE_LINES_EVEN_Desc,
         nOUT_FORMAT_PARAM_V_FRONT_PORCH_EVEN_Desc,
         nOUT_FORMAT_PARAM_H_SYNC_Desc,
         nOUT_FORMAT_PARAM_H_BACK_PORCH_Desc,
         nOUT_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc,
         nOUT_FORMAT_PARAM_H_FRONT_PORCH_Desc,
         nOUT_FORMAT_PARAM_BROAD_PULSE_START_Desc,
         nOUT_FORMAT_PARAM_BROAD_PULSE_SIZE_Desc,
         nOUT_FORMAT_PARAM_FIELD_ODD_START_Desc,
         nOUT_FORMAT_PARAM_FIELD_EVEN_START_Desc,
         nOUT_FORMAT_PARAM_FORMAT_STANDARD_Desc,
         nOUT_FORMAT_PARAM_FORMAT_TYPE_Desc,
         nOUT_FORMAT_PARAM_ASPECT_RATIO_Desc,
         nOUT_FORMAT_PARAM_SCAN_TYPE_Desc,
         nOUT_FORMAT_PARAM_SYNC_TRI_LEVEL_Desc,
         nOUT_FORMAT_PARAM_V_SYNC_POL_Desc,
         nOUT_FORMAT_PARAM_H_SYNC_POL_Desc,
         nOUT_FORMAT_PARAM_PIXEL_REPEAT_COEFF_Desc,
         nOUT_FORMAT_PARAM_VIC_Desc},
        nOUT_FORMAT_PARAM_UPDATE_Desc,
        OutputCheck,
    };
    return Side;
}

// Same layout as the output table with the monitoring variables in each place, so a member added
// to the structure needs an entry in both.
T_FORMAT_MODE_SIDE const &FormatMode_MonitoringSide()
{
    static T_FORMAT_MODE_SIDE const Side = {
        IDX_MOC_OUTPUT_Desc,
        DIM_MOC_OUTPUT_Desc,
        ENUM_MOC_OUTPUT_Desc,
        xMONITORING_FORMAT_UPDATE_Desc,
        xMONITORING_FORMAT_UPDATE_BUSY_Desc,
        xMONITORING_CMD_CONFIG_IN_PROGRESS_Desc,
        xMONITORING_FORMAT_MODE_Desc,
        xMONITORING_MASTER_FORMAT_Desc,
        xMONITORING_MASTER_RATE_Desc,
        xMONITORING_INTERNAL_FORMAT_Desc,
        xMONITORING_CMD_FORMAT_MODE_Desc,
        xMONITORING_CMD_MASTER_FORMAT_Desc,
        xMONITORING_CMD_MASTER_RATE_Desc,
        xMONITORING_CMD_INTERNAL_FORMAT_Desc,
        xMONITORING_CMD_VALIDITY_Desc,
        xMONITORING_MASTER_FORMAT_VALIDITY_Desc,
        xMONITORING_MASTER_RATE_VALIDITY_Desc,
        xMONITORING_INTERNAL_FORMAT_VALIDITY_Desc,
        xMONITORING_STATUS_FORMAT_Desc,
        xMONITORING_PLUG_TYPE_Desc,
        xMONITORING_CONFIG_STATUS_GLOBAL_Desc,
        xMONITORING_CONFIG_STATUS_CAPABILITY_Desc,
        xMONITORING_CONFIG_STATUS_GROUP_Desc,
        xMONITORING_CONFIG_STATUS_PLUG_MODE_Desc,
        xMONITORING_CONFIG_STATUS_DP_BOX_MODE_Desc,
        nMONITORING_FORMAT_PARAM_GEN_MODE_Desc,
        nMONITORING_FORMAT_PARAM_GEN_REF_Desc,
        {nMONITORING_FORMAT_PARAM_PIXEL_CLK_Desc,
         nMONITORING_FORMAT_PARAM_VERTICAL_FREQ_Desc,
         nMONITORING_FORMAT_PARAM_HORIZONTAL_FREQ_Desc,
         nMONITORING_FORMAT_PARAM_TOTAL_PIXELS_PER_LINE_Desc,
         nMONITORING_FORMAT_PARAM_TOTAL_LINES_Desc,
         nMONITORING_FORMAT_PARAM_V_SYNC_Desc,
         nMONITORING_FORMAT_PARAM_V_BACK_PORCH_ODD_Desc,
         nMONITORING_FORMAT_PARAM_V_ACTIVE_LINES_ODD_Desc,
         nMONITORING_FORMAT_PARAM_V_FRONT_PORCH_ODD_Desc,
         nMONITORING_FORMAT_PARAM_V_BACK_PORCH_EVEN_Desc,
         nMONITORING_FORMAT_PARAM_V_ACTIVE_LINES_EVEN_Desc,
         nMONITORING_FORMAT_PARAM_V_FRONT_PORCH_EVEN_Desc,
         nMONITORING_FORMAT_PARAM_H_SYNC_Desc,
         nMONITORING_FORMAT_PARAM_H_BACK_PORCH_Desc,
         nMONITORING_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc,
         nMONITORING_FORMAT_PARAM_H_FRONT_PORCH_Desc,
         nMONITORING_FORMAT_PARAM_BROAD_PULSE_START_Desc,
         nMONITORING_FORMAT_PARAM_BROAD_PULSE_SIZE_Desc,
         nMONITORING_FORMAT_PARAM_FIELD_ODD_START_Desc,
         nMONITORING_FORMAT_PARAM_FIELD_EVEN_START_Desc,
         nMONITORING_FORMAT_PARAM_FORMAT_STANDARD_Desc,
         nMONITORING_FORMAT_PARAM_FORMAT_TYPE_Desc,
         nMONITORING_FORMAT_PARAM_ASPECT_RATIO_Desc,
         nMONITORING_FORMAT_PARAM_SCAN_TYPE_Desc,
         nMONITORING_FORMAT_PARAM_SYNC_TRI_LEVEL_Desc,
         nMONITORING_FORMAT_PARAM_V_SYNC_POL_Desc,
         nMONITORING_FORMAT_PARAM_H_SYNC_POL_Desc,
         nMONITORING_FORMAT_PARAM_PIXEL_REPEAT_COEFF_Desc,
         nMONITORING_FORMAT_PARAM_VIC_Desc},
        nMONITORING_FORMAT_PARAM_UPDATE_Desc,
        MonitoringCheck,
    };
    return Side;
}

// Reads by linear index through the Value getter; FormatMode_GetHooked goes through GetVarSigned
// instead and takes a list of indices.
int FormatMode_Get(CLASS_VARS_SIGNED<int> *Var, int Linear)
{
    return Var->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, Linear);
}

int FormatMode_GetHooked(CLASS_VARS_SIGNED<int> *Var, std::vector<int> const &Index)
{
    return Var->GetVarSigned(VAR_EVT_SRC_INTERNAL, Index);
}

QBitArray FormatMode_GetList(CLASS_VARS_BOOL_ARRAY *Var, int Linear)
{
    return Var->LinearGetBoolArrayValue(VAR_EVT_SRC_INTERNAL, Linear);
}

// This setter and the two below mark their writes with the internal event source, as the getters
// do for their reads.
void FormatMode_Set(CLASS_VARS_SIGNED<int> *Var, int Value, int Linear)
{
    Var->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, Value, Linear);
}

void FormatMode_SetBool(CLASS_VARS_BOOL *Var, bool Value, int Linear)
{
    Var->LinearSetBool(VAR_EVT_SRC_INTERNAL, Value, Linear);
}

void FormatMode_SetList(CLASS_VARS_BOOL_ARRAY *Var, QBitArray const &Value, int Linear)
{
    Var->LinearSetBoolArray(VAR_EVT_SRC_INTERNAL, Value, Linear);
}

// Turns a linear index back into the output number, which is the first of its indices; if the
// index gives none, the linear value itself is returned.
int FormatMode_OutputOf(T_FORMAT_MODE_SIDE const &Side, int Linear)
{
    std::vector<int> Values;
    Side.Index->GetIndexInList(Linear, Values);
    return Values.empty() ? Linear : Values.front();
}

int FormatMode_PlugType(T_FORMAT_MODE_SIDE const &Side, int Linear, bool Hooked)
{
    // The plug type has a second index besides the output, here fixed at 0, so the linear index of
    // the other variables cannot be used for it.
    std::vector<int> const Index{FormatMode_OutputOf(Side, Linear), 0};
    // The lists are built with the Value getter, while the framelock ApplyFormat asks for the
    // hooked one.
    return Hooked ? Side.PlugType->GetVarSigned(VAR_EVT_SRC_INTERNAL, Index)
                  : Side.PlugType->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, Index);
}

// Gives one reading of the internal rate in three forms: the exact value in mHz, the closest
// normalised rate and its enumeration name. Taking them together keeps them consistent, as
// separate reads could straddle a change.
T_FORMAT_INTERNAL_RATE FormatMode_InternalRate()
{
    T_FORMAT_INTERNAL_RATE Internal;
    Internal.Rate = xINT_FRM_RATE_STATUS_RATE_Desc->LinearGetVarUnsignedValue(VAR_EVT_SRC_INTERNAL, 0);
    Internal.Normalized = FormatGetClosestNormalizeRate(Internal.Rate);
    Internal.Name = FormatHlp_ConvertFormatFieldrateToEnumFieldRateName(Internal.Normalized);
    return Internal;
}

void FormatMode_WriteParameters(T_FORMAT_MODE_SIDE const &Side, _FORMAT_PARAMETERS const &Format, int Linear)
{
    qint64 Values[FORMAT_PARAM_COUNT];
    ParameterValues(Format, Values);
    // The flag is raised after the last value, so whoever reacts to it finds the complete set and
    // not a mix of two formats.
    for (int i = 0; i < FORMAT_PARAM_COUNT; ++i)
        WriteParameter(Side.Params[i], KindAt(i), Values[i], Linear);
    Side.ParamUpdate->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, Linear);
}

// Copies the published state from one output to another variable by variable, without rebuilding a
// record, so no conversion is applied twice. The generation variables and the status name are
// copied too, and the update flag again comes last.
void FormatMode_CopyParameters(T_FORMAT_MODE_SIDE const &Side, int From, int To)
{
    FormatMode_Set(Side.GenMode, FormatMode_Get(Side.GenMode, From), To);
    FormatMode_Set(Side.GenRef, FormatMode_Get(Side.GenRef, From), To);
    for (int i = 0; i < FORMAT_PARAM_COUNT; ++i)
        WriteParameter(Side.Params[i], KindAt(i), ReadParameter(Side.Params[i], KindAt(i), From), To);
    FormatMode_Set(Side.StatusFormat, FormatMode_Get(Side.StatusFormat, From), To);
    Side.ParamUpdate->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, To);
}

void FormatMode_TakePending(T_FORMAT_MODE_SIDE const &Side, int Linear, bool Master)
{
    // The busy flag covers the copy, because the mode is written before the choice that belongs to
    // it; in between, the new mode stands beside an old command.
    FormatMode_SetBool(Side.UpdateBusy, true, Linear);
    FormatMode_Set(Side.CmdMode, Master ? FORMAT_MODE_MASTER : FORMAT_MODE_FRAMELOCK, Linear);
    // Only the commands of the chosen mode are replaced. A switch to framelock leaves the
    // commanded master format and rate as they were.
    if (Master)
    {
        FormatMode_Set(Side.CmdMasterFormat, FormatMode_Get(Side.MasterFormat, Linear), Linear);
        FormatMode_Set(Side.CmdMasterRate, FormatMode_Get(Side.MasterRate, Linear), Linear);
    }
    else
        FormatMode_Set(Side.CmdInternalFormat, FormatMode_Get(Side.InternalFormat, Linear), Linear);
    FormatMode_SetBool(Side.UpdateBusy, false, Linear);
}

bool FormatMode_TakePendingOfMode(T_FORMAT_MODE_SIDE const &Side, int Linear, int Mode)
{
    // Compares the pending mode, not the commanded one, so a request that switches modes is taken
    // by the mode being entered.
    if (FormatMode_Get(Side.Mode, Linear) != Mode)
        return false;
    FormatMode_TakePending(Side, Linear, Mode == FORMAT_MODE_MASTER);
    return true;
}

// Looks at the command variables, so a format that is merely pending does not count as commanded.
bool FormatMode_IsCommanded(T_FORMAT_MODE_SIDE const &Side, int Linear, int Mode, int Format)
{
    if (FormatMode_Get(Side.CmdMode, Linear) != Mode)
        return false;
    return FormatMode_Get(Mode == FORMAT_MODE_MASTER ? Side.CmdMasterFormat : Side.CmdInternalFormat, Linear) == Format;
}

void FormatMode_CustomSlotChanged(T_FORMAT_MODE_SIDE const &Side, int Mode, int Slot, bool Set, QString const &Location,
                                  std::function<bool(int)> const &Handled, std::function<bool(int, int)> const &Valid,
                                  std::function<void(int)> const &Apply)
{
    // A slot that has no format name translates to a negative value, and no list is touched for
    // it.
    int const Format = TranslateEnumCustomFormatSlotToEnumOFormatName(Slot);
    if (Format < 0)
    {
        QvTracesLevelError(Location + "Unknown custom format slot: " + QString::number(Slot), 0);
        return;
    }
    // A mode updates only its own list; the other mode's list is left to that mode's object.
    CLASS_VARS_BOOL_ARRAY *const ListVar =
        Mode == FORMAT_MODE_MASTER ? Side.MasterFormatValidity : Side.InternalFormatValidity;
    // The last output is read again after each one.
    for (int Number = Side.Outputs->GetMin(); Number <= Side.Outputs->GetMax(); ++Number)
    {
        bool Ok = false;
        int const Output = Side.Index->GetLinearIndex({Number}, &Ok);
        // Outputs without a linear index or outside the mode are passed over; the loop goes on
        // with the next one.
        if (!Ok || !Handled(Output))
            continue;
        QBitArray List = FormatMode_GetList(ListVar, Output);
        // One bit is changed and the rest of the list kept, which spares testing all formats
        // again. A list too short for the format is left unwritten.
        if (Format < List.size())
        {
            // For an emptied slot Valid is not called and the bit simply becomes false.
            List.setBit(Format, Set && Valid(Output, Format));
            FormatMode_SetList(ListVar, List, Output);
        }
        // Comes after the list is written because framelock's Apply reads it. It runs for a filled
        // and for an emptied slot alike, so an output commanded to this format picks up the new
        // timing or leaves the removed one.
        if (FormatMode_IsCommanded(Side, Output, Mode, Format))
            Apply(Output);
    }
}

void FormatMode_SetGeneration(T_FORMAT_MODE_SIDE const &Side, int Linear, int Mode)
{
    FormatMode_Set(Side.GenMode, Mode, Linear);
    // The reference is written only for framelock; in master mode the variable keeps its former
    // value.
    if (Mode == FORMAT_MODE_FRAMELOCK)
        FormatMode_Set(Side.GenRef, FramelockRefVir, Linear);
}

T_FORMAT_LAYOUT FormatMode_Layout(T_FORMAT_MODE_SIDE const &Side, _FORMAT_PARAMETERS const &Format, int Linear)
{
    T_FORMAT_LAYOUT Layout;
    Layout.Working = Format;
    // A record is judged as the connector sees it. For a DP-box, Working becomes the composite and
    // the counts keep their initial values; for a group, Working stays the record of one output
    // and the counts describe the arrangement.
    Layout.PlugMode = FormatMode_GetHooked(Side.PlugMode, {Linear});
    Layout.Handled = true;
    if (Layout.PlugMode == FORMAT_PLUG_MODE_DPBOX)
        Layout.Working = DpboxGetFormatParameters(Format, FormatMode_Get(Side.DpBoxMode, Linear));
    else if (Layout.PlugMode == FORMAT_PLUG_MODE_GROUP)
        FormatHlp_GetGroupOutputLayout(FormatMode_GetHooked(Side.Group, {Linear}), Layout.Count, Layout.Columns,
                                       Layout.Rows);
    else
        Layout.Handled = false;
    return Layout;
}

// Returns the first reason that applies, so the order of the tests decides which code is reported
// when a record breaks several limits.
int FormatMode_Check(T_FORMAT_MODE_SIDE const &Side, T_FORMAT_LAYOUT const &Layout, _FORMAT_PARAMETERS const &Format,
                     int Linear, int PlugType)
{
    T_FORMAT_CHECK_RULES const &Rules = Side.Check;
    int const Capability = FormatMode_Get(Side.Capability, Linear);
    // The range is tested before the shift, since shifting by a negative or too large count is
    // undefined. Capability 5 on an output selects bit 32, which is not in the mask, and is
    // refused; 0 is in neither side's mask.
    bool const Accepted = Capability >= 0 && Capability < 16 && (Rules.Capabilities & (1u << Capability)) != 0;
    // The disabled state is read only on the side whose rules refuse it.
    if (!Accepted || (Rules.DisabledRefused && FormatMode_Get(Side.Global, Linear) == FORMAT_OUTPUT_DISABLE))
        return FORMAT_CHECK_CAPABILITY;
    // The monitoring side tests the capacity here for every plug mode. The output side tests it
    // further down, for a DP-box only; for its groups IsFormatValid has already called
    // FormatMode_CapacityPasses.
    if (Rules.CapacityFirst)
        if (int const Code = CapacityCode(Rules, Layout, Capability))
            return Code;
    _FORMAT_PARAMETERS const &Working = Layout.Working;
    // Total lines add up over the rows and may reach 8192: 2250 lines on three rows make 6750 and
    // pass, on four rows 9000 and fail.
    if (qint64(Working.TOTAL_LINES) * Layout.Rows > MaxLines)
        return FORMAT_CHECK_LINES_HIGH;
    // From here to the rate limits the working record is measured on its own, without multiplying
    // by columns or count.
    if (Working.H_ACTIVE_PIXEL_PER_LINE < MinWidth)
        return FORMAT_CHECK_WIDTH_LOW;
    if (Working.PIXEL_CLK < MinPixelClock)
        return FORMAT_CHECK_CLOCK_LOW;
    // A maximum of 0 switches this limit off.
    if (Rules.MaxPixelClock != 0 && Working.PIXEL_CLK > Rules.MaxPixelClock)
        return FORMAT_CHECK_CLOCK_HIGH;
    if (Working.VERTICAL_FREQ > MaxFrameRate)
        return FORMAT_CHECK_RATE_HIGH;
    if (Working.VERTICAL_FREQ < MinFrameRate)
        return FORMAT_CHECK_RATE_LOW;
    // Kind and plug type are judged on the original record, not on the composite, because they
    // depend on its type, standard and row number.
    if (!FormatMode_KindAllowed(Format) || !FormatMode_PlugTypeAllowed(Format, PlugType))
        return FORMAT_CHECK_NOT_ALLOWED;
    // Group and unhandled layouts are finished here; what follows concerns the DP-box alone.
    if (Layout.PlugMode != FORMAT_PLUG_MODE_DPBOX)
        return FORMAT_CHECK_VALID;
    if (!Rules.CapacityFirst)
        if (int const Code = CapacityCode(Rules, Layout, Capability))
            return Code;
    // Even a record within all limits is refused when its standard and row have no composite.
    return FormatMode_HasDpboxComposite(Format) ? FORMAT_CHECK_VALID : FORMAT_CHECK_NOT_ALLOWED;
}

// Returns how many consecutive outputs carry the picture and sets the record to write on them.
// Each plug mode other than group is treated as a DP-box: one output that carries the composite.
int FormatMode_ScreenLayout(T_FORMAT_MODE_SIDE const &Side, _FORMAT_PARAMETERS const &Format, int Linear,
                            _FORMAT_PARAMETERS &Published)
{
    Published = Format;
    if (FormatMode_Get(Side.PlugMode, Linear) != FORMAT_PLUG_MODE_GROUP)
    {
        Published = DpboxGetFormatParameters(Format, FormatMode_Get(Side.DpBoxMode, Linear));
        return 1;
    }
    int Count = 1;
    int Columns = 1;
    int Rows = 1;
    // Columns and rows are required by the helper but not used, since publication only needs the
    // number of outputs.
    FormatHlp_GetGroupOutputLayout(FormatMode_Get(Side.Group, Linear), Count, Columns, Rows);
    return Count;
}

bool FormatMode_CapacityPasses(_FORMAT_PARAMETERS const &Format, int Capability, int Group, int PlugMode, int Rate)
{
    // With no capability nothing can run, so the helper is not asked.
    if (Capability == 0)
        return false;
    int Count = 1;
    int Columns = 1;
    int Rows = 1;
    // Outside group mode the counts stay at 1, so a DP-box is tested as a single output and Group
    // is ignored.
    if (PlugMode == FORMAT_PLUG_MODE_GROUP)
        FormatHlp_GetGroupOutputLayout(Group, Count, Columns, Rows);
    return FormatHlp_VerifyFormatCapacityToPass(Format, unsigned(Capability), Rate, Count, Columns);
}

// HDTV, UHDTV and computer formats pass; a record of another type makes FormatMode_Check answer
// FORMAT_CHECK_NOT_ALLOWED.
bool FormatMode_KindAllowed(_FORMAT_PARAMETERS const &Format)
{
    return Format.FORMAT_TYPE == FORMAT_TYPE_HDTV || Format.FORMAT_TYPE == FORMAT_TYPE_UHDTV ||
           Format.FORMAT_TYPE == FORMAT_TYPE_COMPUTER;
}

bool FormatMode_PlugTypeAllowed(_FORMAT_PARAMETERS const &Format, int PlugType)
{
    // SDI and SFP plugs take SMPTE records and the projector rows, and these rows are refused on
    // the other plug types.
    if (PlugType == PlugSdi || PlugType == PlugSfp)
        return Format.FORMAT_STANDARD == FORMAT_STANDARD_SMPTE || IsProjectorRow(Format);
    // The limit itself is allowed: a width of 4096 goes on to the test below, 4097 is refused.
    if (PlugType == PlugSdvoe && Format.H_ACTIVE_PIXEL_PER_LINE > SdvoeMaxWidth)
        return false;
    return !IsProjectorRow(Format);
}

bool FormatMode_HasDpboxComposite(_FORMAT_PARAMETERS const &Format)
{
    // Rows are numbered within each standard, so the same number can differ in result: 28 has a
    // composite under SMPTE but not under DMT.
    switch (Format.FORMAT_STANDARD)
    {
    case FORMAT_STANDARD_SMPTE:
        return InList(Format.FORMAT_INDEX, {10, 12, 13, 14, 15, 26, 28, 31, 32, 33});
    case FORMAT_STANDARD_DMT:
        return InList(Format.FORMAT_INDEX, {54, 72});
    case FORMAT_STANDARD_COMMON:
        return InList(Format.FORMAT_INDEX, {44, 46});
    default:
        return false;
    }
}

bool FormatMode_FrequencyMatches(_FORMAT_PARAMETERS const &Format, int Source, unsigned int Rate)
{
    // Computer formats that are not custom pass at any internal rate; custom records of the same
    // type must still match.
    if (Source != FORMAT_SRC_CUSTOM && Format.FORMAT_TYPE == FORMAT_TYPE_COMPUTER)
        return true;
    // Widened to signed 64 bits so that a record slower than the rate gives a negative difference
    // and not a wrapped one. A record at 23976 matches a rate of 23980, 4 mHz apart; at exactly 10
    // it still matches.
    qint64 const Difference = qint64(Format.VERTICAL_FREQ) - qint64(Rate);
    return Difference >= -10 && Difference <= 10;
}
