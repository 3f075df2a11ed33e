// The TCP server port reading its clients' sockets itself: requests split
// over many readings, clients that half-close or reset, a client sending more
// than one reading takes, a client that takes none of its answers, many
// clients at once.

#include "drxtest.h"

#include <QScopedPointer>
#include <QTcpSocket>

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServer.h"
#include "comdriver_test_util.h"
#include "drxloopback.h"

#include <cerrno>
#include <thread>

#include <poll.h>
#include <sys/socket.h>

namespace
{
// Answers every complete line a client sent with "ok:<line>\n".
class LineAnswerer : public QObject
{
public:
    LineAnswerer(CLASS_UNIVERSALPORT_TCP_SERVER *port, Qt::ConnectionType kind) : Port(port)
    {
        connect(
            port, &CLASS_UNIVERSALPORT::SIGNAL_NewDataAvailable, this,
            [this](QByteArray data, QString key) { Answer(data, key); }, kind);
    }

private:
    void Answer(QByteArray const &data, QString const &key)
    {
        QByteArray &pending = Pending[key];
        pending += data;
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n'))
        {
            Port->SendData("ok:" + pending.left(end + 1), key);
            pending.remove(0, end + 1);
        }
    }
    CLASS_UNIVERSALPORT_TCP_SERVER *Port;
    QHash<QString, QByteArray> Pending;
};

QString KeyOf(int fd)
{
    sockaddr_in address{};
    socklen_t size = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    return "127.0.0.1_" + QString::number(ntohs(address.sin_port));
}

// The port's socket of a client; null when none.
QTcpSocket *ServedSocket(QObject *port, int fd)
{
    QString const key = KeyOf(fd);
    for (QTcpSocket *served : port->findChildren<QTcpSocket *>())
        if ("127.0.0.1_" + QString::number(served->peerPort()) == key)
            return served;
    return nullptr;
}

// Bytes of the client that the system holds for the port, unread.
bool UnreadByPort(QTcpSocket *served)
{
    char byte;
    return ::recv(int(served->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

bool SendAll(int fd, QByteArray const &data)
{
    return ::send(fd, data.constData(), size_t(data.size()), MSG_NOSIGNAL) == data.size();
}

// What the client receives up to the end of the stream (true) while the
// event loop runs, or what came within 10 s.
QByteArray ReceiveToTheEnd(int fd, bool *ended)
{
    QByteArray got;
    *ended = false;
    QElapsedTimer timer;
    timer.start();
    char block[4096];
    while (timer.elapsed() < 10000)
    {
        QCoreApplication::processEvents();
        ssize_t const read = ::recv(fd, block, sizeof(block), MSG_DONTWAIT);
        if (read > 0)
            got.append(block, int(read));
        else if (read == 0)
        {
            *ended = true;
            break;
        }
        else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            break;
    }
    return got;
}

// What the system holds for the client now.
QByteArray ReceiveAvailable(int fd)
{
    QByteArray got;
    char block[65536];
    for (;;)
    {
        ssize_t const read = ::recv(fd, block, sizeof(block), MSG_DONTWAIT);
        if (read <= 0)
            return got;
        got.append(block, int(read));
    }
}

QByteArray Pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int at = 0; at < size; ++at)
        bytes[at] = char('a' + (at * 7 + at / 4093) % 26);
    return bytes;
}
} // namespace

class TestTcpServerReading : public QObject
{
    Q_OBJECT
private:
    QScopedPointer<CLASS_UNIVERSALPORT_TCP_SERVER> Port;
    QScopedPointer<PortRecorder> Recorder;
    QList<int> Clients;

    quint16 OpenPort()
    {
        Port.reset(new CLASS_UNIVERSALPORT_TCP_SERVER(true, "TCP_SERVER_READING", nullptr));
        Recorder.reset(new PortRecorder(Port.data()));
        Port->SetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER(0, QHostAddress::LocalHost, 0, false, true));
        return Port->Open() ? Port->GetListeningPort() : 0;
    }
    int Connect(quint16 port)
    {
        int const fd = DrxTest::ConnectLoopback(port, 0, true);
        if (fd >= 0)
            Clients << fd;
        return fd;
    }
    // The bytes the port handed on for one client, in order, and how many
    // readings they came in.
    QByteArray DataOf(int fd, int *readings = nullptr) const
    {
        QByteArray all;
        int count = 0;
        for (int at = 0; at < Recorder->Data.size(); ++at)
            if (Recorder->Keys.at(at) == KeyOf(fd))
            {
                all += Recorder->Data.at(at);
                ++count;
            }
        if (readings != nullptr)
            *readings = count;
        return all;
    }

private slots:
    void cleanup()
    {
        for (int fd : Clients)
            ::close(fd);
        Clients.clear();
        Recorder.reset();
        Port.reset();
        SpinEvents(20);
    }

