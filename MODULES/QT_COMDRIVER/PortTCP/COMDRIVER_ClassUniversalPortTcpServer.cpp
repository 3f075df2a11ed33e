#include "COMDRIVER_ClassUniversalPortTcpServer.h"

#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QVarLengthArray>

#include "QT_TRACES/TRACES_Interface.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <malloc.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

static const char *const SOURCE_PATH = "MODULES/QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServer";

// Bulk senders wait while this much (or half the bound, if less) is waiting
// to be sent to a client; a slice of a source is at most a quarter of the
// bound, so that a client that reads is never let go for its answer.
static const qint64 BACKLOG_MARK = 4 * 1024 * 1024;
static const qint64 SLICE_BYTES = 256 * 1024;
// Pause between two checks of clients whose sources all wait for their
// clients to read.
static const int WAITING_PUMP_MS = 5;
// Pause before asking again a source that had nothing ready.
static const int STARVED_PUMP_MS = 1;
// Output dropped with a client from which on the heap is given back to the
// system once the socket is gone.
static const qint64 TRIM_AFTER_BYTES = 1024 * 1024;
// Connections refused or let go are traced this often at most, one line a kind.
static const qint64 REFUSAL_TRACE_MS = 10000;
// The most one reading from the system takes from a client before the event
// loop serves the others (a few thousand requests).
static const int READING_BOUND = 64 * 1024;
// A client whose answers wait past this (or a quarter of its output bound)
// is not read until they go below it: one that does not read is held back
// alone, what it sends waiting in the system. Held so for this long without
// taking any of them, it is let go.
static const qint64 READ_HOLD_MARK = 1024 * 1024;
static const int READ_HOLD_LIMIT_MS = 60000;
static const int READ_HOLD_CHECK_MS = 1000;

// Sits on the socket's own read notifier: its notifications go to the port,
// which reads the system's socket; the socket never reads it. A QTcpSocket
// that reads for itself closes its descriptor when it reads the peer's end
// of stream, whatever its read buffer size, dropping what waits in it
// (bytesToWrite) and every answer still to come, so a client that sends its
// requests and shuts its sending side (nc -N, a script) loses them
// (tst_reliability requestsThenHalfClose: 1,536 of 2,000 and 11,947 of
// 12,000 answered). Not for speed: bench_speed moved by less than its spread
// with the socket reading itself
// (bench/speed/results/2026-12-30-tcp-server-system-calls.md). Hence too
// the peeks at the system's socket below: the socket's own buffer is empty.
class CLASS_UNIVERSALPORT_TCP_SERVER::T_SYSTEM_READER : public QObject
{
public:
    T_SYSTEM_READER(CLASS_UNIVERSALPORT_TCP_SERVER *port, QTcpSocket *socket)
        : QObject(socket), Port(port), Socket(socket)
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::SockAct)
            return false;
        Port->ReadFromSystem(Socket);
        return true;
    }

    // Takes the read notifications of Socket; false when it has no read
    // notifier to take them from (its own reading then goes on).
    static bool Take(CLASS_UNIVERSALPORT_TCP_SERVER *port, QTcpSocket *socket)
    {
        QSocketNotifier *notifier = Notifier(socket);
        if (notifier == nullptr)
            return false;
        notifier->installEventFilter(new T_SYSTEM_READER(port, socket));
        return true;
    }

    // True once Take has taken the socket's notifications (a connection that
    // waited unplaced).
    static bool Took(QTcpSocket *socket)
    {
        for (QObject *child : socket->children())
            if (dynamic_cast<T_SYSTEM_READER *>(child) != nullptr)
                return true;
        return false;
    }

    // The read notifier of a socket the port reads itself; null when none.
    static QSocketNotifier *Notifier(QTcpSocket *socket)
    {
        qintptr const Descriptor = socket->socketDescriptor();
        for (QSocketNotifier *notifier : socket->findChildren<QSocketNotifier *>())
            if (notifier->type() == QSocketNotifier::Read && notifier->socket() == Descriptor)
                return notifier;
        return nullptr;
    }

private:
    CLASS_UNIVERSALPORT_TCP_SERVER *Port;
    QTcpSocket *Socket;
};

CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER::CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER(unsigned char maxConnectedClient,
                                                                                 const QHostAddress &serverAddress,
                                                                                 unsigned short serverPort,
                                                                                 bool keepAlive, bool lowDelay,
                                                                                 bool forceFlushAfterSendingData)
    : MaxConnectedClient(maxConnectedClient), ServerAddress(serverAddress), ServerPort(serverPort),
      KeepAlive(keepAlive), LowDelay(lowDelay), ForceFlushAfterSendingData(forceFlushAfterSendingData),
      MaxClientOutput(DefaultMaxClientOutput())
{
}

qint64 CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER::DefaultMaxClientOutput()
{
    static const qint64 Value = [] {
        bool ok = false;
        const qint64 configured = qEnvironmentVariable("DRX_CLIENT_OUTPUT_LIMIT").toLongLong(&ok);
        return ok && configured > 0 ? configured : qint64(16) * 1024 * 1024;
    }();
    return Value;
}

CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER::~CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER() = default;

// The listening server is a child of the port itself, so that it can never be
// deleted twice whatever becomes of the port's parent.
CLASS_UNIVERSALPORT_TCP_SERVER::CLASS_UNIVERSALPORT_TCP_SERVER(bool deliveryFlag, const QString &interfaceName,
                                                               QObject *parent)
    : CLASS_UNIVERSALPORT_TCP_SERVER(deliveryFlag, interfaceName, parent, new QTcpServer)
{
}

