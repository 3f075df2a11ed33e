#include "VARSMANAGER_CallBack_Internal.h"

#include "VARSMANAGER_CallBack_RegistryDef.h"
#include "VARSMANAGER_Helpers.h"

static char const InternalPath[] = "VARSMANAGER/VARSMANAGER_CallBack_Internal";

VARS_REGISTRY_DEF(InternalPath, Internal, IntSendSet, T_VARS_SEND_VALUE_FCT, T_VALUE_REGISTRY)
VARS_REGISTRY_DEF(InternalPath, Internal, IntSendSetAll, T_VARS_SEND_ARRAY_FCT, T_ARRAY_REGISTRY)
VARS_REGISTRY_DEF(InternalPath, Internal, IntSendGet, T_VARS_SEND_READ_FCT, T_READ_REGISTRY)
VARS_REGISTRY_DEF(InternalPath, Internal, IntDbusMtvwSendSet, T_VARS_SEND_VALUE_FCT, T_VALUE_REGISTRY)
VARS_REGISTRY_DEF(InternalPath, Internal, IntDbusMtvwSendSetAll, T_VARS_SEND_ARRAY_FCT, T_ARRAY_REGISTRY)
VARS_REGISTRY_DEF(InternalPath, Internal, IntServerInternalSendSet, T_VARS_SEND_VALUE_FCT, T_VALUE_REGISTRY)
VARS_REGISTRY_DEF(InternalPath, Internal, IntServerInternalSendSetAll, T_VARS_SEND_ARRAY_FCT, T_ARRAY_REGISTRY)

