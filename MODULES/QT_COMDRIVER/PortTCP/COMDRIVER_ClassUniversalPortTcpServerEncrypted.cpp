#include "COMDRIVER_ClassUniversalPortTcpServerEncrypted.h"

#include <QFile>
#include <QMetaType>
#include <QSslConfiguration>

#include "QT_TRACES/TRACES_Interface.h"

static const char *const SOURCE_PATH = "MODULES/QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServerEncrypted";

extern const QHash<quint32, QString> SocketErrorConversion;

CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER_ENCRYPTED::CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER_ENCRYPTED(
    const QString &privateKeyPath, const QString &certificatePath, const QString &caCertificatePath,
    const QByteArray &passPhrase, QSslSocket::PeerVerifyMode peerVerifyMode, unsigned char maxConnectedClient,
    const QHostAddress &serverAddress, unsigned short serverPort, bool keepAlive, bool lowDelay,
    bool forceFlushAfterSendingData, bool caCertificateMustBeTheSame)
    : CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER(maxConnectedClient, serverAddress, serverPort, keepAlive, lowDelay,
                                              forceFlushAfterSendingData),
      CLASS_UNIVERSALPORT_TLS_SETTINGS(privateKeyPath, certificatePath, caCertificatePath, passPhrase, peerVerifyMode),
      CaCertificateMustBeTheSame(caCertificateMustBeTheSame)
{
}

CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER_ENCRYPTED::~CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER_ENCRYPTED() = default;

// ---- listening server

CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::EncryptedQTcpServer::EncryptedQTcpServer(QObject *parent)
    : QTcpServer(parent), LocalCertificate(QByteArray()), PeerVerifyMode(QSslSocket::VerifyNone)
{
}

CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::EncryptedQTcpServer::~EncryptedQTcpServer() = default;

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::EncryptedQTcpServer::SetPassPhrase(const QByteArray &passPhrase)
{
    PassPhrase = passPhrase;
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::EncryptedQTcpServer::SetKey(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
    {
        PrivateKey = QSslKey();
        return;
    }
    PrivateKey = QSslKey(&file, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey, PassPhrase);
    file.close();
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::EncryptedQTcpServer::SetCertificate(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
    {
        LocalCertificate = QSslCertificate(QByteArray());
        return;
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    LocalCertificate = certificates.isEmpty() ? QSslCertificate(QByteArray()) : certificates.first();
    file.close();
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::EncryptedQTcpServer::SetCaCertificate(const QString &path)
{
    CaCertificatePath = path;
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::EncryptedQTcpServer::SetPeerVerifyMode(
    const QSslSocket::PeerVerifyMode &mode)
{
    PeerVerifyMode = mode;
}

bool CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::EncryptedQTcpServer::VerifyKeyValidity() const
{
    if (PrivateKey.isNull())
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "The provided key is not valid", TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    return true;
}

bool CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::EncryptedQTcpServer::VerifyCertificateValidity() const
{
    if (LocalCertificate.isNull())
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "The provided certificate is not valid",
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    return true;
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::EncryptedQTcpServer::incomingConnection(qintptr socketDescriptor)
{
    QSslSocket *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite))
    {
        delete socket;
        return;
    }
    socket->setPrivateKey(PrivateKey);
    socket->setLocalCertificate(LocalCertificate);
    QSslConfiguration configuration = socket->sslConfiguration();
    configuration.addCaCertificates(
        QSslCertificate::fromPath(CaCertificatePath, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString));
    configuration.setPeerVerifyMode(PeerVerifyMode);
    socket->setSslConfiguration(configuration);
    socket->startServerEncryption();
    addPendingConnection(socket);
}

// ---- port

CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED(bool deliveryFlag,
                                                                                   const QString &interfaceName,
                                                                                   QObject *parent)
    : CLASS_UNIVERSALPORT_TCP_SERVER(deliveryFlag, interfaceName, parent, new EncryptedQTcpServer(nullptr))
{
    Listener = static_cast<EncryptedQTcpServer *>(ListeningServer());
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    connect(Listener, &QTcpServer::acceptError, this, &CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::ReceivedErrorFromPort,
            Qt::QueuedConnection);
}

CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::~CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED() = default;

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::GetConfiguration(
    CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER_ENCRYPTED *out) const
{
    if (out != nullptr)
        *out = Settings;
}

bool CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::SetConfiguration(
    const CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER_ENCRYPTED &settings)
{
    Settings = settings;
    return CLASS_UNIVERSALPORT_TCP_SERVER::SetConfiguration(settings);
}

Bool CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::Open()
{
    Listener->SetPassPhrase(Settings.GetPassPhrase());
    Listener->SetKey(Settings.GetPrivateKeyPath());
    Listener->SetCertificate(Settings.GetCertificatePath());
    Listener->SetCaCertificate(Settings.GetCaCertificatePath());
    Listener->SetPeerVerifyMode(Settings.GetPeerVerifyMode());
    if (!Listener->VerifyKeyValidity())
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) +
                               "Failed to configure TCP server with key: " + Settings.GetPrivateKeyPath(),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    // Without a certificate every handshake would fail: refuse to listen.
    if (!Listener->VerifyCertificateValidity())
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) +
                               "Failed to configure TCP server with certificate: " + Settings.GetCertificatePath(),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    return CLASS_UNIVERSALPORT_TCP_SERVER::Open();
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::ClientAdded(QTcpSocket *socket)
{
    if (QSslSocket *sslSocket = qobject_cast<QSslSocket *>(socket))
        connect(sslSocket, &QSslSocket::encrypted, this, &CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::SocketEncrypted);
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::ReceivedErrorFromPort(QAbstractSocket::SocketError code)
{
    StoreConnectionState(CONNECTION_STATE_ERROR);
    emit SIGNAL_ErrorFromPort(SocketErrorConversion.value(quint32(code)));
    emit SIGNAL_StatusChanged(CONNECTION_STATE_ERROR);
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::RemoveAndDeleteClientFromList(QTcpSocket *socket)
{
    if (socket != nullptr && IsClient(socket))
        RemoveClient(socket);
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::SocketEncrypted()
{
    QSslSocket *socket = qobject_cast<QSslSocket *>(sender());
    if (socket == nullptr || !IsClient(socket) || !Settings.GetCaCertificateMustBeTheSame())
        return;
    const QList<QSslCertificate> chain = socket->peerCertificateChain();
    if (chain.isEmpty())
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) +
                               "Unable to retreive the Peer Certificate Chain, disconnecting client",
                           TRACES_MESSAGE_TYPE_MESSAGE);
        RemoveAndDeleteClientFromList(socket);
        return;
    }
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(Listener->GetCaCertificatePath(), QSsl::Pem,
                                                                         QSslCertificate::PatternSyntax::FixedString);
    const QSslCertificate authority = authorities.isEmpty() ? QSslCertificate() : authorities.first();
    if (chain.last() != authority)
        RemoveAndDeleteClientFromList(socket);
}

#include "moc_COMDRIVER_ClassUniversalPortTcpServerEncrypted.cpp"
