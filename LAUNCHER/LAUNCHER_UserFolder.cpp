/*
 * Tries three places in a fixed order and returns the first that OwnPrivateFolder accepts,
 * checking again at each call.
 */
#include "LAUNCHER_UserFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Path is a real folder of the user's own, 0700 (made when missing).
bool OwnPrivateFolder(QString const &Path)
{
    QByteArray const Name = QFile::encodeName(Path);
    struct stat Info;
    // lstat does not follow a symbolic link, so a link under this name fails the S_ISDIR test
    // below.
    if (::lstat(Name.constData(), &Info) != 0)
    {
        if (!QDir().mkpath(QFileInfo(Path).path()) || ::mkdir(Name.constData(), S_IRWXU) != 0)
            return false;
        if (::lstat(Name.constData(), &Info) != 0)
            return false;
    }
    if (!S_ISDIR(Info.st_mode) || Info.st_uid != ::getuid())
        return false;
    // A folder of the user's found as 0755, for example, is brought to 0700 instead of refused.
    return (Info.st_mode & 07777) == S_IRWXU || ::chmod(Name.constData(), S_IRWXU) == 0;
}
}

QString LAUNCHER_UserFolder()
{
    QString const Cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!Cache.isEmpty() && OwnPrivateFolder(Cache + "/lanvik"))
        return Cache + "/lanvik";
    QString const Temp = QDir::tempPath() + QString("/lanvik-%1").arg(::getuid());
    if (OwnPrivateFolder(Temp))
        return Temp;
    // Kept for the life of the process, so that later calls return the same random name.
    static QString Fresh;
    if (!Fresh.isEmpty() && OwnPrivateFolder(Fresh))
        return Fresh;
    QByteArray Template = QFile::encodeName(QDir::tempPath() + "/lanvik-XXXXXX");
    if (::mkdtemp(Template.data()) != nullptr)
        Fresh = QFile::decodeName(Template);
    return Fresh;
}
