// The real draxim under input that once harmed it: corrupt bank files,
// clients that never read what they are sent, the whole device-object tree
// asked for while another client works, and a storm of short connections.
// One session: a first run stores a value; the second run starts on the
// corrupted banks and serves the other cases, with a small output bound.

#include "drxdevice.h"
#include "drxloopback.h"
#include "drxtest.h"
#include "drxtool.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace
{
// Bytes that may wait for one client of the device under test.
int const OutputBound = 256 * 1024;

QByteArray Reproducer(QString const &Name)
{
    return DrxTest::ReadFile(QStringLiteral(DRX_SOURCE_DIR "/tests/fuzz/corpus/bank/") + Name);
}

// Writes Data into Folder under its CRC name (as a bank names its files).
QString PlaceBankFile(QString const &Folder, QByteArray const &Data)
{
    quint16 const Crc = qChecksum(Data.constData(), uint(Data.size()), Qt::ChecksumIso3309);
    QString const Path = Folder + "/" + QString::number(Crc) + ".json";
    DrxTest::WriteFile(Path, Data);
    return Path;
}

void SetAge(QString const &Path, int Seconds)
{
    struct timeval Times[2];
    gettimeofday(&Times[0], nullptr);
    Times[0].tv_sec -= Seconds;
    Times[1] = Times[0];
    ::utimes(QFile::encodeName(Path).constData(), Times);
}

void CloseWithReset(int Fd)
{
    linger const Linger{1, 0};
    ::setsockopt(Fd, SOL_SOCKET, SO_LINGER, &Linger, sizeof(Linger));
    ::close(Fd);
}

// One QVJ request; the answer frame without its 0x04, read into a buffer
// made large enough at once (Expected bytes) so that reading costs little.
QByteArray AskQvj(quint16 Port, QByteArray const &Request, int Expected, int TimeoutMs)
{
    QTcpSocket Client;
    Client.connectToHost(QHostAddress::LocalHost, Port);
    if (!Client.waitForConnected(5000))
        return QByteArray();
    Client.write(Request);
    QByteArray Data(Expected, Qt::Uninitialized);
    int Size = 0;
    QElapsedTimer Timer;
    Timer.start();
    while (Timer.elapsed() < TimeoutMs)
    {
        Client.waitForReadyRead(50);
        qint64 const Available = Client.bytesAvailable();
        if (Size + Available > Data.size())
            Data.resize(int(qMax<qint64>(Size + Available, qint64(Data.size()) * 2)));
        int const Got = int(qMax<qint64>(Client.read(Data.data() + Size, Available), 0));
        auto const *End = static_cast<char const *>(std::memchr(Data.constData() + Size, '\x04', size_t(Got)));
        Size += Got;
        if (End != nullptr)
            return Data.left(int(End - Data.constData()));
    }
    return QByteArray();
}

// Connects Socket, sends Request and returns the first frame (up to and with
// End) that starts with Prefix: the device may push the changes it makes (a
// start-up's last settings) to every client before it answers. All that came
// when none did within 10 s or before the connection ended.
QByteArray ConnectAndAsk(QTcpSocket &Socket, quint16 Port, QByteArray const &Request, char End,
                         QByteArray const &Prefix)
{
    Socket.connectToHost(QHostAddress::LocalHost, Port);
    if (!Socket.waitForConnected(5000))
        return QByteArray();
    Socket.write(Request);
    QByteArray Received;
    QElapsedTimer Timer;
    Timer.start();
    for (int From = 0;;)
    {
        int const To = Received.indexOf(End, From);
        if (To >= 0)
        {
            if (Received.mid(From).startsWith(Prefix))
                return Received.mid(From, To + 1 - From);
            From = To + 1;
            continue;
        }
        if (Timer.elapsed() >= 10000 || Socket.state() != QAbstractSocket::ConnectedState)
            return Received;
        if (Socket.waitForReadyRead(100))
            Received += Socket.readAll();
    }
}

bool SendAll(int Fd, QByteArray const &Data)
{
    return ::send(Fd, Data.constData(), size_t(Data.size()), MSG_NOSIGNAL) == Data.size();
}

// True when the peer has closed or reset the connection (nothing is read:
// what waits unread would hide the end of the connection from recv).
// A connection with a small receive window that the device has answered
// once (`Request`, an answer holding `Answer`) and that reads nothing more;
// -1 when no connection is answered within 60 s. The device may refuse a
// client while the connections of a burst before are still being let go.
int AnsweredSleeper(quint16 Port, QByteArray const &Request, QByteArray const &Answer)
{
    int Fd = -1;
    DrxTest::WaitFor(
        [&] {
            Fd = DrxTest::ConnectLoopback(Port, 4096);
            timeval const Limit{5, 0};
            ::setsockopt(Fd, SOL_SOCKET, SO_RCVTIMEO, &Limit, sizeof(Limit));
            QByteArray Received;
            if (Fd >= 0 && SendAll(Fd, Request))
                for (char Block[4096]; !Received.contains(Answer);)
                {
                    ssize_t const Got = ::recv(Fd, Block, sizeof(Block), 0);
                    if (Got <= 0)
                        break;
                    Received.append(Block, int(Got));
                }
            if (Received.contains(Answer))
                return true;
            if (Fd >= 0)
                ::close(Fd);
            Fd = -1;
            return false;
        },
        60000);
    return Fd;
}

bool PeerHasGone(int Fd)
{
    tcp_info Info{};
    socklen_t Size = sizeof(Info);
    if (::getsockopt(Fd, IPPROTO_TCP, TCP_INFO, &Info, &Size) != 0)
        return true;
    return Info.tcpi_state == TCP_CLOSE || Info.tcpi_state == TCP_CLOSE_WAIT;
}

// A QVP client of its own thread that reads one value every 10 ms and keeps
// the longest wait for an answer.
class Pinger : public QThread
{
public:
    explicit Pinger(quint16 Port) : Port(Port) {}
    std::atomic<bool> Stop{false};
    std::atomic<qint64> LongestMs{0};
    std::atomic<int> Answers{0};
    std::atomic<bool> Failed{false};

protected:
    void run() override
    {
        QTcpSocket Socket;
        Socket.connectToHost(QHostAddress::LocalHost, Port);
        if (!Socket.waitForConnected(5000))
        {
            Failed = true;
            return;
        }
        QByteArray Buffer;
        while (!Stop)
        {
            QElapsedTimer Timer;
            Timer.start();
            Socket.write("SYrdy\n");
            Socket.flush();
            while (!Buffer.contains('\n'))
            {
                if (Timer.elapsed() > 10000 ||
                    (!Socket.waitForReadyRead(1000) && Socket.state() != QAbstractSocket::ConnectedState))
                {
                    Failed = true;
                    return;
                }
                Buffer += Socket.readAll();
            }
            Buffer.remove(0, Buffer.indexOf('\n') + 1);
            LongestMs = qMax<qint64>(LongestMs, Timer.elapsed());
            ++Answers;
            QThread::msleep(10);
        }
    }

private:
    quint16 Port;
};
} // namespace

