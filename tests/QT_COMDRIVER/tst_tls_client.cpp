/*
 * Runs the encrypted TCP client port against a real encrypted server port over loopback, and
 * checks its rule for tolerated certificate errors on its own. Opening the client blocks until the
 * handshake ends, so the client gets a second thread while the server answers from the test's
 * thread. A connection test opens the server, puts its listening port into the client settings,
 * opens the client through the thread wrapper and compares what the recorders on the two ports
 * have noted. The client wrapper is a local of each test; the server is a member and is torn down
 * in cleanup().
 */
#include "drxtest.h"

#include <QScopedPointer>
#include <QSslCertificate>
#include <QThread>
#include <atomic>
#include <functional>

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpClientEncrypted.h"
#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServerEncrypted.h"
#include "comdriver_test_util.h"
#include "tls_fixture.h"

namespace
{
typedef CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED ClientSettings;
typedef CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED ClientPort;

QString F(const QString &name)
{
    return TlsFixture::Instance().Path(name);
}

// The client port blocks its thread while it waits for the handshake, so it
// lives in a thread of its own while the server runs in the test's thread.
class ClientInThread
{
public:
    // The port is built without a parent because moveToThread() refuses an object that has one.
    // Once moved, work on it has to be handed to the other thread, as Run() and Send() do.
    ClientInThread()
    {
        Thread.start();
        Port = new ClientPort(true, "TLS_CLIENT", nullptr);
        Port->moveToThread(&Thread);
        Recorder.reset(new PortRecorder(Port));
    }
    // The port is deleted by its own thread while that thread's event loop still runs; after
    // quit() the blocking call would wait for ever. Recorder is a member, so it is destroyed after
    // this body and outlives the port it was built on.
    ~ClientInThread()
    {
        ClientPort *port = Port;
        QMetaObject::invokeMethod(
            port, [port] { delete port; }, Qt::BlockingQueuedConnection);
        Thread.quit();
        Thread.wait();
    }

    // Runs f in the port's thread while this thread keeps serving events.
    bool Run(const std::function<void()> &f)
    {
        // Set by the port's thread and polled by this one, hence atomic. It is stored after f()
        // returns, so what f() wrote is visible once true is seen.
        std::atomic<bool> done(false);
        QMetaObject::invokeMethod(
            Port,
            [&] {
                f();
                done = true;
            },
            Qt::QueuedConnection);
        QElapsedTimer timer;
        timer.start();
        // The server's sockets live in this thread, so without these short event rounds the
        // handshake that f() waits for would go unanswered. After 30 seconds the wait gives up and
        // the result is false.
        while (!done && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done;
    }

    // A false return means that Open() itself failed. A job that does not finish in time aborts
    // the whole run instead, so the two cannot be confused.
    bool Open(const ClientSettings &settings)
    {
        bool result = false;
        if (!Run([&] {
                Port->SetConfiguration(settings);
                result = Port->Open();
            }))
            qFatal("client thread stuck");
        return result;
    }

    // The call goes by name through the meta-object, so SendData must be invokable with one
    // QByteArray and return a type spelled Bool. This thread sleeps until it returns, so the
    // server reads the data when the test next serves events.
    bool Send(const QByteArray &data)
    {
        Bool sent = false;
        QMetaObject::invokeMethod(Port, "SendData", Qt::BlockingQueuedConnection, Q_RETURN_ARG(Bool, sent),
                                  Q_ARG(QByteArray, data));
        return sent;
    }

    int State()
    {
        int state = -1;
        Run([&] { state = int(Port->GetMessageStatus()); });
        return state;
    }

    QThread Thread;
    ClientPort *Port;
    QScopedPointer<PortRecorder> Recorder;
};

ClientSettings Settings(quint16 port, bool ignoreSelfSigned = false, bool ignoreHostName = false,
                        const QString &key = "server.key", const QString &certificate = "client.pem",
                        const QString &ca = "ca.pem", const QByteArray &pass = QByteArray())
{
    // An empty key name is passed on as empty. Through F() it would become a fixture path, and the
    // "empty key path" row would no longer test an empty path.
    return ClientSettings(key.isEmpty() ? QString() : F(key), F(certificate), F(ca), pass, QSslSocket::VerifyPeer,
                          QHostAddress::LocalHost, port, ignoreSelfSigned, ignoreHostName);
}
}

class TestTlsClientPort : public QObject
{
    Q_OBJECT
private:
    QScopedPointer<CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED> Server;
    QScopedPointer<PortRecorder> ServerRecorder;

