#include "VAR_EXT_CallbackHelpers.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"


T_VAR_EXT_CB_SERVICES &VarExtCb_Services()
{
    static T_VAR_EXT_CB_SERVICES Services;
    return Services;
}

void VarExtCb_MirrorBool(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New, int LinearIndex, CLASS_VARS_BOOL *Twin)
{
    Var->CacheWriteVarValue(New, LinearIndex, QString());
    if (Twin != nullptr && VarsHelpers_IsMemSrc(*Sources))
        Twin->LinearSetBool(*Sources, New, LinearIndex);
}

void VarExtCb_MirrorByteArray(CLASS_VARS_BYTE_ARRAY *Var, QStringList *Sources, QByteArray const &New, int LinearIndex,
                              CLASS_VARS_BYTE_ARRAY *Twin)
{
    Var->CacheWriteVarValue(New, LinearIndex, QString());
    if (Twin != nullptr && VarsHelpers_IsMemSrc(*Sources))
        Twin->LinearSetByteArray(*Sources, New, LinearIndex);
}

void VarExtCb_MirrorSigned(CLASS_VARS_SIGNED<int> *Var, QStringList *Sources, int New, int LinearIndex,
                           CLASS_VARS_SIGNED<int> *Twin)
{
    Var->CacheWriteVarValue(New, LinearIndex, QString());
    if (Twin != nullptr && VarsHelpers_IsMemSrc(*Sources))
        Twin->LinearSetVarSigned(*Sources, New, LinearIndex);
}
