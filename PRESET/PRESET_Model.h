#ifndef PRESET_MODEL_H
#define PRESET_MODEL_H

// The parameter families of a screen preset layer: one row per family with
// its value type, its category (bit of ENUM_PEMEM_CATEGORY) and the size it
// follows when a recall rescales it; the orders in which a save and a recall
// copy them; and the live, bank, shadow-bank and layer-memory variables of
// each family, reached through their globals.

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

#include <QBitArray>

#include <array>

// The parameter families, one row each in table order (grouped by category,
// categories ascending): the name (the suffix of the family's variables),
// the value type, the category (bit of ENUM_PEMEM_CATEGORY), the screen size
// a recall rescales it by, and its place in the save and in the recall
// order: within a category, families are copied by ascending key, in table
// order where keys are equal. F rows have a layer memory, M rows (the MASK
// category) have none.
#define PRESET_FAMILIES(F, M)                           \
    F(INPUTNUM, SIGNED, 0, NONE, 0, 0)                  \
    F(COLOR_RED, SIGNED, 0, NONE, 0, 0)                 \
    F(COLOR_GREEN, SIGNED, 0, NONE, 0, 0)               \
    F(COLOR_BLUE, SIGNED, 0, NONE, 0, 0)                \
    F(POSH, FLOAT, 1, WIDTH, 0, 2)                      \
    F(POSV, FLOAT, 1, HEIGHT, 0, 2)                     \
    F(POSZ, FLOAT, 1, NONE, 0, 1)                       \
    F(ANCHOR, SIGNED, 1, NONE, 0, 0)                    \
    F(ROTH, FLOAT, 1, NONE, 0, 1)                       \
    F(ROTV, FLOAT, 1, NONE, 0, 1)                       \
    F(ROTZ, FLOAT, 1, NONE, 0, 1)                       \
    F(SIZEH, FLOAT, 2, WIDTH, 0, 0)                     \
    F(SIZEV, FLOAT, 2, HEIGHT, 0, 0)                    \
    F(OPACITY, SIGNED, 3, NONE, 0, 0)                   \
    F(ASPECT_OVERRIDE, SIGNED, 4, NONE, 0, 0)           \
    F(CROP_TOP, SIGNED, 4, NONE, 0, 0)                  \
    F(CROP_BOTTOM, SIGNED, 4, NONE, 0, 0)               \
    F(CROP_LEFT, SIGNED, 4, NONE, 0, 0)                 \
    F(CROP_RIGHT, SIGNED, 4, NONE, 0, 0)                \
    F(BORDER_EDGE_FLAGS, BOOL_ARRAY, 5, NONE, 0, 0)     \
    F(BORDER_EDGE_RADIUS, SIGNED, 5, NONE, 0, 0)        \
    F(BORDER_EDGE_COLOR_RED, SIGNED, 5, NONE, 0, 0)     \
    F(BORDER_EDGE_COLOR_GREEN, SIGNED, 5, NONE, 0, 0)   \
    F(BORDER_EDGE_COLOR_BLUE, SIGNED, 5, NONE, 0, 0)    \
    F(BORDER_EDGE_OPACITY, SIGNED, 5, NONE, 0, 0)       \
    F(BORDER_EDGE_SIZE_H, SIGNED, 5, NONE, 0, 0)        \
    F(BORDER_EDGE_SIZE_V, SIGNED, 5, NONE, 0, 0)        \
    F(BORDER_SHADOW_FLAGS, BOOL_ARRAY, 5, NONE, 0, 0)   \
    F(BORDER_SHADOW_RADIUS, SIGNED, 5, NONE, 0, 0)      \
    F(BORDER_SHADOW_COLOR_RED, SIGNED, 5, NONE, 0, 0)   \
    F(BORDER_SHADOW_COLOR_GREEN, SIGNED, 5, NONE, 0, 0) \
    F(BORDER_SHADOW_COLOR_BLUE, SIGNED, 5, NONE, 0, 0)  \
    F(BORDER_SHADOW_OPACITY, SIGNED, 5, NONE, 0, 0)     \
    F(BORDER_SHADOW_POS_H, SIGNED, 5, NONE, 0, 0)       \
    F(BORDER_SHADOW_POS_V, SIGNED, 5, NONE, 0, 0)       \
    F(TRANSITION_FLAGS, BOOL_ARRAY, 6, NONE, 0, 0)      \
    F(OPENING_TRANSITION, SIGNED, 6, NONE, 0, 0)        \
    F(OPENING_TRANSITION_WAY, SIGNED, 6, NONE, 0, 0)    \
    F(CLOSING_TRANSITION, SIGNED, 6, NONE, 0, 0)        \
    F(CLOSING_TRANSITION_WAY, SIGNED, 6, NONE, 0, 0)    \
    F(EFFECT_FLAGS, BOOL_ARRAY, 7, NONE, 0, 0)          \
    F(BEZIER_PT1_POSH, SIGNED, 8, NONE, 0, 0)           \
    F(BEZIER_PT1_POSV, SIGNED, 8, NONE, 0, 0)           \
    F(BEZIER_PT1_POSZ, SIGNED, 8, NONE, 0, 0)           \
    F(BEZIER_PT2_POSH, SIGNED, 8, NONE, 0, 0)           \
    F(BEZIER_PT2_POSV, SIGNED, 8, NONE, 0, 0)           \
    F(BEZIER_PT2_POSZ, SIGNED, 8, NONE, 0, 0)           \
    F(FLYING_TYPE, SIGNED, 8, NONE, 0, 0)               \
    F(OPENING_START_OFFSET, SIGNED, 9, NONE, 0, 0)      \
    F(OPENING_END_OFFSET, SIGNED, 9, NONE, 0, 0)        \
    F(CLOSING_START_OFFSET, SIGNED, 9, NONE, 0, 0)      \
    F(OPENING_CLOSING_RATIO, SIGNED, 9, NONE, 1, 1)     \
    F(CLOSING_END_OFFSET, SIGNED, 9, NONE, 0, 0)        \
    F(TBAR_BEZIER_PT1, SIGNED, 10, NONE, 0, 0)          \
    F(TBAR_BEZIER_PT2, SIGNED, 10, NONE, 0, 0)          \
    F(TBAR_TYPE, SIGNED, 10, NONE, 0, 0)                \
    F(MASK_CURVE, UNSIGNED, 11, NONE, 0, 0)             \
    F(MASK_TYPE, SIGNED, 11, NONE, 0, 0)                \
    F(MASK_INPUTNUM, SIGNED, 11, NONE, 0, 0)            \
    F(MASK_EFFECT_FLAGS, BOOL_ARRAY, 11, NONE, 0, 0)    \
    F(MASK_CROP_TOP, SIGNED, 11, NONE, 0, 0)            \
    F(MASK_CROP_BOTTOM, SIGNED, 11, NONE, 0, 0)         \
    F(MASK_CROP_LEFT, SIGNED, 11, NONE, 0, 0)           \
    F(MASK_CROP_RIGHT, SIGNED, 11, NONE, 0, 0)          \
    M(CROP_MASK_TOP, SIGNED, 12, NONE, 0, 0)            \
    M(CROP_MASK_BOTTOM, SIGNED, 12, NONE, 0, 0)         \
    M(CROP_MASK_LEFT, SIGNED, 12, NONE, 0, 0)           \
    M(CROP_MASK_RIGHT, SIGNED, 12, NONE, 0, 0)

