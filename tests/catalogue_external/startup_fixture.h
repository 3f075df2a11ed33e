#ifndef STARTUP_FIXTURE_H
#define STARTUP_FIXTURE_H

#include <QList>
#include <QString>
#include <QStringList>

class CLASS_VARS;

// Runs both start-up initialisers once per process in an empty temporary
// session folder, with recording stand-ins for the services of other modules
// and 12 stand-in preference variables (the first persistent).
namespace StartUpFixture
{
void Run();
// The session folder (the current directory after Run).
QString SessionPath();
// Every service call in order: "Name" or "Name:argument".
QStringList const &Calls();
QList<CLASS_VARS *> const &Preferences();
int DieseListSize();
QString DieseSources();
CLASS_VARS *DieseRequest();
}

#endif
