/*
 * Turns a format choice into a complete timing record and derives names, layouts and processing
 * costs from such records. A format name and rate name first become a source kind plus a row or
 * slot; the kind then decides whether a table row is returned as it is, a CVT timing is computed
 * on the row's active size, or a saved custom slot is read from the persistent variables. Choices
 * that cannot be resolved end in a default timing, with the failure reported through an optional
 * output. Lookups work on generated tables and variable descriptors, and descriptors are tested
 * for null before use. The capacity functions build on one another: budget, then unit count, then
 * comparison with a limit.
 */
#include "FORMATS/FORMATS_Helpers.h"

#include "FORMATS/FORMATS_HelperTables.h"

#include "QT_EDID/EDID_Class.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cea861.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Common.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cvt.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Dmt.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Smpte.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <cmath>
#include <vector>

#define HELPERS_LOCATION TRACE_LOCATION("FORMATS/FORMATS_Helpers")

namespace
{
// SMPTE rows of the fallbacks: 1080p 60 Hz and 720p 60 Hz.
constexpr int SmpteRow1080p60 = 33;
constexpr int SmpteRow720p60 = 15;
// Templates computed with reduced blanking.
constexpr int TemplateCvtRb50 = 249;
constexpr int TemplateCvtRb60 = 250;
constexpr int CustomModeCvt = 0; // ENUM_FORMAT_CUSTOM_MODE "CVT"
// Names 68 to 83 stand for slots 0 to 15, directly after the last name of the format-info table,
// 67.
constexpr int CustomNameFirst = 68; // ENUM_OFORMAT_NAME of custom slot 0
constexpr int CustomSlotCount = 16;

// The function-local static is built on the first call, so a caller running during static
// initialization still gets a complete table. DpboxBuilt makes that first call before main, which
// keeps the build out of the first lookup.
std::vector<_FORMAT_PARAMETERS> const &DpboxTable()
{
    static std::vector<_FORMAT_PARAMETERS> const Table =
        FormatUtilsBuildTable(FormatsDpboxRows, FORMATS_DPBOX_COUNT, FormatsDpboxNames);
    return Table;
}
// The composites exist before main runs.
bool const DpboxBuilt = (DpboxTable(), true);

// Row must be a valid SMPTE row: the result of the lookup is dereferenced directly.
_FORMAT_PARAMETERS const &Smpte(int Row)
{
    return *SMPTEGetFormatParameters(_SMPTE_FORMAT_LIST(Row));
}

// The row of the table a source kind 0 to 9 reads.
_FORMAT_PARAMETERS const &TableRow(int Kind, int Row)
{
    // The CVT kinds share the row of their plain kind; the caller then computes the timing from
    // it. Anything not listed reads the SMPTE table, so custom and empty kinds have to be sorted
    // out before the call.
    switch (Kind)
    {
    case FORMAT_SRC_DMT:
    case FORMAT_SRC_DMT_CVT:
    case FORMAT_SRC_DMT_CVT_RB:
        return *DMTGetFormatParameters(_DMT_FORMAT_LIST(Row));
    case FORMAT_SRC_COMMON:
    case FORMAT_SRC_COMMON_CVT:
    case FORMAT_SRC_COMMON_CVT_RB:
        return *CommonGetFormatParameters(_COM_FRMT_LIST(Row));
    case FORMAT_SRC_CEA861:
    case FORMAT_SRC_CEA861_CVT:
    case FORMAT_SRC_CEA861_CVT_RB:
        return CEA861GetFormatParameters(_CEA861_FORMAT_LIST(Row));
    default:
        return Smpte(Row);
    }
}

bool IsCvtKind(int Kind)
{
    return Kind == FORMAT_SRC_DMT_CVT || Kind == FORMAT_SRC_DMT_CVT_RB || Kind == FORMAT_SRC_COMMON_CVT ||
           Kind == FORMAT_SRC_COMMON_CVT_RB || Kind == FORMAT_SRC_CEA861_CVT || Kind == FORMAT_SRC_CEA861_CVT_RB;
}

// A subset of the kinds accepted by IsCvtKind; callers ask that one first and use this only to
// choose the blanking.
bool IsReducedKind(int Kind)
{
    return Kind == FORMAT_SRC_DMT_CVT_RB || Kind == FORMAT_SRC_COMMON_CVT_RB || Kind == FORMAT_SRC_CEA861_CVT_RB;
}

// CVT on the active size of a row, with the exact clock and no margin.
_FORMAT_PARAMETERS CvtOnRow(_FORMAT_PARAMETERS const &Row, quint32 Rate, bool Reduced)
{
    // Rate is in mHz, like VERTICAL_FREQ. Only the active size comes from the row; its porches,
    // syncs and clock are not used. The height is the odd-field line count and INTERLACED is 0, so
    // the request is for a progressive timing of that height.
    T_CVT_CONFIG_DATA Config;
    Config.H_ACTIVE = Row.H_ACTIVE_PIXEL_PER_LINE;
    Config.V_ACTIVE = Row.V_ACTIVE_LINES_ODD;
    Config.RATE = Rate;
    Config.MARGIN = 0;
    Config.REDUCED_BLK = Reduced ? CVT_BLANKING_REDUCED_V1 : CVT_BLANKING_STANDARD;
    Config.INTERLACED = 0;
    Config.EXACT_RATE = 1;
    Config.RB_H_BLANK = 80;
    _FORMAT_PARAMETERS Format;
    CVTGetFormatParameters(&Config, &Format);
    return Format;
}

bool InEnum(CLASS_VARS_ENUM const *Enum, int Value, int Count)
{
    // Count protects the table or slot range the caller indexes; the enum descriptor can only
    // narrow it further. With a null descriptor, Count alone decides.
    if (Value < 0 || Value >= Count)
        return false;
    return Enum == nullptr || (Value >= Enum->GetMin() && Value <= Enum->GetMax());
}

// Works for any variable class offering GetVarSigned. A null variable reads as 0.
template <typename VAR> int SlotSigned(VAR *Var, int Slot)
{
    return Var != nullptr ? Var->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Slot}) : 0;
}

