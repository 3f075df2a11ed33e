#include "PRECONFIG_Init.h"

#include "PRECONFIG_ClassManagerPreconfig.h"
#include "PRECONFIG_ClassMocPreConfig.h"

namespace
{
CLASS_MOC_PRECONFIG *MocPreconfig = nullptr;
CLASS_MANAGER_PRECONFIG *ManagerPreconfig = nullptr;
}

void PRECONFIG_Init(QCoreApplication &)
{
    MocPreconfig = new CLASS_MOC_PRECONFIG(nullptr);
    ManagerPreconfig = new CLASS_MANAGER_PRECONFIG(nullptr);
    // The second input pre-configuration and the native background sets
    // join here, after the manager.
}
