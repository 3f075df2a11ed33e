#ifndef FORMATS_FORMATMODECOMMON_H
#define FORMATS_FORMATMODECOMMON_H

// What the format modes of the outputs and of the monitoring outputs share:
// the variables and check rules of one side in one table, the one format
// check of both sides, the publication of a timing record into a
// format-parameter set, the copy of the pending choice into the command
// variables, the internal rate and the custom-slot refresh of the lists.
// Every access uses the source list ["INTERNAL"] and the main cache instance.

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"

#include <QBitArray>

#include <functional>
#include <vector>

class CLASS_VARS;
class CLASS_VARS_BOOL;
class CLASS_VARS_BOOL_ARRAY;
class CLASS_VARS_DIM;
class CLASS_VARS_ENUM;
class CLASS_VARS_INDEX;
template <typename T> class CLASS_VARS_SIGNED;
struct _FORMAT_PARAMETERS;

// ENUM_OUTPUT_FORMAT_MODE
constexpr int FORMAT_MODE_FRAMELOCK = 0;
constexpr int FORMAT_MODE_MASTER = 1;
// ENUM_OUTPUT_STATUS
constexpr int FORMAT_OUTPUT_DISABLE = 0;
constexpr int FORMAT_OUTPUT_USED = 2;
constexpr int FORMAT_OUTPUT_GROUPED = 3;
constexpr int FORMAT_OUTPUT_DUPLICATED = 4;
// ENUM_OUTPUT_CMD_VALIDITY
constexpr int FORMAT_CMD_VALID = 0;
constexpr int FORMAT_CMD_INVALID = 1;
// ENUM_OFORMAT_NAME reported when the default format replaces the commanded one
constexpr int FORMAT_NAME_DEFAULT = 14;
// ENUM_OFIELDRATE_NAME of the default format of the master modes (60 Hz)
constexpr int FORMAT_RATE_DEFAULT = 9;
// ENUM_OUTPUT_PLUG_MODE
constexpr int FORMAT_PLUG_MODE_GROUP = 0;
constexpr int FORMAT_PLUG_MODE_DPBOX = 1;
// Reason codes of the format checks
constexpr int FORMAT_CHECK_VALID = 0;
constexpr int FORMAT_CHECK_CLOCK_LOW = 1;
constexpr int FORMAT_CHECK_CLOCK_HIGH = 2;
constexpr int FORMAT_CHECK_RATE_LOW = 3;
constexpr int FORMAT_CHECK_RATE_HIGH = 4;
constexpr int FORMAT_CHECK_WIDTH_LOW = 7;
constexpr int FORMAT_CHECK_WIDTH_HIGH = 8;
constexpr int FORMAT_CHECK_LINES_HIGH = 9;
constexpr int FORMAT_CHECK_CAPABILITY = 11;
constexpr int FORMAT_CHECK_NOT_ALLOWED = 12;

// Number of parameters of a format-parameter set, besides the generation
// variables and the update flag.
constexpr int FORMAT_PARAM_COUNT = 29;

// What the format checks of the two sides differ in; the rest of a check is
// one code for both.
struct T_FORMAT_CHECK_RULES
{
    quint16 Capabilities; // bit c set: capability c can show a format
    bool DisabledRefused; // a disabled output (global status) shows no format
    // The capacity test (width x columns against capability x UnitWidth, pixel
    // clock x count against capability x the unit clock) runs first on every
    // plug mode; otherwise it runs only on a DP box, after the plug-type rules.
    bool CapacityFirst;
    int UnitWidth; // pixels a line per capability unit
    quint64 MaxPixelClock; // 0: no limit beside the capacity
};

