// LAN settings manager, in process on the real catalogue.
#include "drxtest.h"
#include "misc_catalogue.h"
#include "misc_test.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "VARS_IF/VARS_IF_ClassVarsEthExtMgr.h"
#include "catalogue/CATALOGUE_External.h"

#include <QSignalSpy>

#include <memory>

namespace
{
// Drives one LAN settings manager per test through shared catalogue variables and checks what it
// writes back to them. A typical test calls Start, writes request variables as Client, then writes
// an update or reset trigger, and reads the stored and current twins. The manager reacts to
// variable writes, so events are drained after each Write before anything is compared. Start also
// installs a fake resolver that records each host it is asked for, and a test that causes lookups
// must clear that record before it ends.
QStringList const Client{"EXTERN", "127.0.0.1_5000"};

// Builds the four-byte form that the IPv4 variables hold, first octet first. The cast keeps the
// bit pattern: 192 becomes byte 0xC0 even where char is signed.
QByteArray Ip4(int A, int B, int C, int D)
{
    QByteArray Bytes;
    for (int V : {A, B, C, D})
        Bytes.append(static_cast<char>(V));
    return Bytes;
}

// Splits an IPv6 text into the eight 16-bit groups that the IPv6 variables hold, high byte first.
// For a text starting with fe80, bytes 0xFE and 0x80 give 0xFE << 8 | 0x80 = 0xFE80.
QList<QVariant> Ip6(QString const &Text)
{
    QList<QVariant> Fields;
    QHostAddress const A(Text);
    Q_IPV6ADDR const Raw = A.toIPv6Address();
    for (int i = 0; i < 8; ++i)
        Fields << QVariant((Raw[2 * i] << 8) | Raw[2 * i + 1]);
    return Fields;
}

// Reduces a variant list to plain integers, so that comparisons look at the group values and not
// at the integer type inside each variant. A value that is no list gives an empty result.
QList<int> Ints(QVariant const &Value)
{
    QList<int> Out;
    for (QVariant const &V : Value.toList())
        Out << V.toInt();
    return Out;
}

QVariant Get(CLASS_VARS *Var)
{
    return MiscTest::Get(Var);
}

// Runs several passes so that events posted by handlers in one pass can still be delivered in a
// later one. It does not wait for time to pass, so timers or child processes need something else.
void Drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}
}

// The catalogue is built once and shared by all tests here, while the manager is recreated by each
// test that calls Start. State therefore leaks between tests unless init resets it.
class TestLanSettings : public QObject
{
    Q_OBJECT
    std::unique_ptr<CLASS_VARS_IF_ETH_EXT_MANAGER> Manager;
    // Hosts passed to the fake resolver, in call order. It has to be empty when cleanup runs,
    // which turns an unexpected lookup in any test into a failure.
    QStringList ResolverCalls;

    // Called by the tests and not by init, so that a test can prepare variables before the manager
    // exists. The resolver's one answer is an IPv4 address, which lets dnsProbe tell the two
    // address families apart. It is installed after construction, so a lookup made inside the
    // constructor would not be recorded.
    void Start()
    {
        Manager.reset(new CLASS_VARS_IF_ETH_EXT_MANAGER(nullptr));
        Manager->SetResolver([this](QString const &Host) {
            ResolverCalls << Host;
            return QList<QHostAddress>{QHostAddress("93.184.216.34")};
        });
    }
    // Writes as an outside client by default and returns after the manager has had its chance to
    // react. Direct setter calls, as in startStatus, skip that drain.
    void Write(CLASS_VARS *Var, QVariant const &Value, QStringList const &Sources = Client)
    {
        MiscTest::Set(Var, Value, 0, Sources);
        Drain();
    }

private slots:
    void initTestCase() { MiscTest::BuildCatalogue(); }
    // The manager goes first so that it cannot react to the mass reset and write into variables
    // that were just restored. The final drain flushes events the reset left behind before the
    // test starts.
    void init()
    {
        Manager.reset();
        ResolverCalls.clear();
        MiscTest::ResetAll();
        Drain();
    }
    // Runs after each test, including failed ones. The manager is destroyed before the check, so a
    // lookup made during its destruction would be caught as well.
    void cleanup()
    {
        Manager.reset();
        QCOMPARE(ResolverCalls, QStringList());
    }

