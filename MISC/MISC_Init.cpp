#include "MISC_Init.h"

#include "MISC_ClassPcieSlotManager.h"
#include "MISC_DeviceCounter.h"
#include "MISC_RequestsHandler.h"
#include "MiscInfoFct.h"

#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/callbacks/VAR_EXT_CallbackHelpers.h"

void MISC_RegisterServices()
{
    T_VAR_EXT_CB_SERVICES &Callbacks = VarExtCb_Services();
    Callbacks.GetCxpModuleName = MiscInfoFct_GetCxpModuleName;
    Callbacks.ConvertCxpModuleNameToCxpModuleType = MiscInfoFct_ConvertCxpModuleNameToCxpModuleType;
    Callbacks.SystemVersionGet = MiscInfoFct_SystemVersionGet;
    Callbacks.WebAppVersionGet = MiscInfoFct_WebAppVersionGet;
}

void MISC_FinishStartWrites()
{
    if (MiscRequestsHandlerObj != nullptr)
        MiscRequestsHandlerObj->GetDeviceCounter()->WaitForStartWrites();
}

void MISC_Init(bool, QCoreApplication &, QThread *)
{
    MISC_RegisterServices();
    if (SynchroFinishedObj == nullptr)
        SynchroFinishedObj = new CLASS_SIGNAL_SYNCHRO_MOC_FINISH(nullptr);
    if (MiscRequestsHandlerObj == nullptr)
        MiscRequestsHandlerObj = new CLASS_MISC_REQUESTS_HANDLER(nullptr, {}, true);
    if (PcieSlotSharingManager == nullptr)
        PcieSlotSharingManager = new CLASS_PCIE_SLOT_MANAGER();
}

bool MISC_FinishFactoryReset(std::function<void(std::shared_ptr<CLASS_BANK_FLUSH> const &)> const &Wait,
                             std::function<void()> const &Between)
{
    return MiscRequestsHandlerObj != nullptr && MiscRequestsHandlerObj->FinishFactoryReset(Wait, Between);
}

QString MISC_FactoryResetCutText(QString const &Why)
{
    return MiscRequestsHandlerObj != nullptr ? MiscRequestsHandlerObj->FactoryResetCutText(Why) : QString();
}

bool MISC_FactoryResetUnderWay()
{
    return MiscRequestsHandlerObj != nullptr && MiscRequestsHandlerObj->FactoryResetUnderWay();
}
