/*
 * Puts a variables binding on a listening TCP port that serves several clients. Settings go from
 * the caller's record through the base class to the port, as the other kinds do. When the port
 * reports that a client has gone, the binding drops that client's record at once instead of
 * waiting for the silence timeout.
 */
#include "VARSMANAGER_ClassTalUniversalPortTcpServer.h"

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServer.h"

CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER::CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER(
    CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS const &settings, CLASS_VARS_TRANSCODER *transcoder, QObject *parent)
    : CLASS_TAL_UNIVERSAL_PORT(settings, QStringLiteral("UP_TCP_SERVER"), transcoder, parent)
{
    // The static makes registration run once per process, under the name by which queued or
    // by-name calls look the type up.
    static int const Registered = qRegisterMetaType<_TAL_UP_TCP_SERVER_SETTINGS>("T_TAL_UP_TCP_SERVER_SETTINGS");
    Q_UNUSED(Registered);
    CLASS_UNIVERSALPORT_TCP_SERVER *Server = new CLASS_UNIVERSALPORT_TCP_SERVER(true, settings.Name, this);
    Port = Server;
    // Queued, so the record is removed from the binding's event loop after the port's emit has
    // returned, never in the middle of it. The lambda has its own copy of the key.
    connect(
        Server, &CLASS_UNIVERSALPORT_TCP_SERVER::SIGNAL_DisconnectClient, this,
        [this](QString portInfo) { DisconnectClient(portInfo); }, Qt::QueuedConnection);
}

CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER::~CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER() = default;

bool CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER::SetPortSettings(_TAL_UP_TCP_SERVER_SETTINGS const &settings)
{
    CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER *Settings =
        new CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER(settings.MaxConnectedClient, settings.ServerAddress,
                                                    settings.ServerPort, settings.KeepAlive, settings.LowDelay, false);
    // Zero or a negative value leaves the settings object's own limit in place.
    if (settings.MaxClientOutput > 0)
        Settings->SetMaxClientOutput(settings.MaxClientOutput);
    Settings->SetRefuseHttpRequests(settings.RefuseHttpRequests);
    Settings->SetReservedPlaces(settings.ReservedPlaces, settings.ReservedPlacesPass, settings.ReservedPlacesPeerCheck);
    return KeepPortSettings<CLASS_UNIVERSALPORT_TCP_SERVER>(Settings);
}

QString CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER::GetPortSettings() const
{
    auto const *Settings = KeptSettings<CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER>();
    if (Settings == nullptr)
        return QString();
    // The output limit, HTTP refusal and reserved places, with their pass, are left out of this
    // text.
    return QStringLiteral("Max Clients: ") + QString::number(Settings->GetMaxConnectedClient()) +
           QStringLiteral(" - Server Address: ") + Settings->GetServerAddress().toString() +
           QStringLiteral(" - Server Port: ") + QString::number(Settings->GetServerPort()) +
           QStringLiteral(" - Keep Alive: ") + BoolText(Settings->GetKeepAlive()) + QStringLiteral(" - Low Delay: ") +
           BoolText(Settings->GetLowDelay());
}

// The port's client identifier serves directly as the key of the client's record.
void CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER::DisconnectClient(QString const &portInfo)
{
    DeleteDataEmitterInfo(portInfo);
}

#include "moc_VARSMANAGER_ClassTalUniversalPortTcpServer.cpp"
