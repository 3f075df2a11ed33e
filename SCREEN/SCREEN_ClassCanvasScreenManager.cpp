/*
 * Computes the sizes and positions of outputs, their slices and their screens from settings and
 * configuration, and publishes them as status variables. Queued events reach handlers that refresh
 * cached entries, then recompute: UpdateScreenInfo rebuilds a screen's linked list of outputs,
 * sizes each output, derives the screen size and publishes the marked outputs before the screen;
 * an output without a screen is computed alone. The handlers share these entries, and the lists
 * are raw pointers into their vectors, which must therefore not be resized once linked. Change
 * counters let UpdateOutput leave out a refresh that would only repeat the last one.
 */
#include "SCREEN_ClassCanvasScreenManager.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Flags.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>

namespace
{
QStringList const &Read = VAR_EVT_SRC_INTERNAL;
// The source of the manager's writes. SameValueIsSilent tests the write flag of this very source,
// so the two have to change together.
QStringList const &Write = VAR_EVT_SRC_COM_INTERN;

typedef CLASS_CANVAS_SCREEN_MANAGER::T_CONFIG_OUTPUT T_OUTPUT;
typedef CLASS_CANVAS_SCREEN_MANAGER::T_CONFIG_SLICE T_SLICE;
typedef CLASS_CANVAS_SCREEN_MANAGER::T_CONFIG_SCREEN T_SCREEN;

// ENUM_SCREEN_MODE
constexpr int ModeDisabled = 0;
// A stacked screen has no size of its own: UpdateScreenInfo copies that of the screen before it.
constexpr int ModeStacked = 2;
// ENUM_OUTPUT_STATUS
constexpr int StatusDisable = 0;
// When UpdateScreenInfo rebuilds a screen's list, it links only the outputs in this state.
constexpr int StatusUsed = 2;
// An output in this state publishes zeros, just as a disabled one does.
constexpr int StatusGrouped = 3;
// ENUM_OUTPUT_PLUG_MODE
constexpr int PlugDpBox = 1;
// Relative positions and sizes are in 1/100000.
constexpr qint64 Relative = 100000;
// Position and maximum of an output that shows no screen.
constexpr int AloneMax = 65535;

typedef CLASS_CANVAS_SCREEN_MANAGER::T_POSITION T_AT;

// The indexed form of a position, for a variable on another index.
std::vector<int> Values(T_AT const &At)
{
    // A negative Second marks a position on an index of one dimension; outputs and screens are
    // made with -1.
    return At.Second < 0 ? std::vector<int>{At.First} : std::vector<int>{At.First, At.Second};
}

// Tells whether the linear index kept in At may be used on Var. It was found on one particular
// index object, and the same number can mean another place on another index, so the two index
// pointers must be equal.
bool Direct(CLASS_VARS const *Var, T_AT const &At)
{
    return At.Linear >= 0 && Var->GetIndex() == At.Index;
}

// Every output update reads hundreds of values. An internal read of these
// variables is always allowed and reports nothing, so they are read without
// the access hooks, by the linear index found once (same values, same error
// traces as the indexed read).
int ReadSigned(CLASS_VARS_SIGNED<int> *Var, T_AT const &At)
{
    return Direct(Var, At) ? Var->LinearGetVarSignedValue(Read, At.Linear) : Var->GetVarSignedValue(Read, Values(At));
}

int ReadUnsigned(CLASS_VARS_UNSIGNED<unsigned int> *Var, T_AT const &At)
{
    return int(Direct(Var, At) ? Var->LinearGetVarUnsignedValue(Read, At.Linear)
                               : Var->GetVarUnsignedValue(Read, Values(At)));
}

bool ReadBool(CLASS_VARS_BOOL *Var, T_AT const &At)
{
    return Direct(Var, At) ? Var->LinearGetBoolValue(Read, At.Linear) : Var->GetBoolValue(Read, Values(At));
}

// A write of the value a variable holds changes nothing and reports nothing
// when the variable notifies changes only (VAR_FLAG_COMPARE), accepts the
// manager's source (VAR_FLAG_WRITE_COM_INTERN, else the refusal is traced)
// and is not public (public variables send every write of the manager's
// source): such writes are left out. Linear is the position's index, Known
// whether it is valid.
bool SameValueIsSilent(CLASS_VARS const *Var, int Linear, bool Known)
{
    unsigned int const Silent = VAR_FLAG_COMPARE | VAR_FLAG_WRITE_COM_INTERN;
    // Known is tested first: without it, Linear says nothing about a place in this variable.
    return Known && (Var->GetFlags() & Silent) == Silent && Var->VerifyLinearIndex(Linear) &&
           Var->GetVarType() != QLatin1String("VAR_TYPE_PUBLIC");
}

// Writes by linear index when the position belongs to the variable's index, else by the index
// values. The comparison with the held value comes last, so the variable is read only once a skip
// is possible.
void WriteSigned(CLASS_VARS_SIGNED<int> *Var, int Value, T_AT const &At)
{
    bool const Known = Direct(Var, At);
    // Out of range, the write is refused with a trace.
    if (SameValueIsSilent(Var, At.Linear, Known) && Value >= Var->GetVarSignedMinValue() &&
        Value <= Var->GetVarSignedMaxValue() && Var->LinearGetVarSignedValue(Write, At.Linear) == Value)
        return;
    if (Known)
        Var->LinearSetVarSigned(Write, Value, At.Linear);
    else
        Var->SetVarSigned(Write, Value, Values(At));
}

// Follows WriteSigned, without the range test: a bool has no value that could be out of range.
void WriteBool(CLASS_VARS_BOOL *Var, bool Value, T_AT const &At)
{
    bool const Known = Direct(Var, At);
    if (SameValueIsSilent(Var, At.Linear, Known) && Var->LinearGetBoolValue(Write, At.Linear) == Value)
        return;
    if (Known)
        Var->LinearSetBool(Write, Value, At.Linear);
    else
        Var->SetBool(Write, Value, Values(At));
}

// Looks the linear index up once, so that later reads and writes can use it directly. Index and
// Linear are set together, and only when the index accepts the values; otherwise they keep the
// defaults of the type.
T_AT MakePosition(CLASS_VARS_INDEX const *Index, int First, int Second)
{
    T_AT At;
    At.First = First;
    At.Second = Second;
    int Linear = 0;
    if (Index != nullptr && Index->VerifyVarIndex(Values(At), &Linear))
    {
        At.Index = Index;
        At.Linear = Linear;
    }
    return At;
}

// Ties a variable to the entry field that mirrors it, so that one loop can read or publish a whole
// table. The order of the rows is the order of the reads and writes.
struct T_SIGNED_FIELD
{
    CLASS_VARS_SIGNED<int> *Var;
    int T_OUTPUT::*Field;
};

// Holds the variable by its base class because a slice has both signed and unsigned variables.
// IsSigned must match the real class: ReadSliceField casts by it without a check.
struct T_SLICE_FIELD
{
    CLASS_VARS *Var;
    int T_SLICE::*Field;
    bool IsSigned;
};

// The tables below are made on each use: the variables are the catalogue's.

template <int N> struct T_FIELDS
{
    static constexpr int Count = N;
    T_SIGNED_FIELD Fields[N];
};

// The output's place on its screen, as its screen settings give it.
typedef T_FIELDS<5> T_PLACE;

T_PLACE Place()
{
    return {{{xOUT_AOI_SCREEN_ROTATION_Desc, &T_OUTPUT::rotation},
             {xOUT_AOI_SCREEN_PITCH_RATIO_H_Desc, &T_OUTPUT::pitchRatioH},
             {xOUT_AOI_SCREEN_PITCH_RATIO_V_Desc, &T_OUTPUT::pitchRatioV},
             {xOUT_AOI_SCREEN_POS_H_Desc, &T_OUTPUT::screenPosH},
             {xOUT_AOI_SCREEN_POS_V_Desc, &T_OUTPUT::screenPosV}}};
}

// The output's configuration, as the configuration status gives it.
typedef T_FIELDS<5> T_CONFIGURATION;

T_CONFIGURATION Configuration()
{
    return {{{xCONFIGOUTPUT_STATUS_GLOBAL_Desc, &T_OUTPUT::globalStatus},
             {xCONFIGOUTPUT_STATUS_GROUP_Desc, &T_OUTPUT::group},
             {xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc, &T_OUTPUT::plugMode},
             {xCONFIGOUTPUT_STATUS_CAPABILITY_Desc, &T_OUTPUT::capability},
             {xCONFIGOUTPUT_STATUS_SCREENAUX_SELECT_Desc, &T_OUTPUT::screenAuxSelect}}};
}

// The published status of an output, in its order of writing.
struct T_PUBLISHED
{
    static constexpr int HeadCount = 3;
    static constexpr int SliceCount = 3;
    static constexpr int SizeCount = 12;
    T_SIGNED_FIELD Head[HeadCount];
    T_SIGNED_FIELD Rotation;
    T_SIGNED_FIELD Slices[SliceCount];
    // Callers address these rows by number: 0 and 1 are the maximum sizes, 2 and 3 the area
    // position, 4 to 9 the area, clamped and pitched sizes, 10 and 11 the position on the screen.
    // A row added or moved here changes what ReadComputed and UpdateOutputScreenVars pick with
    // their offsets.
    T_SIGNED_FIELD Sizes[SizeCount];
};

T_PUBLISHED Published()
{
    return {{{xOUT_AOI_STATUS_DP_BOX_MODE_Desc, &T_OUTPUT::dpBoxMode},
             {xOUT_AOI_STATUS_GROUP_Desc, &T_OUTPUT::group},
             {xOUT_AOI_STATUS_CAPABILITY_Desc, &T_OUTPUT::capability}},
            {xOUT_AOI_STATUS_ROTATION_Desc, &T_OUTPUT::statusRotation},
            {{xOUT_AOI_STATUS_SLICE_COUNT_Desc, &T_OUTPUT::sliceCount},
             {xOUT_AOI_STATUS_SLICE_MAX_SIZE_H_Desc, &T_OUTPUT::sliceMaxSizeH},
             {xOUT_AOI_STATUS_SLICE_MAX_SIZE_V_Desc, &T_OUTPUT::sliceMaxSizeV}},
            {{xOUT_AOI_STATUS_MAX_SIZE_H_Desc, &T_OUTPUT::maxSizeH},
             {xOUT_AOI_STATUS_MAX_SIZE_V_Desc, &T_OUTPUT::maxSizeV},
             {xOUT_AOI_STATUS_POS_H_Desc, &T_OUTPUT::aoiPosH},
             {xOUT_AOI_STATUS_POS_V_Desc, &T_OUTPUT::aoiPosV},
             {xOUT_AOI_STATUS_SIZE_H_Desc, &T_OUTPUT::aoiSizeH},
             {xOUT_AOI_STATUS_SIZE_V_Desc, &T_OUTPUT::aoiSizeV},
             {xOUT_AOI_STATUS_CLAMPED_SIZE_H_Desc, &T_OUTPUT::clampedSizeH},
             {xOUT_AOI_STATUS_CLAMPED_SIZE_V_Desc, &T_OUTPUT::clampedSizeV},
             {xOUT_AOI_STATUS_PITCHED_SIZE_H_Desc, &T_OUTPUT::pitchedSizeH},
             {xOUT_AOI_STATUS_PITCHED_SIZE_V_Desc, &T_OUTPUT::pitchedSizeV},
             {xOUT_AOI_STATUS_SCREEN_POS_H_Desc, &T_OUTPUT::screenPosStatusH},
             {xOUT_AOI_STATUS_SCREEN_POS_V_Desc, &T_OUTPUT::screenPosStatusV}}};
}

// The variables of one slice, in their order of reading: its area-of-interest
// settings, its custom position, its published status (also its order of
// writing).
struct T_SLICE_VARS
{
    // Rows 0 to 5 are the area settings, 6 and 7 the custom position, 8 to 13 the published
    // status. The loops over slices rely on this split, in ReadSlices as well as where the last
    // six rows are written.
    static constexpr int AoiCount = 6;
    static constexpr int Count = 14;
    T_SLICE_FIELD Fields[Count];
};

T_SLICE_VARS SliceVars()
{
    return {{{xOUT_SLICE_AOI_MODE_Desc, &T_SLICE::aoiMode, true},
             {xOUT_SLICE_AOI_OVERSCAN_COMP_Desc, &T_SLICE::overscanComp, true},
             {xOUT_SLICE_AOI_CUSTOM_WIDTH_H_Desc, &T_SLICE::aoiCustomWidthH, false},
             {xOUT_SLICE_AOI_CUSTOM_WIDTH_V_Desc, &T_SLICE::aoiCustomWidthV, false},
             {xOUT_SLICE_AOI_CUSTOM_POS_H_Desc, &T_SLICE::aoiCustomPosH, false},
             {xOUT_SLICE_AOI_CUSTOM_POS_V_Desc, &T_SLICE::aoiCustomPosV, false},
             {xOUT_SLICE_CUSTOM_POS_H_Desc, &T_SLICE::sliceCustomPosH, false},
             {xOUT_SLICE_CUSTOM_POS_V_Desc, &T_SLICE::sliceCustomPosV, false},
             {xOUT_SLICE_AOI_STATUS_POS_H_Desc, &T_SLICE::statusPosH, true},
             {xOUT_SLICE_AOI_STATUS_POS_V_Desc, &T_SLICE::statusPosV, true},
             {xOUT_SLICE_AOI_STATUS_SIZE_H_Desc, &T_SLICE::statusSizeH, true},
             {xOUT_SLICE_AOI_STATUS_SIZE_V_Desc, &T_SLICE::statusSizeV, true},
             {xOUT_SLICE_AOI_STATUS_OUTPUT_POS_H_Desc, &T_SLICE::statusOutputPosH, true},
             {xOUT_SLICE_AOI_STATUS_OUTPUT_POS_V_Desc, &T_SLICE::statusOutputPosV, true}}};
}

int ReadSliceField(T_SLICE_FIELD const &Field, T_AT const &At)
{
    return Field.IsSigned ? ReadSigned(static_cast<CLASS_VARS_SIGNED<int> *>(Field.Var), At)
                          : ReadUnsigned(static_cast<CLASS_VARS_UNSIGNED<unsigned int> *>(Field.Var), At);
}

// The variables of the four tables above and the other ones an output refresh
// reads or writes, each once: a change of any of them may change what the
// refresh of its output does.
std::vector<CLASS_VARS *> RefreshVars()
{
    // A variable newly read by an output refresh has to join this list or one of the tables.
    // Otherwise its change would raise no counter, and UpdateOutput could leave out a refresh that
    // is needed.
    std::vector<CLASS_VARS *> Vars{xCONFIGOUTPUT_STATUS_ROTATION_ENABLE_Desc,
                                   nPRECONFIG_OUTPUT_AUX_ADVANCED_Desc,
                                   xCONFIGOUTPUT_STATUS_DP_BOX_MODE_Desc,
                                   xOUT_STATUS_AVAILABLE_Desc,
                                   xOUT_SLICE_MODE_Desc,
                                   xOUT_AOI_STATUS_ROTATION_CAPABILITY_Desc};
    for (T_SIGNED_FIELD const &Field : Place().Fields)
        Vars.push_back(Field.Var);
    for (T_SIGNED_FIELD const &Field : Configuration().Fields)
        Vars.push_back(Field.Var);
    T_PUBLISHED const Status = Published();
    for (T_SIGNED_FIELD const &Field : Status.Head)
        Vars.push_back(Field.Var);
    for (T_SIGNED_FIELD const &Field : Status.Slices)
        Vars.push_back(Field.Var);
    for (T_SIGNED_FIELD const &Field : Status.Sizes)
        Vars.push_back(Field.Var);
    Vars.push_back(Status.Rotation.Var);
    for (T_SLICE_FIELD const &Field : SliceVars().Fields)
        Vars.push_back(Field.Var);
    // Sorted because unique removes only neighbouring duplicates. A variable left in twice would
    // be connected twice, and each of its changes counted twice.
    std::sort(Vars.begin(), Vars.end());
    Vars.erase(std::unique(Vars.begin(), Vars.end()), Vars.end());
    return Vars;
}

void Take(T_SIGNED_FIELD const *Fields, int Count, T_OUTPUT &Entry, T_AT const &At)
{
    for (int i = 0; i < Count; ++i)
        Entry.*Fields[i].Field = ReadSigned(Fields[i].Var, At);
}

// Computed fields taken back from their published status, with the output's
// place: at start-up (the rotation in force, positions left at 0) and by
// every output refresh (the positions, the rotation in force kept).
void ReadComputed(T_OUTPUT &Entry, T_AT const &At, bool Startup)
{
    T_PUBLISHED const Status = Published();
    int const SizeCount = T_PUBLISHED::SizeCount;
    Take(Status.Slices, T_PUBLISHED::SliceCount, Entry, At);
    if (Startup)
    {
        Take(&Status.Rotation, 1, Entry, At);
        Take(Status.Sizes, 2, Entry, At);
        // From row 4, 12 - 6 = 6 rows: the area, clamped and pitched sizes. The positions in rows
        // 2, 3, 10 and 11 are passed over.
        Take(Status.Sizes + 4, SizeCount - 6, Entry, At);
    }
    else
        Take(Status.Sizes, SizeCount, Entry, At);
    Take(Place().Fields, T_PLACE::Count, Entry, At);
}

void ReadConfiguration(T_OUTPUT &Entry, T_AT const &At)
{
    Take(Configuration().Fields, T_CONFIGURATION::Count, Entry, At);
    Entry.rotationEnable = ReadBool(xCONFIGOUTPUT_STATUS_ROTATION_ENABLE_Desc, At);
    Entry.auxAdvanced = ReadSigned(nPRECONFIG_OUTPUT_AUX_ADVANCED_Desc, At) != 0;
}

// Writes the fields of the table at the output's position, or 0 for each.
void Publish(T_SIGNED_FIELD const *Fields, int Count, T_OUTPUT const &Entry, T_AT const &At, bool Zero)
{
    for (int i = 0; i < Count; ++i)
        WriteSigned(Fields[i].Var, Zero ? 0 : Entry.*Fields[i].Field, At);
}

// Every field of an entry that an output refresh without a screen reads
// without taking it from a variable, or writes: equal entries after two such
// refreshes with the same variables mean the same computation.
bool SameRefreshState(T_OUTPUT const &A, T_OUTPUT const &B)
{
    // On 64-bit builds the size check below stops the build when a new field makes the type
    // larger. A field that fits into padding does not trip it, so these lists need a look at every
    // change of the type.
    static int T_OUTPUT::*const Ints[] = {
        &T_OUTPUT::rotation,         &T_OUTPUT::globalStatus,   &T_OUTPUT::dpBoxMode,       &T_OUTPUT::group,
        &T_OUTPUT::plugMode,         &T_OUTPUT::capability,     &T_OUTPUT::screenAuxSelect, &T_OUTPUT::screenPosH,
        &T_OUTPUT::screenPosV,       &T_OUTPUT::pitchRatioH,    &T_OUTPUT::pitchRatioV,     &T_OUTPUT::outputSizeH,
        &T_OUTPUT::outputSizeV,      &T_OUTPUT::statusRotation, &T_OUTPUT::sliceCount,      &T_OUTPUT::sliceMaxSizeH,
        &T_OUTPUT::sliceMaxSizeV,    &T_OUTPUT::maxSizeH,       &T_OUTPUT::maxSizeV,        &T_OUTPUT::aoiPosH,
        &T_OUTPUT::aoiPosV,          &T_OUTPUT::aoiSizeH,       &T_OUTPUT::aoiSizeV,        &T_OUTPUT::clampedSizeH,
        &T_OUTPUT::clampedSizeV,     &T_OUTPUT::pitchedSizeH,   &T_OUTPUT::pitchedSizeV,    &T_OUTPUT::screenPosStatusH,
        &T_OUTPUT::screenPosStatusV, &T_OUTPUT::outputIndex};
    static bool T_OUTPUT::*const Bools[] = {&T_OUTPUT::rotationEnable, &T_OUTPUT::auxAdvanced, &T_OUTPUT::available};
    // The list links and the modified mark are left: such a refresh neither
    // reads nor keeps them. A new field must join one of the lists.
    static_assert(sizeof(void *) != 8 || sizeof(T_OUTPUT) == 184,
                  "every field of T_CONFIG_OUTPUT is compared or left out on purpose");
    // Fifteen ints: compared as bytes.
    static_assert(std::is_trivially_copyable<T_SLICE>::value && sizeof(T_SLICE) == 15 * sizeof(int),
                  "T_CONFIG_SLICE holds ints only");
    for (int T_OUTPUT::*Field : Ints)
        if (A.*Field != B.*Field)
            return false;
    for (bool T_OUTPUT::*Field : Bools)
        if (A.*Field != B.*Field)
            return false;
    // The lengths are compared first, so that memcmp stays inside both vectors. The empty case is
    // settled apart because data() of an empty vector may be null.
    return A.slices.size() == B.slices.size() &&
           (A.slices.empty() || std::memcmp(A.slices.data(), B.slices.data(), A.slices.size() * sizeof(T_SLICE)) == 0);
}

// The number of proper screens. In configScreens they come first; an index from this number on is
// an auxiliary screen, which is handled differently in UpdateOutput and UpdateScreenVars.
int Screens()
{
    return ENUM_SCREEN_Desc->GetCount();
}

// Output group of a DP-box layout.
int DpBoxGroup(int DpBoxMode)
{
    // Modes 1, 2 and 3 give groups 6, 3 and 7. Mode 0 and values outside the table give 0, which
    // UpdateOutScreenSize treats as an output of a single slice.
    static int const Groups[4] = {0, 6, 3, 7};
    return DpBoxMode >= 0 && DpBoxMode < 4 ? Groups[DpBoxMode] : 0;
}

// Multiplies in 64 bits, since 65535 * 100000 no longer fits an int, and drops the fraction: a
// size of 1920 at 33333 gives 63999360 / 100000 = 639.
int Scale(int Size, int Fraction)
{
    return int(qint64(Size) * Fraction / Relative);
}
}

