/*
 * Opens an outgoing TLS connection from stored settings and decides which certificate errors its
 * handshake may pass over. SetConfiguration has to come before Open, which loads the key, the
 * certificate and the authorities into the socket, then connects and blocks until the link is
 * encrypted or the attempt fails. Handshake errors are reported during that wait:
 * ReceiveSslErrorFromPort either lets them through or turns them into an error state and signals.
 * Sending, receiving and closing are inherited from the plain TCP client port.
 */
#include "COMDRIVER_ClassUniversalPortTcpClientEncrypted.h"

#include <QFile>
#include <QMetaType>
#include <QSslConfiguration>
#include <QSslKey>

#include "QT_TRACES/TRACES_Interface.h"

static const char *const SOURCE_PATH = "MODULES/QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpClientEncrypted";

CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED::CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED(
    const QString &privateKeyPath, const QString &certificatePath, const QString &caCertificatePath,
    const QByteArray &passPhrase, QSslSocket::PeerVerifyMode peerVerifyMode, const QHostAddress &serverAddress,
    quint16 serverPort, bool ignoreSelfSignedError, bool ignoreHostNameError)
    : CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT(serverAddress, serverPort),
      CLASS_UNIVERSALPORT_TLS_SETTINGS(privateKeyPath, certificatePath, caCertificatePath, passPhrase, peerVerifyMode),
      IgnoreSelfSignedError(ignoreSelfSignedError), IgnoreHostNameError(ignoreHostNameError)
{
}

CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED::~CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED() = default;

// Direct errors: ignoring handshake errors only takes effect inside their report.
CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED(bool deliveryFlag,
                                                                                   const QString &interfaceName,
                                                                                   QObject *parent)
    : CLASS_UNIVERSALPORT_TCP_CLIENT(deliveryFlag, interfaceName, parent, new QSslSocket, SOURCE_PATH,
                                     Qt::DirectConnection)
{
    // Tls() can cast the inherited socket because the constructor hands the base a QSslSocket.
    // With a direct connection the handler runs inside waitForEncrypted, on the stack of Open.
    connect(Tls(), QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), this,
            &CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::ReceiveSslErrorFromPort, Qt::DirectConnection);
}

CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::~CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED() = default;

void CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::GetConfiguration(
    CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED *out) const
{
    if (out != nullptr)
        *out = Settings;
}

bool CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::SetConfiguration(
    const CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED &settings)
{
    // This copy is separate from the private one of the base class. Open takes the address and
    // port from here as well as the TLS values, so both copies must be given the same settings.
    Settings = settings;
    return CLASS_UNIVERSALPORT_TCP_CLIENT::SetConfiguration(settings);
}

Bool CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::Open()
{
    QFile keyFile(Settings.GetPrivateKeyPath());
    if (Settings.GetPrivateKeyPath().isEmpty() || !keyFile.open(QIODevice::ReadOnly))
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Unable to load client private key",
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    // Only an RSA key in PEM form is accepted. Another algorithm or format, or a wrong pass
    // phrase, gives a null key.
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey, Settings.GetPassPhrase());
    if (key.isNull())
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "The provided key is not valid", TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    keyFile.close();
    Tls()->setPrivateKey(key);
    Tls()->setLocalCertificate(Settings.GetCertificatePath(), QSsl::Pem);

    // FixedString takes the path literally, so characters such as * or [ in it are not wildcards.
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(Settings.GetCaCertificatePath(), QSsl::Pem,
                                                                         QSslCertificate::PatternSyntax::FixedString);
    if (authorities.isEmpty())
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Unable to open ca certificates", TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    // The configuration is a copy that already holds the key and certificate set above. Taken
    // before them, it would put the old ones back when it is set on the socket.
    QSslConfiguration configuration = Tls()->sslConfiguration();
    configuration.addCaCertificates(authorities);
    configuration.setPeerVerifyMode(Settings.GetPeerVerifyMode());
    Tls()->setSslConfiguration(configuration);
    // Errors allowed at an earlier handshake are not carried over to this one.
    Tls()->ignoreSslErrors(QList<QSslError>());

    // The address text is also the name the peer's certificate is checked against, so a
    // certificate naming only a host gives a HostNameMismatch.
    Tls()->connectToHostEncrypted(Settings.GetServerAddress().toString(), Settings.GetServerPort(),
                                  QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    // Set before the wait: an error state stored by the handlers during the handshake must not be
    // overwritten by this one.
    SetConnectionState(CONNECTION_STATE_CONNECTING);
    // Blocks the calling thread for 5 seconds at most.
    if (!Tls()->waitForEncrypted(5000))
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Error when waiting for encryption: " + Tls()->errorString(),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        // No late connection after a failure was reported: the handlers see the abort.
        if (Tls()->state() != QAbstractSocket::UnconnectedState)
            Tls()->abort();
        return false;
    }
    return true;
}

// Each error must be covered by its own option, and an empty list is refused. With both options
// on, {SelfSigned, HostNameMismatch} passes in either order; with only ignoreSelfSigned, the same
// pair is refused.
bool CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::SslErrorsAllowed(const QList<QSslError> &sslErrors,
                                                                bool ignoreSelfSigned, bool ignoreHostName)
{
    QList<int> codes;
    for (const QSslError &error : sslErrors)
        codes.append(int(error.error()));
    const int selfSigned = int(QSslError::SelfSignedCertificate);
    const int hostName = int(QSslError::HostNameMismatch);
    if (codes.size() == 1)
        return (ignoreSelfSigned && codes.first() == selfSigned) || (ignoreHostName && codes.first() == hostName);
    // Both codes must be present, so the same code reported twice is refused, as are three errors
    // or more.
    if (codes.size() == 2 && ignoreSelfSigned && ignoreHostName)
        return codes.contains(selfSigned) && codes.contains(hostName);
    return false;
}

void CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::ReceiveSslErrorFromPort(const QList<QSslError> &sslErrors)
{
    if (SslErrorsAllowed(sslErrors, Settings.GetIgnoreSelfSignedError(), Settings.GetIgnoreHostNameError()))
    {
        // Only these very errors are ignored, nothing else the handshake may add.
        Tls()->ignoreSslErrors(sslErrors);
        return;
    }
    SocketIsInError(sslErrors);
}

void CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::SocketIsInError(const QList<QSslError> &sslErrors)
{
    // Stored before any signal goes out and announced last: two errors give two
    // SIGNAL_ErrorFromPort, then one SIGNAL_StatusChanged.
    StoreConnectionState(CONNECTION_STATE_ERROR);
    for (const QSslError &error : sslErrors)
        emit SIGNAL_ErrorFromPort(error.errorString());
    emit SIGNAL_StatusChanged(CONNECTION_STATE_ERROR);
}

#include "moc_COMDRIVER_ClassUniversalPortTcpClientEncrypted.cpp"
