/*
 * Ties the live picture settings of each input plug to a numbered settings memory, slot number 0
 * meaning none. A signal change keeps the attached memory if it still fits; otherwise
 * FindSlotForInput scores the valid memories and loads the best, or saves changed settings into a
 * slot from GetFreeSlot. A plug is detached before its settings are reset or loaded in bulk, so
 * that the memory it used is not overwritten. Saves and loads advance one shared use clock,
 * ageLastUsed, whose stamps decide which memory is evicted when all are taken. Clearing a valid
 * flag comes back as a queued event that sends the attached inputs searching again.
 */
#include "INPUT_ClassInputSetting.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <array>
#include <vector>

#define INPUT_SETTING_LOCATION(Function) \
    (QStringLiteral("INPUT/INPUT_ClassInputSetting " Function "() Line ") + QString::number(__LINE__) + " ")

namespace
{
T_VAR_EVT_SRC const &Src()
{
    return VAR_EVT_SRC_INTERNAL;
}

// A live setting of the input plugs and its twin in the memories.
struct T_SETTING_PAIR
{
    // Takes a linear input plug index, whereas Mem takes a linear memory index; the two must not
    // be exchanged.
    CLASS_VARS *Live;
    CLASS_VARS *Mem;
};
// Has to equal the number of pairs below. Too many pairs do not compile, but too few leave null
// pointers at the end of the array, which the loops would dereference.
constexpr int SETTING_COUNT = 38;

// The settings in the order saves, loads and resets walk them.
std::array<T_SETTING_PAIR, SETTING_COUNT> Settings()
{
    // Built anew at each call from the current descriptor pointers. A pair added here also needs
    // its live variable in the list watched by CLASS_INPUT_REQUEST, or a change of it will not
    // request a memory.
    return {{
        {xSET_BRIGHTNESS_Desc, xSETMEM_BRIGHTNESS_Desc},
        {xSET_CONTRAST_Desc, xSETMEM_CONTRAST_Desc},
        {xSET_SATURATION_Desc, xSETMEM_SATURATION_Desc},
        {xSET_HUE_Desc, xSETMEM_HUE_Desc},
        {xSET_USER_GAIN_R_Desc, xSETMEM_USER_GAIN_R_Desc},
        {xSET_USER_GAIN_G_Desc, xSETMEM_USER_GAIN_G_Desc},
        {xSET_USER_GAIN_B_Desc, xSETMEM_USER_GAIN_B_Desc},
        {xSET_USER_OFFSET_R_Desc, xSETMEM_USER_OFFSET_R_Desc},
        {xSET_USER_OFFSET_G_Desc, xSETMEM_USER_OFFSET_G_Desc},
        {xSET_USER_OFFSET_B_Desc, xSETMEM_USER_OFFSET_B_Desc},
        {xSET_SHARPNESS_Desc, xSETMEM_SHARPNESS_Desc},
        {xSET_PULLDOWN_2_2_Desc, xSETMEM_PULLDOWN_2_2_Desc},
        {xSET_PULLDOWN_3_2_Desc, xSETMEM_PULLDOWN_3_2_Desc},
        {xSET_ASPECT_IN_Desc, xSETMEM_ASPECT_IN_Desc},
        {xSET_ASPECT_OUT_Desc, xSETMEM_ASPECT_OUT_Desc},
        {xSET_ASPECT_RATIO_MODE_Desc, xSETMEM_ASPECT_RATIO_MODE_Desc},
        {xSET_ASPECT_RATIO_CUSTOM_Desc, xSETMEM_ASPECT_RATIO_CUSTOM_Desc},
        {xSET_CROP_LEFT_Desc, xSETMEM_CROP_LEFT_Desc},
        {xSET_CROP_TOP_Desc, xSETMEM_CROP_TOP_Desc},
        {xSET_CROP_RIGHT_Desc, xSETMEM_CROP_RIGHT_Desc},
        {xSET_CROP_BOTTOM_Desc, xSETMEM_CROP_BOTTOM_Desc},
        {xSET_KEYER_MODE_Desc, xSETMEM_KEYER_MODE_Desc},
        {xSET_KEYER_MASK_Desc, xSETMEM_KEYER_MASK_Desc},
        {xSET_KEYER_BACKGROUND_COLOR_R_Desc, xSETMEM_KEYER_BACKGROUND_COLOR_R_Desc},
        {xSET_KEYER_BACKGROUND_COLOR_G_Desc, xSETMEM_KEYER_BACKGROUND_COLOR_G_Desc},
        {xSET_KEYER_BACKGROUND_COLOR_B_Desc, xSETMEM_KEYER_BACKGROUND_COLOR_B_Desc},
        {xSET_CHROMA_REFERENCE_HUE_Desc, xSETMEM_CHROMA_REFERENCE_HUE_Desc},
        {xSET_CHROMA_TRANSPARENCY_RATE_Desc, xSETMEM_CHROMA_TRANSPARENCY_RATE_Desc},
        {xSET_CHROMA_COLOR_CORRECTION_RATE_Desc, xSETMEM_CHROMA_COLOR_CORRECTION_RATE_Desc},
        {xSET_CHROMA_FOREGROUND_PRESERVE_RATE_Desc, xSETMEM_CHROMA_FOREGROUND_PRESERVE_RATE_Desc},
        {xSET_CHROMA_BACKGROUND_PRESERVE_RATE_Desc, xSETMEM_CHROMA_BACKGROUND_PRESERVE_RATE_Desc},
        {xSET_LUMA_REFERENCE_Desc, xSETMEM_LUMA_REFERENCE_Desc},
        {xSET_LUMA_FOREGROUND_PRESERVE_RATE_Desc, xSETMEM_LUMA_FOREGROUND_PRESERVE_RATE_Desc},
        {xSET_LUMA_TRANSPARENCY_RATE_Desc, xSETMEM_LUMA_TRANSPARENCY_RATE_Desc},
        {xSET_LUMA_INVERT_Desc, xSETMEM_LUMA_INVERT_Desc},
        {xSET_LUT_CORR_MODE_Desc, xSETMEM_LUT_CORR_MODE_Desc},
        {xSET_LUT_CORR_SOURCE_Desc, xSETMEM_LUT_CORR_SOURCE_Desc},
        {xSET_LUT_KEYER_SOURCE_Desc, xSETMEM_LUT_KEYER_SOURCE_Desc},
    }};
}

// The identity fields of a memory, reset with the memories.
std::array<CLASS_VARS *, 13> Identity()
{
    // Only SLOT_DeleteAllMemoryRequest walks this list. SaveInputToMem writes the same fields one
    // by one, so a new identity field has to be added in both places.
    return {{xSETMEM_ID_SOURCE_Desc, xSETMEM_ID_FREQ_FIELD_Desc, xSETMEM_ID_FREQ_LINE_Desc, xSETMEM_ID_VSYNC_SIZE_Desc,
             xSETMEM_ID_HSYNC_SIZE_Desc, xSETMEM_ID_VPOL_Desc, xSETMEM_ID_HPOL_Desc, xSETMEM_ID_CREATOR_INPUT_Desc,
             xSETMEM_ID_CREATOR_PLUG_Desc, xSETMEM_ID_CREATOR_PLUG_TYPE_Desc, xSETMEM_ID_DYNAMIC_RANGE_TYPE_Desc,
             xSETMEM_ID_DYNAMIC_RANGE_NIT_LEVEL_Desc, xSETMEM_ID_GROUP_Desc}};
}

int ReadSigned(CLASS_VARS_SIGNED<int> *Var, int Linear)
{
    return Var->LinearGetVarSigned(Src(), Linear);
}
quint32 ReadUnsigned(CLASS_VARS_UNSIGNED<unsigned int> *Var, int Linear)
{
    return Var->LinearGetVarUnsigned(Src(), Linear);
}
bool ReadBool(CLASS_VARS_BOOL *Var, int Linear)
{
    return Var->LinearGetBool(Src(), Linear);
}

// |A - B| of the 32-bit difference.
quint32 AbsDiff(quint32 A, quint32 B)
{
    // With A = 5 and B = 8 the unsigned difference is 4294967293, read as -3, and the result is 3.
    // Negating in unsigned arithmetic also covers the lowest 32-bit value, which has no positive
    // signed counterpart.
    qint32 const D = qint32(A - B);
    return D < 0 ? 0u - quint32(D) : quint32(D);
}

// Measured within Tolerance of Stored, bounds computed and compared as
// signed 32-bit numbers.
bool Within(quint32 Measured, quint32 Stored, quint32 Tolerance)
{
    // With Stored = 5 and Tolerance = 20 the lower bound becomes -15, so a measured 0 is accepted.
    // Compared unsigned, that bound would be 4294967281 and would reject everything up to 25.
    qint32 const Low = qint32(Stored - Tolerance);
    qint32 const High = qint32(Stored + Tolerance);
    qint32 const Value = qint32(Measured);
    return Low <= Value && Value <= High;
}

// [input, plug] of an input plug's linear index.
std::vector<int> InputAndPlug(int InputPlugIndex)
{
    std::vector<int> List;
    IDX_INPUT_PLUG_Desc->GetIndexInList(InputPlugIndex, List);
    return List;
}

int MemoryCount()
{
    return IDX_SETTINGS_MEMORIES_Desc->GetNumberOfItems();
}
int InputPlugCount()
{
    return IDX_INPUT_PLUG_Desc->GetNumberOfItems();
}
}

