/*
 * Declares the hook table of the internal variables and, for seven named registries, the function
 * pairs through which callbacks are added and removed by key.
 */
#ifndef VARSMANAGER_CALLBACK_INTERNAL_H
#define VARSMANAGER_CALLBACK_INTERNAL_H

// Hooks and send registries of the internal variables.

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "VARSMANAGER_CallBack_Types.h"

extern CLASS_VARS::_VARS_INIT_DESC const VAR_INTERNAL_VarsFctDesc;

// This line alone declares VARSMANAGER_CallBackInternal_IntSendSet_Register and its _Unregister;
// the macro supplies its own semicolons.
VARS_REGISTRY_DECL(Internal, IntSendSet, T_VARS_SEND_VALUE_FCT)
VARS_REGISTRY_DECL(Internal, IntSendSetAll, T_VARS_SEND_ARRAY_FCT)
VARS_REGISTRY_DECL(Internal, IntSendGet, T_VARS_SEND_READ_FCT)
VARS_REGISTRY_DECL(Internal, IntDbusMtvwSendSet, T_VARS_SEND_VALUE_FCT)
VARS_REGISTRY_DECL(Internal, IntDbusMtvwSendSetAll, T_VARS_SEND_ARRAY_FCT)
VARS_REGISTRY_DECL(Internal, IntServerInternalSendSet, T_VARS_SEND_VALUE_FCT)
VARS_REGISTRY_DECL(Internal, IntServerInternalSendSetAll, T_VARS_SEND_ARRAY_FCT)

#endif
