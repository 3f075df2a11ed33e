// Input plug type, IP input card network settings and the NDI source refresh.
// A stored card setting, when recalled, is applied to the live one before it
// is stored itself.

#include "VAR_EXT_CallbackHelpers.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"

#include <QBitArray>

namespace
{
template <typename VAR> VAR *Find(char const *Name)
{
    return VarExtCb_FindAs<VAR>(QLatin1String(Name));
}

// One live setting with its stored twin.
struct T_CARD_PAIR
{
    char const *Live;
    char const *Stored;
};
T_CARD_PAIR const Dhcp{"xIN_CARD_IP_LAN_V4_DHCP_ENABLE", "xIN_CARD_IP_LAN_V4_DHCP_ENABLE_STORED"};
T_CARD_PAIR const Address{"xIN_CARD_IP_LAN_V4_DEVICE_IP", "xIN_CARD_IP_LAN_V4_DEVICE_IP_STORED"};
T_CARD_PAIR const Gateway{"xIN_CARD_IP_LAN_V4_GATEWAY_IP", "xIN_CARD_IP_LAN_V4_GATEWAY_IP_STORED"};
T_CARD_PAIR const Netmask{"xIN_CARD_IP_LAN_V4_NETMASK", "xIN_CARD_IP_LAN_V4_NETMASK_STORED"};

void RaiseUpdate(int LinearIndex)
{
    if (auto *Update = Find<CLASS_VARS_BOOL>("nIN_CARD_IP_LAN_V4_UPDATE"))
        Update->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, LinearIndex);
}

void ResetPair(T_CARD_PAIR const &Pair, QStringList const &Caller, int LinearIndex)
{
    if (CLASS_VARS *Live = VarExtCb_Find(QLatin1String(Pair.Live)))
        Live->LinearResetIndex(Caller, LinearIndex);
    if (CLASS_VARS *Stored = VarExtCb_Find(QLatin1String(Pair.Stored)))
        Stored->LinearResetIndex(VAR_EVT_SRC_INTERNAL, LinearIndex);
}
}

void VAR_EXT_INIT_IN_CONFIG_STATUS_GROUP_VALIDITY(CLASS_VARS_BOOL_ARRAY *Var, QBitArray const &Value, int LinearIndex)
{
    Var->CacheWriteVarValue(Value, LinearIndex, QString());
}

void VAR_EXT_SET_IN_PLUG_TYPE(CLASS_VARS_SIGNED<int> *Var, QStringList *, int New, int, int LinearIndex)
{
    Var->CacheWriteVarValue(New, LinearIndex, QString());
    if (auto *Export = Find<CLASS_VARS_SIGNED<int>>("xEDID_IN_PLUG_TYPE_EXPORT"))
        Export->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, New, LinearIndex);
}

void VAR_EXT_SET_IN_CARD_IP_LAN_V4_DEVICE_IP_STORED(CLASS_VARS_BYTE_ARRAY *Var, QStringList *Sources,
                                                    QByteArray const &New, QByteArray const &, int LinearIndex)
{
    if (VarsHelpers_IsMemSrc(*Sources))
        if (auto *Live = Find<CLASS_VARS_BYTE_ARRAY>(Address.Live))
            Live->LinearSetByteArray(*Sources, New, LinearIndex);
    Var->CacheWriteVarValue(New, LinearIndex, QString());
}

void VAR_EXT_SET_IN_CARD_IP_LAN_V4_GATEWAY_IP_STORED(CLASS_VARS_BYTE_ARRAY *Var, QStringList *Sources,
                                                     QByteArray const &New, QByteArray const &, int LinearIndex)
{
    if (VarsHelpers_IsMemSrc(*Sources))
        if (auto *Live = Find<CLASS_VARS_BYTE_ARRAY>(Gateway.Live))
            Live->LinearSetByteArray(*Sources, New, LinearIndex);
    Var->CacheWriteVarValue(New, LinearIndex, QString());
}