CLASS_CANVAS_SCREEN_MANAGER::CLASS_CANVAS_SCREEN_MANAGER(QObject *Parent) : QObject(Parent)
{
    // Comes before the connections: the direct ones run NoteChange in the thread of the writer as
    // soon as they exist, and it needs the maps and counters made here.
    ScreenManagerInit();

    typedef CLASS_CANVAS_SCREEN_MANAGER C;
    auto Connect = [this](CLASS_VARS *Var,
                          void (C::*Handler)(CLASS_VARS *, QStringList const &, int, QVariant const &)) {
        // Queued, so a handler runs later from the event loop of the manager's thread and not
        // inside the write that caused it. The manager's own writes to these variables therefore
        // cannot re-enter a computation that is under way.
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, Handler, Qt::QueuedConnection);
    };
    Connect(xSCREEN_CANVAS_MODE_Desc, &C::ScreenManagerSetScreenParameters);
    Connect(xCONFIGOUTPUT_STATUS_GLOBAL_Desc, &C::ScreenManagerNewOutputScreenPreConfig);
    Connect(xOUT_AOI_SCREEN_UPDATE_Desc, &C::ScreenManagerNewOutputScreenPreConfig);
    Connect(xCONFIGOUTPUT_STATUS_SCREENAUX_SELECT_Desc, &C::ScreenManagerNewOutputScreenPreConfig);
    Connect(xSCREEN_STATUS_MODE_Desc, &C::ScreenManagerSetScreenParameters);
    Connect(xSCREEN_FREE_UPDATE_Desc, &C::UpdateScreenSizeCustom);
    Connect(xOUT_SLICE_AOI_UPDATE_Desc, &C::UpdateAOIForOutput);
    Connect(xOUT_SLICE_UPDATE_Desc, &C::UpdateSlice);
    Connect(xSCREEN_SIZE_CUSTOM_H_Desc, &C::UpdateGrid);
    Connect(xSCREEN_SIZE_CUSTOM_V_Desc, &C::UpdateGrid);
    Connect(xOUT_FORMAT_UPDATE_Desc, &C::NewOutputFormat);
    // UpdateScreen takes no arguments and so does not fit the handler type of Connect.
    connect(xCONFIGOUTPUT_STATUS_GROUP_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, &C::UpdateScreen,
            Qt::QueuedConnection);
    connect(xCONFIGOUTPUT_STATUS_ROTATION_ENABLE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, &C::UpdateScreen,
            Qt::QueuedConnection);
    Connect(xCONFIGOUTPUT_STATUS_CAPABILITY_Desc, &C::ScreenManagerNewOutputScreenPreConfig);
    // Counted in the thread that changes the value, before any queued handler
    // can see the change.
    for (CLASS_VARS *Var : RefreshVars())
        connect(
            Var, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            [this](CLASS_VARS *Changed, QStringList const &, int LinearIndex) { NoteChange(Changed, LinearIndex); },
            Qt::DirectConnection);
}