// Decides whether a memory may serve an input plug at all; FindSlotForInput ranks those that pass.
// Source 0 demands the same creator, group, dynamic range and close timings, while any other
// source needs only the same source, plug type and sync polarities. The valid flag is not looked
// at, so callers test it themselves.
bool DoesSlotFitMandatories(int Slot, int InputPlugIndex)
{
    int const Source = ReadSigned(xIN_PLUG_SOURCE_Desc, InputPlugIndex);
    bool Ok = false;
    // Slot is a memory number, and the Read helpers want a linear index.
    int const Mem = xSETMEM_ID_SOURCE_Desc->GetLinearIndex({Slot}, &Ok);
    if (!Ok)
    {
        QvTracesLevelError(INPUT_SETTING_LOCATION("DoesSlotFitMandatories") + "Failed to convert idex for slot " +
                               QString::number(Slot),
                           0);
        return false;
    }
    if (ReadSigned(xSETMEM_ID_SOURCE_Desc, Mem) != Source)
        return false;
    // With source 0 a memory belongs to the input and plug that created it, and only for the same
    // group and dynamic range.
    if (Source == 0)
    {
        std::vector<int> const Where = InputAndPlug(InputPlugIndex);
        int const Input = Where.at(0);
        if (ReadSigned(xSETMEM_ID_CREATOR_INPUT_Desc, Mem) != Input ||
            ReadSigned(xSETMEM_ID_CREATOR_PLUG_Desc, Mem) != Where.at(1) ||
            ReadSigned(xSETMEM_ID_GROUP_Desc, Mem) != xIN_GROUP_Desc->GetVarSigned(Src(), {Input}) ||
            ReadSigned(xSETMEM_ID_DYNAMIC_RANGE_TYPE_Desc, Mem) !=
                ReadSigned(xSIG_DYNAMIC_RANGE_TYPE_Desc, InputPlugIndex) ||
            ReadSigned(xSETMEM_ID_DYNAMIC_RANGE_NIT_LEVEL_Desc, Mem) !=
                ReadSigned(xSIG_DYNAMIC_RANGE_NIT_LEVEL_Desc, InputPlugIndex))
            return false;
    }
    if (ReadSigned(xSETMEM_ID_CREATOR_PLUG_TYPE_Desc, Mem) != ReadSigned(xIN_PLUG_TYPE_Desc, InputPlugIndex) ||
        ReadBool(xSETMEM_ID_VPOL_Desc, Mem) != ReadBool(xSIG_VPOL_Desc, InputPlugIndex) ||
        ReadBool(xSETMEM_ID_HPOL_Desc, Mem) != ReadBool(xSIG_HPOL_Desc, InputPlugIndex))
        return false;
    // Timings do not exclude a memory for the other sources, but they still count in the score of
    // FindSlotForInput.
    if (Source != 0)
        return true;
    // The bounds are inclusive: a stored field frequency of 6000 accepts 5980 to 6020 and refuses
    // 6021. The horizontal sync size is saved with a memory but not compared.
    return Within(quint32(ReadSigned(xSIG_VSYNC_SIZE_Desc, InputPlugIndex)),
                  quint32(ReadSigned(xSETMEM_ID_VSYNC_SIZE_Desc, Mem)), 1) &&
           Within(ReadUnsigned(xSIG_FREQ_FIELD_Desc, InputPlugIndex), ReadUnsigned(xSETMEM_ID_FREQ_FIELD_Desc, Mem),
                  20) &&
           Within(ReadUnsigned(xSIG_FREQ_LINE_Desc, InputPlugIndex), ReadUnsigned(xSETMEM_ID_FREQ_LINE_Desc, Mem), 50);
}

