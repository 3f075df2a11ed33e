// Placeholder implementation: drops every line until the file worker lands.
#include "TRACES_Interface.h"

static bool DebugLevel = false;
static bool AppLevel = false;

void QvTracesInit(QString const &, QString const &, QDir const &, QThread *, TRACES_ErrorCallback,
                  TRACES_RotationCallback, unsigned int, TRACES_FileNumberFunction) {}
void QvTracesStart(bool) {}
void QvTracesStop() {}
void QvTracesLevelInfo(QString const &, int) {}
void QvTracesLevelError(QString const &, int) {}
void QvTracesDeleteToSize(qint64) {}
void QvTracesLevelDebug_Enable(bool Enable) { DebugLevel = Enable; }
bool QvTracesLevelDebug_IsEnable() { return DebugLevel; }
void QvTracesLevelDebug(QString const &) {}
void QvTracesLevelApp_Enable(bool Enable) { AppLevel = Enable; }
bool QvTracesLevelApp_IsEnable() { return AppLevel; }
void QvTracesLevelApp(QString const &) {}
