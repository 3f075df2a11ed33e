#include "SNAPSHOT_Init.h"

#include "SNAPSHOT_ClassSnapshotManager.h"

#include <QThread>

namespace
{
CLASS_SNAPSHOT_MANAGER *SnapshotManager = nullptr;
}

void SNAPSHOT_Init(QCoreApplication &, QThread *Thread)
{
    SnapshotManager = new CLASS_SNAPSHOT_MANAGER(nullptr);
    // The thread is a process-lifetime object, quit and waited by the exit
    // path; deleting it on aboutToQuit would destroy it while it still runs.
    if (Thread != nullptr)
        SnapshotManager->moveToThread(Thread);
}

CLASS_SNAPSHOT_MANAGER *SNAPSHOT_Manager()
{
    return SnapshotManager;
}
