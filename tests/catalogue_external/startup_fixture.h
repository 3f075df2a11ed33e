#ifndef STARTUP_FIXTURE_H
#define STARTUP_FIXTURE_H

#include <QList>
#include <QString>
#include <QStringList>

class CLASS_VARS;

// Runs both start-up initialisers once per process with recording services
// and 12 stand-in preference variables (the first persistent).
namespace StartUpFixture
{
void Run();
// Every service call in order: "Name" or "Name:argument".
QStringList const &Calls();
// Number of catalogue variables that existed when the preference bank was recalled.
int ExternalCountAtPrefRecall();
// Variables whose saving was switched off, in call order.
QList<CLASS_VARS *> const &SaveOff();
QList<CLASS_VARS *> const &Preferences();
int DieseListSize();
QString DieseSources();
CLASS_VARS *DieseRequest();
QString CompatVersion();
}

#endif
