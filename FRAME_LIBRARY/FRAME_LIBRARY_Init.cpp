#include "FRAME_LIBRARY_Init.h"

#include "FRAME_ClassFrameFormat.h"
#include "FRAME_ClassFramePreconfig.h"
#include "FRAME_ClassLibraryStorageManager.h"

#include <QThread>

namespace
{
CLASS_FRAME_PRECONFIG *FramePreconfig = nullptr;
CLASS_FRAME_FORMAT *FrameFormat = nullptr;
}

void FRAME_LIBRARY_Init(QCoreApplication &, QThread *Thread)
{
    FrameLibMonitorObj = new CLASS_LIBRARY_STORAGE_MANAGER(
        QStringLiteral("QV_USER_LIB/") + QStringLiteral("Frame/") + QStringLiteral("FrameLibrary/"),
        QStringLiteral("QV_USER_LIB/") + QStringLiteral("Frame/") + QStringLiteral("IconFrameLibrary/"));
    if (Thread != nullptr)
    {
        // The thread is a process-lifetime object, quit and waited by the
        // exit path; deleting it on aboutToQuit would destroy it while it
        // still runs.
        FrameLibMonitorObj->moveToThread(Thread);
        QObject::connect(Thread, &QThread::started, FrameLibMonitorObj,
                         &CLASS_LIBRARY_STORAGE_MANAGER::StartupInit);
    }
    // The still slot format configuration and sizes stay on the main thread.
    FramePreconfig = new CLASS_FRAME_PRECONFIG(nullptr);
    FrameFormat = new CLASS_FRAME_FORMAT(nullptr);
}

CLASS_FRAME_PRECONFIG *FRAME_LIBRARY_FramePreconfig()
{
    return FramePreconfig;
}

CLASS_FRAME_FORMAT *FRAME_LIBRARY_FrameFormat()
{
    return FrameFormat;
}
