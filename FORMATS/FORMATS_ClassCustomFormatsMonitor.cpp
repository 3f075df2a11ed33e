/*
 * Drives the custom format editing area and the custom format slots through command variables,
 * whose value signals are handled on the event loop. A check computes a timing from the edited
 * fields and publishes totals, clocks, base name and a result. Loading fills the fields from a
 * template, a slot or an EDID and marks them modified, so that a new check is needed before
 * saving. Saving copies a checked and valid timing into a slot. From the slots two further outputs
 * are derived: the capability at the current internal rate and the validity for EDID editing.
 */
#include "FORMATS/FORMATS_ClassCustomFormatsMonitor.h"

#include "FORMATS/FORMATS_Helpers.h"

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cvt.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"

#include <array>

#define MONITOR_LOCATION TRACE_LOCATION("FORMATS/FORMATS_ClassCustomFormatsMonitor")

namespace
{
// ENUM_FORMAT_CHECK_STATUS
constexpr int CheckNeverChecked = 0;
constexpr int CheckComputing = 1;
constexpr int CheckChecked = 2;
constexpr int CheckModified = 3;
// ENUM_FORMAT_CUSTOM_STATUS
constexpr unsigned int ResultInvalid = 0;
constexpr unsigned int ResultValid = 1;
constexpr unsigned int ResultPixelTooHigh = 2;
constexpr unsigned int ResultPixelTooLow = 3;
// ENUM_FORMAT_CUSTOM_MODE
constexpr int ModeCvt = 0;
constexpr int ModeFull = 1;

// Inclusive limits in Hz: 10 MHz and 600 MHz themselves pass, 9,999,999 Hz is too low and
// 600,000,001 Hz too high.
constexpr quint64 MinPixelClock = 10000000;
constexpr quint64 MaxPixelClock = 600000000;
constexpr int CapabilityTooHigh = 3; // processing units from which a timing is refused
constexpr int EdidMaxActive = 4095; // largest active size of a detailed timing descriptor

QStringList const &Internal()
{
    return VAR_EVT_SRC_INTERNAL;
}

// The default index 0 serves the editing-area variables, which are read as single values; slot
// variables need the slot number.
int GetSigned(CLASS_VARS_SIGNED<int> *Var, int Index = 0)
{
    return Var->LinearGetVarSignedValue(Internal(), Index);
}

unsigned int GetUnsigned(CLASS_VARS_UNSIGNED<unsigned int> *Var, int Index = 0)
{
    return Var->LinearGetVarUnsignedValue(Internal(), Index);
}

bool GetBool(CLASS_VARS_BOOL *Var, int Index = 0)
{
    return Var->LinearGetBoolValue(Internal(), Index);
}

void SetSigned(CLASS_VARS_SIGNED<int> *Var, int Value, int Index = 0)
{
    Var->LinearSetVarSigned(Internal(), Value, Index);
}

// The 32-bit clock status never holds a wrapped value.
void SetClockStatus(quint64 Clock)
{
    // Saturates instead of truncating: 5,000,000,000 Hz would wrap to 705,032,704 and look like a
    // plausible clock, so 4,294,967,295 is published.
    xCUSTOM_COMP_PIXEL_FREQ_STATUS_Desc->LinearSetVarUnsigned(
        Internal(), Clock > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned int>(Clock), 0);
}

// Slot variable and the editing-area variable it is saved from, in save order.
struct SLOT_COPY
{
    CLASS_VARS *Slot;
    CLASS_VARS *Area;
};

// The base name, totals and capability come from status variables that the check computed, the
// rest from fields that can be edited. The pixel clock and line frequency are not stored in the
// slot. SlotVariables is built from this table, so adding a pair means raising both array sizes
// and the position of the set flag.
std::array<SLOT_COPY, 18> SlotCopies()
{
    return {{
        {xCUSTOM_FORMAT_BASENAME_Desc, xCUSTOM_COMP_BASENAME_STATUS_Desc},
        {xCUSTOM_FORMAT_USERNAME_Desc, xCUSTOM_COMP_USERNAME_Desc},
        {xCUSTOM_FORMAT_GENE_MODE_Desc, xCUSTOM_COMP_GENE_MODE_Desc},
        {xCUSTOM_FORMAT_REDUCED_BLK_Desc, xCUSTOM_COMP_CVT_REDUCED_BLK_Desc},
        {xCUSTOM_FORMAT_HSYNC_Desc, xCUSTOM_COMP_FULL_HSYNC_Desc},
        {xCUSTOM_FORMAT_HSYNC_POL_Desc, xCUSTOM_COMP_FULL_HSYNC_POL_Desc},
        {xCUSTOM_FORMAT_HBACKPORCH_Desc, xCUSTOM_COMP_FULL_HBACKPORCH_Desc},
        {xCUSTOM_FORMAT_HFRONTPORCH_Desc, xCUSTOM_COMP_FULL_HFRONTPORCH_Desc},
        {xCUSTOM_FORMAT_HUTIL_Desc, xCUSTOM_COMP_FULL_CVT_HUTIL_Desc},
        {xCUSTOM_FORMAT_HTOTAL_Desc, xCUSTOM_COMP_HTOTAL_STATUS_Desc},
        {xCUSTOM_FORMAT_VSYNC_Desc, xCUSTOM_COMP_FULL_VSYNC_Desc},
        {xCUSTOM_FORMAT_VSYNC_POL_Desc, xCUSTOM_COMP_FULL_VSYNC_POL_Desc},
        {xCUSTOM_FORMAT_VBACKPORCH_Desc, xCUSTOM_COMP_FULL_VBACKPORCH_Desc},
        {xCUSTOM_FORMAT_VFRONTPORCH_Desc, xCUSTOM_COMP_FULL_VFRONTPORCH_Desc},
        {xCUSTOM_FORMAT_VUTIL_Desc, xCUSTOM_COMP_FULL_CVT_VUTIL_Desc},
        {xCUSTOM_FORMAT_VTOTAL_Desc, xCUSTOM_COMP_VTOTAL_STATUS_Desc},
        {xCUSTOM_FORMAT_RATE_Desc, xCUSTOM_COMP_FULL_CVT_RATE_Desc},
        {xCUSTOM_FORMAT_CAPABILITY_STATUS_Desc, xCUSTOM_COMP_CAPABILITY_STATUS_Desc},
    }};
}

// The 19 slot variables in reset order: the saved values, then the set flag.
std::array<CLASS_VARS *, 19> SlotVariables()
{
    std::array<CLASS_VARS *, 19> Vars{};
    std::array<SLOT_COPY, 18> const Copies = SlotCopies();
    for (size_t i = 0; i < Copies.size(); ++i)
        Vars[i] = Copies[i].Slot;
    // Position 18 follows the 18 copied variables and must move if the table grows.
    Vars[18] = xCUSTOM_FORMAT_WAS_SETTED_Desc;
    return Vars;
}

// Calls Apply with the index {input, plug, Slot} of every input and plug of
// the per-input validity, inputs outer.
template <typename F> void ForEachInputPlug(int Slot, F const &Apply)
{
    CLASS_VARS_BOOL *Var = xEDID_IN_EDIT_PREF_FORMAT_FROM_CUSTOM_VALIDITY_Desc;
    QList<int> const Inputs = Var->GetDimInList(DIM_INPUT_Desc);
    QList<int> const Plugs = Var->GetDimInList(DIM_INPUT_PLUG_Desc);
    for (int Input : Inputs)
        for (int Plug : Plugs)
            Apply(std::vector<int>{Input, Plug, Slot});
}

// The rate a capability is computed at: the internal rate when its normalised
// rate is above the format's, else the format's own.
unsigned int CapabilityRate(unsigned int InternalRate, unsigned int FormatRate)
{
    // The comparison uses rounded, normalised rates, but the rate returned is the untouched one.
    // On a tie the format's own rate is kept.
    return FormatGetRoundedNormalizedRate(InternalRate) > FormatGetRoundedNormalizedRate(FormatRate) ? InternalRate
                                                                                                     : FormatRate;
}

template <typename HANDLER> void Connect(CLASS_CUSTOMFORMATS_MONITOR *Monitor, CLASS_VARS *Var, HANDLER Handler)
{
    // Queued, so a handler runs from the event loop after the write that triggered it has
    // returned, not inside that write. Requests emitted from one thread are handled in the order
    // they were made, so a check followed by a save finishes before the save is looked at.
    QObject::connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, Monitor, Handler, Qt::QueuedConnection);
}
} // namespace

