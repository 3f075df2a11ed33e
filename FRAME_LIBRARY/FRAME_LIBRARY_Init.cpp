#include "FRAME_LIBRARY_Init.h"

#include "FRAME_ClassLibraryStorageManager.h"

#include <QThread>

void FRAME_LIBRARY_Init(QCoreApplication &, QThread *Thread)
{
    FrameLibMonitorObj = new CLASS_LIBRARY_STORAGE_MANAGER(
        QStringLiteral("QV_USER_LIB/") + QStringLiteral("Frame/") + QStringLiteral("FrameLibrary/"),
        QStringLiteral("QV_USER_LIB/") + QStringLiteral("Frame/") + QStringLiteral("IconFrameLibrary/"));
    if (Thread == nullptr)
        return;
    // The thread is a process-lifetime object, quit and waited by the exit
    // path; deleting it on aboutToQuit would destroy it while it still runs.
    FrameLibMonitorObj->moveToThread(Thread);
    QObject::connect(Thread, &QThread::started, FrameLibMonitorObj, &CLASS_LIBRARY_STORAGE_MANAGER::StartupInit);
}