class TestReliability : public QObject
{
    Q_OBJECT
    DrxTest::Session Session{DrxTest::Session::NO_CARDS};
    DrxTest::Device Device;
    QStringList BadFiles;

    QString Bank(QString const &Relative) const { return Session.FilePath("QV_USER_INTERNAL/" + Relative); }

private slots:
    void initTestCase()
    {
        if (!QFileInfo::exists(QFileInfo(DrxTest::DraximPath()).path() + "/node/bin/node"))
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        {
            DrxTest::Device First;
            QVERIFY(First.Start(Session));
            QVERIFY(First.WaitReady());
            QCOMPARE(First.Ask("\"STAGE LEFT\"DVlab", "DVlab"), QByteArray("DVlab\"STAGE LEFT\""));
            QCOMPARE(First.Shutdown(2), 0);
        }
        // Corrupt files, newer than the good ones and named by their CRC:
        // in a variable's folder and in the descriptions.
        QString const Label = Bank("SaveVarFileBank/xDEV_LABEL__10002");
        QStringList const Good = QDir(Label).entryList({"*.json"}, QDir::Files);
        QCOMPARE(Good.size(), 1);
        SetAge(Label + "/" + Good.first(), 3600);
        BadFiles << PlaceBankFile(Label, Reproducer("bank-binary-json-20-bytes.bin"));
        BadFiles << PlaceBankFile(Label, Reproducer("bank-cbor-huge-text-length.bin"));
        QStringList const Dims = QDir(Bank("SaveDimensionsFileBank/DIM")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QStringList const Enums =
            QDir(Bank("SaveDimensionsFileBank/ENUM")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY(!Dims.isEmpty() && !Enums.isEmpty());
        BadFiles << PlaceBankFile(Bank("SaveDimensionsFileBank/DIM/") + Dims.first(),
                                  Reproducer("bank-binary-json-huge-base-size.bin"));
        BadFiles << PlaceBankFile(Bank("SaveDimensionsFileBank/ENUM/") + Enums.first(),
                                  Reproducer("bank-cbor-huge-text-length.bin"));

        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert("DRX_CLIENT_OUTPUT_LIMIT", QString::number(OutputBound));
        QVERIFY(Device.Start(Session, Env));
        QVERIFY(Device.WaitReady());
    }

    void cleanupTestCase()
    {
        if (Device.IsRunning())
            QCOMPARE(Device.Shutdown(2), 0);
    }

    // The device starts on the corrupt files, recalls the older good value,
    // names every bad file in its error trace and stays small.
    void corruptBankFilesAreSkipped()
    {
        QCOMPARE(Device.Ask("DVlab", "DVlab"), QByteArray("DVlab\"STAGE LEFT\""));
        // The trace thread writes the lines in its own time.
        for (QString const &Path : BadFiles)
            QVERIFY2(DrxTest::WaitFor(
                         [&] {
                             QString const Errors = Session.ErrorTrace();
                             return Errors.contains("DecodeStored() Line ") && Errors.contains(Path);
                         },
                         30000),
                     qPrintable(Path));
        QVERIFY2(Device.MemoryKb("VmHWM") < 64 * 1024, qPrintable(QString::number(Device.MemoryKb("VmHWM"))));
    }

    // 600 connections opened and closed (half of them reset) in a burst:
    // legitimate clients that come next are admitted at once.
    void connectionStormLocksNobodyOut()
    {
        for (int Cycle = 0; Cycle < 600; ++Cycle)
        {
            int const Fd = DrxTest::ConnectLoopback(Session.QvpPort);
            if (Fd < 0)
                continue;
            if (Cycle % 2 == 1)
                CloseWithReset(Fd);
            else
                ::close(Fd);
        }
        for (int Client = 0; Client < 12; ++Client)
        {
            QTcpSocket Socket;
            QByteArray const Answer = ConnectAndAsk(Socket, Session.QvpPort, "SYrdy\n", '\n', "SYrdy");
            QVERIFY2(Answer == "SYrdy1\n", qPrintable(QString("client %1: %2").arg(Client).arg(QString(Answer))));
        }
    }

    // 600 connections that send a request and close at once, without
    // reading the answer, on either server: 12 legitimate clients that come
    // next, one after the other, are all admitted and answered.
    void sendThenCloseStormLocksNobodyOut_data()
    {
        QTest::addColumn<bool>("Qvj");
        QTest::newRow("QVP") << false;
        QTest::newRow("QVJ") << true;
    }
    void sendThenCloseStormLocksNobodyOut()
    {
        QFETCH(bool, Qvj);
        quint16 const Port = Qvj ? Session.QvjPort : Session.QvpPort;
        QByteArray const Request =
            Qvj ? QByteArray("{\"op\":\"get\",\"path\":\"DeviceObject/system/@props/label\"}\x04") : "SYrdy\n";
        char const End = Qvj ? '\x04' : '\n';
        for (int Cycle = 0; Cycle < 600; ++Cycle)
        {
            int const Fd = DrxTest::ConnectLoopback(Port);
            if (Fd < 0)
                continue;
            SendAll(Fd, Request);
            ::close(Fd);
        }
        for (int Client = 0; Client < 12; ++Client)
        {
            QTcpSocket Socket;
            QByteArray const Answer = ConnectAndAsk(Socket, Port, Request, End,
                                                    Qvj ? "{\"path\":\"DeviceObject/system/@props/label\"" : "SYrdy");
            bool const Answered =
                Qvj ? Answer.startsWith("{\"path\":\"DeviceObject/system/@props/label\"") : Answer == "SYrdy1\n";
            QVERIFY2(Answered, qPrintable(QString("client %1: %2").arg(Client).arg(QString(Answer))));
        }
    }

    // A client sends its requests (in one send, byte by byte, more than the
    // device reads at once) and shuts its sending side while a thread of its
    // own sends: it reads every answer, in order, and then the end of the
    // stream; the device serves the next client.
    void requestsThenHalfClose_data()
    {
        QTest::addColumn<QList<QByteArray>>("Pieces");
        QTest::addColumn<int>("Pairs");
        QByteArray const Pair("SYrdy\nDVlab\n");
        QList<QByteArray> Bytes;
        for (char const Byte : Pair)
            Bytes << QByteArray(1, Byte);
        QTest::newRow("one pair in one send") << QList<QByteArray>{Pair} << 1;
        QTest::newRow("one pair, a send a byte") << Bytes << 1;
        QTest::newRow("2,000 pairs in one send") << QList<QByteArray>{Pair.repeated(2000)} << 2000;
        QTest::newRow("12,000 pairs in one send (144 kB)") << QList<QByteArray>{Pair.repeated(12000)} << 12000;
    }
    void requestsThenHalfClose()
    {
        QFETCH(QList<QByteArray>, Pieces);
        QFETCH(int, Pairs);
        int const Fd = DrxTest::ConnectLoopback(Session.QvpPort, 0, true);
        QVERIFY(Fd >= 0);
        timeval const Limit{30, 0};
        ::setsockopt(Fd, SOL_SOCKET, SO_RCVTIMEO, &Limit, sizeof(Limit));
        std::atomic<bool> Sent{true};
        std::thread Sender([&] {
            for (QByteArray const &Piece : Pieces)
                Sent = SendAll(Fd, Piece) && Sent;
            ::shutdown(Fd, SHUT_WR);
        });
        QByteArray Received;
        bool Ended = false;
        char Block[65536];
        for (;;)
        {
            ssize_t const Got = ::recv(Fd, Block, sizeof(Block), 0);
            if (Got <= 0)
            {
                Ended = Got == 0;
                break;
            }
            Received.append(Block, int(Got));
        }
        Sender.join();
        ::close(Fd);
        QVERIFY(Sent);
        QVERIFY2(Ended, qPrintable(QString("%1 bytes, then %2").arg(Received.size()).arg(strerror(errno))));
        // The changes the device pushes to every client are not answers.
        int Ready = 0;
        int Labels = 0;
        bool InOrder = true;
        for (QByteArray const &Line : Received.split('\n'))
        {
            if (Line == "SYrdy1")
                InOrder = InOrder && Ready++ == Labels;
            else if (Line.startsWith("DVlab\""))
                InOrder = InOrder && ++Labels == Ready;
        }
        QCOMPARE(Ready, Pairs);
        QCOMPARE(Labels, Pairs);
        QVERIFY(InOrder);
        QTcpSocket Next;
        QCOMPARE(ConnectAndAsk(Next, Session.QvpPort, "SYrdy\n", '\n', "SYrdy"), QByteArray("SYrdy1\n"));
    }

    // A line longer than the device reads into one client's buffer (131,072
    // bytes), sent at once: nothing of it is run, one E10 answers it, and the
    // next line is served.
    void overLongLineIsRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("Command");
        QTest::addColumn<int>("Count");
        QTest::addColumn<QByteArray>("Read");
        QTest::newRow("30,000 one-character writes") << QByteArray("7CTbri") << 30000 << QByteArray("CTbri");
        QTest::newRow("15,000 label writes") << QByteArray("\"REFUSED\"DVlab") << 15000 << QByteArray("DVlab");
    }
    void overLongLineIsRefusedWhole()
    {
        QFETCH(QByteArray, Command);
        QFETCH(int, Count);
        QFETCH(QByteArray, Read);
        QByteArray const Before = Device.Ask(Read, Read);
        QVERIFY(!Before.isEmpty());
        QVERIFY(Command.size() * Count > 131072);
        int const Fd = DrxTest::ConnectLoopback(Session.QvpPort, 0, true);
        QVERIFY(Fd >= 0);
        timeval const Limit{30, 0};
        ::setsockopt(Fd, SOL_SOCKET, SO_RCVTIMEO, &Limit, sizeof(Limit));
        std::atomic<bool> Sent{false};
        std::thread Sender([&] { Sent = SendAll(Fd, Command.repeated(Count) + "\nSYrdy\n"); });
        QByteArray Received;
        char Block[65536];
        while (!Received.contains("SYrdy1\n"))
        {
            ssize_t const Got = ::recv(Fd, Block, sizeof(Block), 0);
            if (Got <= 0)
                break;
            Received.append(Block, int(Got));
        }
        Sender.join();
        ::close(Fd);
        QVERIFY(Sent);
        // Changes the device pushes to every client are passed over.
        QList<QByteArray> Lines;
        for (QByteArray const &Line : Received.split('\n'))
            if (Line.startsWith('E') || Line.startsWith(Read) || Line.startsWith("SYrdy"))
                Lines << Line;
        QCOMPARE(Lines, (QList<QByteArray>{"E10", "SYrdy1"}));
        QCOMPARE(Device.Ask(Read, Read), Before);
    }

    // A QVP and a QVJ client that never read: one asks five full re-sends,
    // another client writes 10,000 changes. Both are let go once more than
    // the bound waits for them; the writer sees every echo; the device stays
    // small.
    void clientsThatNeverReadAreLetGo()
    {
        qint64 const Before = Device.MemoryKb();
        // Each is a client the device has answered: a connection still waiting
        // to be taken would never be let go.
        int const QvpSleeper = AnsweredSleeper(Session.QvpPort, "SYrdy\n", "SYrdy1\n");
        int const QvjSleeper =
            AnsweredSleeper(Session.QvjPort, "{\"op\":\"get\",\"path\":\"DeviceObject/system/@props/label\"}\x04",
                            "{\"path\":\"DeviceObject/system/@props/label\"");
        QVERIFY(QvpSleeper >= 0 && QvjSleeper >= 0);
        // Each asks what it never takes: the changes below then wait behind it in
        // the device, whatever the system takes of them (up to 4 MiB).
        QVERIFY(SendAll(QvjSleeper, "{\"op\":\"get\",\"path\":\"DeviceObject/presetBank\"}\x04"));
        for (int Request = 0; Request < 5; ++Request)
            QVERIFY(
                SendAll(QvpSleeper, DrxTest::ReadFile(DRX_SOURCE_DIR "/tests/fuzz/corpus/qvp/qvp-diese-mode-1.bin")));
        QTest::qWait(500);
        qint64 Peak = Device.MemoryKb();

        Device.Pending();
        int Echoes = 0;
        QByteArray const Padding(240, 'x');
        for (int Batch = 0; Batch < 100; ++Batch)
        {
            QByteArray Lines;
            for (int Line = 0; Line < 100; ++Line)
                Lines += "\"" + Padding + QByteArray::number(Batch * 100 + Line) + "\"HXpat\n";
            Device.Socket.write(Lines);
            QElapsedTimer Timer;
            Timer.start();
            while (Echoes < (Batch + 1) * 100 && Timer.elapsed() < 10000)
            {
                Device.Socket.waitForReadyRead(20);
                for (QByteArray const &Line : Device.Pending())
                    if (Line.startsWith("HXpat"))
                        ++Echoes;
            }
            Peak = qMax(Peak, Device.MemoryKb());
        }
        QCOMPARE(Echoes, 10000);
        QCOMPARE(Device.Ask("HXpat", "HXpat"), "HXpat\"" + Padding + "9999\"");
        QVERIFY2(DrxTest::WaitFor([&] { return PeerHasGone(QvpSleeper) && PeerHasGone(QvjSleeper); }, 60000),
                 PeerHasGone(QvpSleeper) ? "the QVJ client was not let go" : "the QVP client was not let go");
        // The trace lines reach the file after the clients are let go.
        QString Errors;
        QVERIFY(DrxTest::WaitFor(
            [&] {
                Errors = Session.ErrorTrace();
                return Errors.contains("TCP_SERVER_TOOLS - Client 127.0.0.1_") &&
                       Errors.contains("TCP_SERVER_DO - Client 127.0.0.1_");
            },
            20000));
        QVERIFY(Errors.contains("more than the limit of " + QString::number(OutputBound)));
        ::close(QvpSleeper);
        ::close(QvjSleeper);
        QVERIFY2(Peak - Before < 32 * 1024, qPrintable(QString("%1 -> %2 KiB").arg(Before).arg(Peak)));
        QCOMPARE(Device.Ask("SYrdy", "SYrdy"), QByteArray("SYrdy1"));
    }

    // The whole tree while another client reads every 10 ms: that client is
    // answered all along (several answers while the tree goes out, no wait
    // near the answer's own length; the 100 ms figure is bench/reliability's),
    // the answer is the parts of the tree put together, and the device comes
    // back to its size. A busy machine may hold any process now and then: the
    // get is tried up to three times (a device that holds its event loop while
    // it answers fails them all).
    void wholeTreeKeepsTheDeviceResponsive()
    {
        qint64 const Before = Device.MemoryKb();
        QByteArray const Request = DrxTest::ReadFile(DRX_SOURCE_DIR "/tests/fuzz/corpus/qvj/qvj-get-whole-tree.bin");
        QByteArray Whole;
        QStringList Waits;
        bool Kept = false;
        for (int Attempt = 0; Attempt < 3 && !Kept; ++Attempt)
        {
            Pinger Other(Session.QvpPort);
            Other.start();
            QVERIFY(DrxTest::WaitFor([&] { return Other.Answers > 5 || Other.Failed; }, 10000));
            // How long the idle device lets the client wait on this machine now.
            QTest::qWait(1000);
            qint64 const IdleLongestMs = Other.LongestMs;
            Other.LongestMs = 0;
            int const AnswersBefore = Other.Answers;
            QElapsedTimer Timer;
            Timer.start();
            Whole = AskQvj(Session.QvjPort, Request, 128 * 1024 * 1024, 120000);
            qint64 const Elapsed = Timer.elapsed();
            int const AnswersDuring = Other.Answers - AnswersBefore;
            QTest::qWait(100);
            Other.Stop = true;
            QVERIFY(Other.wait(15000));
            QVERIFY(!Other.Failed);
            qInfo() << "whole tree:" << Whole.size() << "bytes in" << Elapsed << "ms, longest wait of the other client"
                    << Other.LongestMs << "ms (idle" << IdleLongestMs << "ms), RSS" << Before << "->"
                    << Device.MemoryKb() << "KiB, peak" << Device.MemoryKb("VmHWM") << "KiB";
            Waits << QString("%1 of %2 ms, %3 answers").arg(Other.LongestMs).arg(Elapsed).arg(AnswersDuring);
            Kept = AnswersDuring >= 5 && Other.LongestMs < qMax<qint64>(Elapsed / 2, IdleLongestMs + 50);
        }
        QVERIFY2(Kept, qPrintable("longest waits: " + Waits.join("; ")));
        QVERIFY(Whole.size() > 90 * 1000 * 1000);
        QVERIFY(Device.MemoryKb() - Before < 50 * 1024);

        // The same bytes as the root's children answered one by one.
        QVERIFY(Whole.startsWith("{\"path\":\"DeviceObject\",\"value\":{\"") && Whole.endsWith("}}"));
        QByteArray Joined;
        int Position = 32;
        while (Position < Whole.size() - 2)
        {
            int const KeyEnd = Whole.indexOf("\":", Position);
            QByteArray const Name = Whole.mid(Position + 1, KeyEnd - Position - 1);
            QByteArray const Part = Device.Qvj("{\"op\":\"get\",\"path\":\"DeviceObject/" + Name + "\"}", 60000);
            QByteArray const Head = "{\"path\":\"DeviceObject/" + Name + "\",\"value\":";
            QVERIFY2(Part.startsWith(Head) && Part.endsWith('}'), Name.constData());
            QByteArray const Member = '"' + Name + "\":" + Part.mid(Head.size(), Part.size() - Head.size() - 1);
            QVERIFY2(Whole.mid(Position, Member.size()) == Member, Name.constData());
            Position += Member.size() + 1;
        }
        QCOMPARE(Position, Whole.size() - 1);

        // A fetch of the root is answered in slices too.
        QByteArray const Fetch =
            Device.Qvj(DrxTest::ReadFile(DRX_SOURCE_DIR "/tests/fuzz/corpus/qvj/qvj-fetch-whole-tree.bin").chopped(1));
        QVERIFY(Fetch.startsWith("{\"path\":\"DeviceObject\",\"value\":{"));
        QCOMPARE(Device.Ask("SYrdy", "SYrdy"), QByteArray("SYrdy1"));
    }
};
DRX_TEST(TestReliability)

#include "tst_reliability.moc"