// The catalogue variables must exist before this object is created, because their pointers are
// used here both for the connections and for the first validity update.
CLASS_CUSTOMFORMATS_MONITOR::CLASS_CUSTOMFORMATS_MONITOR(QObject *Parent) : QObject(Parent)
{
    typedef CLASS_CUSTOMFORMATS_MONITOR M;
    Connect(this, xCUSTOM_COMP_CHECK_REQUEST_Desc, &M::CustomFormatRequest);
    Connect(this, xCUSTOM_COMP_RESET_Desc, &M::CustomFormatReset);
    Connect(this, xCUSTOM_COMP_SAVE_FORMAT_Desc, &M::CustomFormatSave);
    Connect(this, xCUSTOM_FORMAT_DELETE_Desc, &M::CustomFormatDelete);
    Connect(this, xCUSTOM_FORMAT_DELETE_ALL_Desc, &M::CustomFormatDeleteAll);
    Connect(this, xCUSTOM_COMP_LOAD_FROM_TEMPLATE_Desc, &M::CustomFormatLoadFromTemplate);
    Connect(this, xCUSTOM_COMP_LOAD_FROM_CUSTOM_Desc, &M::CustomFormatLoadFromCustom);
    Connect(this, xCUSTOM_COMP_LOAD_FROM_EDID_LIB_Desc, &M::CustomFormatLoadFromEdid);
    Connect(this, xINT_FRM_RATE_STATUS_RATE_Desc, &M::SLOT_CustomFormatCapabilityUpdate);
    // The slots were recalled from the memory bank: publish their EDID-edit validity.
    for (int Slot : xCUSTOM_FORMAT_WAS_SETTED_Desc->GetDimInList(DIM_CUSTOM_FORMAT_SLOT_Desc))
        UpdateCustomValidityForEdid(Slot);
}

