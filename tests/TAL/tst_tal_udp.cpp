/*
 * Runs the UDP binding against a plain QUdpSocket on the loopback address and checks its settings
 * text for several transmission modes. In the exchange, a value set through the binding must
 * arrive at the peer as one encoded datagram, and a bad command from the peer must come back as an
 * error code. Sending depends on the connection state, so the test goes through unconfigured,
 * connected and disconnected in that order.
 */
#include "../VARS_IF/servers_fixture.h"
#include "drxtest.h"

#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortUdp.h"
#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

// Read and written by INTERNAL and clients; an equal value is no change.
constexpr unsigned int Setting = ServersFixture::Setting;

// The UDP binding between two loopback sockets.
class TestTalUdp : public QObject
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

    // Runs the event loop through PumpUntil until a datagram is pending. If that gives up, the
    // result is an empty array, so a missing datagram shows up as a failed comparison in the
    // caller and not as a hang.
    static QByteArray NextDatagram(QUdpSocket &Socket)
    {
        if (!PumpUntil([&] { return Socket.hasPendingDatagrams(); }))
            return QByteArray();
        return Socket.receiveDatagram().data();
    }

private slots:
    // Modes 3 and 4 share one error text: the description names modes 0 to 2 alone.
    void settingsText_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("label");
        QTest::newRow("default") << 0 << "Default";
        QTest::newRow("listen broadcast") << 1 << "Listen Broadcast";
        QTest::newRow("send broadcast") << 2 << "Send Broadcast";
        QTest::newRow("multicast") << 3 << "Error unknown transmission mode";
        QTest::newRow("any port") << 4 << "Error unknown transmission mode";
    }
    void settingsText()
    {
        QFETCH(int, mode);
        QFETCH(QString, label);
        CLASS_QVP_TRANSCODER_DEVICE Codec({&Vars}, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, false,
                                          true, false, false);
        CLASS_TAL_UNIVERSAL_PORT_UDP Binding({"UDP_TEST", {"EXTERN"}, nullptr}, &Codec, nullptr);
        QCOMPARE(Binding.GetInterfaceTypeName(), QString("UP_UDP"));
        _TAL_UP_UDP_SETTINGS S;
        S.LocalAddress = QHostAddress(QHostAddress::LocalHost);
        S.LocalPort = 5000;
        S.RemoteAddress = QHostAddress(QHostAddress::LocalHost);
        S.RemotePort = 5010;
        // The row holds a plain int because the column is declared as int; the cast turns it back
        // into the enumerator.
        S.TransmissionMode = CLASS_UNIVERSALPORT_SETTINGS_UDP::T_UDP_TRANSMISSION_MODE(mode);
        QVERIFY(Binding.SetUniversalPortSettingsUDP(S));
        QCOMPARE(Binding.GetPortSettings(), "Local Address: 127.0.0.1 - Local Port: 5000 - Remote Address: 127.0.0.1 - "
                                            "Remote Port: 5010 - Transmission Mode: " +
                                                label);
    }

    void exchange()
    {
        QUdpSocket Peer;
        // Port 0 lets the system choose a free port, which is read back with localPort() below.
        QVERIFY(Peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
        // A second socket is bound just to learn a free port number. It is closed again so that
        // the binding can bind that port itself.
        QUdpSocket Probe;
        QVERIFY(Probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
        quint16 const LocalPort = Probe.localPort();
        Probe.close();
        CLASS_QVP_TRANSCODER_DEVICE Codec({&Vars}, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, false,
                                          true, false, false);
        CLASS_TAL_UNIVERSAL_PORT_UDP Binding({"UDP_TEST", {"EXTERN"}, nullptr}, &Codec, nullptr);
        // Without settings there is nothing to bind to, so connecting must fail first.
        QVERIFY(!Binding.Connect());
        _TAL_UP_UDP_SETTINGS S;
        S.LocalAddress = QHostAddress(QHostAddress::LocalHost);
        S.LocalPort = LocalPort;
        S.RemoteAddress = QHostAddress(QHostAddress::LocalHost);
        S.RemotePort = Peer.localPort();
        Binding.SetUniversalPortSettingsUDP(S);
        QVERIFY(Binding.Connect());
        // The new value differs from the initial 0 and lies within -100 to 100. It leaves as code,
        // value and line feed: "PLval5\n".
        QVERIFY(Binding.SendSetVarIndexRequest(&Plain, {"INTERNAL"}, 0, 5));
        QCOMPARE(NextDatagram(Peer), QByteArray("PLval5\n"));
        // No variable has a code that starts this line, so the codec's E10 travels back to the
        // peer.
        Peer.writeDatagram("ZZzzz\n", QHostAddress(QHostAddress::LocalHost), LocalPort);
        QCOMPARE(NextDatagram(Peer), QByteArray("E10\n"));
        // The binding has a single emitter key, the name it was constructed with, and not one key
        // per sending address.
        QCOMPARE(Binding.GetDataEmitterKeys(), QStringList{"UDP_TEST"});
        QVERIFY(Binding.Disconnect());
        // The same request that succeeded above has to report failure once the port is closed.
        QVERIFY(!Binding.SendSetVarIndexRequest(&Plain, {"INTERNAL"}, 0, 5));
    }
};

DRX_TEST(TestTalUdp)
#include "tst_tal_udp.moc"
