/*
 * Exercises the UDP port against plain QUdpSocket peers on loopback, in one thread and without a
 * handshake. Tests configure a port on a free local port number, open it, and pass datagrams one
 * way or both, comparing the recorder's events and blocks or, in queued mode, the port's own
 * buffer. Further tests cover a port number already taken, a transmission mode outside the known
 * ones, and joining a multicast group on a named interface.
 */
#include "drxtest.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QScopedPointer>
#include <QUdpSocket>

#include "QT_COMDRIVER/PortUDP/COMDRIVER_ClassUniversalPortUdp.h"
#include "comdriver_test_util.h"

namespace
{
typedef CLASS_UNIVERSALPORT_SETTINGS_UDP Settings;

// Serves events while waiting, since the port under test lives in this thread too. After 3 seconds
// it gives up, and receiveDatagram() then returns an invalid datagram with empty data, which fails
// the caller's comparison.
QNetworkDatagram WaitDatagram(QUdpSocket &socket)
{
    QElapsedTimer timer;
    timer.start();
    while (!socket.hasPendingDatagrams() && timer.elapsed() < 3000)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        socket.waitForReadyRead(5);
    }
    return socket.receiveDatagram();
}
}

class TestUdpPort : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        CLASS_UNIVERSALPORT_UDP port(true, "UDP", nullptr);
        // Starts from values unlike the defaults, so that a field GetConfiguration() did not fill
        // in would show.
        Settings settings(QHostAddress("10.0.0.1"), 1, QHostAddress("10.0.0.2"), 2,
                          Settings::UDP_TRANSMISSION_MODE_MULTICAST);
        port.GetConfiguration(&settings);
        QCOMPARE(settings.GetLocalAddress(), QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(int(settings.GetLocalPort()), 5000);
        QCOMPARE(settings.GetRemoteAddress(), QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(int(settings.GetRemotePort()), 5010);
        QCOMPARE(int(settings.GetTransmissionMode()), 0);
        QCOMPARE(UdpTransmissionModeConversion.size(), 3);
        QCOMPARE(UdpTransmissionModeConversion.value(1), QString("Listen Broadcast"));
        QVERIFY(!UdpTransmissionModeConversion.contains(3));
    }

    // Plain mode and the system-chosen port: datagrams both ways, one block each.
    void exchange_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("default") << 0;
        QTest::newRow("listen broadcast") << 1;
        QTest::newRow("any port") << 4;
    }
    void exchange()
    {
        QFETCH(int, mode);
        QUdpSocket peer;
        // The peer is bound first because its system-chosen port number goes into the settings as
        // the remote port.
        QVERIFY(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
        const quint16 localPort = FreeUdpPort();
        CLASS_UNIVERSALPORT_UDP port(true, "UDP", nullptr);
        PortRecorder recorder(&port);
        port.SetConfiguration(Settings(QHostAddress::LocalHost, localPort, QHostAddress::LocalHost, peer.localPort(),
                                       Settings::T_UDP_TRANSMISSION_MODE(mode)));
        QVERIFY(port.Open());
        QCOMPARE(recorder.Events, (QStringList{"count:1", "status:0"}));
        QCOMPARE(port.GetConnectionCount(), DWord(1));
        // In mode 4 the system chooses the port, so it need not match the configured number and
        // can only be required to be nonzero.
        if (mode == 4)
            QVERIFY(port.GetBoundPort() != 0);
        else
            QCOMPARE(port.GetBoundPort(), localPort);

        QVERIFY(port.SendData("to peer", QString()));
        const QNetworkDatagram got = WaitDatagram(peer);
        QCOMPARE(got.data(), QByteArray("to peer"));
        QCOMPARE(got.senderPort(), int(port.GetBoundPort()));

        peer.writeDatagram("first", QHostAddress::LocalHost, port.GetBoundPort());
        peer.writeDatagram("second", QHostAddress::LocalHost, port.GetBoundPort());
        QTRY_COMPARE(recorder.Data.size(), 2);
        QCOMPARE(recorder.Data, (QList<QByteArray>{"first", "second"}));
        // Blocks are reported under the port's own name, so the key does not tell which peer sent
        // them.
        QCOMPARE(recorder.Keys, (QStringList{"UDP", "UDP"}));

        recorder.Clear();
        port.Close();
        QCOMPARE(recorder.Events, (QStringList{"count:0", "status:1"}));
        QVERIFY(!port.SendData("closed", QString()));
    }

    void queuedModeAndEmptyDatagram()
    {
        const quint16 localPort = FreeUdpPort();
        CLASS_UNIVERSALPORT_UDP port(false, "UDP", nullptr);
        port.SetConfiguration(Settings(QHostAddress::LocalHost, localPort, QHostAddress::LocalHost, 9));
        QVERIFY(port.Open());
        QUdpSocket peer;
        peer.writeDatagram(QByteArray(), QHostAddress::LocalHost, localPort);
        peer.writeDatagram("abc", QHostAddress::LocalHost, localPort);
        peer.writeDatagram("defg", QHostAddress::LocalHost, localPort);
        QByteArray out;
        // Each poll clears the buffer and reads again, and the last operand decides. Reading does
        // not consume, so the result grows from "abc" to "abcdefg" as datagrams arrive, and the
        // empty one adds nothing.
        QTRY_VERIFY((out.clear(), port.GetData(&out, -1, QString()), out == "abcdefg"));
        // Queued datagrams form one byte stream: 5 bytes take "abc" and "de" from the next one,
        // leaving "fg".
        port.ConsumeData(5, QString());
        out.clear();
        port.GetData(&out, -1, QString());
        QCOMPARE(out, QByteArray("fg"));
        port.Close();
        // Closing drops the "fg" that was still queued.
        QVERIFY(!port.HasDataAvailable(QString()));
    }

    void emptyDatagramDeliversNothing()
    {
        const quint16 localPort = FreeUdpPort();
        CLASS_UNIVERSALPORT_UDP port(true, "UDP", nullptr);
        PortRecorder recorder(&port);
        port.SetConfiguration(Settings(QHostAddress::LocalHost, localPort, QHostAddress::LocalHost, 9));
        QVERIFY(port.Open());
        QUdpSocket peer;
        peer.writeDatagram(QByteArray(), QHostAddress::LocalHost, localPort);
        peer.writeDatagram("next", QHostAddress::LocalHost, localPort);
        QTRY_COMPARE(recorder.Data, QList<QByteArray>{"next"});
        // Without this extra round, a late block for the empty datagram could slip past the second
        // comparison.
        SpinEvents(20);
        QCOMPARE(recorder.Data, QList<QByteArray>{"next"});
    }

    void bindFailures()
    {
        QUdpSocket holder;
        // This socket keeps the port number occupied for the whole test, so the bind inside Open()
        // must fail. Status 3 has to come last, and a connection must not have been counted on the
        // way.
        QVERIFY(holder.bind(QHostAddress(QHostAddress::LocalHost), 0));
        CLASS_UNIVERSALPORT_UDP port(true, "UDP", nullptr);
        PortRecorder recorder(&port);
        port.SetConfiguration(Settings(QHostAddress::LocalHost, holder.localPort(), QHostAddress::LocalHost, 9));
        QVERIFY(!port.Open());
        QCOMPARE(int(port.GetMessageStatus()), 3);
        QCOMPARE(recorder.Events.last(), QString("status:3"));
        QCOMPARE(port.GetConnectionCount(), DWord(0));
        QVERIFY(!recorder.Events.contains("count:1"));
    }

    void unknownMode()
    {
        QUdpSocket peer;
        QVERIFY(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
        CLASS_UNIVERSALPORT_UDP port(true, "UDP", nullptr);
        PortRecorder recorder(&port);
        port.SetConfiguration(
            Settings(QHostAddress::LocalHost, FreeUdpPort(), QHostAddress::LocalHost, peer.localPort()));
        QVERIFY(port.Open());
        // Mode 7 on an open port: sends nothing, only an empty block counts as sent.
        Settings settings;
        port.GetConfiguration(&settings);
        // The settings are read back and changed in the mode alone, so addresses and ports remain
        // valid and the refusal can only come from the mode. The new mode takes effect without
        // reopening the port.
        settings.SetTransmissionMode(Settings::T_UDP_TRANSMISSION_MODE(7));
        port.SetConfiguration(settings);
        port.EnableTxSpy();
        recorder.Clear();
        QVERIFY(!port.SendData("lost", QString()));
        QCOMPARE(recorder.Events, QStringList{"refused:lost"});
        QVERIFY(port.SendData(QByteArray(), QString()));
        SpinEvents(50);
        QVERIFY(!peer.hasPendingDatagrams());

        CLASS_UNIVERSALPORT_UDP other(true, "UDP", nullptr);
        PortRecorder otherRecorder(&other);
        other.SetConfiguration(Settings(QHostAddress::LocalHost, FreeUdpPort(), QHostAddress::LocalHost, 9,
                                        Settings::T_UDP_TRANSMISSION_MODE(7)));
        QVERIFY(!other.Open());
        QCOMPARE(int(other.GetMessageStatus()), 3);
        QCOMPARE(otherRecorder.Events, QStringList{"status:3"});
    }

    // The name given to the constructor selects the network interface. With an unknown one Open()
    // fails and reports status 3 without counting a connection first.
    void multicastOnNamedInterface()
    {
        const QHostAddress group("239.255.43.21");
        const quint16 localPort = FreeUdpPort();
        CLASS_UNIVERSALPORT_UDP port(true, "nosuchif0", nullptr);
        PortRecorder recorder(&port);
        // Bound to any address, because a socket bound to the loopback address would not receive
        // datagrams sent to the group. Group and local side share one port number.
        port.SetConfiguration(
            Settings(QHostAddress::AnyIPv4, localPort, group, localPort, Settings::UDP_TRANSMISSION_MODE_MULTICAST));
        QVERIFY(!port.Open());
        QCOMPARE(int(port.GetMessageStatus()), 3);
        QVERIFY2(recorder.Events == QStringList{"status:3"}, qPrintable(recorder.Events.join(", ")));
        QVERIFY(!port.SendData("x", QString())); // the socket was closed

        // On the loopback interface the group's datagrams come back to the port.
        const QNetworkInterface loopback = QNetworkInterface::interfaceFromName("lo");
        if (!loopback.isValid())
            QSKIP("no loopback interface named lo");
        port.SetInterfaceName("lo");
        recorder.Clear();
        if (!port.Open())
            QSKIP("joining a group on lo is not allowed here");
        QCOMPARE(recorder.Events, (QStringList{"count:1", "status:0"}));
        QUdpSocket sender;
        sender.bind(QHostAddress(QHostAddress::LocalHost), 0);
        // Works on a bound socket only, so it has to follow bind(). Without it the system's
        // routing would choose the outgoing interface, which need not be the loopback one.
        sender.setMulticastInterface(loopback);
        sender.writeDatagram("group", group, localPort);
        QTRY_COMPARE(recorder.Data, QList<QByteArray>{"group"});
        // The key follows the name set by SetInterfaceName(), no longer the one from the
        // constructor.
        QCOMPARE(recorder.Keys, QStringList{"lo"});
    }
};
DRX_TEST(TestUdpPort)

#include "tst_udp.moc"