void VAR_EXT_SET_IN_CARD_IP_LAN_V4_NETMASK_STORED(CLASS_VARS_SIGNED<int> *Var, QStringList *Sources, int New, int,
                                                  int LinearIndex)
{
    if (VarsHelpers_IsMemSrc(*Sources))
        if (auto *Live = Find<CLASS_VARS_SIGNED<int>>(Netmask.Live))
            Live->LinearSetVarSigned(*Sources, New, LinearIndex);
    Var->CacheWriteVarValue(New, LinearIndex, QString());
}

void VAR_EXT_SET_IN_CARD_IP_LAN_V4_DHCP_ENABLE_STORED(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New, bool,
                                                      int LinearIndex)
{
    if (VarsHelpers_IsMemSrc(*Sources))
        if (auto *Live = Find<CLASS_VARS_BOOL>(Dhcp.Live))
            Live->LinearSetBool(*Sources, New, LinearIndex);
    Var->CacheWriteVarValue(New, LinearIndex, QString());
}

void VAR_EXT_SET_IN_CARD_IP_LAN_V4_RESET(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New, bool, int LinearIndex)
{
    if (New)
    {
        QStringList const Caller = *Sources;
        for (T_CARD_PAIR const *Pair : {&Dhcp, &Address, &Gateway, &Netmask})
            ResetPair(*Pair, Caller, LinearIndex);
        RaiseUpdate(LinearIndex);
    }
    Var->CacheWriteVarValue(New, LinearIndex, QString());
}

void VAR_EXT_SET_IN_CARD_IP_LAN_V4_UPDATE(CLASS_VARS_BOOL *Var, QStringList *, bool New, bool, int LinearIndex)
{
    if (New)
    {
        auto *LiveDhcp = Find<CLASS_VARS_BOOL>(Dhcp.Live);
        auto *StoredDhcp = Find<CLASS_VARS_BOOL>(Dhcp.Stored);
        if (LiveDhcp && StoredDhcp)
            StoredDhcp->LinearSetBool(VAR_EVT_SRC_INTERNAL,
                                      LiveDhcp->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, LinearIndex), LinearIndex);
        for (T_CARD_PAIR const *Pair : {&Address, &Gateway})
        {
            auto *Live = Find<CLASS_VARS_BYTE_ARRAY>(Pair->Live);
            auto *Stored = Find<CLASS_VARS_BYTE_ARRAY>(Pair->Stored);
            if (!Live || !Stored)
                continue;
            QByteArray Value;
            Live->LinearGetByteArrayValue(VAR_EVT_SRC_INTERNAL, LinearIndex, Value);
            Stored->LinearSetByteArray(VAR_EVT_SRC_INTERNAL, Value, LinearIndex);
        }
        auto *LiveMask = Find<CLASS_VARS_SIGNED<int>>(Netmask.Live);
        auto *StoredMask = Find<CLASS_VARS_SIGNED<int>>(Netmask.Stored);
        if (LiveMask && StoredMask)
            StoredMask->LinearSetVarSigned(
                VAR_EVT_SRC_INTERNAL, LiveMask->InternalGetValue(VAR_EVT_SRC_INTERNAL, LinearIndex, QString()),
                LinearIndex);
        RaiseUpdate(LinearIndex);
    }
    Var->CacheWriteVarValue(New, LinearIndex, QString());
}

void VAR_EXT_SET_IN_CARD_IP_STATUS_READY(CLASS_VARS_BOOL *Var, QStringList *, bool New, bool, int LinearIndex)
{
    Var->CacheWriteVarValue(New, LinearIndex, QString());
}

void VAR_EXT_SET_IN_CARD_NDI_SOURCE_REFRESH(CLASS_VARS_BOOL *Var, QStringList *, bool New, bool, int LinearIndex)
{
    if (auto *Request = Find<CLASS_VARS_BOOL>("nIN_CARD_NDI_SOURCE_REQUEST"))
        Request->LinearSetBool(VAR_EVT_SRC_INTERNAL, New, LinearIndex);
    Var->CacheWriteVarValue(New, LinearIndex, QString());
}