bool SlotBool(CLASS_VARS_BOOL *Var, int Slot)
{
    // A null variable reads as false, so without the saved flag's variable all slots count as not
    // saved.
    return Var != nullptr && Var->GetBool(VAR_EVT_SRC_INTERNAL, {Slot});
}

// The layout of Mode in Table; 1 x 1 and false when Mode is not in it.
bool LayoutEntry(FORMATS_LAYOUT const *Table, int Size, int Mode, int &Count, int &Columns, int &Rows)
{
    if (Mode >= 0 && Mode < Size)
    {
        Count = Table[Mode].Count;
        Columns = Table[Mode].Columns;
        Rows = Table[Mode].Rows;
        return true;
    }
    Count = 1;
    Columns = 1;
    Rows = 1;
    return false;
}

// Which is the position in FormatsConversions, 0 to 4, and is not checked here. Negative values
// and values past the end of the chosen table give that table's fallback.
int Convert(int Which, int Value)
{
    FORMATS_CONVERSION const &C = FormatsConversions[Which];
    return Value >= 0 && Value < C.Count ? C.Results[Value] : C.Fallback;
}

// Ceiling of A / B for B > 0.
qint64 CeilDiv(qint64 A, qint64 B)
{
    qint64 const Q = A / B;
    // Integer division truncates toward zero, so a negative quotient is already the ceiling and
    // only a positive A with a remainder needs the extra 1: 7 / 2 gives 3, then 4, while -7 / 2
    // stays at -3.
    return (A % B != 0 && A > 0) ? Q + 1 : Q;
}
} // namespace