#define PRESET_FAMILY_ENUM(Name, ...) PF_##Name,
enum T_PRESET_FAMILY : unsigned char
{
    PRESET_FAMILIES(PRESET_FAMILY_ENUM, PRESET_FAMILY_ENUM) PRESET_FAMILY_COUNT
};
#undef PRESET_FAMILY_ENUM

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
    unsigned char SaveKey;
    unsigned char RecallKey;
};

// PRESET_FAMILIES, indexed by T_PRESET_FAMILY.
extern T_PRESET_FAMILY_ROW const PRESET_FamilyTable[PRESET_FAMILY_COUNT];
// Copy orders: category by category, ascending, and within each category
// the order of the writes (by the rows' keys).
using T_PRESET_ORDER = std::array<T_PRESET_FAMILY, PRESET_FAMILY_COUNT>;
extern T_PRESET_ORDER const PRESET_SaveOrder;
extern T_PRESET_ORDER const PRESET_RecallOrder;

// The four variables of a family: xPE_<X>, xPEMEM_BANK_<X>,
// xPEMEM_SHADOW_BANK_<X> and xLAYERMEM_BANK_<X> (null for the MASK category),
// as their globals hold them.
struct T_PRESET_FAMILY_VARS
{
    CLASS_VARS *Live;
    CLASS_VARS *Bank;
    CLASS_VARS *Shadow;
    CLASS_VARS *LayerMem;
};

// The variables of every family, read from their globals at each call (main thread).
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
