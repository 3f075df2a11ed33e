#ifndef VARS_IF_CLASSVARSETHEXTMGR_H
#define VARS_IF_CLASSVARSETHEXTMGR_H

// LAN settings manager: stands in for the device's network configuration.
// Accepted IPv4/IPv6 updates and resets are stored in the persistent _STORED
// variables and published at once in the status variables, as if applied.
// It owns two QVP tools servers and one QVJ device-object server that are
// never opened. Main thread.

#include "QT_COMDRIVER/COMDRIVER_ClassUniversalPort.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>

class CLASS_VARS;
class CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT;
class CLASS_VARS_IF_SERVER_TOOLS;

class CLASS_VARS_IF_ETH_EXT_MANAGER : public QObject
{
    Q_OBJECT
public:
    // Host-name resolver for the DNS probe: the addresses of a host name.
    typedef std::function<QList<QHostAddress>(QString const &HostName)> T_RESOLVER;

    explicit CLASS_VARS_IF_ETH_EXT_MANAGER(QObject *parent);

    void NewLanV4ConfigRequest(CLASS_VARS *variable, QStringList const &sources, int index, QVariant const &value);
    void ResetLanV4ConfigRequest(CLASS_VARS *variable, QStringList const &sources, int index, QVariant const &value);
    void NewLanV6DisableRequest(CLASS_VARS *variable, QStringList const &sources, int index, QVariant const &value);
    void NewLanV6ConfigRequest(CLASS_VARS *variable, QStringList const &sources, int index, QVariant const &value);
    void ResetLanV6ConfigRequest(CLASS_VARS *variable, QStringList const &sources, int index, QVariant const &value);
    void HostnameConfigRequest(CLASS_VARS *variable, QStringList const &sources, int index, QVariant const &value);
    void NewIpv6EnableConfiguration();

    void RefreshVarIpV4Parameters(QHostAddress const &address, QHostAddress const &dns, unsigned int prefixLength,
                                  QHostAddress const &gateway);
    void RefreshVarIpV6Parameters(QHostAddress const &address, QHostAddress const &dns, unsigned int prefixLength,
                                  QHostAddress const &gateway);

    // Entry points of the device's network monitoring.
    void RefreshVarLinkSpeed(int speed);
    void RefreshVarDhcpV4Parameters(QHostAddress const &ntpServer);
    void RefreshVarDhcpv6Parameters(QHostAddress const &ntpServer);
    void DebugRemoteConnectionStatusChanged(CLASS_UNIVERSALPORT::T_CONNECTION_STATE const &state);
    void RefreshInterfaceState(int state);
    void CarrierStateChanged(bool carrier);

    void DisconnectAll();
    void DisconnectAllExceptTcpV4ServerTool();

    // The DNS probe asks the resolver about dnsProbeHost when no DNS server
    // is configured but a gateway is. The default resolver makes no look-up
    // and answers no address.
    void SetResolver(T_RESOLVER resolver);
    void SetDnsProbeHost(QString const &host) { dnsProbeHost = host; }
    QString const &GetDnsProbeHost() const { return dnsProbeHost; }

    CLASS_VARS_IF_SERVER_TOOLS *GetTcpV4ServerTool() const { return tcpV4ServerTool; }
    CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT *GetDeviceObjectServer() const { return deviceObjectServer; }
    CLASS_VARS_IF_SERVER_TOOLS *GetSecondServerTool() const { return secondServerTool; }

private:
    // An update (the request variables into their stored twins) or a reset
    // (both to their defaults, the request variables as sources wrote them)
    // of one address family, published as if applied.
    void LanRequest(bool IsV6, bool ResetIt, QStringList const &sources);
    // Writes the validity variable from the probe of one address family.
    void RefreshDnsAvailability(QHostAddress const &dns, QHostAddress const &gateway, bool v6);

    CLASS_VARS_IF_SERVER_TOOLS *tcpV4ServerTool = nullptr;
    CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT *deviceObjectServer = nullptr;
    CLASS_VARS_IF_SERVER_TOOLS *secondServerTool = nullptr;
    QString dnsProbeHost = QStringLiteral("example.com");
    T_RESOLVER resolver;
};

#endif
