#include "COMDRIVER_ClassUniversalPortTcpServer.h"

#include <QTcpSocket>

#include "QT_TRACES/TRACES_Interface.h"

static const char *const SOURCE_PATH = "MODULES/QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServer";

CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER::CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER(
    unsigned char maxConnectedClient, const QHostAddress &serverAddress, unsigned short serverPort, bool keepAlive,
    bool lowDelay, bool forceFlushAfterSendingData)
    : MaxConnectedClient(maxConnectedClient), ServerAddress(serverAddress), ServerPort(serverPort),
      KeepAlive(keepAlive), LowDelay(lowDelay), ForceFlushAfterSendingData(forceFlushAfterSendingData)
{
}

CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER::~CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER() = default;

// The listening server is a child of the port itself, so that it can never be
// deleted twice whatever becomes of the port's parent.
CLASS_UNIVERSALPORT_TCP_SERVER::CLASS_UNIVERSALPORT_TCP_SERVER(bool deliveryFlag, const QString &interfaceName,
                                                               QObject *parent)
    : CLASS_UNIVERSALPORT(deliveryFlag, interfaceName, parent), Server(this)
{
    connect(&Server, &QTcpServer::newConnection, this, &CLASS_UNIVERSALPORT_TCP_SERVER::ConnectNewClient);
}

CLASS_UNIVERSALPORT_TCP_SERVER::~CLASS_UNIVERSALPORT_TCP_SERVER()
{
    Close();
}

void CLASS_UNIVERSALPORT_TCP_SERVER::GetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER *out) const
{
    if (out != nullptr)
        *out = Settings;
}

void CLASS_UNIVERSALPORT_TCP_SERVER::SetConfiguration(const CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER &settings)
{
    Settings = settings;
}

Bool CLASS_UNIVERSALPORT_TCP_SERVER::Open()
{
    const QHostAddress &address = Settings.GetServerAddress();
    // The device serves local clients only.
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

void CLASS_UNIVERSALPORT_TCP_SERVER::Close()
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

void CLASS_UNIVERSALPORT_TCP_SERVER::ConnectNewClient()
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
    connect(socket, &QTcpSocket::readyRead, this, &CLASS_UNIVERSALPORT_TCP_SERVER::ReceiveDataFromPort);
    connect(socket, &QTcpSocket::disconnected, this, &CLASS_UNIVERSALPORT_TCP_SERVER::DisconnectClient);
}

void CLASS_UNIVERSALPORT_TCP_SERVER::ReceiveDataFromPort()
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

void CLASS_UNIVERSALPORT_TCP_SERVER::DisconnectClient()
{
    QTcpSocket *socket = static_cast<QTcpSocket *>(sender());
    auto it = ClientTable.constFind(socket);
    if (socket == nullptr || it == ClientTable.constEnd())
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Unknown TcpSocket", TRACES_MESSAGE_TYPE_MESSAGE);
        return;
    }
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
    // Out of the table first: closing may report the disconnection once more.
    ClientTable.remove(socket);
    socket->disconnect(this);
    socket->close();
    socket->deleteLater();
    if (GetConnectionCount() > 0)
    {
        SetConnectionCount(GetConnectionCount() - 1);
        emit SIGNAL_DisconnectClient(key);
    }
}

Bool CLASS_UNIVERSALPORT_TCP_SERVER::SendData(const QByteArray &dataToSend, const QString &portInfo)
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

QQueue<QByteArray> *CLASS_UNIVERSALPORT_TCP_SERVER::TargetQueue(const QString &portInfo) const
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

Bool CLASS_UNIVERSALPORT_TCP_SERVER::HasDataAvailable(const QString &portInfo)
{
    QQueue<QByteArray> *queue = TargetQueue(portInfo);
    return queue != nullptr && !queue->isEmpty();
}

void CLASS_UNIVERSALPORT_TCP_SERVER::GetData(QByteArray *out, int size, const QString &portInfo)
{
    QQueue<QByteArray> *queue = TargetQueue(portInfo);
    if (queue != nullptr)
        QueueGetData(*queue, out, size);
}

void CLASS_UNIVERSALPORT_TCP_SERVER::ConsumeData(SDWord sizeToConsume, const QString &portInfo)
{
    QQueue<QByteArray> *queue = TargetQueue(portInfo);
    if (queue != nullptr)
        QueueConsumeData(*queue, sizeToConsume);
}
