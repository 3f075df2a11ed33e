#ifndef DEVICEOBJECT_FIXTURE_H
#define DEVICEOBJECT_FIXTURE_H

// The catalogue started as at device start-up (no banks), then the tree built
// once over it, as the module initialisers run.

#include "catalogue/external/CATALOGUE_ExternalLists.h"
#include "catalogue/external/VARSMANAGER_StartUp.h"
#include "deviceobject/DEVICEOBJECT_Init.h"
#include "deviceobject/DEVICEOBJECT_Tree.h"

#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemNodeDim.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemRoot.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"

#include <QCoreApplication>

namespace DeviceObjectFixture
{
// The root DEVICEOBJECT_Init returned; the start-up runs on the first call.
inline CLASS_VARS_TREE_ITEM_ROOT *Root()
{
    static CLASS_VARS_TREE_ITEM_ROOT *const Built = [] {
        QCoreApplication &App = *QCoreApplication::instance();
        VARSMANAGER_StartUp_Init(App);
        VARSMANAGER_Init(App);
        return DEVICEOBJECT_Init(App);
    }();
    return Built;
}
} // namespace DeviceObjectFixture

#endif