// Tells whether an input has anything worth a memory. Inputs at their defaults take none, which
// keeps slots free for the others.
bool DoesInputSettingDifferFromDefault(int InputPlugIndex)
{
    for (T_SETTING_PAIR const &Pair : Settings())
        if (Pair.Live->LinearGetValue(Src(), InputPlugIndex, QString()) !=
            Pair.Live->LinearGetDefaultValue(InputPlugIndex))
            return true;
    return false;
}

CLASS_INPUT_SETTING::CLASS_INPUT_SETTING(QObject *Parent) : QObject(Parent)
{
    // The use clock goes on from the stamps recalled from the memory bank.
    int const Count = MemoryCount();
    // The highest stamp wins, whether or not its memory is valid. From a clock of 0, stamps 3, 9
    // and 5 give 9, and the next save or load writes 10.
    for (int Mem = 0; Mem < Count; ++Mem)
    {
        quint32 const Stamp = ReadUnsigned(xSETMEM_AGE_LAST_USED_Desc, Mem);
        if (Stamp > ageLastUsed)
            ageLastUsed = Stamp;
    }
    // The queued connections matter: GetFreeSlot clears a valid flag in the middle of a save, and
    // a direct call would start a new search before SaveInputToMem has filled the slot.
    connect(xIN_PLUG_SOURCE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_INPUT_SETTING::SLOT_ChangeMemSourceRequest, Qt::QueuedConnection);
    connect(xSET_DEFAULT_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_INPUT_SETTING::SLOT_ResetInputRequest,
            Qt::QueuedConnection);
    connect(xSETMEM_IS_VALID_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_INPUT_SETTING::SLOT_MemInvalidRequest, Qt::QueuedConnection);
    connect(xSETMEM_DELETE_ALL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_INPUT_SETTING::SLOT_DeleteAllMemoryRequest, Qt::QueuedConnection);
}

