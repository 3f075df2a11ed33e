#include "FRAME_LIBRARY_Init.h"

#include "FRAME_ClassFrameBank.h"
#include "FRAME_ClassFrameFormat.h"
#include "FRAME_ClassFrameManager.h"
#include "FRAME_ClassFramePreconfig.h"
#include "FRAME_ClassLibraryStorageManager.h"

#include <QThread>

namespace
{
// The most bytes of decoded frames the frame bank keeps in memory (4 GiB).
long long const FRAME_BANK_BUDGET = 4294967296LL;

CLASS_FRAME_BANK *FrameBank = nullptr;
CLASS_FRAME_MANAGER *FrameManager = nullptr;
CLASS_FRAME_PRECONFIG *FramePreconfig = nullptr;
CLASS_FRAME_FORMAT *FrameFormat = nullptr;

QString const LIBRARY = QStringLiteral("QV_USER_LIB/Frame/FrameLibrary/");
QString const ICONS = QStringLiteral("QV_USER_LIB/Frame/IconFrameLibrary/");
QString const CACHE = QStringLiteral("QV_USER_LIB/Frame/CacheFrameLibrary/");
}

void FRAME_LIBRARY_Init(QCoreApplication &, QThread *Thread)
{
    QString const &Library = LIBRARY;
    QString const &Icons = ICONS;
    QString const &Cache = CACHE;
    FrameLibMonitorObj = new CLASS_LIBRARY_STORAGE_MANAGER(Library, Icons);
    if (Thread != nullptr)
    {
        // The thread is a process-lifetime object, quit and waited by the
        // exit path; deleting it on aboutToQuit would destroy it while it
        // still runs.
        FrameLibMonitorObj->moveToThread(Thread);
        QObject::connect(Thread, &QThread::started, FrameLibMonitorObj, &CLASS_LIBRARY_STORAGE_MANAGER::StartupInit);
    }
    // The frame bank and the still slots share the library's thread; each is
    // moved before anything can post to it.
    FrameBank = new CLASS_FRAME_BANK(Library, Cache, FRAME_BANK_BUDGET, nullptr);
    if (Thread != nullptr)
        FrameBank->moveToThread(Thread);
    FrameManager = new CLASS_FRAME_MANAGER(FrameBank, Icons, nullptr);
    if (Thread != nullptr)
        FrameManager->moveToThread(Thread);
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
