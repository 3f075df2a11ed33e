#include "PRECONFIG_Init.h"

#include "PRECONFIG_ClassBackgroundsPreconfig.h"
#include "PRECONFIG_ClassManagerPreconfig.h"
#include "PRECONFIG_ClassMocPreConfig.h"

#include "INPUT/INPUT_ClassInputPreConfig.h"

namespace
{
CLASS_MOC_PRECONFIG *MocPreconfig = nullptr;
CLASS_MANAGER_PRECONFIG *ManagerPreconfig = nullptr;
CLASS_INPUT_PRECONFIG *InputPreconfig = nullptr;
CLASS_BACKGROUNDS_PRECONFIG *BackgroundsPreconfig = nullptr;
}

void PRECONFIG_Init(QCoreApplication &)
{
    MocPreconfig = new CLASS_MOC_PRECONFIG(nullptr);
    ManagerPreconfig = new CLASS_MANAGER_PRECONFIG(nullptr);
    InputPreconfig = new CLASS_INPUT_PRECONFIG(nullptr);
    // Last: its apply slots must run after those that copy the applied
    // configuration it reads.
    BackgroundsPreconfig = new CLASS_BACKGROUNDS_PRECONFIG(nullptr);
}
