#include "VARSMANAGER_ClassTalUniversalPortUdp.h"

CLASS_TAL_UNIVERSAL_PORT_UDP::CLASS_TAL_UNIVERSAL_PORT_UDP(CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS const &settings,
                                                           CLASS_VARS_TRANSCODER *transcoder, QObject *parent)
    : CLASS_TAL_UNIVERSAL_PORT(settings, QStringLiteral("UP_UDP"), transcoder, parent)
{
    Port = new CLASS_UNIVERSALPORT_UDP(true, settings.Name, this);
}

CLASS_TAL_UNIVERSAL_PORT_UDP::~CLASS_TAL_UNIVERSAL_PORT_UDP() = default;

bool CLASS_TAL_UNIVERSAL_PORT_UDP::SetUniversalPortSettingsUDP(_TAL_UP_UDP_SETTINGS settings)
{
    auto *Settings =
        new CLASS_UNIVERSALPORT_SETTINGS_UDP(settings.LocalAddress, settings.LocalPort, settings.RemoteAddress,
                                             settings.RemotePort, settings.TransmissionMode);
    return KeepPortSettings<CLASS_UNIVERSALPORT_UDP>(Settings);
}

QString CLASS_TAL_UNIVERSAL_PORT_UDP::GetPortSettings() const
{
    auto const *Settings = KeptSettings<CLASS_UNIVERSALPORT_SETTINGS_UDP>();
    if (Settings == nullptr)
        return QString();
    int const Mode = static_cast<int>(Settings->GetTransmissionMode());
    return QStringLiteral("Local Address: ") + Settings->GetLocalAddress().toString() +
           QStringLiteral(" - Local Port: ") + QString::number(Settings->GetLocalPort()) +
           QStringLiteral(" - Remote Address: ") + Settings->GetRemoteAddress().toString() +
           QStringLiteral(" - Remote Port: ") + QString::number(Settings->GetRemotePort()) +
           QStringLiteral(" - Transmission Mode: ") +
           UdpTransmissionModeConversion.value(Mode, QStringLiteral("Error unknown transmission mode"));
}

#include "moc_VARSMANAGER_ClassTalUniversalPortUdp.cpp"
