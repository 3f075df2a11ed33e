// The epoll event dispatcher in a thread of its own, driven pass by pass:
// timers on a clock the test moves, socket notifiers over socket pairs and
// over Qt's own TCP sockets, wake-ups from other threads.

#include "drxtest.h"

#include "QT_UTILS/UTILS_EventDispatcher.h"

#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
qint64 const MS = 1000 * 1000;

// A thread with the dispatcher that runs Body instead of an event loop.
class T_THREAD : public QThread
{
public:
    explicit T_THREAD(std::function<void()> Body, bool FakeClock = true) : Body(std::move(Body))
    {
        std::function<qint64()> Clock;
        if (FakeClock)
            Clock = [this] { return Time.load(); };
        setEventDispatcher(new CLASS_UTILS_EVENT_DISPATCHER(nullptr, Clock));
    }
    void Run()
    {
        start();
        wait();
    }
    std::atomic<qint64> Time{1000 * 1000 * MS};

protected:
    void run() override { Body(); }

private:
    std::function<void()> Body;
};

CLASS_UTILS_EVENT_DISPATCHER *Dispatcher()
{
    return static_cast<CLASS_UTILS_EVENT_DISPATCHER *>(QAbstractEventDispatcher::instance());
}

// One pass that does not wait.
void Pass()
{
    Dispatcher()->processEvents(QEventLoop::AllEvents);
}

// Notes the timer events it receives, by name.
class T_RECORDER : public QObject
{
public:
    QStringList Fired;
    QHash<int, QString> Names;
    std::function<void(int)> OnTimer;
    int Start(QString const &Name, int Ms, Qt::TimerType Type = Qt::PreciseTimer)
    {
        int const Id = startTimer(Ms, Type);
        Names.insert(Id, Name);
        return Id;
    }

protected:
    void timerEvent(QTimerEvent *Event) override
    {
        Fired << Names.value(Event->timerId());
        if (OnTimer)
            OnTimer(Event->timerId());
    }
};

// Two connected local sockets.
struct T_PAIR
{
    T_PAIR() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Fd); }
    ~T_PAIR()
    {
        Close(0);
        Close(1);
    }
    void Close(int Side)
    {
        if (Fd[Side] >= 0)
            ::close(Fd[Side]);
        Fd[Side] = -1;
    }
    int Fd[2] = {-1, -1};
};
} // namespace

class TestEventDispatcher : public QObject
{
    Q_OBJECT
private slots:
    // Timers fire when due, in the order they fall due (equal ones in the
    // order they were started); a zero-interval timer once a pass; a
    // single shot once; a repeating timer late by several intervals once,
    // then at its interval from then.
    void timersFireInOrderWhenDue()
    {
        QStringList Seen;
        T_THREAD *Self = nullptr;
        T_THREAD Thread([&] {
            T_RECORDER Timers;
            Timers.Start("slow", 30);
            int const Once = Timers.Start("once", 10);
            Timers.Start("zero", 0);
            Timers.Start("ten", 10);
            Timers.OnTimer = [&](int Id) {
                if (Id == Once)
                    Timers.killTimer(Id);
            };
            auto Step = [&](qint64 To) {
                Self->Time = Self->Time + To * MS;
                Pass();
                Seen << Timers.Fired.join(",");
                Timers.Fired.clear();
            };
            Step(0);
            Step(9);
            Step(1);
            Step(10);
            Step(10);
            // Late by many intervals: once, not once for each.
            Step(100);
            Step(5);
            Step(5);
        });
        Self = &Thread;
        Thread.Run();
        QCOMPARE(Seen, (QStringList{"zero", "zero", "zero,once,ten", "zero,ten", "zero,slow,ten", "zero,ten,slow",
                                    "zero", "zero,ten"}));
    }

