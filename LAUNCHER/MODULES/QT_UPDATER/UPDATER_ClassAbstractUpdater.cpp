#include "UPDATER_ClassAbstractUpdater.h"

CLASS_ABSTRACT_UPDATER::CLASS_ABSTRACT_UPDATER(QString const &CurrentVersion, QObject *Parent)
    : QObject(Parent), currentBinVersion(QVersionNumber::fromString(CurrentVersion)),
      mostRecentBinVersionFound(currentBinVersion)
{
}

CLASS_ABSTRACT_UPDATER::T_VERSION_INFO CLASS_ABSTRACT_UPDATER::GetMostRecentVersionInfoFound() const
{
    return versionInfoHash.value(mostRecentBinVersionFound);
}

void CLASS_ABSTRACT_UPDATER::ResetVersionFound()
{
    mostRecentBinVersionFound = currentBinVersion;
    versionInfoHash.clear();
}