CLASS_CANVAS_SCREEN_MANAGER::~CLASS_CANVAS_SCREEN_MANAGER()
{
    configScreens.clear();
    configOutputs.clear();
}

// Fills the cache from the variables and publishes nothing. The positions are made first because
// the reads go through them, and the screens are chained last, once the vector has its final size
// and the addresses of its entries are settled.
void CLASS_CANVAS_SCREEN_MANAGER::ScreenManagerInit()
{
    // Entries are indexed by output number, so the numbers in this list have to lie below its
    // length.
    outputList = IDX_OUTPUT_Desc->GetDimInList(DIM_OUTPUT_Desc);
    int const Slices = IDX_OUTPUT_SLICE_Desc->GetDimInList(DIM_SLICE_Desc).size();
    configOutputs.resize(outputList.size());
    outputAt.clear();
    sliceAt.clear();
    for (int o = 0; o < int(configOutputs.size()); ++o)
    {
        outputAt.push_back(MakePosition(IDX_OUTPUT_Desc, o, -1));
        for (int k = 0; k < Slices; ++k)
            sliceAt.push_back(MakePosition(IDX_OUTPUT_SLICE_Desc, o, k));
    }
    for (int o : outputList)
    {
        T_CONFIG_OUTPUT &Entry = configOutputs.at(o);
        T_AT const &At = outputAt.at(o);
        ReadConfiguration(Entry, At);
        // The published box mode; refreshes read the configured one.
        Entry.dpBoxMode = ReadSigned(xOUT_AOI_STATUS_DP_BOX_MODE_Desc, At);
        // Has to precede ReadSlices, which loops over this vector, and SliceAt, which takes its
        // length as the number of slices per output.
        Entry.slices.resize(Slices);
        ReadSlices(o);
        // The compensation just read is dropped; it comes back with the next ReadSlices of this
        // output.
        for (T_CONFIG_SLICE &Slice : Entry.slices)
            Slice.overscanComp = 0;
        ReadComputed(Entry, At, true);
        // The output size is not read at start-up. The last published area size serves until
        // NewOutputFormat or UpdateAOIForOutput sets it.
        Entry.outputSizeH = Entry.aoiSizeH;
        Entry.outputSizeV = Entry.aoiSizeV;
        // Assumed until UpdateOutput reads the real state.
        Entry.available = true;
        Entry.outputIndex = o;
    }

    passes.assign(configOutputs.size(), T_PASS());
    // Made once: read by the threads that change the variables. The
    // dimensions never change, so neither do they.
    if (changeCounts.empty())
    {
        // Atomics can be neither copied nor moved, so the vector cannot be resized. It is built at
        // its full length and taken over as a whole.
        changeCounts = std::vector<std::atomic<unsigned int>>(configOutputs.size());
        // An entry left at -1 is a linear index that belongs to no cached output; NoteChange
        // counts its changes as concerning all outputs.
        outputOfLinear.assign(qMax(0, IDX_OUTPUT_Desc->GetNumberOfItems()), -1);
        outputOfSliceLinear.assign(qMax(0, IDX_OUTPUT_SLICE_Desc->GetNumberOfItems()), -1);
        for (T_AT const &At : outputAt)
            if (At.Linear >= 0 && At.Linear < int(outputOfLinear.size()))
                outputOfLinear.at(At.Linear) = At.First;
        for (T_AT const &At : sliceAt)
            if (At.Linear >= 0 && At.Linear < int(outputOfSliceLinear.size()))
                outputOfSliceLinear.at(At.Linear) = At.First;
    }

    configScreens.resize(ENUM_SCREENAUX_Desc->GetCount());
    screenAt.clear();
    for (int s = 0; s < int(configScreens.size()); ++s)
        screenAt.push_back(MakePosition(IDX_SCREENAUX_Desc, s, -1));
    for (int s = 0; s < int(configScreens.size()); ++s)
    {
        ReadScreen(s, true, xSCREEN_SIZE_MODE_Desc);
        // The default value also gives the bit array its length. UpdateScreenInfo keeps that
        // length when it clears the bits, and ComputeCoveringWarning sets no bit beyond it.
        configScreens.at(s).coveringWarning = xSCREEN_STATUS_COVERING_WARNING_Desc->GetBoolArrayDefaultValue({s});
        configScreens.at(s).screenIndex = s;
    }
    // Only proper screens are chained, so stacking never reaches an auxiliary one. With three of
    // them, screen 0 has no previous screen, screen 1 has both neighbours and screen 2 has no next
    // one.
    int const Chained = qMin(Screens(), int(configScreens.size()));
    for (int i = 0; i < Chained; ++i)
    {
        configScreens.at(i).prevScreen = i > 0 ? &configScreens.at(i - 1) : nullptr;
        configScreens.at(i).nextScreen = i + 1 < Chained ? &configScreens.at(i + 1) : nullptr;
    }
}

