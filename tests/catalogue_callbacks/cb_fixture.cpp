#include "cb_fixture.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_Indexes.h"

void CbFixture_Foundations()
{
    VarEnum_Init();
    VarDim_Init();
    VarIdx_Init();
}

CbVars::~CbVars()
{
    for (std::function<void()> const &Undo : Unbind)
        Undo();
    qDeleteAll(List);
}
