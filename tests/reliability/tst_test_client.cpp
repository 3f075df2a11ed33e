// The test client itself: an indexed question takes the answer of its own
// indexes, not a change of another index pushed first; ports are handed out
// once and claimed. A plain socket thread stands in for the device.

#include "drxdevice.h"
#include "drxports.h"
#include "drxtest.h"

#include <QSet>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// Accepts one client; for each line read, sends the lines Replies gives.
class FAKE_DEVICE
{
public:
    explicit FAKE_DEVICE(std::function<QByteArray(QByteArray const &)> Replies) : Replies(std::move(Replies))
    {
        Listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(Listener, reinterpret_cast<sockaddr *>(&Address), sizeof(Address));
        ::listen(Listener, 1);
        socklen_t Length = sizeof(Address);
        ::getsockname(Listener, reinterpret_cast<sockaddr *>(&Address), &Length);
        Port = ntohs(Address.sin_port);
        Worker = std::thread([this] { Serve(); });
    }
    ~FAKE_DEVICE()
    {
        ::shutdown(Listener, SHUT_RDWR);
        ::close(Listener);
        Worker.join();
    }
    quint16 Port = 0;

private:
    void Serve()
    {
        int const Client = ::accept(Listener, nullptr, nullptr);
        if (Client < 0)
            return;
        QByteArray Pending;
        char Buffer[256];
        ssize_t Got;
        while ((Got = ::read(Client, Buffer, sizeof(Buffer))) > 0)
        {
            Pending.append(Buffer, int(Got));
            int End;
            while ((End = Pending.indexOf('\n')) >= 0)
            {
                QByteArray const Reply = Replies(Pending.left(End));
                Pending.remove(0, End + 1);
                if (::write(Client, Reply.constData(), size_t(Reply.size())) < 0)
                    break;
            }
        }
        ::close(Client);
    }
    std::function<QByteArray(QByteArray const &)> Replies;
    int Listener = -1;
    std::thread Worker;
};
} // namespace

class TestTestClient : public QObject
{
    Q_OBJECT
private slots:
    void answerOfItsOwnIndexes()
    {
        // Each question is preceded by a change of another index (or of the
        // same unindexed variable) pushed to every client.
        FAKE_DEVICE Fake([](QByteArray const &Line) -> QByteArray {
            if (Line == "1,CBsta")
                return "CBsta0,1\nCBsta1,0\n";
            if (Line == "6,1,0,100PRpoh")
                return "PRpoh6,2,0,i0\nPRpoh6,1,0,i42c80000\n";
            if (Line == "0,\"copies\"CBepa")
                return "CBepa1,\"other\"\nCBepa0,\"copies\"\n";
            if (Line == "SYrdy")
                return "SYrdy1\n";
            return "?\n";
        });
        DrxTest::Device D;
        D.Socket.connectToHost(QHostAddress::LocalHost, Fake.Port);
        QVERIFY(D.Socket.waitForConnected(5000));
        QCOMPARE(D.Ask("1,CBsta", "CBsta"), QByteArray("CBsta1,0"));
        QCOMPARE(D.Ask("6,1,0,100PRpoh", "PRpoh"), QByteArray("PRpoh6,1,0,i42c80000"));
        QCOMPARE(D.Ask("0,\"copies\"CBepa", "CBepa"), QByteArray("CBepa0,\"copies\""));
        QCOMPARE(D.Ask("SYrdy", "SYrdy"), QByteArray("SYrdy1"));
        D.Socket.disconnectFromHost();
    }

    void portsHandedOutOnce()
    {
        // Beyond one block of the allocator; each port holds a claim (a
        // descriptor) for the rest of the process.
        QSet<quint16> Seen;
        for (int n = 0; n < 400; ++n)
        {
            quint16 const Port = DrxTest::FreePort();
            QVERIFY(Port != 0);
            QVERIFY2(!Seen.contains(Port), qPrintable(QString::number(Port)));
            Seen.insert(Port);
        }
    }

    // A port handed out is claimed: neither this process nor another test
    // process gets it again, whatever happens to the port meanwhile.
    void portsAreClaimedAcrossProcesses()
    {
        quint16 const Port = DrxTest::FreePort();
        QVERIFY(!DrxTest::ClaimPort(Port));
        pid_t const Child = ::fork();
        QVERIFY(Child >= 0);
        if (Child == 0)
            ::_exit(DrxTest::ClaimPort(Port) ? 1 : 0);
        int Status = 0;
        QCOMPARE(::waitpid(Child, &Status, 0), Child);
        QVERIFY(WIFEXITED(Status));
        QCOMPARE(WEXITSTATUS(Status), 0);
        // A port nobody claimed is claimed by the first asker only. Other test
        // processes claim ports meanwhile: the child takes the first one after
        // Port that it can claim.
        pid_t const First = ::fork();
        QVERIFY(First >= 0);
        if (First == 0)
        {
            for (int Other = Port + 1; Other < Port + 1000 && Other <= 65535; ++Other)
                if (DrxTest::ClaimPort(quint16(Other)))
                    ::_exit(DrxTest::ClaimPort(quint16(Other)) ? 1 : 0);
            ::_exit(2);
        }
        QCOMPARE(::waitpid(First, &Status, 0), First);
        QCOMPARE(WEXITSTATUS(Status), 0);
    }
};
DRX_TEST(TestTestClient)

#include "tst_test_client.moc"
