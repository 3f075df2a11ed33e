#include "LAUNCHER_ClassSingleApplication.h"

#include "LAUNCHER_UserFolder.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

CLASS_SINGLE_APPLICATION::CLASS_SINGLE_APPLICATION(int &Argc, char **Argv) : QApplication(Argc, Argv) {}

CLASS_SINGLE_APPLICATION::~CLASS_SINGLE_APPLICATION()
{
    delete Lock;
}

QString CLASS_SINGLE_APPLICATION::LockPath()
{
    // The runtime folder is the user's own (0700); without one, a folder of
    // the user's own in the user's cache.
    QString Folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (Folder.isEmpty())
        Folder = LAUNCHER_UserFolder();
    return Folder + QString("/lanvik-%1.lock").arg(::getuid());
}

bool CLASS_SINGLE_APPLICATION::LockAppli()
{
    if (Lock == nullptr)
    {
        Lock = new QLockFile(LockPath());
        // A lock is stale only when its process is gone, however old it is.
        Lock->setStaleLockTime(0);
    }
    // tryLock removes a lock whose process has died and takes it.
    return Lock->isLocked() || Lock->tryLock(0);
}
