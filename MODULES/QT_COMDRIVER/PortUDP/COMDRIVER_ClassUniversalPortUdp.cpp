/*
 * Binds a UDP socket in one of five transmission modes and moves datagrams between it and the port
 * interface of the base class. Open picks the local binding from the stored settings, while
 * SendData picks the destination from those settings on each call, so changing them while the port
 * is open redirects later sends but leaves the existing binding alone. A received datagram goes
 * out through a signal or into a queue, depending on the delivery mode the base class reports.
 * Open and the error handler store the new state before they announce it.
 */
#include "COMDRIVER_ClassUniversalPortUdp.h"

#include <QNetworkInterface>

#include "QT_TRACES/TRACES_Interface.h"

static const char *const SOURCE_PATH = "MODULES/QT_COMDRIVER/PortUDP/COMDRIVER_ClassUniversalPortUdp";

extern const QHash<quint32, QString> SocketErrorConversion;

// Keyed by the number of the mode. Modes 3 and 4 have no entry, so QMap::value gives an empty text
// for them.
const QMap<int, QString> UdpTransmissionModeConversion = {
    {0, "Default"},
    {1, "Listen Broadcast"},
    {2, "Send Broadcast"},
};

CLASS_UNIVERSALPORT_SETTINGS_UDP::CLASS_UNIVERSALPORT_SETTINGS_UDP(const QHostAddress &localAddress, quint16 localPort,
                                                                   const QHostAddress &remoteAddress,
                                                                   quint16 remotePort,
                                                                   T_UDP_TRANSMISSION_MODE transmissionMode)
    : LocalPort(localPort), LocalAddress(localAddress), RemotePort(remotePort), RemoteAddress(remoteAddress),
      TransmissionMode(transmissionMode)
{
}

CLASS_UNIVERSALPORT_SETTINGS_UDP::~CLASS_UNIVERSALPORT_SETTINGS_UDP() = default;

CLASS_UNIVERSALPORT_UDP::CLASS_UNIVERSALPORT_UDP(bool deliveryFlag, const QString &interfaceName, QObject *parent)
    : CLASS_UNIVERSALPORT(deliveryFlag, interfaceName, parent), Socket(this)
{
    // With direct connections both handlers run inside the socket's own emit, in the thread that
    // raises it; a datagram is queued or passed on before that emit returns.
    connect(&Socket, &QUdpSocket::readyRead, this, &CLASS_UNIVERSALPORT_UDP::ReceiveDataFromPort, Qt::DirectConnection);
    connect(&Socket, &QUdpSocket::errorOccurred, this, &CLASS_UNIVERSALPORT_UDP::ReceiveErrorFromPort,
            Qt::DirectConnection);
}

CLASS_UNIVERSALPORT_UDP::~CLASS_UNIVERSALPORT_UDP()
{
    // The same steps as Close, in the same order: the socket and the queue are finished with
    // before the closed state is set.
    Socket.close();
    ReceiveQueue.clear();
    SetClosedAndAnnounce();
}

void CLASS_UNIVERSALPORT_UDP::GetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_UDP *out) const
{
    if (out != nullptr)
        *out = Settings;
}

bool CLASS_UNIVERSALPORT_UDP::SetConfiguration(const CLASS_UNIVERSALPORT_SETTINGS_UDP &settings)
{
    // Stores a copy without checking it or touching the socket. The true below therefore says
    // nothing about whether the address and port can be bound; that shows in Open.
    Settings = settings;
    return true;
}

