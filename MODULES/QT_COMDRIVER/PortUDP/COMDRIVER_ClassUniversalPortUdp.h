/*
 * Declares the UDP port and the settings it works by. The port holds its own copy of the settings,
 * so the usual order is SetConfiguration, Open, then sending and receiving until Close.
 */
#ifndef COMDRIVER_CLASSUNIVERSALPORTUDP_H
#define COMDRIVER_CLASSUNIVERSALPORTUDP_H

// UDP port: every block sent is one datagram to the configured destination,
// every datagram received is one block.

#include <QHostAddress>
#include <QMap>
#include <QUdpSocket>

#include "QT_COMDRIVER/COMDRIVER_ClassUniversalPort.h"

class CLASS_UNIVERSALPORT_SETTINGS_UDP : public CLASS_UNIVERSALPORT_SETTINGS
{
public:
    // Open and SendData both switch on these values, and the label table is keyed by their
    // numbers; a new mode needs a case in each switch.
    enum T_UDP_TRANSMISSION_MODE : qint32
    {
        UDP_TRANSMISSION_MODE_DEFAULT = 0,
        // Receives on all local addresses; sending still goes to the remote address.
        UDP_TRANSMISSION_MODE_LISTEN_BROADCAST = 1,
        // Binds like the default mode but sends to the broadcast address, with the remote port.
        UDP_TRANSMISSION_MODE_SEND_BROADCAST = 2,
        // The remote address is the group to join and to send to.
        UDP_TRANSMISSION_MODE_MULTICAST = 3,
        // The local port setting is ignored and the system picks one.
        UDP_TRANSMISSION_MODE_ANY_PORT = 4,
    };

    // As each parameter has a default, this is also the default constructor, which the port's
    // Settings member uses: loopback, from port 5000 to port 5010.
    CLASS_UNIVERSALPORT_SETTINGS_UDP(const QHostAddress &localAddress = QHostAddress(QHostAddress::LocalHost),
                                     quint16 localPort = 5000,
                                     const QHostAddress &remoteAddress = QHostAddress(QHostAddress::LocalHost),
                                     quint16 remotePort = 5010,
                                     T_UDP_TRANSMISSION_MODE transmissionMode = UDP_TRANSMISSION_MODE_DEFAULT);
    ~CLASS_UNIVERSALPORT_SETTINGS_UDP() override;

    quint16 GetLocalPort() const { return LocalPort; }
    const QHostAddress &GetLocalAddress() const { return LocalAddress; }
    quint16 GetRemotePort() const { return RemotePort; }
    const QHostAddress &GetRemoteAddress() const { return RemoteAddress; }
    T_UDP_TRANSMISSION_MODE GetTransmissionMode() const { return TransmissionMode; }

    void SetLocalPort(quint16 value) { LocalPort = value; }
    void SetLocalAddress(const QHostAddress &value) { LocalAddress = value; }
    void SetRemotePort(quint16 value) { RemotePort = value; }
    void SetRemoteAddress(const QHostAddress &value) { RemoteAddress = value; }
    void SetTransmissionMode(T_UDP_TRANSMISSION_MODE value) { TransmissionMode = value; }

private:
    quint16 LocalPort;
    QHostAddress LocalAddress;
    quint16 RemotePort;
    QHostAddress RemoteAddress;
    T_UDP_TRANSMISSION_MODE TransmissionMode;
};

// Labels of the transmission modes that have one.
extern const QMap<int, QString> UdpTransmissionModeConversion;

class CLASS_UNIVERSALPORT_UDP : public CLASS_UNIVERSALPORT
{
    Q_OBJECT
public:
    CLASS_UNIVERSALPORT_UDP(bool deliveryFlag, const QString &interfaceName, QObject *parent);
    ~CLASS_UNIVERSALPORT_UDP() override;

    void GetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_UDP *out) const;
    bool SetConfiguration(const CLASS_UNIVERSALPORT_SETTINGS_UDP &settings);

    void GetData(QByteArray *out, int size, const QString &portInfo) override;
    Bool Open() override;
    void Close() override;
    Bool SendData(const QByteArray &dataToSend, const QString &portInfo = QString()) override;
    Bool HasDataAvailable(const QString &portInfo = QString()) override;
    void ConsumeData(SDWord sizeToConsume, const QString &portInfo = QString()) override;
    // Connected to the socket through a pointer to member, so an override in a derived class is
    // what runs when data arrives.
    virtual void ReceiveDataFromPort();

    void ReceiveErrorFromPort(QAbstractSocket::SocketError code);

    // Port the socket is bound to (the system's choice in the any-port mode).
    quint16 GetBoundPort() const { return Socket.localPort(); }

private:
    // A member that also has the port as its QObject parent. It is destroyed before the QObject
    // base and leaves the parent's child list then, so it is not deleted twice.
    QUdpSocket Socket;
    CLASS_UNIVERSALPORT_SETTINGS_UDP Settings;
    // One entry per datagram received outside signal mode, oldest first; emptied on close.
    QList<QByteArray> ReceiveQueue;
};

#endif
