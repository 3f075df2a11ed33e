#include "DEVICEOBJECT_Init.h"

#include "DEVICEOBJECT_Tree.h"

CLASS_VARS_TREE_ITEM_ROOT *DEVICEOBJECT_Init(QCoreApplication & /*App*/)
{
    return DeviceObject_Init();
}
