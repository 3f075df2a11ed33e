#include "LAUNCHER_Traces.h"
#include "LAUNCHER_UserFolder.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QCoreApplication>
#include <QDir>

QThread *TraceWorkerThread = nullptr;

void TRACES_Init(QCoreApplication &, QThread *Thread)
{
    QString const Folder = LAUNCHER_UserFolder() + "/QV_TRACES/";
    if (!QDir(Folder).exists())
        QDir().mkpath(Folder);
    QvTracesInit(QCoreApplication::applicationName(), "lanvik", QDir(Folder), Thread, nullptr, nullptr, 10300, nullptr);
    QvTracesStart(false);
}
