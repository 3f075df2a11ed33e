/*
 * Turns writes to the LAN request variables into stored and published settings. Queued connections
 * bring a write to its handler; the update and reset handlers meet in LanRequest, which copies or
 * resets pairs of variables, raises the in-progress flag and republishes the current values
 * through the two RefreshVarIp functions. These finish with the DNS validity flag, except for a
 * link-local IPv6 address. The link-speed, NTP and remote-debug entry points write their status
 * variable directly and leave the stored settings alone.
 */
#include "VARS_IF_ClassVarsEthExtMgr.h"

#include "VARS_IF_ClassServerTcpDeviceObject.h"
#include "VARS_IF_ClassServerTools.h"

#include "MISC/NetworkFct_Helpers.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "catalogue/CATALOGUE_External.h"

#include <vector>

namespace
{
// One shared empty index list, so the accessors below need not build a vector for each call.
std::vector<int> const NoIndex;

// A request variable and the variable that keeps its accepted value; the pair does not own either.
struct T_TWINS
{
    CLASS_VARS *Request;
    CLASS_VARS *Stored;
};

// The stored configuration of one address family: what an update stores, in
// copy order, and what a reset resets, in reset order.
struct T_LAN_FAMILY
{
    std::vector<T_TWINS> Updated;
    std::vector<T_TWINS> Reset;
};

// Built at call time, so the pointers are those in force when a request is handled. For IPv4 an
// update and a reset cover the same five pairs.
T_LAN_FAMILY V4Family()
{
    std::vector<T_TWINS> const Twins{{xLAN_V4_ENABLE_DHCP_Desc, xLAN_V4_ENABLE_DHCP_STORED_Desc},
                                     {xLAN_V4_DEVICE_IP_Desc, xLAN_V4_DEVICE_IP_STORED_Desc},
                                     {xLAN_V4_GATEWAY_IP_Desc, xLAN_V4_GATEWAY_IP_STORED_Desc},
                                     {xLAN_V4_NETMASK_Desc, xLAN_V4_NETMASK_STORED_Desc},
                                     {xLAN_V4_DNS_IP_Desc, xLAN_V4_DNS_IP_STORED_Desc}};
    return {Twins, Twins};
}

// The IPv6 DNS server is stored too, or its recall would have nothing to
// restore, but a reset leaves it alone.
T_LAN_FAMILY V6Family()
{
    std::vector<T_TWINS> const Twins{{xLAN_V6_ENABLE_DHCP_Desc, xLAN_V6_ENABLE_DHCP_STORED_Desc},
                                     {xLAN_V6_DEVICE_IP_Desc, xLAN_V6_DEVICE_IP_STORED_Desc},
                                     {xLAN_V6_GATEWAY_IP_Desc, xLAN_V6_GATEWAY_IP_STORED_Desc},
                                     {xLAN_V6_NETMASK_Desc, xLAN_V6_NETMASK_STORED_Desc}};
    std::vector<T_TWINS> Updated = Twins;
    // Added to the copy only: Updated ends with five pairs, Reset keeps the four of Twins.
    Updated.push_back({xLAN_V6_DNS_IP_Desc, xLAN_V6_DNS_IP_STORED_Desc});
    return {Updated, Twins};
}

// Uses the generic Get and Set of the base class, so one function serves switches, addresses and
// prefix lengths. Both variables of a pair therefore have to hold the same kind of value.
void Copy(T_TWINS const &Twins)
{
    Twins.Stored->Set(VAR_EVT_SRC_INTERNAL, Twins.Request->Get(VAR_EVT_SRC_INTERNAL, NoIndex), NoIndex);
}

// Works in two passes: the request variables are all reset, under the sources of the request,
// before the first stored one is reset as an internal change.
void Reset(std::vector<T_TWINS> const &List, QStringList const &RequestSources)
{
    for (T_TWINS const &Twins : List)
        Twins.Request->ResetVar(RequestSources);
    for (T_TWINS const &Twins : List)
        Twins.Stored->ResetVar(VAR_EVT_SRC_INTERNAL);
}

QHostAddress V4(CLASS_VARS_BYTE_ARRAY *Var)
{
    return NetworkFct_ConvertByteArrayToIPv4HostAddress(Var->GetByteArray(VAR_EVT_SRC_INTERNAL, NoIndex));
}

QHostAddress V6(CLASS_VARS_VARIANT_ARRAY *Var)
{
    return NetworkFct_ConvertVariantArrayToIPv6HostAddress(Var->GetVariantArray(VAR_EVT_SRC_INTERNAL, NoIndex));
}

// The variable is signed, the refresh functions take unsigned and cast back when publishing. A
// length of 24 passes unchanged; a negative one would be a huge number in between, as no range is
// checked here.
unsigned int Prefix(CLASS_VARS_SIGNED<int> *Var)
{
    return static_cast<unsigned int>(Var->GetVarSigned(VAR_EVT_SRC_INTERNAL, NoIndex));
}

void SetV4(CLASS_VARS_BYTE_ARRAY *Var, QHostAddress const &Address)
{
    Var->SetByteArray(VAR_EVT_SRC_INTERNAL, NetworkFct_ConvertIPv4HostAddressToByteArray(Address), NoIndex);
}

void SetV6(CLASS_VARS_VARIANT_ARRAY *Var, QHostAddress const &Address)
{
    Var->SetVariantArray(VAR_EVT_SRC_INTERNAL, NetworkFct_ConvertIPv6HostAddressToVariantArray(Address), NoIndex);
}

// Raised by updates, resets and the IPv6 switch-off; this class does not set it back to false.
void SetInProgress()
{
    xLAN_CONFIG_IN_PROGRESS_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, NoIndex);
}

