/*
 * Runs the TCP client port against a QTcpServer on the loopback in the same thread, and checks the
 * exact order of its events through connecting, exchange, loss and closing. Open only starts the
 * connection (status 2); WaitForConnected or the event loop completes it (status 0). A lost
 * connection ends in status 3 and "lost", while a requested close ends in status 1. A socket taken
 * from the server is held in a QScopedPointer declared after it, so it is deleted before the
 * server that is its parent.
 */
#include "drxtest.h"

#include <QScopedPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpClient.h"
#include "comdriver_test_util.h"

class TestTcpClientPort : public QObject
{
    Q_OBJECT
private slots:
    void socketErrorNames_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "ConnectionRefusedError";
        QTest::newRow("1") << 1 << "RemoteHostClosedError";
        QTest::newRow("4") << 4 << "SocketResourceError";
        QTest::newRow("13") << 13 << "SslHandshakeFailedError";
        QTest::newRow("22") << 22 << "TemporaryError";
        // The table is keyed by quint32, so -1 is looked up as 4294967295.
        QTest::newRow("-1") << -1 << "UnknownSocketError";
        // An unknown code gives an empty text, which also skips the comparison with Qt's names
        // below.
        QTest::newRow("23 absent") << 23 << "";
    }
    void socketErrorNames()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        // Codes 0 to 22 and -1 make 24.
        QCOMPARE(SocketErrorConversion.size(), 24);
        QCOMPARE(SocketErrorConversion.value(quint32(code)), text);
        // The names are those of the socket's own enumeration.
        if (!text.isEmpty())
        {
            const QMetaEnum names = QMetaEnum::fromType<QAbstractSocket::SocketError>();
            QCOMPARE(QString(names.valueToKey(code)), text);
        }
    }

    void connectExchangeAndReconnect()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        CLASS_UNIVERSALPORT_TCP_CLIENT port(true, "CLIENT", nullptr);
        PortRecorder recorder(&port);
        // Values unlike the defaults, so the checks below prove that GetConfiguration overwrote
        // them.
        CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT settings(QHostAddress("10.1.1.1"), 1);
        port.GetConfiguration(&settings);
        QCOMPARE(settings.GetServerAddress(), QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(int(settings.GetServerPort()), 0);
        port.SetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT(QHostAddress::LocalHost, server.serverPort()));

        QVERIFY(port.Open());
        QCOMPARE(recorder.Events, QStringList{"status:2"});
        // Refused and not kept for later: the server receives exactly the 11 bytes of "from
        // client" further down.
        QVERIFY(!port.SendData("too early", QString()));
        QVERIFY(port.WaitForConnected(3000));
        QCOMPARE(recorder.Events, (QStringList{"status:2", "count:1", "status:0"}));
        QCOMPARE(port.GetConnectionCount(), DWord(1));
        // The client can be connected before the server has taken the connection from the system,
        // so this needs the event loop.
        QTRY_VERIFY(server.hasPendingConnections());
        QScopedPointer<QTcpSocket> peer(server.nextPendingConnection());

        peer->write("from server");
        peer->flush();
        QTRY_COMPARE(recorder.AllData(), QByteArray("from server"));
        QCOMPARE(recorder.Keys.first(), QString("CLIENT"));
        QVERIFY(port.SendData("from client", "ignored key"));
        QTRY_COMPARE(peer->bytesAvailable(), qint64(11));
        QCOMPARE(peer->readAll(), QByteArray("from client"));

        // The server drops the connection: closed first, then the queued error.
        recorder.Clear();
        peer->disconnectFromHost();
        // "lost" comes last, so once it is there the whole sequence can be compared.
        QTRY_VERIFY(recorder.Events.contains("lost"));
        QCOMPARE(recorder.Events,
                 (QStringList{"count:0", "status:1", "error:RemoteHostClosedError", "status:3", "lost"}));
        QCOMPARE(port.GetConnectionCount(), DWord(0));
        QCOMPARE(int(port.GetMessageStatus()), 3);

        // No retry by itself; a new Open connects again.
        SpinEvents(50);
        QVERIFY(!server.hasPendingConnections());
        recorder.Clear();
        QVERIFY(port.Open());
        QVERIFY(port.WaitForConnected(3000));
        QCOMPARE(recorder.Events, (QStringList{"status:2", "count:1", "status:0"}));
        QTRY_VERIFY(server.hasPendingConnections());
        QScopedPointer<QTcpSocket> second(server.nextPendingConnection());
        QVERIFY(port.SendData("again", QString()));
        QTRY_COMPARE(second->bytesAvailable(), qint64(5));

        // Close: one closed report, no connection lost.
        recorder.Clear();
        port.Close();
        SpinEvents(50);
        // No error and no "lost" after a requested close, even after the event loop has run.
        QCOMPARE(recorder.Events, (QStringList{"count:0", "status:1"}));
        QTRY_COMPARE(second->state(), QAbstractSocket::UnconnectedState);
    }

    void refusedConnection()
    {
        CLASS_UNIVERSALPORT_TCP_CLIENT port(true, "CLIENT", nullptr);
        PortRecorder recorder(&port);
        // The probe has let the number go and nothing listens there, so the system refuses the
        // connection.
        port.SetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT(QHostAddress::LocalHost, FreeTcpPort()));
        QVERIFY(port.Open());
        QTRY_VERIFY(recorder.Events.contains("lost"));
        // No count event, because the connection was never counted; the ending is the same as for
        // a dropped one.
        QCOMPARE(recorder.Events, (QStringList{"status:2", "error:ConnectionRefusedError", "status:3", "lost"}));
        QCOMPARE(port.GetConnectionCount(), DWord(0));
    }

    void txSpyOnSend()
    {
        CLASS_UNIVERSALPORT_TCP_CLIENT port(true, "CLIENT", nullptr);
        PortRecorder recorder(&port);
        port.EnableTxSpy();
        QVERIFY(!port.SendData("closed", "k"));
        QCOMPARE(recorder.Events, QStringList{"refused:closed"});
        port.DisableTxSpy();
        recorder.Clear();
        // Sending still fails with the spy off; only the report is gone.
        QVERIFY(!port.SendData("closed", "k"));
        QCOMPARE(recorder.Events, QStringList());
    }

    void queuedModeAndAbort()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        CLASS_UNIVERSALPORT_TCP_CLIENT port(false, "CLIENT", nullptr);
        PortRecorder recorder(&port);
        port.SetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT(QHostAddress::LocalHost, server.serverPort()));
        QVERIFY(port.Open());
        QVERIFY(port.WaitForConnected(3000));
        QTRY_VERIFY(server.hasPendingConnections());
        QScopedPointer<QTcpSocket> peer(server.nextPendingConnection());
        peer->write("abc");
        peer->flush();
        QTRY_VERIFY(port.HasDataAvailable(QString()));
        // Queued mode emits no data signal, so the bytes have to be fetched.
        QVERIFY(recorder.Data.isEmpty());
        QByteArray out;
        port.GetData(&out, -1, QString());
        QCOMPARE(out, QByteArray("abc"));
        // Close keeps what was queued.
        recorder.Clear();
        port.Abort();
        // Abort reports the same two events as Close.
        QCOMPARE(recorder.Events, (QStringList{"count:0", "status:1"}));
        QVERIFY(port.HasDataAvailable(QString()));
        // -1 removes everything, as it reads everything in GetData.
        port.ConsumeData(-1, QString());
        QVERIFY(!port.HasDataAvailable(QString()));
    }
};
DRX_TEST(TestTcpClientPort)

#include "tst_tcp_client.moc"
