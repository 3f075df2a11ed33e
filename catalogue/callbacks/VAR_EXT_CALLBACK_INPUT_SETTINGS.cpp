// Live input settings and the setting memories kept in step both ways: a live
// change is copied into the slot the input uses, a memory change is applied to
// every input whose source uses that slot. Storing first ends every chain at
// the equal-value comparison of the twin.

#include "VAR_EXT_CallbackHelpers.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <vector>

namespace
{
// Looks up the slot that the input at this linear index currently uses. A missing descriptor gives
// 0, which the copy functions treat as "no slot", so both cases end without a write to a memory.
int SlotOfInput(int InputLinearIndex)
{
    CLASS_VARS_SIGNED<int> *const Slot = xSIG_SLOTNUMBER_Desc;
    return Slot ? Slot->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, InputLinearIndex) : 0;
}

// The single place where callbacks here write their own variable. The value type is deduced, so
// int, unsigned int, bool and QString all take the same path, and the write itself triggers no
// copying to a twin; that is left to the functions below.
template <typename VAR, typename T> void Store(VAR *Var, T const &Value, int LinearIndex)
{
    Var->CacheWriteVarValue(Value, LinearIndex, QString());
}

// Live to memory. If the input at index 3 uses slot 12 and its brightness becomes 40, the live
// cache at 3 gets 40 first, then element 12 of the memory is set to 40. That memory's callback may
// in turn offer 40 to the inputs on slot 12, including this one, which already holds it.
void CopySigned(CLASS_VARS_SIGNED<int> *Var, int Value, int LinearIndex, CLASS_VARS_SIGNED<int> *Mem)
{
    // Must come before the write to the memory: if the live cache still held the old value when
    // the change came back, the comparison would see a difference and the chain would go on.
    Store(Var, Value, LinearIndex);
    // Read at each change and not kept, so the copy goes to the slot in use now, even if the input
    // has switched source since the last change.
    int const Slot = SlotOfInput(LinearIndex);
    // An input without a slot keeps its live value, and no memory is touched.
    if (Slot == 0)
        return;
    // The memory is addressed by slot number through a one-element index list, whereas the live
    // variable uses a linear index. Passing the input's index here would change the memory of some
    // unrelated slot.
    if (Mem != nullptr)
        Mem->SetVarSigned(VAR_EVT_SRC_INTERNAL, Value, std::vector<int>{Slot});
}

// The bool form of CopySigned, with the same order and the same exits; a separate function is
// needed because the setter is SetBool. A change to the rules of one belongs in the other too.
void CopyBool(CLASS_VARS_BOOL *Var, bool Value, int LinearIndex, CLASS_VARS_BOOL *Mem)
{
    Store(Var, Value, LinearIndex);
    int const Slot = SlotOfInput(LinearIndex);
    // Slot 0 also stands for a missing slot descriptor, so the flag is then stored for the input
    // alone.
    if (Slot == 0)
        return;
    if (Mem != nullptr)
        Mem->SetBool(VAR_EVT_SRC_INTERNAL, Value, std::vector<int>{Slot});
}

// Memory to live, the way back from CopySigned. If memory 12 gets brightness 40 and inputs 3 and 5
// use it, the cache of the memory is written first, then the lambda sets 40 on inputs 3 and 5.
// Each of those live callbacks will try to copy 40 back to memory 12, which already holds it.
void ApplySigned(CLASS_VARS_SIGNED<int> *Var, int Value, int LinearIndex, CLASS_VARS_SIGNED<int> *Target)
{
    // Stored even when nothing can be propagated, so the memory keeps its value when the service
    // or the live descriptor is missing.
    Store(Var, Value, LinearIndex);
    // Bound by reference, so the service is not copied for each change. Which inputs are affected
    // is decided by the service and not here.
    auto const &Propagate = VarExtCb_Services().PropagateNewMemSettingToInput;
    // An unset service cannot be called, and the lambda uses Target without a check of its own, so
    // both are tested before the call.
    if (!Propagate || Target == nullptr)
        return;
    // Two index spaces meet here: LinearIndex belongs to the memory, Input to the live variable.
    // Target and Value are captured by value, so the lambda does not refer to locals of this
    // function.
    Propagate(LinearIndex, [Target, Value](int Input) { Target->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, Value, Input); });
}

