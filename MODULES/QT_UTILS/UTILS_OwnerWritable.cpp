#include "UTILS_OwnerWritable.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

namespace
{
bool OwnerWritable(QByteArray const &Path, QStringList *Failures)
{
    struct stat Info;
    if (lstat(Path.constData(), &Info) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(Info.st_mode) && !S_ISREG(Info.st_mode))
        return true;
    mode_t const Old = Info.st_mode & 07777;
    mode_t const New = (Old & ~mode_t(S_ISUID | S_ISGID | S_ISVTX)) |
                       (S_ISDIR(Info.st_mode) ? mode_t(S_IRWXU) : mode_t(S_IRUSR | S_IWUSR));
    if (New != Old && chmod(Path.constData(), New) != 0)
    {
        if (Failures)
            *Failures << "Cannot change the mode of " + QString::fromLocal8Bit(Path);
        return false;
    }
    if (!S_ISDIR(Info.st_mode))
        return true;
    DIR *Folder = opendir(Path.constData());
    if (Folder == nullptr)
    {
        if (Failures)
            *Failures << "Cannot read the folder " + QString::fromLocal8Bit(Path);
        return false;
    }
    QList<QByteArray> Children;
    while (dirent const *Entry = readdir(Folder))
        if (qstrcmp(Entry->d_name, ".") != 0 && qstrcmp(Entry->d_name, "..") != 0)
            Children << Path + '/' + Entry->d_name;
    closedir(Folder);
    bool Ok = true;
    for (QByteArray const &Child : Children)
        Ok = OwnerWritable(Child, Failures) && Ok;
    return Ok;
}
}

bool UtilsFiles_MakeOwnerWritable(QString const &Path, QStringList *Failures)
{
    return OwnerWritable(QFile::encodeName(QDir::cleanPath(Path)), Failures);
}