// The pair's second value depends on the first: a slot number for custom names, a table row for
// the others.
T_FORMAT_INFO FormatHlp_GetFormatInfo(int FormatName, int FieldRateName, bool UseCea)
{
    if (FormatName >= CustomNameFirst)
    {
        int const Slot = TranslateEnumOFormatNameToEnumCustomFormatSlot(FormatName);
        // A null index descriptor counts as zero slots, which refuses every custom name.
        int const Slots = IDX_CUSTOM_FORMAT_SLOT_Desc != nullptr ? IDX_CUSTOM_FORMAT_SLOT_Desc->GetNumberOfItems() : 0;
        if (Slot < 0 || Slot >= Slots)
            return T_FORMAT_INFO(FORMAT_SRC_NONE, Slot);
        // An unsaved slot yields the empty kind but keeps its slot number in the pair.
        return T_FORMAT_INFO(SlotBool(xCUSTOM_FORMAT_WAS_SETTED_Desc, Slot) ? FORMAT_SRC_CUSTOM : FORMAT_SRC_NONE,
                             Slot);
    }
    // Name 10 becomes entry 0 and name 67 entry 57; lower names become negative and are refused
    // with the out-of-range rates.
    int const Entry = FormatName - FORMATS_INFO_FORMAT_FIRST;
    if (Entry < 0 || Entry >= FORMATS_INFO_FORMAT_COUNT || FieldRateName < 0 || FieldRateName >= FORMATS_RATE_COUNT)
        return T_FORMAT_INFO(FORMAT_SRC_NONE, 0);
    FORMATS_INFO_ENTRY const &Info = FormatsInfoTable[Entry][FieldRateName];
    FORMATS_TABLE_REF const &Ref = UseCea ? Info.Preferred : Info.Plain;
    return T_FORMAT_INFO(Ref.Kind, Ref.Row);
}

_FORMAT_PARAMETERS FormatHlp_GetOutputFormatParameter(int FormatName, int FieldRateName, bool UseCea,
                                                      T_FORMAT_SRC_TYPE *Source, bool Prefer720p)
{
    T_FORMAT_INFO const Info = FormatHlp_GetFormatInfo(FormatName, FieldRateName, UseCea);
    T_FORMAT_SRC_TYPE Kind = T_FORMAT_SRC_TYPE(Info.first);
    // Written before a custom slot has been read; the custom branch below corrects it if the slot
    // turns out to be unusable.
    if (Source != nullptr)
        *Source = Kind;
    // Relies on the numeric order of the kinds: table kinds 0 to 9 come before the custom kind,
    // and the empty kind after it.
    if (Kind < FORMAT_SRC_CUSTOM)
    {
        _FORMAT_PARAMETERS const &Row = TableRow(Kind, Info.second);
        if (!IsCvtKind(Kind))
            return Row;
        // The computed timing runs at the rate the caller selected, not at the frequency stored in
        // the row.
        quint32 const Rate =
            FormatFieldRateName2Value(FormatHlp_ConvertEnumFieldRateNameToFormatFieldrate(FieldRateName));
        return CvtOnRow(Row, Rate, IsReducedKind(Kind));
    }
    if (Kind == FORMAT_SRC_CUSTOM)
    {
        bool Valid = false;
        _FORMAT_PARAMETERS Format = FormatHlp_GetCustomFormatParameters(Info.second, &Valid);
        // The returned record is then the 1080p 60 Hz fallback, whatever Prefer720p says; only
        // Source tells the caller that it is not the custom timing.
        if (!Valid && Source != nullptr)
            *Source = FORMAT_SRC_NONE;
        return Format;
    }
    return FormatHlp_GetDefaultFormatParameters(FieldRateName, Prefer720p);
}

