#ifndef COMDRIVER_CLASSUNIVERSALPORTTCPCLIENTENCRYPTED_H
#define COMDRIVER_CLASSUNIVERSALPORTTCPCLIENTENCRYPTED_H

// TLS client port: one outgoing encrypted connection, authenticated by a
// private key and certificate, with a fixed policy on handshake errors.

#include <QSslError>
#include <QSslSocket>

#include "COMDRIVER_ClassUniversalPortTcpClient.h"
#include "COMDRIVER_TlsSettings.h"

class CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED : public CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT,
                                                          public CLASS_UNIVERSALPORT_TLS_SETTINGS
{
public:
    CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED(
        const QString &privateKeyPath = QString(), const QString &certificatePath = QString(),
        const QString &caCertificatePath = QString(), const QByteArray &passPhrase = QByteArray(),
        QSslSocket::PeerVerifyMode peerVerifyMode = QSslSocket::VerifyNone,
        const QHostAddress &serverAddress = QHostAddress(QHostAddress::LocalHost), quint16 serverPort = 0,
        bool ignoreSelfSignedError = false, bool ignoreHostNameError = false);
    ~CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED() override;

    bool GetIgnoreSelfSignedError() const { return IgnoreSelfSignedError; }
    bool GetIgnoreHostNameError() const { return IgnoreHostNameError; }
    void SetIgnoreSelfSignedError(bool value) { IgnoreSelfSignedError = value; }
    void SetIgnoreHostNameError(bool value) { IgnoreHostNameError = value; }

private:
    bool IgnoreSelfSignedError;
    bool IgnoreHostNameError;
};

// The TCP client port on a TLS socket: its own opening (key, certificates,
// handshake) and handshake errors; the rest is the TCP client port's.
class CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED : public CLASS_UNIVERSALPORT_TCP_CLIENT
{
    Q_OBJECT
public:
    CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED(bool deliveryFlag, const QString &interfaceName, QObject *parent);
    ~CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED() override;

    void GetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED *out) const;
    bool SetConfiguration(const CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED &settings);

    Bool Open() override;

    // Whether the handshake errors of a report may be ignored under the given options.
    static bool SslErrorsAllowed(const QList<QSslError> &sslErrors, bool ignoreSelfSigned, bool ignoreHostName);

    // Handlers of the socket.
    void ConnectedToServer() { ConnectedtoServer(); }
    void SocketIsInError(const QList<QSslError> &sslErrors);

public slots:
    void ReceiveSslErrorFromPort(const QList<QSslError> &sslErrors);

private:
    QSslSocket *Tls() const { return static_cast<QSslSocket *>(Socket); }

    CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED Settings;
};

#endif