// The positions lie output by output: with 4 slices each, slice 1 of output 2 is at 2 * 4 + 1 = 9.
// This needs the same number of slices on each output, as ScreenManagerInit gives them.
CLASS_CANVAS_SCREEN_MANAGER::T_POSITION const &CLASS_CANVAS_SCREEN_MANAGER::SliceAt(int Output, int Slice) const
{
    return sliceAt.at(size_t(Output) * configOutputs.at(Output).slices.size() + size_t(Slice));
}

// Runs in the thread that changes the variable, so it leaves the entries alone: it looks up a map
// that is made once and raises a counter. A change that cannot be tied to an output raises
// otherChanges, which makes the remembered refresh of every output stale.
void CLASS_CANVAS_SCREEN_MANAGER::NoteChange(CLASS_VARS *Var, int LinearIndex)
{
    std::vector<int> const *Map = Var->GetIndex() == IDX_OUTPUT_Desc         ? &outputOfLinear
                                  : Var->GetIndex() == IDX_OUTPUT_SLICE_Desc ? &outputOfSliceLinear
                                                                             : nullptr;
    int const Output = Map != nullptr && LinearIndex >= 0 && LinearIndex < int(Map->size()) ? Map->at(LinearIndex) : -1;
    if (Output >= 0 && Output < int(changeCounts.size()))
        ++changeCounts[Output];
    else
        ++otherChanges;
}

// The output's own mark is not considered, because UpdateOutput clears it even when it leaves the
// refresh out.
bool CLASS_CANVAS_SCREEN_MANAGER::OthersModified(int Output) const
{
    for (int o = 0; o < int(configOutputs.size()); ++o)
        if (o != Output && configOutputs[o].modified)
            return true;
    return false;
}

// The caller chooses where the size mode comes from, and the variable must be a signed int one
// since it is cast without a check. Without WithFlags, the mode and the four flags stay as they
// were last read.
void CLASS_CANVAS_SCREEN_MANAGER::ReadScreen(int Screen, bool WithFlags, CLASS_VARS *SizeModeVar)
{
    T_CONFIG_SCREEN &Entry = configScreens.at(Screen);
    T_AT const &At = screenAt.at(Screen);
    if (WithFlags)
    {
        Entry.mode = ReadSigned(xSCREEN_STATUS_MODE_Desc, At);
        Entry.isSeamless = ReadBool(xSCREEN_STATUS_IS_SEAMLESS_Desc, At);
        Entry.is4kPurple = ReadBool(xSCREEN_STATUS_IS_4KPURPLE_Desc, At);
        Entry.isPerspective = ReadBool(xSCREEN_STATUS_IS_PERSPECTIVE_Desc, At);
        Entry.isStacked = ReadBool(xSCREEN_STATUS_IS_STACKED_Desc, At);
    }
    Entry.sizeH = ReadSigned(xSCREEN_STATUS_SIZE_H_Desc, At);
    Entry.sizeV = ReadSigned(xSCREEN_STATUS_SIZE_V_Desc, At);
    Entry.customSizeH = ReadSigned(xSCREEN_SIZE_CUSTOM_H_Desc, At);
    Entry.customSizeV = ReadSigned(xSCREEN_SIZE_CUSTOM_V_Desc, At);
    Entry.sizeMode = ReadSigned(static_cast<CLASS_VARS_SIGNED<int> *>(SizeModeVar), At);
}

void CLASS_CANVAS_SCREEN_MANAGER::ReadSlices(int Output)
{
    T_CONFIG_OUTPUT &Entry = configOutputs.at(Output);
    // There is one slice mode per output; each slice gets a copy, so all the slices of an output
    // are placed in the same manner.
    int const SliceMode = ReadSigned(xOUT_SLICE_MODE_Desc, outputAt.at(Output));
    T_SLICE_VARS const Table = SliceVars();
    for (int k = 0; k < int(Entry.slices.size()); ++k)
    {
        T_CONFIG_SLICE &Slice = Entry.slices.at(k);
        T_AT const &At = SliceAt(Output, k);
        for (int i = 0; i < T_SLICE_VARS::AoiCount; ++i)
            Slice.*Table.Fields[i].Field = ReadSliceField(Table.Fields[i], At);
        Slice.sliceMode = SliceMode;
        for (int i = T_SLICE_VARS::AoiCount; i < T_SLICE_VARS::Count; ++i)
            Slice.*Table.Fields[i].Field = ReadSliceField(Table.Fields[i], At);
    }
}

// ---------------------------------------------------------------------------
// Request handlers

void CLASS_CANVAS_SCREEN_MANAGER::ScreenManagerSetScreenParameters(CLASS_VARS *, QStringList const &, int Screen,
                                                                   QVariant const &)
{
    // The linear index of the event is taken as the screen number.
    if (Screen < 0 || Screen >= int(configScreens.size()))
        return;
    ReadScreen(Screen, true, xSCREEN_SIZE_MODE_Desc);
    T_CONFIG_SCREEN &Entry = configScreens.at(Screen);
    // A screen with no linked output is only read here. It is computed when an output reaches it
    // through UpdateOutput.
    Entry.outputsPresent = Entry.firstOutput != nullptr;
    if (Entry.outputsPresent)
        UpdateScreenInfo(Screen);
}

void CLASS_CANVAS_SCREEN_MANAGER::ScreenManagerNewOutputScreenPreConfig(CLASS_VARS *, QStringList const &, int Output,
                                                                        QVariant const &)
{
    // Which variable changed does not matter: UpdateOutput checks the range and reads the output's
    // configuration, slices and place again.
    UpdateOutput(Output);
}

void CLASS_CANVAS_SCREEN_MANAGER::UpdateScreenSizeCustom(CLASS_VARS *, QStringList const &, int Screen,
                                                         QVariant const &Value)
{
    // Only a nonzero value is a request; a write of 0 does nothing.
    if (Value.toInt() == 0 || Screen < 0 || Screen >= int(configScreens.size()))
        return;
    // This request takes the size mode from xSCREEN_FREE_SIZE_MODE, where UpdateGrid takes it from
    // xSCREEN_SIZE_MODE. The mode and flags are not read again.
    ReadScreen(Screen, false, xSCREEN_FREE_SIZE_MODE_Desc);
    if (configScreens.at(Screen).outputsPresent)
        UpdateScreenInfo(Screen);
}

void CLASS_CANVAS_SCREEN_MANAGER::UpdateGrid(CLASS_VARS *, QStringList const &, int Screen, QVariant const &)
{
    if (Screen < 0 || Screen >= int(configScreens.size()))
        return;
    ReadScreen(Screen, false, xSCREEN_SIZE_MODE_Desc);
    if (configScreens.at(Screen).outputsPresent)
        UpdateScreenInfo(Screen);
}

void CLASS_CANVAS_SCREEN_MANAGER::UpdateScreen()
{
    for (int s : IDX_SCREENAUX_Desc->GetDimInList(DIM_SCREENAUX_Desc))
    {
        // The test uses the mode as last cached, since the read below leaves the mode out.
        if (configScreens.at(s).mode == ModeDisabled)
            continue;
        ReadScreen(s, false, xSCREEN_FREE_SIZE_MODE_Desc);
        if (configScreens.at(s).outputsPresent)
            UpdateScreenInfo(s);
    }
    // The loop above computes with the output entries as cached. This one reads each output again,
    // so the new group or rotation permission takes effect, and recomputes its screen.
    for (int o : qAsConst(outputList))
        UpdateOutput(o);
}

