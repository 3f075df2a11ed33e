#ifndef UPDATER_CLASSABSTRACTUPDATER_H
#define UPDATER_CLASSABSTRACTUPDATER_H

// Finds published releases newer than the running program: the table of the
// releases read and the most recent one found.

#include <QHash>
#include <QObject>
#include <QString>
#include <QVersionNumber>

class CLASS_ABSTRACT_UPDATER : public QObject
{
    Q_OBJECT
public:
    struct T_VERSION_INFO
    {
        QVersionNumber version;
        QString versionName;
        QString productName;
        QString url;
        qint32 productId = 0;
        qint32 dev = 0;
    };

    CLASS_ABSTRACT_UPDATER(QString const &CurrentVersion, QObject *Parent);

    QVersionNumber const &GetCurrentBinVersion() const { return currentBinVersion; }
    QHash<QVersionNumber, T_VERSION_INFO> const &GetVersionInfoHash() const { return versionInfoHash; }
    QVersionNumber const &GetMostRecentBinVersionFound() const { return mostRecentBinVersionFound; }
    T_VERSION_INFO GetMostRecentVersionInfoFound() const;
    void ResetVersionFound();

    virtual bool CheckIfNewVersionIsAvailable() = 0;
    virtual bool CopyMostRecentBinary(QString const &Folder, QString const &Name) = 0;
    virtual bool CopyBinary(QVersionNumber const &Version, QString const &Folder, QString const &Name) = 0;

signals:
    void SIGNAL_VersionCheckingFinished(bool isSuccessfull, bool moreRecentFound);
    void SIGNAL_BinaryDownloadFinished(bool isSuccessfull);

protected:
    QVersionNumber currentBinVersion;
    QHash<QVersionNumber, T_VERSION_INFO> versionInfoHash;
    QVersionNumber mostRecentBinVersionFound;
};

#endif
