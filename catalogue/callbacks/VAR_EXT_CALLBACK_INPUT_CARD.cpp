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
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QBitArray>

namespace
{
// One live setting with its stored twin (the globals, read when used).
template <typename VAR> struct T_CARD_PAIR
{
    // Points at the global descriptor pointer, not at the descriptor. The pairs below are
    // constants built at program start, so a plain VAR pointer would keep whatever the global held
    // then, possibly null, and miss a later assignment.
    VAR *const *Live;
    VAR *const *Stored;
};
T_CARD_PAIR<CLASS_VARS_BOOL> const Dhcp{&xIN_CARD_IP_LAN_V4_DHCP_ENABLE_Desc,
                                        &xIN_CARD_IP_LAN_V4_DHCP_ENABLE_STORED_Desc};
T_CARD_PAIR<CLASS_VARS_BYTE_ARRAY> const Address{&xIN_CARD_IP_LAN_V4_DEVICE_IP_Desc,
                                                 &xIN_CARD_IP_LAN_V4_DEVICE_IP_STORED_Desc};
T_CARD_PAIR<CLASS_VARS_BYTE_ARRAY> const Gateway{&xIN_CARD_IP_LAN_V4_GATEWAY_IP_Desc,
                                                 &xIN_CARD_IP_LAN_V4_GATEWAY_IP_STORED_Desc};
T_CARD_PAIR<CLASS_VARS_SIGNED<int>> const Netmask{&xIN_CARD_IP_LAN_V4_NETMASK_Desc,
                                                  &xIN_CARD_IP_LAN_V4_NETMASK_STORED_Desc};

// Last step of both the reset and the update callback. It must follow their writes, so that
// whoever reacts to the flag finds the new settings.
void RaiseUpdate(int LinearIndex)
{
    if (CLASS_VARS_BOOL *const Update = nIN_CARD_IP_LAN_V4_UPDATE_Desc)
        Update->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, LinearIndex);
}

// Resets the live setting with the sources of the original request and its stored twin with the
// internal source. The two null checks are independent, so one missing descriptor does not stop
// the other half.
template <typename VAR> void ResetPair(T_CARD_PAIR<VAR> const &Pair, QStringList const &Caller, int LinearIndex)
{
    if (VAR *const Live = *Pair.Live)
        Live->LinearResetIndex(Caller, LinearIndex);
    if (VAR *const Stored = *Pair.Stored)
        Stored->LinearResetIndex(VAR_EVT_SRC_INTERNAL, LinearIndex);
}
}

void VAR_EXT_INIT_IN_CONFIG_STATUS_GROUP_VALIDITY(CLASS_VARS_BOOL_ARRAY *Var, QBitArray const &Value, int LinearIndex)
{
    Var->CacheWriteVarValue(Value, LinearIndex, QString());
}

void VAR_EXT_SET_IN_PLUG_TYPE(CLASS_VARS_SIGNED<int> *Var, QStringList *, int New, int, int LinearIndex)
{
    // Cached before the export type is written, so code that runs during that write already reads
    // the new plug type.
    Var->CacheWriteVarValue(New, LinearIndex, QString());
    if (CLASS_VARS_SIGNED<int> *const Export = xEDID_IN_PLUG_TYPE_EXPORT_Desc)
        Export->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, New, LinearIndex);
}

void VAR_EXT_SET_IN_CARD_IP_LAN_V4_DEVICE_IP_STORED(CLASS_VARS_BYTE_ARRAY *Var, QStringList *Sources,
                                                    QByteArray const &New, QByteArray const &, int LinearIndex)
{
    // Only a memory source reaches the live setting, and it is passed on unchanged so the live
    // setter can also see where the value came from. With another source, the new value is just
    // stored.
    if (VarsHelpers_IsMemSrc(*Sources))
        if (CLASS_VARS_BYTE_ARRAY *const Live = *Address.Live)
            Live->LinearSetByteArray(*Sources, New, LinearIndex);
    Var->CacheWriteVarValue(New, LinearIndex, QString());
}

void VAR_EXT_SET_IN_CARD_IP_LAN_V4_GATEWAY_IP_STORED(CLASS_VARS_BYTE_ARRAY *Var, QStringList *Sources,
                                                     QByteArray const &New, QByteArray const &, int LinearIndex)
{
    if (VarsHelpers_IsMemSrc(*Sources))
        if (CLASS_VARS_BYTE_ARRAY *const Live = *Gateway.Live)
            Live->LinearSetByteArray(*Sources, New, LinearIndex);
    Var->CacheWriteVarValue(New, LinearIndex, QString());
}

