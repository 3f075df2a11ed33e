/*
 * Builds the screen managers one after the other and keeps their pointers for the whole run. They
 * get no parent, and nothing here deletes them. Qt calls the slots of a signal in the order of
 * connection, so the order of these creations matters.
 */
#include "SCREEN_Init.h"

#include "SCREEN_ClassCanvasScreenManager.h"
#include "SCREEN_ClassControlManager.h"
#include "SCREEN_ClassScreenManager.h"
#include "SCREEN_ClassSoftedgeManager.h"
#include "SCREEN_ClassStatusManager.h"

namespace
{
CLASS_SCREEN_MANAGER *ScreenManager = nullptr;
CLASS_SOFTEDGE_MANAGER *SoftedgeManager = nullptr;
CLASS_STATUS_MANAGER *StatusManager = nullptr;
CLASS_CONTROL_MANAGER *ControlManager = nullptr;
CLASS_CANVAS_SCREEN_MANAGER *CanvasScreenManager = nullptr;
}

// For one change, the handlers of the managers run in their creation order.
void SCREEN_Init()
{
    ScreenManager = new CLASS_SCREEN_MANAGER(nullptr);
    SoftedgeManager = new CLASS_SOFTEDGE_MANAGER(nullptr);
    StatusManager = new CLASS_STATUS_MANAGER(nullptr);
    ControlManager = new CLASS_CONTROL_MANAGER(nullptr);
    CanvasScreenManager = new CLASS_CANVAS_SCREEN_MANAGER(nullptr);
}
