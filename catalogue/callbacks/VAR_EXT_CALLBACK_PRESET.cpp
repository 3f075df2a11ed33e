// Preset-editor layers: every write that reaches a screen preset marks it as
// changed since it was last saved or recalled. The transition flags and the
// screen groups' copy mode take their defaults from the stored preferences.

#include "VAR_EXT_CallbackHelpers.h"
#include "VAR_EXT_Pref.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"

#include <QBitArray>

#include <vector>

namespace
{
// Tells the presets subsystem that [screen, preset] of this position changed.
void MarkModified(CLASS_VARS *Var, int LinearIndex)
{
    auto const &Update = VarExtCb_Services().UpdateScreenIsModified;
    if (!Update)
        return;
    QList<int> Parts;
    Var->GetIndexInList(LinearIndex, Parts);
    if (Parts.size() >= 2)
        Update(Parts.at(0), Parts.at(1));
}

template <typename VAR, typename T> void MarkAndStore(VAR *Var, T const &Value, int LinearIndex)
{
    MarkModified(Var, LinearIndex);
    Var->CacheWriteVarValue(Value, LinearIndex, QString());
}

bool PreferenceValue(CLASS_VARS_BOOL *Preference, bool Fallback)
{
    return Preference ? Preference->GetBool(VAR_EVT_SRC_INTERNAL, std::vector<int>()) : Fallback;
}
}

#define VAR_EXT_DEFINE_MARK_SIGNED(FN)                                                 \
    void FN(CLASS_VARS_SIGNED<int> *Var, QStringList *, int New, int, int LinearIndex) \
    {                                                                                  \
        MarkAndStore(Var, New, LinearIndex);                                           \
    }
#define VAR_EXT_DEFINE_MARK_UNSIGNED(FN)                                                                            \
    void FN(CLASS_VARS_UNSIGNED<unsigned int> *Var, QStringList *, unsigned int New, unsigned int, int LinearIndex) \
    {                                                                                                               \
        MarkAndStore(Var, New, LinearIndex);                                                                        \
    }
#define VAR_EXT_DEFINE_MARK_FLOAT(FN)                                                \
    void FN(CLASS_VARS_FLOAT *Var, QStringList *, float New, float, int LinearIndex) \
    {                                                                                \
        MarkAndStore(Var, New, LinearIndex);                                         \
    }
#define VAR_EXT_DEFINE_MARK_BITS(FN)                                                                             \
    void FN(CLASS_VARS_BOOL_ARRAY *Var, QStringList *, QBitArray const &New, QBitArray const &, int LinearIndex) \
    {                                                                                                            \
        MarkAndStore(Var, New, LinearIndex);                                                                     \
    }

VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_INPUTNUM)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_COLOR_RED)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_COLOR_GREEN)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_COLOR_BLUE)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_ASPECT_OVERRIDE)
VAR_EXT_DEFINE_MARK_BITS(VAR_EXT_SET_PE_EFFECT_FLAGS)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_ANCHOR)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_OPACITY)
VAR_EXT_DEFINE_MARK_FLOAT(VAR_EXT_SET_PE_POSH)
VAR_EXT_DEFINE_MARK_FLOAT(VAR_EXT_SET_PE_POSV)
VAR_EXT_DEFINE_MARK_FLOAT(VAR_EXT_SET_PE_POSZ)
VAR_EXT_DEFINE_MARK_FLOAT(VAR_EXT_SET_PE_SIZEH)
VAR_EXT_DEFINE_MARK_FLOAT(VAR_EXT_SET_PE_SIZEV)
VAR_EXT_DEFINE_MARK_FLOAT(VAR_EXT_SET_PE_ROTH)
VAR_EXT_DEFINE_MARK_FLOAT(VAR_EXT_SET_PE_ROTV)
VAR_EXT_DEFINE_MARK_FLOAT(VAR_EXT_SET_PE_ROTZ)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_CROP_TOP)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_CROP_BOTTOM)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_CROP_LEFT)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_CROP_RIGHT)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_CROP_MASK_TOP)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_CROP_MASK_BOTTOM)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_CROP_MASK_LEFT)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_CROP_MASK_RIGHT)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_MASK_TYPE)
VAR_EXT_DEFINE_MARK_UNSIGNED(VAR_EXT_SET_PE_MASK_CURVE)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_MASK_INPUTNUM)
VAR_EXT_DEFINE_MARK_BITS(VAR_EXT_SET_PE_MASK_EFFECT_FLAGS)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_MASK_CROP_TOP)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_MASK_CROP_BOTTOM)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_MASK_CROP_LEFT)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_MASK_CROP_RIGHT)
VAR_EXT_DEFINE_MARK_BITS(VAR_EXT_SET_PE_BORDER_EDGE_FLAGS)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BORDER_EDGE_RADIUS)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BORDER_EDGE_COLOR_RED)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BORDER_EDGE_COLOR_GREEN)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BORDER_EDGE_COLOR_BLUE)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BORDER_EDGE_OPACITY)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BORDER_EDGE_SIZE_H)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BORDER_EDGE_SIZE_V)
VAR_EXT_DEFINE_MARK_BITS(VAR_EXT_SET_PE_BORDER_SHADOW_FLAGS)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BORDER_SHADOW_RADIUS)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BORDER_SHADOW_COLOR_RED)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BORDER_SHADOW_COLOR_GREEN)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BORDER_SHADOW_COLOR_BLUE)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BORDER_SHADOW_OPACITY)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BORDER_SHADOW_POS_H)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BORDER_SHADOW_POS_V)
VAR_EXT_DEFINE_MARK_BITS(VAR_EXT_SET_PE_TRANSITION_FLAGS)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_OPENING_TRANSITION)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_OPENING_TRANSITION_WAY)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_CLOSING_TRANSITION)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_CLOSING_TRANSITION_WAY)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_FLYING_TYPE)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BEZIER_PT1_POSH)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BEZIER_PT1_POSV)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BEZIER_PT1_POSZ)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BEZIER_PT2_POSH)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BEZIER_PT2_POSV)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_BEZIER_PT2_POSZ)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_OPENING_START_OFFSET)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_OPENING_END_OFFSET)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_CLOSING_START_OFFSET)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_CLOSING_END_OFFSET)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_OPENING_CLOSING_RATIO)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_TBAR_TYPE)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_TBAR_BEZIER_PT1)
VAR_EXT_DEFINE_MARK_SIGNED(VAR_EXT_SET_PE_TBAR_BEZIER_PT2)

QBitArray VAR_EXT_DEF_PE_TRANSITION_FLAGS(QBitArray const &Default, int)
{
    // The same for every position while the callbacks are attached (the
    // preferences cannot change meanwhile): made once per run and default.
    static int Run = 0;
    static QBitArray KeptDefault;
    static QBitArray Kept;
    int const Now = VarExtCb_AttachRun();
    if (Now != 0 && Now == Run && Default == KeptDefault && Default.isNull() == KeptDefault.isNull())
        return Kept;
    QBitArray Flags = Default;
    if (Flags.size() > 1)
        Flags.setBit(1, PreferenceValue(xPREF_USER_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc, Flags.testBit(1)));
    if (Flags.size() > 0)
        Flags.setBit(0, PreferenceValue(xPREF_USER_PE_TRANSITION_FLAGS_FORCE_TRANSITION_Desc, Flags.testBit(0)));
    if (Now != 0)
    {
        Run = Now;
        KeptDefault = Default;
        Kept = Flags;
    }
    return Flags;
}

bool VAR_EXT_DEF_SCREENAUXGROUP_PRESET_COPY_MODE(bool Default, int)
{
    return PreferenceValue(xPREF_USER_SCREENAUXGROUP_PRESET_COPY_MODE_Desc, Default);
}
