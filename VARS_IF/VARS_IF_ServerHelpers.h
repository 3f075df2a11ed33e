#ifndef VARS_IF_SERVERHELPERS_H
#define VARS_IF_SERVERHELPERS_H

// What the control servers' bindings share: their listening settings and
// the release of the senders they registered with the variable hooks.

#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortTcpServer.h"

#include <QHostAddress>

// Listens on Address (the loopback interface only) and Port, low delay and
// no keep-alive, for at most MaxClients clients, Reserved of the places kept
// for clients that open with Pass; a connection that a web page opened (an
// HTTP request) is closed unrun.
inline void VarsIf_ConfigureServer(CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Binding, QHostAddress const &Address,
                                   unsigned short Port, unsigned char MaxClients, unsigned char Reserved = 0,
                                   QByteArray const &Pass = QByteArray())
{
    _TAL_UP_TCP_SERVER_SETTINGS Settings;
    Settings.MaxConnectedClient = MaxClients;
    // Control servers listen on the loopback interface only.
    Settings.ServerAddress = Address.isLoopback() ? Address : QHostAddress(QHostAddress::LocalHost);
    Settings.ServerPort = Port;
    Settings.KeepAlive = false;
    Settings.LowDelay = true;
    Settings.RefuseHttpRequests = true;
    Settings.ReservedPlaces = Reserved;
    Settings.ReservedPlacesPass = Pass;
    Binding->SetPortSettings(Settings);
}

// Unregisters the sender of Key (-1 when none was registered) and forgets it.
inline void VarsIf_Unregister(int &Key, void (*Unregister)(unsigned int))
{
    if (Key != -1)
        Unregister(static_cast<unsigned int>(Key));
    Key = -1;
}

#endif
