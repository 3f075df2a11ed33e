#ifndef VARSMEMFAT_STORESTATE_H
#define VARSMEMFAT_STORESTATE_H

// Whether the file banks can store, and what waits to be stored, for the
// whole process: the first store
// that fails is said once (stderr and the error trace, with the folder and
// the system's reason), and once more when every setting that failed has
// been stored; what is still unstored at the stop is counted. Descriptions
// are not settings: a failed one is traced where it is written.

#include <QString>

// A setting's record in Folder's log failed for Reason; Newly: its first
// failure since it was last stored. Said as any store's failure, and once
// in its own words ("the store's log in <folder> cannot take settings"):
// what a stop now would lose.
void VARSMEMFAT_StoreFailed(QString const &Folder, QString const &Reason, bool Newly);
// A setting whose store failed is stored in Folder.
void VARSMEMFAT_StoreRecovered(QString const &Folder);
// A setting that failed before no longer waits (erased, or its bank gone):
// nothing is said.
void VARSMEMFAT_StoreDropped();
// "N settings could not be stored in <folder>: <reason>"; empty when none.
QString VARSMEMFAT_UnstoredText();
// Settings whose record of the store's log is synced but whose bank files
// could not be written in Folder (Reason): Delta more (less). They are
// stored (the next start copies them into their files); the failure is
// said as a store's is, once.
void VARSMEMFAT_StoreKept(QString const &Folder, QString const &Reason, int Delta);
// "N settings are kept in the store's log; the next start copies them into
// the bank files: <reason>"; empty when none.
QString VARSMEMFAT_KeptText();
// The process ends at once (a second signal): from now on the banks make no
// change that a start would read (a journal record, a bank put away), so
// that what the end says of the stored settings is what the next start
// finds. Waits for such a change under way (a write, never a sync).
void VARSMEMFAT_FreezeStores();

// Settings asked to be stored in Folder and not on disk yet: Delta more
// (less, when negative). From any thread.
void VARSMEMFAT_NoteWaiting(QString const &Folder, int Delta);
// Of those, settings whose file is in place and waits only for the disk to
// confirm it: Delta more (less).
void VARSMEMFAT_NotePlaced(QString const &Folder, int Delta);
// The counts kept under Folder are said with the path the open folder Fd
// has when they are said (it may have moved); -1: with Folder itself.
void VARSMEMFAT_NameFolder(QString const &Folder, int Fd);
// Settings stored in Folder's journal being put into their own files:
// Delta more (less).
void VARSMEMFAT_NoteFiling(QString const &Folder, int Delta);
// Those, by folder ("3 settings in /a/b"); empty when none.
QString VARSMEMFAT_FilingText();
// How many settings wait to be stored, in every bank.
int VARSMEMFAT_WaitingCount();
// The settings waiting, by folder ("3 settings in /a/b, 1 setting in /c");
// empty when none.
QString VARSMEMFAT_WaitingText();
// What a stop cut short leaves, for the settings waiting (their folders one
// after the other): "N settings could not be stored in <folder>: <Reason>"
// for those not in place, "N settings may not be stored in <folder>: the
// disk had not confirmed them (<Reason>)" for those in place; empty
// when none. NotInPlace, when given: how many are not in place.
QString VARSMEMFAT_WaitingUnstoredText(QString const &Reason, int *NotInPlace = nullptr);

#endif
