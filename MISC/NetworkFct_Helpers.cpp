#include "NetworkFct_Helpers.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_QvProcess.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "catalogue/CATALOGUE_Dims.h"

#include <QFile>
#include <QMutex>
#include <QNetworkInterface>
#include <QRandomGenerator>

#include <mutex>

#define NETWORK_LOCATION TRACE_LOCATION("MISC/NetworkFct_Helpers")

namespace
{
std::vector<int> const NoIndex;
QString const DhcpServer = QStringLiteral("/usr/sbin/dhcpd");
unsigned int const DhcpTestTimeoutMs = 2000;

QHostAddress const &Unspecified()
{
    static QHostAddress const Address(QStringLiteral("0:0:0:0:0:0:0:0"));
    return Address;
}

QList<T_NETWORKFCT_INTERFACE> HostInterfaces()
{
    QList<T_NETWORKFCT_INTERFACE> List;
    for (QNetworkInterface const &Interface : QNetworkInterface::allInterfaces())
        List << T_NETWORKFCT_INTERFACE{Interface.name(), Interface.hardwareAddress(), Interface.addressEntries()};
    return List;
}

QMutex ProviderLock;
std::function<QList<T_NETWORKFCT_INTERFACE>()> Provider = HostInterfaces;

QList<T_NETWORKFCT_INTERFACE> Interfaces()
{
    QMutexLocker Locker(&ProviderLock);
    return Provider();
}

// The interface of that name; traces its absence unless Quiet.
bool Find(QString const &Name, T_NETWORKFCT_INTERFACE *Out, char const *Function, bool Quiet = false)
{
    for (T_NETWORKFCT_INTERFACE const &Interface : Interfaces())
        if (Interface.Name == Name)
        {
            *Out = Interface;
            return true;
        }
    if (!Quiet)
        QvTracesLevelError(QStringLiteral("MISC/NetworkFct_Helpers ") + Function + "() Line " +
                               QString::number(__LINE__) + " Can't find interface " + Name,
                           0);
    return false;
}

QNetworkAddressEntry const *UsableIPv4(T_NETWORKFCT_INTERFACE const &Interface)
{
    for (QNetworkAddressEntry const &Entry : Interface.Entries)
        if (Entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !Entry.ip().isLoopback())
            return &Entry;
    return nullptr;
}

bool HasUsableIPv6(T_NETWORKFCT_INTERFACE const &Interface)
{
    QPair<QHostAddress, int> const LinkLocal = QHostAddress::parseSubnet(QStringLiteral("FE80::/64"));
    for (QNetworkAddressEntry const &Entry : Interface.Entries)
        if (Entry.ip().protocol() == QAbstractSocket::IPv6Protocol && !Entry.ip().isLoopback() &&
            !Entry.ip().isInSubnet(LinkLocal))
            return true;
    return false;
}

// The mask with Ones leading one bits; null outside 0..32.
QHostAddress MaskOfPrefix(int Ones)
{
    return QHostAddress::parseSubnet(QStringLiteral("255.255.255.255/") + QString::number(Ones)).first;
}

QByteArray MadeUpMacAddress()
{
    static QByteArray Mac;
    static std::once_flag Once;
    std::call_once(Once, [] {
        quint32 const R = QRandomGenerator::global()->generate();
        Mac = QByteArray("\x02\x53", 2);
        for (int Shift = 24; Shift >= 0; Shift -= 8)
            Mac.append(static_cast<char>((R >> Shift) & 0xFF));
    });
    return Mac;
}

QString RoleInterface(char const *WithEth3, char const *Otherwise)
{
    for (T_NETWORKFCT_INTERFACE const &Interface : Interfaces())
        if (Interface.Name == QLatin1String("eth3"))
            return QLatin1String(WithEth3);
    return QLatin1String(Otherwise);
}
}

QByteArray NetworkFct_ConvertIPv4HostAddressToByteArray(QHostAddress const &Address)
{
    QByteArray Bytes;
    for (QString const &Part : Address.toString().split(QLatin1Char('.'), Qt::KeepEmptyParts))
        Bytes.append(static_cast<char>(Part.toInt() & 0xFF));
    return Bytes;
}