void CLASS_CANVAS_SCREEN_MANAGER::UpdateAOIForOutput(CLASS_VARS *Var, QStringList const &, int LinearIndex,
                                                     QVariant const &)
{
    std::vector<int> Index;
    // The event may come from a variable indexed by output and slice. Only the output, the first
    // dimension, is used: all its slices are read again.
    Var->GetIndexInList(LinearIndex, Index);
    if (Index.empty() || Index.front() < 0 || Index.front() >= int(configOutputs.size()))
        return;
    int const Output = Index.front();
    T_CONFIG_OUTPUT &Entry = configOutputs.at(Output);
    // Nothing is done here for an output that shows no screen.
    if (Entry.screenAuxSelect == 0)
        return;
    int const Screen = TranslateEnumScreenAuxSelectToEnumScreenAux(Entry.screenAuxSelect);
    T_AT const &At = outputAt.at(Output);
    Entry.dpBoxMode = ReadSigned(xCONFIGOUTPUT_STATUS_DP_BOX_MODE_Desc, At);
    Entry.outputSizeH = ReadSigned(xOUT_STATUS_SIZE_H_Desc, At);
    Entry.outputSizeV = ReadSigned(xOUT_STATUS_SIZE_V_Desc, At);
    // Provisional: UpdateOutScreenSize replaces the area by the rectangle around the slices.
    Entry.aoiSizeH = Entry.outputSizeH;
    Entry.aoiSizeV = Entry.outputSizeV;
    ReadSlices(Output);
    if (Screen >= 0 && Screen < int(configScreens.size()) && configScreens.at(Screen).outputsPresent)
        UpdateScreenInfo(Screen);
}

void CLASS_CANVAS_SCREEN_MANAGER::UpdateSlice(CLASS_VARS *, QStringList const &, int Output, QVariant const &)
{
    if (Output >= 0 && Output < int(configOutputs.size()) && configOutputs.at(Output).screenAuxSelect != 0)
    {
        int const Screen = TranslateEnumScreenAuxSelectToEnumScreenAux(configOutputs.at(Output).screenAuxSelect);
        // Comes before the screen is computed, as UpdateScreenInfo works on the cached slices and
        // does not read them.
        ReadSlices(Output);
        if (Screen >= 0 && Screen < int(configScreens.size()) && configScreens.at(Screen).outputsPresent)
            UpdateScreenInfo(Screen);
    }
    // Refreshes all the outputs, not just the one whose slices changed. Those without a screen
    // whose inputs are unchanged drop out early in UpdateOutput.
    for (int o : qAsConst(outputList))
        UpdateOutput(o);
}

void CLASS_CANVAS_SCREEN_MANAGER::NewOutputFormat(CLASS_VARS *, QStringList const &, int Output, QVariant const &)
{
    if (Output < 0 || Output >= int(configOutputs.size()))
        return;
    T_CONFIG_OUTPUT &Entry = configOutputs.at(Output);
    int const Width = ReadSigned(nOUT_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc, outputAt.at(Output));
    int const Height = ReadSigned(nOUT_FORMAT_PARAM_V_ACTIVE_LINES_ODD_Desc, outputAt.at(Output));
    // The area has to match as well as the output size. An output whose area is smaller than its
    // format is therefore computed again even when the same format arrives twice.
    if (Entry.outputSizeH == Width && Entry.aoiSizeH == Width && Entry.outputSizeV == Height &&
        Entry.aoiSizeV == Height)
        return;
    // Stored before availability is tested, so that an unavailable output has its size ready when
    // it becomes available.
    Entry.outputSizeH = Entry.aoiSizeH = Width;
    Entry.outputSizeV = Entry.aoiSizeV = Height;
    if (!Entry.available)
        return;
    int const Screen = TranslateEnumScreenAuxSelectToEnumScreenAux(Entry.screenAuxSelect);
    // Here -1 means that the output shows no screen, so it is computed alone.
    if (Screen == -1)
        UpdateDirectOutScreenInfo(Output);
    else if (Screen < int(configScreens.size()) && configScreens.at(Screen).outputsPresent)
        UpdateScreenInfo(Screen);
}

void CLASS_CANVAS_SCREEN_MANAGER::UpdateOutputAOI(CLASS_VARS *, QStringList const &, int Output, QVariant const &)
{
    if (Output < 0 || Output >= int(configOutputs.size()))
        return;
    T_CONFIG_OUTPUT &Entry = configOutputs.at(Output);
    T_SLICE_VARS const Table = SliceVars();
    for (int k = 0; k < int(Entry.slices.size()); ++k)
        for (int i = 0; i < T_SLICE_VARS::AoiCount; ++i)
            Entry.slices.at(k).*Table.Fields[i].Field = ReadSliceField(Table.Fields[i], SliceAt(Output, k));
    UpdateOutput(Output);
}

// ---------------------------------------------------------------------------
// Size pipeline

void CLASS_CANVAS_SCREEN_MANAGER::UpdateOutput(int Output)
{
    if (Output < 0 || Output >= int(configOutputs.size()))
        return;
    T_CONFIG_OUTPUT &Entry = configOutputs.at(Output);
    T_PASS &Pass = passes.at(Output);
    // Without a screen, a refresh touches its own output alone, and the
    // outputs marked modified: it is left out when none of them is marked,
    // when no variable of the output changed since a refresh that changed
    // nothing, and the entry is as that refresh left it.
    bool const Alone = !OthersModified(Output);
    // The counters would not be enough: NewOutputFormat and UpdateAOIForOutput take the output
    // size from variables that are not counted. Such a change shows only in the entry, and
    // SameRefreshState finds it.
    if (Alone && Pass.Valid && Pass.Changes == changeCounts[Output] && Pass.Others == otherChanges &&
        SameRefreshState(Entry, Pass.State))
    {
        // A refresh would have cleared the mark when publishing. Left set, it would keep the other
        // outputs from leaving their refreshes out.
        Entry.modified = false;
        return;
    }
    // Stays false on each return below except that of an output without a screen, so an output
    // that shows a screen is computed every time.
    Pass.Valid = false;
    // Taken before the variables are read, so a change that arrives during the refresh makes the
    // counts differ at the end. The manager's own writes are counted too: a refresh that published
    // something new is not remembered, and only a later one that changes nothing is.
    unsigned int const Changes = changeCounts[Output];
    unsigned int const Others = otherChanges;

    T_AT const &At = outputAt.at(Output);
    ReadConfiguration(Entry, At);
    Entry.dpBoxMode = ReadSigned(xCONFIGOUTPUT_STATUS_DP_BOX_MODE_Desc, At);
    Entry.outputIndex = Output;
    Entry.available = ReadBool(xOUT_STATUS_AVAILABLE_Desc, At);
    ReadSlices(Output);
    ReadComputed(Entry, At, false);

    if (Entry.screenAuxSelect == 0)
    {
        UpdateDirectOutScreenInfo(Output);
        if (Alone && Changes == changeCounts[Output] && Others == otherChanges)
        {
            Pass.Valid = true;
            Pass.Changes = Changes;
            Pass.Others = Others;
            // A copy of the whole entry after the refresh, against which the next call compares.
            Pass.State = Entry;
        }
        return;
    }
    int const Screen = TranslateEnumScreenAuxSelectToEnumScreenAux(Entry.screenAuxSelect);
    if (Screen < 0 || Screen >= int(configScreens.size()))
        return;
    T_CONFIG_SCREEN &Target = configScreens.at(Screen);
    // An output of an auxiliary screen is not linked here; UpdateScreenInfo builds the list by
    // itself and then sets outputsPresent to its final value.
    if (Screen >= Screens())
    {
        Target.outputsPresent = Target.firstOutput != nullptr;
        UpdateScreenInfo(Screen);
        return;
    }
    // This link lasts until UpdateScreenInfo next rebuilds the list, which keeps only available
    // outputs that are in use.
    AddOutputToScreen(Screen, Output);
    Target.outputsPresent = Target.firstOutput != nullptr;
    if (!Entry.available)
        return;
    if (Target.outputsPresent)
        UpdateScreenInfo(Screen);
    // Stacked screens behind it take over its new size.
    for (T_CONFIG_SCREEN *Next = Target.nextScreen; Next != nullptr && Next->mode == ModeStacked;
         Next = Next->nextScreen)
        if (Target.outputsPresent)
            UpdateScreenInfo(Next->screenIndex);
}

