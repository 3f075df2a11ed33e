/*
 * Builds an encrypted server binding and an encrypted client binding, hands each one a settings
 * struct and compares the text from GetPortSettings with a full expected string. The codec a
 * binding needs runs over an empty variable list, since no message is exchanged here. The server
 * test runs once per data row, with and without a pass phrase, while the client test also looks at
 * the timer of a newly built binding.
 */
#include "../VARS_IF/servers_fixture.h"
#include "drxtest.h"

#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortTcpClientEncrypted.h"
#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortTcpServerEncrypted.h"
#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice.h"

// Descriptions of the TLS bindings: settings shown, pass phrase never.
class TestTalTls : public QObject
{
    Q_OBJECT
    QList<CLASS_VARS *> Vars;

private slots:
    // An empty phrase must show as nothing and a set one as the mask, so the text tells whether a
    // phrase is configured without revealing it.
    void serverDescription_data()
    {
        QTest::addColumn<QByteArray>("phrase");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no pass phrase") << QByteArray() << "";
        QTest::newRow("pass phrase") << QByteArray("top-secret") << TAL_PASS_PHRASE_MASK;
    }
    void serverDescription()
    {
        QFETCH(QByteArray, phrase);
        QFETCH(QString, shown);
        CLASS_QVP_TRANSCODER_DEVICE Codec({&Vars}, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, false,
                                          true, false, false);
        CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER_ENCRYPTED Binding({"TLS_SERVER_TEST", {"EXTERN"}, nullptr}, &Codec,
                                                              nullptr);
        QCOMPARE(Binding.GetInterfaceTypeName(), QString("UP_TCP_SERVER_ENCRYPTED"));
        // Before any settings are given the description is empty, so this check has to come ahead
        // of SetPortSettings.
        QCOMPARE(Binding.GetPortSettings(), QString());
        _TAL_UP_TCP_SERVER_ENCRYPTED_SETTINGS S;
        S.MaxConnectedClient = 3;
        S.ServerAddress = QHostAddress(QHostAddress::LocalHost);
        S.ServerPort = 10600;
        S.KeepAlive = true;
        S.LowDelay = false;
        S.PrivateKeyPath = "k.pem";
        S.CertificatePath = "c.pem";
        S.CaCertificatePath = "ca.pem";
        S.PassPhrase = phrase;
        QVERIFY(Binding.SetPortSettings(S));
        QString const Text = Binding.GetPortSettings();
        // Comparing the whole text fixes labels, order and separators as well as values. The CA
        // verification was not set above, so the false shown for it is a default.
        QCOMPARE(Text, "Private Key Path: k.pem - Certificate Path: c.pem - CA Certificate Path: ca.pem - "
                       "Pass Phrase: " +
                           shown +
                           " - Max Clients: 3 - Server Address: 127.0.0.1 - Port Address: 10600 - Keep Alive: true - "
                           "Low Delay: false - Verify Ca Certificate: false");
        QVERIFY(!Text.contains("top-secret"));
        // Without key material the port does not open.
        QVERIFY(!Binding.Connect());
    }

    void clientDescription()
    {
        CLASS_QVP_TRANSCODER_DEVICE Codec({&Vars}, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, false,
                                          true, false, false);
        CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT_ENCRYPTED Binding({"TLS_CLIENT_TEST", {"EXTERN"}, nullptr}, &Codec,
                                                              nullptr);
        QCOMPARE(Binding.GetInterfaceTypeName(), QString("UP_TCP_CLIENT_ENCRYPTED"));
        // On a new binding the timer is prepared to fire once after 10000 ms, but it is not
        // running yet.
        QVERIFY(Binding.GetTimer()->isSingleShot());
        QCOMPARE(Binding.GetTimer()->interval(), 10000);
        QVERIFY(!Binding.GetTimer()->isActive());
        _TAL_UP_TCP_CLIENT_ENCRYPTED_SETTINGS S;
        S.ServerAddress = QHostAddress(QHostAddress::LocalHost);
        S.ServerPort = 10601;
        S.PrivateKeyPath = "k.pem";
        S.CertificatePath = "c.pem";
        S.CaCertificatePath = "ca.pem";
        S.PassPhrase = "top-secret";
        S.PeerVerifyMode = QSslSocket::VerifyPeer;
        // One ignore flag is set and the other left at its default, so the expected text would not
        // match if the two were swapped.
        S.IgnoreSelfSignedError = true;
        QVERIFY(Binding.SetPortSettings(S));
        // The verify mode is printed as the number of the Qt enumerator, hence the cast to int:
        // VerifyPeer gives 2.
        QCOMPARE(Binding.GetPortSettings(),
                 "Private Key Path: k.pem - Certificate Path: c.pem - CA Certificate Path: ca.pem - Pass Phrase: " +
                     TAL_PASS_PHRASE_MASK + " - Peer Verify Mode: " + QString::number(int(QSslSocket::VerifyPeer)) +
                     " - Client Address: 127.0.0.1 - Client Port: 10601 - Ignore Self Signed Error: true - "
                     "Ignore Host Name Error: false");
    }
};

DRX_TEST(TestTalTls)
#include "tst_tal_tls.moc"