// The variables of one side; a member that the side does not have is null.
struct T_FORMAT_MODE_SIDE
{
    CLASS_VARS_INDEX const *Index; // one value per output
    CLASS_VARS_DIM const *Dim;
    CLASS_VARS_ENUM const *Outputs;
    CLASS_VARS_BOOL *Update;
    CLASS_VARS_BOOL *UpdateBusy;
    CLASS_VARS_BOOL *ConfigInProgress;
    CLASS_VARS_SIGNED<int> *Mode;
    CLASS_VARS_SIGNED<int> *MasterFormat;
    CLASS_VARS_SIGNED<int> *MasterRate;
    CLASS_VARS_SIGNED<int> *InternalFormat;
    CLASS_VARS_SIGNED<int> *CmdMode;
    CLASS_VARS_SIGNED<int> *CmdMasterFormat;
    CLASS_VARS_SIGNED<int> *CmdMasterRate;
    CLASS_VARS_SIGNED<int> *CmdInternalFormat;
    CLASS_VARS_SIGNED<int> *CmdValidity;
    CLASS_VARS_BOOL_ARRAY *MasterFormatValidity;
    CLASS_VARS_BOOL_ARRAY *MasterRateValidity;
    CLASS_VARS_BOOL_ARRAY *InternalFormatValidity;
    CLASS_VARS_SIGNED<int> *StatusFormat;
    CLASS_VARS_SIGNED<int> *PlugType; // indexed by output and plug
    CLASS_VARS_SIGNED<int> *Global;
    CLASS_VARS_SIGNED<int> *Capability;
    CLASS_VARS_SIGNED<int> *Group;
    CLASS_VARS_SIGNED<int> *PlugMode;
    CLASS_VARS_SIGNED<int> *DpBoxMode; // the DP-box mode a format is converted for
    CLASS_VARS_SIGNED<int> *GenMode;
    CLASS_VARS_SIGNED<int> *GenRef;
    CLASS_VARS *Params[FORMAT_PARAM_COUNT]; // in publication order
    CLASS_VARS_BOOL *ParamUpdate;
    T_FORMAT_CHECK_RULES Check;
};

// The two sides, built from the catalogue globals on first use.
T_FORMAT_MODE_SIDE const &FormatMode_OutputSide();
T_FORMAT_MODE_SIDE const &FormatMode_MonitoringSide();

// Reads at a linear index without the read hooks, and through them at an index.
int FormatMode_Get(CLASS_VARS_SIGNED<int> *Var, int Linear);
int FormatMode_GetHooked(CLASS_VARS_SIGNED<int> *Var, std::vector<int> const &Index);
QBitArray FormatMode_GetList(CLASS_VARS_BOOL_ARRAY *Var, int Linear);
void FormatMode_Set(CLASS_VARS_SIGNED<int> *Var, int Value, int Linear);
void FormatMode_SetBool(CLASS_VARS_BOOL *Var, bool Value, int Linear);
void FormatMode_SetList(CLASS_VARS_BOOL_ARRAY *Var, QBitArray const &Value, int Linear);

// The output number (first coordinate) of a linear index of the side.
int FormatMode_OutputOf(T_FORMAT_MODE_SIDE const &Side, int Linear);
// Plug type at plug 0 of the output of a linear index, without or through the read hooks.
int FormatMode_PlugType(T_FORMAT_MODE_SIDE const &Side, int Linear, bool Hooked);
// The internal frame rate, read once: in mHz, its nearest normalised rate and
// that rate's field-rate name (-1 for 75 and 85 Hz, which have none).
struct T_FORMAT_INTERNAL_RATE
{
    unsigned int Rate;
    _FORMAT_FIELDRATE Normalized;
    int Name;
};
T_FORMAT_INTERNAL_RATE FormatMode_InternalRate();

