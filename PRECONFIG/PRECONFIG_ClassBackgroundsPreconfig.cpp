/*
 * Keeps two results current: for each output, the layer sources its native sets may use, and for
 * each screen, native set and output, whether the chosen source can be shown. The source sets are
 * held in memory as bit arrays; a live-input pass and a still pass each rewrite their own range of
 * bits, then publish whole arrays. Validity is not kept in memory but computed from the output's
 * screen selection and a comparison of capabilities. The constructor runs all three passes before
 * it connects the signals, and the connections are queued, so later work runs from the event loop.
 */
#include "PRECONFIG_ClassBackgroundsPreconfig.h"

#include "PRECONFIG_Common.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"

#include <optional>
#include <vector>

namespace
{
QStringList const &Src = VAR_EVT_SRC_INTERNAL;
QStringList const &Status = VAR_EVT_SRC_COM_INTERN;

// ENUM_INPUTLAYER
constexpr int LayerNone = 0;
constexpr int FirstLive = 1;
constexpr int LastLive = 32;
constexpr int FirstStill = 33;
constexpr int LastStill = 80;
constexpr int LayerColor = 113;
// ENUM_OUTPUT_SELECT
constexpr int SelectNone = 0;
// ENUM_OUTPUT_STATUS
constexpr int StatusDisable = 0;
constexpr int StatusGrouped = 3;

QList<int> Outputs()
{
    return IDX_OUTPUT_Desc->GetDimInList(DIM_OUTPUT_Desc);
}

int OutputCount()
{
    return ENUM_OUTPUT_Desc->GetCount();
}

int OutputCapability(int Output)
{
    return xCONFIGOUTPUT_CAPABILITY_Desc->GetVarSigned(Src, {Output});
}

// Ignores a bit outside the array, because QBitArray::setBit needs a valid index and the
// translated layer numbers reach this function unchecked.
void SetBit(QBitArray &Bits, int Bit, bool Value = true)
{
    if (Bit >= 0 && Bit < Bits.size())
        Bits.setBit(Bit, Value);
}

// One setting over a one-dimension index, each position read at most once,
// through the read hooks or not; a position outside the index is read (and
// its error traced) on every call.
class T_READ_ONCE
{
public:
    T_READ_ONCE(CLASS_VARS_SIGNED<int> *Setting, bool WithHooks)
        : Var(Setting), Hooked(WithHooks), Fold(Setting->GetIndex())
    {
    }
    int operator()(int Position)
    {
        int Linear = 0;
        if (!Fold.Linear({Position}, &Linear))
            return Hooked ? Var->GetVarSigned(Src, {Position}) : Var->GetVarSignedValue(Src, {Position});
        if (Seen.empty())
            Seen.resize(size_t(Var->GetIndex()->GetNumberOfItems()));
        // An empty optional means not read yet, so a setting whose value is 0 is still remembered
        // as read.
        std::optional<int> &Value = Seen[size_t(Linear)];
        if (!Value)
            Value = Hooked ? Var->LinearGetVarSigned(Src, Linear) : Var->LinearGetVarSignedValue(Src, Linear);
        return *Value;
    }

private:
    CLASS_VARS_SIGNED<int> *const Var;
    bool const Hooked;
    PRECONFIG_FOLD const Fold;
    std::vector<std::optional<int>> Seen;
};

// What the validity of native-set entries reads besides their layer sources,
// for one evaluation: it writes validity only, which none of these settings
// follows. Main thread.
struct T_ENTRY_READS
{
    int const Outputs = OutputCount();
    T_READ_ONCE AuxSelect{xCONFIGOUTPUT_SCREENAUX_SELECT_Desc, false};
    T_READ_ONCE OutputCapability{xCONFIGOUTPUT_CAPABILITY_Desc, true};
    T_READ_ONCE InputCapability{xIN_CONFIG_CAPABILITY_Desc, true};
    T_READ_ONCE StillCapability{xSTILL_SLOT_CONFIG_CAPABILITY_Desc, true};
};

// Decides in order: the output must be selected for the screen, the source must be of a known
// kind, and a live or still source must not need more than the output's capability. Source numbers
// 81 to 112, negative ones and those above 113 match no branch and are invalid.
bool EntryValid(T_ENTRY_READS &Reads, int Screen, int Output, int Source)
{
    // The selection is one higher than the screen number: entries of screen 2 need the value 3,
    // and 0 matches no screen from 0 up.
    if (Reads.AuxSelect(Output) != Screen + 1)
        return false;
    if (Source == LayerNone || Source == LayerColor)
        return true;
    // The output bound is tested first, so no capability is read for an output outside the
    // enumeration. Source 32 still takes this branch, 33 goes to the still one.
    if (Source >= FirstLive && Source <= LastLive)
        return Output < Reads.Outputs &&
               Reads.InputCapability(TranslateEnumInputLayerToEnumInput(Source)) <= Reads.OutputCapability(Output);
    if (Source >= FirstStill && Source <= LastStill)
        return Output < Reads.Outputs &&
               Reads.StillCapability(TranslateEnumInputLayerToEnumStill(Source)) <= Reads.OutputCapability(Output);
    return false;
}

void UpdateEntryValid(T_ENTRY_READS &Reads, int Screen, int NativeSet, int Output, int Source)
{
    xSCREEN_NATIVESET_OUTPUT_VALID_Desc->SetBool(Status, EntryValid(Reads, Screen, Output, Source),
                                                 {Screen, NativeSet, Output});
}
}

