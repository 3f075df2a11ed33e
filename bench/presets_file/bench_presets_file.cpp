// A preset file of about 100 MB (full presets: 129 layers, 13 categories)
// parsed by a running draxim, then 10 of its rows applied, while a second
// client reads one value every 10 ms: time of each step, the second
// client's longest wait, and the device's RSS before, at its peak and after.
// "bench_presets_file [draxim] [MB]" measures another build.

#include "drxdevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace
{
class Pinger : public QThread
{
public:
    explicit Pinger(quint16 Port) : Port(Port) {}
    std::atomic<bool> Stop{false};
    std::atomic<qint64> LongestMs{0};

protected:
    void run() override
    {
        QTcpSocket Socket;
        Socket.connectToHost(QHostAddress::LocalHost, Port);
        if (!Socket.waitForConnected(5000))
            return;
        QByteArray Buffer;
        while (!Stop)
        {
            QElapsedTimer Timer;
            Timer.start();
            Socket.write("SYrdy\n");
            Socket.flush();
            while (!Buffer.contains("SYrdy") && Socket.waitForReadyRead(60000))
                Buffer += Socket.readAll();
            Buffer.clear();
            LongestMs = qMax<qint64>(LongestMs, Timer.elapsed());
            QThread::msleep(10);
        }
    }

private:
    quint16 Port;
};

QByteArray Bits(int Size)
{
    QByteArrayList Values;
    for (int Bit = 0; Bit < Size; ++Bit)
        Values << "1";
    return "[" + Values.join(';') + "]";
}

// Sends Line and waits up to 10 minutes for Awaited among the lines.
bool SendUntil(DrxTest::Device &D, QByteArray const &Line, QByteArray const &Awaited)
{
    D.Pending();
    D.Send(Line);
    QElapsedTimer Timer;
    Timer.start();
    while (Timer.elapsed() < 600000)
        for (QByteArray const &Got : D.Collect(50))
            if (Got == Awaited)
                return true;
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QString const Draxim = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(DRX_DRAXIM_EXE);
    qint64 const Target = (argc > 2 ? QByteArray(argv[2]).toLongLong() : 100) * 1000 * 1000;
    DrxTest::Session Session;
    DrxTest::Device Device;
    Device.Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Device.Process.start(Draxim, {Session.Path() + "/"});
    if (!Device.Process.waitForStarted(10000))
        return 1;
    QElapsedTimer Starting;
    Starting.start();
    while (Starting.elapsed() < 30000 && Device.Socket.state() != QAbstractSocket::ConnectedState)
    {
        Device.Socket.connectToHost(QHostAddress::LocalHost, Session.QvpPort);
        if (!Device.Socket.waitForConnected(100))
        {
            Device.Socket.abort();
            QThread::msleep(50);
        }
    }
    if (!Device.WaitReady())
        return 1;
    std::printf("draxim: %s\n", qPrintable(Draxim));

    // One full slot exported, then repeated into the big file.
    QString const Folder = Session.FilePath("exports");
    QDir().mkpath(Folder);
    Device.Ask("0,8191PMsft", "PMsft");
    Device.Ask("0," + Bits(129) + "PMslw", "PMslw");
    if (!SendUntil(Device, "0,0,7,1PMssa", "PMval7,1"))
        return 1;
    QByteArray Selection = Bits(1000);
    Device.Ask(Selection + "PMsel", "PMsel");
    Device.Ask("\"" + Folder.toUtf8() + "\"PMpat", "PMpat");
    if (!SendUntil(Device, "1PMpex", "PMest2"))
        return 1;
    QByteArray const One = DrxTest::ReadFile(Folder + "/Preset.json");
    QByteArray const Element = One.mid(2, One.size() - 5);
    QByteArray Big = "[\n";
    int Count = 0;
    while (Big.size() < Target)
    {
        if (Count > 0)
            Big += ",\n";
        QByteArray Copy = Element;
        Copy.replace("\"BankSlot\": 7,", "\"BankSlot\": " + QByteArray::number(Count % 1000 + 1) + ",");
        Big += Copy;
        ++Count;
    }
    Big += "\n]\n";
    QString const Path = Session.FilePath("big.json");
    DrxTest::WriteFile(Path, Big);
    std::printf("preset file: %d presets, %.1f MB\n", Count, Big.size() / 1e6);
    Big.clear();
    Big.squeeze();

    qint64 const Before = Device.MemoryKb("VmRSS");
    Pinger Other(Session.QvpPort);
    Other.start();
    QThread::msleep(300);
    Device.Ask("\"" + Path.toUtf8() + "\"PMpth", "PMpth");
    QElapsedTimer Timer;
    Timer.start();
    bool const Parsed = SendUntil(Device, "1PMpim", "PMpst2");
    qint64 const ParseMs = Timer.elapsed();
    qint64 const ParseWait = Other.LongestMs.exchange(0);
    for (int Row = 1; Row <= 10; ++Row)
        Device.Ask(QByteArray::number(Row) + "," + QByteArray::number(100 + Row) + "PMitb", "PMitb");
    Timer.restart();
    bool const Applied = SendUntil(Device, "1PMapp", "PMval110,1");
    qint64 const ApplyMs = Timer.elapsed();
    Other.Stop = true;
    Other.wait();
    QThread::msleep(1000);
    std::printf("parse %s in %lld ms (other client's longest wait %lld ms), apply of 10 rows %s in %lld ms (longest "
                "wait %lld ms); RSS %lld KiB before, peak %lld KiB, %lld KiB after\n",
                Parsed ? "done" : "FAILED", ParseMs, ParseWait, Applied ? "done" : "FAILED", ApplyMs,
                qint64(Other.LongestMs), Before, Device.MemoryKb("VmHWM"), Device.MemoryKb("VmRSS"));
    return Device.Shutdown(2) == 0 ? 0 : 1;
}
