#include "LAUNCHER_Traces.h"
#include "LAUNCHER_UserFolder.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QCoreApplication>
#include <QDir>

QThread *TraceWorkerThread = nullptr;

namespace
{
constexpr qint64 FolderLimit = 10 * 1024 * 1024;
constexpr unsigned int FolderRuns = 20;
}

void TRACES_Init(QCoreApplication &, QThread *Thread)
{
    QString const Folder = LAUNCHER_UserFolder() + "/QV_TRACES/";
    if (!QDir(Folder).exists())
        QDir().mkpath(Folder);
    QvTracesInit(QCoreApplication::applicationName(), "lanvik", QDir(Folder), Thread, nullptr, nullptr, 10300, nullptr);
    // The folder keeps the newest runs within a byte bound, as the device's do.
    QvTracesDeleteToSizeInThread(FolderLimit, FolderRuns);
    QvTracesStart(false);
}
