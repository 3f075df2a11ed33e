/*
 * Expands the family list into a constant table, sorts it at compile time into the save and recall
 * orders, and gathers each family's variables at run time. The three are tied together by the
 * family number, which indexes both the table and the variable array. Two helpers stand apart: one
 * rescales a recalled value, the other decodes a request's index.
 */
#include "PRESET_Model.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <cmath>

#define PRESET_FAMILY_ROW(Name, Type, Category, Scale, SaveKey, RecallKey) \
    {#Name, CLASS_VARS::Type, Category, PRESET_SCALE_##Scale, SaveKey, RecallKey},
constexpr T_PRESET_FAMILY_ROW PRESET_FamilyTable[PRESET_FAMILY_COUNT] = {
    PRESET_FAMILIES(PRESET_FAMILY_ROW, PRESET_FAMILY_ROW)};
#undef PRESET_FAMILY_ROW

namespace
{
// Keys run from 0 to KeyCount - 1.
constexpr int KeyCount = 3;

// Picks the families by category, then key, then table order. For the recall order, category 1
// gives ANCHOR (key 0), then POSZ, ROTH, ROTV and ROTZ (key 1), then POSH and POSV (key 2).
constexpr T_PRESET_ORDER OrderBy(unsigned char T_PRESET_FAMILY_ROW::*Key)
{
    T_PRESET_ORDER Order{};
    int Next = 0;
    for (int Category = 0; Category < PRESET_CATEGORY_COUNT; ++Category)
        for (int K = 0; K < KeyCount; ++K)
            for (int Family = 0; Family < PRESET_FAMILY_COUNT; ++Family)
                if (PRESET_FamilyTable[Family].Category == Category && PRESET_FamilyTable[Family].*Key == K)
                    Order[Next++] = T_PRESET_FAMILY(Family);
    // A row outside the ranges is never picked, so Next falls short; reaching the throw in a
    // constant expression stops the build.
    return Next == PRESET_FAMILY_COUNT ? Order : throw "a family's category or key is out of range";
}
}

constexpr T_PRESET_ORDER PRESET_SaveOrder = OrderBy(&T_PRESET_FAMILY_ROW::SaveKey);
constexpr T_PRESET_ORDER PRESET_RecallOrder = OrderBy(&T_PRESET_FAMILY_ROW::RecallKey);

T_PRESET_FAMILY_VARS const *PresetModel_FamilyVars()
{
    static T_PRESET_FAMILY_VARS Vars[PRESET_FAMILY_COUNT];
#define PRESET_FAMILY_VARS(Name, ...)                                                                  \
    Vars[PF_##Name] = {xPE_##Name##_Desc, xPEMEM_BANK_##Name##_Desc, xPEMEM_SHADOW_BANK_##Name##_Desc, \
                       xLAYERMEM_BANK_##Name##_Desc};
#define PRESET_MASK_FAMILY_VARS(Name, ...) \
    Vars[PF_##Name] = {xPE_##Name##_Desc, xPEMEM_BANK_##Name##_Desc, xPEMEM_SHADOW_BANK_##Name##_Desc, nullptr};
    PRESET_FAMILIES(PRESET_FAMILY_VARS, PRESET_MASK_FAMILY_VARS)
#undef PRESET_FAMILY_VARS
#undef PRESET_MASK_FAMILY_VARS
    return Vars;
}

float PresetModel_Rescale(float Value, int Current, int Stored)
{
    double const Ratio = static_cast<double>(Current) / static_cast<double>(Stored);
    double const Product = std::floor(static_cast<double>(Value) * Ratio);
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined. A Stored of 0 gives an infinite or undefined product, which fails the test too.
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
