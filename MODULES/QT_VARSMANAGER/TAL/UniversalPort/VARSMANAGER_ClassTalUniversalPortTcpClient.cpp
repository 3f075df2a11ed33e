/*
 * Puts a variables binding on one outgoing TCP connection. The constructor creates the port and
 * prepares a timer whose timeout calls Connect, while the settings pass through the base class,
 * which keeps them for GetPortSettings to describe.
 */
#include "VARSMANAGER_ClassTalUniversalPortTcpClient.h"

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpClient.h"

CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT::CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT(
    CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS const &settings, CLASS_VARS_TRANSCODER *transcoder, QObject *parent)
    : CLASS_TAL_UNIVERSAL_PORT(settings, QStringLiteral("UP_TCP_CLIENT"), transcoder, parent), Timer(this)
{
    Port = new CLASS_UNIVERSALPORT_TCP_CLIENT(true, settings.Name, this);
    connect(&Timer, &QTimer::timeout, this, &CLASS_TAL_UNIVERSAL_PORT::Connect);
    // One start gives one Connect call, 10 seconds later; a further attempt needs the timer
    // started again.
    Timer.setSingleShot(true);
    Timer.setInterval(10000);
}

CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT::~CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT() = default;

bool CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT::SetPortSettings(T_TAL_UP_TCP_CLIENT_SETTINGS connectionSettings)
{
    auto *Settings =
        new CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT(connectionSettings.ServerAddress, connectionSettings.ServerPort);
    return KeepPortSettings<CLASS_UNIVERSALPORT_TCP_CLIENT>(Settings);
}

QString CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT::GetPortSettings() const
{
    auto const *Settings = KeptSettings<CLASS_UNIVERSALPORT_SETTINGS_TCP_CLIENT>();
    if (Settings == nullptr)
        return QString();
    // The address and port shown under the "Client" labels are those of the server to connect to.
    return QStringLiteral("Client Address: ") + Settings->GetServerAddress().toString() +
           QStringLiteral(" - Client Port: ") + QString::number(Settings->GetServerPort());
}

#include "moc_VARSMANAGER_ClassTalUniversalPortTcpClient.cpp"