CLASS_CUSTOMFORMATS_MONITOR::~CLASS_CUSTOMFORMATS_MONITOR() = default;

// Computes the timing of the edited fields in one of two modes. Full mode takes sync and porches
// as entered and derives totals and clocks from them. CVT mode generates the whole timing from
// size, rate and blanking choice and writes it back over the fields. Both then share the
// capability test and the closing status change.
void CLASS_CUSTOMFORMATS_MONITOR::CustomFormatRequest(CLASS_VARS *, QStringList const &, unsigned int,
                                                      QVariant const &Value)
{
    // Only a true value is a command; writing the variable back to false must not start another
    // check.
    if (!Value.toBool())
        return;
    // Stays at COMPUTING while the fields and results below are in flux, which also keeps a save
    // from being accepted.
    SetSigned(xCUSTOM_COMP_CHECK_STATUS_Desc, CheckComputing);
    unsigned int Result = ResultInvalid;
    _FORMAT_PARAMETERS Format;
    int const Mode = GetSigned(xCUSTOM_COMP_GENE_MODE_Desc);
    if (Mode == ModeFull)
    {
        // Full mode handles progressive timings, so the whole height goes into the odd line count.
        Format.H_ACTIVE_PIXEL_PER_LINE = quint16(GetSigned(xCUSTOM_COMP_FULL_CVT_HUTIL_Desc));
        Format.V_ACTIVE_LINES_ODD = quint16(GetSigned(xCUSTOM_COMP_FULL_CVT_VUTIL_Desc));
        Format.VERTICAL_FREQ = GetUnsigned(xCUSTOM_COMP_FULL_CVT_RATE_Desc);
        Format.SCAN_TYPE = FORMAT_SCAN_TYPE_PROGRESSIVE;
        FormatComputeFullCustomProcess(&Format, &Result);
    }
    else if (Mode == ModeCvt)
    {
        T_CVT_CONFIG_DATA Config;
        Config.H_ACTIVE = quint16(GetSigned(xCUSTOM_COMP_FULL_CVT_HUTIL_Desc));
        Config.V_ACTIVE = quint16(GetSigned(xCUSTOM_COMP_FULL_CVT_VUTIL_Desc));
        Config.RATE = GetUnsigned(xCUSTOM_COMP_FULL_CVT_RATE_Desc);
        Config.MARGIN = 0;
        Config.REDUCED_BLK =
            GetBool(xCUSTOM_COMP_CVT_REDUCED_BLK_Desc) ? CVT_BLANKING_REDUCED_V1 : CVT_BLANKING_STANDARD;
        Config.INTERLACED = 0;
        Config.EXACT_RATE = 1;
        Config.RB_H_BLANK = 80;
        // The order matters: the generator first fills Format and the result, then the publishing
        // step copies Format into the editing fields. Porches and sync widths entered earlier are
        // replaced by the generated ones.
        FormatCustomBlankingExpanding(&Config, &Format, &Result);
        FormatComputeCVTProcess(&Format);
    }
    else
    {
        // Outside the variable's range: no timing was computed, the check ends invalid.
        QvTracesLevelError(MONITOR_LOCATION + "Unrecognized custom format value: " + QString::number(Mode), 0);
        SetSigned(xCUSTOM_COMP_CHECK_RESULT_Desc, int(ResultInvalid));
        if (GetSigned(xCUSTOM_COMP_CHECK_STATUS_Desc) == CheckComputing)
            SetSigned(xCUSTOM_COMP_CHECK_STATUS_Desc, CheckChecked);
        return;
    }
    // The capability is judged at the higher of the two rates, so a format slower than the
    // internal rate is rated for what it would cost at the internal rate.
    unsigned int const Rate = CapabilityRate(GetUnsigned(xINT_FRM_RATE_STATUS_RATE_Desc), Format.VERTICAL_FREQ);
    int const Capability = FormatHlp_CalculateFormatCapacity(Format, int(Rate), 1, 1);
    SetSigned(xCUSTOM_COMP_CAPABILITY_STATUS_Desc, Capability);
    // Overrides whatever the timing test found: a timing with a valid clock but capability 3 ends
    // as too high, and so does one that was invalid or too low.
    if (Capability >= CapabilityTooHigh)
        Result = ResultPixelTooHigh;
    SetSigned(xCUSTOM_COMP_CHECK_RESULT_Desc, int(Result));
    // The result is written before the status, so a reader that sees CHECKED finds the matching
    // result. If the status has moved on meanwhile, for example to MODIFIED, that newer state is
    // kept.
    if (GetSigned(xCUSTOM_COMP_CHECK_STATUS_Desc) == CheckComputing)
        SetSigned(xCUSTOM_COMP_CHECK_STATUS_Desc, CheckChecked);
}

