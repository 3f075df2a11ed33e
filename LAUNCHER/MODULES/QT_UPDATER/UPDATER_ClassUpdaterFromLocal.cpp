#include "UPDATER_ClassUpdaterFromLocal.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QFile>
#include <QFileInfo>

#define UPDATER_LOCAL_FILE "LAUNCHER/MODULES/QT_UPDATER/UPDATER_ClassUpdaterFromLocal"

CLASS_UPDATER_FROM_LOCAL::CLASS_UPDATER_FROM_LOCAL(QString const &CurrentVersion, QString const &ReleaseBinDirectory,
                                                   QString const &ReleaseBinName, QString const &ReleaseBinExt,
                                                   QString const &VersionPattern, QString const &VersionSeparator,
                                                   QObject *Parent)
    : CLASS_ABSTRACT_UPDATER(CurrentVersion, Parent), releaseBinDirectory(ReleaseBinDirectory),
      releaseBinName(ReleaseBinName), releaseBinExt(ReleaseBinExt),
      versionRegExp(VersionPattern, Qt::CaseSensitive, QRegExp::RegExp), versionSeparator(VersionSeparator)
{
}

CLASS_UPDATER_FROM_LOCAL::~CLASS_UPDATER_FROM_LOCAL() = default;

bool CLASS_UPDATER_FROM_LOCAL::CheckIfNewVersionIsAvailable()
{
    QFileInfoList const Files = releaseBinDirectory.entryInfoList(
        {releaseBinName + "*" + releaseBinExt}, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDir::Time);
    if (Files.isEmpty())
    {
        QvTracesLevelError(TRACE_LOCATION(UPDATER_LOCAL_FILE) + "No binaries available in release bin path \"" +
                           releaseBinDirectory.absolutePath() + "\" for updater new version verification!");
        return false;
    }
    bool Found = false;
    for (QFileInfo const &File : Files)
    {
        if (versionRegExp.indexIn(File.fileName(), 0) < 0)
        {
            QvTracesLevelError(TRACE_LOCATION(UPDATER_LOCAL_FILE) + "No version found in file name \"" +
                               File.fileName() + "\" for updater new version verification!");
            continue;
        }
        QString Text = versionRegExp.cap(0);
        Text.replace(versionSeparator, ".");
        T_VERSION_INFO Info;
        Info.version = QVersionNumber::fromString(Text);
        Info.versionName = File.fileName();
        Info.url = File.absoluteFilePath();
        versionInfoHash.insert(Info.version, Info);
        if (QVersionNumber::compare(Info.version, mostRecentBinVersionFound) > 0)
        {
            mostRecentBinVersionFound = Info.version;
            moreRecentBinPathFound = File.absoluteFilePath();
            Found = true;
        }
    }
    emit SIGNAL_VersionCheckingFinished(true, Found);
    return true;
}

bool CLASS_UPDATER_FROM_LOCAL::CopyTo(QString const &Source, QString const &Folder, QString const &Name)
{
    if (Folder.isEmpty())
    {
        QvTracesLevelError(TRACE_LOCATION(UPDATER_LOCAL_FILE) + "Invalid path.");
        return false;
    }
    if (!QFileInfo(Folder).isDir())
    {
        QvTracesLevelError(TRACE_LOCATION(UPDATER_LOCAL_FILE) +
                           "Path given is not a directory (or doesn't even exist)");
        return false;
    }
    QString const Target = Folder + QDir::separator() + Name;
    if (!QFile::copy(Source, Target))
    {
        QvTracesLevelError(TRACE_LOCATION(UPDATER_LOCAL_FILE) + "Failed to copy file : " + Source + " to " + Target);
        return false;
    }
    return true;
}

bool CLASS_UPDATER_FROM_LOCAL::CopyMostRecentBinary(QString const &Folder, QString const &Name)
{
    CheckIfNewVersionIsAvailable();
    if (QVersionNumber::compare(currentBinVersion, mostRecentBinVersionFound) >= 0)
        return false;
    if (!CopyTo(moreRecentBinPathFound, Folder, Name))
        return false;
    emit SIGNAL_BinaryDownloadFinished(true);
    return true;
}

bool CLASS_UPDATER_FROM_LOCAL::CopyBinary(QVersionNumber const &Version, QString const &Folder, QString const &Name)
{
    if (!CheckIfNewVersionIsAvailable())
        return false;
    if (!versionInfoHash.contains(Version))
        return false;
    return CopyTo(versionInfoHash.value(Version).url, Folder, Name);
}