    // Checks what the manager publishes from values that were already there when it was created.
    // That is why the writes come before Start and bypass Write.
    void startStatus()
    {
        QByteArray const Stored = Ip4(10, 0, 0, 7);
        xLAN_V4_DEVICE_IP_STORED_Desc->SetByteArray({"INTERNAL"}, Stored, {});
        xLAN_V4_NETMASK_STORED_Desc->SetVarSigned({"INTERNAL"}, 20, {});
        // For IPv6 the request variable is written, not a stored twin, and the current prefix
        // length is still expected to be 56.
        xLAN_V6_NETMASK_Desc->SetVarSigned(Client, 56, {});
        xLAN_V6_ENABLE_Desc->SetBool({"MEM"}, true, {});
        Start();
        Drain();
        QCOMPARE(Get(xLAN_V4_CURRENT_DEVICE_IP_Desc).toByteArray(), Stored);
        QCOMPARE(Get(xLAN_V4_CURRENT_NETMASK_Desc).toInt(), 20);
        QCOMPARE(Get(xLAN_V4_CURRENT_GATEWAY_IP_Desc).toByteArray(), Ip4(0, 0, 0, 0));
        QCOMPARE(Get(xLAN_V4_CURRENT_DNS_IP_Desc).toByteArray(), Ip4(0, 0, 0, 0));
        // Expected true although DNS server and gateway are both zero, and cleanup demands that
        // the resolver was not asked. The same lack passed to RefreshVarIpV4Parameters in dnsProbe
        // gives false.
        QVERIFY(Get(xLAN_V4_DNS_IS_VALID_Desc).toBool());
        QCOMPARE(Get(xLAN_V6_CURRENT_NETMASK_Desc).toInt(), 56);
        QVERIFY(Get(xLAN_V6_DNS_IS_VALID_Desc).toBool());
        // The switch was written before the manager watched it.
        QCOMPARE(Get(xLAN_V6_STATUS_Desc).toInt(), 0);
        QVERIFY(!Get(xLAN_CONFIG_IN_PROGRESS_Desc).toBool());
    }

    // Follows the IPv4 settings from request to stored to current. Writing a request variable
    // alone must not touch the stored twin; the update trigger copies the whole set.
    void ipv4Update()
    {
        Start();
        Write(xLAN_V4_DEVICE_IP_Desc, Ip4(192, 168, 2, 50));
        Write(xLAN_V4_NETMASK_Desc, 16);
        Write(xLAN_V4_GATEWAY_IP_Desc, Ip4(192, 168, 2, 1));
        Write(xLAN_V4_DNS_IP_Desc, Ip4(192, 168, 2, 1));
        Write(xLAN_V4_ENABLE_DHCP_Desc, true);
        QVERIFY(Get(xLAN_V4_DEVICE_IP_STORED_Desc).toByteArray() != Ip4(192, 168, 2, 50));

        // Created after the request writes and just before the trigger, so its count covers save
        // requests caused by updates alone.
        QSignalSpy Saves(xLAN_V4_DEVICE_IP_STORED_Desc, &CLASS_VARS::SIGNAL_SaveVarRequest);
        Write(xLAN_V4_UPDATE_Desc, true);
        QCOMPARE(Get(xLAN_V4_DEVICE_IP_STORED_Desc).toByteArray(), Ip4(192, 168, 2, 50));
        QCOMPARE(Get(xLAN_V4_NETMASK_STORED_Desc).toInt(), 16);
        QCOMPARE(Get(xLAN_V4_GATEWAY_IP_STORED_Desc).toByteArray(), Ip4(192, 168, 2, 1));
        QCOMPARE(Get(xLAN_V4_DNS_IP_STORED_Desc).toByteArray(), Ip4(192, 168, 2, 1));
        QVERIFY(Get(xLAN_V4_ENABLE_DHCP_STORED_Desc).toBool());
        QCOMPARE(Get(xLAN_V4_CURRENT_DEVICE_IP_Desc).toByteArray(), Ip4(192, 168, 2, 50));
        QCOMPARE(Get(xLAN_V4_CURRENT_NETMASK_Desc).toInt(), 16);
        QCOMPARE(Get(xLAN_V4_CURRENT_GATEWAY_IP_Desc).toByteArray(), Ip4(192, 168, 2, 1));
        QCOMPARE(Get(xLAN_V4_CURRENT_DNS_IP_Desc).toByteArray(), Ip4(192, 168, 2, 1));
        QVERIFY(Get(xLAN_V4_DNS_IS_VALID_Desc).toBool());
        // Applying new settings raises the in-progress flag, which startStatus expects to be false
        // right after the start.
        QVERIFY(Get(xLAN_CONFIG_IN_PROGRESS_Desc).toBool());
        QCOMPARE(Saves.count(), 1);
        // A second update stores nothing new.
        Write(xLAN_V4_UPDATE_Desc, true);
        QCOMPARE(Saves.count(), 1);
        // A trigger written false changes nothing.
        Write(xLAN_V4_DEVICE_IP_Desc, Ip4(192, 168, 2, 99));
        Write(xLAN_V4_UPDATE_Desc, false);
        // The request variable now holds the address ending in 99, but the current one must keep
        // 50, because a false write is not a trigger.
        QCOMPARE(Get(xLAN_V4_CURRENT_DEVICE_IP_Desc).toByteArray(), Ip4(192, 168, 2, 50));
    }

