#include "VARSMANAGER_ClassTalUniversalPortTcpServerEncrypted.h"

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServerEncrypted.h"

CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER_ENCRYPTED::CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER_ENCRYPTED(
    CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS const &settings, CLASS_VARS_TRANSCODER *transcoder, QObject *parent)
    : CLASS_TAL_UNIVERSAL_PORT(settings, QStringLiteral("UP_TCP_SERVER_ENCRYPTED"), transcoder, parent)
{
    auto *Server = new CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED(true, settings.Name, this);
    Port = Server;
    connect(Server, &CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED::SIGNAL_DisconnectClient, this,
            &CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER_ENCRYPTED::DisconnectClient, Qt::QueuedConnection);
}

CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER_ENCRYPTED::~CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER_ENCRYPTED() = default;

bool CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER_ENCRYPTED::SetPortSettings(
    _TAL_UP_TCP_SERVER_ENCRYPTED_SETTINGS const &settings)
{
    auto *Settings = new CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER_ENCRYPTED(
        settings.PrivateKeyPath, settings.CertificatePath, settings.CaCertificatePath, settings.PassPhrase,
        settings.PeerVerifyMode, settings.MaxConnectedClient, settings.ServerAddress, settings.ServerPort,
        settings.KeepAlive, settings.LowDelay, settings.ForceFlush, false);
    return KeepPortSettings<CLASS_UNIVERSALPORT_TCP_SERVER_ENCRYPTED>(Settings);
}

QString CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER_ENCRYPTED::GetPortSettings() const
{
    auto const *Settings = KeptSettings<CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER_ENCRYPTED>();
    if (Settings == nullptr)
        return QString();
    return TlsText(*Settings) + QStringLiteral(" - Max Clients: ") +
           QString::number(Settings->GetMaxConnectedClient()) + QStringLiteral(" - Server Address: ") +
           Settings->GetServerAddress().toString() + QStringLiteral(" - Port Address: ") +
           QString::number(Settings->GetServerPort()) + QStringLiteral(" - Keep Alive: ") +
           BoolText(Settings->GetKeepAlive()) + QStringLiteral(" - Low Delay: ") + BoolText(Settings->GetLowDelay()) +
           QStringLiteral(" - Verify Ca Certificate: ") + BoolText(Settings->GetCaCertificateMustBeTheSame());
}

void CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER_ENCRYPTED::DisconnectClient(QString const &portInfo)
{
    DeleteDataEmitterInfo(portInfo);
}

#include "moc_VARSMANAGER_ClassTalUniversalPortTcpServerEncrypted.cpp"