// The bool form of ApplySigned: store, check the service and the target, then let the service call
// back for each input concerned.
void ApplyBool(CLASS_VARS_BOOL *Var, bool Value, int LinearIndex, CLASS_VARS_BOOL *Target)
{
    Store(Var, Value, LinearIndex);
    auto const &Propagate = VarExtCb_Services().PropagateNewMemSettingToInput;
    // With no target there is nothing to update, so the service is not asked to search the inputs.
    if (!Propagate || Target == nullptr)
        return;
    // The internal source marks the live change as made by the program and not by a client.
    Propagate(LinearIndex, [Target, Value](int Input) { Target->LinearSetBool(VAR_EVT_SRC_INTERNAL, Value, Input); });
}
}

// For variables without a twin in this scheme: the source list and the unnamed int are ignored,
// and the value goes to the cache whoever sent it.
#define VAR_EXT_DEFINE_STORE_SIGNED(FN)                                                                           \
    void FN(CLASS_VARS_SIGNED<int> *Var, QStringList *, int New, int, int LinearIndex)                          \
    {                                                                                                            \
        Store(Var, New, LinearIndex);                                                                            \
    }
// Separate because the value is unsigned; sending it through the signed form would turn values
// above the int range negative.
#define VAR_EXT_DEFINE_STORE_UNSIGNED(FN)                                                                         \
    void FN(CLASS_VARS_UNSIGNED<unsigned int> *Var, QStringList *, unsigned int New, unsigned int, int LinearIndex) \
    {                                                                                                            \
        Store(Var, New, LinearIndex);                                                                            \
    }
#define VAR_EXT_DEFINE_STORE_BOOL(FN)                                                                             \
    void FN(CLASS_VARS_BOOL *Var, QStringList *, bool New, bool, int LinearIndex)                               \
    {                                                                                                            \
        Store(Var, New, LinearIndex);                                                                            \
    }
// The string callback has one value parameter and not two, so its signature is shorter than that
// of the numeric ones.
#define VAR_EXT_DEFINE_STORE_STRING(FN)                                                                           \
    void FN(CLASS_VARS_STRING *Var, QStringList *, QString const &New, int LinearIndex)                         \
    {                                                                                                            \
        Store(Var, New, LinearIndex);                                                                            \
    }
// MEM is pasted into the function body, so the global descriptor is read on each call. It may
// still be null when the program starts, and CopySigned checks it at the time of use.
#define VAR_EXT_DEFINE_COPY_SIGNED(FN, MEM)                                                                       \
    void FN(CLASS_VARS_SIGNED<int> *Var, QStringList *, int New, int, int LinearIndex)                          \
    {                                                                                                            \
        CopySigned(Var, New, LinearIndex, MEM);                                                                  \
    }
// MEM must be a bool variable, as CopyBool takes that class; a signed descriptor does not compile.
#define VAR_EXT_DEFINE_COPY_BOOL(FN, MEM)                                                                         \
    void FN(CLASS_VARS_BOOL *Var, QStringList *, bool New, bool, int LinearIndex)                               \
    {                                                                                                            \
        CopyBool(Var, New, LinearIndex, MEM);                                                                    \
    }
// LIVE is the variable to update on the inputs, while Var is the memory that changed. Like MEM
// above, it is read at call time.
#define VAR_EXT_DEFINE_APPLY_SIGNED(FN, LIVE)                                                                     \
    void FN(CLASS_VARS_SIGNED<int> *Var, QStringList *, int New, int, int LinearIndex)                          \
    {                                                                                                            \
        ApplySigned(Var, New, LinearIndex, LIVE);                                                                \
    }
// Used for the pulldown flags and the luma inversion.
#define VAR_EXT_DEFINE_APPLY_BOOL(FN, LIVE)                                                                       \
    void FN(CLASS_VARS_BOOL *Var, QStringList *, bool New, bool, int LinearIndex)                               \
    {                                                                                                            \
        ApplyBool(Var, New, LinearIndex, LIVE);                                                                  \
    }