QHostAddress NetworkFct_ConvertByteArrayToIPv4HostAddress(QByteArray const &Bytes)
{
    QString Text;
    for (char Byte : Bytes)
        Text += QString::number(static_cast<unsigned char>(Byte)) + QLatin1Char('.');
    Text.chop(1);
    return QHostAddress(Text);
}

QList<QVariant> NetworkFct_ConvertIPv6HostAddressToVariantArray(QHostAddress const &Address)
{
    int const Count = DIM_IPV6_FIELD_Desc != nullptr ? DIM_IPV6_FIELD_Desc->GetNumberOfValues() : 8;
    QList<QVariant> Fields;
    if (Address == Unspecified())
    {
        for (int i = 0; i < Count; ++i)
            Fields << QVariant(0);
        return Fields;
    }
    auto Groups = [](QString const &Text) {
        QList<QVariant> List;
        for (QString const &Part : Text.split(QLatin1Char(':'), Qt::KeepEmptyParts))
            if (!Part.isEmpty())
                List << QVariant(static_cast<int>(Part.toUInt(nullptr, 16) & 0xFFFF));
        return List;
    };
    QString const Text = Address.toString();
    int const Gap = Text.indexOf(QLatin1String("::"));
    if (Text.isEmpty() || Gap >= 0)
    {
        QList<QVariant> const Head = Groups(Text.left(qMax(Gap, 0)));
        QList<QVariant> const Tail = Gap >= 0 ? Groups(Text.mid(Gap + 2)) : QList<QVariant>();
        Fields = Head;
        for (int i = Head.size() + Tail.size(); i < Count; ++i)
            Fields << QVariant(0);
        Fields << Tail;
    }
    else
        Fields = Groups(Text);
    if (Fields.size() != Count)
    {
        QvTracesLevelError(NETWORK_LOCATION + "Invalid Ipv6 Address conversion", 0);
        return QList<QVariant>();
    }
    return Fields;
}

QHostAddress NetworkFct_ConvertVariantArrayToIPv6HostAddress(QList<QVariant> const &Fields)
{
    QString Text;
    for (QVariant const &Field : Fields)
        Text += QString::number(Field.toUInt(), 16) + QLatin1Char(':');
    Text.chop(1);
    return QHostAddress(Text);
}

QByteArray NetworkFct_ConvertMacAddressToByteArray(QString const &Mac)
{
    QByteArray Bytes;
    for (QString const &Part : Mac.split(QLatin1Char(':'), Qt::KeepEmptyParts))
        Bytes.append(static_cast<char>(Part.toUInt(nullptr, 16) & 0xFF));
    return Bytes;
}

QString NetworkFct_GetStringMacAddressFromVariable(CLASS_VARS_BYTE_ARRAY *Var)
{
    QByteArray const Bytes = Var->GetByteArray(VAR_EVT_SRC_INTERNAL, NoIndex);
    int const First = DIM_MACFIELD_Desc != nullptr ? DIM_MACFIELD_Desc->GetMinValue() : 0;
    int const Last = DIM_MACFIELD_Desc != nullptr ? DIM_MACFIELD_Desc->GetMaxValue() : 5;
    QString Text;
    for (int i = First; i <= Last; ++i)
    {
        unsigned char const Byte = i >= 0 && i < Bytes.size() ? static_cast<unsigned char>(Bytes.at(i)) : 0;
        Text += QStringLiteral("%1:").arg(Byte, 2, 16, QLatin1Char('0')).toUpper();
    }
    Text.chop(1);
    return Text;
}

bool NetworkFct_IPv6IsValid(QHostAddress const &Address)
{
    return !(Address == Unspecified());
}

QHostAddress NetworkFct_GetVarDeviceIP(CLASS_VARS_STRING *Var)
{
    return QHostAddress(Var->GetString(VAR_EVT_SRC_INTERNAL, NoIndex));
}

