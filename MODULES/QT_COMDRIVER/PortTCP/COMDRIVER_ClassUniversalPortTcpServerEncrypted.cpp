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
      PrivateKeyPath(privateKeyPath), CertificatePath(certificatePath), CaCertificatePath(caCertificatePath),
      PassPhrase(passPhrase), PeerVerifyMode(peerVerifyMode), CaCertificateMustBeTheSame(caCertificateMustBeTheSame)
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
    : CLASS_UNIVERSALPORT(deliveryFlag, interfaceName, parent), Server(this)
{
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    connect(&Server, &QTcpServer::newConnection, this, &CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::ConnectNewClient);
    connect(&Server, &QTcpServer::acceptError, this, &CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::ReceivedErrorFromPort,
            Qt::QueuedConnection);
}

CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::~CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED()
{
    Close();
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::GetConfiguration(
    CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER_ENCRYPTED *out) const
{
    if (out != nullptr)
        *out = Settings;
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::SetConfiguration(
    const CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER_ENCRYPTED &settings)
{
    Settings = settings;
}

Bool CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::Open()
{
    Server.SetPassPhrase(Settings.GetPassPhrase());
    Server.SetKey(Settings.GetPrivateKeyPath());
    Server.SetCertificate(Settings.GetCertificatePath());
    Server.SetCaCertificate(Settings.GetCaCertificatePath());
    Server.SetPeerVerifyMode(Settings.GetPeerVerifyMode());
    if (!Server.VerifyKeyValidity())
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Failed to configure TCP server with key: " +
                               Settings.GetPrivateKeyPath(),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    // Without a certificate every handshake would fail: refuse to listen.
    if (!Server.VerifyCertificateValidity())
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Failed to configure TCP server with certificate: " +
                               Settings.GetCertificatePath(),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    const QHostAddress &address = Settings.GetServerAddress();
    if (!address.isLoopback())
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Failed to configure TCP Server with Address: " +
                               address.toString() + " Port: " + QString::number(Settings.GetServerPort()) +
                               ". Error: only a loopback address may be listened on",
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    if (!Server.listen(address, Settings.GetServerPort()))
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Failed to configure TCP Server with Address: " +
                               address.toString() + " Port: " + QString::number(Settings.GetServerPort()) +
                               ". Error: " + Server.errorString(),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    SetConnectionState(CONNECTION_STATE_OPEN);
    return true;
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::Close()
{
    for (auto it = ClientTable.constBegin(); it != ClientTable.constEnd(); ++it)
    {
        QTcpSocket *socket = it.key();
        socket->disconnect();
        socket->close();
        socket->deleteLater();
    }
    ClientTable.clear();
    ClientList.clear();
    qDeleteAll(QueueTable);
    QueueTable.clear();
    Server.close();
    SetClosedAndAnnounce();
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::ConnectNewClient()
{
    QTcpSocket *socket = Server.nextPendingConnection();
    if (socket == nullptr)
        return;
    const unsigned char limit = Settings.GetMaxConnectedClient();
    if (limit != 0 && GetConnectionCount() >= limit)
    {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, Settings.GetLowDelay() ? 1 : 0);
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, Settings.GetKeepAlive() ? 1 : 0);
    const QString key = socket->peerAddress().toString() + "_" + QString::number(socket->peerPort());
    ClientList.append(key);
    ClientTable.insert(socket, key);
    if (!IsSignalMode())
        QueueTable.insert(key, new QQueue<QByteArray>);
    SetConnectionCount(GetConnectionCount() + 1);
    connect(socket, &QTcpSocket::readyRead, this, &CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::ReceiveDataFromPort);
    connect(socket, &QTcpSocket::disconnected, this, &CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::DisconnectClient);
    if (QSslSocket *sslSocket = qobject_cast<QSslSocket *>(socket))
        connect(sslSocket, &QSslSocket::encrypted, this, &CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::SocketEncrypted);
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::ReceivedErrorFromPort(QAbstractSocket::SocketError code)
{
    StoreConnectionState(CONNECTION_STATE_ERROR);
    emit SIGNAL_ErrorFromPort(SocketErrorConversion.value(quint32(code)));
    emit SIGNAL_StatusChanged(CONNECTION_STATE_ERROR);
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::ReceiveDataFromPort()
{
    QTcpSocket *socket = static_cast<QTcpSocket *>(sender());
    auto it = ClientTable.constFind(socket);
    if (socket == nullptr || it == ClientTable.constEnd())
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Unknown TcpSocket", TRACES_MESSAGE_TYPE_MESSAGE);
        return;
    }
    const QString key = it.value();
    if (socket->bytesAvailable() <= 0)
        return;
    if (IsSignalMode())
    {
        emit SIGNAL_NewDataAvailable(socket->readAll(), key);
        return;
    }
    QQueue<QByteArray> *queue = QueueTable.value(key, nullptr);
    if (queue == nullptr)
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Unknown Client", TRACES_MESSAGE_TYPE_MESSAGE);
        return;
    }
    queue->enqueue(socket->readAll());
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::DisconnectClient()
{
    QTcpSocket *socket = static_cast<QTcpSocket *>(sender());
    if (socket == nullptr || !ClientTable.contains(socket))
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Unknown TcpSocket", TRACES_MESSAGE_TYPE_MESSAGE);
        return;
    }
    RemoveAndDeleteClientFromList(socket);
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::RemoveAndDeleteClientFromList(QTcpSocket *socket)
{
    auto it = ClientTable.constFind(socket);
    if (socket == nullptr || it == ClientTable.constEnd())
        return;
    const QString key = it.value();
    if (!IsSignalMode())
    {
        QQueue<QByteArray> *queue = QueueTable.value(key, nullptr);
        if (queue == nullptr)
        {
            QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Unknown Client", TRACES_MESSAGE_TYPE_MESSAGE);
            return;
        }
        delete queue;
        QueueTable.remove(key);
    }
    ClientList.removeOne(key);
    // Forgotten and cut off first, so that the disconnection its closing causes
    // is never counted a second time. The removal may run inside the socket's
    // own notification: its deferred deletion ends the connection.
    ClientTable.remove(socket);
    socket->disconnect(this);
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->close();
    socket->deleteLater();
    if (GetConnectionCount() > 0)
    {
        SetConnectionCount(GetConnectionCount() - 1);
        emit SIGNAL_DisconnectClient(key);
    }
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::SocketEncrypted()
{
    QSslSocket *socket = qobject_cast<QSslSocket *>(sender());
    if (socket == nullptr || !ClientTable.contains(socket) || !Settings.GetCaCertificateMustBeTheSame())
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
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(
        Server.GetCaCertificatePath(), QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    const QSslCertificate authority = authorities.isEmpty() ? QSslCertificate() : authorities.first();
    if (chain.last() != authority)
        RemoveAndDeleteClientFromList(socket);
}

Bool CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::SendData(const QByteArray &dataToSend, const QString &portInfo)
{
    const bool forceFlush = Settings.GetForceFlushAfterSendingData();
    if (!portInfo.isEmpty())
    {
        QTcpSocket *socket = ClientTable.key(portInfo, nullptr);
        if (socket == nullptr)
        {
            if (IsTxSpyEnabled())
                emit SIGNAL_TxSpyNewRefusedData(dataToSend, portInfo);
            return false;
        }
        const qint64 written = socket->write(dataToSend);
        if (forceFlush)
            socket->flush();
        const bool allSent = written == dataToSend.size();
        // The spy reports what was really written, a short write included.
        if (IsTxSpyEnabled())
            NotifyTxSpyData(dataToSend, allSent, int(written), portInfo);
        return allSent;
    }
    const QList<QTcpSocket *> sockets = ClientTable.keys();
    if (sockets.isEmpty())
    {
        if (IsTxSpyEnabled())
            emit SIGNAL_TxSpyNewRefusedData(dataToSend, portInfo);
        return true;
    }
    bool result = true;
    bool first = true;
    for (QTcpSocket *socket : sockets)
    {
        const qint64 written = socket->write(dataToSend);
        if (forceFlush)
            socket->flush();
        const bool allSent = written == dataToSend.size();
        result = result && allSent;
        if (first && IsTxSpyEnabled())
            NotifyTxSpyData(dataToSend, allSent, int(written), portInfo);
        first = false;
    }
    return result;
}

QQueue<QByteArray> *CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::TargetQueue(const QString &portInfo) const
{
    if (IsSignalMode())
        return nullptr;
    if (portInfo.isEmpty())
    {
        if (ClientList.isEmpty())
            return nullptr;
        return QueueTable.value(ClientList.first(), nullptr);
    }
    return QueueTable.value(portInfo, nullptr);
}

Bool CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::HasDataAvailable(const QString &portInfo)
{
    QQueue<QByteArray> *queue = TargetQueue(portInfo);
    return queue != nullptr && !queue->isEmpty();
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::GetData(QByteArray *out, int size, const QString &portInfo)
{
    QQueue<QByteArray> *queue = TargetQueue(portInfo);
    if (queue != nullptr)
        QueueGetData(*queue, out, size);
}

void CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::ConsumeData(SDWord sizeToConsume, const QString &portInfo)
{
    QQueue<QByteArray> *queue = TargetQueue(portInfo);
    if (queue != nullptr)
        QueueConsumeData(*queue, sizeToConsume);
}