_FORMAT_PARAMETERS FormatHlp_GetDefaultFormatParameters(int FieldRateName, bool Prefer720p)
{
    // An unknown rate name still gives a usable 60 Hz timing, so callers need no error path.
    if (FieldRateName < 0 || FieldRateName >= FORMATS_RATE_COUNT)
        return Smpte(Prefer720p ? SmpteRow720p60 : SmpteRow1080p60);
    FORMATS_TABLE_REF const &Ref =
        Prefer720p ? FormatsDefaultTable[FieldRateName].Preferred : FormatsDefaultTable[FieldRateName].Plain;
    // The row is returned as stored; no CVT timing is computed for defaults.
    return TableRow(Ref.Kind, Ref.Row);
}

// Rebuilds a timing record from the slot's stored variables. Line rate and pixel clock are not
// read but derived from totals and rate, so they agree with those. An unknown or unsaved slot
// returns 1080p 60 Hz with Valid false.
_FORMAT_PARAMETERS FormatHlp_GetCustomFormatParameters(int Slot, bool *Valid)
{
    bool const Known = InEnum(ENUM_OUTPUT_CUSTOM_FORMAT_SLOT_Desc, Slot, CustomSlotCount);
    if (!Known || !SlotBool(xCUSTOM_FORMAT_WAS_SETTED_Desc, Slot))
    {
        if (Valid != nullptr)
            *Valid = false;
        return Smpte(SmpteRow1080p60);
    }
    std::vector<int> const Index{Slot};
    _FORMAT_PARAMETERS Format;
    QString Name;
    if (xCUSTOM_FORMAT_USERNAME_Desc != nullptr)
        Name = xCUSTOM_FORMAT_USERNAME_Desc->GetString(VAR_EVT_SRC_INTERNAL, Index);
    // The user's name wins; the base name serves only when that is empty.
    if (Name.isEmpty() && xCUSTOM_FORMAT_BASENAME_Desc != nullptr)
        Name = xCUSTOM_FORMAT_BASENAME_Desc->GetString(VAR_EVT_SRC_INTERNAL, Index);
    quint32 const Rate =
        xCUSTOM_FORMAT_RATE_Desc != nullptr ? xCUSTOM_FORMAT_RATE_Desc->GetVarUnsigned(VAR_EVT_SRC_INTERNAL, Index) : 0;
    // Totals are cut to 16 bits before the multiplication, so clock and line rate match the totals
    // stored in the record.
    quint16 const HTotal = quint16(SlotSigned(xCUSTOM_FORMAT_HTOTAL_Desc, Slot));
    quint16 const VTotal = quint16(SlotSigned(xCUSTOM_FORMAT_VTOTAL_Desc, Slot));
    int const HActive = SlotSigned(xCUSTOM_FORMAT_HUTIL_Desc, Slot);
    int const VActive = SlotSigned(xCUSTOM_FORMAT_VUTIL_Desc, Slot);

    // 64-bit arithmetic: no stored value can wrap the line rate or the clock.
    quint64 const Lines = quint64(VTotal) * Rate;
    quint64 const LineRate = Lines / 1000;
    // The second term restores the fraction of a line rate lost by the division. With totals 2200
    // x 1125 at 59940 mHz, Lines is 67432500 and LineRate 67432 with remainder 500; 2200 * 67432 +
    // 2200 * 500 / 1000 gives 148351500 Hz, while the first term alone would be 1100 Hz short.
    Format.PIXEL_CLK = quint64(HTotal) * LineRate + quint64(HTotal) * (Lines % 1000) / 1000;
    Format.VERTICAL_FREQ = Rate;
    // The field has 32 bits, so a larger line rate is clamped instead of wrapping. The clock above
    // uses the unclamped value.
    Format.HORIZONTAL_FREQ = LineRate > 0xFFFFFFFFull ? 0xFFFFFFFFu : quint32(LineRate);
    Format.TOTAL_PIXELS_PER_LINE = HTotal;
    Format.TOTAL_LINES = VTotal;
    Format.NAME = Name;
    Format.V_SYNC = quint8(SlotSigned(xCUSTOM_FORMAT_VSYNC_Desc, Slot));
    Format.V_BACK_PORCH_ODD = quint16(SlotSigned(xCUSTOM_FORMAT_VBACKPORCH_Desc, Slot));
    Format.V_ACTIVE_LINES_ODD = quint16(VActive);
    Format.V_FRONT_PORCH_ODD = quint16(SlotSigned(xCUSTOM_FORMAT_VFRONTPORCH_Desc, Slot));
    Format.H_SYNC = quint16(SlotSigned(xCUSTOM_FORMAT_HSYNC_Desc, Slot));
    Format.H_BACK_PORCH = quint16(SlotSigned(xCUSTOM_FORMAT_HBACKPORCH_Desc, Slot));
    Format.H_ACTIVE_PIXEL_PER_LINE = quint16(HActive);
    Format.H_FRONT_PORCH = quint16(SlotSigned(xCUSTOM_FORMAT_HFRONTPORCH_Desc, Slot));
    Format.FORMAT_INDEX = FORMAT_INDEX_COMPUTED;
    Format.FORMAT_STANDARD = SlotSigned(xCUSTOM_FORMAT_GENE_MODE_Desc, Slot) == CustomModeCvt ? FORMAT_STANDARD_CVT
                                                                                              : FORMAT_STANDARD_UNKNOWN;
    Format.FORMAT_TYPE = FORMAT_TYPE_COMPUTER;
    Format.ASPECT_RATIO = FormatGetAspectRatio(quint16(HActive), quint16(VActive), true);
    Format.SCAN_TYPE = FORMAT_SCAN_TYPE_PROGRESSIVE;
    Format.SYNC_TRI_LEVEL = 0;
    Format.V_SYNC_POL = SlotBool(xCUSTOM_FORMAT_VSYNC_POL_Desc, Slot) ? 1 : 0;
    Format.H_SYNC_POL = SlotBool(xCUSTOM_FORMAT_HSYNC_POL_Desc, Slot) ? 1 : 0;
    Format.PIXEL_REPEAT_COEFF = 1;
    Format.VIC = 0;
    if (Valid != nullptr)
        *Valid = true;
    return Format;
}

