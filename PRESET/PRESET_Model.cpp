#include "PRESET_Model.h"

#include "app/APP_Startup.h"

#include <cmath>

namespace
{
constexpr CLASS_VARS::T_TYPE S = CLASS_VARS::SIGNED;
constexpr CLASS_VARS::T_TYPE U = CLASS_VARS::UNSIGNED;
constexpr CLASS_VARS::T_TYPE F = CLASS_VARS::FLOAT;
constexpr CLASS_VARS::T_TYPE B = CLASS_VARS::BOOL_ARRAY;
constexpr T_PRESET_SCALE NO = PRESET_SCALE_NONE;
constexpr T_PRESET_SCALE W = PRESET_SCALE_WIDTH;
constexpr T_PRESET_SCALE H = PRESET_SCALE_HEIGHT;
}

T_PRESET_FAMILY_ROW const PRESET_FamilyTable[PRESET_FAMILY_COUNT] = {
    {"INPUTNUM", S, 0, NO},
    {"COLOR_RED", S, 0, NO},
    {"COLOR_GREEN", S, 0, NO},
    {"COLOR_BLUE", S, 0, NO},
    {"POSH", F, 1, W},
    {"POSV", F, 1, H},
    {"POSZ", F, 1, NO},
    {"ANCHOR", S, 1, NO},
    {"ROTH", F, 1, NO},
    {"ROTV", F, 1, NO},
    {"ROTZ", F, 1, NO},
    {"SIZEH", F, 2, W},
    {"SIZEV", F, 2, H},
    {"OPACITY", S, 3, NO},
    {"ASPECT_OVERRIDE", S, 4, NO},
    {"CROP_TOP", S, 4, NO},
    {"CROP_BOTTOM", S, 4, NO},
    {"CROP_LEFT", S, 4, NO},
    {"CROP_RIGHT", S, 4, NO},
    {"BORDER_EDGE_FLAGS", B, 5, NO},
    {"BORDER_EDGE_RADIUS", S, 5, NO},
    {"BORDER_EDGE_COLOR_RED", S, 5, NO},
    {"BORDER_EDGE_COLOR_GREEN", S, 5, NO},
    {"BORDER_EDGE_COLOR_BLUE", S, 5, NO},
    {"BORDER_EDGE_OPACITY", S, 5, NO},
    {"BORDER_EDGE_SIZE_H", S, 5, NO},
    {"BORDER_EDGE_SIZE_V", S, 5, NO},
    {"BORDER_SHADOW_FLAGS", B, 5, NO},
    {"BORDER_SHADOW_RADIUS", S, 5, NO},
    {"BORDER_SHADOW_COLOR_RED", S, 5, NO},
    {"BORDER_SHADOW_COLOR_GREEN", S, 5, NO},
    {"BORDER_SHADOW_COLOR_BLUE", S, 5, NO},
    {"BORDER_SHADOW_OPACITY", S, 5, NO},
    {"BORDER_SHADOW_POS_H", S, 5, NO},
    {"BORDER_SHADOW_POS_V", S, 5, NO},
    {"TRANSITION_FLAGS", B, 6, NO},
    {"OPENING_TRANSITION", S, 6, NO},
    {"OPENING_TRANSITION_WAY", S, 6, NO},
    {"CLOSING_TRANSITION", S, 6, NO},
    {"CLOSING_TRANSITION_WAY", S, 6, NO},
    {"EFFECT_FLAGS", B, 7, NO},
    {"BEZIER_PT1_POSH", S, 8, NO},
    {"BEZIER_PT1_POSV", S, 8, NO},
    {"BEZIER_PT1_POSZ", S, 8, NO},
    {"BEZIER_PT2_POSH", S, 8, NO},
    {"BEZIER_PT2_POSV", S, 8, NO},
    {"BEZIER_PT2_POSZ", S, 8, NO},
    {"FLYING_TYPE", S, 8, NO},
    {"OPENING_START_OFFSET", S, 9, NO},
    {"OPENING_END_OFFSET", S, 9, NO},
    {"CLOSING_START_OFFSET", S, 9, NO},
    {"OPENING_CLOSING_RATIO", S, 9, NO},
    {"CLOSING_END_OFFSET", S, 9, NO},
    {"TBAR_BEZIER_PT1", S, 10, NO},
    {"TBAR_BEZIER_PT2", S, 10, NO},
    {"TBAR_TYPE", S, 10, NO},
    {"MASK_CURVE", U, 11, NO},
    {"MASK_TYPE", S, 11, NO},
    {"MASK_INPUTNUM", S, 11, NO},
    {"MASK_EFFECT_FLAGS", B, 11, NO},
    {"MASK_CROP_TOP", S, 11, NO},
    {"MASK_CROP_BOTTOM", S, 11, NO},
    {"MASK_CROP_LEFT", S, 11, NO},
    {"MASK_CROP_RIGHT", S, 11, NO},
    {"CROP_MASK_TOP", S, 12, NO},
    {"CROP_MASK_BOTTOM", S, 12, NO},
    {"CROP_MASK_LEFT", S, 12, NO},
    {"CROP_MASK_RIGHT", S, 12, NO},
};