struct T_LINK_SPEED
{
    int Mbits;
    int Value;
};
// Searched for an exact match, so the row order is free: 1000 gives 3 and 2500 gives 4. Value is
// what readers of the variable see, so existing rows have to keep theirs.
T_LINK_SPEED const LinkSpeeds[] = {{0, 0},      {10, 1},     {100, 2},    {1000, 3},  {2500, 4},
                                   {5000, 5},   {10000, 6},  {20000, 7},  {25000, 8}, {40000, 9},
                                   {50000, 10}, {56000, 11}, {100000, 12}};
}

// Connects the handlers, creates the servers, then publishes the start-up state. That last step
// calls the refresh functions directly, so starting up neither copies settings nor raises the
// in-progress flag.
CLASS_VARS_IF_ETH_EXT_MANAGER::CLASS_VARS_IF_ETH_EXT_MANAGER(QObject *parent) : QObject(parent)
{
    // A catalogue without the LAN variables (a bare server set-up) gets the
    // servers only.
    bool const HasLan = xLAN_V4_UPDATE_Desc != nullptr;
    // One pointer stands for the whole set: if xLAN_V4_UPDATE_Desc is set, the other watched
    // variables have to be set too. Handler is generic because NewIpv6EnableConfiguration takes no
    // arguments while the others take four. Being queued, a handler runs from the manager's event
    // loop and not inside the write that caused it.
    auto Watch = [this, HasLan](CLASS_VARS *Var, auto Handler) {
        if (HasLan)
            connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, Handler, Qt::QueuedConnection);
    };
    Watch(xLAN_V4_UPDATE_Desc, &CLASS_VARS_IF_ETH_EXT_MANAGER::NewLanV4ConfigRequest);
    Watch(xLAN_V4_RESET_Desc, &CLASS_VARS_IF_ETH_EXT_MANAGER::ResetLanV4ConfigRequest);
    Watch(xLAN_V6_ENABLE_Desc, &CLASS_VARS_IF_ETH_EXT_MANAGER::NewLanV6DisableRequest);
    Watch(xLAN_V6_UPDATE_Desc, &CLASS_VARS_IF_ETH_EXT_MANAGER::NewLanV6ConfigRequest);
    Watch(xLAN_V6_RESET_Desc, &CLASS_VARS_IF_ETH_EXT_MANAGER::ResetLanV6ConfigRequest);
    Watch(xLAN_HOSTNAME_Desc, &CLASS_VARS_IF_ETH_EXT_MANAGER::HostnameConfigRequest);

    // The manager is the parent of the three servers, so ~QObject deletes them and no destructor
    // is needed here.
    tcpV4ServerTool = new CLASS_VARS_IF_SERVER_TOOLS(this);
    deviceObjectServer = new CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT(this);
    secondServerTool = new CLASS_VARS_IF_SERVER_TOOLS(this);
    if (!HasLan)
        return;

    // IPv4 starts from the stored values, so an earlier accepted configuration is what appears as
    // current.
    RefreshVarIpV4Parameters(V4(xLAN_V4_DEVICE_IP_STORED_Desc), V4(xLAN_V4_DNS_IP_STORED_Desc),
                             Prefix(xLAN_V4_NETMASK_STORED_Desc), V4(xLAN_V4_GATEWAY_IP_STORED_Desc));
    RefreshVarIpV6Parameters(V6(xLAN_V6_DEVICE_IP_Desc), V6(xLAN_V6_DNS_IP_Desc), Prefix(xLAN_V6_NETMASK_Desc),
                             V6(xLAN_V6_GATEWAY_IP_STORED_Desc));

    // A second handler on the same variable, run after the first because it is connected later: a
    // write of false raises the in-progress flag, then sets the status to 0.
    Watch(xLAN_V6_ENABLE_Desc, &CLASS_VARS_IF_ETH_EXT_MANAGER::NewIpv6EnableConfiguration);
}

