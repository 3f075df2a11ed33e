// Pending screen configuration: requests that add or remove layers of a
// screen without naming positions, and area "1" as the default selection.

#include "VAR_EXT_CallbackHelpers.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"

#include <QBitArray>

#include <vector>

namespace
{
// Includes position 0, so the last valid layer is one less than the count. Without the enum
// descriptor the count is 0 and the layer loops do not run.
int LayerCount()
{
    return ENUM_LAYER_Desc ? ENUM_LAYER_Desc->GetCount() : 0;
}

// The screen is the first part of the index list. The value call gives 0 for an empty list, where
// direct indexing would be out of range.
int ScreenOf(CLASS_VARS *Var, int LinearIndex)
{
    QList<int> Parts;
    Var->GetIndexInList(LinearIndex, Parts);
    return Parts.value(0, 0);
}

CLASS_VARS_SIGNED<int> *Capabilities()
{
    return xPRESCREEN_LAYER_CAPABILITIES_Desc;
}

int CapabilityOf(CLASS_VARS_SIGNED<int> *Caps, int Screen, int Layer)
{
    return Caps->GetVarSigned(VAR_EVT_SRC_INTERNAL, std::vector<int>{Screen, Layer});
}

// Puts the requested capability on the first free layer. With layers 1 and 2 in use and 3 free, a
// request of 2 writes 2 to layer 3. If no layer is free nothing is added, and a request of 0 adds
// nothing either.
void AddLayer(CLASS_VARS_SIGNED<int> *Var, int Value, int LinearIndex, bool CutAndFill)
{
    CLASS_VARS_SIGNED<int> *Caps = Capabilities();
    if (Value != 0 && Caps != nullptr)
    {
        int const Screen = ScreenOf(Var, LinearIndex);
        for (int Layer = 1; Layer < LayerCount(); ++Layer)
        {
            // A capability of 0 means the layer is free. The search starts at 1, so position 0 is
            // never handed out.
            if (CapabilityOf(Caps, Screen, Layer) != 0)
                continue;
            std::vector<int> const At{Screen, Layer};
            Caps->SetVarSigned(VAR_EVT_SRC_INTERNAL, Value, At);
            if (CLASS_VARS_BOOL *const Cut = xPRESCREEN_LAYER_CUTNFILL_CAPABILITY_Desc)
                Cut->SetBool(VAR_EVT_SRC_INTERNAL, CutAndFill, At);
            CLASS_VARS_BOOL_ARRAY *const ScreenArea = xPRESCREEN_AREA_SELECTION_Desc;
            CLASS_VARS_BOOL_ARRAY *const LayerArea = xPRESCREEN_LAYER_AREA_SELECT_Desc;
            // The new layer starts with the area selection its screen has at this moment; both
            // descriptors are needed for the copy.
            if (ScreenArea != nullptr && LayerArea != nullptr)
                LayerArea->SetBoolArray(VAR_EVT_SRC_INTERNAL,
                                        ScreenArea->GetBoolArray(VAR_EVT_SRC_INTERNAL, std::vector<int>{Screen}), At);
            // One request adds one layer; without this, all free layers would be filled.
            break;
        }
    }
    // The request goes back to 0 whatever the outcome, so it does not hold on to a value already
    // handled.
    Var->CacheWriteVarValue(0, LinearIndex, QString());
}

// Adds bit 0 to the default and leaves the others as they are; an empty array has no bit 0 and is
// returned unchanged.
QBitArray FirstArea(QBitArray Default)
{
    if (Default.size() > 0)
        Default.setBit(0);
    return Default;
}
}

void VAR_EXT_SET_PRESCREEN_LAYER_ADD(CLASS_VARS_SIGNED<int> *Var, QStringList *, int New, int, int LinearIndex)
{
    AddLayer(Var, New, LinearIndex, false);
}

void VAR_EXT_SET_PRESCREEN_LAYER_ADD_CUTNFILL(CLASS_VARS_SIGNED<int> *Var, QStringList *, int New, int, int LinearIndex)
{
    AddLayer(Var, New, LinearIndex, true);
}

void VAR_EXT_SET_PRESCREEN_LAYER_CLEAN_LAST(CLASS_VARS_SIGNED<int> *Var, QStringList *, int New, int, int LinearIndex)
{
    // Only the value 1 is a command; others are stored without touching a layer.
    if (New != 1)
    {
        Var->CacheWriteVarValue(New, LinearIndex, QString());
        return;
    }
    if (CLASS_VARS_SIGNED<int> *Caps = Capabilities())
    {
        int const Screen = ScreenOf(Var, LinearIndex);
        int Last = 0;
        // Walks the unbroken run of used layers from 1. With 1 to 3 in use and 4 free, Last ends
        // at 3; with layer 1 free it stays 0 and nothing is removed.
        for (int Layer = 1; Layer < LayerCount() && CapabilityOf(Caps, Screen, Layer) != 0; ++Layer)
            Last = Layer;
        if (Last != 0)
            Caps->SetVarSigned(VAR_EVT_SRC_INTERNAL, 0, std::vector<int>{Screen, Last});
    }
    Var->CacheWriteVarValue(0, LinearIndex, QString());
}

void VAR_EXT_SET_PRESCREEN_CLEAN_ALL(CLASS_VARS_SIGNED<int> *Var, QStringList *, int New, int, int LinearIndex)
{
    if (New != 1)
    {
        Var->CacheWriteVarValue(New, LinearIndex, QString());
        return;
    }
    if (CLASS_VARS_SIGNED<int> *Caps = Capabilities())
    {
        int const Screen = ScreenOf(Var, LinearIndex);
        // Unlike the search for a free layer, this starts at 0, so position 0 is cleared too.
        for (int Layer = 0; Layer < LayerCount(); ++Layer)
            Caps->SetVarSigned(VAR_EVT_SRC_INTERNAL, 0, std::vector<int>{Screen, Layer});
    }
}

QBitArray VAR_EXT_DEF_PRESCREEN_AREA_SELECTION(QBitArray const &Default, int)
{
    return FirstArea(Default);
}

QBitArray VAR_EXT_DEF_PRESCREEN_LAYER_AREA_SELECT(QBitArray const &Default, int)
{
    return FirstArea(Default);
}

QBitArray VAR_EXT_DEF_CONFIGSCREEN_AREA_SELECTION(QBitArray const &Default, int)
{
    return FirstArea(Default);
}

QBitArray VAR_EXT_DEF_CONFIGSCREEN_LAYER_AREA_SELECT(QBitArray const &Default, int)
{
    return FirstArea(Default);
}
