#ifndef VARSMANAGER_CLASSTALUNIVERSALPORTUDP_H
#define VARSMANAGER_CLASSTALUNIVERSALPORTUDP_H

// Transport binding over a UDP port: every sender is one client named by the
// port's interface name; answers go to the configured destination.

#include <QHostAddress>

#include "QT_COMDRIVER/PortUDP/COMDRIVER_ClassUniversalPortUdp.h"
#include "VARSMANAGER_ClassTalUniversalPort.h"

struct _TAL_UP_UDP_SETTINGS
{
    QHostAddress LocalAddress;
    unsigned short LocalPort = 0;
    QHostAddress RemoteAddress;
    unsigned short RemotePort = 0;
    CLASS_UNIVERSALPORT_SETTINGS_UDP::T_UDP_TRANSMISSION_MODE TransmissionMode =
        CLASS_UNIVERSALPORT_SETTINGS_UDP::UDP_TRANSMISSION_MODE_DEFAULT;
};

class CLASS_TAL_UNIVERSAL_PORT_UDP : public CLASS_TAL_UNIVERSAL_PORT
{
    Q_OBJECT
public:
    CLASS_TAL_UNIVERSAL_PORT_UDP(CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS const &settings,
                                 CLASS_VARS_TRANSCODER *transcoder, QObject *parent);
    ~CLASS_TAL_UNIVERSAL_PORT_UDP() override;

    bool SetUniversalPortSettingsUDP(_TAL_UP_UDP_SETTINGS settings);
    QString GetPortSettings() const override;
};

#endif
