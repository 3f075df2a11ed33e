#ifndef VARS_IF_CLASSVARSIFMANAGER_H
#define VARS_IF_CLASSVARSIFMANAGER_H

// Interface manager: creates, opens and closes the control interfaces as
// one group.

#include <QObject>
#include <QStringList>
#include <QTimer>

class QCoreApplication;
class CLASS_VARS_IF_ETH_EXT_MANAGER;
class CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT;
class CLASS_VARS_IF_SERVER_TOOLS;

class CLASS_VARS_IF_MANAGER : public QObject
{
    Q_OBJECT
public:
    CLASS_VARS_IF_MANAGER(int qvpPort, int qvjPort, QObject *parent);
    ~CLASS_VARS_IF_MANAGER() override;

    void DisconnectAll();
    // For each local server that does not listen, "cannot listen on the
    // <protocol> port <n> (<settings key>): <reason>"; empty when both do.
    QStringList UnservedPorts() const;
    void DisconnectAllExceptUsbMocDoLocalhostAndDBusFav();

    CLASS_VARS_IF_ETH_EXT_MANAGER *GetEthExtManager() const { return EthExtManager; }
    CLASS_VARS_IF_SERVER_TOOLS *GetToolsServer() const { return ToolsServer; }
    CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT *GetDeviceObjectServer() const { return DeviceObjectServer; }

public slots:
    void ConnectionTimerEvent();

private:
    CLASS_VARS_IF_ETH_EXT_MANAGER *EthExtManager = nullptr;
    CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT *DeviceObjectServer = nullptr;
    CLASS_VARS_IF_SERVER_TOOLS *ToolsServer = nullptr;
    QTimer Timer;
    // False once every interface is closed for good (shutdown).
    bool KeepListening = true;
    int QvjPort;
    int QvpPort;
};

extern CLASS_VARS_IF_MANAGER *VarIfMgrObj;

void VARS_IF_Init(int qvpPort, int qvjPort, QCoreApplication &application);

#endif