namespace
{
QString Tag(QStringList const &Sources)
{
    return Sources.isEmpty() ? QString() : Sources.first();
}

bool Bit(CLASS_VARS const *Var, unsigned int Mask)
{
    return (Var->GetFlags() & Mask) != 0;
}

void Trace(char const *Function, int Line, QString const &Text)
{
    QvTracesLevelError(QString(InternalPath) + " " + Function + "() Line " + QString::number(Line) + " " + Text,
                       TRACES_MESSAGE_TYPE_MESSAGE);
}

void SaveRequest(CLASS_VARS *Var, QStringList const &Sources)
{
    if (VarsHelpers_IsMemorised(Var) && !VarsHelpers_IsMemSrc(Sources))
        emit Var->SIGNAL_SaveVarRequest(Var);
}

void VarsIntLogAndSend(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index, bool Log)
{
    if (Log)
        QvTracesLevelInfo(VarsHelpers_EscapeForLog(Var->GetVarName() + ";" +
                                                   VarsHelpers_GetIndexForLog(Var->GetIndex(), Index) + ";" +
                                                   Tag(Sources) + ";" + Value.toString()),
                          TRACES_MESSAGE_TYPE_VARIABLE);
    Registry_IntSendSet().Send(Var, Sources, Index, Value);
}

void ChangeRouting(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    if (Var->GetVarGroup() == QLatin1String("SYSTEM"))
        VarsIntLogAndSend(Var, Sources, Value, Index, true);
    else
        Registry_IntSendSet().Send(Var, Sources, Index, Value);
    Registry_IntDbusMtvwSendSet().Send(Var, Sources, Index, Value);
    Registry_IntServerInternalSendSet().Send(Var, Sources, Index, Value);
}

bool VarsOnForceChange(CLASS_VARS *Var, QStringList const &Sources)
{
    if (!Bit(Var, 0x1))
        return true;
    return VarsHelpers_IsInitSrc(Sources) || VarsHelpers_IsDebugSrc(Sources);
}

bool VarsOnBeforeGet(CLASS_VARS *Var, QStringList const &Sources)
{
    bool Allowed = false;
    if (VarsHelpers_IsInternalComSrc(Sources))
        Allowed = Bit(Var, 0x20);
    else if (VarsHelpers_IsInternalDieseSrc(Sources))
        Allowed = true;
    else if (VarsHelpers_IsInternalSrc(Sources))
        Allowed = Bit(Var, 0x2);
    else if (VarsHelpers_IsMTVWSrc(Sources))
        Allowed = Bit(Var, 0x200000);
    else if (VarsHelpers_IsExternSrc(Sources))
        Allowed = VarsHelpers_InternalDebugCommIsEnable();
    else if (VarsHelpers_IsImxSrc(Sources))
        Allowed = Bit(Var, 0x800000);
    if (!Allowed)
        Trace("VarsOnBeforeGet", __LINE__, "Read access not allowed on " + Var->GetVarName() + " by " + Tag(Sources));
    return Allowed;
}

void VarsOnAfterGet(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    if (VarsHelpers_IsInternalComSrc(Sources) || VarsHelpers_IsInternalDieseSrc(Sources) ||
        VarsHelpers_IsExternSrc(Sources))
        Registry_IntSendSet().Send(Var, Sources, Index, Value);
    else if (VarsHelpers_IsMTVWSrc(Sources))
        Registry_IntDbusMtvwSendSet().Send(Var, Sources, Index, Value);
    else if (VarsHelpers_IsImxSrc(Sources))
        Registry_IntServerInternalSendSet().Send(Var, Sources, Index, Value);
}

void VarsOnAfterGetAll(CLASS_VARS *Var, QStringList const &Sources, QList<QVariant> const &Values)
{
    if (VarsHelpers_IsInternalComSrc(Sources))
        Registry_IntSendSetAll().Send(Var, Sources, Values);
    else if (VarsHelpers_IsMTVWSrc(Sources))
        Registry_IntDbusMtvwSendSetAll().Send(Var, Sources, Values);
    else if (VarsHelpers_IsImxSrc(Sources))
        Registry_IntServerInternalSendSetAll().Send(Var, Sources, Values);
}

bool VarsOnBeforeSet(CLASS_VARS *Var, QStringList const &Sources)
{
    bool Allowed = false;
    if (VarsHelpers_IsMemSrc(Sources) || VarsHelpers_IsFactorySrc(Sources) || VarsHelpers_IsInternalDieseSrc(Sources))
        Allowed = true;
    else if (VarsHelpers_IsInternalComSrc(Sources))
        Allowed = Bit(Var, 0x40);
    else if (VarsHelpers_IsInternalSrc(Sources))
        Allowed = Bit(Var, 0x4);
    else if (VarsHelpers_IsMTVWSrc(Sources))
        Allowed = Bit(Var, 0x400000);
    else if (VarsHelpers_IsExternSrc(Sources))
        Allowed = VarsHelpers_InternalDebugCommIsEnable();
    else if (VarsHelpers_IsImxSrc(Sources))
        Allowed = Bit(Var, 0x1000000);
    if (!Allowed)
        Trace("VarsOnBeforeSet", __LINE__, "Write access not allowed on " + Var->GetVarName() + " by " + Tag(Sources));
    return Allowed;
}

void VarsOnAfterChange(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    if (VarsHelpers_IsInitSrc(Sources) || VarsHelpers_IsMemSrc(Sources))
        return;
    SaveRequest(Var, Sources);
    if (VarsHelpers_IsInternalComSrc(Sources))
    {
        Registry_IntDbusMtvwSendSet().Send(Var, Sources, Index, Value);
        Registry_IntServerInternalSendSet().Send(Var, Sources, Index, Value);
    }
    else if (VarsHelpers_IsInternalSrc(Sources) || VarsHelpers_IsMTVWSrc(Sources) || VarsHelpers_IsExternSrc(Sources))
        ChangeRouting(Var, Sources, Value, Index);
}

void VarsOnAfterNotChange(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    if (VarsHelpers_IsExternSrc(Sources))
        Registry_IntSendSet().Send(Var, Sources, Index, Value);
}

CLASS_VARS::_VARS_INIT_DESC MakeDesc()
{
    CLASS_VARS::_VARS_INIT_DESC Desc;
    Desc.ForceChange = VarsOnForceChange;
    Desc.BeforeGet = VarsOnBeforeGet;
    Desc.AfterGet = VarsOnAfterGet;
    Desc.AfterGetAll = VarsOnAfterGetAll;
    Desc.BeforeSet = VarsOnBeforeSet;
    Desc.AfterChange = VarsOnAfterChange;
    Desc.AfterNotChange = VarsOnAfterNotChange;
    return Desc;
}
} // namespace

CLASS_VARS::_VARS_INIT_DESC const VAR_INTERNAL_VarsFctDesc = MakeDesc();