void CLASS_CUSTOMFORMATS_MONITOR::CustomFormatReset(CLASS_VARS *, QStringList const &, unsigned int,
                                                    QVariant const &Value)
{
    if (!Value.toBool())
        return;
    // Only the computed outputs are reset; the entered size, rate, porches and sync stay as they
    // are.
    for (CLASS_VARS *Var : {static_cast<CLASS_VARS *>(xCUSTOM_COMP_HTOTAL_STATUS_Desc),
                            static_cast<CLASS_VARS *>(xCUSTOM_COMP_VTOTAL_STATUS_Desc),
                            static_cast<CLASS_VARS *>(xCUSTOM_COMP_PIXEL_FREQ_STATUS_Desc),
                            static_cast<CLASS_VARS *>(xCUSTOM_COMP_LINE_FREQ_STATUS_Desc),
                            static_cast<CLASS_VARS *>(xCUSTOM_COMP_BASENAME_STATUS_Desc),
                            static_cast<CLASS_VARS *>(xCUSTOM_COMP_CHECK_RESULT_Desc),
                            static_cast<CLASS_VARS *>(xCUSTOM_COMP_CAPABILITY_STATUS_Desc)})
        Var->ResetVar(Internal());
    // Closes the reset and blocks saving until a new check has run, since a save needs CHECKED.
    SetSigned(xCUSTOM_COMP_CHECK_STATUS_Desc, CheckNeverChecked);
}

