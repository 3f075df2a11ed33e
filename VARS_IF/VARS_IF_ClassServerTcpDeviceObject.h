#ifndef VARS_IF_CLASSSERVERTCPDEVICEOBJECT_H
#define VARS_IF_CLASSSERVERTCPDEVICEOBJECT_H

// QVJ device-object server: the JSON control endpoint over the variables
// bound to the leaves of the device-object tree.

#include <QHostAddress>
#include <QList>

#include "VARS_IF_ClassTcpServer.h"
#include "VARS_IF_ServerHelpers.h"

class CLASS_VARS;
class CLASS_VARS_TREE_ITEM;

// Variables bound to the tree's leaves, shared by every device-object server.
extern QList<CLASS_VARS *> DeviceObjectList;

class CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT : public CLASS_VARS_IF_TCP_SERVER
{
    Q_OBJECT
public:
    explicit CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT(QObject *parent);

    static void PopulateDeviceObjectList(CLASS_VARS_TREE_ITEM *item);

    void Configure(QHostAddress const &address, unsigned short port);

private:
    // Appends the bound variables below item to found, in tree order.
    static void PopulateDeviceObjectList(CLASS_VARS_TREE_ITEM *item, QList<CLASS_VARS *> &found);

    // Set, set-all, get and get-all of the external variables.
    VARS_IF_SENDERS External;
};

#endif