    // One byte a reading: each is handed on alone, in order, and the line
    // they make is answered once whole; the client's socket never reads
    // (never signals that it has bytes of its own).
    void requestSplitOverManyReadings()
    {
        quint16 const port = OpenPort();
        LineAnswerer answerer(Port.data(), Qt::DirectConnection);
        int const fd = Connect(port);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
        QTcpSocket *served = ServedSocket(Port.data(), fd);
        QVERIFY(served != nullptr);
        QSignalSpy socketRead(served, &QIODevice::readyRead);
        QByteArray const request("SYrdy with a long tail\n");
        for (char const byte : request)
        {
            QVERIFY(SendAll(fd, QByteArray(1, byte)));
            QTRY_VERIFY(!UnreadByPort(served) && DataOf(fd).endsWith(byte));
        }
        int readings = 0;
        QCOMPARE(DataOf(fd, &readings), request);
        QCOMPARE(readings, request.size());
        QCOMPARE(served->bytesAvailable(), qint64(0));
        bool ended = false;
        ::shutdown(fd, SHUT_WR);
        QCOMPARE(ReceiveToTheEnd(fd, &ended), "ok:" + request);
        QVERIFY(ended);
        QCOMPARE(socketRead.count(), 0);
    }

    // A client sends many requests in one go and shuts its sending side: it
    // gets every answer, those made at once and those made later by a queued
    // call, and then the end of the stream; the port counts it gone once.
    void halfCloseGetsEveryAnswerThenTheEnd_data()
    {
        QTest::addColumn<int>("Kind");
        QTest::addColumn<int>("Requests");
        QTest::newRow("answered at once, one request") << int(Qt::DirectConnection) << 1;
        QTest::newRow("answered at once, 3000 requests") << int(Qt::DirectConnection) << 3000;
        QTest::newRow("answered by a queued call") << int(Qt::QueuedConnection) << 3000;
    }
    void halfCloseGetsEveryAnswerThenTheEnd()
    {
        QFETCH(int, Kind);
        QFETCH(int, Requests);
        quint16 const port = OpenPort();
        LineAnswerer answerer(Port.data(), Qt::ConnectionType(Kind));
        QSignalSpy gone(Port.data(), &CLASS_UNIVERSALPORT_TCP_SERVER::SIGNAL_DisconnectClient);
        int const fd = Connect(port);
        QByteArray requests;
        QByteArray answers;
        for (int at = 0; at < Requests; ++at)
        {
            QByteArray const line = "request " + QByteArray::number(at) + "\n";
            requests += line;
            answers += "ok:" + line;
        }
        QVERIFY(SendAll(fd, requests));
        ::shutdown(fd, SHUT_WR);
        bool ended = false;
        QByteArray const got = ReceiveToTheEnd(fd, &ended);
        QCOMPARE(got.size(), answers.size());
        QVERIFY(got == answers);
        QVERIFY(ended);
        QTRY_COMPARE(gone.count(), 1);
        QCOMPARE(gone.first().first().toString(), KeyOf(fd));
        QCOMPARE(Port->GetConnectionCount(), DWord(0));
    }

    // A client resets its connection in the middle of a request: it is let
    // go (once) with the bytes it had sent handed on or not, and a client
    // connected beside it is still served.
    void resetMidRequest()
    {
        quint16 const port = OpenPort();
        LineAnswerer answerer(Port.data(), Qt::DirectConnection);
        QSignalSpy gone(Port.data(), &CLASS_UNIVERSALPORT_TCP_SERVER::SIGNAL_DisconnectClient);
        int const other = Connect(port);
        int const fd = Connect(port);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(2));
        QString const key = KeyOf(fd);
        QVERIFY(SendAll(fd, "SYrdy half a requ"));
        linger const reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        ::close(fd);
        Clients.removeAll(fd);
        QTRY_COMPARE(gone.count(), 1);
        QCOMPARE(gone.first().first().toString(), key);
        QCOMPARE(Port->GetConnectionCount(), DWord(1));
        QByteArray handed;
        for (int at = 0; at < Recorder->Data.size(); ++at)
            if (Recorder->Keys.at(at) == key)
                handed += Recorder->Data.at(at);
        QVERIFY(QByteArray("SYrdy half a requ").startsWith(handed));
        QVERIFY(!Port->SendData("late", key));

