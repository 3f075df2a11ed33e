#ifndef COMDRIVER_TEST_UTIL_H
#define COMDRIVER_TEST_UTIL_H

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QUdpSocket>
#include <QVariant>

#include "QT_COMDRIVER/COMDRIVER_ClassUniversalPort.h"

// Records, in the thread it lives in, every signal of one port in arrival
// order as "name:argument" lines.
class PortRecorder : public QObject
{
    Q_OBJECT
public:
    explicit PortRecorder(CLASS_UNIVERSALPORT *port, QObject *parent = nullptr) : QObject(parent)
    {
        connect(port, &CLASS_UNIVERSALPORT::SIGNAL_NewDataAvailable, this,
                [this](QByteArray data, QString key) {
                    Data.append(data);
                    Keys.append(key);
                    Events.append("data:" + key);
                });
        connect(port, &CLASS_UNIVERSALPORT::SIGNAL_StatusChanged, this,
                [this](CLASS_UNIVERSALPORT::T_CONNECTION_STATE state) { Events.append("status:" + QString::number(int(state))); });
        connect(port, &CLASS_UNIVERSALPORT::SIGNAL_ConnectionCounterChanged, this,
                [this](DWord count) { Events.append("count:" + QString::number(count)); });
        connect(port, &CLASS_UNIVERSALPORT::SIGNAL_ErrorFromPort, this,
                [this](QString error) {
                    Errors.append(error);
                    Events.append("error:" + error);
                });
        connect(port, &CLASS_UNIVERSALPORT::SIGNAL_TxSpyNewData, this,
                [this](QByteArray data, QString) { Events.append("spy:" + QString::fromLatin1(data)); });
        connect(port, &CLASS_UNIVERSALPORT::SIGNAL_TxSpyNewRefusedData, this,
                [this](QByteArray data, QString) { Events.append("refused:" + QString::fromLatin1(data)); });
        connect(port, &CLASS_UNIVERSALPORT::SIGNAL_ConnectionLost, this, [this]() { Events.append("lost"); });
    }

    QByteArray AllData() const
    {
        QByteArray all;
        for (const QByteArray &d : Data)
            all += d;
        return all;
    }
    void Clear()
    {
        Events.clear();
        Data.clear();
        Keys.clear();
        Errors.clear();
    }

    QStringList Events;
    QList<QByteArray> Data;
    QStringList Keys;
    QStringList Errors;
};

// A port that CanUse finds free, each given once per process. Not one the
// system hands out (port 0): that comes from the ephemeral range, where
// another test or any outgoing connection may take it before the port under
// test opens it; a block below that range chosen by the process id instead.
template <typename CAN_USE> quint16 PortBelowEphemeral(CAN_USE CanUse)
{
    static QSet<quint16> Given;
    static int const First = 20000;
    static int const Count = 12000;
    static int const Block = 192;
    static int Next = int(QCoreApplication::applicationPid() % (Count / Block)) * Block +
                      QRandomGenerator::global()->bounded(Block);
    for (int Tried = 0; Tried < Count; ++Tried)
    {
        quint16 const Port = quint16(First + Next);
        Next = (Next + 1) % Count;
        if (!Given.contains(Port) && CanUse(Port))
        {
            Given.insert(Port);
            return Port;
        }
    }
    return 0;
}

// A TCP port on the loopback that nothing listens on.
inline quint16 FreeTcpPort()
{
    return PortBelowEphemeral([](quint16 Port) {
        QTcpServer Probe;
        return Probe.listen(QHostAddress::LocalHost, Port);
    });
}

// A UDP port nothing is bound to.
inline quint16 FreeUdpPort()
{
    return PortBelowEphemeral([](quint16 Port) {
        QUdpSocket Probe;
        return Probe.bind(QHostAddress(QHostAddress::AnyIPv4), Port);
    });
}

// Runs the event loop of the current thread for a while.
inline void SpinEvents(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

#endif