void VAR_EXT_SET_IN_CARD_IP_LAN_V4_NETMASK_STORED(CLASS_VARS_SIGNED<int> *Var, QStringList *Sources, int New, int,
                                                  int LinearIndex)
{
    // Same order as for the addresses: live first, then the stored value, with a null live
    // descriptor simply skipped.
    if (VarsHelpers_IsMemSrc(*Sources))
        if (CLASS_VARS_SIGNED<int> *const Live = *Netmask.Live)
            Live->LinearSetVarSigned(*Sources, New, LinearIndex);
    Var->CacheWriteVarValue(New, LinearIndex, QString());
}

void VAR_EXT_SET_IN_CARD_IP_LAN_V4_DHCP_ENABLE_STORED(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New, bool,
                                                      int LinearIndex)
{
    if (VarsHelpers_IsMemSrc(*Sources))
        if (CLASS_VARS_BOOL *const Live = *Dhcp.Live)
            Live->LinearSetBool(*Sources, New, LinearIndex);
    Var->CacheWriteVarValue(New, LinearIndex, QString());
}

void VAR_EXT_SET_IN_CARD_IP_LAN_V4_RESET(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New, bool, int LinearIndex)
{
    // A write of false does no reset and is just stored.
    if (New)
    {
        // A copy keeps the same sources for all four resets, even if the list behind the pointer
        // changes while they run.
        QStringList const Caller = *Sources;
        ResetPair(Dhcp, Caller, LinearIndex);
        ResetPair(Address, Caller, LinearIndex);
        ResetPair(Gateway, Caller, LinearIndex);
        ResetPair(Netmask, Caller, LinearIndex);
        RaiseUpdate(LinearIndex);
    }
    Var->CacheWriteVarValue(New, LinearIndex, QString());
}

void VAR_EXT_SET_IN_CARD_IP_LAN_V4_UPDATE(CLASS_VARS_BOOL *Var, QStringList *, bool New, bool, int LinearIndex)
{
    // Here the data flows from live to stored, the opposite of a recall. Afterwards the stored
    // twins hold the settings that were live when the update was requested.
    if (New)
    {
        CLASS_VARS_BOOL *const LiveDhcp = *Dhcp.Live;
        CLASS_VARS_BOOL *const StoredDhcp = *Dhcp.Stored;
        // Both ends are needed for a copy, so a pair with a null descriptor is left out while the
        // other pairs still go through.
        if (LiveDhcp && StoredDhcp)
            StoredDhcp->LinearSetBool(VAR_EVT_SRC_INTERNAL,
                                      LiveDhcp->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, LinearIndex), LinearIndex);
        // Address and gateway share one variable class and can share a loop; the DHCP flag and the
        // netmask have their own types and are copied separately.
        for (T_CARD_PAIR<CLASS_VARS_BYTE_ARRAY> const *Pair : {&Address, &Gateway})
        {
            CLASS_VARS_BYTE_ARRAY *const Live = *Pair->Live;
            CLASS_VARS_BYTE_ARRAY *const Stored = *Pair->Stored;
            // Moves on to the next pair instead of leaving the callback, so a missing address does
            // not block the gateway, the netmask or the update flag.
            if (!Live || !Stored)
                continue;
            // Declared inside the loop, so the gateway pass starts empty and cannot inherit the
            // bytes of the address.
            QByteArray Value;
            Live->LinearGetByteArrayValue(VAR_EVT_SRC_INTERNAL, LinearIndex, Value);
            Stored->LinearSetByteArray(VAR_EVT_SRC_INTERNAL, Value, LinearIndex);
        }
        CLASS_VARS_SIGNED<int> *const LiveMask = *Netmask.Live;
        CLASS_VARS_SIGNED<int> *const StoredMask = *Netmask.Stored;
        if (LiveMask && StoredMask)
            StoredMask->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL,
                                           LiveMask->InternalGetValue(VAR_EVT_SRC_INTERNAL, LinearIndex, QString()),
                                           LinearIndex);
        // Raised even when some pairs were skipped.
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
    // Passes on false as well as true, unlike the reset and update callbacks, so the request
    // variable follows both edges. It is written before this variable's own cache.
    if (CLASS_VARS_BOOL *const Request = nIN_CARD_NDI_SOURCE_REQUEST_Desc)
        Request->LinearSetBool(VAR_EVT_SRC_INTERNAL, New, LinearIndex);
    Var->CacheWriteVarValue(New, LinearIndex, QString());
}
