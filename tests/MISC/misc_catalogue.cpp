#include "misc_catalogue.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/CATALOGUE_Public.h"
#include "catalogue/callbacks/VAR_EXT_CallbackTable.h"
#include "catalogue/callbacks/VAR_EXT_Pref.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

#include <QMetaType>

void MiscTest::BuildCatalogue()
{
    static bool Built = false;
    if (Built)
        return;
    Built = true;
    qRegisterMetaType<SDWord>("SDWord");
    qRegisterMetaType<T_VAR_EVT_SRC>("T_VAR_EVT_SRC");
    VarEnum_Init();
    VarDim_Init();
    VarIdx_Init();
    VarPrefExt_Init();
    for (CLASS_VARS *Var : VAR_EXT_Pref_Desc_List)
        Var->InitVar();
    VarExt_Init();
    VarExt_AttachCallbacks(VAR_EXT_Desc_List);
    VarInt_Init();
    VarPub_Init();
    for (QList<CLASS_VARS *> const *List : {&VAR_EXT_Desc_List, &VAR_INTERNAL_Desc_List, &VAR_PUBLIC_Desc_List})
        for (CLASS_VARS *Var : *List)
            Var->InitVar();
}

void MiscTest::Set(CLASS_VARS *Var, QVariant const &Value, int LinearIndex, QStringList const &Sources)
{
    Var->LinearSet(Sources, Value, LinearIndex);
}

QVariant MiscTest::Get(CLASS_VARS *Var, int LinearIndex)
{
    return Var->LinearGetValue(VAR_EVT_SRC_INTERNAL, LinearIndex, QString());
}

void MiscTest::ResetAll()
{
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        Var->ResetVar(VAR_EVT_SRC_INIT);
    for (CLASS_VARS *Var : VAR_INTERNAL_Desc_List)
        Var->ResetVar(VAR_EVT_SRC_FACTORY);
}