void CLASS_VARS_IF_ETH_EXT_MANAGER::LanRequest(bool IsV6, bool ResetIt, QStringList const &sources)
{
    T_LAN_FAMILY const Family = IsV6 ? V6Family() : V4Family();
    if (ResetIt)
        Reset(Family.Reset, sources);
    else
        for (T_TWINS const &Twins : Family.Updated)
            Copy(Twins);
    // Raised before publishing, so the flag is already true when the current values change.
    SetInProgress();
    // The request variables are read only now, after the copy or reset: after a reset they hold
    // their defaults, and these are what is published. The IPv6 DNS server is not reset, so its
    // request value is published again as it stands.
    if (IsV6)
        RefreshVarIpV6Parameters(V6(xLAN_V6_DEVICE_IP_Desc), V6(xLAN_V6_DNS_IP_Desc), Prefix(xLAN_V6_NETMASK_Desc),
                                 V6(xLAN_V6_GATEWAY_IP_Desc));
    else
        RefreshVarIpV4Parameters(V4(xLAN_V4_DEVICE_IP_Desc), V4(xLAN_V4_DNS_IP_Desc), Prefix(xLAN_V4_NETMASK_Desc),
                                 V4(xLAN_V4_GATEWAY_IP_Desc));
}

void CLASS_VARS_IF_ETH_EXT_MANAGER::NewLanV4ConfigRequest(CLASS_VARS *, QStringList const &sources, int,
                                                          QVariant const &value)
{
    // Only a write of true triggers the update; false is ignored. The sources are passed along but
    // matter only to a reset.
    if (value.toBool())
        LanRequest(false, false, sources);
}

void CLASS_VARS_IF_ETH_EXT_MANAGER::ResetLanV4ConfigRequest(CLASS_VARS *, QStringList const &sources, int,
                                                            QVariant const &value)
{
    if (value.toBool())
        LanRequest(false, true, sources);
}

void CLASS_VARS_IF_ETH_EXT_MANAGER::NewLanV6DisableRequest(CLASS_VARS *, QStringList const &, int,
                                                           QVariant const &value)
{
    // The test is the reverse of the update and reset handlers: here true is ignored and false
    // acts.
    if (value.toBool())
        return;
    SetInProgress();
}

void CLASS_VARS_IF_ETH_EXT_MANAGER::NewLanV6ConfigRequest(CLASS_VARS *, QStringList const &sources, int,
                                                          QVariant const &value)
{
    if (value.toBool())
        LanRequest(true, false, sources);
}

