#ifndef MACHINE_CONFIG_INIT_H
#define MACHINE_CONFIG_INIT_H

#include <QList>
#include <QString>

class QCoreApplication;

// Builds the simulated chassis from settings.ini and returns the ports:
// HTTP, internal QVJ, external QVJ, internal QVP, then the three TK880 ports.
QList<int> MACHINE_CONFIG_Init(QCoreApplication &Application, QString const &Path);
// Deletes the managers that MACHINE_CONFIG_Init created. The device keeps them
// for its whole run; tests that start the machine set-up more than once call it.
void MACHINE_CONFIG_Del();

#endif