_FORMAT_PARAMETERS FormatHlp_GetTemplateFormatParameters(int Template, bool *Valid)
{
    bool const Known = InEnum(ENUM_TEMPLATE_FORMAT_Desc, Template, FORMATS_TEMPLATE_COUNT);
    // An unknown template takes the empty kind, so the two tests below handle it together with
    // table entries that have no source row.
    int const Kind = Known ? int(FormatsTemplateTable[Template].Kind) : int(FORMAT_SRC_NONE);
    if (Valid != nullptr)
        *Valid = Kind < FORMAT_SRC_CUSTOM;
    if (Kind >= FORMAT_SRC_CUSTOM)
        return Smpte(SmpteRow1080p60);
    _FORMAT_PARAMETERS const &Row = TableRow(Kind, FormatsTemplateTable[Template].Row);
    if (!IsCvtKind(Kind))
        return Row;
    // A template carries no rate name, so the row's own frequency is the CVT rate. Reduced
    // blanking follows the template number here, not the kind.
    return CvtOnRow(Row, Row.VERTICAL_FREQ, Template == TemplateCvtRb50 || Template == TemplateCvtRb60);
}

_FORMAT_PARAMETERS FormatHlp_GetEdidFormatParameters(int Slot, bool *Valid)
{
    // Cleared first, so each early return below reports failure without repeating the write.
    if (Valid != nullptr)
        *Valid = false;
    // A null enum descriptor gives zero slots, and the range check then refuses any slot.
    int const Slots = ENUM_EDID_BANK_SLOT_Desc != nullptr ? ENUM_EDID_BANK_SLOT_Desc->GetMax() + 1 : 0;
    if (!InEnum(ENUM_EDID_BANK_SLOT_Desc, Slot, Slots))
    {
        QvTracesLevelError(HELPERS_LOCATION + "Edid format wanted unknow, slot : " + QString::number(Slot), 0);
        return Smpte(SmpteRow1080p60);
    }
    if (xEDID_BANK_DATA_Desc == nullptr)
        return Smpte(SmpteRow1080p60);
    CLASS_EDID const Edid(xEDID_BANK_DATA_Desc->GetByteArray(VAR_EVT_SRC_INTERNAL, {Slot}));
    // An EDID without a usable preferred format falls back without a trace; only a slot outside
    // the range is logged.
    if (!Edid.IsValid() || !Edid.CheckPrefFormatValidity())
        return Smpte(SmpteRow1080p60);
    if (Valid != nullptr)
        *Valid = true;
    return Edid.GetPreferredFormat();
}

