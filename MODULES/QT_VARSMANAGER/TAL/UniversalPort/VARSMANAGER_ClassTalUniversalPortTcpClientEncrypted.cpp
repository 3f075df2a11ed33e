/*
 * Puts a variables binding on an outgoing TLS connection. It follows the same path as a plain TCP
 * client, with a port created in the constructor, a timer that calls Connect and settings kept by
 * the base class, and adds key, certificate and peer check options to both the settings and their
 * description.
 */
#include "VARSMANAGER_ClassTalUniversalPortTcpClientEncrypted.h"

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpClientEncrypted.h"

CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT_ENCRYPTED::CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT_ENCRYPTED(
    CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS const &settings, CLASS_VARS_TRANSCODER *transcoder, QObject *parent)
    : CLASS_TAL_UNIVERSAL_PORT(settings, QStringLiteral("UP_TCP_CLIENT_ENCRYPTED"), transcoder, parent), Timer(this)
{
    // Port is still null while the base constructor runs, so nothing there can use it. Its class
    // must match the one named in SetPortSettings, where the base casts it without a check.
    Port = new CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED(true, settings.Name, this);
    connect(&Timer, &QTimer::timeout, this, &CLASS_TAL_UNIVERSAL_PORT::Connect);
    Timer.setSingleShot(true);
    Timer.setInterval(10000);
}

CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT_ENCRYPTED::~CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT_ENCRYPTED() = default;

bool CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT_ENCRYPTED::SetPortSettings(
    _TAL_UP_TCP_CLIENT_ENCRYPTED_SETTINGS const &settings)
{
    // The argument order differs from the record's, and the three paths share one type, so
    // swapping them would still compile.
    auto *Settings = new CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED(
        settings.PrivateKeyPath, settings.CertificatePath, settings.CaCertificatePath, settings.PassPhrase,
        settings.PeerVerifyMode, settings.ServerAddress, settings.ServerPort, settings.IgnoreSelfSignedError,
        settings.IgnoreHostNameError);
    return KeepPortSettings<CLASS_UNIVERSALPORT_TCP_CLIENT_ENCRYPTED>(Settings);
}

QString CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT_ENCRYPTED::GetPortSettings() const
{
    auto const *Settings = KeptSettings<CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT_ENCRYPTED>();
    if (Settings == nullptr)
        return QString();
    // TlsText masks the pass phrase, so the text doesn't reveal it. The verify mode appears as its
    // enum number, for example 0 for VerifyNone.
    return TlsText(*Settings) + QStringLiteral(" - Peer Verify Mode: ") +
           QString::number(static_cast<int>(Settings->GetPeerVerifyMode())) + QStringLiteral(" - Client Address: ") +
           Settings->GetServerAddress().toString() + QStringLiteral(" - Client Port: ") +
           QString::number(Settings->GetServerPort()) + QStringLiteral(" - Ignore Self Signed Error: ") +
           BoolText(Settings->GetIgnoreSelfSignedError()) + QStringLiteral(" - Ignore Host Name Error: ") +
           BoolText(Settings->GetIgnoreHostNameError());
}

#include "moc_VARSMANAGER_ClassTalUniversalPortTcpClientEncrypted.cpp"
