#ifndef COMDRIVER_CLASSUNIVERSALPORTTCPSERVER_H
#define COMDRIVER_CLASSUNIVERSALPORTTCPSERVER_H

// TCP server port: listens on one local address and port and serves several
// clients, each named "<peer address>_<peer port>".

#include <QHash>
#include <QHostAddress>
#include <QQueue>
#include <QTcpServer>

#include "QT_COMDRIVER/COMDRIVER_ClassUniversalPort.h"

class QTcpSocket;

class CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER : public CLASS_UNIVERSALPORT_SETTINGS
{
public:
    CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER(unsigned char maxConnectedClient = 0,
                                            const QHostAddress &serverAddress = QHostAddress(QHostAddress::LocalHost),
                                            unsigned short serverPort = 0, bool keepAlive = false,
                                            bool lowDelay = false, bool forceFlushAfterSendingData = false);
    ~CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER() override;

    unsigned char GetMaxConnectedClient() const { return MaxConnectedClient; }
    const QHostAddress &GetServerAddress() const { return ServerAddress; }
    unsigned short GetServerPort() const { return ServerPort; }
    bool GetKeepAlive() const { return KeepAlive; }
    bool GetLowDelay() const { return LowDelay; }
    bool GetForceFlushAfterSendingData() const { return ForceFlushAfterSendingData; }

    void SetMaxConnectedClient(unsigned char value) { MaxConnectedClient = value; }
    void SetServerAddress(const QHostAddress &value) { ServerAddress = value; }
    void SetServerPort(unsigned short value) { ServerPort = value; }
    void SetKeepAlive(bool value) { KeepAlive = value; }
    void SetLowDelay(bool value) { LowDelay = value; }

private:
    unsigned char MaxConnectedClient;
    QHostAddress ServerAddress;
    unsigned short ServerPort;
    bool KeepAlive;
    bool LowDelay;
    bool ForceFlushAfterSendingData;
};

class CLASS_UNIVERSALPORT_TCP_SERVER : public CLASS_UNIVERSALPORT
{
    Q_OBJECT
public:
    CLASS_UNIVERSALPORT_TCP_SERVER(bool deliveryFlag, const QString &interfaceName, QObject *parent);
    ~CLASS_UNIVERSALPORT_TCP_SERVER() override;

    void GetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER *out) const;
    void SetConfiguration(const CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER &settings);

    void GetData(QByteArray *out, int size, const QString &portInfo) override;
    Bool Open() override;
    void Close() override;
    Bool SendData(const QByteArray &dataToSend, const QString &portInfo = QString()) override;
    Bool HasDataAvailable(const QString &portInfo = QString()) override;
    void ConsumeData(SDWord sizeToConsume, const QString &portInfo = QString()) override;
    // Handler of a client socket's ready-read notification.
    virtual void ReceiveDataFromPort();

    // Handlers of the listening server and of the client sockets.
    void ConnectNewClient();
    void DisconnectClient();

    // Address and port actually listened on (the port chosen by the system when 0 was asked).
    QHostAddress GetListeningAddress() const { return Server.serverAddress(); }
    quint16 GetListeningPort() const { return Server.serverPort(); }

signals:
    void SIGNAL_DisconnectClient(QString portInfo);

private:
    // The queue of a client key, the oldest client's for an empty key; null when none.
    QQueue<QByteArray> *TargetQueue(const QString &portInfo) const;

    QTcpServer Server;
    QHash<QTcpSocket *, QString> ClientTable;
    QHash<QString, QQueue<QByteArray> *> QueueTable;
    QList<QString> ClientList;
    CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER Settings;
};

#endif
