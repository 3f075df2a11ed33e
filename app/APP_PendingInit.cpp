#include "APP_PendingInit.h"

void APP_Pending_LUT_LIBRARY_Init(QThread *) {}
void APP_Pending_SNAPSHOT_Init(QCoreApplication &, QThread *) {}
void APP_Pending_SERIALIZER_Init(QCoreApplication &, QThread *) {}
void APP_Pending_PRESETMEMORY_Init(QCoreApplication &) {}
void APP_Pending_INPUT_Init() {}
void APP_Pending_TIMER_Init() {}
void APP_Pending_PRECONFIG_Init(QCoreApplication &) {}
void APP_Pending_MTVW_Init(QCoreApplication &) {}
void APP_Pending_SCREEN_Init() {}
void APP_Pending_EDID_Init(QCoreApplication &) {}
