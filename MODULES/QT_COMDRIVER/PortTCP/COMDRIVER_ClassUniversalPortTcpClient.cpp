#include "COMDRIVER_ClassUniversalPortTcpClient.h"

#include <QMetaType>

#include "QT_TRACES/TRACES_Interface.h"

static const char *const SOURCE_PATH = "MODULES/QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpClient";

const QHash<quint32, QString> SocketErrorConversion = {
    {0, "ConnectionRefusedError"},
    {1, "RemoteHostClosedError"},
    {2, "HostNotFoundError"},
    {3, "SocketAccessError"},
    {4, "SocketResourceError"},
    {5, "SocketTimeoutError"},
    {6, "DatagramTooLargeError"},
    {7, "NetworkError"},
    {8, "AddressInUseError"},
    {9, "SocketAddressNotAvailableError"},
    {10, "UnsupportedSocketOperationError"},
    {11, "UnfinishedSocketOperationError"},
    {12, "ProxyAuthenticationRequiredError"},
    {13, "SslHandshakeFailedError"},
    {14, "ProxyConnectionRefusedError"},
    {15, "ProxyConnectionClosedError"},
    {16, "ProxyConnectionTimeoutError"},
    {17, "ProxyNotFoundError"},
    {18, "ProxyProtocolError"},
    {19, "OperationError"},
    {20, "SslInternalError"},
    {21, "SslInvalidUserDataError"},
    {22, "TemporaryError"},
    {4294967295u, "UnknownSocketError"},
};

CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT::CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT(const QHostAddress &serverAddress,
                                                                                 quint16 serverPort)
    : ServerAddress(serverAddress), ServerPort(serverPort)
{
}

CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT::~CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT() = default;

// Queued errors: a disconnection reported with an error is handled first.
CLASS_UNIVERSALPORT_TCP_CLIENT::CLASS_UNIVERSALPORT_TCP_CLIENT(bool deliveryFlag, const QString &interfaceName,
                                                               QObject *parent)
    : CLASS_UNIVERSALPORT_TCP_CLIENT(deliveryFlag, interfaceName, parent, new QTcpSocket, SOURCE_PATH,
                                     Qt::QueuedConnection)
{
}

CLASS_UNIVERSALPORT_TCP_CLIENT::CLASS_UNIVERSALPORT_TCP_CLIENT(bool deliveryFlag, const QString &interfaceName,
                                                               QObject *parent, QTcpSocket *connection,
                                                               const char *tracePath,
                                                               Qt::ConnectionType errorConnection)
    : CLASS_UNIVERSALPORT(deliveryFlag, interfaceName, parent), Socket(connection), TracePath(tracePath),
      ClosingSocket(false)
{
    Socket->setParent(this);
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    connect(Socket, &QTcpSocket::connected, this, &CLASS_UNIVERSALPORT_TCP_CLIENT::ConnectedtoServer,
            Qt::DirectConnection);
    connect(Socket, &QTcpSocket::readyRead, this, &CLASS_UNIVERSALPORT_TCP_CLIENT::ReceiveDataFromPort,
            Qt::DirectConnection);
    connect(Socket, &QTcpSocket::disconnected, this, &CLASS_UNIVERSALPORT_TCP_CLIENT::DisconnectFromServer,
            Qt::DirectConnection);
    connect(Socket, &QTcpSocket::errorOccurred, this, &CLASS_UNIVERSALPORT_TCP_CLIENT::ReceiveErrorFromPort,
            errorConnection);
}

CLASS_UNIVERSALPORT_TCP_CLIENT::~CLASS_UNIVERSALPORT_TCP_CLIENT()
{
    CloseSocket(false);
    SetClosedAndAnnounce();
}

void CLASS_UNIVERSALPORT_TCP_CLIENT::GetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT *out) const
{
    if (out != nullptr)
        *out = Settings;
}