// As the table, with the ratio of the timing offsets copied last.
T_PRESET_FAMILY const PRESET_SaveOrder[PRESET_FAMILY_COUNT] = {
    PF_INPUTNUM,
    PF_COLOR_RED,
    PF_COLOR_GREEN,
    PF_COLOR_BLUE,
    PF_POSH,
    PF_POSV,
    PF_POSZ,
    PF_ANCHOR,
    PF_ROTH,
    PF_ROTV,
    PF_ROTZ,
    PF_SIZEH,
    PF_SIZEV,
    PF_OPACITY,
    PF_ASPECT_OVERRIDE,
    PF_CROP_TOP,
    PF_CROP_BOTTOM,
    PF_CROP_LEFT,
    PF_CROP_RIGHT,
    PF_BORDER_EDGE_FLAGS,
    PF_BORDER_EDGE_RADIUS,
    PF_BORDER_EDGE_COLOR_RED,
    PF_BORDER_EDGE_COLOR_GREEN,
    PF_BORDER_EDGE_COLOR_BLUE,
    PF_BORDER_EDGE_OPACITY,
    PF_BORDER_EDGE_SIZE_H,
    PF_BORDER_EDGE_SIZE_V,
    PF_BORDER_SHADOW_FLAGS,
    PF_BORDER_SHADOW_RADIUS,
    PF_BORDER_SHADOW_COLOR_RED,
    PF_BORDER_SHADOW_COLOR_GREEN,
    PF_BORDER_SHADOW_COLOR_BLUE,
    PF_BORDER_SHADOW_OPACITY,
    PF_BORDER_SHADOW_POS_H,
    PF_BORDER_SHADOW_POS_V,
    PF_TRANSITION_FLAGS,
    PF_OPENING_TRANSITION,
    PF_OPENING_TRANSITION_WAY,
    PF_CLOSING_TRANSITION,
    PF_CLOSING_TRANSITION_WAY,
    PF_EFFECT_FLAGS,
    PF_BEZIER_PT1_POSH,
    PF_BEZIER_PT1_POSV,
    PF_BEZIER_PT1_POSZ,
    PF_BEZIER_PT2_POSH,
    PF_BEZIER_PT2_POSV,
    PF_BEZIER_PT2_POSZ,
    PF_FLYING_TYPE,
    PF_OPENING_START_OFFSET,
    PF_OPENING_END_OFFSET,
    PF_CLOSING_START_OFFSET,
    PF_CLOSING_END_OFFSET,
    PF_OPENING_CLOSING_RATIO,
    PF_TBAR_BEZIER_PT1,
    PF_TBAR_BEZIER_PT2,
    PF_TBAR_TYPE,
    PF_MASK_CURVE,
    PF_MASK_TYPE,
    PF_MASK_INPUTNUM,
    PF_MASK_EFFECT_FLAGS,
    PF_MASK_CROP_TOP,
    PF_MASK_CROP_BOTTOM,
    PF_MASK_CROP_LEFT,
    PF_MASK_CROP_RIGHT,
    PF_CROP_MASK_TOP,
    PF_CROP_MASK_BOTTOM,
    PF_CROP_MASK_LEFT,
    PF_CROP_MASK_RIGHT,
};

