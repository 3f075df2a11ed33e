#include "SERIALIZER_ClassDeviceConfig_CommonFunctions.h"
#include "QT_UTILS/UTILS_Json.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_QvProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>

#define COMMON_LOCATION(Function)                                                                            \
    (QStringLiteral("DEVICE_SERIALIZER/SERIALIZER_ClassDeviceConfig_CommonFunctions " Function "() Line ") + \
     QString::number(__LINE__) + " ")

namespace
{
char const COMMENT_MARKER[] = "@ (zip file comment below this line)";
int const COMMENT_MARKER_SIZE = int(sizeof(COMMENT_MARKER)) - 1;
unsigned int const ZIPNOTE_TIMEOUT_MS = 30000;

quint64 DirectorySize(QString const &Folder, QSet<QString> &Chain)
{
    QString const Canonical = QFileInfo(Folder).canonicalFilePath();
    if (Canonical.isEmpty() || Chain.contains(Canonical))
        return 0;
    Chain.insert(Canonical);
    quint64 Size = 0;
    QFileInfoList const Entries =
        QDir(Folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (QFileInfo const &Entry : Entries)
        Size += Entry.isDir() ? DirectorySize(Entry.absoluteFilePath(), Chain) : quint64(Entry.size());
    Chain.remove(Canonical);
    return Size;
}
}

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

quint64 SERIALIZER_CommonFct_GetDirectorySize(QString const &Folder)
{
    if (!QFileInfo(Folder).isDir())
        return 0;
    QSet<QString> Chain;
    return DirectorySize(Folder, Chain);
}

bool SERIALIZER_CommonFct_WriteDocument(QByteArray const &Content, QString const &Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    File.write(Content);
    File.close();
    return true;
}

bool SERIALIZER_CommonFct_ReadDocument(QString const &Path, QByteArray &Content)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    Content = File.readAll();
    File.close();
    return true;
}

QByteArray SERIALIZER_CommonFct_GetArchiveComment(QString const &ArchivePath)
{
    CLASS_UTILS_QVPROCESS Process(false, true);
    Process.setStandardInputFile(QProcess::nullDevice());
    if (Process.ShellProcessStart(QStringLiteral("zipnote"), {ArchivePath}, ZIPNOTE_TIMEOUT_MS, ZIPNOTE_TIMEOUT_MS))
        return Process.GetLastShellReturn().toUtf8();
    if (Process.GetLastShellExitCode() != 0)
        QvTracesLevelError(COMMON_LOCATION("SERIALIZER_CommonFct_GetArchiveComment") +
                               "Error process during reading comment" + QString::number(Process.GetLastShellExitCode()),
                           0);
    return QByteArray();
}

QByteArray SERIALIZER_CommonFct_GetMetadataComment(QByteArray const &Listing)
{
    QString const Text =
        QString::fromUtf8(Listing.constData(), int(qstrnlen(Listing.constData(), uint(Listing.size()))));
    if (!Text.contains(QLatin1String(COMMENT_MARKER)))
    {
        QvTracesLevelError(COMMON_LOCATION("SERIALIZER_CommonFct_GetMetadataComment") +
                               "The meta data informations does not contains the mandatory text before them",
                           0);
        return QByteArray();
    }
    return Listing.mid(Listing.lastIndexOf(COMMENT_MARKER) + COMMENT_MARKER_SIZE);
}

QJsonObject SERIALIZER_CommonFct_GetJsonObjectFromMetadata(QByteArray const &Listing)
{
    QByteArray const Comment = SERIALIZER_CommonFct_GetMetadataComment(Listing);
    if (Comment.isEmpty())
        return QJsonObject();
    return UTILS_JsonParse(Comment).object();
}
