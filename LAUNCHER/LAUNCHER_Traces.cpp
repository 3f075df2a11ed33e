#include "LAUNCHER_Traces.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QCoreApplication>
#include <QDir>

QThread *TraceWorkerThread = nullptr;

void TRACES_Init(QCoreApplication &, QThread *Thread)
{
    QString const Folder = QDir::tempPath() + "/" + "lanvik" + "/QV_TRACES/";
    if (!QDir(Folder).exists())
        QDir().mkpath(Folder);
    QvTracesInit(QCoreApplication::applicationName(), "lanvik", QDir(Folder), Thread, nullptr, nullptr, 10300,
                 nullptr);
    QvTracesStart(false);
}