// Recomputes one screen from the cached entries and publishes it with its outputs. The list is
// rebuilt from nothing each time, so it follows the order of outputList whatever order the outputs
// arrived in.
void CLASS_CANVAS_SCREEN_MANAGER::UpdateScreenInfo(int Screen)
{
    if (Screen < 0 || Screen >= int(configScreens.size()))
        return;
    T_CONFIG_SCREEN &Entry = configScreens.at(Screen);
    // Each unlinking moves firstOutput to the next entry, which ends the loop. It also marks the
    // output as modified, so one that leaves the screen is still published below.
    while (Entry.firstOutput != nullptr)
        UnlinkOutput(*Entry.firstOutput);
    Entry.coveringWarning = QBitArray(Entry.coveringWarning.size());

    for (int o : qAsConst(outputList))
    {
        T_CONFIG_OUTPUT &Output = configOutputs.at(o);
        if (!Output.available || TranslateEnumScreenAuxSelectToEnumScreenAux(Output.screenAuxSelect) != Screen)
            continue;
        // An output that names this screen without being in use stays off the list, but is marked
        // so that its status is published.
        if (Output.globalStatus == StatusUsed)
            AddOutputToScreen(Screen, o);
        else
            Output.modified = true;
    }

    // Copies the size cached for the screen before it, which must therefore be up to date.
    // UpdateOutput sees to this by going along the chain upwards: with screens 1 and 2 stacked on
    // a screen 0 of 3840 by 1080, screen 1 takes that size first and screen 2 takes it from screen
    // 1.
    if (Entry.mode == ModeStacked)
    {
        Entry.appliedMode = ModeStacked;
        Entry.outputsPresent = true;
        Entry.sizeH = Entry.prevScreen != nullptr ? Entry.prevScreen->sizeH : 0;
        Entry.sizeV = Entry.prevScreen != nullptr ? Entry.prevScreen->sizeV : 0;
    }
    else if (Entry.mode == ModeDisabled || Entry.firstOutput == nullptr)
    {
        // On an auxiliary screen, an applied mode of 0 makes UpdateScreenVars publish no layer and
        // no output.
        Entry.appliedMode = 0;
        Entry.sizeH = 0;
        Entry.sizeV = 0;
        Entry.outputsPresent = false;
    }
    else
    {
        // The order matters: the outputs are cut against the maximum size, the screen size is
        // taken from the outputs' results, and the covering test compares the places the outputs
        // have just been given.
        GetScreenMaxSize(Screen);
        for (T_CONFIG_OUTPUT *Output = Entry.firstOutput; Output != nullptr; Output = Output->nextOnScreen)
        {
            UpdateOutScreenSize(Output->outputIndex, Output->screenPosH, Output->screenPosV, Entry.maxSizeH,
                                Entry.maxSizeV, false);
            Output->modified = true;
        }
        ComputeScreenSize(Screen);
        ComputeCoveringWarning(Screen);
        Entry.appliedMode = Entry.mode;
        Entry.outputsPresent = true;
    }
    // The outputs are written first, so their status is already in place when the size of the
    // screen changes.
    UpdateModifiedOutputScreen();
    UpdateScreenVars(Screen);
}

void CLASS_CANVAS_SCREEN_MANAGER::GetScreenMaxSize(int Screen)
{
    T_CONFIG_SCREEN &Entry = configScreens.at(Screen);
    if (Entry.sizeMode != 0)
    {
        Entry.maxSizeH = Entry.customSizeH;
        Entry.maxSizeV = Entry.customSizeV;
        return;
    }
    // Without a custom size, the limit is the largest value that the size status variables accept.
    Entry.maxSizeH = xSCREEN_STATUS_SIZE_H_Desc->GetVarSignedMaxValue();
    Entry.maxSizeV = xSCREEN_STATUS_SIZE_V_Desc->GetVarSignedMaxValue();
}

void CLASS_CANVAS_SCREEN_MANAGER::ComputeScreenSize(int Screen)
{
    T_CONFIG_SCREEN &Entry = configScreens.at(Screen);
    if (Entry.sizeMode != 0)
    {
        Entry.sizeH = Entry.customSizeH;
        Entry.sizeV = Entry.customSizeV;
        return;
    }
    // The screen reaches from 0 to the farthest right and bottom edges of its outputs. Two outputs
    // 1920 wide at 0 and 1820 give max(1920, 3740) = 3740. The pitched sizes count here, not the
    // clamped ones.
    Entry.sizeH = 0;
    Entry.sizeV = 0;
    for (T_CONFIG_OUTPUT const *Output = Entry.firstOutput; Output != nullptr; Output = Output->nextOnScreen)
    {
        Entry.sizeH = qMax(Entry.sizeH, Output->screenPosStatusH + Output->pitchedSizeH);
        Entry.sizeV = qMax(Entry.sizeV, Output->screenPosStatusV + Output->pitchedSizeV);
    }
}

// Computes one output in steps that build on each other: the size of a slice, the area inside each
// slice, the place of each slice in the output, the rectangle around them all, and last the place
// and size on the screen. MaxH and MaxV are the limits of that screen.
void CLASS_CANVAS_SCREEN_MANAGER::UpdateOutScreenSize(int Output, int PosH, int PosV, int MaxH, int MaxV,
                                                      bool WithoutPitch)
{
    if (Output < 0 || Output >= int(configOutputs.size()))
        return;
    T_CONFIG_OUTPUT &Entry = configOutputs.at(Output);

    // In this plug mode a slice is a quarter of the output's width: 7680 gives 1920. The height is
    // not divided.
    int const Width = Entry.plugMode == PlugDpBox ? Entry.outputSizeH >> 2 : Entry.outputSizeH;
    int const Height = Entry.outputSizeV;
    // Rotations 1 and 3 exchange width and height, so slices of 1920 by 1080 become 1080 by 1920.
    // Without the permission the rotation is ignored and published as 0.
    bool const Swapped = Entry.rotationEnable && (Entry.rotation == 1 || Entry.rotation == 3);
    Entry.statusRotation = Entry.rotationEnable ? Entry.rotation : 0;
    Entry.sliceMaxSizeH = Swapped ? Height : Width;
    Entry.sliceMaxSizeV = Swapped ? Width : Height;

    // In the box plug mode, the layout of the box decides the group in place of the configured
    // one.
    int const Group = Entry.plugMode == PlugDpBox ? DpBoxGroup(Entry.dpBoxMode) : Entry.group;
    if (Group == 0)
    {
        // Set before ComputeAOI, which loops over this many slices and scales by the slice sizes
        // found above.
        Entry.sliceCount = 1;
        ComputeAOI(Output);
        Entry.maxSizeH = Entry.sliceMaxSizeH;
        Entry.maxSizeV = Entry.sliceMaxSizeV;
        T_CONFIG_SLICE &Slice = Entry.slices.front();
        // A single slice fills the whole output, so its place in the slice is also its place in
        // the output.
        Slice.statusOutputPosH = Slice.statusPosH;
        Slice.statusOutputPosV = Slice.statusPosV;
        Entry.aoiPosH = Slice.statusOutputPosH;
        Entry.aoiPosV = Slice.statusOutputPosV;
        Entry.aoiSizeH = Slice.statusSizeH;
        Entry.aoiSizeV = Slice.statusSizeV;
    }
    else
    {
        int Count = 1;
        int Columns = 1;
        int Rows = 1;
        FormatHlp_GetGroupOutputLayout(Group, Count, Columns, Rows);
        // Cuts the rows to the slices that exist: with 4 slices and 2 columns, a layout of 3 rows
        // is cut to 2, and k below goes no further than 3.
        Rows = qMin(Rows, int(Entry.slices.size()) / qMax(1, Columns));
        Entry.sliceCount = Columns * Rows;
        ComputeAOI(Output);
        Entry.maxSizeH = Entry.sliceMaxSizeH * Columns;
        Entry.maxSizeV = Entry.sliceMaxSizeV * Rows;
        int MinH = INT_MAX;
        int MinV = INT_MAX;
        int MaxRight = 0;
        int MaxBottom = 0;
        for (int i = 0; i < Rows; ++i)
            for (int j = 0; j < Columns; ++j)
            {
                // Slices are numbered row by row, so the left neighbour is k - 1 and the upper one
                // k - Columns. Both have been placed by the time this slice is reached.
                int const k = i * Columns + j;
                T_CONFIG_SLICE &Slice = Entry.slices.at(k);
                if (Slice.sliceMode != 0)
                {
                    // The custom position is a share of the free room, not of the output: a slice
                    // 1920 wide in an output of 3840 at 50000 starts at 960, and at 100000 it
                    // touches the right edge.
                    Slice.statusOutputPosH = Scale(Entry.maxSizeH - Slice.statusSizeH, Slice.sliceCustomPosH);
                    Slice.statusOutputPosV = Scale(Entry.maxSizeV - Slice.statusSizeV, Slice.sliceCustomPosV);
                }
                else
                {
                    // A slice starts where its left and upper neighbours end.
                    Slice.statusOutputPosH = j * Entry.sliceMaxSizeH;
                    Slice.statusOutputPosV = i * Entry.sliceMaxSizeV;
                    // If the left neighbour starts at 0 and is cut to 1800 of its 1920 pixels,
                    // this slice starts at 1800 and no gap is left between them.
                    if (j > 0)
                        Slice.statusOutputPosH =
                            Entry.slices.at(k - 1).statusOutputPosH + Entry.slices.at(k - 1).statusSizeH;
                    if (i > 0)
                        Slice.statusOutputPosV =
                            Entry.slices.at(k - Columns).statusOutputPosV + Entry.slices.at(k - Columns).statusSizeV;
                    if (Slice.statusOutputPosH + Slice.statusSizeH > Entry.maxSizeH)
                        Slice.statusOutputPosH = Entry.maxSizeH - Slice.statusSizeH;
                    if (Slice.statusOutputPosV + Slice.statusSizeV > Entry.maxSizeV)
                        Slice.statusOutputPosV = Entry.maxSizeV - Slice.statusSizeV;
                }
                MinH = qMin(MinH, Slice.statusOutputPosH);
                MinV = qMin(MinV, Slice.statusOutputPosV);
                MaxRight = qMax(MaxRight, Slice.statusOutputPosH + Slice.statusSizeH);
                MaxBottom = qMax(MaxBottom, Slice.statusOutputPosV + Slice.statusSizeV);
            }
        // The area is the smallest rectangle around the slices, so gaps between slices placed
        // freely belong to it.
        Entry.aoiPosH = MinH;
        Entry.aoiPosV = MinV;
        Entry.aoiSizeH = MaxRight - MinH;
        Entry.aoiSizeV = MaxBottom - MinV;
    }

    // A position at or past the limit is moved back to the last pixel: 2000 on a screen of 1920
    // becomes 1919, which leaves a clamped width of 1.
    Entry.screenPosStatusH = PosH < MaxH ? PosH : MaxH - 1;
    Entry.screenPosStatusV = PosV < MaxV ? PosV : MaxV - 1;
    if (WithoutPitch)
    {
        Entry.pitchedSizeH = Entry.aoiSizeH;
        Entry.pitchedSizeV = Entry.aoiSizeV;
    }
    else
    {
        // The pitch ratios are in thousandths: a width of 1920 at 1500 covers 2880 screen pixels.
        // The product is formed in 64 bits so that it cannot overflow before the division.
        Entry.pitchedSizeH = int(qint64(Entry.aoiSizeH) * Entry.pitchRatioH / 1000);
        Entry.pitchedSizeV = int(qint64(Entry.pitchRatioV) * Entry.aoiSizeV / 1000);
    }
    // What is left of the output inside the screen: at 3000 on a screen of 3840, a pitched width
    // of 1920 is cut to 840. The pitched size itself stays uncut for the screen size and the
    // covering test.
    Entry.clampedSizeH =
        Entry.screenPosStatusH + Entry.pitchedSizeH <= MaxH ? Entry.pitchedSizeH : MaxH - Entry.screenPosStatusH;
    Entry.clampedSizeV =
        Entry.screenPosStatusV + Entry.pitchedSizeV <= MaxV ? Entry.pitchedSizeV : MaxV - Entry.screenPosStatusV;
}

