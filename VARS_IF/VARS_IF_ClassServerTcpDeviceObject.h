#ifndef VARS_IF_CLASSSERVERTCPDEVICEOBJECT_H
#define VARS_IF_CLASSSERVERTCPDEVICEOBJECT_H

// QVJ device-object server: the JSON control endpoint over the variables
// bound to the leaves of the device-object tree.

#include <QHostAddress>
#include <QList>

#include "VARS_IF_ClassAbstractVarsIf.h"

class CLASS_QVJ_TRANSCODER_DEVICE;
class CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER;
class CLASS_VARS;
class CLASS_VARS_TREE_ITEM;

// Variables bound to the tree's leaves, shared by every device-object server.
extern QList<CLASS_VARS *> DeviceObjectList;

class CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT : public CLASS_ABSTRACT_VARS_IF
{
    Q_OBJECT
public:
    explicit CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT(QObject *parent);
    ~CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT() override;

    static void PopulateDeviceObjectList(CLASS_VARS_TREE_ITEM *item);

    void Configure(QHostAddress const &address, unsigned short port);
    bool Connect() override;
    bool Disconnect() override;
    bool IsConnected() override;
    CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *GetTalUniversalPort() const { return Binding; }

private:
    // Appends the bound variables below item to found, in tree order.
    static void PopulateDeviceObjectList(CLASS_VARS_TREE_ITEM *item, QList<CLASS_VARS *> &found);

    CLASS_QVJ_TRANSCODER_DEVICE *Transcoder = nullptr;
    CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Binding = nullptr;
    int ExtSetKey = -1;
    int ExtSetAllKey = -1;
    int ExtGetKey = -1;
    int ExtGetAllKey = -1;
};

#endif
