/*
 * Connects the TCP client binding to a QTcpServer in the same process and follows one connection
 * from refusal to loss. The single test checks the idle state first, then gives the address,
 * connects, exchanges a value and an error answer, and lets the peer hang up. Both ends share one
 * thread, so each step that depends on the network is awaited with PumpUntil before its result is
 * checked.
 */
#include "../VARS_IF/servers_fixture.h"
#include "drxtest.h"

#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortTcpClient.h"
#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice.h"

#include <QTcpServer>

// Read and written by INTERNAL and clients; an equal value is no change.
constexpr unsigned int Setting = ServersFixture::Setting;

// The TCP client binding against a plain loopback server.
class TestTalTcpClient : public QObject
{
    Q_OBJECT
    CLASS_VARS_SIGNED<int> Plain{1,       1,       "VAR_TYPE_EXTERNAL",
                                 "G",     "S",     "xPLAIN",
                                 Setting, -100,    100,
                                 0,       true,    nullptr,
                                 nullptr, "PLval", "PLval",
                                 0,       0,       "",
                                 nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr,
                                 nullptr, "SDWORD"};
    QList<CLASS_VARS *> Vars{&Plain};

private slots:
    void exchange()
    {
        QTcpServer Server;
        // Port 0 lets the system pick a free port, which serverPort() then reports; a fixed number
        // could clash with another process.
        QVERIFY(Server.listen(QHostAddress(QHostAddress::LocalHost), 0));
        CLASS_QVP_TRANSCODER_DEVICE Codec({&Vars}, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, false,
                                          true, false, false);
        CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS Settings{"TCP_CLIENT_TEST", {"EXTERN"}, nullptr};
        CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT Binding(Settings, &Codec, nullptr);
        QCOMPARE(Binding.GetInterfaceTypeName(), QString("UP_TCP_CLIENT"));
        // The timer is a single shot of 10000 ms and idle after construction. It is looked at
        // again at the end, where a lost connection must not have started it.
        QVERIFY(Binding.GetTimer()->isSingleShot());
        QCOMPARE(Binding.GetTimer()->interval(), 10000);
        QVERIFY(!Binding.GetTimer()->isActive());
        // Without an address there is nothing to connect to, so the call fails; the same call
        // succeeds once SetPortSettings has run.
        QVERIFY(!Binding.Connect());
        QVERIFY(Binding.SetPortSettings({QHostAddress(QHostAddress::LocalHost), Server.serverPort()}));
        QCOMPARE(Binding.GetPortSettings(),
                 "Client Address: 127.0.0.1 - Client Port: " + QString::number(Server.serverPort()));
        QVERIFY(Binding.Connect());
        QVERIFY(PumpUntil([&] { return Server.hasPendingConnections(); }));
        // The socket is a child of Server and is deleted with it, so it is not deleted here.
        QTcpSocket *Peer = Server.nextPendingConnection();
        // The server may see the connection before the binding's port has counted it, so both
        // sides are awaited before anything is sent.
        QVERIFY(PumpUntil([&] { return Binding.GetUniversalPort()->GetConnectionCount() == 1; }));

        // Values go to the one server; its errors are answered.
        QVERIFY(Binding.SendSetVarIndexRequest(&Plain, {"INTERNAL"}, 0, 5));
        // Waiting for a whole line keeps readLine() from returning only the first part of an
        // answer that comes in pieces.
        QVERIFY(PumpUntil([&] { return Peer->canReadLine(); }));
        QCOMPARE(Peer->readLine(), QByteArray("PLval5\n"));
        Peer->write("ZZzzz\n");
        QVERIFY(PumpUntil([&] { return Peer->canReadLine(); }));
        QCOMPARE(Peer->readLine(), QByteArray("E10\n"));
        // The peer is known by the port's interface name.
        QCOMPARE(Binding.GetDataEmitterKeys(), QStringList{"TCP_CLIENT_TEST"});

        // A lost connection disconnects the binding; nothing reconnects it.
        Peer->disconnectFromHost();
        QVERIFY(PumpUntil([&] { return !Binding.IsConnected(); }));
        QVERIFY(!Binding.GetTimer()->isActive());
        // With its only connection gone the send fails, unlike the TCP server binding, for which
        // having no client is no failure.
        QVERIFY(!Binding.SendSetVarIndexRequest(&Plain, {"INTERNAL"}, 0, 5));
    }
};

DRX_TEST(TestTalTcpClient)
#include "tst_tal_tcp_client.moc"
