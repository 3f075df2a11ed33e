#include "VARSMANAGER_CallBack_Public.h"

#include "VARSMANAGER_CallBack_RegistryDef.h"
#include "VARSMANAGER_Helpers.h"

static char const PublicPath[] = "VARSMANAGER/VARSMANAGER_CallBack_Public";

VARS_REGISTRY_DEF(PublicPath, Public, ExtSendSet, T_VARS_SEND_VALUE_FCT, T_VALUE_REGISTRY)
VARS_REGISTRY_DEF(PublicPath, Public, ExtSendSetAll, T_VARS_SEND_ARRAY_FCT, T_ARRAY_REGISTRY)
VARS_REGISTRY_DEF(PublicPath, Public, IntSendSet, T_VARS_SEND_VALUE_FCT, T_VALUE_REGISTRY)
VARS_REGISTRY_DEF(PublicPath, Public, IntSendSetAll, T_VARS_SEND_ARRAY_FCT, T_ARRAY_REGISTRY)
VARS_REGISTRY_DEF(PublicPath, Public, IntSendGet, T_VARS_SEND_READ_FCT, T_READ_REGISTRY)

namespace
{
QString Tag(QStringList const &Sources)
{
    return Sources.isEmpty() ? QString() : Sources.first();
}

void Trace(char const *Function, int Line, QString const &Text)
{
    QvTracesLevelError(QString(PublicPath) + " " + Function + "() Line " + QString::number(Line) + " " + Text,
                       TRACES_MESSAGE_TYPE_MESSAGE);
}

bool VarsOnForceChange(CLASS_VARS *Var, QStringList const &Sources)
{
    if ((Var->GetFlags() & 0x1) == 0)
        return true;
    return VarsHelpers_IsInitSrc(Sources) || VarsHelpers_IsDebugSrc(Sources);
}

bool VarsOnBeforeGet(CLASS_VARS *Var, QStringList const &Sources)
{
    if (!VarsHelpers_PublicCommIsEnable())
        return false;
    bool Allowed = false;
    if (VarsHelpers_IsInternalComSrc(Sources))
        Allowed = (Var->GetFlags() & 0x20) != 0;
    else if (VarsHelpers_IsInternalDieseSrc(Sources) || VarsHelpers_IsExternSrc(Sources))
        Allowed = true;
    if (!Allowed)
        Trace("VarsOnBeforeGet", __LINE__, "Read access not allowed on " + Var->GetVarName() + " by " + Tag(Sources));
    return Allowed;
}

void VarsOnAfterGet(CLASS_VARS *Var, QStringList const &Sources, QVariant const &, int Index)
{
    if (VarsHelpers_PublicCommIsEnable() && VarsHelpers_IsExternSrc(Sources))
        Registry_IntSendGet().Send(Var, Sources, Index);
}

void VarsOnAfterGetAll(CLASS_VARS *, QStringList const &, QList<QVariant> const &)
{
}

bool VarsOnBeforeSet(CLASS_VARS *Var, QStringList const &Sources)
{
    if (!VarsHelpers_PublicCommIsEnable())
        return false;
    bool const Allowed = VarsHelpers_IsInternalComSrc(Sources) || VarsHelpers_IsInternalDieseSrc(Sources) ||
                         VarsHelpers_IsExternSrc(Sources);
    if (!Allowed)
        Trace("VarsOnBeforeSet", __LINE__, "Write access not allowed on " + Var->GetVarName() + " by " + Tag(Sources));
    return Allowed;
}

void VarsOnAfterChange(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    if (!VarsHelpers_PublicCommIsEnable())
        return;
    if (VarsHelpers_IsInternalComSrc(Sources))
        Registry_ExtSendSet().Send(Var, Sources, Index, Value);
    else if (VarsHelpers_IsExternSrc(Sources))
        Registry_IntSendSet().Send(Var, Sources, Index, Value);
}

void VarsOnAfterNotChange(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    if (VarsHelpers_PublicCommIsEnable() && VarsHelpers_IsInternalComSrc(Sources))
        Registry_ExtSendSet().Send(Var, Sources, Index, Value);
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

CLASS_VARS::_VARS_INIT_DESC const VAR_PUBLIC_VarsFctDesc = MakeDesc();
