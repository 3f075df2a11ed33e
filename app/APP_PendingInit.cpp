#include "APP_PendingInit.h"

#include "MISC/MISC_ClassPcieSlotManager.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"

#include <QThread>


void APP_Pending_MISC_Init(bool, QCoreApplication &, QThread *)
{
    if (SynchroFinishedObj == nullptr)
        SynchroFinishedObj = new CLASS_SIGNAL_SYNCHRO_MOC_FINISH(nullptr);
    if (PcieSlotSharingManager == nullptr)
        PcieSlotSharingManager = new CLASS_PCIE_SLOT_MANAGER();
}

void APP_Pending_SERIALIZER_Init(QCoreApplication &, QThread *) {}
void APP_Pending_PRESETMEMORY_Init(QCoreApplication &) {}
void APP_Pending_INPUT_Init() {}
void APP_Pending_MTVW_Init(QCoreApplication &) {}
void APP_Pending_LogVarVerUpdater() {}