    // Reset must bring request, stored and current values back together. The default address is
    // read from the catalogue, so this part keeps working if that default changes.
    void ipv4Reset()
    {
        QByteArray const DefaultIp = xLAN_V4_DEVICE_IP_Desc->GetByteArrayDefaultValue({});
        Start();
        Write(xLAN_V4_DEVICE_IP_Desc, Ip4(192, 168, 2, 50));
        Write(xLAN_V4_NETMASK_Desc, 16);
        Write(xLAN_V4_GATEWAY_IP_Desc, Ip4(192, 168, 2, 1));
        // Applying the changed settings first moves the stored and current twins off their
        // defaults; otherwise the checks after the reset would hold without any reset taking
        // place.
        Write(xLAN_V4_UPDATE_Desc, true);
        Write(xLAN_V4_RESET_Desc, true);
        for (CLASS_VARS_BYTE_ARRAY *Var :
             {xLAN_V4_DEVICE_IP_Desc, xLAN_V4_DEVICE_IP_STORED_Desc, xLAN_V4_CURRENT_DEVICE_IP_Desc})
            QCOMPARE(Get(Var).toByteArray(), DefaultIp);
        QCOMPARE(Get(xLAN_V4_NETMASK_STORED_Desc).toInt(), 24);
        QCOMPARE(Get(xLAN_V4_CURRENT_NETMASK_Desc).toInt(), 24);
        QCOMPARE(Get(xLAN_V4_CURRENT_GATEWAY_IP_Desc).toByteArray(), Ip4(0, 0, 0, 0));
        QVERIFY(!Get(xLAN_V4_ENABLE_DHCP_STORED_Desc).toBool());
    }

    // Calls the reset handler directly because the requester has to be INTERNAL. The netmask shows
    // the split result: request and current keep 16, while the stored value returns to 24.
    void ipv4ResetRefusedRequester()
    {
        Start();
        Write(xLAN_V4_NETMASK_Desc, 16);
        Write(xLAN_V4_UPDATE_Desc, true);
        // An internal requester may not write the request variables: they stay, the stored twins reset.
        QStringList const Lines =
            MiscTest::Errors([&] { Manager->ResetLanV4ConfigRequest(xLAN_V4_RESET_Desc, {"INTERNAL"}, 0, true); });
        QCOMPARE(Get(xLAN_V4_NETMASK_Desc).toInt(), 16);
        QCOMPARE(Get(xLAN_V4_NETMASK_STORED_Desc).toInt(), 24);
        QCOMPARE(Get(xLAN_V4_CURRENT_NETMASK_Desc).toInt(), 16);
        // Each matching line adds 1, since the boolean converts to an integer. Five refusals equal
        // the number of request variables that ipv4Update fills before its trigger: address,
        // netmask, gateway, DNS server and DHCP switch.
        int Refusals = 0;
        for (QString const &Line : Lines)
            Refusals += Line.contains("Write access not allowed on xLAN_V4_") && Line.endsWith(" by INTERNAL");
        QCOMPARE(Refusals, 5);
    }

