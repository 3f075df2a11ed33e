#include "CATALOGUE_InternalCallbacks.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <vector>

namespace
{
// Input card and front end of a linear index of IDX_CARDIN_FE.
std::vector<int> CardAndFrontEnd(CLASS_VARS const *Var, int LinearIndex)
{
    std::vector<int> Values;
    Var->GetIndexInList(LinearIndex, Values);
    Values.resize(2, 0);
    return Values;
}
}

std::function<void(int, int, bool)> &VarInt_MtvwEnableSource()
{
    static std::function<void(int, int, bool)> EnableSource;
    return EnableSource;
}

QString VarInt_MtvwColorOfPart(int Part)
{
    static char const *const Colours[] = {"595959", "FF0000", "008000", "000000", "FF5C00", "595959",
                                          "7f7f7f", "000000", "FF5C00", "595959", "008000", "000000",
                                          "FF5C00", "595959", "FF0000", "000000", "FF5C00", "595959",
                                          "0070c0", "595959", "008000", "FF0000", "595959", "7f7f7f"};
    if (Part < 1 || Part >= int(sizeof(Colours) / sizeof(Colours[0])))
        return QStringLiteral("595959");
    return QString::fromLatin1(Colours[Part]);
}

void VAR_INTERNAL_SET_MTVW_WIDGET_SOURCE_CREATED(CLASS_VARS_SIGNED<int> *Var, QStringList *, int NewValue,
                                                 int CurrentValue, int LinearIndex)
{
    std::vector<int> Values;
    Var->GetIndexInList(LinearIndex, Values);
    int const Output = Values.empty() ? 0 : Values[0];
    std::function<void(int, int, bool)> const &EnableSource = VarInt_MtvwEnableSource();
    if (EnableSource)
    {
        EnableSource(CurrentValue, Output, false);
        EnableSource(NewValue, Output, true);
    }
    Var->CacheWriteVarValue(NewValue, LinearIndex, QString());
}

void VAR_INTERNAL_INIT_MTVW_COLOR(CLASS_VARS_STRING *Var, QString const &, int LinearIndex)
{
    std::vector<int> Values;
    Var->GetIndexInList(LinearIndex, Values);
    Var->CacheWriteVarValue(VarInt_MtvwColorOfPart(Values.empty() ? 0 : Values[0]), LinearIndex, QString());
}

void VAR_INTERNAL_SET_IN_CARD_NDI_SOURCE_REQUEST(CLASS_VARS_BOOL *Var, QStringList *, bool NewValue, bool,
                                                 int LinearIndex)
{
    std::vector<int> const Card = CardAndFrontEnd(Var, LinearIndex);
    if (nIN_CARD_NDI_SOURCE_BUSY_Desc != nullptr &&
        nIN_CARD_NDI_SOURCE_BUSY_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, LinearIndex))
        return;
    if (nIN_CARD_NDI_SOURCE_NAME_INDEX_Desc != nullptr)
        nIN_CARD_NDI_SOURCE_NAME_INDEX_Desc->LinearResetIndex(VAR_EVT_SRC_INTERNAL, LinearIndex);
    if (CLASS_VARS_BOOL *IsValid = xIN_CARD_NDI_SOURCE_NAME_IS_VALID_Desc)
    {
        for (int Source : IsValid->GetDimInList(DIM_NDI_SOURCE_Desc))
            IsValid->ResetIndex(VAR_EVT_SRC_INTERNAL, {Card[0], Card[1], Source});
    }
    Var->CacheWriteVarValue(NewValue, LinearIndex, QString());
}

void VAR_INTERNAL_SET_IN_CARD_NDI_SOURCE_NAME_NEW(CLASS_VARS_STRING *Var, QStringList *, QString const &NewValue,
                                                  int LinearIndex)
{
    std::vector<int> const Card = CardAndFrontEnd(Var, LinearIndex);
    CLASS_VARS_SIGNED<int> *const Slot = nIN_CARD_NDI_SOURCE_NAME_INDEX_Desc;
    int const Next = Slot == nullptr ? 1 : Slot->InternalGetValue(VAR_EVT_SRC_INTERNAL, LinearIndex, QString());
    if (CLASS_VARS_STRING *List = xIN_CARD_NDI_SOURCE_NAME_LIST_Desc)
        List->SetString(VAR_EVT_SRC_INTERNAL, NewValue, {Card[0], Card[1], Next});
    if (CLASS_VARS_BOOL *IsValid = xIN_CARD_NDI_SOURCE_NAME_IS_VALID_Desc)
        IsValid->SetBool(VAR_EVT_SRC_INTERNAL, true, {Card[0], Card[1], Next});
    if (Slot != nullptr)
        Slot->InternalSet(VAR_EVT_SRC_INTERNAL, Next + 1, LinearIndex, QString());
    Var->CacheWriteVarValue(NewValue, LinearIndex, QString());
}

void VAR_INTERNAL_SET_IN_CARD_NDI_SOURCE_BUSY(CLASS_VARS_BOOL *Var, QStringList *, bool NewValue, bool, int LinearIndex)
{
    if (CLASS_VARS_BOOL *Busy = xIN_CARD_NDI_SOURCE_BUSY_Desc)
        Busy->LinearSetBool(VAR_EVT_SRC_INTERNAL, NewValue, LinearIndex);
    Var->CacheWriteVarValue(NewValue, LinearIndex, QString());
}
