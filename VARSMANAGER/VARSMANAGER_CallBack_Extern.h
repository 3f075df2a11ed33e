#ifndef VARSMANAGER_CALLBACK_EXTERN_H
#define VARSMANAGER_CALLBACK_EXTERN_H

// Hooks and send registries of the external variables (also used by the
// preference variables and the special variable).

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "VARSMANAGER_CallBack_Types.h"

extern CLASS_VARS::_VARS_INIT_DESC const VAR_EXT_VarsFctDesc;

VARS_REGISTRY_DECL(Extern, ExtSendSet, T_VARS_SEND_VALUE_FCT)
VARS_REGISTRY_DECL(Extern, ExtSendSetAll, T_VARS_SEND_ARRAY_FCT)
VARS_REGISTRY_DECL(Extern, ExtSendGet, T_VARS_SEND_VALUE_FCT)
VARS_REGISTRY_DECL(Extern, ExtSendGetAll, T_VARS_SEND_ARRAY_FCT)
VARS_REGISTRY_DECL(Extern, IntSendSet, T_VARS_SEND_VALUE_FCT)
VARS_REGISTRY_DECL(Extern, IntSendSetAll, T_VARS_SEND_ARRAY_FCT)
VARS_REGISTRY_DECL(Extern, IntSendGet, T_VARS_SEND_READ_FCT)
VARS_REGISTRY_DECL(Extern, IntDbusMtvwSendSet, T_VARS_SEND_VALUE_FCT)

#endif
