// The device's resident memory over 100,000 QVJ frames that repeat a key
// after an array value, then over as many frames without the repeat, from
// one client; RSS before, after each run and after the client has gone.
// "bench_qvj_repeated_keys [draxim] [frames]" measures another build.

#include "drxdevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>

namespace
{
// Sends Count frames in batches of 500 and reads every answer; the number
// of answers read.
int Run(quint16 Port, QByteArray const &Frame, int Count)
{
    QTcpSocket Client;
    Client.connectToHost(QHostAddress::LocalHost, Port);
    if (!Client.waitForConnected(5000))
        return 0;
    int Answered = 0;
    QByteArray Batch;
    for (int I = 0; I < 500; ++I)
        Batch += Frame + '\x04';
    for (int Sent = 0; Sent < Count; Sent += 500)
    {
        Client.write(Batch);
        int const Awaited = Sent + 500;
        while (Answered < Awaited && Client.waitForReadyRead(20000))
            Answered += Client.readAll().count('\x04');
        if (Answered < Awaited)
            break;
    }
    Client.disconnectFromHost();
    return Answered;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QString const Draxim = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(DRX_DRAXIM_EXE);
    int const Count = argc > 2 ? QByteArray(argv[2]).toInt() : 100000;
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
    std::printf("draxim: %s, %d frames per run\n", qPrintable(Draxim), Count);
    // A first run without the repeat warms the device's buffers.
    QByteArray const Plain = R"({"op":"get","path":"DeviceObject/system/@props/label","a":1})";
    QByteArray const Repeated = R"({"op":"get","path":"DeviceObject/system/@props/label","a":["x"],"a":1})";
    Run(Session.QvjPort, Plain, 5000);
    for (auto const &[Name, Frame] : {std::pair{"repeated key", Repeated}, std::pair{"no repeat", Plain}})
    {
        QThread::msleep(300);
        qint64 const Before = Device.MemoryKb("VmRSS");
        QElapsedTimer Timer;
        Timer.start();
        int const Answered = Run(Session.QvjPort, Frame, Count);
        qint64 const Ms = Timer.elapsed();
        QThread::msleep(500);
        qint64 const After = Device.MemoryKb("VmRSS");
        std::printf("%-12s: %d answers in %lld ms, RSS %lld KiB before, %lld KiB after the client left (%+lld KiB)\n",
                    Name, Answered, Ms, Before, After, After - Before);
    }
    return Device.Shutdown(2) == 0 ? 0 : 1;
}
