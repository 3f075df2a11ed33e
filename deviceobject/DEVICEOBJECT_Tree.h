#ifndef DEVICEOBJECT_TREE_H
#define DEVICEOBJECT_TREE_H

// The device-object tree: the fixed tree of named items whose leaves are the
// external variables served over QVJ.

#include <QList>

class CLASS_VARS;
class CLASS_VARS_TREE_ITEM;
class CLASS_VARS_TREE_ITEM_ROOT;

// Root of the device-object tree; null until DeviceObject_Init() has run.
extern CLASS_VARS_TREE_ITEM *DeviceObject_RootItem;

// Builds the whole tree once the external variables and the dimensions exist,
// stores its root in DeviceObject_RootItem and returns it: the tree built
// ahead when DeviceObject_BuildAhead ran before.
CLASS_VARS_TREE_ITEM_ROOT *DeviceObject_Init();

// Starts building the tree on a helper thread from the external and
// preference lists as they stand (the variables and dimensions exist; their
// names do not change); main thread, before DeviceObject_Init.
void DeviceObject_BuildAhead();

// Builds a tree from the item table, binding each leaf to the variable of its
// name in Lists (a later list wins over an earlier one); a leaf whose variable
// no list holds is left unbound. The caller owns the result.
CLASS_VARS_TREE_ITEM_ROOT *DeviceObject_Build(QList<QList<CLASS_VARS *> const *> const &Lists);

#endif