CLASS_UNIVERSALPORT_TCP_SERVER::CLASS_UNIVERSALPORT_TCP_SERVER(bool deliveryFlag, const QString &interfaceName,
                                                               QObject *parent, QTcpServer *listener)
    : CLASS_UNIVERSALPORT(deliveryFlag, interfaceName, parent), Server(listener), PumpTimer(this), BacklogTimer(this),
      UnplacedTimer(this)
{
    connect(&BacklogTimer, &QTimer::timeout, this, &CLASS_UNIVERSALPORT_TCP_SERVER::CheckBacklogs);
    UnplacedTimer.setSingleShot(true);
    connect(&UnplacedTimer, &QTimer::timeout, this, &CLASS_UNIVERSALPORT_TCP_SERVER::CheckUnplaced);
    Server->setParent(this);
    connect(Server, &QTcpServer::newConnection, this, &CLASS_UNIVERSALPORT_TCP_SERVER::ConnectNewClient);
    PumpTimer.setSingleShot(true);
    connect(&PumpTimer, &QTimer::timeout, this, &CLASS_UNIVERSALPORT_TCP_SERVER::PumpSources);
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

bool CLASS_UNIVERSALPORT_TCP_SERVER::SetConfiguration(const CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER &settings)
{
    Settings = settings;
    return true;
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
    QString const Where =
        "TCP Server with Address: " + address.toString() + " Port: " + QString::number(Settings.GetServerPort());
    if (!Server->listen(address, Settings.GetServerPort()))
    {
        // Tried again after a failure (a port another program holds for a
        // while), the same failure is traced once.
        QString const Failure = "Failed to configure " + Where + ". Error: " + Server->errorString();
        if (Failure != LastOpenFailure)
            QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + Failure, TRACES_MESSAGE_TYPE_MESSAGE);
        LastOpenFailure = Failure;
        return false;
    }
    if (!LastOpenFailure.isEmpty())
        QvTracesLevelInfo(TRACE_LOCATION(SOURCE_PATH) + Where + " listening at last", TRACES_MESSAGE_TYPE_MESSAGE);
    LastOpenFailure.clear();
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
    for (T_UNPLACED const &Waiting : std::as_const(Unplaced))
    {
        Waiting.Socket->disconnect(this);
        Waiting.Socket->abort();
        Waiting.Socket->deleteLater();
    }
    Unplaced.clear();
    UnplacedTimer.stop();
    for (int Descriptor : std::as_const(Kept))
        ::close(Descriptor);
    Kept.clear();
    ClientTable.clear();
    SocketOfKey.clear();
    ForgetKeyLookup();
    Holding = false;
    Held.clear();
    ClientList.clear();
    Outputs.clear();
    Guards.clear();
    Places.clear();
    Unread.clear();
    Left.clear();
    BacklogTimer.stop();
    PumpTimer.stop();
    qDeleteAll(QueueTable);
    QueueTable.clear();
    Server->close();
    SetClosedAndAnnounce();
}

