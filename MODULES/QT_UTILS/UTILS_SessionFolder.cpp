/*
 * Opens the current folder once and keeps its descriptor and path, so that a later check can
 * compare the folder it holds with whatever the path leads to now. The lock covers the one-time
 * opening and the path, while the atomic descriptor is read without it.
 */
#include "UTILS_SessionFolder.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace
{
QMutex HoldLock;
std::atomic<int> Held{-1};
QByteArray HeldPath;
}

int UTILS_HoldSessionFolder(QString *Reason)
{
    QMutexLocker Locker(&HoldLock);
    if (Held.load() >= 0)
        return Held.load();
    int const Fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0)
    {
        if (Reason != nullptr)
            *Reason = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    HeldPath = QFile::encodeName(QDir::currentPath());
    // Stored after the path, so a thread that sees a held descriptor finds the path already
    // filled.
    Held.store(Fd);
    return Fd;
}

int UTILS_SessionFolderFd()
{
    return Held.load();
}

QString UTILS_SessionFolderPath()
{
    QMutexLocker Locker(&HoldLock);
    return QFile::decodeName(HeldPath);
}

bool UTILS_SessionFolderGone()
{
    int const Fd = Held.load();
    if (Fd < 0)
        return false;
    struct stat Own;
    struct stat AtPath;
    if (::fstat(Fd, &Own) != 0 || Own.st_nlink == 0)
        return true;
    QByteArray Path;
    {
        QMutexLocker Locker(&HoldLock);
        Path = HeldPath;
    }
    return ::stat(Path.constData(), &AtPath) != 0 || AtPath.st_dev != Own.st_dev || AtPath.st_ino != Own.st_ino;
}