// The 30 writes of a format-parameter set: the 29 parameters, then the update flag true.
void FormatMode_WriteParameters(T_FORMAT_MODE_SIDE const &Side, _FORMAT_PARAMETERS const &Format, int Linear);
// The generation variables, the 29 parameters and the status format name of
// one output copied to another, then the update flag true at the target.
void FormatMode_CopyParameters(T_FORMAT_MODE_SIDE const &Side, int From, int To);
// Copies the pending mode and format into the command variables while the
// busy flag is set: the master format and rate, or the internal format.
void FormatMode_TakePending(T_FORMAT_MODE_SIDE const &Side, int Linear, bool Master);
// The update request of a mode: when the output's pending mode is Mode
// (FORMAT_MODE_MASTER or FORMAT_MODE_FRAMELOCK), takes the pending choice and
// returns true for the mode to apply it.
bool FormatMode_TakePendingOfMode(T_FORMAT_MODE_SIDE const &Side, int Linear, int Mode);
// Whether the output's command is Mode with the format name Format (the
// master format in the master mode, the internal format in framelock).
bool FormatMode_IsCommanded(T_FORMAT_MODE_SIDE const &Side, int Linear, int Mode, int Format);
// The master mode's refresh of one output: both its validity lists computed
// again, then its command applied again when the output is commanded in
// master mode and Apply holds (the mode's own condition, read after the mode).
template <typename MODE>
void FormatMode_RefreshMaster(MODE &Mode, T_FORMAT_MODE_SIDE const &Side, int Linear, bool Apply = true)
{
    Mode.UpdateMasterFormatListValidity(Linear);
    Mode.UpdateMasterRateListValidity(Linear);
    if (FormatMode_Get(Side.CmdMode, Linear) == FORMAT_MODE_MASTER && Apply)
        Mode.ApplyFormat(Linear);
}
// A custom format slot now holds a format (Set) or no longer does. On every
// output of the side that Handled accepts, the bit of the slot's format name
// in the mode's validity list (the master format list or the internal format
// list) becomes Set && Valid(output, format name), the other bits kept; an
// output commanded in Mode with that format is applied again. A slot without
// a format name is traced at Location (the caller's TRACE_LOCATION).
void FormatMode_CustomSlotChanged(T_FORMAT_MODE_SIDE const &Side, int Mode, int Slot, bool Set, QString const &Location,
                                  std::function<bool(int)> const &Handled, std::function<bool(int, int)> const &Valid,
                                  std::function<void(int)> const &Apply);
// The generation variables of a mode: the mode, and for framelock its VIR reference.
void FormatMode_SetGeneration(T_FORMAT_MODE_SIDE const &Side, int Linear, int Mode);
// The layout a check applies: the record as converted for a DP box, or the
// group layout of a group plug mode (the plug mode and group read through the
// read hooks). Handled is false for any other plug mode, with Working the
// record and the layout 1 x 1 x 1; the caller traces it.
struct T_FORMAT_LAYOUT
{
    _FORMAT_PARAMETERS Working;
    int PlugMode = FORMAT_PLUG_MODE_GROUP;
    int Count = 1;
    int Columns = 1;
    int Rows = 1;
    bool Handled = false;
};
T_FORMAT_LAYOUT FormatMode_Layout(T_FORMAT_MODE_SIDE const &Side, _FORMAT_PARAMETERS const &Format, int Linear);
// Reason code (FORMAT_CHECK_VALID: valid) of showing Format with its Layout
// on the output of a linear index with its plug type, by the side's rules.
int FormatMode_Check(T_FORMAT_MODE_SIDE const &Side, T_FORMAT_LAYOUT const &Layout, _FORMAT_PARAMETERS const &Format,
                     int Linear, int PlugType);
// What a screen output publishes of Format: the record converted for its DP
// box on the output alone, or the record as it is on its group; returns the
// number of outputs.
int FormatMode_ScreenLayout(T_FORMAT_MODE_SIDE const &Side, _FORMAT_PARAMETERS const &Format, int Linear,
                            _FORMAT_PARAMETERS &Published);
// Capacity of an output's capability (0: none; the caller reads it once for a
// whole list) for Format at Rate (mHz), with the group layout when the plug
// mode is a group.
bool FormatMode_CapacityPasses(_FORMAT_PARAMETERS const &Format, int Capability, int Group, int PlugMode, int Rate);

// Format kinds that the outputs generate (HDTV, UHDTV and computer).
bool FormatMode_KindAllowed(_FORMAT_PARAMETERS const &Format);
// Plug-type rules: SDI and SFP carry SMPTE formats and the projector rows
// only, which no other plug carries; SDVoE carries up to 4096 pixels a line.
bool FormatMode_PlugTypeAllowed(_FORMAT_PARAMETERS const &Format, int PlugType);
// Whether a DP box shows the format (it has a DP-box composite).
bool FormatMode_HasDpboxComposite(_FORMAT_PARAMETERS const &Format);
// The framelock frequency rule: a custom format, and any format that is not
// of the computer kind, runs within 10 mHz of the internal rate.
bool FormatMode_FrequencyMatches(_FORMAT_PARAMETERS const &Format, int Source, unsigned int Rate);

#endif