    // A timer whose handler runs a loop is not fired again inside it; a
    // timer killed by another's handler, or by its own, is not fired after.
    void timersAreNotReenteredNorFiredOnceKilled()
    {
        QStringList Fired;
        T_THREAD *Self = nullptr;
        T_THREAD Thread([&] {
            T_RECORDER Timers;
            int const Nested = Timers.Start("nested", 10);
            int const Killer = Timers.Start("killer", 20);
            int const Victim = Timers.Start("victim", 20);
            int const Suicide = Timers.Start("suicide", 20);
            bool VictimKilled = false;
            Timers.OnTimer = [&](int Id) {
                if (Id == Nested && Timers.Fired.count("nested") == 1)
                {
                    // Its next due time passes while it runs.
                    Self->Time = Self->Time + 10 * MS;
                    Pass();
                }
                else if (Id == Killer && !VictimKilled)
                {
                    Timers.killTimer(Victim);
                    VictimKilled = true;
                }
                else if (Id == Suicide)
                    Timers.killTimer(Suicide);
            };
            Self->Time = Self->Time + 10 * MS;
            Pass();
            Self->Time = Self->Time + 20 * MS;
            Pass();
            Timers.killTimer(Nested);
            Timers.killTimer(Killer);
            Fired = Timers.Fired;
        });
        Self = &Thread;
        Thread.Run();
        QCOMPARE(Fired, (QStringList{"nested", "killer", "suicide", "nested", "killer"}));
    }

    // What Qt asks of a dispatcher when an object moves between threads: its
    // timers with their intervals and kinds, their time left, and all of
    // them removed at once. Coarse timers of 20 s and more keep to whole
    // seconds.
    void registeredTimersAndTimeLeft()
    {
        QList<QAbstractEventDispatcher::TimerInfo> Listed;
        int Left = -2;
        int LeftCoarse = -2;
        int LeftAfter = -2;
        bool Removed = false;
        T_THREAD *Self = nullptr;
        T_THREAD Thread([&] {
            T_RECORDER Timers;
            int const Short = Timers.Start("short", 250);
            int const Long = Timers.Start("long", 25400, Qt::CoarseTimer);
            QObject Other;
            Other.startTimer(5);
            Listed = Dispatcher()->registeredTimers(&Timers);
            Self->Time = Self->Time + 100 * MS;
            Left = Dispatcher()->remainingTime(Short);
            LeftCoarse = Dispatcher()->remainingTime(Long);
            Removed = Dispatcher()->unregisterTimers(&Timers);
            LeftAfter = Dispatcher()->remainingTime(Short);
            Self->Time = Self->Time + 30 * 1000 * MS;
            Pass();
            QCoreApplication::sendPostedEvents();
        });
        Self = &Thread;
        Thread.Run();
        QCOMPARE(Listed.size(), 2);
        QCOMPARE(Listed.at(0).interval, 250);
        QCOMPARE(Listed.at(0).timerType, Qt::PreciseTimer);
        QCOMPARE(Listed.at(1).interval, 25000);
        QCOMPARE(Listed.at(1).timerType, Qt::VeryCoarseTimer);
        QCOMPARE(Left, 150);
        QCOMPARE(LeftCoarse, 24900);
        QVERIFY(Removed);
        QCOMPARE(LeftAfter, -1);
    }

    // A socket's notifiers fire when it is ready; a notifier switched off
    // by the handler of one activated before it in the same pass does not
    // fire (each handler here switches the other one off); a write notifier
    // fires while the socket takes bytes.
    void socketNotifiersFireWhenReady()
    {
        QStringList Seen;
        T_THREAD Thread([&] {
            T_PAIR A;
            T_PAIR B;
            QSocketNotifier ReadA(A.Fd[0], QSocketNotifier::Read);
            QSocketNotifier ReadB(B.Fd[0], QSocketNotifier::Read);
            QSocketNotifier WriteA(A.Fd[0], QSocketNotifier::Write);
            WriteA.setEnabled(false);
            auto Reader = [&](QString const &Name, int Fd, QSocketNotifier &Other) {
                return [&Seen, &Other, Name, Fd] {
                    Seen << Name;
                    char Byte;
                    if (::read(Fd, &Byte, 1) != 1)
                        Seen << "no byte";
                    Other.setEnabled(false);
                };
            };
            QObject::connect(&ReadA, &QSocketNotifier::activated, Reader("read", A.Fd[0], ReadB));
            QObject::connect(&ReadB, &QSocketNotifier::activated, Reader("read", B.Fd[0], ReadA));
            QObject::connect(&WriteA, &QSocketNotifier::activated, [&] {
                Seen << "write";
                WriteA.setEnabled(false);
            });
            Pass();
            Seen << "|";
            if (::write(A.Fd[1], "a", 1) != 1 || ::write(B.Fd[1], "b", 1) != 1)
                Seen << "not written";
            Pass();
            Seen << "|";
            // The one left out has its byte still waiting.
            ReadA.setEnabled(true);
            ReadB.setEnabled(true);
            Pass();
            Seen << "|";
            ReadA.setEnabled(true);
            ReadB.setEnabled(true);
            Pass();
            Seen << "|";
            WriteA.setEnabled(true);
            Pass();
        });
        Thread.Run();
        QCOMPARE(Seen, (QStringList{"|", "read", "|", "read", "|", "|", "write"}));
    }

