/*
 * Decides which sources may read or write a public variable and passes reads and changes on to
 * registered callbacks. The hooks share one pattern: they test the public communication switch,
 * classify the source tag, then allow the access or pick a registry. The table at the end hands
 * them to CLASS_VARS.
 */
#include "VARSMANAGER_CallBack_Public.h"

#include "VARSMANAGER_CallBack_Common.h"
#include "VARSMANAGER_CallBack_RegistryDef.h"

static char const PublicPath[] = "VARSMANAGER/VARSMANAGER_CallBack_Public";

VARS_REGISTRY_DEF(PublicPath, Public, ExtSendSet, T_VARS_SEND_VALUE_FCT, T_VALUE_REGISTRY)
VARS_REGISTRY_DEF(PublicPath, Public, ExtSendSetAll, T_VARS_SEND_ARRAY_FCT, T_ARRAY_REGISTRY)
VARS_REGISTRY_DEF(PublicPath, Public, IntSendSet, T_VARS_SEND_VALUE_FCT, T_VALUE_REGISTRY)
VARS_REGISTRY_DEF(PublicPath, Public, IntSendSetAll, T_VARS_SEND_ARRAY_FCT, T_ARRAY_REGISTRY)
VARS_REGISTRY_DEF(PublicPath, Public, IntSendGet, T_VARS_SEND_READ_FCT, T_READ_REGISTRY)

namespace
{
using VarsCallBack::Tag;

// Callers pass their own __LINE__, so the trace shows where access was refused, not this wrapper.
void Trace(char const *Function, int Line, QString const &Text)
{
    VarsCallBack::Trace(PublicPath, Function, Line, Text);
}

// Each hook classifies the source tag once and decides on the kind.

bool VarsOnBeforeGet(CLASS_VARS *Var, QStringList const &Sources)
{
    // With the switch off, every read is refused without a trace.
    if (!VarsHelpers_PublicCommIsEnable())
        return false;
    T_VARS_SRC_KIND const Kind = VarsHelpers_GetSrcKind(Sources);
    // Refusal is the default: "MEM" or "DIESE EXTERN" matches neither branch below and is traced.
    bool Allowed = false;
    if (Kind == VARS_SRC_COM_INTERN)
        Allowed = (Var->GetFlags() & VAR_FLAG_READ_COM_INTERN) != 0;
    else if (Kind == VARS_SRC_DIESE_INTERN || VarsHelpers_IsExternKind(Kind))
        Allowed = true;
    if (!Allowed)
        Trace("VarsOnBeforeGet", __LINE__, "Read access not allowed on " + Var->GetVarName() + " by " + Tag(Sources));
    return Allowed;
}

// Only EXTERN, FAV and TPP reads are forwarded, with the index but no value; a "DIESE INTERN" read
// passes VarsOnBeforeGet yet sends nothing.
void VarsOnAfterGet(CLASS_VARS *Var, QStringList const &Sources, QVariant const &, int Index)
{
    if (VarsHelpers_PublicCommIsEnable() && VarsHelpers_IsExternKind(VarsHelpers_GetSrcKind(Sources)))
        Registry_IntSendGet().Send(Var, Sources, Index);
}

void VarsOnAfterGetAll(CLASS_VARS *, QStringList const &, QList<QVariant> const &) {}

bool VarsOnBeforeSet(CLASS_VARS *Var, QStringList const &Sources)
{
    if (!VarsHelpers_PublicCommIsEnable())
        return false;
    T_VARS_SRC_KIND const Kind = VarsHelpers_GetSrcKind(Sources);
    // Unlike a read, a "COM INTERN" write needs no flag on the variable.
    bool const Allowed = Kind == VARS_SRC_COM_INTERN || Kind == VARS_SRC_DIESE_INTERN || VarsHelpers_IsExternKind(Kind);
    if (!Allowed)
        Trace("VarsOnBeforeSet", __LINE__, "Write access not allowed on " + Var->GetVarName() + " by " + Tag(Sources));
    return Allowed;
}

void VarsOnAfterChange(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    if (!VarsHelpers_PublicCommIsEnable())
        return;
    // The source picks the registry: "COM INTERN" goes to ExtSendSet, "FAV" to IntSendSet, and
    // "DIESE INTERN", though allowed to write, to neither.
    T_VARS_SRC_KIND const Kind = VarsHelpers_GetSrcKind(Sources);
    if (Kind == VARS_SRC_COM_INTERN)
        Registry_ExtSendSet().Send(Var, Sources, Index, Value);
    else if (VarsHelpers_IsExternKind(Kind))
        Registry_IntSendSet().Send(Var, Sources, Index, Value);
}

void VarsOnAfterNotChange(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    if (VarsHelpers_PublicCommIsEnable() && VarsHelpers_GetSrcKind(Sources) == VARS_SRC_COM_INTERN)
        Registry_ExtSendSet().Send(Var, Sources, Index, Value);
}

} // namespace

// The entries are matched by position. VarsOnBeforeGet and VarsOnBeforeSet share a signature, as
// do VarsOnAfterChange and VarsOnAfterNotChange, so swapping either pair would still compile.
CLASS_VARS::_VARS_INIT_DESC const VAR_PUBLIC_VarsFctDesc{VarsCallBack::ForceChange, VarsOnBeforeGet, VarsOnAfterGet,
                                                         VarsOnAfterGetAll,         VarsOnBeforeSet, VarsOnAfterChange,
                                                         VarsOnAfterNotChange};
