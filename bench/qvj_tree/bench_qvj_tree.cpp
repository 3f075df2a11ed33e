// The whole device-object tree over QVJ from a running draxim: get and fetch
// of the root, each while a second client reads one value every 10 ms. For
// each: time to the first and to the last byte, answer size, the device's
// resident memory before, at its peak and after, and the second client's
// longest wait. "bench_qvj_tree [draxim]" measures another build of draxim.
// First, the producer of those answers alone, in this process, over the tree
// of a device with default values: time to produce each answer and its rate
// ("bench_qvj_tree producer" measures that alone).
// "bench_qvj_tree soak [N] [draxim]": N gets of the root one after the other
// (200 unless given), with the device's resident memory and threads after
// the first and every 50th: neither may creep.

#include "benchdevice.h"
#include "deviceobject_fixture.h"

#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeAnswer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
struct Figures
{
    qint64 FirstByteMs = -1;
    qint64 LastByteMs = -1;
    qint64 Bytes = 0;
    qint64 LongestWaitMs = 0;
};

// Settle: how long the other client reads before the request.
Figures Measure(quint16 QvjPort, quint16 QvpPort, QByteArray const &Request, int SettleMs = 300)
{
    Figures Result;
    DrxBench::Prober Other(QvpPort);
    Other.start();
    QThread::msleep(SettleMs);
    QTcpSocket Client;
    Client.connectToHost(QHostAddress::LocalHost, QvjPort);
    if (!Client.waitForConnected(5000))
        return Result;
    QByteArray Chunk(4 * 1024 * 1024, Qt::Uninitialized);
    QElapsedTimer Timer;
    Timer.start();
    Client.write(Request);
    while (Client.waitForReadyRead(120000))
    {
        if (Result.FirstByteMs < 0)
            Result.FirstByteMs = Timer.elapsed();
        qint64 const Got = Client.read(Chunk.data(), Chunk.size());
        Result.Bytes += Got;
        if (Got > 0 && std::memchr(Chunk.constData(), '\x04', size_t(Got)) != nullptr)
            break;
    }
    Result.LastByteMs = Timer.elapsed();
    Other.Finish();
    Result.LongestWaitMs = Other.LongestMs;
    return Result;
}
// The answer to Op of the whole tree, produced in slices of the size the TCP
// server asks for; best of Rounds.
void MeasureProducer(CLASS_QVJ_PROTOCOL::ENUM_QVJ_OPERATOR Op, char const *Name, int Rounds)
{
    qint64 BestNs = -1;
    qint64 Bytes = 0;
    for (int Round = 0; Round < Rounds; ++Round)
    {
        CLASS_VARS_TREE_ANSWER Answer(DeviceObjectFixture::Root(), {}, false, Op, "bench", "\x04");
        QByteArray Slice;
        Bytes = 0;
        QElapsedTimer Timer;
        Timer.start();
        bool Done = false;
        while (!Done)
        {
            Slice.clear();
            Done = Answer.Produce(Slice, 256 * 1024);
            Bytes += Slice.size();
        }
        qint64 const Ns = Timer.nsecsElapsed();
        BestNs = BestNs < 0 ? Ns : qMin(BestNs, Ns);
    }
    std::printf("%-5s of the root, producer alone: %lld bytes in %.1f ms (%.0f MB/s), best of %d\n", Name, Bytes,
                double(BestNs) / 1e6, double(Bytes) * 1e3 / double(BestNs), Rounds);
}
} // namespace

int Soak(int Gets, QString const &Draxim)
{
    DrxTest::Session Session;
    DrxTest::Device Device;
    if (!DrxBench::Start(Device, Session, Draxim))
        return 1;
    QByteArray const Request = "{\"op\":\"get\",\"path\":\"DeviceObject\"}\x04";
    qint64 FirstKb = 0;
    qint64 LastKb = 0;
    std::vector<qint64> Times;
    for (int Get = 1; Get <= Gets; ++Get)
    {
        Figures const F = Measure(Session.QvjPort, Session.QvpPort, Request, 0);
        if (F.Bytes < 1000000)
        {
            std::printf("get %d: %lld bytes\n", Get, F.Bytes);
            return 1;
        }
        Times.push_back(F.LastByteMs);
        if (Get == 1 || Get % 50 == 0)
        {
            LastKb = Device.MemoryKb("VmRSS");
            if (Get == 1)
                FirstKb = LastKb;
            std::printf("after get %d: last byte %lld ms, RSS %lld KiB, threads %lld\n", Get, F.LastByteMs, LastKb,
                        Device.MemoryKb("Threads"));
        }
    }
    std::sort(Times.begin(), Times.end());
    std::printf("soak: %d gets, last byte median %lld ms, slowest %lld ms, RSS %lld KiB after the first, %lld KiB at "
                "the end\n",
                Gets, Times[Times.size() / 2], Times.back(), FirstKb, LastKb);
    return Device.Shutdown(2) == 0 ? 0 : 1;
}

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "soak")
        return Soak(argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 200,
                    argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(DRX_DRAXIM_EXE));
    QString const Draxim = DrxBench::Draxim(argc, argv, QStringLiteral(DRX_DRAXIM_EXE));
    MeasureProducer(CLASS_QVJ_PROTOCOL::QVJ_OP_FETCH, "fetch", 3);
    MeasureProducer(CLASS_QVJ_PROTOCOL::QVJ_OP_GET, "get", 3);
    if (Draxim == "producer")
        return 0;
    DrxTest::Session Session;
    DrxTest::Device Device;
    if (!DrxBench::Start(Device, Session, Draxim))
        return 1;
    for (char const *Op : {"fetch", "get"})
    {
        qint64 const Before = Device.MemoryKb("VmRSS");
        Figures const F = Measure(Session.QvjPort, Session.QvpPort,
                                  "{\"op\":\"" + QByteArray(Op) + "\",\"path\":\"DeviceObject\"}\x04");
        QThread::msleep(500);
        std::printf("%-5s of the root: %lld bytes, first byte %lld ms, last byte %lld ms, other client's longest "
                    "wait %lld ms, RSS %lld KiB before, peak %lld KiB, %lld KiB after\n",
                    Op, F.Bytes, F.FirstByteMs, F.LastByteMs, F.LongestWaitMs, Before, Device.MemoryKb("VmHWM"),
                    Device.MemoryKb("VmRSS"));
    }
    return Device.Shutdown(2) == 0 ? 0 : 1;
}
