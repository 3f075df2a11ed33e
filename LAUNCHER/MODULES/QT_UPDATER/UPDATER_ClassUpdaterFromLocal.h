#ifndef UPDATER_CLASSUPDATERFROMLOCAL_H
#define UPDATER_CLASSUPDATERFROMLOCAL_H

// Update check against a local release folder whose file names carry the
// release versions; a release is copied instead of downloaded.

#include "UPDATER_ClassAbstractUpdater.h"

#include <QDir>
#include <QRegExp>

class CLASS_UPDATER_FROM_LOCAL : public CLASS_ABSTRACT_UPDATER
{
public:
    CLASS_UPDATER_FROM_LOCAL(QString const &CurrentVersion, QString const &ReleaseBinDirectory,
                             QString const &ReleaseBinName, QString const &ReleaseBinExt, QString const &VersionPattern,
                             QString const &VersionSeparator, QObject *Parent);
    ~CLASS_UPDATER_FROM_LOCAL() override;

    QDir const &GetReleaseBinDirectory() const { return releaseBinDirectory; }
    QString const &GetReleaseBinName() const { return releaseBinName; }
    QString const &GetReleaseBinExt() const { return releaseBinExt; }
    QString const &GetMoreRecentBinPathFound() const { return moreRecentBinPathFound; }

    bool CheckIfNewVersionIsAvailable() override;
    bool CopyMostRecentBinary(QString const &Folder, QString const &Name) override;
    bool CopyBinary(QVersionNumber const &Version, QString const &Folder, QString const &Name) override;

private:
    bool CopyTo(QString const &Source, QString const &Folder, QString const &Name);

    QDir releaseBinDirectory;
    QString releaseBinName;
    QString releaseBinExt;
    QRegExp versionRegExp;
    QString moreRecentBinPathFound;
    QString versionSeparator;
};

#endif
