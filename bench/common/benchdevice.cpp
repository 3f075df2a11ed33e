#include "benchdevice.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <cstdio>

namespace DrxBench
{
QString Draxim(int argc, char **argv, QString const &Built)
{
    return argc > 1 ? QString::fromLocal8Bit(argv[1]) : Built;
}

bool Start(DrxTest::Device &Device, DrxTest::Session const &Session, QString const &Draxim)
{
    Device.Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Device.Process.start(Draxim, {Session.Path() + "/"});
    if (!Device.Process.waitForStarted(10000))
    {
        std::printf("draxim did not start: %s\n", qPrintable(Draxim));
        return false;
    }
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
    {
        std::printf("draxim did not get ready\n");
        return false;
    }
    std::printf("draxim: %s\n", qPrintable(Draxim));
    return true;
}

Prober::~Prober()
{
    Finish();
}

void Prober::Finish()
{
    Stop = true;
    wait();
}

void Prober::run()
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
        // The answer's whole line; pushes of other changes may come first.
        auto Answered = [&Buffer] {
            int const At = Buffer.indexOf("SYrdy");
            return At >= 0 && Buffer.indexOf('\n', At) >= 0;
        };
        while (!Answered() && Socket.waitForReadyRead(60000))
            Buffer += Socket.readAll();
        Buffer.clear();
        LongestMs = qMax<qint64>(LongestMs, Timer.elapsed());
        QThread::msleep(10);
    }
}
} // namespace DrxBench