    // What the system is asked: nothing for a watch switched on and off
    // again before a wait, nor for watches left as they were, however
    // often their sockets are ready; one call to watch a socket.
    void watchChangesCostNoCallsUntilTheyLast()
    {
        quint64 OnOff = 1;
        quint64 Unchanged = 1;
        quint64 Watched = 0;
        int Reads = 0;
        T_THREAD Thread([&] {
            T_PAIR A;
            Pass();
            quint64 const Start = Dispatcher()->GetWatchChanges();
            QSocketNotifier Write(A.Fd[0], QSocketNotifier::Write);
            Write.setEnabled(false);
            Pass();
            OnOff = Dispatcher()->GetWatchChanges() - Start;
            QSocketNotifier Read(A.Fd[0], QSocketNotifier::Read);
            QObject::connect(&Read, &QSocketNotifier::activated, [&] {
                char Byte;
                Reads += int(::read(A.Fd[0], &Byte, 1));
            });
            Pass();
            Watched = Dispatcher()->GetWatchChanges() - Start;
            for (int Round = 0; Round < 5; ++Round)
            {
                if (::write(A.Fd[1], "a", 1) != 1)
                    break;
                Pass();
            }
            Unchanged = Dispatcher()->GetWatchChanges() - Start - Watched;
        });
        Thread.Run();
        QCOMPARE(OnOff, quint64(0));
        QCOMPARE(Watched, quint64(1));
        QCOMPARE(Unchanged, quint64(0));
        QCOMPARE(Reads, 5);
    }

    // A socket closed behind its notifier's back, which is still on, and
    // its number taken by a new socket: the new socket's notifier fires.
    void aNumberTakenAgainIsWatchedAnew()
    {
        bool Fired = false;
        bool SameNumber = false;
        T_THREAD Thread([&] {
            auto *Old = new T_PAIR;
            auto *Stale = new QSocketNotifier(Old->Fd[0], QSocketNotifier::Read);
            Pass();
            int const Number = Old->Fd[0];
            Old->Close(0);
            T_PAIR New;
            SameNumber = New.Fd[0] == Number || New.Fd[1] == Number;
            int const Watched = New.Fd[0] == Number ? 0 : 1;
            QSocketNotifier Fresh(New.Fd[Watched], QSocketNotifier::Read);
            QObject::connect(&Fresh, &QSocketNotifier::activated, [&] { Fired = true; });
            Pass();
            if (::write(New.Fd[1 - Watched], "x", 1) == 1)
                Pass();
            delete Stale;
            delete Old;
        });
        Thread.Run();
        QVERIFY(SameNumber);
        QVERIFY(Fired);
    }

    // A wait with nothing due ends when another thread posts to the
    // waiting thread (the event, delivered at the next pass, interrupts that
    // pass's wait); an event loop's exit from another thread ends its wait.
    void postedEventsEndAWait()
    {
        std::atomic<QObject *> Target{nullptr};
        std::atomic<bool> Waited{false};
        bool Delivered = false;
        bool LoopEnded = false;
        T_THREAD Thread([&] {
            QObject Receiver;
            Target = &Receiver;
            while (!Delivered)
            {
                Dispatcher()->processEvents(QEventLoop::WaitForMoreEvents);
                Waited = true;
            }
            QEventLoop Loop;
            QTimer::singleShot(0, &Receiver, [&] {
                std::thread Poster([&] {
                    QMetaObject::invokeMethod(
                        &Receiver, [&] { Loop.exit(3); }, Qt::QueuedConnection);
                });
                Poster.join();
            });
            LoopEnded = Loop.exec() == 3;
            Target = nullptr;
        });
        Thread.start();
        while (Target.load() == nullptr)
            QThread::yieldCurrentThread();
        QMetaObject::invokeMethod(
            Target.load(),
            [&] {
                Delivered = true;
                Dispatcher()->interrupt();
            },
            Qt::QueuedConnection);
        QVERIFY(Thread.wait(60000));
        QVERIFY(Waited.load());
        QVERIFY(Delivered);
        QVERIFY(LoopEnded);
    }