void CLASS_CUSTOMFORMATS_MONITOR::CustomFormatSave(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                   QVariant const &Value)
{
    if (!Value.toBool())
        return;
    int const Slot = LinearIndex;
    // Both conditions are needed: the result alone could belong to a timing that has been modified
    // since. When they are not met the slot keeps its former content.
    if (GetSigned(xCUSTOM_COMP_CHECK_STATUS_Desc) == CheckChecked &&
        GetSigned(xCUSTOM_COMP_CHECK_RESULT_Desc) == int(ResultValid))
    {
        // Lowered before the copy and raised after it, so the slot does not count as set while it
        // holds a mix of old and new values.
        xCUSTOM_FORMAT_WAS_SETTED_Desc->LinearSetBool(Internal(), false, Slot);
        // Generic values are copied from index 0 of the editing area to the slot, which works for
        // text, flags and numbers alike but needs each pair to have compatible types.
        for (SLOT_COPY const &Copy : SlotCopies())
            Copy.Slot->LinearSet(Internal(), Copy.Area->LinearGetValue(Internal(), 0, QString()), Slot);
        xCUSTOM_FORMAT_WAS_SETTED_Desc->LinearSetBool(Internal(), true, Slot);
        // Needs the set flag and the new size in place, as it reads both from the slot.
        UpdateCustomValidityForEdid(Slot);
    }
    // Runs after a refused save too. It goes through all set slots and replaces the capability
    // just copied with one computed at the current internal rate.
    UpdateCustomFormatCapability(GetUnsigned(xINT_FRM_RATE_STATUS_RATE_Desc));
}

void CLASS_CUSTOMFORMATS_MONITOR::CustomFormatDelete(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                     QVariant const &Value)
{
    if (!Value.toBool())
        return;
    int const Slot = LinearIndex;
    // Resets just this slot's element in the 19 variables, so other slots keep their formats.
    for (CLASS_VARS *Var : SlotVariables())
        Var->ResetIndex(Internal(), {Slot});
    // These validities are derived from the slot and have to be cleared with it, otherwise an
    // emptied slot would still be offered for EDID editing.
    xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_CUSTOM_VALIDITY_Desc->ResetIndex(Internal(), {Slot});
    ForEachInputPlug(Slot, [](std::vector<int> const &Index) {
        xEDID_IN_EDIT_PREF_FORMAT_FROM_CUSTOM_VALIDITY_Desc->ResetIndex(Internal(), Index);
    });
}

void CLASS_CUSTOMFORMATS_MONITOR::CustomFormatDeleteAll(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    // Resets whole variables instead of single elements, which covers every slot, and below every
    // input and plug, without loops.
    for (CLASS_VARS *Var : SlotVariables())
        Var->ResetVar(Internal());
    xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_CUSTOM_VALIDITY_Desc->ResetVar(Internal());
    xEDID_IN_EDIT_PREF_FORMAT_FROM_CUSTOM_VALIDITY_Desc->ResetVar(Internal());
}

void CLASS_CUSTOMFORMATS_MONITOR::CustomFormatLoadFromTemplate(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                               QVariant const &Value)
{
    if (!Value.toBool())
        return;
    bool Valid = false;
    _FORMAT_PARAMETERS const Format = FormatHlp_GetTemplateFormatParameters(LinearIndex, &Valid);
    // Returns before Load, so after an unknown template the editing area and its check status stay
    // as they were.
    if (!Valid)
    {
        QvTracesLevelError(MONITOR_LOCATION + "Format template unknow, template :" + QString::number(LinearIndex) +
                               " Will use default format",
                           0);
        return;
    }
    Load(Format);
}

void CLASS_CUSTOMFORMATS_MONITOR::CustomFormatLoadFromCustom(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                             QVariant const &Value)
{
    if (!Value.toBool())
        return;
    bool Valid = false;
    _FORMAT_PARAMETERS const Format = FormatHlp_GetCustomFormatParameters(LinearIndex, &Valid);
    // A slot without a valid format is ignored silently and the editing area is left unchanged.
    if (Valid)
        Load(Format);
}