    // Shows that the kind of address decides where an update lands. A link-local address goes to
    // its own variable and leaves the current address and prefix alone, while a global one becomes
    // current; both are stored.
    void ipv6Updates()
    {
        Start();
        QList<QVariant> const Before = Get(xLAN_V6_CURRENT_DEVICE_IP_Desc).toList();
        Write(xLAN_V6_DEVICE_IP_Desc, Ip6("fe80::1"));
        Write(xLAN_V6_NETMASK_Desc, 80);
        Write(xLAN_V6_UPDATE_Desc, true);
        QCOMPARE(Ints(Get(xLAN_V6_LINK_LOCAL_Desc)), (QList<int>{0xFE80, 0, 0, 0, 0, 0, 0, 1}));
        QCOMPARE(Get(xLAN_V6_CURRENT_DEVICE_IP_Desc).toList(), Before);
        // Still 64 although 80 was requested and stored, because the prefix came with a link-local
        // address.
        QCOMPARE(Get(xLAN_V6_CURRENT_NETMASK_Desc).toInt(), 64);
        QCOMPARE(Ints(Get(xLAN_V6_DEVICE_IP_STORED_Desc)), (QList<int>{0xFE80, 0, 0, 0, 0, 0, 0, 1}));
        QCOMPARE(Get(xLAN_V6_NETMASK_STORED_Desc).toInt(), 80);

        Write(xLAN_V6_DEVICE_IP_Desc, Ip6("2001:db8::5"));
        Write(xLAN_V6_NETMASK_Desc, 48);
        Write(xLAN_V6_DNS_IP_Desc, Ip6("2001:db8::53"));
        Write(xLAN_V6_UPDATE_Desc, true);
        QCOMPARE(Ints(Get(xLAN_V6_CURRENT_DEVICE_IP_Desc)), (QList<int>{0x2001, 0xDB8, 0, 0, 0, 0, 0, 5}));
        QCOMPARE(Get(xLAN_V6_CURRENT_NETMASK_Desc).toInt(), 48);
        // The expected list is wrapped in a variant because Ints takes a single variant and
        // unpacks it itself.
        QCOMPARE(Ints(Get(xLAN_V6_CURRENT_DNS_IP_Desc)), Ints(QVariant(Ip6("2001:db8::53"))));
        // The IPv6 DNS server is stored with the rest.
        QCOMPARE(Ints(Get(xLAN_V6_DNS_IP_STORED_Desc)), Ints(QVariant(Ip6("2001:db8::53"))));

        // A reset leaves the DNS server alone.
        Write(xLAN_V6_RESET_Desc, true);
        QCOMPARE(Get(xLAN_V6_NETMASK_Desc).toInt(), 64);
        QCOMPARE(Get(xLAN_V6_NETMASK_STORED_Desc).toInt(), 64);
        // After the reset the current address is eight zero groups, while the prefix returns to 64
        // and not to zero.
        QCOMPARE(Ints(Get(xLAN_V6_CURRENT_DEVICE_IP_Desc)), QVector<int>(8, 0).toList());
        QCOMPARE(Ints(Get(xLAN_V6_DNS_IP_Desc)), Ints(QVariant(Ip6("2001:db8::53"))));
        QCOMPARE(Ints(Get(xLAN_V6_DNS_IP_STORED_Desc)), Ints(QVariant(Ip6("2001:db8::53"))));
    }

    // The two directions differ: switching on changes the status without raising the in-progress
    // flag, whereas switching off raises it.
    void ipv6Switch()
    {
        Start();
        Write(xLAN_V6_ENABLE_Desc, true);
        QCOMPARE(Get(xLAN_V6_STATUS_Desc).toInt(), 1);
        QVERIFY(!Get(xLAN_CONFIG_IN_PROGRESS_Desc).toBool());
        Write(xLAN_V6_ENABLE_Desc, false);
        QCOMPARE(Get(xLAN_V6_STATUS_Desc).toInt(), 0);
        QVERIFY(Get(xLAN_CONFIG_IN_PROGRESS_Desc).toBool());
    }

    // Takes a snapshot of the other variables in the group before and after the write. Both loops
    // walk the same list in the same order, so the two snapshots can be compared position by
    // position.
    void hostname()
    {
        Start();
        QList<QVariant> Before;
        for (CLASS_VARS *Var : VAR_EXT_Desc_List)
            if (Var->GetVarGroup() == "COMM_LAN" && Var != xLAN_HOSTNAME_Desc)
                Before << Get(Var);
        Write(xLAN_HOSTNAME_Desc, QString("device-1"));
        QList<QVariant> After;
        for (CLASS_VARS *Var : VAR_EXT_Desc_List)
            if (Var->GetVarGroup() == "COMM_LAN" && Var != xLAN_HOSTNAME_Desc)
                After << Get(Var);
        QCOMPARE(After, Before);
        QCOMPARE(Get(xLAN_HOSTNAME_Desc).toString(), QString("device-1"));
    }

