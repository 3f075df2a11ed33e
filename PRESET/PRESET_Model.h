#ifndef PRESET_MODEL_H
#define PRESET_MODEL_H

// The parameter families of a screen preset layer: one row per family with
// its value type, its category (bit of ENUM_PEMEM_CATEGORY) and the size it
// follows when a recall rescales it; the orders in which a save and a recall
// copy them; and the live, bank, shadow-bank and layer-memory variables of
// each family, found by name once.

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

#include <QBitArray>

// Families in table order (grouped by category, categories ascending).
enum T_PRESET_FAMILY : unsigned char
{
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
    PF_OPENING_CLOSING_RATIO,
    PF_CLOSING_END_OFFSET,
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
    PRESET_FAMILY_COUNT
};

// ENUM_PEMEM_CATEGORY
enum
{
    PRESET_CATEGORY_SOURCE = 0,
    PRESET_CATEGORY_POS = 1,
    PRESET_CATEGORY_SIZE = 2,
    PRESET_CATEGORY_MASK = 12,
    PRESET_CATEGORY_COUNT = 13
};

// Which screen size a recall may rescale a family by.
enum T_PRESET_SCALE : unsigned char
{
    PRESET_SCALE_NONE,
    PRESET_SCALE_WIDTH,
    PRESET_SCALE_HEIGHT
};

struct T_PRESET_FAMILY_ROW
{
    char const *Suffix;
    CLASS_VARS::T_TYPE Type;
    unsigned char Category;
    T_PRESET_SCALE Scale;
};

// Indexed by T_PRESET_FAMILY.
extern T_PRESET_FAMILY_ROW const PRESET_FamilyTable[PRESET_FAMILY_COUNT];
// Copy orders: category by category, ascending, and within each category
// the order of the writes.
extern T_PRESET_FAMILY const PRESET_SaveOrder[PRESET_FAMILY_COUNT];
extern T_PRESET_FAMILY const PRESET_RecallOrder[PRESET_FAMILY_COUNT];

// The four variables of a family: xPE_<X>, xPEMEM_BANK_<X>,
// xPEMEM_SHADOW_BANK_<X> and xLAYERMEM_BANK_<X> (null for the MASK category).
struct T_PRESET_FAMILY_VARS
{
    CLASS_VARS *Live;
    CLASS_VARS *Bank;
    CLASS_VARS *Shadow;
    CLASS_VARS *LayerMem;
};

// The variables of every family, looked up in the catalogue on the first call.
T_PRESET_FAMILY_VARS const *PresetModel_FamilyVars();

// A stored position or size recalled onto a screen of another size: the
// stored value times Current / Stored (ratio formed first, in double),
// rounded down to a whole number; out of the 32-bit range gives -2^31.
float PresetModel_Rescale(float Value, int Current, int Stored);

// The index values of a request written at LinearIndex, in the order of the
// request's own index; false (nothing to do) when Value is not true or the
// index has not Dims dimensions.
bool PresetModel_RequestIndex(CLASS_VARS const *Request, int LinearIndex, QVariant const &Value, int Dims,
                              QList<int> &Index);

// Bit Bit of Bits, false beyond its end.
inline bool PresetModel_Bit(QBitArray const &Bits, int Bit)
{
    return Bit >= 0 && Bit < Bits.size() && Bits.testBit(Bit);
}

#endif
