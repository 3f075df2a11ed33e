/*
 * Drives the encrypted TCP server port with real client sockets over loopback. Port and clients
 * share one thread, so nothing moves until a QTRY check, SpinEvents() or a blocking wait lets it.
 * Most tests open the port through OpenPort(), connect sockets made by Client() to the port number
 * it returns, and compare the recorder's events, data and keys with what the sockets did. The port
 * and its recorder are members dropped in cleanup(); the TLS client sockets belong to a local
 * owner object and go with it.
 */
#include "drxtest.h"

#include <QScopedPointer>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServerEncrypted.h"
#include "comdriver_test_util.h"
#include "tls_fixture.h"

namespace
{
typedef CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER_ENCRYPTED ServerSettings;

QString F(const QString &name)
{
    return TlsFixture::Instance().Path(name);
}

// The listening port is left at 0 so that the system picks a free one; tests learn the number from
// OpenPort(). Empty key or certificate names are passed on as empty, not turned into fixture
// paths.
ServerSettings Settings(const QString &key = "server.key", const QString &certificate = "server.pem",
                        QSslSocket::PeerVerifyMode mode = QSslSocket::VerifyNone, bool mustBeSame = false,
                        const QByteArray &pass = QByteArray(), unsigned char limit = 0)
{
    return ServerSettings(key.isEmpty() ? QString() : F(key), certificate.isEmpty() ? QString() : F(certificate),
                          F("ca.pem"), pass, mode, limit, QHostAddress::LocalHost, 0, false, true, false, mustBeSame);
}

// Takes the first certificate of the file, or a null one when the file is missing or holds none,
// since first() must not be called on an empty list.
QSslCertificate Certificate(const QString &name)
{
    const QList<QSslCertificate> list = QSslCertificate::fromPath(F(name));
    return list.isEmpty() ? QSslCertificate() : list.first();
}

// Client() pairs whatever chain it is given with this one key, so the leaf certificates used here
// have to be issued for it.
QSslKey ServerKey()
{
    QFile file(F("server.key"));
    file.open(QIODevice::ReadOnly);
    return QSslKey(&file, QSsl::Rsa);
}

// A TLS client socket, optionally with a certificate chain of its own. One
// that trusts the test authority completes its chain up to it when sending;
// one that trusts nothing sends its chain as given and verifies nothing.
QSslSocket *Client(quint16 port, QObject *parent, const QList<QSslCertificate> &chain = {}, bool trust = true)
{
    QSslSocket *socket = new QSslSocket(parent);
    QSslConfiguration configuration = socket->sslConfiguration();
    if (trust)
        configuration.setCaCertificates({Certificate("ca.pem")});
    else
    {
        configuration.setCaCertificates({});
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    }
    if (!chain.isEmpty())
    {
        // The leaf must come first in the chain, followed by its issuers, and the private key has
        // to belong to that leaf.
        configuration.setLocalCertificateChain(chain);
        configuration.setPrivateKey(ServerKey());
    }
    // sslConfiguration() returned a copy, so the changes count only once they are set back, and
    // that has to happen before the handshake starts.
    socket->setSslConfiguration(configuration);
    // Returns at once, with the handshake still to come. A trusting client also checks the
    // server's certificate against this address, so server.pem has to be valid for 127.0.0.1.
    socket->connectToHostEncrypted("127.0.0.1", port);
    return socket;
}
}

class TestTlsServerPort : public QObject
{
    Q_OBJECT
private:
    QScopedPointer<CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED> Port;
    QScopedPointer<PortRecorder> Recorder;

    // Returns the listening port, or 0 when Open() fails. The recorder is attached before Open()
    // so that opening events are caught. With signalMode false, received data is queued in the
    // port instead of signalled.
    quint16 OpenPort(const ServerSettings &settings, bool signalMode = true)
    {
        Port.reset(new CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED(signalMode, "TLS_SERVER", nullptr));
        Recorder.reset(new PortRecorder(Port.data()));
        Port->SetConfiguration(settings);
        return Port->Open() ? Port->GetListeningPort() : 0;
    }

private slots:
    void initTestCase() { TLS_FIXTURE_OR_SKIP(); }

    void cleanup()
    {
        Recorder.reset();
        Port.reset();
        SpinEvents(20);
    }

