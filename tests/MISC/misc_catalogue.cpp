/*
 * Builds the variable catalogue for the tests and gives them access to its variables by linear
 * index.
 */
#include "misc_catalogue.h"

#include "drxcatalogue.h"

#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

void MiscTest::BuildCatalogue()
{
    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External | DrxCatalogue::Callbacks |
                        DrxCatalogue::Internal | DrxCatalogue::Public);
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
    // External variables are reset with the source INIT, internal ones with FACTORY. Both lists
    // belong to the catalogue, so BuildCatalogue() has to run before this.
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        Var->ResetVar(VAR_EVT_SRC_INIT);
    for (CLASS_VARS *Var : VAR_INTERNAL_Desc_List)
        Var->ResetVar(VAR_EVT_SRC_FACTORY);
}
