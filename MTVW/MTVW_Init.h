#ifndef MTVW_INIT_H
#define MTVW_INIT_H

// Creates the multiviewer information object (MtvwMonitorObj) and the widget
// status manager in the main thread; both live to the end of the process.

class QCoreApplication;

void MTVW_Init(QCoreApplication &Application);

#endif
