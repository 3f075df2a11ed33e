#ifndef VARS_IF_CATALOGUE_H
#define VARS_IF_CATALOGUE_H

// What the control servers take from the variable catalogue and the
// device-object tree. Start-up fills it before VARS_IF_Init; the servers
// read it when they are built.

#include <QList>

class CLASS_VARS;
class CLASS_VARS_TREE_ITEM;

struct T_VARS_IF_CATALOGUE
{
    QList<CLASS_VARS *> const *ExternalList = nullptr;
    QList<CLASS_VARS *> const *PublicList = nullptr;
    QList<CLASS_VARS *> const *InternalList = nullptr;
    // Switches of the tools server's debug channels.
    CLASS_VARS *DebugEnableInternal = nullptr;
    CLASS_VARS *DebugEnablePublic = nullptr;
    // Root of the device-object tree.
    CLASS_VARS_TREE_ITEM *DeviceObjectRoot = nullptr;
};

extern T_VARS_IF_CATALOGUE VARS_IF_Catalogue;

#endif