// As the save, with the rescaled positions written after the rest of their category.
T_PRESET_FAMILY const PRESET_RecallOrder[PRESET_FAMILY_COUNT] = {
    PF_INPUTNUM,
    PF_COLOR_RED,
    PF_COLOR_GREEN,
    PF_COLOR_BLUE,
    PF_ANCHOR,
    PF_POSZ,
    PF_ROTH,
    PF_ROTV,
    PF_ROTZ,
    PF_POSH,
    PF_POSV,
    PF_SIZEH,
    PF_SIZEV,
    PF_OPACITY,
    PF_ASPECT_OVERRIDE,
    PF_CROP_TOP,
    PF_CROP_BOTTOM,
    PF_CROP_LEFT,
    PF_CROP_RIGHT,
    PF_BORDER_EDGE_FLAGS,
    PF_BORDER_EDGE_RADIUS,
    PF_BORDER_EDGE_COLOR_RED,
    PF_BORDER_EDGE_COLOR_GREEN,
    PF_BORDER_EDGE_COLOR_BLUE,
    PF_BORDER_EDGE_OPACITY,
    PF_BORDER_EDGE_SIZE_H,
    PF_BORDER_EDGE_SIZE_V,
    PF_BORDER_SHADOW_FLAGS,
    PF_BORDER_SHADOW_RADIUS,
    PF_BORDER_SHADOW_COLOR_RED,
    PF_BORDER_SHADOW_COLOR_GREEN,
    PF_BORDER_SHADOW_COLOR_BLUE,
    PF_BORDER_SHADOW_OPACITY,
    PF_BORDER_SHADOW_POS_H,
    PF_BORDER_SHADOW_POS_V,
    PF_TRANSITION_FLAGS,
    PF_OPENING_TRANSITION,
    PF_OPENING_TRANSITION_WAY,
    PF_CLOSING_TRANSITION,
    PF_CLOSING_TRANSITION_WAY,
    PF_EFFECT_FLAGS,
    PF_BEZIER_PT1_POSH,
    PF_BEZIER_PT1_POSV,
    PF_BEZIER_PT1_POSZ,
    PF_BEZIER_PT2_POSH,
    PF_BEZIER_PT2_POSV,
    PF_BEZIER_PT2_POSZ,
    PF_FLYING_TYPE,
    PF_OPENING_START_OFFSET,
    PF_OPENING_END_OFFSET,
    PF_CLOSING_START_OFFSET,
    PF_CLOSING_END_OFFSET,
    PF_OPENING_CLOSING_RATIO,
    PF_TBAR_BEZIER_PT1,
    PF_TBAR_BEZIER_PT2,
    PF_TBAR_TYPE,
    PF_MASK_CURVE,
    PF_MASK_TYPE,
    PF_MASK_INPUTNUM,
    PF_MASK_EFFECT_FLAGS,
    PF_MASK_CROP_TOP,
    PF_MASK_CROP_BOTTOM,
    PF_MASK_CROP_LEFT,
    PF_MASK_CROP_RIGHT,
    PF_CROP_MASK_TOP,
    PF_CROP_MASK_BOTTOM,
    PF_CROP_MASK_LEFT,
    PF_CROP_MASK_RIGHT,
};

T_PRESET_FAMILY_VARS const *PresetModel_FamilyVars()
{
    static T_PRESET_FAMILY_VARS Vars[PRESET_FAMILY_COUNT];
    // A family is looked up again only while one of its variables is missing.
    static bool Found[PRESET_FAMILY_COUNT] = {};
    for (int Family = 0; Family < PRESET_FAMILY_COUNT; ++Family)
    {
        if (Found[Family])
            continue;
        T_PRESET_FAMILY_ROW const &Row = PRESET_FamilyTable[Family];
        QString const Suffix = QString::fromLatin1(Row.Suffix);
        // The layer memories hold no mask: that name is in no catalogue.
        Vars[Family] = {APP_FindVar("xPE_" + Suffix), APP_FindVar("xPEMEM_BANK_" + Suffix),
                        APP_FindVar("xPEMEM_SHADOW_BANK_" + Suffix),
                        Row.Category == PRESET_CATEGORY_MASK ? nullptr : APP_FindVar("xLAYERMEM_BANK_" + Suffix)};
        // A family without one of its variables is not usable at all.
        Found[Family] = Vars[Family].Live != nullptr && Vars[Family].Bank != nullptr && Vars[Family].Shadow != nullptr;
    }
    return Vars;
}

float PresetModel_Rescale(float Value, int Current, int Stored)
{
    double const Ratio = static_cast<double>(Current) / static_cast<double>(Stored);
    double const Product = std::floor(static_cast<double>(Value) * Ratio);
    int const Whole = (Product >= -2147483648.0 && Product <= 2147483647.0) ? static_cast<int>(Product)
                                                                            : static_cast<int>(-2147483647 - 1);
    return static_cast<float>(Whole);
}

bool PresetModel_RequestIndex(CLASS_VARS const *Request, int LinearIndex, QVariant const &Value, int Dims,
                              QList<int> &Index)
{
    if (!Value.toBool())
        return false;
    Request->GetIndexInList(LinearIndex, Index);
    return Index.size() == Dims;
}