CLASS_BACKGROUNDS_PRECONFIG::CLASS_BACKGROUNDS_PRECONFIG(QObject *Parent) : QObject(Parent)
{
    QBitArray Initial(ENUM_INPUTLAYER_Desc->GetCount());
    // Bit 0, no layer, is set once here and stays, since the two passes clear only bits 1 to 32
    // and 33 to 80.
    SetBit(Initial, LayerNone);
    QList<int> const OutputList = Outputs();
    for (int Output = 0; Output < OutputList.size(); ++Output)
        OutputSources.append(Initial);
    InputNamedOutputs = QBitArray(OutputSources.size());
    StillNamedOutputs = QBitArray(OutputSources.size());

    ParseInputs();
    ParseStills();
    UpdateNativeSetScreenOutputValid();

    connect(xIN_PRECONFIG_APPLY_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_BACKGROUNDS_PRECONFIG::SLOT_PreconfigChangedInput, Qt::QueuedConnection);
    connect(xPRECONFIG_APPLY_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_BACKGROUNDS_PRECONFIG::SLOT_PreconfigChangedInput, Qt::QueuedConnection);
    connect(xSTILL_SLOT_PRECONFIG_APPLY_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_BACKGROUNDS_PRECONFIG::SLOT_PreconfigChangedStill, Qt::QueuedConnection);
    connect(xSCREEN_NATIVESET_OUTPUT_INPUTNUM_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_BACKGROUNDS_PRECONFIG::SLOT_NativeSetChanged, Qt::QueuedConnection);
}

CLASS_BACKGROUNDS_PRECONFIG::~CLASS_BACKGROUNDS_PRECONFIG() = default;

void CLASS_BACKGROUNDS_PRECONFIG::ClearSources(int First, int Last)
{
    // QBitArray::fill excludes its end position, hence Last + 1: the live range 1 to 32 is filled
    // from 1 up to, but not including, 33. The qMin keeps the end inside a shorter array.
    for (QBitArray &Sources : OutputSources)
        Sources.fill(false, First, qMin(Last + 1, Sources.size()));
}

void CLASS_BACKGROUNDS_PRECONFIG::PublishSources(QBitArray const &Named, QBitArray &PreviouslyNamed)
{
    // An output named last time but not now is published too, so that its removed source leaves
    // the published array. For example, when the only input native of output 1 is set to none,
    // just PreviouslyNamed holds bit 1.
    for (int Output = 0; Output < OutputSources.size(); ++Output)
        if (Named.testBit(Output) || PreviouslyNamed.testBit(Output))
            xSCREEN_NATIVESET_OUTPUT_INPUTNUM_VALIDITY_Desc->SetBoolArray(Status, OutputSources.at(Output), {Output});
    PreviouslyNamed = Named;
}

void CLASS_BACKGROUNDS_PRECONFIG::ParseInputs()
{
    // Has to come before the loop, which only adds sources. The still bits stay as ParseStills
    // left them.
    ClearSources(FirstLive, LastLive);
    QBitArray Named(OutputSources.size());
    QList<int> const OutputList = Outputs();
    for (int Input : IDX_INPUT_Desc->GetDimInList(DIM_INPUT_Desc))
    {
        int const NativeOf = xIN_NATIVE_OF_Desc->GetVarSigned(Src, {Input});
        QBitArray Compatible(OutputCount());
        // Native of nothing: the status and an all-false compatibility are still written, to
        // replace what an earlier pass published.
        if (NativeOf == SelectNone)
        {
            xIN_IS_NATIVE_OF_Desc->SetVarSigned(Status, SelectNone, {Input});
            xIN_IS_NATIVE_OF_COMPATIBLE_Desc->SetBoolArray(Status, Compatible, {Input});
            continue;
        }
        int const Output = TranslateEnumOutputSelectIntoEnumOutput(NativeOf);
        xIN_IS_NATIVE_OF_Desc->SetVarSigned(Status, NativeOf, {Input});
        int const Capability = xIN_CONFIG_CAPABILITY_Desc->GetVarSigned(Src, {Input});
        if (Output >= 0 && Output < OutputSources.size())
        {
            // The source is added only if the output has enough capability, yet the output counts
            // as named either way, so the loss of a source is published as well.
            if (Capability <= OutputCapability(Output))
                SetBit(OutputSources[Output], TranslateEnumInputIntoEnumInputlayer(Input));
            Named.setBit(Output);
        }
        // Runs even when Output is out of range: the list covers the outputs that are neither
        // grouped nor disabled, whichever one the input names. Skipped outputs keep false.
        for (int Other : OutputList)
        {
            int const State = xCONFIGOUTPUT_STATUS_GLOBAL_Desc->GetVarSigned(Src, {Other});
            if (State != StatusGrouped && State != StatusDisable)
                SetBit(Compatible, Other, Capability <= OutputCapability(Other));
        }
        xIN_IS_NATIVE_OF_COMPATIBLE_Desc->SetBoolArray(Status, Compatible, {Input});
    }
    PublishSources(Named, InputNamedOutputs);
}

