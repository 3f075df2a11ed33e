/*
 * Decides access to internal variables and spreads their values over three groups of registries:
 * IntSend, IntDbusMtvw and IntServerInternal. A read is answered through the group that belongs to
 * the asking source, and a change goes to the groups that need to hear of it. The functions are
 * reached through VAR_INTERNAL_VarsFctDesc. External sources are let in only while internal debug
 * communication is on.
 */
#include "VARSMANAGER_CallBack_Internal.h"

#include "VARSMANAGER_CallBack_Common.h"
#include "VARSMANAGER_CallBack_RegistryDef.h"

static char const InternalPath[] = "VARSMANAGER/VARSMANAGER_CallBack_Internal";

// Each group has a registry for one value and one for a whole array, so VarsOnAfterGet and
// VarsOnAfterGetAll can answer a source on the same route.
VARS_REGISTRY_DEF(InternalPath, Internal, IntSendSet, T_VARS_SEND_VALUE_FCT, T_VALUE_REGISTRY)
VARS_REGISTRY_DEF(InternalPath, Internal, IntSendSetAll, T_VARS_SEND_ARRAY_FCT, T_ARRAY_REGISTRY)
VARS_REGISTRY_DEF(InternalPath, Internal, IntSendGet, T_VARS_SEND_READ_FCT, T_READ_REGISTRY)
VARS_REGISTRY_DEF(InternalPath, Internal, IntDbusMtvwSendSet, T_VARS_SEND_VALUE_FCT, T_VALUE_REGISTRY)
VARS_REGISTRY_DEF(InternalPath, Internal, IntDbusMtvwSendSetAll, T_VARS_SEND_ARRAY_FCT, T_ARRAY_REGISTRY)
VARS_REGISTRY_DEF(InternalPath, Internal, IntServerInternalSendSet, T_VARS_SEND_VALUE_FCT, T_VALUE_REGISTRY)
VARS_REGISTRY_DEF(InternalPath, Internal, IntServerInternalSendSetAll, T_VARS_SEND_ARRAY_FCT, T_ARRAY_REGISTRY)

