#include "cb_fixture.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/callbacks/VAR_EXT_CallbackHelpers.h"

void CbFixture_Foundations()
{
    VarEnum_Init();
    VarDim_Init();
    VarIdx_Init();
}

CbVars::~CbVars()
{
    VarExtCb_SetCatalogue(nullptr);
    qDeleteAll(List);
}