void CLASS_BACKGROUNDS_PRECONFIG::ParseStills()
{
    ClearSources(FirstStill, LastStill);
    QBitArray Named(OutputSources.size());
    for (int Still : IDX_STILL_Desc->GetDimInList(DIM_STILL_Desc))
    {
        int const NativeOf = xSTILL_SLOT_NATIVE_OF_Desc->GetVarSigned(Src, {Still});
        xSTILL_SLOT_STATUS_IS_NATIVE_OF_Desc->SetVarSigned(Status, NativeOf, {Still});
        if (NativeOf == SelectNone)
            continue;
        int const Output = TranslateEnumOutputSelectIntoEnumOutput(NativeOf);
        if (Output < 0 || Output >= OutputSources.size())
            continue;
        if (xSTILL_SLOT_CONFIG_CAPABILITY_Desc->GetVarSigned(Src, {Still}) == OutputCapability(Output))
            SetBit(OutputSources[Output], TranslateEnumStillIntoEnumInputlayer(Still));
        // Outside the capability test, so a still that no longer matches has its output
        // republished without it.
        Named.setBit(Output);
    }
    PublishSources(Named, StillNamedOutputs);
}

void CLASS_BACKGROUNDS_PRECONFIG::UpdateNativeSetScreenOutputValid()
{
    QList<int> const OutputList = Outputs();
    T_ENTRY_READS Reads;
    CLASS_VARS_SIGNED<int> *const Sources = xSCREEN_NATIVESET_OUTPUT_INPUTNUM_Desc;
    CLASS_VARS_BOOL *const Valid = xSCREEN_NATIVESET_OUTPUT_VALID_Desc;
    // At the start nothing hears these changes yet: each is stored and traced
    // as its write would be, without the write's way through the hooks.
    bool const Unheard = !Valid->HasValueCallbacks() && VarsCallBackExtern_StatusChangeUnheard(Valid);
    PRECONFIG_FOLD const Fold(Valid->GetIndex());
    for (int Screen = 0; Screen <= DIM_SCREEN_Desc->GetMaxValue(); ++Screen)
        for (int NativeSet = 0; NativeSet <= DIM_NATIVESET_Desc->GetMaxValue(); ++NativeSet)
            for (int Output : OutputList)
            {
                int const Source = Sources->GetVarSignedValue(Src, {Screen, NativeSet, Output});
                int Linear = 0;
                // The direct path needs both an unheard variable and a position inside its index;
                // otherwise the entry takes the ordinary write.
                if (!Unheard || !Fold.Linear({Screen, NativeSet, Output}, &Linear))
                {
                    UpdateEntryValid(Reads, Screen, NativeSet, Output, Source);
                    continue;
                }
                bool const Value = EntryValid(Reads, Screen, Output, Source);
                if (Valid->CacheReadVarValue(Linear, QString()) == Value)
                    continue;
                Valid->CacheWriteVarValue(Value, Linear, QString());
                VarsCallBackExtern_TraceUnheardChange(Valid, Status, Value, Linear);
            }
}

void UpdateNativeSetEntryValid(int Screen, int NativeSet, int Output, int Source)
{
    T_ENTRY_READS Reads;
    UpdateEntryValid(Reads, Screen, NativeSet, Output, Source);
}

void CLASS_BACKGROUNDS_PRECONFIG::SLOT_NativeSetChanged(CLASS_VARS *pDesc, T_VAR_EVT_SRC, SDWord linearIndex,
                                                        QVariant value)
{
    std::vector<int> Index;
    pDesc->GetIndexInList(linearIndex, Index);
    // The position is screen, native set, output; a shorter one cannot name an entry. The source
    // is the one carried by the signal and is not read again.
    if (Index.size() < 3)
        return;
    UpdateNativeSetEntryValid(Index[0], Index[1], Index[2], value.toInt());
}

void CLASS_BACKGROUNDS_PRECONFIG::SLOT_PreconfigChangedInput(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant value)
{
    if (!value.toBool())
        return;
    UpdateNativeSetScreenOutputValid();
    ParseInputs();
}

void CLASS_BACKGROUNDS_PRECONFIG::SLOT_PreconfigChangedStill(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant value)
{
    if (!value.toBool())
        return;
    // Validity is evaluated again for live sources too, while only the still bits are rebuilt.
    UpdateNativeSetScreenOutputValid();
    ParseStills();
}

#include "moc_PRECONFIG_ClassBackgroundsPreconfig.cpp"
