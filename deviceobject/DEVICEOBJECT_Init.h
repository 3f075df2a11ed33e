#ifndef DEVICEOBJECT_INIT_H
#define DEVICEOBJECT_INIT_H

class CLASS_VARS_TREE_ITEM_ROOT;
class QCoreApplication;

// Module initialiser: has the device-object tree built once the variable
// manager is initialised and returns its root (also in DeviceObject_RootItem).
CLASS_VARS_TREE_ITEM_ROOT *DEVICEOBJECT_Init(QCoreApplication &App);

#endif
