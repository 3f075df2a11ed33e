// Loss window of a kill under load: a client writes the device label without
// pause, each write acknowledged by its answer, while CPU hogs keep every
// core busy; the device is killed (SIGKILL) after a random 2 to 4 s, started
// again, and the recalled label names the write whose acknowledgement is
// compared with the last one: the acknowledged time lost. Several kills:
// worst and median.
//   bench_reliability [kills] [hogs] [disk writers] [bulk]
// (5 kills; hogs: twice the cores; disk writers: none; each rewrites 1 MiB
// and syncs it every 50 ms in the session folder, so that syncs wait; bulk 1:
// a second client rewrites 16 indexed label variables without pause, so that
// the bank rewrites their files all the time)

#include "benchstats.h"
#include "drxdevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
class Hogs
{
public:
    Hogs(int Count, int Writers, QString const &Folder)
    {
        for (int n = 0; n < Count; ++n)
            Threads.emplace_back([this] {
                volatile quint64 Spin = 0;
                while (!Stop.load(std::memory_order_relaxed))
                    ++Spin;
            });
        for (int n = 0; n < Writers; ++n)
            Threads.emplace_back([this, Path = Folder + "/disk-load-" + QString::number(n)] {
                QByteArray const Block(1 << 20, 'x');
                while (!Stop.load(std::memory_order_relaxed))
                {
                    QFile File(Path);
                    if (File.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    {
                        File.write(Block);
                        File.flush();
                        ::fdatasync(File.handle());
                    }
                    QThread::msleep(50);
                }
                QFile::remove(Path);
            });
    }
    ~Hogs()
    {
        Stop = true;
        for (std::thread &T : Threads)
            T.join();
    }

private:
    std::atomic<bool> Stop{false};
    std::vector<std::thread> Threads;
};

// Writes index 0 of persistent label variables in turn, answers read.
class BulkWriter : public QThread
{
public:
    explicit BulkWriter(quint16 Port) : Port(Port) {}
    std::atomic<bool> Stop{false};

protected:
    void run() override
    {
        static char const *const Codes[] = {"INlab", "SClab", "OClab", "STlab", "PMlab", "MPbla", "LMlab", "TIlab",
                                            "MPlab", "EBlab", "LHlab", "NSlab", "SMlab", "MClab", "TAidt", "SNutx"};
        QTcpSocket Socket;
        Socket.connectToHost(QHostAddress::LocalHost, Port);
        if (!Socket.waitForConnected(5000))
            return;
        for (int n = 0; !Stop; ++n)
        {
            char const *Code = Codes[n % 16];
            Socket.write("0,\"B" + QByteArray::number(n) + "\"" + Code + "\n");
            Socket.flush();
            while (!Stop && !Socket.canReadLine() && Socket.waitForReadyRead(100))
            {
            }
            Socket.readAll();
        }
    }

private:
    quint16 Port;
};

// One kill; the acknowledged time lost in ms, -1 when the recall failed.
qint64 OneKill(int HogCount, int Writers, bool Bulk, int Round)
{
    DrxTest::Session S;
    QElapsedTimer Clock;
    QList<qint64> AckTimes; // by write number
    {
        auto D = std::make_unique<DrxTest::Device>();
        if (!D->Start(S) || !D->WaitReady())
            return -1;
        BulkWriter Second(S.QvpPort);
        if (Bulk)
            Second.start();
        Hogs Load(HogCount, Writers, S.Path());
        qint64 const KillAt = 2000 + QRandomGenerator::global()->bounded(2000);
        Clock.start();
        while (Clock.elapsed() < KillAt)
        {
            QByteArray const Value = "R" + QByteArray::number(Round) + "W" + QByteArray::number(AckTimes.size());
            if (D->Ask("\"" + Value + "\"DVlab", "DVlab", 10000) != "DVlab\"" + Value + "\"")
            {
                Second.Stop = true;
                Second.wait();
                return -1;
            }
            AckTimes << Clock.elapsed();
        }
        // SIGKILL of the device (and of its web server) under load.
        D.reset();
        Second.Stop = true;
        Second.wait();
    }
    DrxTest::Device Again;
    if (!Again.Start(S) || !Again.WaitReady())
        return -1;
    QByteArray const Label = Again.Ask("DVlab", "DVlab");
    QByteArray const Prefix = "DVlab\"R" + QByteArray::number(Round) + "W";
    if (!Label.startsWith(Prefix))
        return AckTimes.isEmpty() ? -1 : AckTimes.last(); // nothing of this run was kept
    int const Kept = Label.mid(Prefix.size()).chopped(1).toInt();
    if (Kept < 0 || Kept >= AckTimes.size())
        return -1;
    return AckTimes.last() - AckTimes.at(Kept);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    int const Kills = argc > 1 ? atoi(argv[1]) : 5;
    int const HogCount = argc > 2 ? atoi(argv[2]) : 2 * QThread::idealThreadCount();
    int const Writers = argc > 3 ? atoi(argv[3]) : 0;
    bool const Bulk = argc > 4 && atoi(argv[4]) != 0;
    QList<qint64> Lost;
    int Failed = 0;
    for (int Round = 0; Round < Kills; ++Round)
    {
        qint64 const Ms = OneKill(HogCount, Writers, Bulk, Round);
        std::printf("kill %d: %s\n", Round + 1,
                    Ms < 0 ? "recall failed" : qPrintable(QString::number(Ms) + " ms lost"));
        std::fflush(stdout);
        if (Ms < 0)
            ++Failed;
        else
            Lost << Ms;
    }
    if (!Lost.isEmpty())
        std::printf("loss window over %d kills with %d CPU hogs, %d disk writers%s: worst %lld ms, median %lld ms%s\n",
                    int(Lost.size()), HogCount, Writers, Bulk ? ", bulk rewrites" : "", DrxBench::Maximum(Lost),
                    DrxBench::Median(Lost), Failed > 0 ? qPrintable(QString(", %1 failed").arg(Failed)) : "");
    return Failed == 0 ? 0 : 1;
}
