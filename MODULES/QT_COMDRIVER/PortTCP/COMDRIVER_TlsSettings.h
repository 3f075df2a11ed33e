#ifndef COMDRIVER_TLSSETTINGS_H
#define COMDRIVER_TLSSETTINGS_H

// The key material of the TLS ports' settings, server and client alike: the
// private key (RSA, PEM) with its pass phrase, the certificate, the file of
// trusted authorities and the peer verify mode.

#include <QByteArray>
#include <QSslSocket>
#include <QString>

class CLASS_UNIVERSALPORT_TLS_SETTINGS
{
public:
    CLASS_UNIVERSALPORT_TLS_SETTINGS(const QString &privateKeyPath, const QString &certificatePath,
                                     const QString &caCertificatePath, const QByteArray &passPhrase,
                                     QSslSocket::PeerVerifyMode peerVerifyMode)
        : PrivateKeyPath(privateKeyPath), CertificatePath(certificatePath), CaCertificatePath(caCertificatePath),
          PassPhrase(passPhrase), PeerVerifyMode(peerVerifyMode)
    {
    }

    const QString &GetPrivateKeyPath() const { return PrivateKeyPath; }
    const QString &GetCertificatePath() const { return CertificatePath; }
    const QString &GetCaCertificatePath() const { return CaCertificatePath; }
    const QByteArray &GetPassPhrase() const { return PassPhrase; }
    QSslSocket::PeerVerifyMode GetPeerVerifyMode() const { return PeerVerifyMode; }

    void SetPrivateKeyPath(const QString &value) { PrivateKeyPath = value; }
    void SetCertificatePath(const QString &value) { CertificatePath = value; }
    void SetCaCertificatePath(const QString &value) { CaCertificatePath = value; }
    void SetPassPhrase(const QByteArray &value) { PassPhrase = value; }
    void SetPeerVerifyMode(QSslSocket::PeerVerifyMode value) { PeerVerifyMode = value; }

private:
    QString PrivateKeyPath;
    QString CertificatePath;
    QString CaCertificatePath;
    QByteArray PassPhrase;
    QSslSocket::PeerVerifyMode PeerVerifyMode;
};

#endif