// Passes a memory edit on to every plug that has a valid scan and is attached to this memory. The
// index is linear and is turned into the slot number that the plugs store. An invalid memory is
// skipped, so filling a slot that is not yet valid reaches no input.
void CLASS_INPUT_SETTING::PropagateNewMemSettingToInput(int SettingsMemoryIndex, std::function<void(int)> const &Apply)
{
    if (!ReadBool(xSETMEM_IS_VALID_Desc, SettingsMemoryIndex))
        return;
    std::vector<int> Number;
    IDX_SETTINGS_MEMORIES_Desc->GetIndexInList(SettingsMemoryIndex, Number);
    int const Slot = Number.at(0);
    int const Count = InputPlugCount();
    for (int Input = 0; Input < Count; ++Input)
    {
        if (ReadBool(xSIG_SCAN_VALID_Desc, Input) && ReadSigned(xSIG_SLOTNUMBER_Desc, Input) == Slot)
        {
            Apply(Input);
            xSET_UPDATE_Desc->LinearSetBool(Src(), true, Input);
        }
    }
}

// Without a valid scan the plug is detached and goes back to the defaults. With one, an attached
// memory is kept if it is valid and fits, and otherwise the plug looks for another.
void CLASS_INPUT_SETTING::InputSignalChanged(int InputPlugIndex)
{
    if (!ReadBool(xSIG_SCAN_VALID_Desc, InputPlugIndex))
    {
        // Detached before the reset, or the defaults would be written into the memory the plug was
        // using.
        xSIG_SLOTNUMBER_Desc->LinearSetVarSigned(Src(), 0, InputPlugIndex);
        ResetInputSetting(InputPlugIndex);
        return;
    }
    int const Slot = ReadSigned(xSIG_SLOTNUMBER_Desc, InputPlugIndex);
    if (Slot == 0)
    {
        // The live settings are not reset on this path, so changes made while no memory was
        // attached can still be saved if none fits.
        FindSlotForInput(InputPlugIndex);
        return;
    }
    // Keeping the memory is not counted as a use: neither its stamp nor its counter moves.
    if (xSETMEM_IS_VALID_Desc->GetBool(Src(), {Slot}) && DoesSlotFitMandatories(Slot, InputPlugIndex))
        return;
    // The settings of the old memory must not follow the plug to the new signal. Once they are
    // back at the defaults, a search without a match saves nothing and the plug stays without a
    // memory.
    xSIG_SLOTNUMBER_Desc->LinearSetVarSigned(Src(), 0, InputPlugIndex);
    ResetInputSetting(InputPlugIndex);
    FindSlotForInput(InputPlugIndex);
}

