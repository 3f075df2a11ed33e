#ifndef VARSMANAGER_CALLBACK_EXTERN_H
#define VARSMANAGER_CALLBACK_EXTERN_H

// Hooks and send registries of the external variables (also used by the
// preference variables and the special variable).

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "VARSMANAGER_CallBack_Types.h"

extern CLASS_VARS::_VARS_INIT_DESC const VAR_EXT_VarsFctDesc;

// Whether a read of Var from the internal source, and a write from there of
// the value Var holds, leave no trace and set nothing off (both allowed, the
// write no change): what a copy between variables may leave out where both
// sides hold the same value.
bool VarsCallBackExtern_QuietInternalCopy(CLASS_VARS const *Var);
// The positions of Var that an internal copy may find away from Var's one
// default, when that is all: its copy is quiet, it keeps its values in its
// store (where only values away from the default are) and has one default
// for every position. False when any position may hold anything.
bool VarsCallBackExtern_PositionsAwayFromDefault(CLASS_VARS *Var, QList<int> &Positions);
// Whether a change of Var from the internal communication source reaches no
// one yet: written with the hooks' rules (allowed, compared with the value
// held), kept in no bank, no sender of changes registered and no watcher of
// its signal. Such a change is then all in its store and its trace line
// (VarsCallBackExtern_TraceUnheardChange).
bool VarsCallBackExtern_StatusChangeUnheard(CLASS_VARS const *Var);
// The trace line of a change, as the hooks write it.
void VarsCallBackExtern_TraceUnheardChange(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value,
                                           int Index);

VARS_REGISTRY_DECL(Extern, ExtSendSet, T_VARS_SEND_VALUE_FCT)
VARS_REGISTRY_DECL(Extern, ExtSendSetAll, T_VARS_SEND_ARRAY_FCT)
VARS_REGISTRY_DECL(Extern, ExtSendGet, T_VARS_SEND_VALUE_FCT)
VARS_REGISTRY_DECL(Extern, ExtSendGetAll, T_VARS_SEND_ARRAY_FCT)
VARS_REGISTRY_DECL(Extern, IntSendSet, T_VARS_SEND_VALUE_FCT)
VARS_REGISTRY_DECL(Extern, IntSendSetAll, T_VARS_SEND_ARRAY_FCT)
VARS_REGISTRY_DECL(Extern, IntSendGet, T_VARS_SEND_READ_FCT)
VARS_REGISTRY_DECL(Extern, IntDbusMtvwSendSet, T_VARS_SEND_VALUE_FCT)

#endif
