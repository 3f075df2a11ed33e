/*
 * Declares the TLS client binding, the record holding its server address, key material and
 * verification choices, and the timer it lends out for a delayed Connect.
 */
#ifndef VARSMANAGER_CLASSTALUNIVERSALPORTTCPCLIENTENCRYPTED_H
#define VARSMANAGER_CLASSTALUNIVERSALPORTTCPCLIENTENCRYPTED_H

// Transport binding over a TLS client port.

#include <QHostAddress>
#include <QSslSocket>
#include <QTimer>

#include "VARSMANAGER_ClassTalUniversalPort.h"

struct _TAL_UP_TCP_CLIENT_ENCRYPTED_SETTINGS
{
    QHostAddress ServerAddress;
    unsigned short ServerPort = 0;
    // Key and certificates are given as file paths, whereas the pass phrase below is the value
    // itself.
    QString PrivateKeyPath;
    QString CertificatePath;
    QString CaCertificatePath;
    QByteArray PassPhrase;
    QSslSocket::PeerVerifyMode PeerVerifyMode = QSslSocket::VerifyNone;
    bool IgnoreSelfSignedError = false;
    bool IgnoreHostNameError = false;
};

class CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT_ENCRYPTED : public CLASS_TAL_UNIVERSAL_PORT
{
    Q_OBJECT
public:
    CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT_ENCRYPTED(CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS const &settings,
                                                  CLASS_VARS_TRANSCODER *transcoder, QObject *parent);
    ~CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT_ENCRYPTED() override;

    bool SetPortSettings(_TAL_UP_TCP_CLIENT_ENCRYPTED_SETTINGS const &settings);
    QString GetPortSettings() const override;
    QTimer *GetTimer() { return &Timer; }

private:
    // A member that also has the binding as parent: it is destroyed first and leaves the parent's
    // child list, so it isn't deleted twice.
    QTimer Timer;
};

#endif