// Does not detach the plug. If a memory is attached it takes the defaults as well, so callers that
// want to preserve it set the slot number to 0 first.
void CLASS_INPUT_SETTING::ResetInputSetting(int InputPlugIndex)
{
    for (T_SETTING_PAIR const &Pair : Settings())
        Pair.Live->LinearResetIndex(Src(), InputPlugIndex);
    // Raised after the last setting, so that the update covers the complete set.
    xSET_UPDATE_Desc->LinearSetBool(Src(), true, InputPlugIndex);
}

// Picks the fitting valid memory with the lowest score and loads it. When none fits, settings that
// differ from the defaults are saved into a new slot, and default ones leave the plug detached.
void CLASS_INPUT_SETTING::FindSlotForInput(int InputPlugIndex)
{
    // Detached first: the live writes of a load copy nothing into the memory
    // the input used before.
    xSIG_SLOTNUMBER_Desc->LinearSetVarSigned(Src(), 0, InputPlugIndex);
    quint32 const FreqField = ReadUnsigned(xSIG_FREQ_FIELD_Desc, InputPlugIndex);
    quint32 const FreqLine = ReadUnsigned(xSIG_FREQ_LINE_Desc, InputPlugIndex);
    quint32 const VSync = quint32(ReadSigned(xSIG_VSYNC_SIZE_Desc, InputPlugIndex));
    // One below the score of a memory that does not fit, so such a memory can neither beat nor tie
    // with this start value and Chosen stays 0.
    quint32 Best = 0xFFFFFFFEu;
    int Chosen = 0;
    int const First = DIM_SETTINGS_MEMORIES_Desc->GetMinValue();
    int const Last = DIM_SETTINGS_MEMORIES_Desc->GetMaxValue();
    for (int Slot = First; Slot <= Last; ++Slot)
    {
        // Linear memory indexes run from 0 while slot numbers run from First, which must be above
        // 0 because 0 stands for no memory.
        int const Mem = Slot - First;
        if (!ReadBool(xSETMEM_IS_VALID_Desc, Mem))
            continue;
        quint32 Score = 0xFFFFFFFFu;
        // Differences of 3 in field frequency, 10 in line frequency and 1 in vertical sync size
        // give 3 + 10 + 8 = 21; an exact match gives 0.
        if (DoesSlotFitMandatories(Slot, InputPlugIndex))
            Score = AbsDiff(FreqField, ReadUnsigned(xSETMEM_ID_FREQ_FIELD_Desc, Mem)) +
                    AbsDiff(FreqLine, ReadUnsigned(xSETMEM_ID_FREQ_LINE_Desc, Mem)) +
                    8u * AbsDiff(VSync, quint32(ReadSigned(xSETMEM_ID_VSYNC_SIZE_Desc, Mem)));
        // A tie goes to the later memory unless its stamp lies just above the clock.
        quint32 const Age = ageLastUsed - ReadUnsigned(xSETMEM_AGE_LAST_USED_Desc, Mem);
        // The age wraps when a stamp is ahead of the clock: 21 ahead gives 4294967275 and loses
        // the tie, 22 ahead gives 4294967274 and wins it. Ordinary ages are small and win.
        if (Score < Best || (Score == Best && Age < 4294967275u))
        {
            Best = Score;
            Chosen = Slot;
        }
    }
    if (Chosen != 0)
        LoadMemToInput(Chosen, InputPlugIndex);
    else if (DoesInputSettingDifferFromDefault(InputPlugIndex))
        SaveInputToMem(InputPlugIndex, GetFreeSlot());
}

