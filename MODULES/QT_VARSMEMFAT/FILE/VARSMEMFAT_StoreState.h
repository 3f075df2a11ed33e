#ifndef VARSMEMFAT_STORESTATE_H
#define VARSMEMFAT_STORESTATE_H

// Whether the file banks can store, for the whole process: the first store
// that fails is said once (stderr and the error trace, with the folder and
// the system's reason), and once more when every setting that failed has
// been stored; what is still unstored at the stop is counted. Descriptions
// are not settings: a failed one is traced where it is written.

#include <QString>

// A setting's store in Folder failed for Reason; Newly: its first failure
// since it was last stored.
void VARSMEMFAT_StoreFailed(QString const &Folder, QString const &Reason, bool Newly);
// A setting whose store failed is stored.
void VARSMEMFAT_StoreRecovered();
// A setting that failed before no longer waits (erased, or its bank gone):
// nothing is said.
void VARSMEMFAT_StoreDropped();
// "N settings could not be stored in <folder>: <reason>"; empty when none.
QString VARSMEMFAT_UnstoredText();

#endif
