#ifndef VARS_IF_SERVERHELPERS_H
#define VARS_IF_SERVERHELPERS_H

// What the control servers' bindings share: their listening settings and
// the senders they register with the variable hooks.

#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortTcpServer.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Types.h"

#include <QHostAddress>
#include <QVector>

#include <functional>
#include <vector>

// Listens on Address (the loopback interface only) and Port, low delay and
// no keep-alive, for at most MaxClients clients, Reserved of the places kept
// for clients that open with Pass from a peer PeerCheck accepts; a
// connection that a web page opened (an HTTP request) is closed unrun.
inline void VarsIf_ConfigureServer(
    CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Binding, QHostAddress const &Address, unsigned short Port,
    unsigned char MaxClients, unsigned char Reserved = 0, QByteArray const &Pass = QByteArray(),
    std::function<bool(QHostAddress const &, quint16, QHostAddress const &, quint16)> PeerCheck = nullptr)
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
    Settings.ReservedPlacesPeerCheck = std::move(PeerCheck);
    Binding->SetPortSettings(Settings);
}

// One send registry of the variable hooks and what a binding registers
// there: by the registry's shape, its set request of one index (which also
// answers a read), its set request of every index, or its read request of
// one index.
class VARS_IF_HOOK
{
public:
    typedef void (*T_UNREGISTER)(unsigned int Key);
    VARS_IF_HOOK(unsigned int (*Register)(T_VARS_SEND_VALUE_FCT), T_UNREGISTER Unregister);
    VARS_IF_HOOK(unsigned int (*Register)(T_VARS_SEND_ARRAY_FCT), T_UNREGISTER Unregister);
    VARS_IF_HOOK(unsigned int (*Register)(T_VARS_SEND_READ_FCT), T_UNREGISTER Unregister);

    unsigned int Register(CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Binding) const { return Add(Binding); }
    void Unregister(unsigned int Key) const { Remove(Key); }

private:
    std::function<unsigned int(CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *)> Add;
    T_UNREGISTER Remove;
};

// A binding's senders in a list of registries, registered and unregistered
// in the list's order; the destructor unregisters what is left. The binding
// must outlive the object.
class VARS_IF_SENDERS
{
public:
    VARS_IF_SENDERS(CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Binding, std::vector<VARS_IF_HOOK> Hooks);
    ~VARS_IF_SENDERS();
    VARS_IF_SENDERS(VARS_IF_SENDERS const &) = delete;
    VARS_IF_SENDERS &operator=(VARS_IF_SENDERS const &) = delete;

    // Registers with every registry the binding is not registered in yet.
    void Hold();
    // Unregisters from every registry the binding is registered in.
    void Release();
    // The key of the sender in the registry at position Hook; -1 when none.
    int GetKey(int Hook) const { return Keys.value(Hook, -1); }

private:
    CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Binding;
    std::vector<VARS_IF_HOOK> const Hooks;
    QVector<int> Keys;
};

// The external variables' set, set-all, get and get-all registries.
std::vector<VARS_IF_HOOK> VarsIf_ExternalHooks();

#endif
