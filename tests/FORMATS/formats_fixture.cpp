/*
 * Builds the external variable catalogue for the format tests: enums, dimensions and indexes
 * first, then the preference variables, then the external ones, whose callbacks are attached
 * before InitVar() runs on them. A static flag makes later calls return at once.
 */
#include "formats_fixture.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/callbacks/VAR_EXT_CallbackTable.h"
#include "catalogue/callbacks/VAR_EXT_Pref.h"

#include <QtTest>

void FormatsTest::Catalogue()
{
    static bool Built = false;
    if (Built)
        return;
    Built = true;
    qRegisterMetaType<SDWord>("SDWord");
    VarEnum_Init();
    VarDim_Init();
    VarIdx_Init();
    VarPrefExt_Init();
    for (CLASS_VARS *Var : VAR_EXT_Pref_Desc_List)
        Var->InitVar();
    VarExt_Init();
    VarExt_AttachCallbacks(VAR_EXT_Desc_List);
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        Var->InitVar();
}