void CLASS_VARS_IF_ETH_EXT_MANAGER::ResetLanV6ConfigRequest(CLASS_VARS *, QStringList const &sources, int,
                                                            QVariant const &value)
{
    if (value.toBool())
        LanRequest(true, true, sources);
}

void CLASS_VARS_IF_ETH_EXT_MANAGER::HostnameConfigRequest(CLASS_VARS *, QStringList const &, int, QVariant const &)
{
    // The host name is kept only in its variable.
}

void CLASS_VARS_IF_ETH_EXT_MANAGER::NewIpv6EnableConfiguration()
{
    // Read when the queued call runs instead of taken from the signal. If true and then false are
    // written before the event loop gets to it, both calls publish 0.
    bool const Enabled = xLAN_V6_ENABLE_Desc->GetBool(VAR_EVT_SRC_INTERNAL, NoIndex);
    xLAN_V6_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Enabled ? 1 : 0, NoIndex);
}

void CLASS_VARS_IF_ETH_EXT_MANAGER::RefreshVarIpV4Parameters(QHostAddress const &address, QHostAddress const &dns,
                                                             unsigned int prefixLength, QHostAddress const &gateway)
{
    SetV4(xLAN_V4_CURRENT_DEVICE_IP_Desc, address);
    xLAN_V4_CURRENT_NETMASK_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, static_cast<int>(prefixLength), NoIndex);
    // A missing gateway is published as the any-address. The DNS check below still gets the
    // original, because the substitute is not null and would pass for a configured gateway.
    SetV4(xLAN_V4_CURRENT_GATEWAY_IP_Desc, gateway.isNull() ? QHostAddress(QHostAddress::AnyIPv4) : gateway);
    RefreshDnsAvailability(dns, gateway, false);
}

void CLASS_VARS_IF_ETH_EXT_MANAGER::RefreshVarIpV6Parameters(QHostAddress const &address, QHostAddress const &dns,
                                                             unsigned int prefixLength, QHostAddress const &gateway)
{
    // A link-local address goes to its own variable and ends the call, so the current address,
    // prefix length, gateway and DNS state keep their earlier values. The first 64 bits are
    // compared: an FE80 address with other bits set in that half is published as an ordinary one.
    if (address.isInSubnet(QHostAddress::parseSubnet(QStringLiteral("FE80::/64"))))
    {
        SetV6(xLAN_V6_LINK_LOCAL_Desc, address);
        return;
    }
    SetV6(xLAN_V6_CURRENT_DEVICE_IP_Desc, address);
    xLAN_V6_CURRENT_NETMASK_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, static_cast<int>(prefixLength), NoIndex);
    SetV6(xLAN_V6_CURRENT_GATEWAY_IP_Desc, gateway.isNull() ? QHostAddress(QHostAddress::AnyIPv6) : gateway);
    RefreshDnsAvailability(dns, gateway, true);
}

// A configured DNS server counts as valid without being contacted. Otherwise the flag depends on
// the resolver, which is asked only if there is a gateway; with neither, it becomes false.
void CLASS_VARS_IF_ETH_EXT_MANAGER::RefreshDnsAvailability(QHostAddress const &dns, QHostAddress const &gateway,
                                                           bool v6)
{
    CLASS_VARS_BOOL *Valid = v6 ? xLAN_V6_DNS_IS_VALID_Desc : xLAN_V4_DNS_IS_VALID_Desc;
    if (!dns.isNull())
    {
        if (v6)
            SetV6(xLAN_V6_CURRENT_DNS_IP_Desc, dns);
        else
            SetV4(xLAN_V4_CURRENT_DNS_IP_Desc, dns);
        Valid->SetBool(VAR_EVT_SRC_INTERNAL, true, NoIndex);
        return;
    }
    bool Found = false;
    // The resolver is tested as well because calling an empty std::function throws; by default it
    // is empty, which gives false.
    if (!gateway.isNull() && resolver)
    {
        QAbstractSocket::NetworkLayerProtocol const Family =
            v6 ? QAbstractSocket::IPv6Protocol : QAbstractSocket::IPv4Protocol;
        // Only answers of the requested family count: if IPv4 is checked and the resolver returns
        // just IPv6 addresses, Found stays false. The resolver is called once and directly, so a
        // slow one holds up the calling thread.
        for (QHostAddress const &Address : resolver(dnsProbeHost))
            Found = Found || Address.protocol() == Family;
    }
    Valid->SetBool(VAR_EVT_SRC_INTERNAL, Found, NoIndex);
}

