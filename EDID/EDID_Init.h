#ifndef EDID_INIT_H
#define EDID_INIT_H

// Start-up of EDID management: the six managers in their order, the factory
// EDIDs loaded into the bank and every input's start-up EDID.

class QCoreApplication;

void EDID_Init(QCoreApplication &Application);

#endif