    // Qt's TCP sockets on the dispatcher, on the real clock: a connection,
    // a request and its answer both ways, and the peer's close seen.
    // Sockets first: a connection waiting with its request when the loop
    // starts is taken and read before the events posted before the loop,
    // each pass until one finds no posted event (or the bound of passes);
    // the end is told once, before that pass's events.
    void socketsFirstUntilThePostedEventsHaveRun_data()
    {
        QTest::addColumn<bool>("PostsForever");
        QTest::addColumn<QStringList>("Wanted");
        QTest::newRow("settles") << false
                                 << QStringList{"read request", "queued 1", "queued 2", "|", "queued again", "|",
                                                "ended",        "|",        "|"};
        QTest::newRow("bound") << true
                               << QStringList{
                                      "read request", "queued 1", "queued 2",     "|", "queued again", "|", "ended",
                                      "queued again", "|",        "queued again", "|"};
    }
    void socketsFirstUntilThePostedEventsHaveRun()
    {
        QFETCH(bool, PostsForever);
        QFETCH(QStringList, Wanted);
        QStringList Seen;
        T_THREAD Thread([&] {
            QTcpServer Server;
            Server.listen(QHostAddress::LocalHost, 0);
            QTcpSocket *Peer = nullptr;
            QObject::connect(&Server, &QTcpServer::newConnection, [&] {
                Peer = Server.nextPendingConnection();
                QObject::connect(Peer, &QTcpSocket::readyRead, [&] { Seen << "read " + Peer->readAll().trimmed(); });
            });
            // Connected and written before the loop: the system holds both.
            int const Client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in To{};
            To.sin_family = AF_INET;
            To.sin_port = htons(Server.serverPort());
            To.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(Client, reinterpret_cast<sockaddr *>(&To), sizeof To) != 0 ||
                ::write(Client, "request\n", 8) != 8)
                Seen << "not sent";
            QObject Target;
            std::function<void()> Again = [&] {
                Seen << "queued again";
                if (PostsForever)
                    QMetaObject::invokeMethod(&Target, Again, Qt::QueuedConnection);
            };
            QMetaObject::invokeMethod(
                &Target,
                [&] {
                    Seen << "queued 1";
                    QMetaObject::invokeMethod(&Target, Again, Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
            QMetaObject::invokeMethod(
                &Target, [&] { Seen << "queued 2"; }, Qt::QueuedConnection);
            Dispatcher()->SocketsFirst([&] { Seen << "ended"; }, 3);
            for (int Count = 0; Count < 4; ++Count)
            {
                Pass();
                Seen << "|";
            }
            ::close(Client);
        });
        Thread.Run();
        QCOMPARE(Seen, Wanted);
    }

    void qtSocketsTalk()
    {
        QByteArray Received;
        QByteArray Answered;
        bool Closed = false;
        T_THREAD Thread(
            [&] {
                QTcpServer Server;
                Server.listen(QHostAddress::LocalHost, 0);
                QTcpSocket Client;
                QTcpSocket *Peer = nullptr;
                QObject::connect(&Server, &QTcpServer::newConnection, [&] {
                    Peer = Server.nextPendingConnection();
                    QObject::connect(Peer, &QTcpSocket::readyRead, [&] {
                        Received += Peer->readAll();
                        if (Received.endsWith('\n'))
                            Peer->write("answer\n");
                    });
                    QObject::connect(Peer, &QTcpSocket::disconnected, [&] { Closed = true; });
                });
                QObject::connect(&Client, &QTcpSocket::connected, [&] { Client.write("request\n"); });
                QObject::connect(&Client, &QTcpSocket::readyRead, [&] {
                    Answered += Client.readAll();
                    if (Answered.endsWith('\n'))
                        Client.disconnectFromHost();
                });
                Client.connectToHost(QHostAddress::LocalHost, Server.serverPort());
                QTimer Limit;
                Limit.setSingleShot(true);
                Limit.start(60000);
                while (!Closed && Limit.isActive())
                    Dispatcher()->processEvents(QEventLoop::WaitForMoreEvents);
            },
            false);
        Thread.Run();
        QCOMPARE(Received, QByteArray("request\n"));
        QCOMPARE(Answered, QByteArray("answer\n"));
        QVERIFY(Closed);
    }
};
DRX_TEST(TestEventDispatcher)

#include "tst_event_dispatcher.moc"
