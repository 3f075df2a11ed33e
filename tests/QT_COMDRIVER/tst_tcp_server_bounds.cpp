// The TCP server port under clients that misbehave: a client that never
// reads, large answers sent while they are produced, and connections that
// close before the server has taken them.

#include "drxloopback.h"
#include "drxtest.h"

#include <QPointer>
#include <QScopedPointer>
#include <QTcpSocket>

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServer.h"
#include "comdriver_test_util.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
QString KeyOf(QTcpSocket const &Client)
{
    return Client.localAddress().toString() + "_" + QString::number(Client.localPort());
}

// A client that does not read: its socket takes no more than a few bytes and
// its receive window stays small, so that what it is sent piles up in the
// server rather than in this process or the system's buffers.
QTcpSocket *Connect(quint16 Port, QObject *Parent, bool Sleeping = false)
{
    QTcpSocket *Client = new QTcpSocket(Parent);
    if (Sleeping)
    {
        Client->setReadBufferSize(4096);
        Client->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    }
    Client->connectToHost(QHostAddress::LocalHost, Port);
    Client->waitForConnected(2000);
    return Client;
}

// Reads everything that arrives until Size bytes came or time is over.
QByteArray ReadUntil(QTcpSocket *Client, int Size, int Ms = 10000)
{
    QByteArray Got;
    QElapsedTimer Timer;
    Timer.start();
    while (Got.size() < Size && Timer.elapsed() < Ms)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Got += Client->readAll();
    }
    return Got;
}

// Slices of Byte, Slices times; never done when Slices is negative.
class Source : public CLASS_UTILS_BYTE_SOURCE
{
public:
    Source(char Byte, int SliceSize, int Slices) : Byte(Byte), SliceSize(SliceSize), Left(Slices) {}
    bool Produce(QByteArray &Out, int MaxBytes) override
    {
        ++Calls;
        LargestAllowed = qMax(LargestAllowed, MaxBytes);
        Out.append(QByteArray(qMin(SliceSize, MaxBytes), Byte));
        return Left >= 0 && --Left <= 0;
    }
    char Byte;
    int SliceSize;
    int Left;
    int Calls = 0;
    int LargestAllowed = 0;
};

// A blocking client over the system's socket, read without this
// process's event loop.
class RawClient
{
public:
    // A receive buffer of ReceiveBuffer bytes unless 0.
    explicit RawClient(quint16 Port, int ReceiveBuffer = 0) : Fd(DrxTest::ConnectLoopback(Port, ReceiveBuffer)) {}
    ~RawClient() { ::close(Fd); }
    QString Key() const
    {
        sockaddr_in Address{};
        socklen_t Size = sizeof(Address);
        ::getsockname(Fd, reinterpret_cast<sockaddr *>(&Address), &Size);
        return "127.0.0.1_" + QString::number(ntohs(Address.sin_port));
    }
    // Size bytes, each piece waited for 10 s at most.
    QByteArray Read(int Size)
    {
        QByteArray Got;
        char Chunk[4096];
        pollfd Ready{Fd, POLLIN, 0};
        while (Got.size() < Size && ::poll(&Ready, 1, 10000) > 0)
        {
            ssize_t const Count = ::recv(Fd, Chunk, sizeof(Chunk), 0);
            if (Count <= 0)
                break;
            Got.append(Chunk, int(Count));
        }
        return Got;
    }
    // What has arrived, without waiting.
    QByteArray Available()
    {
        QByteArray Got;
        char Chunk[4096];
        ssize_t Count;
        while ((Count = ::recv(Fd, Chunk, sizeof(Chunk), MSG_DONTWAIT)) > 0)
            Got.append(Chunk, int(Count));
        return Got;
    }
    // True when nothing has arrived.
    bool Nothing()
    {
        char Byte;
        return ::recv(Fd, &Byte, 1, MSG_DONTWAIT | MSG_PEEK) < 0;
    }

private:
    int Fd;
};

// A plain connection opened and closed, with a reset when Reset is set,
// without the server's event loop running in between.
void ConnectAndClose(quint16 Port, bool Reset)
{
    int const Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(Port);
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(Fd, reinterpret_cast<sockaddr *>(&Address), sizeof(Address)) == 0 && Reset)
    {
        linger const Linger{1, 0};
        ::setsockopt(Fd, SOL_SOCKET, SO_LINGER, &Linger, sizeof(Linger));
    }
    ::close(Fd);
}
} // namespace

class TestTcpServerBounds : public QObject
{
    Q_OBJECT
private:
    QScopedPointer<CLASS_UNIVERSALPORT_TCP_SERVER> Port;

