#include "drxtest.h"
#include "servers_fixture.h"

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortTcpServer.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "VARS_IF/VARS_IF_ClassServerTcpDeviceObject.h"
#include "VARS_IF/VARS_IF_ClassServerTools.h"
#include "VARS_IF/VARS_IF_ClassVarsIfManager.h"
#include "VARS_IF/VARS_IF_ServerHelpers.h"
#include "VARS_IF/VARS_IF_WebServerPlaces.h"

#include <QProcess>
#include <QTcpServer>

#include <unistd.h>

namespace
{
CLASS_UNIVERSALPORT_TCP_SERVER *PortOf(CLASS_TAL_UNIVERSAL_PORT *Binding)
{
    return static_cast<CLASS_UNIVERSALPORT_TCP_SERVER *>(Binding->GetUniversalPort());
}

// Send registries of the three shapes that keep what they are given.
unsigned int NextKey = 100;
QMap<unsigned int, T_VARS_SEND_VALUE_FCT> Values;
QMap<unsigned int, T_VARS_SEND_ARRAY_FCT> Arrays;
QMap<unsigned int, T_VARS_SEND_READ_FCT> Reads;
QList<unsigned int> Unregistered;
unsigned int AddValue(T_VARS_SEND_VALUE_FCT Send)
{
    Values.insert(NextKey, Send);
    return NextKey++;
}
unsigned int AddArray(T_VARS_SEND_ARRAY_FCT Send)
{
    Arrays.insert(NextKey, Send);
    return NextKey++;
}
unsigned int AddRead(T_VARS_SEND_READ_FCT Send)
{
    Reads.insert(NextKey, Send);
    return NextKey++;
}
void Remove(unsigned int Key)
{
    Unregistered << Key;
    Values.remove(Key);
    Arrays.remove(Key);
    Reads.remove(Key);
}

bool NoneStartsWith(QList<QByteArray> const &Messages, QByteArray const &Code)
{
    for (QByteArray const &Message : Messages)
        if (Message.isNull() || Message.startsWith(Code))
            return false;
    return true;
}
} // namespace

// Both servers of the interface manager on free loopback ports, with real
// socket clients.
class TestServers : public QObject
{
    Q_OBJECT
    std::unique_ptr<ServersFixture> F;
    quint16 QvpPort = 0;
    quint16 QvjPort = 0;

    CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Tools() const { return VarIfMgrObj->GetToolsServer()->GetTalUniversalPort(); }
    CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Qvj() const
    {
        return VarIfMgrObj->GetDeviceObjectServer()->GetTalUniversalPort();
    }

