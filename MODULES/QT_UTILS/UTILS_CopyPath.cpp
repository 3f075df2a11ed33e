/*
 * Copies a folder tree by recursion, making each target folder before descending into it; a
 * missing source does nothing, and one failed entry does not stop the others.
 */
#include "UTILS_CopyPath.h"

#include <QDir>
#include <QFile>

void UtilsFiles_CopyPath(QString const &Source, QString const &Destination)
{
    QDir const SourceDir(Source);
    if (!SourceDir.exists())
        return;

    // Subfolders first, then the plain files of this folder.
    QStringList const Folders = SourceDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (QString const &Name : Folders)
    {
        QString const Target = Destination + "/" + Name;
        // Without its target folder the whole subfolder is skipped, as nothing could be copied
        // into it.
        if (!QDir().mkpath(Target))
            continue;
        UtilsFiles_CopyPath(Source + "/" + Name, Target);
    }

    QStringList const Files = SourceDir.entryList(QDir::Files, QDir::Unsorted);
    for (QString const &Name : Files)
        QFile::copy(Source + "/" + Name, Destination + "/" + Name);
}