// The conditions are tested again because the signal, slot or settings may have changed since the
// request. No search is made, as loading a matching memory would overwrite the settings just
// changed.
void CLASS_INPUT_SETTING::AttributeFreeSlot(int InputPlugIndex)
{
    if (ReadBool(xSIG_SCAN_VALID_Desc, InputPlugIndex) && ReadSigned(xSIG_SLOTNUMBER_Desc, InputPlugIndex) == 0 &&
        DoesInputSettingDifferFromDefault(InputPlugIndex))
        SaveInputToMem(InputPlugIndex, GetFreeSlot());
}

// Returns the lowest invalid slot, or evicts one. The slot is not reserved: it stays invalid until
// SaveInputToMem fills it, so the save has to follow at once.
int CLASS_INPUT_SETTING::GetFreeSlot()
{
    int const First = DIM_SETTINGS_MEMORIES_Desc->GetMinValue();
    int const Last = DIM_SETTINGS_MEMORIES_Desc->GetMaxValue();
    for (int Slot = First; Slot <= Last; ++Slot)
        if (!ReadBool(xSETMEM_IS_VALID_Desc, Slot - First))
            return Slot;
    // Every memory is in use: evict by age, the use count deciding between
    // memories used much more recently than the candidate.
    qint64 CandidateAge = -21;
    quint32 CandidateUses = 0;
    int Candidate = First;
    for (int Slot = First; Slot <= Last; ++Slot)
    {
        int const Mem = Slot - First;
        // Wrapped to 32 bits first, so a stamp ahead of the clock counts as very old. The wider
        // signed type then allows 20 to be subtracted without wrapping.
        qint64 const Age = qint64(quint32(ageLastUsed - ReadUnsigned(xSETMEM_AGE_LAST_USED_Desc, Mem)));
        quint32 const Uses = ReadUnsigned(xSETMEM_AGE_COUNTER_Desc, Mem);
        bool Take = false;
        // Against a candidate of age 100 with 5 uses, age 121 replaces it, ages 80 to 120 do not,
        // and age 79 does only with fewer than 5 uses.
        if (Age - 20 > CandidateAge)
            Take = true;
        else if (Age + 20 >= CandidateAge)
            Take = false;
        else
            Take = Uses < CandidateUses;
        if (Take)
        {
            Candidate = Slot;
            CandidateAge = Age;
            CandidateUses = Uses;
        }
    }
    // Inputs still attached to the evicted memory learn of it through SLOT_MemInvalidRequest,
    // which runs later from the event queue.
    xSETMEM_IS_VALID_Desc->SetBool(Src(), false, {Candidate});
    return Candidate;
}