    // Calls the refresh methods directly to cover the cases that decide whether DNS counts as
    // valid: a gateway without a DNS server, neither of them, and no resolver set.
    void dnsProbe()
    {
        Start();
        QCOMPARE(Manager->GetDnsProbeHost(), QString("example.com"));
        Manager->SetDnsProbeHost("probe.test");
        // No DNS server, a gateway: the resolver is asked, and its family counts.
        Manager->RefreshVarIpV4Parameters(QHostAddress("10.0.0.2"), QHostAddress(), 8, QHostAddress("10.0.0.1"));
        QCOMPARE(ResolverCalls, QStringList{"probe.test"});
        QVERIFY(Get(xLAN_V4_DNS_IS_VALID_Desc).toBool());
        // The resolver is asked again, but its answer is an IPv4 address, so the IPv6 flag must be
        // false.
        Manager->RefreshVarIpV6Parameters(QHostAddress("2001:db8::2"), QHostAddress(), 64, QHostAddress("2001:db8::1"));
        QVERIFY(!Get(xLAN_V6_DNS_IS_VALID_Desc).toBool());
        // Neither DNS server nor gateway: false without asking.
        Manager->RefreshVarIpV4Parameters(QHostAddress("10.0.0.2"), QHostAddress(), 8, QHostAddress());
        QVERIFY(!Get(xLAN_V4_DNS_IS_VALID_Desc).toBool());
        // Two calls came from the two refreshes with a gateway; the one without a gateway must not
        // have added a third.
        QCOMPARE(ResolverCalls.size(), 2);
        // The default resolver looks nothing up and answers no address.
        Manager->SetResolver(nullptr);
        Manager->RefreshVarIpV4Parameters(QHostAddress("10.0.0.2"), QHostAddress(), 8, QHostAddress("10.0.0.1"));
        QVERIFY(!Get(xLAN_V4_DNS_IS_VALID_Desc).toBool());
        CLASS_VARS_IF_ETH_EXT_MANAGER Plain(nullptr);
        Plain.RefreshVarIpV4Parameters(QHostAddress("10.0.0.2"), QHostAddress(), 8, QHostAddress("10.0.0.1"));
        QVERIFY(!Get(xLAN_V4_DNS_IS_VALID_Desc).toBool());
        // The lookups here are intended, so the record is emptied to satisfy cleanup.
        ResolverCalls.clear();
    }

    // Covers the methods through which outside monitoring reports into the variables. Speeds and
    // connection states are stored as small codes, for example 1000 as 3 and the error state as 4.
    void monitoringEntryPoints()
    {
        Start();
        Manager->RefreshVarLinkSpeed(1000);
        QCOMPARE(Get(xLAN_LINK_SPEED_Desc).toInt(), 3);
        Manager->RefreshVarLinkSpeed(0);
        QCOMPARE(Get(xLAN_LINK_SPEED_Desc).toInt(), 0);
        // An unknown speed is logged once and leaves the code from the previous call, here 0.
        QStringList const Lines = MiscTest::Errors([&] { Manager->RefreshVarLinkSpeed(1500); });
        QCOMPARE(Get(xLAN_LINK_SPEED_Desc).toInt(), 0);
        QCOMPARE(Lines.size(), 1);
        QVERIFY(MiscTest::IsLine(Lines.at(0), "VARS_IF/VARS_IF_ClassVarsEthExtMgr", "RefreshVarLinkSpeed",
                                 "Unhandled link speed: 1500"));
        Manager->DebugRemoteConnectionStatusChanged(CLASS_UNIVERSALPORT::CONNECTION_STATE_ERROR);
        QCOMPARE(Get(xDBG_REMOTE_STATUS_Desc).toInt(), 4);
        Manager->DebugRemoteConnectionStatusChanged(CLASS_UNIVERSALPORT::CONNECTION_STATE_CONNECTING);
        QCOMPARE(Get(xDBG_REMOTE_STATUS_Desc).toInt(), 1);
        // The value 7 is meant to be an unknown state. The preceding call set the code to 1, so
        // reading 1 again shows that the unknown state was ignored.
        Manager->DebugRemoteConnectionStatusChanged(static_cast<CLASS_UNIVERSALPORT::T_CONNECTION_STATE>(7));
        QCOMPARE(Get(xDBG_REMOTE_STATUS_Desc).toInt(), 1);
        Manager->RefreshVarDhcpV4Parameters(QHostAddress("10.9.8.7"));
        QCOMPARE(Get(xNTP_SERVER_V4_FROM_DHCP_Desc).toByteArray(), Ip4(10, 9, 8, 7));
        Manager->RefreshVarDhcpv6Parameters(QHostAddress("2001:db8::7"));
        QCOMPARE(Ints(Get(xNTP_SERVER_V6_FROM_DHCP_Desc)), Ints(QVariant(Ip6("2001:db8::7"))));
        Manager->DisconnectAll();
        Manager->DisconnectAllExceptTcpV4ServerTool();
    }
};
DRX_TEST(TestLanSettings)

#include "tst_lan.moc"
