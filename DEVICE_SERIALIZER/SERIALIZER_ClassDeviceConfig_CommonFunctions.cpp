#include "SERIALIZER_ClassDeviceConfig_CommonFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool SERIALIZER_CommonFct_CopyDir(QString const &Source, QString const &Destination)
{
    QDir().mkpath(Destination);
    bool Result = true;
    QFileInfoList const Entries =
        QDir(Source).entryInfoList(QDir::Dirs | QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDir::NoSort);
    for (QFileInfo const &Entry : Entries)
    {
        QString const Target = Destination + "/" + Entry.fileName();
        if (Entry.isDir())
        {
            // A link to a folder may lead back into the tree being copied.
            if (Entry.isSymLink())
                Result = false;
            else if (!SERIALIZER_CommonFct_CopyDir(Entry.absoluteFilePath(), Target))
                Result = false;
        }
        else if (!QFile::copy(Entry.absoluteFilePath(), Target))
        {
            Result = false;
        }
    }
    return Result;
}