// Takes the entry out of whichever list it is in; linkedScreen names the list, whose head moves on
// only if the entry was the head. On an entry that is in no list, it does no more than set the
// mark. All links are reset, so the entry can be added again.
void CLASS_CANVAS_SCREEN_MANAGER::UnlinkOutput(T_CONFIG_OUTPUT &Entry)
{
    Entry.modified = true;
    if (Entry.linkedScreen >= 0 && Entry.linkedScreen < int(configScreens.size()) &&
        configScreens.at(Entry.linkedScreen).firstOutput == &Entry)
        configScreens.at(Entry.linkedScreen).firstOutput = Entry.nextOnScreen;
    if (Entry.prevOnScreen != nullptr)
        Entry.prevOnScreen->nextOnScreen = Entry.nextOnScreen;
    if (Entry.nextOnScreen != nullptr)
        Entry.nextOnScreen->prevOnScreen = Entry.prevOnScreen;
    Entry.prevOnScreen = nullptr;
    Entry.nextOnScreen = nullptr;
    Entry.linkedScreen = -1;
}

void CLASS_CANVAS_SCREEN_MANAGER::AddOutputToScreen(int Screen, int Output)
{
    if (Screen < 0 || Screen >= int(configScreens.size()) || Output < 0 || Output >= int(configOutputs.size()))
        return;
    T_CONFIG_OUTPUT &Entry = configOutputs.at(Output);
    T_CONFIG_SCREEN &Target = configScreens.at(Screen);
    // An entry still linked (to this list or another) is taken out first:
    // linking it twice would make the list cyclic.
    if (Entry.linkedScreen >= 0)
        UnlinkOutput(Entry);
    Entry.modified = true;
    Entry.linkedScreen = Screen;
    Entry.nextOnScreen = nullptr;
    if (Target.firstOutput == nullptr)
    {
        Target.firstOutput = &Entry;
        Entry.prevOnScreen = nullptr;
        Entry.outputIndex = Output;
        return;
    }
    // New entries go to the end, which keeps the order in which they are added. This matters for
    // an auxiliary screen, which takes its layers from its first output.
    T_CONFIG_OUTPUT *Last = Target.firstOutput;
    while (Last->nextOnScreen != nullptr)
        Last = Last->nextOnScreen;
    Last->nextOnScreen = &Entry;
    Entry.prevOnScreen = Last;
}

// An output that is linked to another screen keeps its place there and is only marked for
// publishing.
void CLASS_CANVAS_SCREEN_MANAGER::RemoveOutputFromScreen(int Screen, T_CONFIG_OUTPUT *Entry)
{
    if (Entry == nullptr || Screen < 0 || Screen >= int(configScreens.size()))
        return;
    if (Entry->linkedScreen == Screen)
    {
        UnlinkOutput(*Entry);
        return;
    }
    Entry->modified = true;
}

// Publishes every marked output, whichever call set the mark; an output that was unlinked from
// another screen goes out here too.
void CLASS_CANVAS_SCREEN_MANAGER::UpdateModifiedOutputScreen()
{
    for (int o : qAsConst(outputList))
    {
        if (!configOutputs.at(o).modified)
            continue;
        configOutputs.at(o).modified = false;
        UpdateOutputScreenVars(o);
    }
}

void CLASS_CANVAS_SCREEN_MANAGER::UpdateOutputScreenVars(int Output)
{
    T_CONFIG_OUTPUT const &Entry = configOutputs.at(Output);
    T_AT const &At = outputAt.at(Output);
    T_PUBLISHED const Status = Published();
    int const SizeCount = T_PUBLISHED::SizeCount;

    // A grouped or disabled output publishes zeros while its entry keeps the computed values. The
    // fields are not cleared, only the variables.
    bool const Off = Entry.globalStatus == StatusDisable || Entry.globalStatus == StatusGrouped;
    Publish(Status.Head, T_PUBLISHED::HeadCount, Entry, At, Off);
    WriteBool(xOUT_AOI_STATUS_ROTATION_CAPABILITY_Desc, Off ? false : Entry.rotationEnable, At);
    Publish(&Status.Rotation, 1, Entry, At, Off);
    if (Off)
    {
        // Sizes first, the area-of-interest position last; the slice count,
        // slice sizes and slice variables keep their values.
        Publish(Status.Sizes, 2, Entry, At, true);
        // From row 4, 12 - 4 = 8 rows: all the sizes after the maximum, then the position on the
        // screen. The area position in rows 2 and 3 is left for last.
        Publish(Status.Sizes + 4, SizeCount - 4, Entry, At, true);
        Publish(Status.Sizes + 2, 2, Entry, At, true);
        return;
    }
    Publish(Status.Slices, T_PUBLISHED::SliceCount, Entry, At, false);
    Publish(Status.Sizes, SizeCount, Entry, At, false);
    T_SLICE_VARS const Table = SliceVars();
    // Slices beyond the current count are not written and keep their last published status.
    for (int s = 0; s < Entry.sliceCount && s < int(Entry.slices.size()); ++s)
    {
        T_CONFIG_SLICE const &Slice = Entry.slices.at(s);
        // The last six rows, 8 to 13, are the status. The settings before them are inputs and must
        // not be written: for a slice without a custom area, ComputeAOI has put pixel values into
        // those fields.
        for (int i = T_SLICE_VARS::Count - 6; i < T_SLICE_VARS::Count; ++i)
            WriteSigned(static_cast<CLASS_VARS_SIGNED<int> *>(Table.Fields[i].Var), Slice.*Table.Fields[i].Field,
                        SliceAt(Output, s));
    }
}

void CLASS_CANVAS_SCREEN_MANAGER::UpdateScreenVars(int Screen)
{
    T_CONFIG_SCREEN const &Entry = configScreens.at(Screen);
    T_AT const &At = screenAt.at(Screen);
    // The four flags belong to proper screens; an auxiliary one publishes false for each, whatever
    // its entry holds.
    bool const Proper = Screen < Screens();
    WriteBool(xSCREEN_STATUS_IS_SEAMLESS_Desc, Proper && Entry.isSeamless, At);
    WriteBool(xSCREEN_STATUS_IS_4KPURPLE_Desc, Proper && Entry.is4kPurple, At);
    WriteBool(xSCREEN_STATUS_IS_PERSPECTIVE_Desc, Proper && Entry.isPerspective, At);
    WriteBool(xSCREEN_STATUS_IS_STACKED_Desc, Proper && Entry.isStacked, At);
    if (Proper)
    {
        WriteBool(xSCREEN_STATUS_IS_AUX_ADVANCED_Desc, true, At);
        // Unlike the other values, the bit array is written each time, without a comparison with
        // the one held.
        if (Direct(xSCREEN_STATUS_COVERING_WARNING_Desc, At))
            xSCREEN_STATUS_COVERING_WARNING_Desc->LinearSetBoolArray(Write, Entry.coveringWarning, At.Linear);
        else
            xSCREEN_STATUS_COVERING_WARNING_Desc->SetBoolArray(Write, Entry.coveringWarning, Values(At));
    }
    else
    {
        // An auxiliary screen that shows outputs takes its layers from its
        // first output: as many "DUAL" layers as its capability when it feeds
        // an advanced auxiliary screen, else one layer of that capability.
        bool const Shows = Entry.appliedMode == 1 && Entry.firstOutput != nullptr;
        int const Capability = Shows ? Entry.firstOutput->capability : 0;
        bool const Advanced = Shows && Entry.firstOutput->auxAdvanced;
        int const Count = Shows ? 1 : 0;
        WriteBool(xSCREEN_STATUS_IS_AUX_ADVANCED_Desc, Advanced, At);
        // With a capability of 2, an advanced auxiliary screen has 2 layers and layers 1 and 2 get
        // 1 each. Otherwise it has one layer, and layer 1 gets the value 2. Layer 0 gets 0 in both
        // cases.
        WriteSigned(xSCREEN_STATUS_LAYER_COUNT_Desc, Advanced ? Capability : Count, At);
        WriteSigned(xSCREEN_STATUS_OUTPUT_COUNT_Desc, Count, At);
        WriteSigned(xSCREEN_STATUS_CAPABILITIES_COUNT_Desc, Count, At);
        int const Layers = ENUM_LAYER_Desc->GetCount();
        // Goes through all layers, so that those of an earlier, larger capability return to 0.
        for (int Layer = 0; Layer < Layers; ++Layer)
        {
            int Value = 0;
            if (Advanced)
                Value = Layer >= 1 && Layer <= Capability ? 1 : 0;
            else if (Shows)
                Value = Layer == 1 ? Capability : 0;
            WriteSigned(xSCREENLAYER_STATUS_CAPABILITY_Desc, Value,
                        MakePosition(IDX_SCREENAUX_LAYER_Desc, Screen, Layer));
        }
    }
    WriteSigned(xSCREEN_STATUS_SIZE_H_Desc, Entry.sizeH, At);
    WriteSigned(xSCREEN_STATUS_SIZE_V_Desc, Entry.sizeV, At);
}