    // Connects clients and waits until the port has accepted them all.
    bool OpenAll(QList<Client *> const &Clients, quint16 Port, CLASS_TAL_UNIVERSAL_PORT *Binding)
    {
        DWord Before = Binding->GetUniversalPort()->GetConnectionCount();
        for (Client *C : Clients)
            if (!C->Open(Port))
                return false;
        return PumpUntil(
            [&] { return Binding->GetUniversalPort()->GetConnectionCount() == Before + DWord(Clients.size()); });
    }

private slots:
    void initTestCase()
    {
        F.reset(new ServersFixture);
        QVERIFY(VarIfMgrObj == nullptr);
        VARS_IF_Init(0, 0, *QCoreApplication::instance());
        QVERIFY(VarIfMgrObj != nullptr);
        CLASS_VARS_IF_MANAGER *First = VarIfMgrObj;
        VARS_IF_Init(0, 0, *QCoreApplication::instance());
        QCOMPARE(VarIfMgrObj, First);
        QVERIFY(VarIfMgrObj->GetToolsServer()->IsConnected());
        QVERIFY(VarIfMgrObj->GetDeviceObjectServer()->IsConnected());
        QvpPort = PortOf(Tools())->GetListeningPort();
        QvjPort = PortOf(Qvj())->GetListeningPort();
        QVERIFY(QvpPort != 0 && QvjPort != 0);
        QCOMPARE(PortOf(Tools())->GetListeningAddress(), QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(PortOf(Qvj())->GetListeningAddress(), QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(Tools()->GetPortSettings(), QString("Max Clients: 5 - Server Address: 127.0.0.1 - Server Port: 0 - "
                                                     "Keep Alive: false - Low Delay: true"));
        QCOMPARE(Qvj()->GetPortSettings().left(15), QString("Max Clients: 10"));
    }

    // Clients of the previous test are gone.
    void init()
    {
        QVERIFY(PumpUntil([&] {
            return Tools()->GetUniversalPort()->GetConnectionCount() == 0 &&
                   Qvj()->GetUniversalPort()->GetConnectionCount() == 0;
        }));
    }

    void deviceObjectList()
    {
        QVERIFY(DeviceObjectList.contains(F->Level.get()));
        QVERIFY(DeviceObjectList.contains(F->ReadOnly.get()));
        QVERIFY(!DeviceObjectList.contains(F->Orphan.get()));
    }

    void qvpGetSetAndPush()
    {
        Client A('\n'), B('\n');
        QVERIFY(OpenAll({&A, &B}, QvpPort, Tools()));
        // A read is answered to the requester only.
        A.Send("LVval");
        QCOMPARE(A.Next(), QByteArray("LVval0"));
        B.Send("ROval");
        QCOMPARE(B.Next(), QByteArray("ROval7"));
        QVERIFY(A.Socket.bytesAvailable() == 0 && A.Buffer.isEmpty());
        // A write is pushed to every client, the writer included.
        A.Send("42LVval");
        QCOMPARE(A.Next(), QByteArray("LVval42"));
        QCOMPARE(B.Next(), QByteArray("LVval42"));
        QCOMPARE(F->Level->LinearGetVarSignedValue({"INTERNAL"}, 0), 42);
        // An unchanged write echoes the current value to everyone.
        B.Send("42LVval");
        QCOMPARE(A.Next(), QByteArray("LVval42"));
        QCOMPARE(B.Next(), QByteArray("LVval42"));
        // A refused write echoes the current value to everyone; the value stays.
        B.Send("9ROval");
        QCOMPARE(A.Next(), QByteArray("ROval7"));
        QCOMPARE(B.Next(), QByteArray("ROval7"));
        QCOMPARE(F->ReadOnly->LinearGetVarSignedValue({"INTERNAL"}, 0), 7);
        // A change made inside the device is pushed as well.
        F->Level->LinearSetVarSigned({"INTERNAL"}, -3, 0);
        QCOMPARE(A.Next(), QByteArray("LVval-3"));
        QCOMPARE(B.Next(), QByteArray("LVval-3"));
        // Protocol errors go back to the sender alone.
        A.Send("ZZzzz");
        QCOMPARE(A.Next(), QByteArray("E10"));
        A.Send("LVval");
        QCOMPARE(A.Next(), QByteArray("LVval-3"));
    }

    void qvpSeveralMessagesInOneReception()
    {
        Client A('\n');
        QVERIFY(OpenAll({&A}, QvpPort, Tools()));
        A.Socket.write("5LVval\nLVval\nROval\n");
        QCOMPARE(A.Next(), QByteArray("LVval5"));
        QCOMPARE(A.Next(), QByteArray("LVval5"));
        QCOMPARE(A.Next(), QByteArray("ROval7"));
    }

    void dieseToRequesterOnly()
    {
        Client A('\n'), B('\n');
        QVERIFY(OpenAll({&A, &B}, QvpPort, Tools()));
        F->Level->LinearSetVarSigned({"INTERNAL"}, 11, 0);
        QCOMPARE(A.Next(), QByteArray("LVval11"));
        QCOMPARE(B.Next(), QByteArray("LVval11"));
        B.Send("ROval");
        QCOMPARE(B.Next(), QByteArray("ROval7"));
        A.Send("1#");
        QVERIFY(PumpUntil([&] { return F->DieseManager->PendingRequests() == 0; }));
        QList<QByteArray> Got = A.Until("SYpub0");
        QVERIFY(!Got.contains(QByteArray()));
        QVERIFY(Got.contains("LVval11"));
        QVERIFY(Got.contains("ROval7"));
        QVERIFY(Got.contains("ORval0"));
        // B saw the request's own echo at most, none of the re-sent values.
        B.Send("ROval");
        QList<QByteArray> Other = B.Until("ROval7");
        QVERIFY(NoneStartsWith(Other, "LVval"));
        QVERIFY(NoneStartsWith(Other, "ORval"));
    }

    void qvjGetFetchReplace()
    {
        Client J1('\x04'), J2('\x04'), P('\n');
        QVERIFY(OpenAll({&J1, &J2}, QvjPort, Qvj()));
        QVERIFY(OpenAll({&P}, QvpPort, Tools()));
        F->Level->LinearSetVarSigned({"INTERNAL"}, 4, 0);
        QCOMPARE(P.Next(), QByteArray("LVval4"));
        QCOMPARE(J1.Next(), QByteArray("{\"path\":\"DeviceObject/system/level\",\"value\":4}"));
        QCOMPARE(J2.Next(), QByteArray("{\"path\":\"DeviceObject/system/level\",\"value\":4}"));

        J1.Send("{\"op\":\"get\",\"path\":\"DeviceObject/system/readonly\"}");
        QCOMPARE(J1.Next(), QByteArray("{\"path\":\"DeviceObject/system/readonly\",\"value\":7}"));
        J1.Send("{\"op\":\"fetch\",\"path\":\"DeviceObject/system\"}");
        // Values at their default are left out of a fetch.
        QCOMPARE(J1.Next(), QByteArray("{\"path\":\"DeviceObject/system\",\"value\":{\"level\":4}}"));
        J1.Send("{\"op\":\"get\",\"path\":\"DeviceObject/nosuch\"}");
        QVERIFY(J1.Next().contains("E12"));

        // A replace reaches every QVJ client and the QVP clients.
        J2.Send("{\"op\":\"replace\",\"path\":\"DeviceObject/system/level\",\"value\":9}");
        QCOMPARE(J1.Next(), QByteArray("{\"path\":\"DeviceObject/system/level\",\"value\":9}"));
        QCOMPARE(J2.Next(), QByteArray("{\"path\":\"DeviceObject/system/level\",\"value\":9}"));
        QCOMPARE(P.Next(), QByteArray("LVval9"));

        // A variable bound to no leaf travels on QVP only.
        P.Send("8ORval");
        QCOMPARE(P.Next(), QByteArray("ORval8"));
        J1.Send("{\"op\":\"get\",\"path\":\"DeviceObject/system/readonly\"}");
        QCOMPARE(J1.Next(), QByteArray("{\"path\":\"DeviceObject/system/readonly\",\"value\":7}"));
    }

    void emitterRecordGoesWithTheClient()
    {
        QStringList Before = Tools()->GetDataEmitterKeys();
        {
            Client A('\n');
            QVERIFY(OpenAll({&A}, QvpPort, Tools()));
            A.Send("LVval");
            QVERIFY(!A.Next().isNull());
            QCOMPARE(Tools()->GetDataEmitterKeys().size(), Before.size() + 1);
            A.Socket.disconnectFromHost();
        }
        QVERIFY(PumpUntil([&] { return Tools()->GetDataEmitterKeys().size() == Before.size(); }));
    }

    // Five QVP clients that speak are served at once, a sixth is reset; a
    // connection that has sent nothing gives its place to a newcomer.
    void clientLimit()
    {
        QList<Client *> Clients;
        for (int Count = 0; Count < 5; ++Count)
        {
            Clients << new Client('\n');
            QVERIFY(OpenAll({Clients.last()}, QvpPort, Tools()));
        }
        for (Client *C : Clients.mid(1))
        {
            C->Send("LVval");
            QVERIFY(!C->Next().isNull());
        }
        // The first, silent, yields to a newcomer that speaks; the next one
        // that speaks finds every client speaking and is closed.
        Client Newcomer('\n'), Sixth('\n');
        QVERIFY(Newcomer.Open(QvpPort));
        Newcomer.Send("LVval");
        QVERIFY(PumpUntil([&] { return Clients.first()->Socket.state() == QAbstractSocket::UnconnectedState; }));
        QVERIFY(!Newcomer.Next().isNull());
        QVERIFY(Sixth.Open(QvpPort));
        Sixth.Send("LVval");
        QVERIFY(PumpUntil([&] { return Sixth.Socket.state() == QAbstractSocket::UnconnectedState; }));
        QCOMPARE(Tools()->GetUniversalPort()->GetConnectionCount(), DWord(5));
        for (Client *C : Clients.mid(1))
        {
            C->Send("ROval");
            QCOMPARE(C->Next(), QByteArray("ROval7"));
        }
        qDeleteAll(Clients);
        Newcomer.Socket.abort();
        QVERIFY(PumpUntil([&] { return Tools()->GetUniversalPort()->GetConnectionCount() == 0; }));
    }

    // The QVJ port keeps a place for each of the web server's workers: its
    // connections open with the pass draxim gives it; other clients share
    // the rest of the 10 places.
    void qvjKeepsTheWebServersPlaces()
    {
        int const Kept = VARS_IF_WebServerWorkers();
        QByteArray const Get = "{\"op\":\"get\",\"path\":\"DeviceObject/system/readonly\"}";
        QByteArray const Answer = "{\"path\":\"DeviceObject/system/readonly\",\"value\":7}";
        QList<Client *> Plain;
        for (int Count = 0; Count < 10 - Kept; ++Count)
        {
            Plain << new Client('\x04');
            QVERIFY(OpenAll({Plain.last()}, QvjPort, Qvj()));
            Plain.last()->Send(Get);
            QCOMPARE(Plain.last()->Next(), Answer);
        }
        // One more plain client finds a place, and is let go once it speaks.
        Client Over('\x04');
        QVERIFY(OpenAll({&Over}, QvjPort, Qvj()));
        Over.Send(Get);
        QVERIFY(PumpUntil([&] { return Over.Socket.state() == QAbstractSocket::UnconnectedState; }));
        QVERIFY(Over.Buffer.isEmpty() && Over.Socket.bytesAvailable() == 0);
        // The web server's connections are served, the pass handed on to no
        // one: this process stands for its worker, its parent for the web server.
        VARS_IF_SetWebServerProcess(::getppid());
        QList<Client *> Web;
        for (int Count = 0; Count < Kept; ++Count)
        {
            Web << new Client('\x04');
            QVERIFY(OpenAll({Web.last()}, QvjPort, Qvj()));
            Web.last()->Socket.write(VARS_IF_WebServerPass());
            Web.last()->Send(Get);
            QCOMPARE(Web.last()->Next(), Answer);
        }
        QCOMPARE(Qvj()->GetUniversalPort()->GetConnectionCount(), DWord(10));
        QVERIFY(!Qvj()->GetPortSettings().contains(VARS_IF_WebServerToken()));
        QCOMPARE(VARS_IF_WebServerToken().size(), 64);
        QCOMPARE(VARS_IF_WebServerInput(), VARS_IF_WebServerToken() + "\n");
        for (QByteArray const &Entry : VARS_IF_WebServerEnvironment())
            QVERIFY(!Entry.contains(VARS_IF_WebServerToken()));
        // Their peers are held below the web server's process; not when that
        // process holds them itself (it forwards the external QVJ clients),
        // nor below a process that does not hold them, nor with no web server.
        QHostAddress const Loopback(QHostAddress::LocalHost);
        quint16 const WebPeer = Web.first()->Socket.localPort();
        QVERIFY(VARS_IF_IsWebServerPeer(Loopback, WebPeer, Loopback, QvjPort));
        QVERIFY(!VARS_IF_IsWebServerPeer(Loopback, Plain.first()->Socket.localPort(), Loopback, QvjPort + 1));
        QVERIFY(!VARS_IF_PeerHeldBelow(::getpid(), Loopback, WebPeer, Loopback, QvjPort));
        // Both ends are compared, address and port: the worker's port from another address is not its socket.
        QVERIFY(!VARS_IF_IsWebServerPeer(QHostAddress("127.0.0.2"), WebPeer, Loopback, QvjPort));
        QVERIFY(!VARS_IF_IsWebServerPeer(Loopback, WebPeer, QHostAddress("127.0.0.2"), QvjPort));
        QVERIFY(!VARS_IF_IsWebServerPeer(QHostAddress("::1"), WebPeer, Loopback, QvjPort));
        QProcess Other;
        Other.start("sleep", {"30"});
        QVERIFY(Other.waitForStarted());
        QVERIFY(!VARS_IF_PeerHeldBelow(pid_t(Other.processId()), Loopback, WebPeer, Loopback, QvjPort));
        Other.kill();
        Other.waitForFinished();
        VARS_IF_SetWebServerProcess(0);
        QVERIFY(!VARS_IF_IsWebServerPeer(Loopback, WebPeer, Loopback, QvjPort));
        VARS_IF_SetWebServerProcess(::getppid());
        // One more with the pass than places are kept: let go, though a place is free.
        Client Extra('\x04');
        delete Plain.takeFirst();
        QVERIFY(PumpUntil([&] { return Qvj()->GetUniversalPort()->GetConnectionCount() == 9; }));
        QVERIFY(OpenAll({&Extra}, QvjPort, Qvj()));
        Extra.Socket.write(VARS_IF_WebServerPass());
        Extra.Send(Get);
        QVERIFY(PumpUntil([&] { return Extra.Socket.state() == QAbstractSocket::UnconnectedState; }));
        QVERIFY(Extra.Buffer.isEmpty() && Extra.Socket.bytesAvailable() == 0);
        qDeleteAll(Plain);
        qDeleteAll(Web);
        VARS_IF_SetWebServerProcess(0);
        QVERIFY(PumpUntil([&] { return Qvj()->GetUniversalPort()->GetConnectionCount() == 0; }));
    }

    void debugSwitches()
    {
        CLASS_VARS_IF_SERVER_TOOLS *Server = VarIfMgrObj->GetToolsServer();
        QCOMPARE(Server->GetInternalSetKey(), -1);
        QVERIFY(!VarsHelpers_InternalDebugCommIsEnable());
        Client A('\n');
        QVERIFY(OpenAll({&A}, QvpPort, Tools()));
        F->DbgInternal->LinearSetBool({"INTERNAL"}, true, 0);
        QVERIFY(PumpUntil([&] { return VarsHelpers_InternalDebugCommIsEnable(); }));
        QVERIFY(Server->GetInternalSetKey() != -1);
        QVERIFY(Server->GetInternalSetAllKey() != -1);
        QVERIFY(Server->GetInternalGetKey() != -1);
        A.Send("INval");
        QCOMPARE(A.Until("INval0"), QList<QByteArray>() << "SYint1");
        Server->SLOT_EnableDebugIntern(nullptr, {}, 0, true);
        F->DbgInternal->LinearSetBool({"INTERNAL"}, false, 0);
        QVERIFY(PumpUntil([&] { return !VarsHelpers_InternalDebugCommIsEnable(); }));
        QCOMPARE(Server->GetInternalSetKey(), -1);
        QCOMPARE(Server->GetInternalSetAllKey(), -1);
        QCOMPARE(Server->GetInternalGetKey(), -1);
        Server->SLOT_EnableDebugPublic(nullptr, {}, 0, true);
        QVERIFY(Server->GetPublicSetKey() != -1 && Server->GetPublicSetAllKey() != -1);
        Server->SLOT_EnableDebugPublic(nullptr, {}, 0, false);
        QCOMPARE(Server->GetPublicSetKey(), -1);
        QCOMPARE(Server->GetPublicSetAllKey(), -1);
        QVERIFY(!VarsHelpers_PublicCommIsEnable());
    }

    // Senders register once each, in order, and unregister what they hold;
    // each registry's shape reaches the clients as its own request: one value,
    // every value, a read.
    void senders()
    {
        Client A('\n');
        QVERIFY(OpenAll({&A}, QvpPort, Tools()));
        {
            VARS_IF_SENDERS Senders(Tools(), {{AddValue, Remove}, {AddArray, Remove}, {AddRead, Remove}});
            QCOMPARE((QList<int>{Senders.GetKey(0), Senders.GetKey(1), Senders.GetKey(2)}), (QList<int>{-1, -1, -1}));
            Senders.Hold();
            Senders.Hold();
            QCOMPARE((QList<int>{Senders.GetKey(0), Senders.GetKey(1), Senders.GetKey(2)}),
                     (QList<int>{100, 101, 102}));
            QCOMPARE(Values.size() + Arrays.size() + Reads.size(), 3);

            Values.first()(F->Level.get(), {"INTERNAL"}, 0, 5);
            QCOMPARE(A.Next(), QByteArray("LVval5"));
            Arrays.first()(F->Level.get(), {"INTERNAL"}, {QVariant(6)});
            QCOMPARE(A.Next(), QByteArray("LVval6"));
            Reads.first()(F->Level.get(), {"INTERNAL"}, 0);
            QCOMPARE(A.Next(), QByteArray("LVval"));

            Senders.Release();
            Senders.Release();
            QCOMPARE(Unregistered, (QList<unsigned int>{100, 101, 102}));
            QCOMPARE(Senders.GetKey(1), -1);
            Senders.Hold();
            QCOMPARE(Senders.GetKey(2), 105);
        }
        QCOMPARE(Unregistered, (QList<unsigned int>{100, 101, 102, 103, 104, 105}));
        QVERIFY(Values.isEmpty() && Arrays.isEmpty() && Reads.isEmpty());
    }

    void portTaken()
    {
        QTcpServer Other;
        QVERIFY(Other.listen(QHostAddress(QHostAddress::LocalHost), 0));
        CLASS_VARS_IF_MANAGER Manager(Other.serverPort(), 0, nullptr);
        QVERIFY(!Manager.GetToolsServer()->IsConnected());
        QVERIFY(Manager.GetDeviceObjectServer()->IsConnected());
        CLASS_VARS_IF_MANAGER Reverse(0, Other.serverPort(), nullptr);
        QVERIFY(Reverse.GetToolsServer()->IsConnected());
        QVERIFY(!Reverse.GetDeviceObjectServer()->IsConnected());
        QCOMPARE(VarIfMgrObj->GetToolsServer()->IsConnected(), true);
    }

    void disconnectAll()
    {
        VarIfMgrObj->DisconnectAllExceptUsbMocDoLocalhostAndDBusFav();
        QVERIFY(VarIfMgrObj->GetToolsServer()->IsConnected());
        QVERIFY(VarIfMgrObj->GetDeviceObjectServer()->IsConnected());
        VarIfMgrObj->DisconnectAll();
        QVERIFY(!VarIfMgrObj->GetToolsServer()->IsConnected());
        QVERIFY(!VarIfMgrObj->GetDeviceObjectServer()->IsConnected());
        QTcpSocket Socket;
        Socket.connectToHost(QHostAddress(QHostAddress::LocalHost), QvpPort);
        QVERIFY(PumpUntil([&] { return Socket.state() == QAbstractSocket::UnconnectedState; }));
        // A closed binding refuses to send.
        QVERIFY(!Tools()->SendSetVarIndexRequest(F->Level.get(), {"INTERNAL"}, 0, 1));
        // Closing closed servers does nothing.
        VarIfMgrObj->DisconnectAll();
        QVERIFY(!VarIfMgrObj->GetToolsServer()->IsConnected());
    }

    void cleanupTestCase()
    {
        delete VarIfMgrObj;
        VarIfMgrObj = nullptr;
        F.reset();
    }
};

DRX_TEST(TestServers)
#include "tst_servers.moc"
