#ifndef COMDRIVER_CLASSUNIVERSALPORTTCPSERVERENCRYPTED_H
#define COMDRIVER_CLASSUNIVERSALPORTTCPSERVERENCRYPTED_H

// TLS server port: a TCP server port whose every client is a TLS socket on
// which the server side of the handshake starts at once. Clients, their
// output and its bound are the TCP server port's.

#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

#include "COMDRIVER_ClassUniversalPortTcpServer.h"
#include "COMDRIVER_TlsSettings.h"

class CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER_ENCRYPTED : public CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER,
                                                          public CLASS_UNIVERSALPORT_TLS_SETTINGS
{
public:
    CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER_ENCRYPTED(
        const QString &privateKeyPath = QString(), const QString &certificatePath = QString(),
        const QString &caCertificatePath = QString(), const QByteArray &passPhrase = QByteArray(),
        QSslSocket::PeerVerifyMode peerVerifyMode = QSslSocket::VerifyNone, unsigned char maxConnectedClient = 0,
        const QHostAddress &serverAddress = QHostAddress(QHostAddress::LocalHost), unsigned short serverPort = 0,
        bool keepAlive = false, bool lowDelay = false, bool forceFlushAfterSendingData = false,
        bool caCertificateMustBeTheSame = false);
    ~CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER_ENCRYPTED() override;

    bool GetCaCertificateMustBeTheSame() const { return CaCertificateMustBeTheSame; }
    void SetCaCertificateMustBeTheSame(bool value) { CaCertificateMustBeTheSame = value; }

private:
    bool CaCertificateMustBeTheSame;
};

class CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED : public CLASS_UNIVERSALPORT_TCP_SERVER
{
    Q_OBJECT
public:
    // Listening server that turns every accepted connection into a TLS socket.
    class EncryptedQTcpServer : public QTcpServer
    {
    public:
        explicit EncryptedQTcpServer(QObject *parent);
        ~EncryptedQTcpServer() override;

        void SetPassPhrase(const QByteArray &passPhrase);
        void SetKey(const QString &path);
        void SetCertificate(const QString &path);
        void SetCaCertificate(const QString &path);
        void SetPeerVerifyMode(const QSslSocket::PeerVerifyMode &mode);
        bool VerifyKeyValidity() const;
        bool VerifyCertificateValidity() const;
        const QString &GetCaCertificatePath() const { return CaCertificatePath; }

    protected:
        void incomingConnection(qintptr socketDescriptor) override;

    private:
        QByteArray PassPhrase;
        QSslKey PrivateKey;
        QSslCertificate LocalCertificate;
        QString CaCertificatePath;
        QSslSocket::PeerVerifyMode PeerVerifyMode;
    };

    CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED(bool deliveryFlag, const QString &interfaceName, QObject *parent);
    ~CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED() override;

    void GetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER_ENCRYPTED *out) const;
    bool SetConfiguration(const CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER_ENCRYPTED &settings);

    // Loads the key and certificates, refusing to listen without both.
    Bool Open() override;

    // Handlers of the listening server and of the client sockets.
    void ReceivedErrorFromPort(QAbstractSocket::SocketError code);
    void RemoveAndDeleteClientFromList(QTcpSocket *socket);
    // After a client's handshake: with the CA-must-be-the-same option, the
    // client's chain must end with the first certificate of the CA file.
    void SocketEncrypted();

protected:
    void ClientAdded(QTcpSocket *socket) override;
    // The socket encrypts and decrypts.
    bool IsPlainSocket() const override { return false; }

private:
    EncryptedQTcpServer *Listener;
    CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER_ENCRYPTED Settings;
};

#endif