// Copies the live settings and the identity of the signal into a slot and attaches the plug to it.
// Both callers arrive with the plug detached and a slot from GetFreeSlot. A slot that cannot be
// converted leaves everything unchanged.
void CLASS_INPUT_SETTING::SaveInputToMem(int InputPlugIndex, int Slot)
{
    bool Ok = false;
    int const Mem = IDX_SETTINGS_MEMORIES_Desc->GetLinearIndex({Slot}, &Ok);
    if (!Ok)
    {
        QvTracesLevelError(INPUT_SETTING_LOCATION("SaveInputToMem") + "Unable to linearise the setting memory index",
                           0);
        return;
    }
    for (T_SETTING_PAIR const &Pair : Settings())
        Pair.Mem->LinearSet(Src(), Pair.Live->LinearGet(Src(), InputPlugIndex), Mem);
    auto CopySigned = [Mem](CLASS_VARS_SIGNED<int> *To, int Value) { To->LinearSetVarSigned(Src(), Value, Mem); };
    std::vector<int> const Where = InputAndPlug(InputPlugIndex);
    // These are the values DoesSlotFitMandatories compares later, so they must come from the same
    // plug variables it reads.
    CopySigned(xSETMEM_ID_SOURCE_Desc, ReadSigned(xIN_PLUG_SOURCE_Desc, InputPlugIndex));
    xSETMEM_ID_FREQ_FIELD_Desc->LinearSetVarUnsigned(Src(), ReadUnsigned(xSIG_FREQ_FIELD_Desc, InputPlugIndex), Mem);
    xSETMEM_ID_FREQ_LINE_Desc->LinearSetVarUnsigned(Src(), ReadUnsigned(xSIG_FREQ_LINE_Desc, InputPlugIndex), Mem);
    CopySigned(xSETMEM_ID_VSYNC_SIZE_Desc, ReadSigned(xSIG_VSYNC_SIZE_Desc, InputPlugIndex));
    CopySigned(xSETMEM_ID_HSYNC_SIZE_Desc, ReadSigned(xSIG_HSYNC_SIZE_Desc, InputPlugIndex));
    xSETMEM_ID_VPOL_Desc->LinearSetBool(Src(), ReadBool(xSIG_VPOL_Desc, InputPlugIndex), Mem);
    xSETMEM_ID_HPOL_Desc->LinearSetBool(Src(), ReadBool(xSIG_HPOL_Desc, InputPlugIndex), Mem);
    CopySigned(xSETMEM_ID_CREATOR_INPUT_Desc, Where.at(0));
    CopySigned(xSETMEM_ID_CREATOR_PLUG_Desc, Where.at(1));
    CopySigned(xSETMEM_ID_CREATOR_PLUG_TYPE_Desc, ReadSigned(xIN_PLUG_TYPE_Desc, InputPlugIndex));
    CopySigned(xSETMEM_ID_DYNAMIC_RANGE_TYPE_Desc, ReadSigned(xSIG_DYNAMIC_RANGE_TYPE_Desc, InputPlugIndex));
    CopySigned(xSETMEM_ID_DYNAMIC_RANGE_NIT_LEVEL_Desc, ReadSigned(xSIG_DYNAMIC_RANGE_NIT_LEVEL_Desc, InputPlugIndex));
    CopySigned(xSETMEM_ID_GROUP_Desc, xIN_GROUP_Desc->GetVarSigned(Src(), {Where.at(0)}));
    // Set only after settings and identity are complete, since a valid memory is open to searches
    // and to propagation.
    xSETMEM_IS_VALID_Desc->LinearSetBool(Src(), true, Mem);
    ++ageLastUsed;
    // The slot holds new content, so its use count starts again at 1 instead of continuing that of
    // the evicted memory.
    xSETMEM_AGE_COUNTER_Desc->LinearSetVarUnsigned(Src(), 1, Mem);
    xSETMEM_AGE_LAST_USED_Desc->LinearSetVarUnsigned(Src(), ageLastUsed, Mem);
    xSIG_SLOTNUMBER_Desc->LinearSetVarSigned(Src(), Slot, InputPlugIndex);
}

// The plug must already be detached, as FindSlotForInput ensures; the slot number is written after
// the settings so that they are not copied back into a memory on the way.
void CLASS_INPUT_SETTING::LoadMemToInput(int Slot, int InputPlugIndex)
{
    bool Ok = false;
    int const Mem = IDX_SETTINGS_MEMORIES_Desc->GetLinearIndex({Slot}, &Ok);
    if (!Ok)
    {
        QvTracesLevelError(INPUT_SETTING_LOCATION("LoadMemToInput") + "Unable to linearise the setting memory index",
                           0);
        return;
    }
    for (T_SETTING_PAIR const &Pair : Settings())
        Pair.Live->LinearSet(Src(), Pair.Mem->LinearGet(Src(), Mem), InputPlugIndex);
    xSET_UPDATE_Desc->LinearSetBool(Src(), true, InputPlugIndex);
    xSIG_SLOTNUMBER_Desc->LinearSetVarSigned(Src(), Slot, InputPlugIndex);
    // Each save or load takes the next clock value, so the age of a memory is the number of such
    // uses made since its own.
    ++ageLastUsed;
    xSETMEM_AGE_COUNTER_Desc->LinearSetVarUnsigned(Src(), ReadUnsigned(xSETMEM_AGE_COUNTER_Desc, Mem) + 1u, Mem);
    xSETMEM_AGE_LAST_USED_Desc->LinearSetVarUnsigned(Src(), ageLastUsed, Mem);
}

