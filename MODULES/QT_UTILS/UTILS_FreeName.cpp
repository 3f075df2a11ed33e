/*
 * Tries numbered variants of a file name against the disk until one is free.
 */
#include "UTILS_FreeName.h"

#include <QDir>
#include <QFileInfo>

bool UtilsFiles_PathTaken(QString const &Path)
{
    QFileInfo const Info(Path);
    // exists() follows links and is false for a dangling one, hence isSymLink().
    return Info.exists() || Info.isSymLink();
}

QString UtilsFiles_FirstFreeName(QString const &Folder, QString const &Stem, QString const &Extension)
{
    QDir const Dir(Folder);
    QString Name = Stem + Extension;
    for (int N = 1; UtilsFiles_PathTaken(Dir.filePath(Name)); ++N)
        Name = Stem + "(" + QString::number(N) + ")" + Extension;
    return Name;
}
