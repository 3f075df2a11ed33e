#ifndef DEVICEOBJECT_FIXTURE_H
#define DEVICEOBJECT_FIXTURE_H

// The catalogue created and initialised as at device start-up (no banks), then
// the tree built once over it, as the module initialisers run.

#include "drxcatalogue.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/external/CATALOGUE_ExternalLists.h"
#include "deviceobject/DEVICEOBJECT_Init.h"
#include "deviceobject/DEVICEOBJECT_Tree.h"

#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemNodeDim.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemRoot.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"

#include "catalogue/callbacks/VAR_EXT_Pref.h"

#include <QCoreApplication>

namespace DeviceObjectFixture
{
// The root DEVICEOBJECT_Init returned; the start-up runs on the first call.
inline CLASS_VARS_TREE_ITEM_ROOT *Root()
{
    static CLASS_VARS_TREE_ITEM_ROOT *const Built = [] {
        DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External);
        return DEVICEOBJECT_Init(*QCoreApplication::instance());
    }();
    return Built;
}
} // namespace DeviceObjectFixture

#endif
