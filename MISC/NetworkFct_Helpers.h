#ifndef NETWORKFCT_HELPERS_H
#define NETWORKFCT_HELPERS_H

// Network addresses between QHostAddress and the forms the variables hold
// (IPv4: four bytes; IPv6: eight 16-bit groups as variants; MAC: six bytes),
// and the hardware device's interface and DHCP-server helpers. Stateless,
// callable from any thread.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class CLASS_UTILS_QVPROCESS;
class CLASS_VARS_BOOL;
class CLASS_VARS_BYTE_ARRAY;
class CLASS_VARS_STRING;
template <typename T> class CLASS_VARS_SIGNED;

QByteArray NetworkFct_ConvertIPv4HostAddressToByteArray(QHostAddress const &Address);
QHostAddress NetworkFct_ConvertByteArrayToIPv4HostAddress(QByteArray const &Bytes);
// Empty (with an error trace) when the address does not give eight groups.
QList<QVariant> NetworkFct_ConvertIPv6HostAddressToVariantArray(QHostAddress const &Address);
QHostAddress NetworkFct_ConvertVariantArrayToIPv6HostAddress(QList<QVariant> const &Fields);
QByteArray NetworkFct_ConvertMacAddressToByteArray(QString const &Mac);
// "11:22:33:44:55:66"; bytes missing from a short value show as "00".
QString NetworkFct_GetStringMacAddressFromVariable(CLASS_VARS_BYTE_ARRAY *Var);
// False for the unspecified address :: only.
bool NetworkFct_IPv6IsValid(QHostAddress const &Address);

QHostAddress NetworkFct_GetVarDeviceIP(CLASS_VARS_STRING *Var);
void NetworkFct_SetCurrentVarDeviceIP(QHostAddress const &Address, CLASS_VARS_STRING *Var);
QHostAddress NetworkFct_GetVarGatewayIP(CLASS_VARS_STRING *Var);
void NetworkFct_SetCurrentVarGatewayIP(QHostAddress const &Address, CLASS_VARS_STRING *Var);
void NetworkFct_SetCurrentVarDHCPIP(bool Dhcp, CLASS_VARS_BOOL *Var);
// Netmask variables hold the number of host bits (255.255.255.0 is 8).
QHostAddress NetworkFct_GetVarMask(CLASS_VARS_SIGNED<int> *Var);
void NetworkFct_SetCurrentVarDeviceNetmask(QHostAddress const &Mask, CLASS_VARS_SIGNED<int> *Var);
bool NetworkFct_IsGatewayIpValid(QHostAddress const &Gateway, QHostAddress const &Device, QHostAddress const &Mask);

// Host interfaces as the helpers below see them.
struct T_NETWORKFCT_INTERFACE
{
    QString Name;
    QString HardwareAddress;
    QList<QNetworkAddressEntry> Entries;
};
// Where the interface list comes from (QNetworkInterface by default); an
// empty function restores the default.
void NetworkFct_SetInterfaceProvider(std::function<QList<T_NETWORKFCT_INTERFACE>()> Provider);

bool NetworkFct_IsInterfaceValid(QString const &Interface);
bool NetworkFct_IsInterfaceHasValidIPv4Address(QString const &Interface);
bool NetworkFct_IsInterfaceHasValidIPv6Address(QString const &Interface);
QHostAddress NetworkFct_GetDeviceIP(QString const &Interface, CLASS_VARS_STRING *Fallback);
QHostAddress NetworkFct_GetDeviceNetmask(QString const &Interface, CLASS_VARS_SIGNED<int> *Fallback);
QString NetworkFct_GetStringMacAddressFromInterface(QString const &Interface);
// A missing interface gives the process's made-up address 02 53 xx xx xx xx.
QByteArray NetworkFct_GetMacAddress(QString const &Interface);
QString NetworkFct_GetIntInterface();
QString NetworkFct_GetSyncInterface();
QString NetworkFct_GetExtInterface();

// DHCP server commands, as program and arguments.
struct T_NETWORKFCT_COMMAND
{
    QString Program;
    QStringList Arguments;
    // The command as one line, for the "SHELL= " trace.
    QString Line() const;
};
T_NETWORKFCT_COMMAND NetworkFct_DhcpServerTestCommand(QString const &Interface);
T_NETWORKFCT_COMMAND NetworkFct_DhcpServerStartCommand(QString const &Interface, QString const &ConfigFile,
                                                       QString const &PidFile);
T_NETWORKFCT_COMMAND NetworkFct_DhcpServerStopCommand(qint64 Pid);

bool NetworkFct_IsDhcpServerStarted(CLASS_UTILS_QVPROCESS *Process, QString const &Interface);
void NetworkFct_EnableDhcpServer(CLASS_UTILS_QVPROCESS *Process, QString const &Interface, QString const &ConfigFile,
                                 QString const &PidFile);
// False when the PID file cannot be opened; a file without a positive
// decimal process number starts nothing.
bool NetworkFct_DisableDhcpServer(CLASS_UTILS_QVPROCESS *Process, QString const &PidFile);

#endif