Bool CLASS_UNIVERSALPORT_UDP::Open()
{
    const QHostAddress &localAddress = Settings.GetLocalAddress();
    const quint16 localPort = Settings.GetLocalPort();
    bool bound = false;
    switch (Settings.GetTransmissionMode())
    {
    case CLASS_UNIVERSALPORT_SETTINGS_UDP::UDP_TRANSMISSION_MODE_DEFAULT:
    case CLASS_UNIVERSALPORT_SETTINGS_UDP::UDP_TRANSMISSION_MODE_SEND_BROADCAST:
        // Both modes bind alike; they differ in SendData, where the broadcast one replaces the
        // remote address.
        bound = Socket.bind(localAddress, localPort);
        break;
    case CLASS_UNIVERSALPORT_SETTINGS_UDP::UDP_TRANSMISSION_MODE_LISTEN_BROADCAST:
        // The configured local address is not used here: on several platforms a socket bound to
        // one unicast address does not receive broadcasts.
        bound = Socket.bind(QHostAddress(QHostAddress::Any), localPort);
        break;
    case CLASS_UNIVERSALPORT_SETTINGS_UDP::UDP_TRANSMISSION_MODE_MULTICAST:
        // Address reuse lets several programs of one machine listen to the same group and port.
        bound = Socket.bind(localAddress, localPort, QAbstractSocket::ReuseAddressHint);
        if (bound)
        {
            // In this mode the remote address is the group: it is joined here and is also where
            // SendData sends.
            const QHostAddress &group = Settings.GetRemoteAddress();
            bool joined = false;
            if (!GetInterfaceName().isEmpty())
            {
                // A name that names no interface joins nothing (not the default interface).
                const QNetworkInterface networkInterface = QNetworkInterface::interfaceFromName(GetInterfaceName());
                joined = networkInterface.isValid() && Socket.joinMulticastGroup(group, networkInterface);
            }
            else
            {
                const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
                for (const QNetworkInterface &networkInterface : interfaces)
                {
                    const QNetworkInterface::InterfaceFlags flags = networkInterface.flags();
                    if (!flags.testFlag(QNetworkInterface::CanMulticast) ||
                        flags.testFlag(QNetworkInterface::IsLoopBack))
                        continue;
                    if (Socket.joinMulticastGroup(group, networkInterface))
                    {
                        // Keeping the name found makes a later Open take the branch for a named
                        // interface instead of searching again. It is also the name sent along
                        // with received data.
                        SetInterfaceName(networkInterface.name());
                        joined = true;
                        break;
                    }
                }
            }
            if (!joined)
            {
                // Read before the close, because closing a Qt device resets its error string.
                const QString errorText = Socket.errorString();
                Socket.close();
                StoreConnectionState(CONNECTION_STATE_ERROR);
                QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Failed to join multicast group: " + group.toString() +
                                       " Interface: " + GetInterfaceName() + ". Error: " + errorText,
                                   TRACES_MESSAGE_TYPE_MESSAGE);
                emit SIGNAL_StatusChanged(CONNECTION_STATE_ERROR);
                return false;
            }
        }
        break;
    case CLASS_UNIVERSALPORT_SETTINGS_UDP::UDP_TRANSMISSION_MODE_ANY_PORT:
        // Port 0 lets the system choose a free port; GetBoundPort tells which one it was.
        bound = Socket.bind(localAddress, 0);
        break;
    default:
        // Nothing was bound, so the common failure path below sets the error state and returns
        // false.
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Unknown UDP transmission mode", TRACES_MESSAGE_TYPE_MESSAGE);
        break;
    }
    if (!bound)
    {
        StoreConnectionState(CONNECTION_STATE_ERROR);
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Failed to bind with address: " + localAddress.toString() +
                               " port: " + QString::number(localPort) + ". Error: " + Socket.errorString(),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        emit SIGNAL_StatusChanged(CONNECTION_STATE_ERROR);
        return false;
    }
    StoreConnectionState(CONNECTION_STATE_OPEN);
    // UDP has no connections to count; a bound socket counts as one.
    SetConnectionCount(1);
    emit SIGNAL_StatusChanged(CONNECTION_STATE_OPEN);
    return true;
}

void CLASS_UNIVERSALPORT_UDP::Close()
{
    Socket.close();
    ReceiveQueue.clear();
    SetClosedAndAnnounce();
}

