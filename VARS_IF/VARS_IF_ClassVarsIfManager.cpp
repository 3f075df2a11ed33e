#include "VARS_IF_ClassVarsIfManager.h"

#include <QHostAddress>
#include <QTcpServer>

#include "VARS_IF_ClassServerTcpDeviceObject.h"
#include "VARS_IF_ClassServerTools.h"
#include "VARS_IF_ClassVarsEthExtMgr.h"

#include "MISC/MISC_ShutdownManager.h"

CLASS_VARS_IF_MANAGER *VarIfMgrObj = nullptr;

void VARS_IF_Init(int qvpPort, int qvjPort, QCoreApplication &)
{
    if (VarIfMgrObj == nullptr)
        VarIfMgrObj = new CLASS_VARS_IF_MANAGER(qvpPort, qvjPort, nullptr);
    T_SHUTDOWN_INTERFACES &Shutdown = SHUTDOWN_Interfaces();
    Shutdown.DisconnectAllButLocal = [] {
        if (VarIfMgrObj != nullptr)
            VarIfMgrObj->DisconnectAllExceptUsbMocDoLocalhostAndDBusFav();
    };
    Shutdown.DisconnectAll = [] {
        if (VarIfMgrObj != nullptr)
            VarIfMgrObj->DisconnectAll();
    };
}

CLASS_VARS_IF_MANAGER::CLASS_VARS_IF_MANAGER(int qvpPort, int qvjPort, QObject *parent)
    : QObject(parent), Timer(this), QvjPort(qvjPort), QvpPort(qvpPort)
{
    Timer.setObjectName(QStringLiteral("TIMER_VARS_IF_CFG"));
    Timer.setInterval(1000);
    Timer.setSingleShot(true);
    connect(&Timer, &QTimer::timeout, this, &CLASS_VARS_IF_MANAGER::ConnectionTimerEvent);
    EthExtManager = new CLASS_VARS_IF_ETH_EXT_MANAGER(this);
    ToolsServer = new CLASS_VARS_IF_SERVER_TOOLS(this);
    DeviceObjectServer = new CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT(this);
    ToolsServer->Configure(QHostAddress(QHostAddress::LocalHost), static_cast<unsigned short>(QvpPort));
    ToolsServer->Connect();
    DeviceObjectServer->Configure(QHostAddress(QHostAddress::LocalHost), static_cast<unsigned short>(QvjPort));
    DeviceObjectServer->Connect();
    Timer.start();
}

CLASS_VARS_IF_MANAGER::~CLASS_VARS_IF_MANAGER() = default;

void CLASS_VARS_IF_MANAGER::ConnectionTimerEvent()
{
    if (Timer.interval() != 1000)
        Timer.setInterval(1000);
    // A server whose port another program held when it opened listens as
    // soon as the port is free, until the interfaces are closed for good.
    if (KeepListening)
    {
        if (!ToolsServer->IsConnected())
            ToolsServer->Connect();
        if (!DeviceObjectServer->IsConnected())
            DeviceObjectServer->Connect();
    }
    Timer.start();
}

QStringList CLASS_VARS_IF_MANAGER::UnservedPorts() const
{
    QStringList Unserved;
    auto Check = [&Unserved](CLASS_VARS_IF_TCP_SERVER *Server, char const *Protocol, char const *Key, int Port) {
        if (Server->IsConnected())
            return;
        // The port's own failure, as the system says it now.
        QTcpServer Probe;
        QString Reason = QStringLiteral("the port is not valid");
        if (Port > 0 && Port <= 65535)
            Reason = Probe.listen(QHostAddress(QHostAddress::LocalHost), quint16(Port))
                         ? QStringLiteral("it could not be opened")
                         : Probe.errorString();
        Unserved << QStringLiteral("cannot listen on the %1 port %2 (%3): %4").arg(Protocol).arg(Port).arg(Key, Reason);
    };
    Check(ToolsServer, "QVP", "QVP_INT_PORT", QvpPort);
    Check(DeviceObjectServer, "QVJ", "QVJ_INT_PORT", QvjPort);
    return Unserved;
}

void CLASS_VARS_IF_MANAGER::DisconnectAll()
{
    KeepListening = false;
    EthExtManager->DisconnectAll();
    ToolsServer->Disconnect();
    DeviceObjectServer->Disconnect();
}

void CLASS_VARS_IF_MANAGER::DisconnectAllExceptUsbMocDoLocalhostAndDBusFav()
{
    // Only the LAN-side interfaces close here; both local servers stay open.
    EthExtManager->DisconnectAllExceptTcpV4ServerTool();
}

#include "moc_VARS_IF_ClassVarsIfManager.cpp"