    // Returns the listening port, or 0 when the server did not open. The recorder is attached
    // before Open() so that opening events are caught. The default mode asks the client for no
    // certificate.
    quint16 OpenServer(const QString &certificate, QSslSocket::PeerVerifyMode mode = QSslSocket::VerifyNone)
    {
        Server.reset(new CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED(true, "TLS_SERVER", nullptr));
        ServerRecorder.reset(new PortRecorder(Server.data()));
        Server->SetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER_ENCRYPTED(F("server.key"), F(certificate),
                                                                                   F("ca.pem"), QByteArray(), mode));
        return Server->Open() ? Server->GetListeningPort() : 0;
    }

private slots:
    void initTestCase() { TLS_FIXTURE_OR_SKIP(); }

    void cleanup()
    {
        ServerRecorder.reset();
        Server.reset();
        SpinEvents(20);
    }

    // Each option covers one error code, and the rows fix how they combine. With both on, {ss, hn}
    // passes in either order but {ss, ss} does not; judging each code by itself would let that
    // pair through, so the list counts as a whole. One code outside the two, such as ex, spoils
    // the list.
    void errorPolicy_data()
    {
        QTest::addColumn<bool>("selfSigned");
        QTest::addColumn<bool>("hostName");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<bool>("ignored");
        const int ss = int(QSslError::SelfSignedCertificate);
        const int hn = int(QSslError::HostNameMismatch);
        const int ex = int(QSslError::CertificateExpired);
        QTest::newRow("off off, self-signed") << false << false << QList<int>{ss} << false;
        QTest::newRow("on off, self-signed") << true << false << QList<int>{ss} << true;
        QTest::newRow("on off, host name") << true << false << QList<int>{hn} << false;
        QTest::newRow("on off, both") << true << false << QList<int>{ss, hn} << false;
        QTest::newRow("off on, host name") << false << true << QList<int>{hn} << true;
        QTest::newRow("off on, self-signed") << false << true << QList<int>{ss} << false;
        QTest::newRow("on on, self-signed") << true << true << QList<int>{ss} << true;
        QTest::newRow("on on, host name") << true << true << QList<int>{hn} << true;
        QTest::newRow("on on, both") << true << true << QList<int>{ss, hn} << true;
        QTest::newRow("on on, both reversed") << true << true << QList<int>{hn, ss} << true;
        QTest::newRow("on on, self-signed twice") << true << true << QList<int>{ss, ss} << false;
        QTest::newRow("on on, with expired") << true << true << QList<int>{ss, ex} << false;
        QTest::newRow("on on, three") << true << true << QList<int>{ss, hn, ex} << false;
        QTest::newRow("on on, other") << true << true << QList<int>{ex} << false;
    }
    void errorPolicy()
    {
        QFETCH(bool, selfSigned);
        QFETCH(bool, hostName);
        QFETCH(QList<int>, codes);
        QFETCH(bool, ignored);
        QList<QSslError> errors;
        for (int code : codes)
            errors.append(QSslError(QSslError::SslError(code)));
        QCOMPARE(ClientPort::SslErrorsAllowed(errors, selfSigned, hostName), ignored);
    }

