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
    : CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT(serverAddress, serverPort), PrivateKeyPath(privateKeyPath),
      CertificatePath(certificatePath), CaCertificatePath(caCertificatePath), PassPhrase(passPhrase),
      PeerVerifyMode(peerVerifyMode), IgnoreSelfSignedError(ignoreSelfSignedError),
      IgnoreHostNameError(ignoreHostNameError)
{
}

CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED::~CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED() = default;

CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED(bool deliveryFlag,
                                                                                   const QString &interfaceName,
                                                                                   QObject *parent)
    : CLASS_UNIVERSALPORT(deliveryFlag, interfaceName, parent), Socket(this), ClosingSocket(false)
{
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    connect(&Socket, &QSslSocket::connected, this, &CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::ConnectedToServer,
            Qt::DirectConnection);
    connect(&Socket, &QSslSocket::readyRead, this, &CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::ReceiveDataFromPort,
            Qt::DirectConnection);
    connect(&Socket, &QSslSocket::errorOccurred, this,
            &CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::ReceiveErrorFromPort, Qt::DirectConnection);
    // Direct: ignoring handshake errors only takes effect inside their report.
    connect(&Socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), this,
            &CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::ReceiveSslErrorFromPort, Qt::DirectConnection);
    connect(&Socket, &QSslSocket::disconnected, this,
            &CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::DisconnectFromServer, Qt::DirectConnection);
}

CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::~CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED()
{
    CloseSocket();
    SetClosedAndAnnounce();
}

void CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::GetConfiguration(
    CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED *out) const
{
    if (out != nullptr)
        *out = Settings;
}

void CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::SetConfiguration(
    const CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED &settings)
{
    Settings = settings;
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
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey, Settings.GetPassPhrase());
    if (key.isNull())
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "The provided key is not valid", TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    keyFile.close();
    Socket.setPrivateKey(key);
    Socket.setLocalCertificate(Settings.GetCertificatePath(), QSsl::Pem);

    const QList<QSslCertificate> authorities =
        QSslCertificate::fromPath(Settings.GetCaCertificatePath(), QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    if (authorities.isEmpty())
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Unable to open ca certificates", TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    QSslConfiguration configuration = Socket.sslConfiguration();
    configuration.addCaCertificates(authorities);
    configuration.setPeerVerifyMode(Settings.GetPeerVerifyMode());
    Socket.setSslConfiguration(configuration);
    // Errors allowed at an earlier handshake are not carried over to this one.
    Socket.ignoreSslErrors(QList<QSslError>());

    Socket.connectToHostEncrypted(Settings.GetServerAddress().toString(), Settings.GetServerPort(),
                                  QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    SetConnectionState(CONNECTION_STATE_CONNECTING);
    if (!Socket.waitForEncrypted(5000))
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Error when waiting for encryption: " + Socket.errorString(),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        // No late connection after a failure was reported: the handlers see the abort.
        if (Socket.state() != QAbstractSocket::UnconnectedState)
            Socket.abort();
        return false;
    }
    return true;
}

void CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::CloseSocket()
{
    ClosingSocket = true;
    Socket.close();
    ClosingSocket = false;
}

void CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::Close()
{
    CloseSocket();
    SetClosedAndAnnounce();
}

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
    if (codes.size() == 2 && ignoreSelfSigned && ignoreHostName)
        return codes.contains(selfSigned) && codes.contains(hostName);
    return false;
}

void CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::ReceiveSslErrorFromPort(const QList<QSslError> &sslErrors)
{
    if (SslErrorsAllowed(sslErrors, Settings.GetIgnoreSelfSignedError(), Settings.GetIgnoreHostNameError()))
    {
        // Only these very errors are ignored, nothing else the handshake may add.
        Socket.ignoreSslErrors(sslErrors);
        return;
    }
    SocketIsInError(sslErrors);
}

void CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::SocketIsInError(const QList<QSslError> &sslErrors)
{
    StoreConnectionState(CONNECTION_STATE_ERROR);
    for (const QSslError &error : sslErrors)
        emit SIGNAL_ErrorFromPort(error.errorString());
    emit SIGNAL_StatusChanged(CONNECTION_STATE_ERROR);
}

void CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::ConnectedToServer()
{
    StoreConnectionState(CONNECTION_STATE_OPEN);
    SetConnectionCount(1);
    emit SIGNAL_StatusChanged(CONNECTION_STATE_OPEN);
}

void CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::DisconnectFromServer()
{
    if (ClosingSocket)
        return;
    CloseSocket();
    SetClosedAndAnnounce();
}

void CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::ReceiveErrorFromPort(QAbstractSocket::SocketError code)
{
    StoreConnectionState(CONNECTION_STATE_ERROR);
    emit SIGNAL_ErrorFromPort(SocketErrorConversion.value(quint32(code)));
    emit SIGNAL_StatusChanged(CONNECTION_STATE_ERROR);
    emit SIGNAL_ConnectionLost();
}

void CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::ReceiveDataFromPort()
{
    if (Socket.bytesAvailable() <= 0)
        return;
    const QByteArray data = Socket.readAll();
    if (IsSignalMode())
        emit SIGNAL_NewDataAvailable(data, GetInterfaceName());
    else
        ReceiveQueue.append(data);
}

Bool CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::SendData(const QByteArray &dataToSend, const QString &portInfo)
{
    if (Socket.state() == QAbstractSocket::ConnectedState)
    {
        const qint64 written = Socket.write(dataToSend);
        const bool result = written == dataToSend.size();
        if (IsTxSpyEnabled())
            NotifyTxSpyData(dataToSend, result, int(written), portInfo);
        return result;
    }
    if (IsTxSpyEnabled())
        emit SIGNAL_TxSpyNewRefusedData(dataToSend, portInfo);
    QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Socket is not connected", TRACES_MESSAGE_TYPE_MESSAGE);
    return false;
}

Bool CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::HasDataAvailable(const QString &)
{
    return !IsSignalMode() && !ReceiveQueue.isEmpty();
}

void CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::GetData(QByteArray *out, int size, const QString &)
{
    QueueGetData(ReceiveQueue, out, size);
}

void CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED::ConsumeData(SDWord sizeToConsume, const QString &)
{
    if (!IsSignalMode())
        QueueConsumeData(ReceiveQueue, sizeToConsume);
}
