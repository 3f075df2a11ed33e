#ifndef VARSMEMFAT_STORESTATE_H
#define VARSMEMFAT_STORESTATE_H

// Whether the file banks can store, for the whole process: the first store
// that fails is said once (stderr and the error trace, with the folder and
// the system's reason), and once more when every setting that failed has
// been stored; what is still unstored at the stop is counted.

#include <QString>

// A store in Folder failed for Reason; Setting: a variable that was stored
// until now (descriptions are not counted).
void VARSMEMFAT_StoreFailed(QString const &Folder, QString const &Reason, bool NewlyFailingSetting);
// A store succeeded; WasFailingSetting: a setting whose store failed before.
void VARSMEMFAT_StoreSucceeded(bool WasFailingSetting);
// A setting that failed before no longer waits (erased, or its bank gone):
// nothing is said.
void VARSMEMFAT_StoreDropped();
// Settings whose last store failed.
int VARSMEMFAT_UnstoredSettings();
// "N settings could not be stored in <folder>: <reason>"; empty when none.
QString VARSMEMFAT_UnstoredText();

#endif