    void connectAndExchange()
    {
        const quint16 port = OpenServer("server.pem");
        QVERIFY(port != 0);
        ClientInThread client;
        QVERIFY(client.Open(Settings(port)));
        QCOMPARE(client.State(), 0);
        // The whole list is compared, so an extra, missing or swapped event fails the test.
        QTRY_COMPARE(client.Recorder->Events, (QStringList{"status:2", "count:1", "status:0"}));
        QVERIFY(client.Send("over tls"));
        QTRY_COMPARE(ServerRecorder->AllData(), QByteArray("over tls"));
        QVERIFY(Server->SendData("back", QString()));
        QTRY_COMPARE(client.Recorder->AllData(), QByteArray("back"));
        QCOMPARE(client.Recorder->Keys.first(), QString("TLS_CLIENT"));

        // The server goes: closed, then the socket error and the loss.
        client.Recorder->Clear();
        Server->Close();
        // Both events are awaited because they need not arrive in the same event round. The error
        // below is checked without waiting, so it must be on record by then.
        QTRY_VERIFY(client.Recorder->Events.contains("lost") && client.Recorder->Events.contains("count:0"));
        QVERIFY(client.Recorder->Events.contains("error:RemoteHostClosedError"));
        // A send on the lost connection is refused, not kept for later: after the reconnect the
        // server receives "again" and no "nobody".
        QVERIFY(!client.Send("nobody"));

        // Open again once the server is back.
        QVERIFY(Server->Open());
        ClientSettings again = Settings(Server->GetListeningPort());
        QVERIFY(client.Open(again));
        QVERIFY(client.Send("again"));
        // The server's recorder was not cleared in between, so its total is "over tls" from the
        // first connection plus "again" from the second.
        QTRY_COMPARE(ServerRecorder->AllData(), QByteArray("over tlsagain"));
    }

    void clientCertificateShown()
    {
        // The server demands and verifies a certificate: the client's is taken.
        const quint16 port = OpenServer("server.pem", QSslSocket::VerifyPeer);
        ClientInThread client;
        QVERIFY(client.Open(Settings(port)));
        // Open() alone would prove little: under TLS 1.3 a client can finish its side of the
        // handshake before the server has judged the certificate. Data arriving at the server
        // shows it was accepted.
        QVERIFY(client.Send("ok"));
        QTRY_COMPARE(ServerRecorder->AllData(), QByteArray("ok"));
    }

    // The rule of errorPolicy with real handshakes. For example, selfsigned-wrongname.pem raises
    // both tolerable errors, so it opens with both options on and is refused with one.
    // expired-selfsigned.pem adds an error that neither option covers.
    void handshakeErrors_data()
    {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<bool>("selfSigned");
        QTest::addColumn<bool>("hostName");
        QTest::addColumn<bool>("opens");
        QTest::newRow("self-signed, refused") << "selfsigned.pem" << false << false << false;
        QTest::newRow("self-signed, allowed") << "selfsigned.pem" << true << false << true;
        QTest::newRow("self-signed, only host name allowed") << "selfsigned.pem" << false << true << false;
        QTest::newRow("wrong name, refused") << "wrongname.pem" << false << false << false;
        QTest::newRow("wrong name, allowed") << "wrongname.pem" << false << true << true;
        QTest::newRow("wrong name, only self-signed allowed") << "wrongname.pem" << true << false << false;
        QTest::newRow("both, both allowed") << "selfsigned-wrongname.pem" << true << true << true;
        QTest::newRow("both, only self-signed allowed") << "selfsigned-wrongname.pem" << true << false << false;
        QTest::newRow("expired self-signed, both allowed") << "expired-selfsigned.pem" << true << true << false;
    }
    void handshakeErrors()
    {
        QFETCH(QString, certificate);
        QFETCH(bool, selfSigned);
        QFETCH(bool, hostName);
        QFETCH(bool, opens);
        const quint16 port = OpenServer(certificate);
        QVERIFY(port != 0);
        ClientInThread client;
        QCOMPARE(client.Open(Settings(port, selfSigned, hostName)), opens);
        if (opens)
        {
            QVERIFY(client.Send("fine"));
            QTRY_COMPARE(ServerRecorder->AllData(), QByteArray("fine"));
            return;
        }
        // Each refused error is named before the handshake failure ends the connection.
        QTRY_VERIFY(client.Recorder->Events.contains("lost"));
        const QStringList events = client.Recorder->Events;
        const int handshake = events.indexOf("error:SslHandshakeFailedError");
        // indexOf() gives -1 for a missing event, and 0 would leave nothing before it, so this
        // check also guards the at(handshake - 1) below.
        QVERIFY(handshake > 0);
        QCOMPARE(events.at(handshake - 1), QString("status:3"));
        // Errors holds bare names, without the "error:" prefix. With {A, SslHandshakeFailedError}
        // the index is 1 and mid(0, 1) yields {A}, the errors named ahead of the handshake
        // failure.
        const QStringList named =
            client.Recorder->Errors.mid(0, client.Recorder->Errors.indexOf("SslHandshakeFailedError"));
        QVERIFY(!named.isEmpty());
        if (certificate == "expired-selfsigned.pem")
            QVERIFY(named.size() >= 2);
        QVERIFY(ServerRecorder->Data.isEmpty());
    }