void NetworkFct_SetCurrentVarDeviceIP(QHostAddress const &Address, CLASS_VARS_STRING *Var)
{
    Var->SetString(VAR_EVT_SRC_INTERNAL, Address.toString(), NoIndex);
}

QHostAddress NetworkFct_GetVarGatewayIP(CLASS_VARS_STRING *Var)
{
    return NetworkFct_GetVarDeviceIP(Var);
}

void NetworkFct_SetCurrentVarGatewayIP(QHostAddress const &Address, CLASS_VARS_STRING *Var)
{
    NetworkFct_SetCurrentVarDeviceIP(Address, Var);
}

void NetworkFct_SetCurrentVarDHCPIP(bool Dhcp, CLASS_VARS_BOOL *Var)
{
    Var->SetBool(VAR_EVT_SRC_INTERNAL, Dhcp, NoIndex);
}

QHostAddress NetworkFct_GetVarMask(CLASS_VARS_SIGNED<int> *Var)
{
    return MaskOfPrefix(32 - Var->GetVarSigned(VAR_EVT_SRC_INTERNAL, NoIndex));
}

void NetworkFct_SetCurrentVarDeviceNetmask(QHostAddress const &Mask, CLASS_VARS_SIGNED<int> *Var)
{
    bool Ok = false;
    quint32 Bits = Mask.toIPv4Address(&Ok);
    if (!Ok)
        Bits = 0;
    int HostBits = 0;
    for (int Bit = 31; Bit >= 0; --Bit)
        if ((Bits & (1u << Bit)) == 0)
        {
            HostBits = Bit + 1;
            break;
        }
    Var->SetVarSigned(VAR_EVT_SRC_INTERNAL, HostBits, NoIndex);
}

bool NetworkFct_IsGatewayIpValid(QHostAddress const &Gateway, QHostAddress const &Device, QHostAddress const &Mask)
{
    QPair<QHostAddress, int> const Subnet =
        QHostAddress::parseSubnet(Device.toString() + QLatin1Char('/') + Mask.toString());
    if (Subnet.second < 0)
        return false;
    return Gateway.isInSubnet(Subnet);
}

void NetworkFct_SetInterfaceProvider(std::function<QList<T_NETWORKFCT_INTERFACE>()> NewProvider)
{
    QMutexLocker Locker(&ProviderLock);
    Provider = NewProvider ? std::move(NewProvider) : HostInterfaces;
}

bool NetworkFct_IsInterfaceValid(QString const &Interface)
{
    T_NETWORKFCT_INTERFACE Found;
    return Find(Interface, &Found, __func__, true);
}

bool NetworkFct_IsInterfaceHasValidIPv4Address(QString const &Interface)
{
    T_NETWORKFCT_INTERFACE Found;
    return Find(Interface, &Found, __func__) && UsableIPv4(Found) != nullptr;
}

bool NetworkFct_IsInterfaceHasValidIPv6Address(QString const &Interface)
{
    T_NETWORKFCT_INTERFACE Found;
    return Find(Interface, &Found, __func__) && HasUsableIPv6(Found);
}

QHostAddress NetworkFct_GetDeviceIP(QString const &Interface, CLASS_VARS_STRING *Fallback)
{
    T_NETWORKFCT_INTERFACE Found;
    if (Find(Interface, &Found, __func__))
    {
        if (QNetworkAddressEntry const *Entry = UsableIPv4(Found))
            return Entry->ip();
        QvTracesLevelError(NETWORK_LOCATION + "Can't find a valid IPv4 address for interface " + Found.Name, 0);
    }
    return NetworkFct_GetVarDeviceIP(Fallback);
}

QHostAddress NetworkFct_GetDeviceNetmask(QString const &Interface, CLASS_VARS_SIGNED<int> *Fallback)
{
    T_NETWORKFCT_INTERFACE Found;
    if (Find(Interface, &Found, __func__))
    {
        if (QNetworkAddressEntry const *Entry = UsableIPv4(Found))
            return MaskOfPrefix(Entry->prefixLength());
        QvTracesLevelError(NETWORK_LOCATION + "Can't find a valid IPv4 address for interface " + Found.Name, 0);
    }
    return MaskOfPrefix(32 - Fallback->GetVarSignedDefaultValue(NoIndex));
}

