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

// Each hook classifies the source tag once and decides on the kind.
bool VarsOnForceChange(CLASS_VARS *Var, QStringList const &Sources)
{
    if (!Bit(Var, 0x1))
        return true;
    T_VARS_SRC_KIND const Kind = VarsHelpers_GetSrcKind(Sources);
    return Kind == VARS_SRC_INIT || Kind == VARS_SRC_DEBUG;
}

bool VarsOnBeforeGet(CLASS_VARS *Var, QStringList const &Sources)
{
    bool Allowed = false;
    switch (VarsHelpers_GetSrcKind(Sources))
    {
    case VARS_SRC_COM_INTERN:
        Allowed = Bit(Var, 0x20);
        break;
    case VARS_SRC_DIESE_INTERN:
        Allowed = true;
        break;
    case VARS_SRC_INTERNAL:
        Allowed = Bit(Var, 0x2);
        break;
    case VARS_SRC_MTVW:
        Allowed = Bit(Var, 0x200000);
        break;
    case VARS_SRC_EXTERN:
    case VARS_SRC_FAV:
    case VARS_SRC_TPP:
        Allowed = VarsHelpers_InternalDebugCommIsEnable();
        break;
    case VARS_SRC_IMX:
        Allowed = Bit(Var, 0x800000);
        break;
    default:
        break;
    }
    if (!Allowed)
        Trace("VarsOnBeforeGet", __LINE__, "Read access not allowed on " + Var->GetVarName() + " by " + Tag(Sources));
    return Allowed;
}

void VarsOnAfterGet(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    T_VARS_SRC_KIND const Kind = VarsHelpers_GetSrcKind(Sources);
    if (Kind == VARS_SRC_COM_INTERN || Kind == VARS_SRC_DIESE_INTERN || VarsHelpers_IsExternKind(Kind))
        Registry_IntSendSet().Send(Var, Sources, Index, Value);
    else if (Kind == VARS_SRC_MTVW)
        Registry_IntDbusMtvwSendSet().Send(Var, Sources, Index, Value);
    else if (Kind == VARS_SRC_IMX)
        Registry_IntServerInternalSendSet().Send(Var, Sources, Index, Value);
}

void VarsOnAfterGetAll(CLASS_VARS *Var, QStringList const &Sources, QList<QVariant> const &Values)
{
    T_VARS_SRC_KIND const Kind = VarsHelpers_GetSrcKind(Sources);
    if (Kind == VARS_SRC_COM_INTERN)
        Registry_IntSendSetAll().Send(Var, Sources, Values);
    else if (Kind == VARS_SRC_MTVW)
        Registry_IntDbusMtvwSendSetAll().Send(Var, Sources, Values);
    else if (Kind == VARS_SRC_IMX)
        Registry_IntServerInternalSendSetAll().Send(Var, Sources, Values);
}

bool VarsOnBeforeSet(CLASS_VARS *Var, QStringList const &Sources)
{
    bool Allowed = false;
    switch (VarsHelpers_GetSrcKind(Sources))
    {
    case VARS_SRC_MEM:
    case VARS_SRC_FACTORY:
    case VARS_SRC_DIESE_INTERN:
        Allowed = true;
        break;
    case VARS_SRC_COM_INTERN:
        Allowed = Bit(Var, 0x40);
        break;
    case VARS_SRC_INTERNAL:
        Allowed = Bit(Var, 0x4);
        break;
    case VARS_SRC_MTVW:
        Allowed = Bit(Var, 0x400000);
        break;
    case VARS_SRC_EXTERN:
    case VARS_SRC_FAV:
    case VARS_SRC_TPP:
        Allowed = VarsHelpers_InternalDebugCommIsEnable();
        break;
    case VARS_SRC_IMX:
        Allowed = Bit(Var, 0x1000000);
        break;
    default:
        break;
    }
    if (!Allowed)
        Trace("VarsOnBeforeSet", __LINE__, "Write access not allowed on " + Var->GetVarName() + " by " + Tag(Sources));
    return Allowed;
}

void VarsOnAfterChange(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    T_VARS_SRC_KIND const Kind = VarsHelpers_GetSrcKind(Sources);
    if (Kind == VARS_SRC_INIT || Kind == VARS_SRC_MEM)
        return;
    VarsHelpers_RequestSave(Var, Kind);
    if (Kind == VARS_SRC_COM_INTERN)
    {
        Registry_IntDbusMtvwSendSet().Send(Var, Sources, Index, Value);
        Registry_IntServerInternalSendSet().Send(Var, Sources, Index, Value);
    }
    else if (Kind == VARS_SRC_INTERNAL || Kind == VARS_SRC_MTVW || VarsHelpers_IsExternKind(Kind))
        ChangeRouting(Var, Sources, Value, Index);
}

void VarsOnAfterNotChange(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    if (VarsHelpers_IsExternKind(VarsHelpers_GetSrcKind(Sources)))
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