// Takes effect at the next DNS check; the flag already published is not recomputed. An empty
// function turns the probe off.
void CLASS_VARS_IF_ETH_EXT_MANAGER::SetResolver(T_RESOLVER newResolver)
{
    resolver = std::move(newResolver);
}

void CLASS_VARS_IF_ETH_EXT_MANAGER::RefreshVarLinkSpeed(int speed)
{
    for (T_LINK_SPEED const &Row : LinkSpeeds)
        if (Row.Mbits == speed)
        {
            // Returning here keeps the error trace for speeds without a row: 100 publishes 2,
            // while 200 is traced and leaves the variable as it was.
            xLAN_LINK_SPEED_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, Row.Value, 0);
            return;
        }
    QvTracesLevelError(
        TRACE_LOCATION("VARS_IF/VARS_IF_ClassVarsEthExtMgr") + "Unhandled link speed: " + QString::number(speed), 0);
}

// Unlike the gateway, a null server address is not replaced before the conversion.
void CLASS_VARS_IF_ETH_EXT_MANAGER::RefreshVarDhcpV4Parameters(QHostAddress const &ntpServer)
{
    SetV4(xNTP_SERVER_V4_FROM_DHCP_Desc, ntpServer);
}

void CLASS_VARS_IF_ETH_EXT_MANAGER::RefreshVarDhcpv6Parameters(QHostAddress const &ntpServer)
{
    SetV6(xNTP_SERVER_V6_FROM_DHCP_Desc, ntpServer);
}

void CLASS_VARS_IF_ETH_EXT_MANAGER::DebugRemoteConnectionStatusChanged(
    CLASS_UNIVERSALPORT::T_CONNECTION_STATE const &state)
{
    // Stays -1 for a state outside the four cases; nothing is then written and the last status
    // remains. The codes are not consecutive, as an error gives 4, so they cannot be derived from
    // the order of the cases.
    int Status = -1;
    switch (state)
    {
    case CLASS_UNIVERSALPORT::CONNECTION_STATE_OPEN:
        Status = 2;
        break;
    case CLASS_UNIVERSALPORT::CONNECTION_STATE_CLOSED:
        Status = 0;
        break;
    case CLASS_UNIVERSALPORT::CONNECTION_STATE_CONNECTING:
        Status = 1;
        break;
    case CLASS_UNIVERSALPORT::CONNECTION_STATE_ERROR:
        Status = 4;
        break;
    }
    if (Status >= 0)
        xDBG_REMOTE_STATUS_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, Status, 0);
}

void CLASS_VARS_IF_ETH_EXT_MANAGER::RefreshInterfaceState(int) {}

void CLASS_VARS_IF_ETH_EXT_MANAGER::CarrierStateChanged(bool) {}

void CLASS_VARS_IF_ETH_EXT_MANAGER::DisconnectAll()
{
    // The list type is spelled out because the pointers have two different class types, from which
    // none could be deduced. The results of Disconnect() are not examined, so a server that
    // reports failure does not keep the next from being closed.
    for (CLASS_ABSTRACT_VARS_IF *Server :
         std::initializer_list<CLASS_ABSTRACT_VARS_IF *>{tcpV4ServerTool, deviceObjectServer, secondServerTool})
        if (Server != nullptr)
            Server->Disconnect();
}

void CLASS_VARS_IF_ETH_EXT_MANAGER::DisconnectAllExceptTcpV4ServerTool()
{
    if (secondServerTool != nullptr)
        secondServerTool->Disconnect();
}

#include "moc_VARS_IF_ClassVarsEthExtMgr.cpp"