    // Both opens use the same port object. If the first left its tolerated errors behind, the
    // second would succeed without the option.
    void allowedErrorsNotCarriedOver()
    {
        const quint16 port = OpenServer("selfsigned.pem");
        ClientInThread client;
        QVERIFY(client.Open(Settings(port, true, false)));
        client.Run([&] { client.Port->Close(); });
        // Same server, same certificate, the option now off: refused again.
        QVERIFY(!client.Open(Settings(port, false, false)));
    }

    // An unusable key or CA file makes Open() fail before a connection is tried, which
    // "connecting" = false records. A missing client certificate does not, and the server here
    // asks for none, so that row opens.
    void openFailures_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QString>("ca");
        QTest::addColumn<QByteArray>("pass");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("connecting");
        QTest::newRow("empty key path") << ""
                                        << "client.pem"
                                        << "ca.pem" << QByteArray() << false << false;
        QTest::newRow("missing key") << "none.key"
                                     << "client.pem"
                                     << "ca.pem" << QByteArray() << false << false;
        QTest::newRow("ec key") << "ec.key"
                                << "client.pem"
                                << "ca.pem" << QByteArray() << false << false;
        QTest::newRow("protected, wrong pass") << "protected.key"
                                               << "client.pem"
                                               << "ca.pem" << QByteArray("x") << false << false;
        QTest::newRow("protected, no pass") << "protected.key"
                                            << "client.pem"
                                            << "ca.pem" << QByteArray() << false << false;
        QTest::newRow("missing ca") << "server.key"
                                    << "client.pem"
                                    << "none.pem" << QByteArray() << false << false;
        QTest::newRow("empty ca") << "server.key"
                                  << "client.pem"
                                  << "empty.pem" << QByteArray() << false << false;
        QTest::newRow("missing certificate") << "server.key"
                                             << "none.pem"
                                             << "ca.pem" << QByteArray() << true << true;
        QTest::newRow("protected, right pass") << "protected.key"
                                               << "protected.pem"
                                               << "ca.pem" << TlsFixture::PassPhrase() << true << true;
    }
    void openFailures()
    {
        QFETCH(QString, key);
        QFETCH(QString, certificate);
        QFETCH(QString, ca);
        QFETCH(QByteArray, pass);
        QFETCH(bool, opens);
        QFETCH(bool, connecting);
        const quint16 port = OpenServer("server.pem");
        ClientInThread client;
        QCOMPARE(client.Open(Settings(port, false, false, key, certificate, ca, pass)), opens);
        // Gives a stray connection or event time to show up before the checks below say there was
        // none.
        SpinEvents(20);
        if (!connecting)
        {
            QCOMPARE(client.State(), 1);
            QCOMPARE(client.Recorder->Events, QStringList());
            QCOMPARE(Server->GetConnectionCount(), DWord(0));
        }
    }

    void refusedConnection()
    {
        ClientInThread client;
        QVERIFY(!client.Open(Settings(FreeTcpPort())));
        QTRY_VERIFY(client.Recorder->Events.contains("lost"));
        // No "count" event appears because no connection came about. The error precedes status 3
        // here, whereas a failed handshake reports status 3 first.
        QCOMPARE(client.Recorder->Events,
                 (QStringList{"status:2", "error:ConnectionRefusedError", "status:3", "lost"}));
    }
};
DRX_TEST(TestTlsClientPort)

#include "tst_tls_client.moc"
