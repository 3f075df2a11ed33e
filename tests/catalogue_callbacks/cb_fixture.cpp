/*
 * Builds the catalogue foundations, and on destruction clears the bound globals before deleting
 * their variables.
 */
#include "cb_fixture.h"

#include "drxcatalogue.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

void CbFixture_Foundations()
{
    DrxCatalogue::Build(DrxCatalogue::Foundations);
}

CbVars::~CbVars()
{
    for (std::function<void()> const &Undo : Unbind)
        Undo();
    qDeleteAll(List);
}
