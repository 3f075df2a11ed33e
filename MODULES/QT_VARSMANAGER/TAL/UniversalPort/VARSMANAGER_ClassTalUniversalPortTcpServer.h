#ifndef VARSMANAGER_CLASSTALUNIVERSALPORTTCPSERVER_H
#define VARSMANAGER_CLASSTALUNIVERSALPORTTCPSERVER_H

// Transport binding over a TCP server port.

#include <QByteArray>
#include <QHostAddress>

#include <functional>

#include "VARSMANAGER_ClassTalUniversalPort.h"

struct _TAL_UP_TCP_SERVER_SETTINGS
{
    unsigned char MaxConnectedClient = 0;
    QHostAddress ServerAddress;
    unsigned short ServerPort = 0;
    bool KeepAlive = false;
    bool LowDelay = false;
    // Most bytes waiting to be sent to one client; 0 for the port's default.
    qint64 MaxClientOutput = 0;
    // A connection that sends an HTTP request (a web page's) is closed.
    bool RefuseHttpRequests = false;
    // Places kept for clients that open with the pass; none without a pass.
    unsigned char ReservedPlaces = 0;
    QByteArray ReservedPlacesPass;
    // Whether such a client (both ends of its connection) may take one; none: any may.
    std::function<bool(QHostAddress const &, quint16, QHostAddress const &, quint16)> ReservedPlacesPeerCheck;
};
Q_DECLARE_METATYPE(_TAL_UP_TCP_SERVER_SETTINGS)

class CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER : public CLASS_TAL_UNIVERSAL_PORT
{
    Q_OBJECT
public:
    CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER(CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS const &settings,
                                        CLASS_VARS_TRANSCODER *transcoder, QObject *parent);
    ~CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER() override;

    bool SetPortSettings(_TAL_UP_TCP_SERVER_SETTINGS const &settings);
    QString GetPortSettings() const override;
    void DisconnectClient(QString const &portInfo);
};

#endif