_FORMAT_PARAMETERS DpboxGetFormatParameters(_FORMAT_PARAMETERS const &Format, int DpBoxMode)
{
    bool const Modes23 = DpBoxMode == 2 || DpBoxMode == 3;
    for (int i = 0; i < FORMATS_DPBOX_COUNT; ++i)
    {
        // Matching goes by standard and row, not by timing values. The same index reads the source
        // and the composite, so both tables must keep the same order.
        FORMATS_DPBOX_SOURCE const &S = FormatsDpboxSources[i];
        if (Format.FORMAT_STANDARD != S.Standard || Format.FORMAT_INDEX != S.Row)
            continue;
        // A replacement standard of -1 fails this test and falls through to the composite, also in
        // modes 2 and 3.
        if (Modes23 && S.Modes23Standard >= 0)
            return S.Modes23Standard == FORMAT_STANDARD_COMMON
                       ? *CommonGetFormatParameters(_COM_FRMT_LIST(S.Modes23Row))
                       : Smpte(S.Modes23Row);
        return DpboxTable()[size_t(i)];
    }
    // Formats without a composite pass through unchanged.
    return Format;
}

// Rates are in mHz and hundredths are truncated, not rounded: 60000 gives "60Hz", 59940 gives
// "59.94Hz" and 23976 gives "23.97Hz". The padding keeps a leading zero, so 50050 becomes
// "50.05Hz" and not "50.5Hz".
QString FormatHlp_CreateBasename(_FORMAT_PARAMETERS const &Format, bool BySize)
{
    QString Name = Format.NAME;
    if (Name.isEmpty() || BySize)
        Name = QString::number(Format.H_ACTIVE_PIXEL_PER_LINE) + QLatin1Char('x') +
               QString::number(Format.V_ACTIVE_LINES_ODD);
    Name += QLatin1Char(' ') + QString::number(Format.VERTICAL_FREQ / 1000);
    if (Format.VERTICAL_FREQ % 1000 != 0)
        Name +=
            QLatin1Char('.') + QString::number((Format.VERTICAL_FREQ % 1000) / 10).rightJustified(2, QLatin1Char('0'));
    return Name + QStringLiteral("Hz");
}

_FORMAT_FIELDRATE FormatHlp_ConvertEnumFieldRateNameToFormatFieldrate(int FieldRateName)
{
    if (FieldRateName < 0 || FieldRateName >= FORMATS_RATE_COUNT)
        return FORMAT_FIELDRATE_NONE;
    return _FORMAT_FIELDRATE(FormatsFieldRateTable[FieldRateName]);
}

// Reverse search of the table used by the function above. If several names share a field rate, the
// lowest one is returned; -1 means no name has it.
int FormatHlp_ConvertFormatFieldrateToEnumFieldRateName(_FORMAT_FIELDRATE FieldRate)
{
    for (int Name = 0; Name < FORMATS_RATE_COUNT; ++Name)
        if (FormatsFieldRateTable[Name] == FieldRate)
            return Name;
    return -1;
}