        QVERIFY(SendAll(other, "still here\n"));
        ::shutdown(other, SHUT_WR);
        bool ended = false;
        QCOMPARE(ReceiveToTheEnd(other, &ended), QByteArray("ok:still here\n"));
        QVERIFY(ended);
        QTRY_COMPARE(gone.count(), 2);
    }

    // A client sends a request and closes at once with bytes of the port's
    // unread (the system then resets the connection): the request is handed
    // on even when the port writes to the client before it reads it (a
    // change sent to every client), and the client is let go once.
    void requestBeforeAResetIsHandedOn()
    {
        quint16 const port = OpenPort();
        QSignalSpy gone(Port.data(), &CLASS_UNIVERSALPORT_TCP_SERVER::SIGNAL_DisconnectClient);
        int const fd = Connect(port);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
        QString const key = KeyOf(fd);
        QVERIFY(Port->SendData("unread\n", key));
        pollfd answered{fd, POLLIN, 0};
        QCOMPARE(::poll(&answered, 1, 10000), 1);
        QVERIFY(SendAll(fd, "1SHsre\n"));
        ::close(fd);
        Clients.removeAll(fd);
        // No event handled yet: the port writes before it reads.
        Port->SendData("a change\n", key);
        QTRY_COMPARE(Recorder->Keys, QStringList{key});
        QCOMPARE(Recorder->AllData(), QByteArray("1SHsre\n"));
        QTRY_COMPARE(gone.count(), 1);
        QCOMPARE(Port->GetConnectionCount(), DWord(0));
        SpinEvents(20);
        QCOMPARE(gone.count(), 1);
    }

    // A client sends 4 MiB at once: the port hands them on in order in
    // readings of at most 64 KiB, and a request of another client sent
    // after the first of them is handed on before the last.
    void clientSendingMoreThanAReadingTakes()
    {
        quint16 const port = OpenPort();
        int const fast = Connect(port);
        int const other = Connect(port);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(2));
        QTcpSocket *servedOther = ServedSocket(Port.data(), other);
        QVERIFY(servedOther != nullptr);
        QByteArray const flood = Pattern(4 * 1024 * 1024);
        bool floodSent = false;
        std::thread sender([&] { floodSent = SendAll(fast, flood); });
        // One pass of the event loop hands on one reading a client at most.
        QElapsedTimer timer;
        timer.start();
        int readings = 0;
        while (readings == 0 && timer.elapsed() < 10000)
        {
            QCoreApplication::processEvents();
            DataOf(fast, &readings);
        }
        QCOMPARE(readings, 1);
        // The other client's request waits for the port before the loop runs on.
        QVERIFY(SendAll(other, "x\n"));
        while (!UnreadByPort(servedOther) && timer.elapsed() < 10000)
            std::this_thread::yield();
        QVERIFY(UnreadByPort(servedOther));
        while (DataOf(fast).size() < flood.size() && timer.elapsed() < 20000)
            QCoreApplication::processEvents();
        sender.join();
        QVERIFY(floodSent);
        QByteArray const got = DataOf(fast, &readings);
        QCOMPARE(got.size(), flood.size());
        QVERIFY(got == flood);
        QVERIFY(readings >= 64);
        int lastFast = -1;
        int firstOther = -1;
        for (int at = 0; at < Recorder->Data.size(); ++at)
        {
            if (Recorder->Keys.at(at) == KeyOf(fast))
            {
                QVERIFY(Recorder->Data.at(at).size() <= 64 * 1024);
                lastFast = at;
            }
            else if (firstOther < 0)
                firstOther = at;
        }
        QVERIFY(firstOther >= 0);
        QVERIFY2(firstOther < lastFast, qPrintable(QString("%1 %2").arg(firstOther).arg(lastFast)));
        QCOMPARE(DataOf(other), QByteArray("x\n"));
    }

    // A paused client's bytes stay with the system, its end of stream too,
    // while another client's are handed on; once resumed, they are handed on
    // in order and then the end is seen. Pausing or resuming a client the
    // port does not have does nothing.
    void pausedClientWaits()
    {
        quint16 const port = OpenPort();
        QSignalSpy gone(Port.data(), &CLASS_UNIVERSALPORT_TCP_SERVER::SIGNAL_DisconnectClient);
        int const paused = Connect(port);
        int const other = Connect(port);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(2));
        QTcpSocket *served = ServedSocket(Port.data(), paused);
        QVERIFY(served != nullptr);
        QVERIFY(SendAll(paused, "first\n"));
        QTRY_COMPARE(DataOf(paused), QByteArray("first\n"));
        Port->PauseReading(KeyOf(paused));
        Port->PauseReading("10.0.0.9_1");
        QVERIFY(SendAll(paused, "second\n"));
        ::shutdown(paused, SHUT_WR);
        QTRY_VERIFY(UnreadByPort(served));
        // The port has read the other client since the paused one's bytes came.
        QVERIFY(SendAll(other, "other\n"));
        QTRY_COMPARE(DataOf(other), QByteArray("other\n"));
        QCOMPARE(DataOf(paused), QByteArray("first\n"));
        QVERIFY(UnreadByPort(served));
        QCOMPARE(gone.count(), 0);
        Port->ResumeReading("10.0.0.9_1");
        Port->ResumeReading(KeyOf(paused));
        QTRY_COMPARE(DataOf(paused), QByteArray("first\nsecond\n"));
        QTRY_COMPARE(gone.count(), 1);
        QCOMPARE(gone.first().first().toString(), KeyOf(paused));
    }

    // A client that sends request after request and takes none of its
    // answers (16 times as large) is not read once they wait past the mark:
    // it is held back alone, not let go for its output bound, another client
    // is answered meanwhile; once it reads, it is read again, every request
    // answered.
    void clientTakingNoneOfItsAnswersIsHeldBack()
    {
        Port.reset(new CLASS_UNIVERSALPORT_TCP_SERVER(true, "TCP_SERVER_READING", nullptr));
        Recorder.reset(new PortRecorder(Port.data()));
        CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER Settings(0, QHostAddress::LocalHost, 0, false, true);
        Settings.SetMaxClientOutput(4 << 20);
        Port->SetConfiguration(Settings);
        QVERIFY(Port->Open());
        quint16 const port = Port->GetListeningPort();
        QHash<QString, QByteArray> Pending;
        QObject Answerer;
        connect(Port.data(), &CLASS_UNIVERSALPORT::SIGNAL_NewDataAvailable, &Answerer,
                [&](QByteArray data, QString key) {
                    QByteArray &pending = Pending[key];
                    pending += data;
                    for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n'))
                    {
                        Port->SendData(pending.left(end).repeated(16) + '\n', key);
                        pending.remove(0, end + 1);
                    }
                });
        int const silent = DrxTest::ConnectLoopback(port, 4096, true);
        int const other = Connect(port);
        QVERIFY(silent >= 0);
        Clients << silent;
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(2));
        QByteArray const Line = Pattern(63) + '\n';
        int const Lines = 16384;
        bool sent = false;
        std::thread sender([&] { sent = SendAll(silent, Line.repeated(Lines)); });
        // Held back: what it sent waits in the system, its connection stays.
        QTcpSocket *served = ServedSocket(Port.data(), silent);
        QVERIFY(served != nullptr);
        QTRY_VERIFY(UnreadByPort(served) && Port->GetClientBacklog(KeyOf(silent)) >= (1 << 20));
        QVERIFY(DataOf(silent).size() < Line.size() * Lines);
        QVERIFY(SendAll(other, "x\n"));
        QByteArray answer;
        QTRY_VERIFY((answer += ReceiveAvailable(other)).size() >= 17);
        QCOMPARE(answer, QByteArray("x").repeated(16) + '\n');
        // It reads: every request of it is read and answered.
        qint64 received = 0;
        QElapsedTimer timer;
        timer.start();
        while (received < qint64(Line.size() - 1) * 16 * Lines + Lines && timer.elapsed() < 60000)
        {
            QCoreApplication::processEvents();
            received += ReceiveAvailable(silent).size();
        }
        sender.join();
        QVERIFY(sent);
        QCOMPARE(received, qint64(Line.size() - 1) * 16 * Lines + Lines);
        QCOMPARE(Port->GetConnectionCount(), DWord(2));
    }

    // 64 clients at once, each sending its request in two halves between the
    // others' and then half-closing: each gets its own answer and the end of
    // its stream, and the port counts them all gone.
    void manyClientsAtOnce()
    {
        quint16 const port = OpenPort();
        LineAnswerer answerer(Port.data(), Qt::DirectConnection);
        QSignalSpy gone(Port.data(), &CLASS_UNIVERSALPORT_TCP_SERVER::SIGNAL_DisconnectClient);
        int const count = 64;
        QList<int> fds;
        // Taken one by one: the system queues few connections not yet taken.
        for (int at = 0; at < count; ++at)
        {
            fds << Connect(port);
            QVERIFY(fds.last() >= 0);
            QTRY_COMPARE(Port->GetConnectionCount(), DWord(at + 1));
        }
        for (int at = 0; at < count; ++at)
            QVERIFY(SendAll(fds[at], "client " + QByteArray::number(at)));
        SpinEvents(5);
        for (int at = 0; at < count; ++at)
        {
            QVERIFY(SendAll(fds[at], " asks\n"));
            ::shutdown(fds[at], SHUT_WR);
        }
        for (int at = 0; at < count; ++at)
        {
            bool ended = false;
            QCOMPARE(ReceiveToTheEnd(fds[at], &ended), "ok:client " + QByteArray::number(at) + " asks\n");
            QVERIFY(ended);
        }
        QTRY_COMPARE(gone.count(), count);
        QCOMPARE(Port->GetConnectionCount(), DWord(0));
    }
};
DRX_TEST(TestTcpServerReading)

#include "tst_tcp_server_reading.moc"
