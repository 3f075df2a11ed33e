/*
 * Puts a variables binding on a serial port and describes its setup as text. The constructor
 * creates the port, SetPortSettings turns the caller's record into a port settings object and
 * hands it to the base class, and GetPortSettings later reads that kept object back. The small
 * name functions turn the numeric settings into words, each with a fallback for values it doesn't
 * know.
 */
#include "VARSMANAGER_ClassTalUniversalPortRs232.h"

#include "QT_COMDRIVER/PortCOM/COMDRIVER_ClassUniversalPortCom.h"

CLASS_TAL_UNIVERSAL_PORT_RS232::CLASS_TAL_UNIVERSAL_PORT_RS232(
    CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS const &settings, CLASS_VARS_TRANSCODER *transcoder, QObject *parent)
    : CLASS_TAL_UNIVERSAL_PORT(settings, QStringLiteral("UP_RS232"), transcoder, parent)
{
    Port = new CLASS_UNIVERSALPORT_COM(true, settings.Name, this);
}

CLASS_TAL_UNIVERSAL_PORT_RS232::~CLASS_TAL_UNIVERSAL_PORT_RS232() = default;

bool CLASS_TAL_UNIVERSAL_PORT_RS232::SetPortSettings(_TAL_UP_RS232_SETTINGS settings)
{
    // The base class takes ownership and deletes this object on the next call, so no pointer to it
    // should be held elsewhere.
    auto *Settings = new CLASS_UNIVERSALPORT_SETTINGS_COM(settings.ComPortName, settings.BaudRate, settings.DataBits,
                                                          settings.FlowControl, settings.Parity, settings.StopBits);
    return KeepPortSettings<CLASS_UNIVERSALPORT_COM>(Settings);
}

namespace
{
QString BaudName(quint32 Baud)
{
    // Listed rates get the plain prefix, others the custom one: 9600 gives "Baud9600", 250000
    // gives "CustomBaud250000". The all-ones value is -1 seen as unsigned, so it needs its own
    // case ahead of the default.
    switch (Baud)
    {
    case 1200:
    case 2400:
    case 4800:
    case 9600:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
        return QStringLiteral("Baud") + QString::number(Baud);
    case 0xFFFFFFFFu:
        return QStringLiteral("UnknownBaud");
    default:
        return QStringLiteral("CustomBaud") + QString::number(Baud);
    }
}

QString DataBitsName(int Bits)
{
    return Bits >= 5 && Bits <= 8 ? QStringLiteral("Data") + QString::number(Bits) : QStringLiteral("UnknownDataBits");
}

QString FlowName(int Flow)
{
    // Indexed by the numeric value of QSerialPort::FlowControl, so the order must stay; -1 falls
    // to the unknown text.
    static char const *const Names[] = {"NoFlowControl", "HardwareControl", "SofwareControl"};
    return Flow >= 0 && Flow <= 2 ? QString::fromLatin1(Names[Flow]) : QStringLiteral("UnknownFlowControl");
}

QString ParityName(int Parity)
{
    // QSerialPort::Parity has no value 1, hence the null entry, which is tested before use: 2
    // gives "EvenParity", 1 gives "UnknownParity".
    static char const *const Names[] = {"NoParity", nullptr, "EvenParity", "OddParity", "SpaceParity", "MarkParity"};
    return Parity >= 0 && Parity <= 5 && Names[Parity] != nullptr ? QString::fromLatin1(Names[Parity])
                                                                  : QStringLiteral("UnknownParity");
}

QString StopName(int Stop)
{
    // Stop bits count from 1, and 3 means one and a half, not three.
    static char const *const Names[] = {nullptr, "OneStop", "TwoStop", "OneAndHalfStop"};
    return Stop >= 1 && Stop <= 3 ? QString::fromLatin1(Names[Stop]) : QStringLiteral("UnknownStopBits");
}
} // namespace

QString CLASS_TAL_UNIVERSAL_PORT_RS232::GetPortSettings() const
{
    auto const *Settings = KeptSettings<CLASS_UNIVERSALPORT_SETTINGS_COM>();
    if (Settings == nullptr)
        return QString();
    return Settings->GetComPortName() + QStringLiteral(" - BaudRate: ") + BaudName(Settings->GetBaudRate()) +
           QStringLiteral(" - DataBits: ") + DataBitsName(Settings->GetDataBits()) +
           QStringLiteral(" - FlowControl: ") + FlowName(Settings->GetFlowControl()) + QStringLiteral(" - Parity: ") +
           ParityName(Settings->GetParity()) + QStringLiteral(" - StopBits: ") + StopName(Settings->GetStopBits());
}

#include "moc_VARSMANAGER_ClassTalUniversalPortRs232.cpp"
