#include "DiskFct_Helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>

qint64 DiskFct_GetFreePartitionSpace(QString const &Path)
{
    if (Path.isEmpty())
        return 0;
    // statvfs answers wherever the path exists, also where the mount table
    // does not list the root (chroots, some containers).
    QString Existing = QFileInfo(Path).absoluteFilePath();
    while (!QFileInfo::exists(Existing))
    {
        QString const Parent = QFileInfo(Existing).path();
        if (Parent == Existing)
            return 0;
        Existing = Parent;
    }
    struct statvfs Stats;
    if (statvfs(QFile::encodeName(Existing).constData(), &Stats) != 0)
        return 0;
    return static_cast<qint64>(Stats.f_bavail) * static_cast<qint64>(Stats.f_frsize);
}