// Pure arithmetic, without asking whether the slot is saved: 68 gives 0, 83 gives 15, and 84 gives
// -1.
int FormatHlp_ConvertEnumOFormatNameToEnumOutputCustomFormatSlot(int FormatName)
{
    return FormatName >= CustomNameFirst && FormatName < CustomNameFirst + CustomSlotCount
               ? FormatName - CustomNameFirst
               : -1;
}

// This and the next four functions differ only in the table position they pass to Convert. Those
// numbers must follow the order of FormatsConversions, since a reordered table would still compile
// and return results of the wrong kind.
int FormatHlp_ConvertQtFormatUtilFormatTypeToEnumFormatKind(_FORMAT_TYPE Type)
{
    return Convert(0, Type);
}

int FormatHlp_ConvertQtFormatUtilFormatStandardToEnumFormatStd(_FORMAT_STANDARD Standard)
{
    return Convert(1, Standard);
}

int FormatHlp_ConvertQtFormatUtilScanTypeToEnumScanType(_FORMAT_SCAN_TYPE ScanType)
{
    return Convert(2, ScanType);
}

int FormatHlp_ConvertQtFormatUtilAspRatioToEnumAspectRatio(_FORMAT_ASP_RATIO Ratio)
{
    return Convert(3, Ratio);
}

int FormatHlp_ConvertFormatValidityStatusToEnumOutputFormatFramelockStatus(T_FORMAT_VALIDITY_STATUS Status)
{
    return Convert(4, Status);
}

// The bounds here and in the input version equal the sizes of their tables; an unknown plug type
// answers false.
bool FormatHlp_OutputPlugTypeUseCeaFormat(int PlugType)
{
    return PlugType >= 0 && PlugType < 6 && FormatsOutputPlugUsesCea[PlugType];
}

bool FormatHlp_InputPlugTypeUseCeaFormat(int PlugType)
{
    return PlugType >= 0 && PlugType < 7 && FormatsInputPlugUsesCea[PlugType];
}

// Called for every output and input on each evaluation: the trace texts are
// made on the error path only.
void FormatHlp_GetGroupOutputLayout(int GroupMode, int &Count, int &Columns, int &Rows)
{
    // On an unknown mode the outputs are still set, to a single 1 x 1 layout, so callers can go on
    // after the trace.
    if (!LayoutEntry(FormatsGroupLayouts, 8, GroupMode, Count, Columns, Rows))
        QvTracesLevelError(HELPERS_LOCATION + "Unknow group mode : " + QString::number(GroupMode), 0);
}

void FormatHlp_GetGroupInputLayout(int GroupMode, int &Count, int &Columns, int &Rows)
{
    if (!LayoutEntry(FormatsGroupLayouts, 8, GroupMode, Count, Columns, Rows))
        QvTracesLevelError(HELPERS_LOCATION + "Unknow input mode : " + QString::number(GroupMode), 0);
}

void FormatHlp_GetDPBoxOutputLayout(int DpBoxMode, int &Count, int &Columns, int &Rows)
{
    if (!LayoutEntry(FormatsDpboxLayouts, 4, DpBoxMode, Count, Columns, Rows))
        QvTracesLevelError(HELPERS_LOCATION + "Unknow DpBox mode mode : " + QString::number(DpBoxMode), 0);
}

void FormatHlp_GetAuxLayout(int Capability, int &Count)
{
    if (Capability >= 1 && Capability <= 8)
    {
        // Capabilities count from 1, the table from 0. Unlike the layout functions above, an
        // invalid value gives a count of 0, not 1.
        Count = FormatsAuxLayouts[Capability - 1];
        return;
    }
    Count = 0;
    QvTracesLevelError(HELPERS_LOCATION + "Invalid Capability for Aux", 0);
}