void CLASS_CUSTOMFORMATS_MONITOR::CustomFormatLoadFromEdid(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                           QVariant const &Value)
{
    if (!Value.toBool())
        return;
    bool Valid = false;
    _FORMAT_PARAMETERS const Format = FormatHlp_GetEdidFormatParameters(LinearIndex, &Valid);
    // As with the slots, nothing is loaded and nothing is traced when the EDID gives no valid
    // format.
    if (Valid)
        Load(Format);
}

void CLASS_CUSTOMFORMATS_MONITOR::SLOT_CustomFormatCapabilityUpdate(CLASS_VARS *, QStringList const &, int,
                                                                    QVariant const &Value)
{
    // Uses the rate carried by the signal rather than reading the variable again. A value that
    // cannot be converted gives 0, and the formats' own rates then decide unless they normalise
    // lower.
    UpdateCustomFormatCapability(Value.toUInt());
}

void CLASS_CUSTOMFORMATS_MONITOR::Load(_FORMAT_PARAMETERS const &Format)
{
    // Publishes the timing as it is, without testing its size or clock; that is left to the next
    // check.
    FormatComputeCVTProcess(&Format);
    // A loaded timing is edited as a full custom timing; the mode refuses the internal source.
    xCUSTOM_COMP_GENE_MODE_Desc->LinearSetVarSigned(VAR_EVT_SRC_EXTERN, ModeFull, 0);
    // Written last, after the fields. MODIFIED is not CHECKED, so a loaded timing cannot be saved
    // until it has been checked.
    SetSigned(xCUSTOM_COMP_CHECK_STATUS_Desc, CheckModified);
}

void CLASS_CUSTOMFORMATS_MONITOR::UpdateCustomValidityForEdid(int Slot)
{
    // A slot qualifies when it is set and both sizes fit a detailed timing descriptor: 4095 wide
    // passes, 4096 does not. An unset slot gives false whatever sizes it holds.
    bool const Valid = GetBool(xCUSTOM_FORMAT_WAS_SETTED_Desc, Slot) &&
                       GetSigned(xCUSTOM_FORMAT_HUTIL_Desc, Slot) <= EdidMaxActive &&
                       GetSigned(xCUSTOM_FORMAT_VUTIL_Desc, Slot) <= EdidMaxActive;
    xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_CUSTOM_VALIDITY_Desc->SetBool(Internal(), Valid, {Slot});
    // The answer depends on the slot alone, so the same value is written for every input and plug.
    ForEachInputPlug(Slot, [Valid](std::vector<int> const &Index) {
        xEDID_IN_EDIT_PREF_FORMAT_FROM_CUSTOM_VALIDITY_Desc->SetBool(Internal(), Valid, Index);
    });
}

void CLASS_CUSTOMFORMATS_MONITOR::UpdateCustomFormatCapability(unsigned int InternalRate)
{
    for (int Slot : xCUSTOM_FORMAT_WAS_SETTED_Desc->GetDimInList(DIM_CUSTOM_FORMAT_SLOT_Desc))
    {
        // Unset slots are skipped and keep the capability they have.
        if (!GetBool(xCUSTOM_FORMAT_WAS_SETTED_Desc, Slot))
            continue;
        bool Valid = false;
        _FORMAT_PARAMETERS const Format = FormatHlp_GetCustomFormatParameters(Slot, &Valid);
        if (!Valid)
        {
            QvTracesLevelError(
                MONITOR_LOCATION + "Failed to get valid custom format for index " + QString::number(Slot), 0);
            // One unreadable slot is traced and skipped, so the slots after it are still updated.
            continue;
        }
        // Chosen for each slot, because the comparison depends on the slot's own rate: one slot
        // may be rated at the internal rate and another at its own.
        unsigned int const Rate = CapabilityRate(InternalRate, Format.VERTICAL_FREQ);
        SetSigned(xCUSTOM_FORMAT_CAPABILITY_STATUS_Desc, FormatHlp_CalculateFormatCapacity(Format, int(Rate), 1, 1),
                  Slot);
    }
}