void CLASS_INPUT_SETTING::SLOT_ChangeMemSourceRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord inputPlugIndex, QVariant)
{
    // The old memory is dropped even if it would still fit, and the search runs under the new
    // source. The live settings are not reset, so changed ones are saved to a new slot if nothing
    // matches.
    FindSlotForInput(inputPlugIndex);
}

void CLASS_INPUT_SETTING::SLOT_ResetInputRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord inputPlugIndex, QVariant isRequest)
{
    // The memory in use takes the defaults too, and passes them on.
    if (isRequest.toBool())
        ResetInputSetting(inputPlugIndex);
}

// Sends every plug with a valid scan that still uses the cleared memory to a new search. Events
// reporting a memory as valid are ignored.
void CLASS_INPUT_SETTING::SLOT_MemInvalidRequest(CLASS_VARS *Var, T_VAR_EVT_SRC, SDWord settingsMemoryIndex,
                                                 QVariant isValid)
{
    // This is the value carried by the event. The flag itself may be true again by now, since
    // SaveInputToMem sets it right after an eviction.
    if (isValid.toBool())
        return;
    std::vector<int> Number;
    Var->GetIndexInList(settingsMemoryIndex, Number);
    if (Number.empty())
        return;
    int const Slot = Number.at(0);
    // Goes through all inputs of one plug number before the next. The order counts, because each
    // search may load, fill or evict a memory that later ones then meet.
    for (int Plug = DIM_INPUT_PLUG_Desc->GetMinValue(); Plug <= DIM_INPUT_PLUG_Desc->GetMaxValue(); ++Plug)
    {
        for (int Input = DIM_INPUT_Desc->GetMinValue(); Input <= DIM_INPUT_Desc->GetMaxValue(); ++Input)
        {
            bool Ok = false;
            int const Index = IDX_INPUT_PLUG_Desc->GetLinearIndex({Input, Plug}, &Ok);
            if (!Ok)
            {
                QvTracesLevelError(
                    INPUT_SETTING_LOCATION("SLOT_MemInvalidRequest") + "Unable to linearise the inputplug index", 0);
                return;
            }
            if (ReadBool(xSIG_SCAN_VALID_Desc, Index) && ReadSigned(xSIG_SLOTNUMBER_Desc, Index) == Slot)
                FindSlotForInput(Index);
        }
    }
}

// Puts live settings, memories and identities back to their defaults and leaves all plugs
// detached. The invalid events that follow find no attached input unless one has taken a memory in
// the meantime.
void CLASS_INPUT_SETTING::SLOT_DeleteAllMemoryRequest(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord, QVariant isRequest)
{
    if (!isRequest.toBool())
        return;
    // Inputs first detached, so that their resets write into no memory.
    xSIG_SLOTNUMBER_Desc->ResetVar(Src());
    // Live settings go first and memories second, both from the same list of pairs.
    std::array<T_SETTING_PAIR, SETTING_COUNT> const Pairs = Settings();
    for (T_SETTING_PAIR const &Pair : Pairs)
        Pair.Live->ResetVar(Src());
    for (T_SETTING_PAIR const &Pair : Pairs)
        Pair.Mem->ResetVar(Src());
    for (CLASS_VARS *Field : Identity())
        Field->ResetVar(Src());
    // Labels stay; the use clock goes on.
    for (CLASS_VARS *Field :
         {static_cast<CLASS_VARS *>(xSETMEM_IS_VALID_Desc), static_cast<CLASS_VARS *>(xSETMEM_AGE_COUNTER_Desc),
          static_cast<CLASS_VARS *>(xSETMEM_AGE_LAST_USED_Desc)})
        Field->ResetVar(Src());
    // The settings were reset as whole variables and not through ResetInputSetting, so the update
    // flag has to be raised here for each plug.
    int const Count = InputPlugCount();
    for (int Input = 0; Input < Count; ++Input)
        xSET_UPDATE_Desc->LinearSetBool(Src(), true, Input);
}

#include "moc_INPUT_ClassInputSetting.cpp"
