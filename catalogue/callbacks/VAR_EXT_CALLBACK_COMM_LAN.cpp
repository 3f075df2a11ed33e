// Network and time-server settings: each stored setting, when recalled from
// the bank, is applied to its live twin. The IPv6 DNS address is recalled like
// the other IPv6 settings.

#include "VAR_EXT_CallbackHelpers.h"
#include "VAR_EXT_Pref.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "catalogue/CATALOGUE_External.h"

#include <vector>

namespace
{
void MirrorArray(CLASS_VARS_VARIANT_ARRAY *Var, QStringList *Sources, QList<QVariant> const &New, int LinearIndex,
                 CLASS_VARS_VARIANT_ARRAY *Twin)
{
    Var->CacheWriteVarValue(New, LinearIndex, QString());
    if (!VarsHelpers_IsMemSrc(*Sources))
        return;
    if (Twin != nullptr)
        Twin->LinearSetArray(*Sources, New, LinearIndex);
}

QByteArray PreferredDeviceIp(QByteArray const &Fallback)
{
    if (xPREF_USER_LAN_V4_DEVICE_IP_Desc == nullptr)
        return Fallback;
    return xPREF_USER_LAN_V4_DEVICE_IP_Desc->GetByteArray(VAR_EVT_SRC_INTERNAL, std::vector<int>());
}
}

#define VAR_EXT_DEFINE_MIRROR_BOOL(FN, LIVE)                                             \
    void FN(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New, bool, int LinearIndex) \
    {                                                                                    \
        VarExtCb_MirrorBool(Var, Sources, New, LinearIndex, LIVE);                       \
    }
#define VAR_EXT_DEFINE_MIRROR_BYTES(FN, LIVE)                                                            \
    void FN(CLASS_VARS_BYTE_ARRAY *Var, QStringList *Sources, QByteArray const &New, QByteArray const &, \
            int LinearIndex)                                                                             \
    {                                                                                                    \
        VarExtCb_MirrorByteArray(Var, Sources, New, LinearIndex, LIVE);                                  \
    }
#define VAR_EXT_DEFINE_MIRROR_SIGNED(FN, LIVE)                                                \
    void FN(CLASS_VARS_SIGNED<int> *Var, QStringList *Sources, int New, int, int LinearIndex) \
    {                                                                                         \
        VarExtCb_MirrorSigned(Var, Sources, New, LinearIndex, LIVE);                          \
    }
#define VAR_EXT_DEFINE_MIRROR_ARRAY(FN, LIVE)                                                                         \
    void FN(CLASS_VARS_VARIANT_ARRAY *Var, QStringList *Sources, QList<QVariant> const &New, QList<QVariant> const &, \
            int LinearIndex)                                                                                          \
    {                                                                                                                 \
        MirrorArray(Var, Sources, New, LinearIndex, LIVE);                                                            \
    }

VAR_EXT_DEFINE_MIRROR_BOOL(VAR_EXT_SET_LAN_V4_ENABLE_DHCP_STORED, xLAN_V4_ENABLE_DHCP_Desc)
VAR_EXT_DEFINE_MIRROR_BYTES(VAR_EXT_SET_LAN_V4_DEVICE_IP_STORED, xLAN_V4_DEVICE_IP_Desc)
VAR_EXT_DEFINE_MIRROR_BYTES(VAR_EXT_SET_LAN_V4_GATEWAY_IP_STORED, xLAN_V4_GATEWAY_IP_Desc)
VAR_EXT_DEFINE_MIRROR_SIGNED(VAR_EXT_SET_LAN_V4_NETMASK_STORED, xLAN_V4_NETMASK_Desc)
VAR_EXT_DEFINE_MIRROR_BYTES(VAR_EXT_SET_LAN_V4_DNS_IP_STORED, xLAN_V4_DNS_IP_Desc)
VAR_EXT_DEFINE_MIRROR_BOOL(VAR_EXT_SET_LAN_V6_ENABLE_DHCP_STORED, xLAN_V6_ENABLE_DHCP_Desc)
VAR_EXT_DEFINE_MIRROR_ARRAY(VAR_EXT_SET_LAN_V6_DEVICE_IP_STORED, xLAN_V6_DEVICE_IP_Desc)
VAR_EXT_DEFINE_MIRROR_ARRAY(VAR_EXT_SET_LAN_V6_GATEWAY_IP_STORED, xLAN_V6_GATEWAY_IP_Desc)
VAR_EXT_DEFINE_MIRROR_SIGNED(VAR_EXT_SET_LAN_V6_NETMASK_STORED, xLAN_V6_NETMASK_Desc)
VAR_EXT_DEFINE_MIRROR_ARRAY(VAR_EXT_SET_LAN_V6_DNS_IP_STORED, xLAN_V6_DNS_IP_Desc)
VAR_EXT_DEFINE_MIRROR_BOOL(VAR_EXT_SET_NTP_USE_DHCP_STORED, xNTP_USE_DHCP_Desc)
VAR_EXT_DEFINE_MIRROR_BYTES(VAR_EXT_SET_NTP_SERVER_V4_STORED, xNTP_SERVER_V4_Desc)
VAR_EXT_DEFINE_MIRROR_ARRAY(VAR_EXT_SET_NTP_SERVER_V6_STORED, xNTP_SERVER_V6_Desc)

void VAR_EXT_SET_NTP_SERVER_ADDRESS_STORED(CLASS_VARS_STRING *Var, QStringList *Sources, QString const &New,
                                           int LinearIndex)
{
    Var->CacheWriteVarValue(New, LinearIndex, QString());
    if (!VarsHelpers_IsMemSrc(*Sources))
        return;
    if (CLASS_VARS_STRING *const Twin = xNTP_SERVER_ADDRESS_Desc)
        Twin->LinearSetString(*Sources, New, LinearIndex);
}

bool VAR_EXT_DEF_LAN_V4_ENABLE_DHCP(bool Default, int)
{
    if (xPREF_USER_LAN_V4_ENABLE_DHCP_Desc == nullptr)
        return Default;
    return xPREF_USER_LAN_V4_ENABLE_DHCP_Desc->GetBool(VAR_EVT_SRC_INTERNAL, std::vector<int>());
}

QByteArray VAR_EXT_DEF_LAN_V4_DEVICE_IP(QByteArray const &Default, int)
{
    return PreferredDeviceIp(Default);
}

QByteArray VAR_EXT_DEF_LAN_V4_DEVICE_IP_STORED(QByteArray const &Default, int)
{
    return PreferredDeviceIp(Default);
}

void VAR_EXT_INIT_LAN_HOSTNAME(CLASS_VARS_STRING *Var, QString const &Value, int LinearIndex)
{
    Var->CacheWriteVarValue(Value, LinearIndex, QString());
}

void VAR_EXT_INIT_LAN_MAC_ADDRESS(CLASS_VARS_BYTE_ARRAY *Var, QByteArray const &, int LinearIndex)
{
    Var->CacheWriteVarValue(QByteArray("\x11\x22\x33\x44\x55\x66", 6), LinearIndex, QString());
}
