#ifndef UPDATER_CLASSUPDATERFROMWEB_H
#define UPDATER_CLASSUPDATERFROMWEB_H

// Update check against a JSON version file fetched over HTTP: an array of
// releases ("Version", "ProductName", "Url", "ProductId", "VersionName", "Dev").

#include "UPDATER_ClassAbstractUpdater.h"

#include "QT_UTILS/UTILS_ClassUtilsDownload.h"

class QTemporaryDir;

class CLASS_UPDATER_FROM_WEB : public CLASS_ABSTRACT_UPDATER
{
public:
    enum
    {
        DOWNLOAD_NONE = 0,
        DOWNLOAD_VERSION_FILE = 1,
        DOWNLOAD_BINARY = 2
    };

    CLASS_UPDATER_FROM_WEB(QString const &CurrentVersion, QString const &VersionFileUrl, int ProductId, int DevId,
                           QObject *Parent);
    ~CLASS_UPDATER_FROM_WEB() override;

    QString GetVersionRepoUrl() const { return versionRepoUrl; }
    void SetDevId(int DevId);
    int GetDownloadKind() const { return downloadKind; }
    QString GetMostRecentUrl() const { return mostRecentUrl; }

    bool CheckIfNewVersionIsAvailable() override;
    bool CopyMostRecentBinary(QString const &Folder, QString const &Name) override;
    bool CopyBinary(QVersionNumber const &Version, QString const &Folder, QString const &Name) override;

    void SLOT_DownloadFinished(QString FilePath);
    void SLOT_DownloadFailed();
    void DownloadVersionFinished(QString const &FilePath);
    void DownloadBinaryFinished(QString const &FilePath);

private:
    bool FetchBinary(QString const &Url, QString const &Folder, QString const &Name);
    void EndCheck(bool Success, bool Found);

    QString versionRepoUrl;
    int productId;
    int devId;
    CLASS_UTILS_DOWNLOAD download;
    QString mostRecentUrl;
    int downloadKind = DOWNLOAD_NONE;
    QString binaryName;
    QString binaryFolder;
    QTemporaryDir *temporaryDir = nullptr;
};

#endif