// With position 0, the limits of a lone output and no pitch, the pitched size equals the area. The
// last call publishes other marked outputs as well, which is why UpdateOutput looks for them
// before it leaves a refresh out.
void CLASS_CANVAS_SCREEN_MANAGER::UpdateDirectOutScreenInfo(int Output)
{
    if (Output < 0 || Output >= int(configOutputs.size()))
        return;
    configOutputs.at(Output).modified = true;
    UpdateOutScreenSize(Output, 0, 0, AloneMax, AloneMax, true);
    UpdateModifiedOutputScreen();
}

// ---------------------------------------------------------------------------
// Areas of interest, overscan compensation and covering

void CLASS_CANVAS_SCREEN_MANAGER::ComputeAOI(int Output)
{
    T_CONFIG_OUTPUT &Entry = configOutputs.at(Output);
    int const Mw = Entry.sliceMaxSizeH;
    int const Mh = Entry.sliceMaxSizeV;
    // Needs sliceCount and the slice sizes, which UpdateOutScreenSize sets first. Slices beyond
    // the count keep their old areas.
    for (int k = 0; k < Entry.sliceCount && k < int(Entry.slices.size()); ++k)
    {
        T_CONFIG_SLICE &Slice = Entry.slices.at(k);
        if (Slice.aoiMode != 0)
        {
            int PosH = Scale(Mw, Slice.aoiCustomPosH);
            int PosV = Scale(Mh, Slice.aoiCustomPosV);
            // In a slice 1920 wide, a position of 50000 gives 960 and a width of 75000 gives 1440.
            // They end at 2400, past the edge, so the width is cut to 1920 - 960 = 960.
            int const WantH = Scale(Mw, Slice.aoiCustomWidthH);
            int const WantV = Scale(Mh, Slice.aoiCustomWidthV);
            // Cut at the slice edge; a size that truncates to nothing keeps one pixel.
            int SizeH = WantH + PosH <= Mw ? WantH : Mw - PosH;
            int SizeV = WantV + PosV <= Mh ? WantV : Mh - PosV;
            // A position of 100000 in a slice 1920 wide gives 1920, which leaves no width. The
            // size becomes 1 and the position goes back to 1919, so that the pixel lies inside the
            // slice.
            if (SizeH == 0 && Mw != 0)
            {
                SizeH = 1;
                if (PosH >= Mw)
                    --PosH;
            }
            if (SizeV == 0 && Mh != 0)
            {
                SizeV = 1;
                if (PosV >= Mh)
                    --PosV;
            }
            Slice.statusPosH = PosH;
            Slice.statusPosV = PosV;
            Slice.statusSizeH = SizeH;
            Slice.statusSizeV = SizeV;
            continue;
        }
        // Without a custom area, the setting fields serve as working storage in pixels: the full
        // slice first, then what the compensation makes of it. The settings themselves return with
        // the next ReadSlices, so the fields must not be read as relative values in between.
        Slice.aoiCustomPosH = 0;
        Slice.aoiCustomPosV = 0;
        Slice.aoiCustomWidthH = Mw;
        Slice.aoiCustomWidthV = Mh;
        ComputeOverscanCompensation(Output, k);
        Slice.statusPosH = Slice.aoiCustomPosH;
        Slice.statusPosV = Slice.aoiCustomPosV;
        Slice.statusSizeH = Slice.aoiCustomWidthH;
        Slice.statusSizeV = Slice.aoiCustomWidthV;
    }
    Entry.modified = true;
}

// Shrinks the fitted rectangle by the compensation percentage, centred; the
// height is the closest one within half a percent for which the width keeps
// the fitted aspect ratio exactly, else the reduced height.
void CLASS_CANVAS_SCREEN_MANAGER::ComputeOverscanCompensation(int Output, int SliceNumber)
{
    T_CONFIG_SLICE &Slice = configOutputs.at(Output).slices.at(SliceNumber);
    int const V = Slice.overscanComp;
    qint64 const Fw = Slice.aoiCustomWidthH;
    qint64 const Fh = Slice.aoiCustomWidthV;
    // An empty slice stays as fitted.
    if (V == 0 || Fw <= 0 || Fh <= 0)
        return;
    // The bounds are in thousandths of the height. For a compensation of 3 on 1920 by 1080, Hi is
    // 970 * 1080 / 1000 = 1047 and Lo is 1042. Going down, 1044 is the first height with a whole
    // width, 1856, so the area lies at 32, 18.
    qint64 const Hi = (1000 - 10 * V) * Fh / 1000;
    qint64 const Lo = (995 - 10 * V) * Fh / 1000;
    qint64 Found = -1;
    for (qint64 d = Hi; d >= Lo && Found < 0; --d)
        if (Fw * d % Fh == 0)
            Found = d;
    // Heights above Hi are tried only when none below fits. For a compensation of 1 on 1920 by
    // 1080, nothing fits from 1069 down to 1063; going up to 1074, 1071 fits with a width of 1904.
    if (Found < 0)
    {
        qint64 const Top = qMax(Hi, (1005 - 10 * V) * Fh / 1000);
        for (qint64 d = Hi + 1; d <= Top && Found < 0; ++d)
            if (Fw * d % Fh == 0)
                Found = d;
    }
    // When no height fits in either direction, Hi is used and the width is rounded down, so the
    // aspect ratio is then only approximate.
    qint64 const D = Found >= 0 ? Found : Hi;
    qint64 const Q = Fw * D / Fh;
    // An odd remainder leaves the extra pixel on the right or at the bottom: a height of 1071 in
    // 1080 starts at 4, with 5 lines below it.
    Slice.aoiCustomPosH = int((Fw - Q) >> 1);
    Slice.aoiCustomPosV = int((Fh - D) >> 1);
    Slice.aoiCustomWidthH = int(Q);
    Slice.aoiCustomWidthV = int(D);
}

// Warns of each output whose overlaps with the other outputs of the screen add up to more than 75%
// of its own pitched area. It only sets bits; UpdateScreenInfo clears them beforehand.
void CLASS_CANVAS_SCREEN_MANAGER::ComputeCoveringWarning(int Screen)
{
    T_CONFIG_SCREEN &Entry = configScreens.at(Screen);
    // The pixels that two outputs have in common, 0 when they only touch or lie apart. With
    // outputs of 1920 by 1080 at 0 and 1820 on the same line, it is 100 * 1080 = 108000. The edges
    // are added in 64 bits so that the sums cannot overflow.
    auto Shared = [](T_CONFIG_OUTPUT const *A, T_CONFIG_OUTPUT const *B) -> qint64 {
        qint64 const Width =
            qMin<qint64>(qint64(A->screenPosStatusH) + A->pitchedSizeH, qint64(B->screenPosStatusH) + B->pitchedSizeH) -
            qMax(A->screenPosStatusH, B->screenPosStatusH);
        qint64 const Height =
            qMin<qint64>(qint64(A->screenPosStatusV) + A->pitchedSizeV, qint64(B->screenPosStatusV) + B->pitchedSizeV) -
            qMax(A->screenPosStatusV, B->screenPosStatusV);
        return Width > 0 && Height > 0 ? Width * Height : 0;
    };
    for (T_CONFIG_OUTPUT const *Cur = Entry.firstOutput; Cur != nullptr; Cur = Cur->nextOnScreen)
    {
        float const Area = float(qint64(Cur->pitchedSizeH) * Cur->pitchedSizeV);
        // A part covered by two other outputs counts twice: two overlaps of 40% give 0.8 and a
        // warning, even when both lie on the same pixels.
        float Sum = 0;
        for (T_CONFIG_OUTPUT const *Other = Entry.firstOutput; Other != nullptr; Other = Other->nextOnScreen)
        {
            if (Other == Cur)
                continue;
            qint64 const Pixels = Shared(Cur, Other);
            // Shared pixels exist only if both outputs have a positive size, so this test also
            // keeps Area from being 0 in the division.
            if (Pixels > 0)
                Sum += float(Pixels) / Area;
        }
        // The bit number is the output number, so an output beyond the length of the array gets no
        // warning bit.
        if (Sum > 0.75f && Cur->outputIndex >= 0 && Cur->outputIndex < Entry.coveringWarning.size())
            Entry.coveringWarning.setBit(Cur->outputIndex);
    }
}