// Copies a finished timing into the editing fields and status variables. It serves both the CVT
// check and the loads, and it does not touch the check status, the result or the mode, which
// remain the caller's task.
void CLASS_CUSTOMFORMATS_MONITOR::FormatComputeCVTProcess(_FORMAT_PARAMETERS const *Format)
{
    _FORMAT_PARAMETERS const &F = *Format;
    QStringList const &S = Internal();
    SetSigned(xCUSTOM_COMP_FULL_HSYNC_Desc, F.H_SYNC);
    xCUSTOM_COMP_FULL_HSYNC_POL_Desc->LinearSetBool(S, F.H_SYNC_POL != 0, 0);
    // The format holds no back porch, so it is what remains of the total. For 1920x1080 with 2200
    // pixels per line, sync 44 and front porch 88: 2200 - 1920 - 44 - 88 = 148.
    SetSigned(xCUSTOM_COMP_FULL_HBACKPORCH_Desc,
              int(F.TOTAL_PIXELS_PER_LINE) - F.H_ACTIVE_PIXEL_PER_LINE - F.H_SYNC - F.H_FRONT_PORCH);
    SetSigned(xCUSTOM_COMP_FULL_HFRONTPORCH_Desc, F.H_FRONT_PORCH);
    SetSigned(xCUSTOM_COMP_FULL_CVT_HUTIL_Desc, F.H_ACTIVE_PIXEL_PER_LINE);
    SetSigned(xCUSTOM_COMP_HTOTAL_STATUS_Desc, F.TOTAL_PIXELS_PER_LINE);
    SetSigned(xCUSTOM_COMP_FULL_VSYNC_Desc, F.V_SYNC);
    xCUSTOM_COMP_FULL_VSYNC_POL_Desc->LinearSetBool(S, F.V_SYNC_POL != 0, 0);
    // The same remainder for the lines: 1125 - 4 - 5 - 1080 = 36 for a front porch of 4 and a sync
    // of 5.
    SetSigned(xCUSTOM_COMP_FULL_VBACKPORCH_Desc,
              int(F.TOTAL_LINES) - F.V_FRONT_PORCH_ODD - F.V_SYNC - F.V_ACTIVE_LINES_ODD);
    SetSigned(xCUSTOM_COMP_FULL_VFRONTPORCH_Desc, F.V_FRONT_PORCH_ODD);
    // The full height is the sum of both line counts: 540 odd and 540 even lines give 1080.
    SetSigned(xCUSTOM_COMP_FULL_CVT_VUTIL_Desc, int(F.V_ACTIVE_LINES_ODD) + F.V_ACTIVE_LINES_EVEN);
    SetSigned(xCUSTOM_COMP_VTOTAL_STATUS_Desc, F.TOTAL_LINES);
    xCUSTOM_COMP_FULL_CVT_RATE_Desc->LinearSetVarUnsigned(S, F.VERTICAL_FREQ, 0);
    SetClockStatus(F.PIXEL_CLK);
    xCUSTOM_COMP_LINE_FREQ_STATUS_Desc->LinearSetVarUnsigned(S, F.HORIZONTAL_FREQ, 0);
    xCUSTOM_COMP_BASENAME_STATUS_Desc->LinearSetString(S, FormatHlp_CreateBasename(F, true), 0);
}

