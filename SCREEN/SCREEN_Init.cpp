#include "SCREEN_Init.h"

#include "SCREEN_ClassControlManager.h"
#include "SCREEN_ClassStatusManager.h"

namespace
{
CLASS_STATUS_MANAGER *StatusManager = nullptr;
CLASS_CONTROL_MANAGER *ControlManager = nullptr;
}

// For one change, the handlers of the managers run in their creation order.
void SCREEN_Init()
{
    StatusManager = new CLASS_STATUS_MANAGER(nullptr);
    ControlManager = new CLASS_CONTROL_MANAGER(nullptr);
}