bool CLASS_UNIVERSALPORT_TCP_CLIENT::SetConfiguration(const CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT &settings)
{
    Settings = settings;
    return true;
}

Bool CLASS_UNIVERSALPORT_TCP_CLIENT::Open()
{
    Socket->connectToHost(Settings.GetServerAddress(), Settings.GetServerPort(), QIODevice::ReadWrite);
    SetConnectionState(CONNECTION_STATE_CONNECTING);
    return true;
}

void CLASS_UNIVERSALPORT_TCP_CLIENT::CloseSocket(bool abort)
{
    ClosingSocket = true;
    if (abort)
        Socket->abort();
    else
        Socket->close();
    ClosingSocket = false;
}

void CLASS_UNIVERSALPORT_TCP_CLIENT::Close()
{
    CloseSocket(false);
    SetClosedAndAnnounce();
}

void CLASS_UNIVERSALPORT_TCP_CLIENT::Abort()
{
    CloseSocket(true);
    SetClosedAndAnnounce();
}

bool CLASS_UNIVERSALPORT_TCP_CLIENT::WaitForConnected(int milliseconds)
{
    return Socket->waitForConnected(milliseconds);
}

void CLASS_UNIVERSALPORT_TCP_CLIENT::ConnectedtoServer()
{
    StoreConnectionState(CONNECTION_STATE_OPEN);
    SetConnectionCount(1);
    emit SIGNAL_StatusChanged(CONNECTION_STATE_OPEN);
}

void CLASS_UNIVERSALPORT_TCP_CLIENT::DisconnectFromServer()
{
    if (ClosingSocket)
        return;
    CloseSocket(false);
    SetClosedAndAnnounce();
}

void CLASS_UNIVERSALPORT_TCP_CLIENT::ReceiveErrorFromPort(QAbstractSocket::SocketError code)
{
    StoreConnectionState(CONNECTION_STATE_ERROR);
    emit SIGNAL_ErrorFromPort(SocketErrorConversion.value(quint32(code)));
    emit SIGNAL_StatusChanged(CONNECTION_STATE_ERROR);
    emit SIGNAL_ConnectionLost();
}

void CLASS_UNIVERSALPORT_TCP_CLIENT::ReceiveDataFromPort()
{
    if (Socket->bytesAvailable() <= 0)
        return;
    const QByteArray data = Socket->readAll();
    if (IsSignalMode())
        emit SIGNAL_NewDataAvailable(data, GetInterfaceName());
    else
        ReceiveQueue.append(data);
}

Bool CLASS_UNIVERSALPORT_TCP_CLIENT::SendData(const QByteArray &dataToSend, const QString &portInfo)
{
    if (Socket->state() == QAbstractSocket::ConnectedState)
    {
        const qint64 written = Socket->write(dataToSend);
        const bool result = written == dataToSend.size();
        if (IsTxSpyEnabled())
            NotifyTxSpyData(dataToSend, result, int(written), portInfo);
        return result;
    }
    if (IsTxSpyEnabled())
        emit SIGNAL_TxSpyNewRefusedData(dataToSend, portInfo);
    QvTracesLevelError(TRACE_LOCATION(TracePath) + "Socket is not connected", TRACES_MESSAGE_TYPE_MESSAGE);
    return false;
}

Bool CLASS_UNIVERSALPORT_TCP_CLIENT::HasDataAvailable(const QString &)
{
    return !IsSignalMode() && !ReceiveQueue.isEmpty();
}

void CLASS_UNIVERSALPORT_TCP_CLIENT::GetData(QByteArray *out, int size, const QString &)
{
    QueueGetData(ReceiveQueue, out, size);
}

void CLASS_UNIVERSALPORT_TCP_CLIENT::ConsumeData(SDWord sizeToConsume, const QString &)
{
    if (!IsSignalMode())
        QueueConsumeData(ReceiveQueue, sizeToConsume);
}

#include "moc_COMDRIVER_ClassUniversalPortTcpClient.cpp"