// The processing clock is divided by the pixel load of Count pictures, scaled by the total width
// and by the ratio of the format's rate to RefRate, and reduced by a fixed line cost. RefRate must
// use the unit of VERTICAL_FREQ, mHz.
qint64 FormatHlp_CalculateFormatBudget(_FORMAT_PARAMETERS const &Format, int RefRate, int Count, int Columns)
{
    quint64 const Factor = Format.SCAN_TYPE == FORMAT_SCAN_TYPE_PROGRESSIVE ? 1 : 2;
    // A scan type other than progressive doubles the load: two such pictures at 148500000 Hz give
    // 594000000.
    quint64 const D = Factor * quint64(qint64(Count)) * Format.PIXEL_CLK;
    // Both values end up as divisors below. Returning only the negative line cost means that no
    // budget is available.
    if (D == 0 || RefRate == 0)
        return -FORMATS_PROCESSING_LINE_COST;
    // Multiplied as unsigned, where overflow wraps in a defined way, and only then read as signed.
    qint32 const Width = qint32(quint32(Format.TOTAL_PIXELS_PER_LINE) * quint32(Columns));
    double const X =
        (FORMATS_PROCESSING_CLOCK / double(D)) * double(Width) * (double(Format.VERTICAL_FREQ) / double(RefRate));
    // Truncated through 64 bits, its low 32 bits taken as signed; |x| at or
    // above 2^63 counts as not finite.
    if (!std::isfinite(X) || std::fabs(X) >= 9223372036854775808.0)
        return -FORMATS_PROCESSING_LINE_COST;
    // For example, 4294967301.7 is truncated to 4294967301, which is 2^32 + 5, and its low 32 bits
    // give 5 before the line cost is subtracted.
    return qint64(qint32(quint32(quint64(qint64(X))))) - FORMATS_PROCESSING_LINE_COST;
}

int FormatHlp_CalculateFormatCapacity(_FORMAT_PARAMETERS const &Format, int RefRate, int Count, int Columns)
{
    qint64 const Budget = FormatHlp_CalculateFormatBudget(Format, RefRate, Count, Columns);
    qint64 const Line = qint64(Format.H_ACTIVE_PIXEL_PER_LINE) * Columns;
    // Units needed to fit the active line into the budget. A budget of zero or less adds no demand
    // here, which leaves the width limit to decide; the test also keeps CeilDiv's divisor
    // positive.
    qint64 const ByBudget = Budget > 0 ? CeilDiv(Line, Budget) : 0;
    qint64 const ByWidth = qint64(std::ceil(float(Line) * (1.0f / float(FORMATS_UNIT_MAX_WIDTH))));
    return int(ByBudget > ByWidth ? ByBudget : ByWidth);
}

bool FormatHlp_VerifyFormatCapacityToPass(_FORMAT_PARAMETERS const &Format, unsigned int MaxUnits, int RefRate,
                                          int Count, int Columns)
{
    // The cast makes a negative capacity compare as a very large number of units.
    return static_cast<unsigned int>(FormatHlp_CalculateFormatCapacity(Format, RefRate, Count, Columns)) <= MaxUnits;
}

unsigned int FormatHlp_GetOutputCapability(quint64 PixelClock, quint32 Width)
{
    // Adding 1 for a remainder gives the ceiling without first adding to the clock, so values near
    // the top of the range cannot overflow. An exact multiple of the limit needs no extra unit.
    quint64 const ByClock =
        PixelClock / FORMATS_UNIT_MAX_PIXEL_CLOCK + (PixelClock % FORMATS_UNIT_MAX_PIXEL_CLOCK != 0 ? 1 : 0);
    quint32 const ByWidth = Width / FORMATS_UNIT_MAX_WIDTH + (Width % FORMATS_UNIT_MAX_WIDTH != 0 ? 1 : 0);
    // Both limits must hold, so the larger count wins; the result is 0 only when clock and width
    // are both 0.
    return ByClock > ByWidth ? static_cast<unsigned int>(ByClock) : ByWidth;
}
