#include "APP_PendingInit.h"

void APP_Pending_SERIALIZER_Init(QCoreApplication &, QThread *) {}