// Expects the active size and the rate to be set in Format already, and adds totals, pixel clock
// and line frequency. The remaining parts are read straight from the editing fields, which are not
// rewritten.
void CLASS_CUSTOMFORMATS_MONITOR::FormatComputeFullCustomProcess(_FORMAT_PARAMETERS *Format, unsigned int *Result)
{
    // The total is sync + active + front porch + back porch, for example 44 + 1920 + 88 + 148 =
    // 2200.
    int const HTotal = GetSigned(xCUSTOM_COMP_FULL_HSYNC_Desc) + GetSigned(xCUSTOM_COMP_FULL_CVT_HUTIL_Desc) +
                       GetSigned(xCUSTOM_COMP_FULL_HFRONTPORCH_Desc) + GetSigned(xCUSTOM_COMP_FULL_HBACKPORCH_Desc);
    SetSigned(xCUSTOM_COMP_HTOTAL_STATUS_Desc, HTotal);
    Format->TOTAL_PIXELS_PER_LINE = quint16(HTotal);
    int const VTotal = GetSigned(xCUSTOM_COMP_FULL_VSYNC_Desc) + GetSigned(xCUSTOM_COMP_FULL_CVT_VUTIL_Desc) +
                       GetSigned(xCUSTOM_COMP_FULL_VFRONTPORCH_Desc) + GetSigned(xCUSTOM_COMP_FULL_VBACKPORCH_Desc);
    SetSigned(xCUSTOM_COMP_VTOTAL_STATUS_Desc, VTotal);
    Format->TOTAL_LINES = quint16(VTotal);
    // 64-bit arithmetic: timings inside the editing limits reach about 8.7 GHz.
    quint64 const X = quint64(Format->TOTAL_LINES) * Format->VERTICAL_FREQ;
    quint64 const Pixels = Format->TOTAL_PIXELS_PER_LINE;
    // The rate is in thousandths of a hertz, so the product is divided by 1000, and the second
    // term keeps the remainder. For 2200 x 1125 at 59940, X is 67,432,500: 2200 x 67,432 =
    // 148,350,400 plus 2200 x 500 / 1000 = 1,100 gives 148,351,500 Hz.
    Format->PIXEL_CLK = Pixels * (X / 1000) + Pixels * (X % 1000) / 1000;
    SetClockStatus(Format->PIXEL_CLK);
    // Whole hertz only, the fraction is dropped: the 67,432.5 Hz of the same example are published
    // as 67,432.
    Format->HORIZONTAL_FREQ = quint32(X / 1000);
    xCUSTOM_COMP_LINE_FREQ_STATUS_Desc->LinearSetVarUnsigned(Internal(), Format->HORIZONTAL_FREQ, 0);
    *Result =
        ComputeCustomFormatErrors(1, Format->H_ACTIVE_PIXEL_PER_LINE, Format->V_ACTIVE_LINES_ODD, Format->PIXEL_CLK);
    // Comes last because the name is built from Format, which is complete only now.
    xCUSTOM_COMP_BASENAME_STATUS_Desc->LinearSetString(Internal(), FormatHlp_CreateBasename(*Format, true), 0);
}

void CLASS_CUSTOMFORMATS_MONITOR::FormatCustomBlankingExpanding(T_CVT_CONFIG_DATA const *Config,
                                                                _FORMAT_PARAMETERS *Format, unsigned int *Result)
{
    // Fills Format from the configuration; the test below then judges the generated size and
    // clock, not the entered ones.
    CVTGetFormatParameters(Config, Format);
    *Result =
        ComputeCustomFormatErrors(0, Format->H_ACTIVE_PIXEL_PER_LINE, Format->V_ACTIVE_LINES_ODD, Format->PIXEL_CLK);
}

// Tests in a fixed order and reports the first failure: width step and size limits, then too low,
// then too high. A timing with a bad size is therefore invalid whatever its clock.
unsigned int CLASS_CUSTOMFORMATS_MONITOR::ComputeCustomFormatErrors(unsigned char FullCustom, int Width, int Height,
                                                                    quint64 PixelClock)
{
    // A CVT width must be a multiple of 8, a full custom width need not be: 1366 leaves 6 and
    // passes only with FullCustom set.
    bool const WidthStep = FullCustom != 0 || Width % 8 == 0;
    // The limits are those of the slot variables, so a size accepted here also fits the slot it
    // may be saved to.
    bool const InLimits = Width >= xCUSTOM_FORMAT_HUTIL_Desc->GetVarSignedMinValue() &&
                          Width <= xCUSTOM_FORMAT_HUTIL_Desc->GetVarSignedMaxValue() &&
                          Height >= xCUSTOM_FORMAT_VUTIL_Desc->GetVarSignedMinValue() &&
                          Height <= xCUSTOM_FORMAT_VUTIL_Desc->GetVarSignedMaxValue();
    if (!WidthStep || !InLimits)
        return ResultInvalid;
    if (PixelClock < MinPixelClock)
        return ResultPixelTooLow;
    if (PixelClock > MaxPixelClock)
        return ResultPixelTooHigh;
    return ResultValid;
}
