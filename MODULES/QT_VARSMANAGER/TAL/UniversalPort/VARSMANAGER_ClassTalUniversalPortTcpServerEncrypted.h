#ifndef VARSMANAGER_CLASSTALUNIVERSALPORTTCPSERVERENCRYPTED_H
#define VARSMANAGER_CLASSTALUNIVERSALPORTTCPSERVERENCRYPTED_H

// Transport binding over a TLS server port.

#include <QHostAddress>
#include <QSslSocket>

#include "VARSMANAGER_ClassTalUniversalPort.h"

struct _TAL_UP_TCP_SERVER_ENCRYPTED_SETTINGS
{
    unsigned char MaxConnectedClient = 0;
    QHostAddress ServerAddress;
    unsigned short ServerPort = 0;
    bool KeepAlive = false;
    bool LowDelay = false;
    QString PrivateKeyPath;
    QString CertificatePath;
    QString CaCertificatePath;
    QByteArray PassPhrase;
    QSslSocket::PeerVerifyMode PeerVerifyMode = QSslSocket::VerifyNone;
    bool ForceFlush = false;
};

class CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER_ENCRYPTED : public CLASS_TAL_UNIVERSAL_PORT
{
    Q_OBJECT
public:
    CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER_ENCRYPTED(CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS const &settings,
                                                  CLASS_VARS_TRANSCODER *transcoder, QObject *parent);
    ~CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER_ENCRYPTED() override;

    bool SetPortSettings(_TAL_UP_TCP_SERVER_ENCRYPTED_SETTINGS const &settings);
    QString GetPortSettings() const override;
    void DisconnectClient(QString const &portInfo);
};

#endif
