#include "UPDATER_ClassUpdaterFromWeb.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#define UPDATER_WEB_FILE "LAUNCHER/MODULES/QT_UPDATER/UPDATER_ClassUpdaterFromWeb"

CLASS_UPDATER_FROM_WEB::CLASS_UPDATER_FROM_WEB(QString const &CurrentVersion, QString const &VersionFileUrl,
                                               int ProductId, int DevId, QObject *Parent)
    : CLASS_ABSTRACT_UPDATER(CurrentVersion, Parent), versionRepoUrl(VersionFileUrl), productId(ProductId),
      devId(DevId), download(this)
{
    connect(&download, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFinished, this,
            &CLASS_UPDATER_FROM_WEB::SLOT_DownloadFinished, Qt::QueuedConnection);
    connect(&download, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFailed, this, &CLASS_UPDATER_FROM_WEB::SLOT_DownloadFailed,
            Qt::QueuedConnection);
}

CLASS_UPDATER_FROM_WEB::~CLASS_UPDATER_FROM_WEB()
{
    delete temporaryDir;
}

void CLASS_UPDATER_FROM_WEB::SetDevId(int DevId)
{
    devId = DevId;
    if (versionInfoHash.isEmpty())
        return;
    mostRecentBinVersionFound = QVersionNumber();
    for (auto It = versionInfoHash.cbegin(); It != versionInfoHash.cend(); ++It)
    {
        if (QVersionNumber::compare(It.key(), mostRecentBinVersionFound) > 0 && It.value().dev == devId)
        {
            mostRecentBinVersionFound = It.key();
            mostRecentUrl = It.value().url;
        }
    }
}

bool CLASS_UPDATER_FROM_WEB::CheckIfNewVersionIsAvailable()
{
    if (downloadKind == DOWNLOAD_VERSION_FILE)
        return true;
    if (downloadKind == DOWNLOAD_BINARY)
        return false;
    delete temporaryDir;
    temporaryDir = new QTemporaryDir;
    if (!temporaryDir->isValid())
    {
        QvTracesLevelError(TRACE_LOCATION(UPDATER_WEB_FILE) +
                           "Failed to create temporary directory : " + temporaryDir->errorString());
        delete temporaryDir;
        temporaryDir = nullptr;
        return false;
    }
    // A download that does not start ends the check at once.
    if (!download.LaunchDownloadToFile(QUrl(versionRepoUrl, QUrl::TolerantMode), temporaryDir->path()))
    {
        delete temporaryDir;
        temporaryDir = nullptr;
        downloadKind = DOWNLOAD_NONE;
        emit SIGNAL_VersionCheckingFinished(false, false);
        return false;
    }
    downloadKind = DOWNLOAD_VERSION_FILE;
    return true;
}

void CLASS_UPDATER_FROM_WEB::EndCheck(bool Success, bool Found)
{
    downloadKind = DOWNLOAD_NONE;
    emit SIGNAL_VersionCheckingFinished(Success, Found);
    delete temporaryDir;
    temporaryDir = nullptr;
}

void CLASS_UPDATER_FROM_WEB::SLOT_DownloadFinished(QString FilePath)
{
    int const Kind = downloadKind;
    downloadKind = DOWNLOAD_NONE;
    if (Kind == DOWNLOAD_VERSION_FILE)
        DownloadVersionFinished(FilePath);
    else if (Kind == DOWNLOAD_BINARY)
        DownloadBinaryFinished(FilePath);
    else
        QvTracesLevelError(TRACE_LOCATION(UPDATER_WEB_FILE) + "Unexpected download finished");
    downloadKind = DOWNLOAD_NONE;
}

void CLASS_UPDATER_FROM_WEB::SLOT_DownloadFailed()
{
    int const Kind = downloadKind;
    downloadKind = DOWNLOAD_NONE;
    if (Kind == DOWNLOAD_VERSION_FILE)
        EndCheck(false, false);
    else if (Kind == DOWNLOAD_BINARY)
        emit SIGNAL_BinaryDownloadFinished(false);
    else
        QvTracesLevelError(TRACE_LOCATION(UPDATER_WEB_FILE) + "Unexpected download failed");
}

