#include "APP_PendingInit.h"

void APP_Pending_MTVW_Init(QCoreApplication &) {}
