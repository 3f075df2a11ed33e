#include "MISC_Init.h"

#include "MiscInfoFct.h"

#include "catalogue/callbacks/VAR_EXT_CallbackHelpers.h"
#include "VARSMANAGER/VARSMANAGER_StartUp.h"

void MISC_RegisterServices()
{
    VARSMANAGER_StartUp_Services().UpdaterVersionGet = MiscInfoFct_UpdaterVersionGet;
    T_VAR_EXT_CB_SERVICES &Callbacks = VarExtCb_Services();
    Callbacks.GetCxpModuleName = MiscInfoFct_GetCxpModuleName;
    Callbacks.ConvertCxpModuleNameToCxpModuleType = MiscInfoFct_ConvertCxpModuleNameToCxpModuleType;
}
