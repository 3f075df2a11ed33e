#ifndef COMDRIVER_CLASSUNIVERSALPORTTCPCLIENT_H
#define COMDRIVER_CLASSUNIVERSALPORTTCPCLIENT_H

// TCP client port: one outgoing connection to one server.

#include <QHash>
#include <QHostAddress>
#include <QTcpSocket>

#include "QT_COMDRIVER/COMDRIVER_ClassUniversalPort.h"

// Name of every socket error code (the code -1 is stored as 4294967295).
extern const QHash<quint32, QString> SocketErrorConversion;

class CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT : public CLASS_UNIVERSALPORT_SETTINGS
{
public:
    CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT(const QHostAddress &serverAddress = QHostAddress(QHostAddress::LocalHost),
                                            quint16 serverPort = 0);
    ~CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT() override;

    const QHostAddress &GetServerAddress() const { return ServerAddress; }
    quint16 GetServerPort() const { return ServerPort; }
    void SetServerAddress(const QHostAddress &value) { ServerAddress = value; }
    void SetServerPort(quint16 value) { ServerPort = value; }

private:
    QHostAddress ServerAddress;
    quint16 ServerPort;
};

class CLASS_UNIVERSALPORT_TCP_CLIENT : public CLASS_UNIVERSALPORT
{
    Q_OBJECT
public:
    CLASS_UNIVERSALPORT_TCP_CLIENT(bool deliveryFlag, const QString &interfaceName, QObject *parent);
    ~CLASS_UNIVERSALPORT_TCP_CLIENT() override;

    void GetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT *out) const;
    bool SetConfiguration(const CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT &settings);

    void GetData(QByteArray *out, int size, const QString &portInfo) override;
    Bool Open() override;
    void Close() override;
    Bool SendData(const QByteArray &dataToSend, const QString &portInfo = QString()) override;
    Bool HasDataAvailable(const QString &portInfo = QString()) override;
    void ConsumeData(SDWord sizeToConsume, const QString &portInfo = QString()) override;
    virtual void Abort();
    virtual bool WaitForConnected(int milliseconds);
    virtual void ReceiveDataFromPort();

    // Handlers of the socket.
    void ConnectedtoServer();
    void ReceiveErrorFromPort(QAbstractSocket::SocketError code);
    void DisconnectFromServer();

protected:
    // The same port on Connection (made a child of the port), its traces
    // under TracePath, its errors handled through ErrorConnection.
    CLASS_UNIVERSALPORT_TCP_CLIENT(bool deliveryFlag, const QString &interfaceName, QObject *parent,
                                   QTcpSocket *connection, const char *tracePath, Qt::ConnectionType errorConnection);
    // Closes the socket without its disconnected notification reaching the
    // handler: the caller announces the closed state itself.
    void CloseSocket(bool abort);

    QTcpSocket *const Socket;

private:
    const char *const TracePath;
    CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT Settings;
    QList<QByteArray> ReceiveQueue;
    bool ClosingSocket;
};

#endif