void CLASS_UPDATER_FROM_WEB::DownloadVersionFinished(QString const &FilePath)
{
    QFile File(FilePath);
    if (!File.open(QIODevice::ReadOnly))
    {
        QvTracesLevelError(TRACE_LOCATION(UPDATER_WEB_FILE) + "Cannot open version file");
        EndCheck(false, false);
        return;
    }
    QJsonParseError Error;
    QJsonDocument const Document = UTILS_JsonParse(File.readAll(), &Error);
    File.close();
    File.remove();
    if (Error.error != QJsonParseError::NoError || !Document.isArray())
    {
        QvTracesLevelError(TRACE_LOCATION(UPDATER_WEB_FILE) + "Failed to extract JSonObject with error \"" +
                           Error.errorString() + "\"");
        EndCheck(false, false);
        return;
    }
    bool Found = false;
    for (QJsonValue const &Element : Document.array())
    {
        if (!Element.isObject())
            continue;
        QJsonObject const Entry = Element.toObject();
        if (!Entry.contains("Version") || !Entry.contains("ProductName") || !Entry.contains("Url") ||
            !Entry.contains("ProductId"))
            continue;
        T_VERSION_INFO Info;
        Info.version = Entry.value("Version").isString() ? QVersionNumber::fromString(Entry.value("Version").toString())
                                                         : QVersionNumber();
        Info.productName = Entry.value("ProductName").toString();
        Info.url = Entry.value("Url").toString();
        QJsonValue const Product = Entry.value("ProductId");
        Info.productId = Product.isDouble() && Product.toDouble() == Product.toInt() ? Product.toInt() : 0;
        Info.versionName = Entry.value("VersionName").toString();
        QJsonValue const Dev = Entry.value("Dev");
        Info.dev = Dev.isDouble() && Dev.toDouble() == Dev.toInt() ? Dev.toInt() : -1;
        if (QVersionNumber::compare(Info.version, mostRecentBinVersionFound) > 0 && Info.dev == devId)
        {
            mostRecentBinVersionFound = Info.version;
            mostRecentUrl = Info.url;
            Found = true;
        }
        versionInfoHash.insert(Info.version, Info);
    }
    EndCheck(true, Found);
}

bool CLASS_UPDATER_FROM_WEB::FetchBinary(QString const &Url, QString const &Folder, QString const &Name)
{
    if (Folder.isEmpty())
    {
        QvTracesLevelError(TRACE_LOCATION(UPDATER_WEB_FILE) + "Invalid path.");
        return false;
    }
    if (!QFileInfo(Folder).isDir())
    {
        QvTracesLevelError(TRACE_LOCATION(UPDATER_WEB_FILE) + "Path given is not a directory (or doesn't even exist)");
        return false;
    }
    if (!download.LaunchDownloadToFile(QUrl(Url, QUrl::TolerantMode), QFileInfo(Folder).absolutePath()))
        return false;
    binaryName = Name;
    binaryFolder = Folder;
    downloadKind = DOWNLOAD_BINARY;
    return true;
}

bool CLASS_UPDATER_FROM_WEB::CopyMostRecentBinary(QString const &Folder, QString const &Name)
{
    if (downloadKind != DOWNLOAD_NONE)
        return false;
    return FetchBinary(mostRecentUrl, Folder, Name);
}

bool CLASS_UPDATER_FROM_WEB::CopyBinary(QVersionNumber const &Version, QString const &Folder, QString const &Name)
{
    if (downloadKind != DOWNLOAD_NONE || !versionInfoHash.contains(Version))
        return false;
    return FetchBinary(versionInfoHash.value(Version).url, Folder, Name);
}

void CLASS_UPDATER_FROM_WEB::DownloadBinaryFinished(QString const &FilePath)
{
    QString const Target = binaryFolder + QDir::separator() + binaryName;
    if (QFile::rename(FilePath, Target))
    {
        emit SIGNAL_BinaryDownloadFinished(true);
    }
    else
    {
        QvTracesLevelError(TRACE_LOCATION(UPDATER_WEB_FILE) + "Failed to copy file : " + FilePath + " to " + Target);
        emit SIGNAL_BinaryDownloadFinished(false);
    }
    downloadKind = DOWNLOAD_NONE;
}
