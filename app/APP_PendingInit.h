#ifndef APP_PENDINGINIT_H
#define APP_PENDINGINIT_H

// Initialisers of subsystems that draxim does not have yet. main calls them
// at their place in the start-up order; each does nothing (or only the part
// that start-up itself needs) until its subsystem exists.

#include <QList>

class QCoreApplication;
class QThread;

void APP_Pending_SERIALIZER_Init(QCoreApplication &Application, QThread *Thread);

#endif
