/*
 * Turns the signals of a port under test into plain text lines, so a test can compare whole event
 * sequences with one QCOMPARE. A recorder is attached right after the port is built and before
 * Open, and Clear starts a new sequence. Two helpers find port numbers nobody holds at that
 * moment, and SpinEvents lets queued signals and deferred deletions run when a test has to show
 * that nothing more happens.
 */
#ifndef COMDRIVER_TEST_UTIL_H
#define COMDRIVER_TEST_UTIL_H

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QUdpSocket>
#include <QVariant>

#include "QT_COMDRIVER/COMDRIVER_ClassUniversalPort.h"
#include "drxports.h"

// Records, in the thread it lives in, every signal of one port in arrival
// order as "name:argument" lines.
class PortRecorder : public QObject
{
    Q_OBJECT
public:
    // The recorder is the context object of every connection, so the slots run in its thread and
    // the connections end with it. The port pointer itself isn't stored.
    explicit PortRecorder(CLASS_UNIVERSALPORT *port, QObject *parent = nullptr) : QObject(parent)
    {
        connect(port, &CLASS_UNIVERSALPORT::SIGNAL_NewDataAvailable, this, [this](QByteArray data, QString key) {
            Data.append(data);
            Keys.append(key);
            Events.append("data:" + key);
        });
        connect(port, &CLASS_UNIVERSALPORT::SIGNAL_StatusChanged, this,
                [this](CLASS_UNIVERSALPORT::T_CONNECTION_STATE state) {
                    Events.append("status:" + QString::number(int(state)));
                });
        connect(port, &CLASS_UNIVERSALPORT::SIGNAL_ConnectionCounterChanged, this,
                [this](DWord count) { Events.append("count:" + QString::number(count)); });
        connect(port, &CLASS_UNIVERSALPORT::SIGNAL_ErrorFromPort, this, [this](QString error) {
            Errors.append(error);
            Events.append("error:" + error);
        });
        // Latin-1 maps one byte to one character, so binary data keeps its length in the event
        // line.
        connect(port, &CLASS_UNIVERSALPORT::SIGNAL_TxSpyNewData, this,
                [this](QByteArray data, QString) { Events.append("spy:" + QString::fromLatin1(data)); });
        connect(port, &CLASS_UNIVERSALPORT::SIGNAL_TxSpyNewRefusedData, this,
                [this](QByteArray data, QString) { Events.append("refused:" + QString::fromLatin1(data)); });
        connect(port, &CLASS_UNIVERSALPORT::SIGNAL_ConnectionLost, this, [this]() { Events.append("lost"); });
    }

    // TCP and serial data may arrive in any number of chunks, so tests compare the joined bytes
    // and not single entries of Data.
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

// A TCP port on the loopback that nothing listens on.
inline quint16 FreeTcpPort()
{
    // The probe closes when the lambda returns: the number is free again, but not reserved for the
    // caller.
    return DrxTest::PortBelowEphemeral([](quint16 Port) {
        QTcpServer Probe;
        return Probe.listen(QHostAddress::LocalHost, Port);
    });
}

// A UDP port nothing is bound to.
inline quint16 FreeUdpPort()
{
    return DrxTest::PortBelowEphemeral([](quint16 Port) {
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
        // processEvents alone leaves deleteLater objects alive, so their deletion is flushed by
        // hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

#endif