    quint16 OpenPort(unsigned char Limit, qint64 MaxOutput)
    {
        Port.reset(new CLASS_UNIVERSALPORT_TCP_SERVER(true, "TCP_SERVER_TEST", nullptr));
        CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER Settings(Limit, QHostAddress::LocalHost, 0, false, true, false);
        if (MaxOutput > 0)
            Settings.SetMaxClientOutput(MaxOutput);
        Port->SetConfiguration(Settings);
        return Port->Open() ? Port->GetListeningPort() : 0;
    }

private slots:
    void cleanup()
    {
        Port.reset();
        SpinEvents(20);
    }

    void defaultOutputBound()
    {
        CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER Settings;
        qint64 const Expected = qEnvironmentVariableIsSet("DRX_CLIENT_OUTPUT_LIMIT")
                                    ? qEnvironmentVariable("DRX_CLIENT_OUTPUT_LIMIT").toLongLong()
                                    : 16 * 1024 * 1024;
        QCOMPARE(Settings.GetMaxClientOutput(), Expected);
    }

    // A client that does not read is let go once more than the bound waits
    // for it; the other client gets everything, and the queue is freed.
    void clientThatDoesNotReadIsDropped()
    {
        qint64 const Bound = 256 * 1024;
        quint16 const Number = OpenPort(0, Bound);
        QObject Owner;
        QTcpSocket *Reader = Connect(Number, &Owner);
        QTcpSocket *Sleeper = Connect(Number, &Owner, true);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(2));
        QString const SleeperKey = KeyOf(*Sleeper);
        QSignalSpy Gone(Port.data(), &CLASS_UNIVERSALPORT_TCP_SERVER::SIGNAL_DisconnectClient);
        QByteArray const Chunk(16 * 1024, 'x');
        QByteArray Received;
        int Sent = 0;
        QElapsedTimer Timer;
        Timer.start();
        while (Gone.isEmpty() && Timer.elapsed() < 20000)
        {
            Port->SendData(Chunk, QString());
            Sent += Chunk.size();
            QVERIFY(Port->GetClientBacklog(SleeperKey) <= Bound);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            Received += Reader->readAll();
        }
        QCOMPARE(Gone.count(), 1);
        QCOMPARE(Gone.first().first().toString(), SleeperKey);
        QCOMPARE(Port->GetClientBacklog(SleeperKey), qint64(-1));
        QCOMPARE(Port->GetConnectionCount(), DWord(1));
        Received += ReadUntil(Reader, Sent - Received.size());
        QCOMPARE(Received.size(), Sent);
        // Once it reads again, it finds its connection reset.
        Sleeper->setReadBufferSize(0);
        QTRY_COMPARE(Sleeper->state(), QAbstractSocket::UnconnectedState);
    }

    // A write reaches the system at once, without a pass of the event loop;
    // what is written to any client while one is held waits (and counts as
    // that client's backlog) until it is flushed, then leaves in one piece.
    void writesLeaveAtOnceAndHeldOnesOnFlush()
    {
        quint16 const Number = OpenPort(0, 0);
        RawClient Client(Number);
        RawClient Other(Number);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(2));
        QString const Key = Client.Key();
        QVERIFY(Port->SendData("one", Key));
        QCOMPARE(Client.Read(3), QByteArray("one"));
        Port->HoldClient(Key);
        QVERIFY(Port->SendData("a", Key));
        QVERIFY(Port->SendData("bc", QString()));
        QVERIFY(Port->SendData("d", Other.Key()));
        QCOMPARE(Port->GetClientBacklog(Key), qint64(3));
        QCOMPARE(Port->GetClientBacklog(Other.Key()), qint64(3));
        QVERIFY(Client.Nothing());
        QVERIFY(Other.Nothing());
        Port->FlushClient(Key);
        QCOMPARE(Port->GetClientBacklog(Key), qint64(0));
        QCOMPARE(Port->GetClientBacklog(Other.Key()), qint64(0));
        QCOMPARE(Client.Read(3), QByteArray("abc"));
        QCOMPARE(Other.Read(3), QByteArray("bcd"));
        // Not held any more: at once again.
        QVERIFY(Port->SendData("e", Other.Key()));
        QCOMPARE(Other.Read(1), QByteArray("e"));
    }

    // Once the system takes no more for a client, what follows waits behind
    // what it did not take, in order, even when the client has made room
    // meanwhile.
    void bytesTheSystemDoesNotTakeKeepTheirOrder()
    {
        quint16 const Number = OpenPort(0, 64 * 1024 * 1024);
        RawClient Client(Number, 4096);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
        QString const Key = Client.Key();
        QByteArray Sent;
        for (int Block = 0; Port->GetClientBacklog(Key) == 0 && Block < 4096; ++Block)
        {
            QByteArray const Bytes = QByteArray::number(Block).leftJustified(1024, '.');
            QVERIFY(Port->SendData(Bytes, Key));
            Sent += Bytes;
        }
        QVERIFY(Port->GetClientBacklog(Key) > 0);
        QByteArray Received = Client.Read(4096);
        QVERIFY(Port->SendData("tail", Key));
        Sent += "tail";
        QElapsedTimer Timer;
        Timer.start();
        while (Received.size() < Sent.size() && Timer.elapsed() < 20000)
        {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            Received += Client.Available();
        }
        QCOMPARE(Received, Sent);
    }

    // A source goes out slice by slice with the event loop running between
    // slices; what is sent to its client meanwhile follows it, in order,
    // while the other clients get their copy at once.
    void sourceKeepsTheOrderOfItsClient()
    {
        quint16 const Number = OpenPort(0, 0);
        QObject Owner;
        QTcpSocket *Asker = Connect(Number, &Owner);
        QTcpSocket *Other = Connect(Number, &Owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(2));
        auto *Answer = new Source('a', 1000, 50);
        T_UTILS_BYTE_SOURCE const Shared(Answer);
        int Ticks = 0;
        QTimer Ticker;
        connect(&Ticker, &QTimer::timeout, [&Ticks] { ++Ticks; });
        Ticker.start(0);
        QVERIFY(Port->SendSource(Shared, KeyOf(*Asker)));
        QVERIFY(Port->SendData("<tail>", KeyOf(*Asker)));
        QVERIFY(Port->SendData("<all>", QString()));
        QCOMPARE(ReadUntil(Other, 5), QByteArray("<all>"));
        QByteArray const Got = ReadUntil(Asker, 50000 + 11);
        QCOMPARE(Got, QByteArray(50000, 'a') + "<tail><all>");
        QCOMPARE(Answer->Calls, 50);
        QVERIFY(Ticks >= 40);
        QVERIFY(!Port->SendSource(Shared, "127.0.0.1_1"));
    }

    // What is written to a held client before a source is sent to it comes
    // before the source; what is written after, behind it.
    void heldBytesComeBeforeTheSource()
    {
        quint16 const Number = OpenPort(0, 0);
        QObject Owner;
        QTcpSocket *Asker = Connect(Number, &Owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
        QString const Key = KeyOf(*Asker);
        Port->HoldClient(Key);
        QVERIFY(Port->SendData("<before>", Key));
        QVERIFY(Port->SendSource(T_UTILS_BYTE_SOURCE(new Source('s', 1000, 3)), Key));
        QVERIFY(Port->SendData("<after>", Key));
        Port->FlushClient(Key);
        QCOMPARE(ReadUntil(Asker, 8 + 3000 + 7), "<before>" + QByteArray(3000, 's') + "<after>");
    }

    // Sources sent one after the other, with bytes between and after them,
    // and held bytes of a later reading, reach their client in order even
    // while the slices of the first are still on their way.
    void sourcesAndBytesBetweenKeepTheirOrder()
    {
        quint16 const Number = OpenPort(0, 0);
        QObject Owner;
        QTcpSocket *Asker = Connect(Number, &Owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
        QString const Key = KeyOf(*Asker);
        QVERIFY(Port->SendSource(T_UTILS_BYTE_SOURCE(new Source('a', 256 * 1024, 40)), Key));
        QVERIFY(Port->SendData("<mid>", Key));
        Port->HoldClient(Key);
        QVERIFY(Port->SendData("<held>", Key));
        QVERIFY(Port->SendSource(T_UTILS_BYTE_SOURCE(new Source('b', 1000, 3)), Key));
        Port->FlushClient(Key);
        QVERIFY(Port->SendData("<tail>", Key));
        int const Size = 40 * 256 * 1024 + 5 + 6 + 3000 + 6;
        QByteArray const Got = ReadUntil(Asker, Size, 20000);
        QCOMPARE(Got.size(), Size);
        QVERIFY(Got == QByteArray(40 * 256 * 1024, 'a') + "<mid><held>" + QByteArray(3000, 'b') + "<tail>");
        QTRY_COMPARE(Port->GetClientBacklog(Key), qint64(0));
    }

    // An answer far larger than the bound reaches a client that reads: its
    // slices stay well below the bound.
    void readingClientGetsAnAnswerLargerThanTheBound()
    {
        qint64 const Bound = 64 * 1024;
        quint16 const Number = OpenPort(0, Bound);
        QObject Owner;
        QTcpSocket *Asker = Connect(Number, &Owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
        auto *Answer = new Source('a', 64 * 1024, 512);
        // Kept here: the port lets go of its source once done.
        T_UTILS_BYTE_SOURCE const Shared(Answer);
        QVERIFY(Port->SendSource(Shared, KeyOf(*Asker)));
        QByteArray const Got = ReadUntil(Asker, 512 * 16 * 1024, 20000);
        QCOMPARE(Got.size(), 512 * 16 * 1024);
        QCOMPARE(Answer->LargestAllowed, int(Bound / 4));
        QCOMPARE(Port->GetConnectionCount(), DWord(1));
    }

    // A source waits while its client does not read, and its client is not
    // dropped for it; bulk senders are told the client is backlogged. The
    // source goes with its client.
    void sourceWaitsForItsClient()
    {
        quint16 const Number = OpenPort(0, 64 * 1024 * 1024);
        QObject Owner;
        QTcpSocket *Sleeper = Connect(Number, &Owner, true);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
        QString const Key = KeyOf(*Sleeper);
        QVERIFY(!CLASS_UNIVERSALPORT::IsClientBacklogged(Key));
        auto *Endless = new Source('e', 64 * 1024, -1);
        QWeakPointer<CLASS_UTILS_BYTE_SOURCE> Watch;
        {
            T_UTILS_BYTE_SOURCE const Shared(Endless);
            Watch = Shared;
            QVERIFY(Port->SendSource(Shared, Key));
        }
        QTRY_VERIFY(CLASS_UNIVERSALPORT::IsClientBacklogged(Key));
        // Left free, it would have made hundreds of megabytes by now.
        SpinEvents(300);
        QVERIFY(qint64(Endless->Calls) * 64 * 1024 < 32 * 1024 * 1024);
        QVERIFY(Port->GetClientBacklog(Key) < Port->GetBacklogMark() + 2 * 64 * 1024);
        int const Calls = Endless->Calls;
        QCOMPARE(Port->GetConnectionCount(), DWord(1));
        // Reading lets it go on.
        ReadUntil(Sleeper, 8 * 1024 * 1024);
        QVERIFY(Endless->Calls > Calls + 10);
        Sleeper->abort();
        QTRY_VERIFY(Watch.isNull());
        QCOMPARE(Port->GetConnectionCount(), DWord(0));
    }

    // Bytes kept behind a source count towards the bound.
    void bytesBehindASourceAreBounded()
    {
        quint16 const Number = OpenPort(0, 256 * 1024);
        QObject Owner;
        QTcpSocket *Sleeper = Connect(Number, &Owner, true);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
        QString const Key = KeyOf(*Sleeper);
        QVERIFY(Port->SendSource(T_UTILS_BYTE_SOURCE(new Source('e', 16 * 1024, -1)), Key));
        QSignalSpy Gone(Port.data(), &CLASS_UNIVERSALPORT_TCP_SERVER::SIGNAL_DisconnectClient);
        for (int Round = 0; Round < 64 && Gone.isEmpty(); ++Round)
        {
            Port->SendData(QByteArray(8 * 1024, 'b'), Key);
            SpinEvents(2);
        }
        QTRY_COMPARE(Gone.count(), 1);
        QCOMPARE(Port->GetConnectionCount(), DWord(0));
    }

    // Connections that closed or were reset before the server took them do
    // not count against the limit, nor do counted ones whose close has not
    // been handled yet: a client that comes next is admitted at once.
    void closedConnectionsDoNotCount()
    {
        quint16 const Number = OpenPort(2, 0);
        QObject Owner;
        QTcpSocket *Kept = Connect(Number, &Owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
        for (int Cycle = 0; Cycle < 600; ++Cycle)
        {
            ConnectAndClose(Number, Cycle % 2 == 1);
            // Fewer than the listen backlog wait at a time.
            if (Cycle % 40 == 39 && Cycle < 599)
                SpinEvents(5);
        }
        QTcpSocket *Next = Connect(Number, &Owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(2));
        Next->write("ok");
        QByteArray Got;
        connect(Port.data(), &CLASS_UNIVERSALPORT::SIGNAL_NewDataAvailable,
                [&Got](QByteArray Data, QString) { Got += Data; });
        QTRY_COMPARE(Got, QByteArray("ok"));
        QCOMPARE(Next->state(), QAbstractSocket::ConnectedState);

        // Both counted clients close; the next one comes before the server
        // has handled either close.
        QTcpSocket *Third = nullptr;
        Kept->abort();
        Next->abort();
        Third = Connect(Number, &Owner);
        SpinEvents(100);
        QCOMPARE(Third->state(), QAbstractSocket::ConnectedState);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
    }
};
DRX_TEST(TestTcpServerBounds)

#include "tst_tcp_server_bounds.moc"