// From brightness on, definitions come in crossed pairs: the SET callback names the SETMEM
// descriptor and the SETMEM callback names the SET one. A new two-way setting needs both lines;
// with one missing, changes travel in a single direction. All signed descriptors have the same
// type, so the compiler does not notice a line that names the wrong setting.
VAR_EXT_DEFINE_STORE_BOOL(VAR_EXT_SET_SET_DEFAULT)
VAR_EXT_DEFINE_STORE_BOOL(VAR_EXT_SET_SET_UPDATE)
VAR_EXT_DEFINE_STORE_SIGNED(VAR_EXT_SET_SET_CROP_LEFT_STATUS)
VAR_EXT_DEFINE_STORE_SIGNED(VAR_EXT_SET_SET_CROP_TOP_STATUS)
VAR_EXT_DEFINE_STORE_SIGNED(VAR_EXT_SET_SET_CROP_RIGHT_STATUS)
VAR_EXT_DEFINE_STORE_SIGNED(VAR_EXT_SET_SET_CROP_BOTTOM_STATUS)

// The live keyer background colour is copied; a memory's colour is only stored.
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_KEYER_BACKGROUND_COLOR_R, xSETMEM_KEYER_BACKGROUND_COLOR_R_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_KEYER_BACKGROUND_COLOR_G, xSETMEM_KEYER_BACKGROUND_COLOR_G_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_KEYER_BACKGROUND_COLOR_B, xSETMEM_KEYER_BACKGROUND_COLOR_B_Desc)
VAR_EXT_DEFINE_STORE_SIGNED(VAR_EXT_SET_SETMEM_KEYER_BACKGROUND_COLOR_R)
VAR_EXT_DEFINE_STORE_SIGNED(VAR_EXT_SET_SETMEM_KEYER_BACKGROUND_COLOR_G)
VAR_EXT_DEFINE_STORE_SIGNED(VAR_EXT_SET_SETMEM_KEYER_BACKGROUND_COLOR_B)

VAR_EXT_DEFINE_STORE_STRING(VAR_EXT_SET_SETMEM_LABEL)
VAR_EXT_DEFINE_STORE_UNSIGNED(VAR_EXT_SET_SETMEM_AGE_COUNTER)
VAR_EXT_DEFINE_STORE_UNSIGNED(VAR_EXT_SET_SETMEM_AGE_LAST_USED)
VAR_EXT_DEFINE_STORE_BOOL(VAR_EXT_SET_SETMEM_IS_VALID)

VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_BRIGHTNESS, xSETMEM_BRIGHTNESS_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_BRIGHTNESS, xSET_BRIGHTNESS_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_CONTRAST, xSETMEM_CONTRAST_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_CONTRAST, xSET_CONTRAST_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_SATURATION, xSETMEM_SATURATION_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_SATURATION, xSET_SATURATION_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_HUE, xSETMEM_HUE_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_HUE, xSET_HUE_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_USER_GAIN_R, xSETMEM_USER_GAIN_R_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_USER_GAIN_R, xSET_USER_GAIN_R_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_USER_GAIN_G, xSETMEM_USER_GAIN_G_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_USER_GAIN_G, xSET_USER_GAIN_G_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_USER_GAIN_B, xSETMEM_USER_GAIN_B_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_USER_GAIN_B, xSET_USER_GAIN_B_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_USER_OFFSET_R, xSETMEM_USER_OFFSET_R_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_USER_OFFSET_R, xSET_USER_OFFSET_R_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_USER_OFFSET_G, xSETMEM_USER_OFFSET_G_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_USER_OFFSET_G, xSET_USER_OFFSET_G_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_USER_OFFSET_B, xSETMEM_USER_OFFSET_B_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_USER_OFFSET_B, xSET_USER_OFFSET_B_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_SHARPNESS, xSETMEM_SHARPNESS_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_SHARPNESS, xSET_SHARPNESS_Desc)
VAR_EXT_DEFINE_COPY_BOOL(VAR_EXT_SET_SET_PULLDOWN_2_2, xSETMEM_PULLDOWN_2_2_Desc)
VAR_EXT_DEFINE_APPLY_BOOL(VAR_EXT_SET_SETMEM_PULLDOWN_2_2, xSET_PULLDOWN_2_2_Desc)
VAR_EXT_DEFINE_COPY_BOOL(VAR_EXT_SET_SET_PULLDOWN_3_2, xSETMEM_PULLDOWN_3_2_Desc)
VAR_EXT_DEFINE_APPLY_BOOL(VAR_EXT_SET_SETMEM_PULLDOWN_3_2, xSET_PULLDOWN_3_2_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_ASPECT_IN, xSETMEM_ASPECT_IN_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_ASPECT_IN, xSET_ASPECT_IN_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_ASPECT_OUT, xSETMEM_ASPECT_OUT_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_ASPECT_OUT, xSET_ASPECT_OUT_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_ASPECT_RATIO_MODE, xSETMEM_ASPECT_RATIO_MODE_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_ASPECT_RATIO_MODE, xSET_ASPECT_RATIO_MODE_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_ASPECT_RATIO_CUSTOM, xSETMEM_ASPECT_RATIO_CUSTOM_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_ASPECT_RATIO_CUSTOM, xSET_ASPECT_RATIO_CUSTOM_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_CROP_LEFT, xSETMEM_CROP_LEFT_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_CROP_LEFT, xSET_CROP_LEFT_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_CROP_TOP, xSETMEM_CROP_TOP_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_CROP_TOP, xSET_CROP_TOP_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_CROP_RIGHT, xSETMEM_CROP_RIGHT_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_CROP_RIGHT, xSET_CROP_RIGHT_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_CROP_BOTTOM, xSETMEM_CROP_BOTTOM_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_CROP_BOTTOM, xSET_CROP_BOTTOM_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_KEYER_MODE, xSETMEM_KEYER_MODE_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_KEYER_MODE, xSET_KEYER_MODE_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_KEYER_MASK, xSETMEM_KEYER_MASK_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_KEYER_MASK, xSET_KEYER_MASK_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_CHROMA_REFERENCE_HUE, xSETMEM_CHROMA_REFERENCE_HUE_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_CHROMA_REFERENCE_HUE, xSET_CHROMA_REFERENCE_HUE_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_CHROMA_TRANSPARENCY_RATE, xSETMEM_CHROMA_TRANSPARENCY_RATE_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_CHROMA_TRANSPARENCY_RATE, xSET_CHROMA_TRANSPARENCY_RATE_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_CHROMA_COLOR_CORRECTION_RATE, xSETMEM_CHROMA_COLOR_CORRECTION_RATE_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_CHROMA_COLOR_CORRECTION_RATE, xSET_CHROMA_COLOR_CORRECTION_RATE_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_CHROMA_FOREGROUND_PRESERVE_RATE, xSETMEM_CHROMA_FOREGROUND_PRESERVE_RATE_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_CHROMA_FOREGROUND_PRESERVE_RATE, xSET_CHROMA_FOREGROUND_PRESERVE_RATE_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_CHROMA_BACKGROUND_PRESERVE_RATE, xSETMEM_CHROMA_BACKGROUND_PRESERVE_RATE_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_CHROMA_BACKGROUND_PRESERVE_RATE, xSET_CHROMA_BACKGROUND_PRESERVE_RATE_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_LUMA_REFERENCE, xSETMEM_LUMA_REFERENCE_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_LUMA_REFERENCE, xSET_LUMA_REFERENCE_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_LUMA_FOREGROUND_PRESERVE_RATE, xSETMEM_LUMA_FOREGROUND_PRESERVE_RATE_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_LUMA_FOREGROUND_PRESERVE_RATE, xSET_LUMA_FOREGROUND_PRESERVE_RATE_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_LUMA_TRANSPARENCY_RATE, xSETMEM_LUMA_TRANSPARENCY_RATE_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_LUMA_TRANSPARENCY_RATE, xSET_LUMA_TRANSPARENCY_RATE_Desc)
VAR_EXT_DEFINE_COPY_BOOL(VAR_EXT_SET_SET_LUMA_INVERT, xSETMEM_LUMA_INVERT_Desc)
VAR_EXT_DEFINE_APPLY_BOOL(VAR_EXT_SET_SETMEM_LUMA_INVERT, xSET_LUMA_INVERT_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_LUT_CORR_MODE, xSETMEM_LUT_CORR_MODE_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_LUT_CORR_MODE, xSET_LUT_CORR_MODE_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_LUT_CORR_SOURCE, xSETMEM_LUT_CORR_SOURCE_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_LUT_CORR_SOURCE, xSET_LUT_CORR_SOURCE_Desc)
VAR_EXT_DEFINE_COPY_SIGNED(VAR_EXT_SET_SET_LUT_KEYER_SOURCE, xSETMEM_LUT_KEYER_SOURCE_Desc)
VAR_EXT_DEFINE_APPLY_SIGNED(VAR_EXT_SET_SETMEM_LUT_KEYER_SOURCE, xSET_LUT_KEYER_SOURCE_Desc)