namespace
{
using VarsCallBack::Bit;
using VarsCallBack::Tag;

void VarsIntLogAndSend(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index, bool Log)
{
    // The text "name;index;source;value" is built here in the calling thread. The value is shown
    // by QVariant::toString, which gives an empty text for types it cannot convert.
    if (Log)
        QvTracesLevelInfo(VarsHelpers_EscapeForLog(Var->GetVarName() + ";" +
                                                   VarsHelpers_GetIndexForLog(Var->GetIndex(), Index) + ";" +
                                                   Tag(Sources) + ";" + Value.toString()),
                          TRACES_MESSAGE_TYPE_VARIABLE);
    Registry_IntSendSet().Send(Var, Sources, Index, Value);
}

void ChangeRouting(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    // The group only decides on the log line: both branches send through IntSendSet. The
    // comparison is exact, so "System" would not be logged.
    if (Var->GetVarGroup() == QLatin1String("SYSTEM"))
        VarsIntLogAndSend(Var, Sources, Value, Index, true);
    else
        Registry_IntSendSet().Send(Var, Sources, Index, Value);
    Registry_IntDbusMtvwSendSet().Send(Var, Sources, Index, Value);
    Registry_IntServerInternalSendSet().Send(Var, Sources, Index, Value);
}

// Each hook classifies the source tag once and decides on the kind.

bool VarsOnBeforeGet(CLASS_VARS *Var, QStringList const &Sources)
{
    using namespace VarsCallBack;
    // For the external kinds no flag of the variable counts, only the debug switch, which is asked
    // at each call; a read allowed now may be refused once the switch is off.
    return Access(InternalPath, "VarsOnBeforeGet", __LINE__, "Read", Var, Sources,
                  {{VARS_SRC_COM_INTERN, VAR_FLAG_READ_COM_INTERN},
                   {VARS_SRC_DIESE_INTERN, ACCESS_ALWAYS},
                   {VARS_SRC_INTERNAL, VAR_FLAG_READ_INTERNAL},
                   {VARS_SRC_MTVW, VAR_FLAG_READ_MTVW},
                   {VARS_SRC_EXTERN, ACCESS_WHILE_DEBUG},
                   {VARS_SRC_FAV, ACCESS_WHILE_DEBUG},
                   {VARS_SRC_TPP, ACCESS_WHILE_DEBUG},
                   {VARS_SRC_IMX, VAR_FLAG_READ_IMX}});
}

// The source list is passed on unchanged, without the repeated key of the external hooks. A read
// from the internal source sends nothing.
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

// Only these kinds are sent an array. An external read of a single position is answered in
// VarsOnAfterGet, but nothing is sent for it here.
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
    using namespace VarsCallBack;
    // DIESE_INTERN may write without a flag here, while the external hooks refuse it. IMX needs
    // its own write bit, apart from the one for reading.
    return Access(InternalPath, "VarsOnBeforeSet", __LINE__, "Write", Var, Sources,
                  {{VARS_SRC_MEM, ACCESS_ALWAYS},
                   {VARS_SRC_FACTORY, ACCESS_ALWAYS},
                   {VARS_SRC_DIESE_INTERN, ACCESS_ALWAYS},
                   {VARS_SRC_COM_INTERN, VAR_FLAG_WRITE_COM_INTERN},
                   {VARS_SRC_INTERNAL, VAR_FLAG_WRITE_INTERNAL},
                   {VARS_SRC_MTVW, VAR_FLAG_WRITE_MTVW},
                   {VARS_SRC_EXTERN, ACCESS_WHILE_DEBUG},
                   {VARS_SRC_FAV, ACCESS_WHILE_DEBUG},
                   {VARS_SRC_TPP, ACCESS_WHILE_DEBUG},
                   {VARS_SRC_IMX, VAR_FLAG_WRITE_IMX}});
}

void VarsOnAfterChange(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    T_VARS_SRC_KIND const Kind = VarsHelpers_GetSrcKind(Sources);
    // Start-up and MEM values are neither saved again nor announced.
    if (Kind == VARS_SRC_INIT || Kind == VARS_SRC_MEM)
        return;
    // Asked for every remaining kind before any routing. FACTORY, DIESE_INTERN and IMX changes end
    // here: they match no branch below, so nothing is sent and, unlike in the external hooks, no
    // error is traced.
    VarsHelpers_RequestSave(Var, Kind);
    if (Kind == VARS_SRC_COM_INTERN)
    {
        // The change came from internal communication, so IntSendSet is skipped and only the other
        // two groups hear of it. This path writes no log line, even for the SYSTEM group.
        Registry_IntDbusMtvwSendSet().Send(Var, Sources, Index, Value);
        Registry_IntServerInternalSendSet().Send(Var, Sources, Index, Value);
    }
    else if (Kind == VARS_SRC_INTERNAL || Kind == VARS_SRC_MTVW || VarsHelpers_IsExternKind(Kind))
        ChangeRouting(Var, Sources, Value, Index);
}

void VarsOnAfterNotChange(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    // An external writer still gets the held value sent when its write changed nothing. Other
    // kinds cause no traffic, and no line is logged.
    if (VarsHelpers_IsExternKind(VarsHelpers_GetSrcKind(Sources)))
        Registry_IntSendSet().Send(Var, Sources, Index, Value);
}

} // namespace

// Matched by position with the members of _VARS_INIT_DESC. ForceChange is shared with the external
// table, so a change to it affects both kinds of variable.
CLASS_VARS::_VARS_INIT_DESC const VAR_INTERNAL_VarsFctDesc{
    VarsCallBack::ForceChange, VarsOnBeforeGet,   VarsOnAfterGet,      VarsOnAfterGetAll,
    VarsOnBeforeSet,           VarsOnAfterChange, VarsOnAfterNotChange};
