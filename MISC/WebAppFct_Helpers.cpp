#include "WebAppFct_Helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString const WEBAPP_BUNDLE_FOLDER = QStringLiteral("QV_APPS/webapp-bundle/");

QString WebAppFct_GetRealPath(QString const &Path)
{
    if (QDir(Path).isRelative())
        return WEBAPP_BUNDLE_FOLDER + Path;
    return Path;
}

QString WebAppFct_ResolvePath(QString const &Path)
{
    if (Path.isEmpty())
        return QString();
    QString const Absolute = QDir::isAbsolutePath(Path) ? Path : QDir::currentPath() + QLatin1Char('/') + Path;
    // Walk the components: an existing one is replaced by its canonical form,
    // so ".." after it climbs the real tree; a missing one is kept as text.
    QString Current = QStringLiteral("/");
    for (QString const &Part : Absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    {
        if (Part == QLatin1String("."))
            continue;
        if (Part == QLatin1String(".."))
        {
            Current = QFileInfo(Current).path();
            continue;
        }
        QString const Next = Current.endsWith(QLatin1Char('/')) ? Current + Part : Current + QLatin1Char('/') + Part;
        QFileInfo const Info(Next);
        if (Info.exists())
            Current = Info.canonicalFilePath();
        else if (Info.isSymLink())
            return QString();
        else
            Current = Next;
    }
    return Current;
}

bool WebAppFct_IsPathInside(QString const &Path, QString const &Folder)
{
    QString const ResolvedPath = WebAppFct_ResolvePath(Path);
    QString const ResolvedFolder = WebAppFct_ResolvePath(Folder);
    if (ResolvedPath.isEmpty() || ResolvedFolder.isEmpty())
        return false;
    if (ResolvedPath == ResolvedFolder || ResolvedFolder == QLatin1String("/"))
        return true;
    return ResolvedPath.startsWith(ResolvedFolder + QLatin1Char('/'));
}
