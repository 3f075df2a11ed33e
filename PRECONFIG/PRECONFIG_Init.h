#ifndef PRECONFIG_INIT_H
#define PRECONFIG_INIT_H

// Creates the pre-configuration objects in the main thread; they live to the
// end of the process and work through their own connections.

class QCoreApplication;

void PRECONFIG_Init(QCoreApplication &Application);

#endif