bool CLASS_UNIVERSALPORT_TCP_SERVER::PeerHasGone(QTcpSocket *socket)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return true;
    // The end of the peer's stream is seen behind any data still unread.
    pollfd watched{int(socket->socketDescriptor()), POLLRDHUP, 0};
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool CLASS_UNIVERSALPORT_TCP_SERVER::PeerHasGoneEmpty(QTcpSocket *socket)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return true;
    // What a new peer sent before it closed is still handled.
    if (socket->bytesAvailable() > 0)
        return false;
    char byte;
    const ssize_t got = ::recv(int(socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void CLASS_UNIVERSALPORT_TCP_SERVER::ConnectNewClient()
{
    if (QTcpSocket *socket = Server->nextPendingConnection())
        AddClient(socket);
}

void CLASS_UNIVERSALPORT_TCP_SERVER::AddClient(QTcpSocket *socket)
{
    // A connection closed before it was taken, with nothing to handle, is not a client.
    if (PeerHasGoneEmpty(socket))
    {
        socket->abort();
        socket->deleteLater();
        return;
    }
    const unsigned char limit = Settings.GetMaxConnectedClient();
    if (limit != 0 && GetConnectionCount() >= limit)
    {
        // Only live connections count: those whose close or reset has not
        // been handled yet go now, with whatever they left unread.
        for (QTcpSocket *counted : ClientTable.keys())
            if (PeerHasGone(counted))
                RemoveClient(counted);
    }
    if (limit == 0 || GetConnectionCount() < limit)
    {
        TakePlace(socket);
        return;
    }
    // One that has sent nothing (a browser's preconnection, a crowd) takes
    // only a free place: it waits for one.
    if (!HasSpoken(socket) && Settings.GetUnplacedSeats() > 0)
    {
        SeatUnplaced(socket);
        return;
    }
    const QString peer = socket->peerAddress().toString() + "_" + QString::number(socket->peerPort());
    // A web page's request gives nobody's place up.
    if (Settings.GetRefuseHttpRequests() && OpensWithHttpRequest(socket))
        TraceRarely(HttpRefusals, TRACE_LOCATION(SOURCE_PATH) + ClientText(peer) +
                                      " disconnected: it sent an HTTP request (a web page may be trying to reach "
                                      "the device); nothing it sent was run");
    else if (SharedPlacesFull(socket))
        TraceRarely(PlacesTaken, TRACE_LOCATION(SOURCE_PATH) + ClientText(peer) + " disconnected: the " +
                                     QString::number(int(limit) - int(Settings.GetReservedPlaces())) +
                                     " places open to every client are all taken (" +
                                     QString::number(Settings.GetReservedPlaces()) +
                                     " more are kept for clients with the pass); nothing it sent was run");
    // It spoke: a client that has never sent a byte gives it its place.
    else if (FreeSilentPlace())
    {
        TakePlace(socket);
        return;
    }
    else
        TraceRarely(PlacesAllSpoken, TRACE_LOCATION(SOURCE_PATH) + ClientText(peer) + " disconnected: all " +
                                         QString::number(limit) +
                                         " places are taken by clients that spoke; nothing it sent was run");
    socket->abort();
    socket->deleteLater();
}

bool CLASS_UNIVERSALPORT_TCP_SERVER::HasSpoken(QTcpSocket *socket) const
{
    if (socket->bytesAvailable() > 0)
        return true;
    char byte;
    return ::recv(int(socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

bool CLASS_UNIVERSALPORT_TCP_SERVER::OpensWithHttpRequest(QTcpSocket *socket)
{
    // A browser sends its request's head at once: its first bytes tell.
    QByteArray First(1024, Qt::Uninitialized);
    ssize_t const Got =
        ::recv(int(socket->socketDescriptor()), First.data(), size_t(First.size()), MSG_PEEK | MSG_DONTWAIT);
    if (Got <= 0)
        return false;
    First.resize(int(Got));
    CLASS_HTTP_REQUEST_GUARD Guard;
    return Guard.Push(First) == CLASS_HTTP_REQUEST_GUARD::REFUSE;
}

bool CLASS_UNIVERSALPORT_TCP_SERVER::SharedPlacesFull(QTcpSocket *socket) const
{
    QByteArray const &Pass = Settings.GetReservedPlacesPass();
    if (Pass.isEmpty() || Settings.GetReservedPlaces() == 0)
        return false;
    // A start of the pass may be the pass: not judged here.
    QByteArray First(Pass.size(), Qt::Uninitialized);
    ssize_t const Got =
        ::recv(int(socket->socketDescriptor()), First.data(), size_t(First.size()), MSG_PEEK | MSG_DONTWAIT);
    if (Got <= 0)
        return false;
    First.resize(int(Got));
    if (Pass.startsWith(First))
        return false;
    int const Shared = int(Settings.GetMaxConnectedClient()) - int(Settings.GetReservedPlaces());
    int Taken = 0;
    for (auto it = Places.constBegin(); it != Places.constEnd(); ++it)
        if (it->Spoke && !it->Reserved && !PeerHasGone(it.key()))
            ++Taken;
    return Taken >= Shared;
}

void CLASS_UNIVERSALPORT_TCP_SERVER::SeatUnplaced(QTcpSocket *socket)
{
    // The seat held longest gives way to the newcomer.
    while (!Unplaced.isEmpty() && Unplaced.size() >= Settings.GetUnplacedSeats())
    {
        QTcpSocket *oldest = Unplaced.takeFirst().Socket;
        TraceRarely(UnplacedLetGo, TRACE_LOCATION(SOURCE_PATH) + GetInterfaceName() + " - port " +
                                       QString::number(Server->serverPort()) +
                                       " - a connection waiting for a place closed: it had sent nothing, and " +
                                       QString::number(Settings.GetUnplacedSeats()) + " newer ones wait");
        oldest->disconnect(this);
        oldest->abort();
        oldest->deleteLater();
    }
    Unplaced.append(T_UNPLACED{socket, QElapsedTimer()});
    Unplaced.last().Since.start();
    // Its first bytes or its end wake it; the socket itself reads nothing.
    if (!IsPlainSocket() || !T_SYSTEM_READER::Take(this, socket))
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { UnplacedStirred(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { UnplacedStirred(socket); });
    if (!UnplacedTimer.isActive())
        UnplacedTimer.start(int(qMax<qint64>(0, Settings.GetUnplacedWaitMs())));
}

bool CLASS_UNIVERSALPORT_TCP_SERVER::Unseat(QTcpSocket *socket)
{
    for (int N = 0; N < Unplaced.size(); ++N)
        if (Unplaced[N].Socket == socket)
        {
            Unplaced.removeAt(N);
            socket->disconnect(this);
            return true;
        }
    return false;
}

void CLASS_UNIVERSALPORT_TCP_SERVER::UnplacedStirred(QTcpSocket *socket)
{
    if (!Unseat(socket))
        return;
    if (socket->state() != QAbstractSocket::ConnectedState || PeerHasGoneEmpty(socket))
    {
        socket->abort();
        socket->deleteLater();
        return;
    }
    QPointer<QTcpSocket> const Alive(socket);
    AddClient(socket);
    // What it sent is read now (it was not read while it waited).
    if (!Alive.isNull() && ClientTable.contains(socket))
    {
        if (IsPlainSocket())
            ReadFromSystem(socket);
        else
            ReadSocket(socket);
    }
}

void CLASS_UNIVERSALPORT_TCP_SERVER::CheckUnplaced()
{
    qint64 const Wait = Settings.GetUnplacedWaitMs();
    while (!Unplaced.isEmpty() && Unplaced.first().Since.elapsed() >= Wait)
    {
        QTcpSocket *socket = Unplaced.first().Socket;
        Unseat(socket);
        TraceRarely(UnplacedLetGo, TRACE_LOCATION(SOURCE_PATH) + GetInterfaceName() + " - port " +
                                       QString::number(Server->serverPort()) +
                                       " - a connection waiting for a place closed: it sent nothing in " +
                                       QString::number(Wait) + " ms, every place being taken");
        socket->abort();
        socket->deleteLater();
    }
    if (!Unplaced.isEmpty())
        UnplacedTimer.start(int(qMax<qint64>(0, Wait - Unplaced.first().Since.elapsed())));
}

void CLASS_UNIVERSALPORT_TCP_SERVER::FillFreePlaces()
{
    FillQueued = false;
    const unsigned char limit = Settings.GetMaxConnectedClient();
    while (!Unplaced.isEmpty() && (limit == 0 || GetConnectionCount() < limit))
    {
        QTcpSocket *socket = Unplaced.first().Socket;
        UnplacedStirred(socket);
    }
}

void CLASS_UNIVERSALPORT_TCP_SERVER::TakePlace(QTcpSocket *socket)
{
    socket->setSocketOption(QAbstractSocket::LowDelayOption, Settings.GetLowDelay() ? 1 : 0);
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, Settings.GetKeepAlive() ? 1 : 0);
    const QString key = socket->peerAddress().toString() + "_" + QString::number(socket->peerPort());
    SetClientLetGo(key, false);
    ClientList.append(key);
    ClientTable.insert(socket, key);
    SocketOfKey.insert(key, socket);
    T_CLIENT_PLACE &Place = Places[socket];
    Place.Since.start();
    Place.Sent = Place.Spoke = false;
    if (!IsSignalMode())
        QueueTable.insert(key, new QQueue<QByteArray>);
    SetConnectionCount(GetConnectionCount() + 1);
    connect(socket, &QTcpSocket::readyRead, this, &CLASS_UNIVERSALPORT_TCP_SERVER::ReceiveDataFromPort);
    connect(socket, &QTcpSocket::disconnected, this, &CLASS_UNIVERSALPORT_TCP_SERVER::DisconnectClient);
    // Qt closes the descriptor of a socket whose write fails (the peer has
    // reset it): a second one keeps what the peer sent before readable.
    if (IsPlainSocket())
    {
        int const Descriptor = ::fcntl(int(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        if (Descriptor > 0)
            Kept.insert(socket, Descriptor);
    }
    // A source held back by its client's backlog goes on as soon as it drains.
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
        // It takes its answers: held, its time runs from now.
        auto held = Unread.find(socket);
        if (held != Unread.end() && held->Backlogged.isValid())
        {
            held->Backlogged.start();
            if (Backlog(socket) < ReadHoldMark())
                GoOnReading(socket, UNREAD_BACKLOG);
        }
        if (Outputs.contains(socket) && socket->bytesToWrite() < GetBacklogMark() && PumpTimer.remainingTime() != 0)
            PumpTimer.start(0);
    });
    if (IsPlainSocket() && !T_SYSTEM_READER::Took(socket))
        T_SYSTEM_READER::Take(this, socket);
    ClientAdded(socket);
}

void CLASS_UNIVERSALPORT_TCP_SERVER::ReceiveDataFromPort()
{
    QTcpSocket *socket = static_cast<QTcpSocket *>(sender());
    if (socket == nullptr || !ClientTable.contains(socket))
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Unknown TcpSocket", TRACES_MESSAGE_TYPE_MESSAGE);
        return;
    }
    ReadSocket(socket);
}

void CLASS_UNIVERSALPORT_TCP_SERVER::ReadSocket(QTcpSocket *socket)
{
    auto it = ClientTable.constFind(socket);
    if (it == ClientTable.constEnd() || IsUnread(socket))
        return;
    qint64 const available = socket->bytesAvailable();
    if (available <= 0)
        return;
    // Read into the block of the last reading, free again unless a receiver
    // kept the bytes: no new block per reading.
    Incoming.resize(int(qMin<qint64>(available, std::numeric_limits<int>::max())));
    Incoming.resize(int(qMax<qint64>(0, socket->read(Incoming.data(), Incoming.size()))));
    const QString key = it.value();
    HandleReading(socket, key);
}

qint64 CLASS_UNIVERSALPORT_TCP_SERVER::ReadHoldMark() const
{
    return qMin(READ_HOLD_MARK, Settings.GetMaxClientOutput() / 4);
}

bool CLASS_UNIVERSALPORT_TCP_SERVER::IsUnread(QTcpSocket *socket)
{
    if (Unread.contains(socket))
        return true;
    if (Backlog(socket) < ReadHoldMark())
        return false;
    StopReading(socket, UNREAD_BACKLOG);
    return true;
}

void CLASS_UNIVERSALPORT_TCP_SERVER::StopReading(QTcpSocket *socket, T_UNREAD_WHY why)
{
    bool const WasRead = !Unread.contains(socket);
    T_UNREAD &Entry = Unread[socket];
    if (why == UNREAD_PAUSED)
        Entry.Paused = true;
    else if (!Entry.Backlogged.isValid())
    {
        Entry.Backlogged.start();
        if (!BacklogTimer.isActive())
            BacklogTimer.start(READ_HOLD_CHECK_MS);
    }
    if (!WasRead)
        return;
    if (!IsPlainSocket())
        socket->setReadBufferSize(READING_BOUND);
    else if (QSocketNotifier *notifier = T_SYSTEM_READER::Notifier(socket))
        notifier->setEnabled(false);
}

void CLASS_UNIVERSALPORT_TCP_SERVER::GoOnReading(QTcpSocket *socket, T_UNREAD_WHY why)
{
    auto it = Unread.find(socket);
    if (it == Unread.end())
        return;
    if (why == UNREAD_PAUSED)
        it->Paused = false;
    else
        it->Backlogged.invalidate();
    if (it->Paused || it->Backlogged.isValid())
        return;
    Unread.erase(it);
    if (Left.contains(socket) && socket->state() != QAbstractSocket::ConnectedState)
    {
        HandOnLeftLater(socket);
        return;
    }
    if (!IsPlainSocket())
        socket->setReadBufferSize(0);
    else if (QSocketNotifier *notifier = T_SYSTEM_READER::Notifier(socket))
        notifier->setEnabled(true);
    if (socket->bytesAvailable() <= 0)
        return;
    // Bytes already in the socket are notified no more: read them once the
    // event loop is back.
    QPointer<QTcpSocket> const Alive(socket);
    QMetaObject::invokeMethod(
        this,
        [this, Alive] {
            if (Alive.isNull())
                return;
            if (IsPlainSocket())
                ReadFromSystem(Alive.data());
            else
                ReadSocket(Alive.data());
        },
        Qt::QueuedConnection);
}

void CLASS_UNIVERSALPORT_TCP_SERVER::CheckBacklogs()
{
    for (QTcpSocket *socket : Unread.keys())
    {
        QElapsedTimer const Since = Unread.value(socket).Backlogged;
        if (!Since.isValid())
            continue;
        if (Backlog(socket) < ReadHoldMark())
            GoOnReading(socket, UNREAD_BACKLOG);
        else if (Since.hasExpired(READ_HOLD_LIMIT_MS) && ClientTable.contains(socket))
        {
            TraceRarely(ReadHoldLetGo, TRACE_LOCATION(SOURCE_PATH) + ClientText(ClientTable.value(socket)) +
                                           " disconnected: it took none of its answers for " +
                                           QString::number(READ_HOLD_LIMIT_MS / 1000) + " s");
            RemoveClient(socket);
        }
    }
    for (T_UNREAD const &Entry : Unread)
        if (Entry.Backlogged.isValid())
            return;
    BacklogTimer.stop();
}

void CLASS_UNIVERSALPORT_TCP_SERVER::ReadFromSystem(QTcpSocket *socket)
{
    auto it = ClientTable.constFind(socket);
    if (it == ClientTable.constEnd())
    {
        UnplacedStirred(socket);
        return;
    }
    if (IsUnread(socket))
        return;
    int const Descriptor = int(socket->socketDescriptor());
    // Bytes the socket read itself before the port took its notifications
    // come first (its buffer: no system call to ask).
    int got = int(qMin<qint64>(socket->bytesAvailable(), READING_BOUND));
    Incoming.resize(READING_BOUND);
    if (got > 0)
        got = int(qMax<qint64>(0, socket->read(Incoming.data(), got)));
    bool ended = false;
    while (got < Incoming.size())
    {
        ssize_t const read = ::recv(Descriptor, Incoming.data() + got, size_t(Incoming.size() - got), MSG_DONTWAIT);
        if (read < 0 && errno == EINTR)
            continue;
        // One read a reading: what is left is notified again. 0: the peer's
        // end of stream; else a reset or an error.
        if (read > 0)
            got += int(read);
        else
            ended = read == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    Incoming.resize(got);
    // What came before the end is handed on first: the end, still there for
    // the system, is met again at the next notification.
    if (got > 0)
    {
        const QString key = it.value();
        HandleReading(socket, key);
        return;
    }
    if (!ended)
        return;
    // The client goes once the calls queued for what it sent before the end
    // have run and their answers have left.
    if (QSocketNotifier *notifier = T_SYSTEM_READER::Notifier(socket))
        notifier->setEnabled(false);
    QPointer<QTcpSocket> const Alive(socket);
    QMetaObject::invokeMethod(
        this,
        [this, Alive] {
            if (!Alive.isNull() && ClientTable.contains(Alive.data()))
                RemoveClient(Alive.data());
        },
        Qt::QueuedConnection);
}

void CLASS_UNIVERSALPORT_TCP_SERVER::HandleReading(QTcpSocket *socket, QString const &key)
{
    QByteArray data = Incoming;
    if (!HoldsItsPlace(socket, key, data))
        return;
    if (Settings.GetRefuseHttpRequests() && !PassesGuard(socket, key, data))
        return;
    if (IsSignalMode())
    {
        emit SIGNAL_NewDataAvailable(data, key);
        return;
    }
    QQueue<QByteArray> *queue = QueueTable.value(key, nullptr);
    if (queue == nullptr)
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Unknown Client", TRACES_MESSAGE_TYPE_MESSAGE);
        return;
    }
    // A reading kept in the queue holds its bytes alone, not the port's room.
    data.squeeze();
    queue->enqueue(data);
}

bool CLASS_UNIVERSALPORT_TCP_SERVER::PassesGuard(QTcpSocket *socket, QString const &key, QByteArray &data)
{
    switch (Guards[socket].Push(data))
    {
    case CLASS_HTTP_REQUEST_GUARD::PASS:
        return true;
    case CLASS_HTTP_REQUEST_GUARD::HOLD:
        return false;
    case CLASS_HTTP_REQUEST_GUARD::REFUSE:
        break;
    }
    // A page may open many connections: one line every few seconds at most.
    TraceRarely(HttpRefusals, TRACE_LOCATION(SOURCE_PATH) + ClientText(key) +
                                  " disconnected: it sent an HTTP request (a web page may be trying to reach the "
                                  "device); nothing it sent was run");
    RemoveClient(socket);
    return false;
}

// Whether Sent opens with Pass: every byte of the pass compared, whatever
// came, so that neither the outcome nor the time tells a part of it.
static bool OpensWithPass(QByteArray const &Sent, QByteArray const &Pass)
{
    unsigned char Differ = Sent.size() < Pass.size() ? 1 : 0;
    for (int N = 0; N < Pass.size(); ++N)
        Differ |= static_cast<unsigned char>((N < Sent.size() ? Sent.at(N) : '\0') ^ Pass.at(N));
    return Differ == 0;
}

bool CLASS_UNIVERSALPORT_TCP_SERVER::HoldsItsPlace(QTcpSocket *socket, QString const &key, QByteArray &data)
{
    T_CLIENT_PLACE &Place = Places[socket];
    Place.Sent = true;
    if (Place.Spoke)
        return true;
    QByteArray const &Pass = Settings.GetReservedPlacesPass();
    if (!Pass.isEmpty())
    {
        // Judged once as many bytes as the pass came, or its last byte (the
        // end of its frame): before, any first bytes are held alike.
        Place.Held += data;
        if (Place.Held.size() < Pass.size() && !Place.Held.contains(Pass.back()))
            return false;
        data.swap(Place.Held);
        Place.Held.clear();
        Place.Spoke = true;
        if (OpensWithPass(data, Pass))
        {
            if (!TakesKeptPlace(socket, key))
                return false;
            Places[socket].Reserved = true;
            data.remove(0, Pass.size());
            return !data.isEmpty();
        }
    }
    Place.Spoke = true;
    // The clients without the pass share the places that are not kept.
    int const Shared = int(Settings.GetMaxConnectedClient()) - int(Settings.GetReservedPlaces());
    if (Settings.GetMaxConnectedClient() == 0 || Settings.GetReservedPlaces() == 0)
        return true;
    // One whose peer has ended its stream (its end not read yet, or its last
    // answers still going) is on its way out: it keeps no newcomer out.
    int Taken = 0;
    for (auto it = Places.constBegin(); it != Places.constEnd(); ++it)
        if (it.key() != socket && it->Spoke && !it->Reserved && !PeerHasGone(it.key()))
            ++Taken;
    if (Taken < Shared)
        return true;
    TraceRarely(PlacesTaken, TRACE_LOCATION(SOURCE_PATH) + ClientText(key) + " disconnected: the " +
                                 QString::number(qMax(0, Shared)) + " places open to every client are all taken (" +
                                 QString::number(Settings.GetReservedPlaces()) +
                                 " more are kept for clients with the pass); nothing it sent was run");
    RemoveClient(socket);
    return false;
}

bool CLASS_UNIVERSALPORT_TCP_SERVER::TakesKeptPlace(QTcpSocket *socket, QString const &key)
{
    // The pass alone is not enough: the process the places are kept for.
    auto const &Check = Settings.GetReservedPlacesPeerCheck();
    bool const Owner =
        !Check || Check(socket->peerAddress(), socket->peerPort(), socket->localAddress(), socket->localPort());
    int Held = 0;
    if (Owner)
    {
        // A holder whose close is not handled yet (a web server's worker
        // replaced) gives its place now.
        QList<QTcpSocket *> Gone;
        for (auto it = Places.constBegin(); it != Places.constEnd(); ++it)
            if (it->Reserved && it.key() != socket)
            {
                if (PeerHasGone(it.key()))
                    Gone << it.key();
                else
                    ++Held;
            }
        for (QTcpSocket *Holder : Gone)
            RemoveClient(Holder);
        if (Held < int(Settings.GetReservedPlaces()))
            return true;
    }
    TraceRarely(
        Owner ? KeptTaken : PassRefused,
        TRACE_LOCATION(SOURCE_PATH) + ClientText(key) + " disconnected: it opened with the pass, " +
            (Owner ? "and the " + QString::number(Settings.GetReservedPlaces()) + " places kept for it are all taken"
                   : QStringLiteral("but it is not the process the places are kept for")) +
            "; nothing it sent was run");
    RemoveClient(socket);
    return false;
}

bool CLASS_UNIVERSALPORT_TCP_SERVER::IsSilent(QTcpSocket *socket) const
{
    if (Places.value(socket).Sent || socket->bytesAvailable() > 0)
        return false;
    // Bytes the system holds that the event loop has not read yet count as sent.
    char byte;
    return ::recv(int(socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

bool CLASS_UNIVERSALPORT_TCP_SERVER::FreeSilentPlace()
{
    // Lately come first (a browser's unused preconnection), then the one
    // there longest; one that has just come, about to speak, goes last.
    QTcpSocket *Chosen = nullptr;
    for (bool const YoungOnly : {true, false})
    {
        for (QString const &key : ClientList)
        {
            QTcpSocket *socket = SocketOf(key);
            if (socket == nullptr ||
                (YoungOnly && Places.value(socket).Since.elapsed() >= Settings.GetSilentYieldMs()) || !IsSilent(socket))
                continue;
            Chosen = socket;
            break;
        }
        if (Chosen != nullptr)
            break;
    }
    if (Chosen == nullptr)
        return false;
    TraceRarely(SilentLetGo, TRACE_LOCATION(SOURCE_PATH) + ClientText(ClientTable.value(Chosen)) +
                                 " disconnected: it had sent nothing, and its place went to a new client that "
                                 "spoke (every place was taken)");
    RemoveClient(Chosen);
    return true;
}

QString CLASS_UNIVERSALPORT_TCP_SERVER::ClientText(QString const &key) const
{
    return GetInterfaceName() + " - port " + QString::number(Server->serverPort()) + " - Client " + key;
}

void CLASS_UNIVERSALPORT_TCP_SERVER::TraceRarely(T_RARE_TRACE &kind, QString const &line)
{
    if (kind.Traced.isValid() && kind.Traced.elapsed() < REFUSAL_TRACE_MS)
    {
        ++kind.Untraced;
        return;
    }
    QString const More =
        kind.Untraced > 0 ? " (" + QString::number(kind.Untraced) + " more since the last such line)" : QString();
    QvTracesLevelError(line + More, TRACES_MESSAGE_TYPE_MESSAGE);
    kind.Traced.start();
    kind.Untraced = 0;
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
    if (!IsSignalMode() && QueueTable.value(it.value(), nullptr) == nullptr)
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Unknown Client", TRACES_MESSAGE_TYPE_MESSAGE);
        return;
    }
    // What it sent before its reset is handed on first, out of the write
    // that met the reset.
    KeepWhatIsLeft(socket);
    if (Left.contains(socket))
    {
        HandOnLeftLater(socket);
        return;
    }
    RemoveClient(socket);
}

void CLASS_UNIVERSALPORT_TCP_SERVER::KeepWhatIsLeft(QTcpSocket *socket)
{
    int const Descriptor = Kept.value(socket, -1);
    if (Descriptor < 0 || Left.contains(socket))
        return;
    // One reading's worth at most, as from a live client.
    QByteArray Bytes(READING_BOUND, Qt::Uninitialized);
    int Got = 0;
    while (Got < Bytes.size())
    {
        ssize_t const Read = ::recv(Descriptor, Bytes.data() + Got, size_t(Bytes.size() - Got), MSG_DONTWAIT);
        if (Read < 0 && errno == EINTR)
            continue;
        if (Read <= 0)
            break;
        Got += int(Read);
    }
    if (Got > 0)
        Left.insert(socket, Bytes.left(Got));
}

void CLASS_UNIVERSALPORT_TCP_SERVER::HandOnLeftLater(QTcpSocket *socket)
{
    QPointer<QTcpSocket> const Alive(socket);
    QMetaObject::invokeMethod(
        this,
        [this, Alive] {
            if (!Alive.isNull())
                HandOnLeft(Alive.data());
        },
        Qt::QueuedConnection);
}

void CLASS_UNIVERSALPORT_TCP_SERVER::HandOnLeft(QTcpSocket *socket)
{
    auto it = ClientTable.constFind(socket);
    // Not read while the binding works off its batch: handed on once it is read again.
    if (it == ClientTable.constEnd() || IsUnread(socket))
        return;
    Incoming = Left.take(socket);
    const QString key = it.value();
    if (!Incoming.isEmpty())
        HandleReading(socket, key);
    // The client goes once the calls queued for what it sent have run.
    QPointer<QTcpSocket> const Alive(socket);
    QMetaObject::invokeMethod(
        this,
        [this, Alive] {
            if (!Alive.isNull() && ClientTable.contains(Alive.data()))
                RemoveClient(Alive.data());
        },
        Qt::QueuedConnection);
}

void CLASS_UNIVERSALPORT_TCP_SERVER::RemoveClient(QTcpSocket *socket)
{
    const QString key = ClientTable.value(socket);
    const qint64 dropped = Backlog(socket);
    delete QueueTable.take(key);
    ClientList.removeOne(key);
    // Out of the tables first: closing may report the disconnection once more.
    ClientTable.remove(socket);
    SocketOfKey.remove(key);
    ForgetKeyLookup();
    for (T_HELD &Entry : Held)
        if (Entry.Socket == socket)
        {
            Entry.Socket = nullptr;
            Entry.Bytes.clear();
        }
    Outputs.remove(socket);
    Guards.remove(socket);
    Places.remove(socket);
    Unread.remove(socket);
    Left.remove(socket);
    socket->disconnect(this);
    int const Descriptor = Kept.take(socket);
    // Whatever still waits for the client is dropped with the connection;
    // a large drop is given back to the system once the socket is deleted.
    if (dropped >= TRIM_AFTER_BYTES)
        connect(socket, &QObject::destroyed, [] { ::malloc_trim(0); });
    socket->abort();
    if (Descriptor > 0)
        ::close(Descriptor);
    socket->deleteLater();
    if (GetConnectionCount() > 0)
    {
        SetConnectionCount(GetConnectionCount() - 1);
        emit SIGNAL_DisconnectClient(key);
    }
    // A freed place goes to the connection waiting longest, once the
    // current call has returned (a speaker may be taking it now).
    if (!Unplaced.isEmpty() && !FillQueued)
    {
        FillQueued = true;
        QMetaObject::invokeMethod(this, &CLASS_UNIVERSALPORT_TCP_SERVER::FillFreePlaces, Qt::QueuedConnection);
    }
}

qint64 CLASS_UNIVERSALPORT_TCP_SERVER::Backlog(QTcpSocket *socket) const
{
    auto it = Outputs.constFind(socket);
    return socket->bytesToWrite() + (it != Outputs.constEnd() ? it->WaitingBytes : 0) + HeldFor(socket);
}

bool CLASS_UNIVERSALPORT_TCP_SERVER::EnforceOutputBound(QTcpSocket *socket)
{
    const qint64 waiting = Backlog(socket);
    if (waiting <= Settings.GetMaxClientOutput())
        return false;
    QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + GetInterfaceName() + " - Client " + ClientTable.value(socket) +
                           " disconnected: " + QString::number(waiting) +
                           " bytes wait to be sent to it, more than the limit of " +
                           QString::number(Settings.GetMaxClientOutput()),
                       TRACES_MESSAGE_TYPE_MESSAGE);
    // Reset rather than closed: what the system still holds for the client
    // is dropped too, and the client learns at once that it was let go.
    const linger reset{1, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    SetClientLetGo(ClientTable.value(socket), true);
    RemoveClient(socket);
    return true;
}

bool CLASS_UNIVERSALPORT_TCP_SERVER::WriteToClient(QTcpSocket *socket, const QByteArray &data)
{
    auto it = Outputs.find(socket);
    if (it != Outputs.end())
    {
        // Behind a source being sent: kept in order until the source is done.
        if (!it->Waiting.isEmpty() && it->Waiting.last().Source.isNull())
            it->Waiting.last().Bytes.append(data);
        else
            it->Waiting.append(T_WAITING{data, T_UTILS_BYTE_SOURCE()});
        it->WaitingBytes += data.size();
        return true;
    }
    if (Holding)
    {
        for (T_HELD &Entry : Held)
            if (Entry.Socket == socket)
            {
                Entry.Bytes.append(data);
                return true;
            }
        Held.append(T_HELD{socket, data});
        return true;
    }
    return WriteNow(socket, data);
}

bool CLASS_UNIVERSALPORT_TCP_SERVER::WriteNow(QTcpSocket *socket, const QByteArray &data)
{
    if (data.isEmpty())
        return true;
    // Closed by a reset, what it sent before still being handed on.
    if (socket->state() != QAbstractSocket::ConnectedState)
        return false;
    const qint64 written = socket->write(data);
    // A plain socket's bytes go to the system now, not at the next pass of
    // the event loop.
    if (IsPlainSocket() || Settings.GetForceFlushAfterSendingData())
        socket->flush();
    return written == data.size();
}

Bool CLASS_UNIVERSALPORT_TCP_SERVER::SendData(const QByteArray &dataToSend, const QString &portInfo)
{
    if (!portInfo.isEmpty())
    {
        QTcpSocket *socket = SocketOf(portInfo);
        if (socket == nullptr)
        {
            if (IsTxSpyEnabled())
                emit SIGNAL_TxSpyNewRefusedData(dataToSend, portInfo);
            return false;
        }
        const bool allSent = WriteToClient(socket, dataToSend);
        if (IsTxSpyEnabled())
            NotifyTxSpyData(dataToSend, allSent, allSent ? dataToSend.size() : 0, portInfo);
        return !EnforceOutputBound(socket) && allSent;
    }
    // The clients as they are now (one may be let go below), without a block
    // of the heap for them.
    QVarLengthArray<QTcpSocket *, 16> sockets;
    for (auto it = ClientTable.constBegin(); it != ClientTable.constEnd(); ++it)
        sockets.append(it.key());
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
        const bool allSent = WriteToClient(socket, dataToSend);
        result = result && allSent;
        if (first && IsTxSpyEnabled())
            NotifyTxSpyData(dataToSend, allSent, allSent ? dataToSend.size() : 0, portInfo);
        first = false;
    }
    // The other clients have had their copy before one is let go.
    for (QTcpSocket *socket : sockets)
        if (EnforceOutputBound(socket))
            result = false;
    return result;
}

Bool CLASS_UNIVERSALPORT_TCP_SERVER::SendSource(const T_UTILS_BYTE_SOURCE &source, const QString &portInfo)
{
    QTcpSocket *socket = SocketOf(portInfo);
    if (socket == nullptr || source.isNull())
        return false;
    // What was held for the client was written before the source.
    const QByteArray held = TakeHeld(socket);
    if (!held.isEmpty())
        WriteNow(socket, held);
    Outputs[socket].Waiting.append(T_WAITING{QByteArray(), source});
    if (!PumpTimer.isActive())
        PumpTimer.start(0);
    return true;
}

QTcpSocket *CLASS_UNIVERSALPORT_TCP_SERVER::SocketOf(const QString &key) const
{
    // The same key as the last one asked (the binding passes the port's own
    // text of it): no hashing.
    return LastKeySocket.Find(SocketOfKey, key);
}

void CLASS_UNIVERSALPORT_TCP_SERVER::ForgetKeyLookup()
{
    LastKeySocket.Forget();
}

void CLASS_UNIVERSALPORT_TCP_SERVER::HoldClient(const QString &portInfo)
{
    if (SocketOf(portInfo) == nullptr)
        return;
    // One reading at a time: what was held for the one before leaves now.
    if (Holding)
        ReleaseHeld();
    Holding = true;
}

void CLASS_UNIVERSALPORT_TCP_SERVER::ReleaseHeld()
{
    Holding = false;
    // Writing may let a client go: each entry is taken before it is written.
    // Behind a source begun meanwhile, the bytes wait for it.
    for (int position = 0; position < Held.size(); ++position)
    {
        QTcpSocket *socket = Held[position].Socket;
        if (socket == nullptr || Held[position].Bytes.isEmpty())
            continue;
        // Taken, not copied: emptying a shared block would make a new one.
        QByteArray bytes;
        bytes.swap(Held[position].Bytes);
        WriteToClient(socket, bytes);
    }
    // The entries stay for the next reading while their blocks are small.
    for (int position = Held.size() - 1; position >= 0; --position)
        if (Held[position].Socket == nullptr || Held[position].Bytes.capacity() > 64 * 1024)
            Held.remove(position);
}

QByteArray CLASS_UNIVERSALPORT_TCP_SERVER::TakeHeld(QTcpSocket *socket)
{
    for (T_HELD &Entry : Held)
        if (Entry.Socket == socket)
        {
            QByteArray bytes;
            bytes.swap(Entry.Bytes);
            return bytes;
        }
    return QByteArray();
}

qint64 CLASS_UNIVERSALPORT_TCP_SERVER::HeldFor(QTcpSocket *socket) const
{
    for (const T_HELD &Entry : Held)
        if (Entry.Socket == socket)
            return Entry.Bytes.size();
    return 0;
}

void CLASS_UNIVERSALPORT_TCP_SERVER::PauseReading(const QString &portInfo)
{
    if (QTcpSocket *socket = SocketOf(portInfo))
        StopReading(socket, UNREAD_PAUSED);
}

void CLASS_UNIVERSALPORT_TCP_SERVER::ResumeReading(const QString &portInfo)
{
    if (QTcpSocket *socket = SocketOf(portInfo))
        GoOnReading(socket, UNREAD_PAUSED);
}

void CLASS_UNIVERSALPORT_TCP_SERVER::FlushClient(const QString &portInfo)
{
    QTcpSocket *socket = SocketOf(portInfo);
    if (Holding)
        ReleaseHeld();
    else if (socket != nullptr && socket->bytesToWrite() > 0)
        socket->flush();
}

qint64 CLASS_UNIVERSALPORT_TCP_SERVER::GetClientBacklog(const QString &portInfo) const
{
    QTcpSocket *socket = SocketOf(portInfo);
    return socket != nullptr ? Backlog(socket) : -1;
}

qint64 CLASS_UNIVERSALPORT_TCP_SERVER::GetBacklogMark() const
{
    return qMin(BACKLOG_MARK, Settings.GetMaxClientOutput() / 2);
}

bool CLASS_UNIVERSALPORT_TCP_SERVER::HasClientBacklog(const QString &portInfo) const
{
    return GetClientBacklog(portInfo) >= GetBacklogMark();
}

void CLASS_UNIVERSALPORT_TCP_SERVER::PumpSources()
{
    bool produced = false;
    bool starved = false;
    for (QTcpSocket *socket : Outputs.keys())
    {
        // One slice per client and round, so that the event loop runs between slices.
        bool sliceDone = false;
        while (Outputs.contains(socket) && !sliceDone)
        {
            T_CLIENT_OUTPUT &output = Outputs[socket];
            if (output.Waiting.isEmpty())
            {
                Outputs.remove(socket);
                break;
            }
            T_WAITING &head = output.Waiting.first();
            if (head.Source.isNull())
            {
                const QByteArray bytes = head.Bytes;
                output.WaitingBytes -= bytes.size();
                output.Waiting.removeFirst();
                WriteNow(socket, bytes);
                continue;
            }
            if (socket->bytesToWrite() >= GetBacklogMark())
                break;
            // Producing may send to this client too (queued behind the
            // source) or even let it go: look the client up again after.
            const T_UTILS_BYTE_SOURCE source = head.Source;
            QByteArray slice;
            const bool done = source->Produce(slice, int(qMin(SLICE_BYTES, Settings.GetMaxClientOutput() / 4)));
            // A source with nothing ready yet is asked again a little later.
            if (done || !slice.isEmpty())
                produced = true;
            else
                starved = true;
            sliceDone = true;
            if (!ClientTable.contains(socket))
                break;
            WriteNow(socket, slice);
            auto it = Outputs.find(socket);
            if (done && it != Outputs.end() && !it->Waiting.isEmpty() && it->Waiting.first().Source == source)
            {
                it->Waiting.removeFirst();
                if (it->Waiting.isEmpty())
                    Outputs.erase(it);
            }
            EnforceOutputBound(socket);
        }
    }
    if (!Outputs.isEmpty())
        PumpTimer.start(produced ? 0 : starved ? STARVED_PUMP_MS : WAITING_PUMP_MS);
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

#include "moc_COMDRIVER_ClassUniversalPortTcpServer.cpp"