Bool CLASS_UNIVERSALPORT_UDP::SendData(const QByteArray &dataToSend, const QString &portInfo)
{
    // Without this check writeDatagram would bind an unbound socket by itself, to a port nobody
    // configured.
    if (Socket.state() != QAbstractSocket::BoundState)
    {
        if (IsTxSpyEnabled())
            emit SIGNAL_TxSpyNewRefusedData(dataToSend, portInfo);
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Socket is not bound", TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    qint64 written = 0;
    switch (Settings.GetTransmissionMode())
    {
    case CLASS_UNIVERSALPORT_SETTINGS_UDP::UDP_TRANSMISSION_MODE_DEFAULT:
    case CLASS_UNIVERSALPORT_SETTINGS_UDP::UDP_TRANSMISSION_MODE_LISTEN_BROADCAST:
    case CLASS_UNIVERSALPORT_SETTINGS_UDP::UDP_TRANSMISSION_MODE_MULTICAST:
    case CLASS_UNIVERSALPORT_SETTINGS_UDP::UDP_TRANSMISSION_MODE_ANY_PORT:
        written = Socket.writeDatagram(dataToSend, Settings.GetRemoteAddress(), Settings.GetRemotePort());
        break;
    case CLASS_UNIVERSALPORT_SETTINGS_UDP::UDP_TRANSMISSION_MODE_SEND_BROADCAST:
        written = Socket.writeDatagram(dataToSend, QHostAddress(QHostAddress::Broadcast), Settings.GetRemotePort());
        break;
    default:
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Unknown UDP transmission mode", TRACES_MESSAGE_TYPE_MESSAGE);
        written = 0;
        break;
    }
    // writeDatagram gives -1 on failure, which equals no size, so a failed send yields false. The
    // spy below is told about failed sends too.
    const bool result = written == dataToSend.size();
    if (IsTxSpyEnabled())
        NotifyTxSpyData(dataToSend, result, int(written), portInfo);
    return result;
}

void CLASS_UNIVERSALPORT_UDP::ReceiveDataFromPort()
{
    // A negative size means that no datagram is waiting.
    const qint64 size = Socket.pendingDatagramSize();
    if (size < 0)
        return;
    QByteArray datagram(int(size), Qt::Uninitialized);
    QHostAddress senderAddress;
    quint16 senderPort = 0;
    const qint64 read = Socket.readDatagram(datagram.data(), size, &senderAddress, &senderPort);
    // An empty datagram has been taken off the socket by the read but is not delivered.
    if (read <= 0)
        return;
    datagram.truncate(int(read));
    if (IsSignalMode())
        emit SIGNAL_NewDataAvailable(datagram, GetInterfaceName());
    else
        ReceiveQueue.append(datagram);
}

void CLASS_UNIVERSALPORT_UDP::ReceiveErrorFromPort(QAbstractSocket::SocketError code)
{
    // The socket and the queue are left as they are, so datagrams already queued can still be
    // read. A code without an entry in the table is announced with an empty text.
    StoreConnectionState(CONNECTION_STATE_ERROR);
    emit SIGNAL_ErrorFromPort(SocketErrorConversion.value(quint32(code)));
    emit SIGNAL_StatusChanged(CONNECTION_STATE_ERROR);
}

Bool CLASS_UNIVERSALPORT_UDP::HasDataAvailable(const QString &)
{
    // In signal mode the datagrams were handed out by the signal and not queued, so there is
    // nothing to poll.
    return !IsSignalMode() && !ReceiveQueue.isEmpty();
}

void CLASS_UNIVERSALPORT_UDP::GetData(QByteArray *out, int size, const QString &)
{
    QueueGetData(ReceiveQueue, out, size);
}

void CLASS_UNIVERSALPORT_UDP::ConsumeData(SDWord sizeToConsume, const QString &)
{
    if (!IsSignalMode())
        QueueConsumeData(ReceiveQueue, sizeToConsume);
}

#include "moc_COMDRIVER_ClassUniversalPortUdp.cpp"
