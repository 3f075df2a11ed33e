#include "APP_SessionLock.h"

#include "QT_TRACES/TRACES_Helpers.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_SessionFolder.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{
char const LockName[] = "draxim.lock";
// The lock file held now, and its identity.
int LockFd = -1;
dev_t LockDevice = 0;
ino_t LockInode = 0;

QString SystemReason(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

struct flock WholeFile(short Type)
{
    struct flock Lock = {};
    Lock.l_type = Type;
    Lock.l_whence = SEEK_SET;
    return Lock;
}

// The process holding a lock on the lock file, 0 when none does.
qint64 FileLockHolder(int Folder)
{
    int const Fd = ::openat(Folder, LockName, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (Fd < 0)
        return 0;
    struct flock Lock = WholeFile(F_WRLCK);
    qint64 const Pid = ::fcntl(Fd, F_GETLK, &Lock) == 0 && Lock.l_type != F_UNLCK ? qint64(Lock.l_pid) : 0;
    ::close(Fd);
    return Pid;
}

// The process holding the folder's flock, from the kernel's table; 0 when
// it is not listed (another namespace's process, say).
qint64 FolderLockHolder(int Folder)
{
    struct stat Status;
    if (::fstat(Folder, &Status) != 0)
        return 0;
    char Key[64];
    std::snprintf(Key, sizeof Key, " %02x:%02x:%llu ", major(Status.st_dev), minor(Status.st_dev),
                  static_cast<unsigned long long>(Status.st_ino));
    QFile Locks(QStringLiteral("/proc/locks"));
    if (!Locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; bounded, the table is the kernel's. (A file of
    // /proc has no size: it is read to its end, never asked atEnd.)
    for (int Count = 0; Count < 100000; ++Count)
    {
        QByteArray const Line = Locks.readLine(4096);
        if (Line.isEmpty())
            break;
        if (!Line.contains(" FLOCK ") || !Line.contains(Key))
            continue;
        QList<QByteArray> const Fields = Line.simplified().split(' ');
        if (Fields.size() >= 6 && Fields.at(Fields.size() - 3) + ' ' == QByteArray(Key).mid(1))
            return Fields.at(Fields.size() - 4).toLongLong();
    }
    return 0;
}

QString InUse(QString const &Session, qint64 Pid)
{
    return Pid > 0 ? QStringLiteral("%1 is in use by process %2").arg(Session).arg(Pid)
                   : QStringLiteral("%1 is in use by another process").arg(Session);
}

// Opens (making it when missing and Make) and locks the lock file of the
// folder, writes the process id into it and keeps it as the one held. 0, or
// the error (EAGAIN: another process holds it; ENOENT: none is there).
int TakeLockFile(int Folder, qint64 *Holder, bool Make)
{
    for (int Try = 0; Try < 5; ++Try)
    {
        int const Fd = ::openat(Folder, LockName, O_RDWR | (Make ? O_CREAT : 0) | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (Fd < 0)
            return errno;
        struct flock Lock = WholeFile(F_WRLCK);
        if (::fcntl(Fd, F_SETLK, &Lock) != 0)
        {
            int const Error = errno == EACCES ? EAGAIN : errno;
            Lock = WholeFile(F_WRLCK);
            if (Error == EAGAIN && ::fcntl(Fd, F_GETLK, &Lock) == 0 && Lock.l_type == F_UNLCK)
            {
                // Its holder ended meanwhile: the lock is there to take.
                ::close(Fd);
                continue;
            }
            if (Holder != nullptr && Error == EAGAIN)
                *Holder = qint64(Lock.l_pid);
            ::close(Fd);
            return Error;
        }
        // The file locked must be the one the name leads to (not one removed
        // or replaced between the open and the lock).
        struct stat Own;
        struct stat Named;
        if (::fstat(Fd, &Own) != 0 || ::fstatat(Folder, LockName, &Named, AT_SYMLINK_NOFOLLOW) != 0 ||
            Own.st_dev != Named.st_dev || Own.st_ino != Named.st_ino)
        {
            ::close(Fd);
            continue;
        }
        QByteArray const Pid = QByteArray::number(qint64(::getpid())) + '\n';
        // The process id is for people; the lock is what others test.
        if (::ftruncate(Fd, 0) != 0 || ::pwrite(Fd, Pid.constData(), size_t(Pid.size()), 0) != Pid.size())
            std::fprintf(stderr, "draxim: %s: cannot write the process id into %s (%s)\n",
                         UTILS_SessionFolderPath().toLocal8Bit().constData(), LockName, std::strerror(errno));
        // Closing any descriptor of the old file would release its lock; the
        // old file is no longer the session's.
        if (LockFd >= 0)
            ::close(LockFd);
        LockFd = Fd;
        LockDevice = Own.st_dev;
        LockInode = Own.st_ino;
        return 0;
    }
    return EAGAIN;
}

// Whether the name still leads to the lock file held.
bool LockFileInPlace(int Folder)
{
    struct stat Named;
    return ::fstatat(Folder, LockName, &Named, AT_SYMLINK_NOFOLLOW) == 0 && Named.st_dev == LockDevice &&
           Named.st_ino == LockInode;
}
}

QString APP_LockSession()
{
    QString Why;
    int const Folder = UTILS_HoldSessionFolder(&Why);
    QString const Session = UTILS_SessionFolderPath();
    if (Folder < 0)
        return QStringLiteral("%1: cannot open the session folder (%2)").arg(Session, Why);
    // The folder's own lock: a lock file removed or replaced does not let a
    // second device in.
    if (::flock(Folder, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno == EWOULDBLOCK)
        {
            qint64 const Pid = FileLockHolder(Folder);
            // The device running has no lock file (it was removed): one is
            // put back, which that device locks, so that a launcher that
            // took the session for a stopped one sees it run again.
            if (Pid == 0)
                if (int const Made =
                        ::openat(Folder, LockName, O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
                    Made >= 0)
                    ::close(Made);
            return InUse(Session, Pid > 0 ? Pid : FolderLockHolder(Folder));
        }
        // A file system that does not lock folders: the lock file alone
        // tells, as it always has.
        QvTracesLevelError(TRACE_LOCATION("app/APP_SessionLock") + "The session folder " + Session +
                               " cannot be locked (" + SystemReason(errno) + "): only " + LockName + " is",
                           0);
    }
    qint64 Holder = 0;
    int const Error = TakeLockFile(Folder, &Holder, true);
    if (Error == EAGAIN)
        return InUse(Session, Holder);
    if (Error != 0)
        return QStringLiteral("%1: cannot lock %2 (%3)").arg(Session, QLatin1String(LockName), SystemReason(Error));
    return QString();
}

namespace
{
// A lock file replaced by another file, or put back, is locked again (a
// retry later when that fails). One removed is not made again: the folder
// may be on its way out (an rm -rf, a move to another file system), and a
// file made meanwhile would keep its removal from ending.
void KeepLockFile(int Folder, QTimer *Retry)
{
    // A session folder that has gone gets nothing made in it.
    if (UTILS_SessionFolderGone() || LockFileInPlace(Folder))
        return;
    static bool Said = false;
    int const Error = TakeLockFile(Folder, nullptr, false);
    if (Error == ENOENT)
    {
        Said = false;
        return;
    }
    if (Error != 0)
    {
        if (!Said)
            QvTracesLevelError(TRACE_LOCATION("app/APP_SessionLock") + QLatin1String(LockName) +
                                   " was replaced and cannot be locked again (" + SystemReason(Error) +
                                   "); tried again every second",
                               0);
        Said = true;
        Retry->start();
        return;
    }
    Said = false;
    QvTracesLevelInfo(
        TRACE_LOCATION("app/APP_SessionLock") + QLatin1String(LockName) + " was replaced or put back: locked again", 0);
}
}

void APP_KeepSessionLockFile(QObject *Parent)
{
    int const Folder = UTILS_SessionFolderFd();
    if (Folder < 0 || LockFd < 0)
        return;
    auto *Watcher = new QFileSystemWatcher(Parent);
    auto *Retry = new QTimer(Parent);
    Retry->setObjectName(QStringLiteral("TIMER_SESSION_LOCK_FILE"));
    Retry->setSingleShot(true);
    Retry->setInterval(1000);
    auto const Keep = [Folder, Retry] { KeepLockFile(Folder, Retry); };
    QObject::connect(Watcher, &QFileSystemWatcher::directoryChanged, Parent, Keep);
    QObject::connect(Retry, &QTimer::timeout, Parent, Keep);
    Watcher->addPath(UTILS_SessionFolderPath());
}