QString NetworkFct_GetStringMacAddressFromInterface(QString const &Interface)
{
    T_NETWORKFCT_INTERFACE Found;
    return Find(Interface, &Found, __func__) ? Found.HardwareAddress : QString();
}

QByteArray NetworkFct_GetMacAddress(QString const &Interface)
{
    T_NETWORKFCT_INTERFACE Found;
    if (!Find(Interface, &Found, __func__))
        return MadeUpMacAddress();
    return NetworkFct_ConvertMacAddressToByteArray(Found.HardwareAddress);
}

QString NetworkFct_GetIntInterface()
{
    return RoleInterface("eth1", "eth0");
}

QString NetworkFct_GetSyncInterface()
{
    return RoleInterface("eth2", "eth1");
}

QString NetworkFct_GetExtInterface()
{
    return RoleInterface("eth0", "eth2");
}

QString T_NETWORKFCT_COMMAND::Line() const
{
    QStringList Parts{Program};
    for (QString const &Argument : Arguments)
        Parts << (Argument.contains(QLatin1Char(' ')) ? QLatin1Char('"') + Argument + QLatin1Char('"') : Argument);
    return Parts.join(QLatin1Char(' '));
}

T_NETWORKFCT_COMMAND NetworkFct_DhcpServerTestCommand(QString const &Interface)
{
    return {QStringLiteral("pgrep"), {QStringLiteral("-f"), DhcpServer + QStringLiteral(" -q ") + Interface}};
}

T_NETWORKFCT_COMMAND NetworkFct_DhcpServerStartCommand(QString const &Interface, QString const &ConfigFile,
                                                       QString const &PidFile)
{
    return {DhcpServer,
            {QStringLiteral("-q"), Interface, QStringLiteral("-cf"), ConfigFile, QStringLiteral("-pf"), PidFile}};
}

T_NETWORKFCT_COMMAND NetworkFct_DhcpServerStopCommand(qint64 Pid)
{
    return {QStringLiteral("kill"), {QStringLiteral("-9"), QString::number(Pid)}};
}

bool NetworkFct_IsDhcpServerStarted(CLASS_UTILS_QVPROCESS *Process, QString const &Interface)
{
    T_NETWORKFCT_COMMAND const Command = NetworkFct_DhcpServerTestCommand(Interface);
    QvTracesLevelInfo(QStringLiteral("SHELL= ") + Command.Line(), 0);
    return Process->ShellProcessStart(Command.Program, Command.Arguments, DhcpTestTimeoutMs, DhcpTestTimeoutMs);
}

void NetworkFct_EnableDhcpServer(CLASS_UTILS_QVPROCESS *Process, QString const &Interface, QString const &ConfigFile,
                                 QString const &PidFile)
{
    T_NETWORKFCT_COMMAND const Command = NetworkFct_DhcpServerStartCommand(Interface, ConfigFile, PidFile);
    QvTracesLevelInfo(QStringLiteral("SHELL= ") + Command.Line(), 0);
    Process->ShellProcessStartDetached(Command.Program, Command.Arguments);
}

bool NetworkFct_DisableDhcpServer(CLASS_UTILS_QVPROCESS *Process, QString const &PidFile)
{
    QFile File(PidFile);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    QByteArray Text = File.readAll();
    File.close();
    int const Zero = Text.indexOf('\0');
    if (Zero >= 0)
        Text.truncate(Zero);
    bool Ok = false;
    qint64 const Pid = QString::fromLatin1(Text).trimmed().toLongLong(&Ok, 10);
    // Only the server's own process number is ever signalled.
    if (!Ok || Pid <= 0)
        return true;
    T_NETWORKFCT_COMMAND const Command = NetworkFct_DhcpServerStopCommand(Pid);
    QvTracesLevelInfo(QStringLiteral("SHELL= ") + Command.Line(), 0);
    Process->ShellProcessStartDetached(Command.Program, Command.Arguments);
    return true;
}
