#include "VARS_IF_ServerHelpers.h"

#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"

VARS_IF_HOOK::VARS_IF_HOOK(unsigned int (*Register)(T_VARS_SEND_VALUE_FCT), T_UNREGISTER Unregister)
    : Add([Register](CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Tal) {
          return Register([Tal](CLASS_VARS *Var, QStringList const &Sources, int Index, QVariant const &Value) {
              Tal->SendSetVarIndexRequest(Var, Sources, Index, Value);
          });
      }),
      Remove(Unregister)
{
}

VARS_IF_HOOK::VARS_IF_HOOK(unsigned int (*Register)(T_VARS_SEND_ARRAY_FCT), T_UNREGISTER Unregister)
    : Add([Register](CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Tal) {
          return Register([Tal](CLASS_VARS *Var, QStringList const &Sources, QList<QVariant> const &Values) {
              Tal->SendSetVarAllRequest(Var, Sources, Values);
          });
      }),
      Remove(Unregister)
{
}

VARS_IF_HOOK::VARS_IF_HOOK(unsigned int (*Register)(T_VARS_SEND_READ_FCT), T_UNREGISTER Unregister)
    : Add([Register](CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Tal) {
          return Register([Tal](CLASS_VARS *Var, QStringList const &Sources, int Index) {
              Tal->SendGetVarIndexRequest(Var, Sources, Index);
          });
      }),
      Remove(Unregister)
{
}

VARS_IF_SENDERS::VARS_IF_SENDERS(CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *BindingArg, std::vector<VARS_IF_HOOK> HookList)
    : Binding(BindingArg), Hooks(std::move(HookList)), Keys(static_cast<int>(Hooks.size()), -1)
{
}

VARS_IF_SENDERS::~VARS_IF_SENDERS()
{
    Release();
}

void VARS_IF_SENDERS::Hold()
{
    for (int Hook = 0; Hook < Keys.size(); ++Hook)
        if (Keys.at(Hook) == -1)
            Keys[Hook] = static_cast<int>(Hooks.at(static_cast<size_t>(Hook)).Register(Binding));
}

void VARS_IF_SENDERS::Release()
{
    for (int Hook = 0; Hook < Keys.size(); ++Hook)
    {
        if (Keys.at(Hook) != -1)
            Hooks.at(static_cast<size_t>(Hook)).Unregister(static_cast<unsigned int>(Keys.at(Hook)));
        Keys[Hook] = -1;
    }
}

std::vector<VARS_IF_HOOK> VarsIf_ExternalHooks()
{
    return {{VARSMANAGER_CallBackExtern_ExtSendSet_Register, VARSMANAGER_CallBackExtern_ExtSendSet_Unregister},
            {VARSMANAGER_CallBackExtern_ExtSendSetAll_Register, VARSMANAGER_CallBackExtern_ExtSendSetAll_Unregister},
            {VARSMANAGER_CallBackExtern_ExtSendGet_Register, VARSMANAGER_CallBackExtern_ExtSendGet_Unregister},
            {VARSMANAGER_CallBackExtern_ExtSendGetAll_Register, VARSMANAGER_CallBackExtern_ExtSendGetAll_Unregister}};
}