    void openWithoutSettingsFails()
    {
        CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED port(true, "TLS_SERVER", nullptr);
        PortRecorder recorder(&port);
        // Filled with values that differ from the defaults checked below, so a GetConfiguration()
        // that left one of those fields untouched would be noticed.
        ServerSettings settings(F("x"), F("y"), F("z"), "p", QSslSocket::VerifyPeer, 3);
        port.GetConfiguration(&settings);
        QCOMPARE(settings.GetPrivateKeyPath(), QString());
        QCOMPARE(settings.GetPassPhrase(), QByteArray());
        QCOMPARE(settings.GetPeerVerifyMode(), QSslSocket::VerifyNone);
        QCOMPARE(int(settings.GetMaxConnectedClient()), 0);
        QCOMPARE(settings.GetServerAddress(), QHostAddress(QHostAddress::LocalHost));
        QVERIFY(!settings.GetCaCertificateMustBeTheSame());
        QVERIFY(!port.Open());
        QCOMPARE(int(port.GetMessageStatus()), 1);
        QCOMPARE(recorder.Events, QStringList());
        QVERIFY(!port.GetListeningPort());
    }

    void keyAndCertificateLoading_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QByteArray>("pass");
        QTest::addColumn<bool>("opens");
        QTest::newRow("rsa pem") << "server.key"
                                 << "server.pem" << QByteArray() << true;
        QTest::newRow("protected, right pass") << "protected.key"
                                               << "protected.pem" << TlsFixture::PassPhrase() << true;
        QTest::newRow("protected, wrong pass") << "protected.key"
                                               << "protected.pem" << QByteArray("nope") << false;
        QTest::newRow("protected, no pass") << "protected.key"
                                            << "protected.pem" << QByteArray() << false;
        QTest::newRow("ec key") << "ec.key"
                                << "server.pem" << QByteArray() << false;
        QTest::newRow("der key") << "server.der"
                                 << "server.pem" << QByteArray() << false;
        QTest::newRow("missing key") << "none.key"
                                     << "server.pem" << QByteArray() << false;
        QTest::newRow("missing certificate") << "server.key"
                                             << "none.pem" << QByteArray() << false;
        QTest::newRow("empty certificate") << "server.key"
                                           << "empty.pem" << QByteArray() << false;
    }
    void keyAndCertificateLoading()
    {
        QFETCH(QString, key);
        QFETCH(QString, certificate);
        QFETCH(QByteArray, pass);
        QFETCH(bool, opens);
        const quint16 port = OpenPort(Settings(key, certificate, QSslSocket::VerifyNone, false, pass));
        QCOMPARE(port != 0, opens);
        // A key or certificate that cannot be used fails silently: no event at all, not even an
        // error status. Success gives exactly one event.
        QCOMPARE(Recorder->Events, opens ? QStringList{"status:0"} : QStringList());
        if (!opens)
            return;
        QObject owner;
        QSslSocket *client = Client(port, &owner);
        // Opening shows that the files could be read; a finished handshake also shows that key and
        // certificate belong together.
        QTRY_VERIFY(client->isEncrypted());
    }

    // With no client certificate demanded, the server does without its CA file. The client port is
    // stricter: its "missing ca" row in tst_tls_client.cpp does not open.
    void missingCaFileStillOpens()
    {
        ServerSettings settings = Settings();
        settings.SetCaCertificatePath(F("none.pem"));
        QVERIFY(OpenPort(settings) != 0);
    }

    void onlyLoopback()
    {
        ServerSettings settings = Settings();
        settings.SetServerAddress(QHostAddress::AnyIPv4);
        QCOMPARE(OpenPort(settings), quint16(0));
    }

    void exchangeAndDisconnect()
    {
        const quint16 port = OpenPort(Settings());
        QVERIFY(port != 0);
        QObject owner;
        QSslSocket *client = Client(port, &owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
        QTRY_VERIFY(client->isEncrypted());
        const QString key = client->localAddress().toString() + "_" + QString::number(client->localPort());

        client->write("secret hello");
        QTRY_COMPARE(Recorder->AllData(), QByteArray("secret hello"));
        QCOMPARE(Recorder->Keys.first(), key);
        Port->EnableTxSpy();
        Recorder->Clear();
        QVERIFY(Port->SendData("to you", key));
        // Compared without waiting, so the spy event has to be emitted inside SendData(), before
        // it returns.
        QCOMPARE(Recorder->Events, QStringList{"spy:to you"});
        QTRY_COMPARE(client->bytesAvailable(), qint64(6));
        QCOMPARE(client->readAll(), QByteArray("to you"));
        QVERIFY(Port->SendData("to all", QString()));
        QTRY_COMPARE(client->bytesAvailable(), qint64(6));
        client->readAll();
        Recorder->Clear();
        // No client has this key, so the block is refused and reported as such, and it is not
        // passed to the client that is connected.
        QVERIFY(!Port->SendData("x", "127.0.0.1_1"));
        QCOMPARE(Recorder->Events, QStringList{"refused:x"});

        QSignalSpy gone(Port.data(), &CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::SIGNAL_DisconnectClient);
        client->disconnectFromHost();
        QTRY_COMPARE(gone.count(), 1);
        QCOMPARE(gone.first().first().toString(), key);
        QCOMPARE(Port->GetConnectionCount(), DWord(0));
    }

    // A client counts from the moment its TCP connection is accepted. This plain socket never
    // starts TLS, yet it raises the count to 1 and lowers it again when it leaves.
    void countedBeforeHandshake()
    {
        const quint16 port = OpenPort(Settings());
        QTcpSocket plain;
        plain.connectToHost(QHostAddress::LocalHost, port);
        // This can succeed although the port has not served an event yet, because the system
        // completes connections to a listening socket by itself.
        QVERIFY(plain.waitForConnected(2000));
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
        QCOMPARE(Recorder->Events, (QStringList{"status:0", "count:1"}));
        plain.disconnectFromHost();
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(0));
    }

    void missingClientCertificateEndsHandshake()
    {
        const quint16 port = OpenPort(Settings("server.key", "server.pem", QSslSocket::VerifyPeer));
        QSignalSpy gone(Port.data(), &CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::SIGNAL_DisconnectClient);
        QObject owner;
        QSslSocket *client = Client(port, &owner);
        // Written before the handshake is done, so the socket holds the text back until the link
        // is encrypted. Empty Data below shows that it did not get through.
        client->write("never delivered");
        QTRY_COMPARE(gone.count(), 1);
        QCOMPARE(Port->GetConnectionCount(), DWord(0));
        QVERIFY(Recorder->Errors.isEmpty());
        QVERIFY(Recorder->Data.isEmpty());

        // With its certificate the same client is served.
        QSslSocket *good = Client(port, &owner, {Certificate("client.pem")});
        QTRY_VERIFY(good->isEncrypted());
        good->write("delivered");
        QTRY_COMPARE(Recorder->AllData(), QByteArray("delivered"));
    }

    // The client's chain must end with the first authority of the CA file.
    void caCertificateMustBeTheSame_data()
    {
        QTest::addColumn<bool>("mustBeSame");
        QTest::addColumn<QStringList>("chain");
        QTest::addColumn<bool>("trust");
        QTest::addColumn<bool>("served");
        // The last certificate the server receives decides. {client.pem, ca.pem} ends with the
        // authority and passes; client.pem alone, sent by a client that trusts nothing, ends with
        // the leaf and fails. A client that trusts ca.pem appends it by itself, so the same single
        // name passes. The final row sends the foreign chain with the option off, which shows that
        // the refusal comes from this option.
        QTest::newRow("chain up to our authority") << true << QStringList{"client.pem", "ca.pem"} << false << true;
        QTest::newRow("chain completed by the client") << true << QStringList{"client.pem"} << true << true;
        QTest::newRow("leaf only") << true << QStringList{"client.pem"} << false << false;
        QTest::newRow("other authority") << true << QStringList{"other-client.pem", "other-ca.pem"} << false << false;
        QTest::newRow("no certificate") << true << QStringList{} << true << false;
        QTest::newRow("option off, other authority")
            << false << QStringList{"other-client.pem", "other-ca.pem"} << false << true;
    }
    void caCertificateMustBeTheSame()
    {
        QFETCH(bool, mustBeSame);
        QFETCH(QStringList, chain);
        QFETCH(bool, trust);
        QFETCH(bool, served);
        // The peer is asked for a certificate but not verified by the handshake itself.
        const quint16 port = OpenPort(Settings("server.key", "server.pem", QSslSocket::QueryPeer, mustBeSame));
        QSignalSpy gone(Port.data(), &CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::SIGNAL_DisconnectClient);
        QList<QSslCertificate> certificates;
        for (const QString &name : chain)
            certificates.append(Certificate(name));
        QObject owner;
        QSslSocket *client = Client(port, &owner, certificates, trust);
        // Sends as soon as the client's side is encrypted, which can be before the server has
        // judged the chain. In the refused rows this payload must not reach the recorder.
        connect(client, &QSslSocket::encrypted, client, [client] { client->write("payload"); });
        if (served)
        {
            QTRY_COMPARE(Recorder->AllData(), QByteArray("payload"));
            QCOMPARE(Port->GetConnectionCount(), DWord(1));
            SpinEvents(50);
            QCOMPARE(gone.count(), 0);
        }
        else
        {
            QTRY_COMPARE(gone.count(), 1);
            QTRY_COMPARE(client->state(), QAbstractSocket::UnconnectedState);
            // Leaves time for a second disconnect notice, so that the count of 1 is checked after
            // things have settled.
            SpinEvents(50);
            QCOMPARE(gone.count(), 1); // counted off once only
            QCOMPARE(Port->GetConnectionCount(), DWord(0));
            QVERIFY(Recorder->Data.isEmpty());
            QCOMPARE(Recorder->Events.count("count:0"), 1);
        }
    }

    void queuedModeTwoClients()
    {
        const quint16 port = OpenPort(Settings(), false);
        QObject owner;
        QSslSocket *first = Client(port, &owner);
        // The first client is fully connected before the second is created, which fixes their
        // order. The empty key used further down then reads the first client's queue.
        QTRY_VERIFY(first->isEncrypted());
        QSslSocket *second = Client(port, &owner);
        QTRY_VERIFY(second->isEncrypted());
        const QString secondKey = second->localAddress().toString() + "_" + QString::number(second->localPort());
        first->write("one");
        second->write("two");
        QTRY_VERIFY(Port->HasDataAvailable(QString()) && Port->HasDataAvailable(secondKey));
        // A length of -1 takes everything queued for that key. The first client's data must
        // survive this, so the queues are kept apart by client.
        Port->ConsumeData(-1, secondKey);
        QVERIFY(!Port->HasDataAvailable(secondKey));
        QVERIFY(Port->HasDataAvailable(QString()));
        QByteArray out;
        Port->GetData(&out, -1, QString());
        QCOMPARE(out, QByteArray("one"));
        // GetData() left "one" in the queue, so taking one byte here leaves "ne" for the next
        // read.
        Port->ConsumeData(1, QString());
        out.clear();
        Port->GetData(&out, -1, QString());
        QCOMPARE(out, QByteArray("ne"));
        QVERIFY(Recorder->Data.isEmpty());
    }

    void acceptErrorReported()
    {
        CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED port(true, "TLS_SERVER", nullptr);
        PortRecorder recorder(&port);
        port.ReceivedErrorFromPort(QAbstractSocket::SocketResourceError);
        QCOMPARE(recorder.Events, (QStringList{"error:SocketResourceError", "status:3"}));
        recorder.Clear();
        // 40 is no member of the enum, so the error name comes out empty while the status still
        // goes to 3.
        port.ReceivedErrorFromPort(QAbstractSocket::SocketError(40));
        QCOMPARE(recorder.Events, (QStringList{"error:", "status:3"}));
        QCOMPARE(port.GetConnectionCount(), DWord(0));
    }

    void unknownSenderIgnored()
    {
        OpenPort(Settings());
        Recorder->Clear();
        // These slots normally run on a client socket's signal. Called directly there is no such
        // socket behind them, and they must return without an event or a change of count.
        Port->ReceiveDataFromPort();
        Port->DisconnectClient();
        Port->SocketEncrypted();
        QCOMPARE(Recorder->Events, QStringList());
    }
};
DRX_TEST(TestTlsServerPort)

#include "tst_tls_server.moc"
