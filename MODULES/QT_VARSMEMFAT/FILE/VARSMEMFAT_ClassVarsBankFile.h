#ifndef VARSMEMFAT_CLASSVARSBANKFILE_H
#define VARSMEMFAT_CLASSVARSBANKFILE_H

// File bank: keeps each persistent variable as one file in a folder of its own,
// named after the CRC-16 of the content, plus a Version.ini per bank and a
// shared folder of the enumeration, dimension and index descriptions.
//
// The bank holds its folders open from its construction: what it stores
// goes to those folders wherever they are moved, never to a folder made
// later at their old paths. The descriptions are replaced as a whole
// (written into "<folder>.new" beside their folder, synced, then renamed
// into place), so that a start finds them complete or not at all; a start
// reads a variable whose description is not stored against the live
// catalogue's. An erase renames the bank's folders out of the way at once
// (a start never finds a bank half erased) and removes them afterwards.

#include "QT_VARSMEMFAT/VARSMEMFAT_ClassAbstractVarsBank.h"
#include "VARSMEMFAT_StoreOps.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class CLASS_VARS_DESCRIPTION_FORMS;
class CLASS_VARS_DIM;
class QTimer;
class VARSMEMFAT_BATCH_FORMING;
namespace BankFile
{
class T_HELD;
class T_JOURNAL;
struct T_DESCRIPTION_SET;
}

class CLASS_VARS_BANK_FILE : public CLASS_ABSTRACT_VARS_BANK
{
    Q_OBJECT
public:
    enum T_SAVE_TYPE
    {
        SAVE_TYPE_NONE = 0,
        SAVE_TYPE_QT_BINARY_JSON = 1,
        SAVE_TYPE_CBOR = 2,
    };

    typedef std::function<void(CLASS_VARS *, QList<CLASS_VARS *> &)> T_RECALL_CALLBACK;

    CLASS_VARS_BANK_FILE(QStringList const &Sources, QString const &BankName, QString const &VarFolderPath,
                         QString const &DimFolderPath, bool CreateFolders, QString const &Version,
                         T_RECALL_CALLBACK RecallCallback, T_SAVE_TYPE SaveType, QObject *Parent = nullptr);
    ~CLASS_VARS_BANK_FILE() override;

    bool NoteSaveRequest(CLASS_VARS *Var) override;
    void NoteEraseRequest(CLASS_VARS *Var) override;

    // The descriptions of the dimension folder, read; false when a
    // description there cannot be used (the live tables then stand for all).
    bool LoadAllDimensions(T_SAVE_TYPE SaveType);
    T_SAVE_TYPE GetSaveTypeFromIniFile() const;
    QString GetVersionFromIniFile() const;
    // Both keys through QSettings (a file with other keys, or a version to
    // escape), the file and its name synced.
    void SetVersionAndSaveTypeInIniFile();
    // Both, written once: nothing when the file holds them already, one
    // write for a new file.
    void WriteVersionAndSaveType();
    bool ValidateVarDirectory(CLASS_VARS const *Var);
    void EraseVarFiles(CLASS_VARS *Var, unsigned int Identifier);

    // A factory reset's changes as one intent (on the banks' thread): the
    // Erased banks put away, with their descriptions, and the settings of
    // the held store group Group in the Kept banks stored; the erase of each
    // erased bank follows (EraseAll) when it returns true. False: the reset
    // is held whole (its intent not stored), nothing to erase.
    static bool CommitReset(QList<CLASS_VARS_BANK_FILE *> const &Erased, QList<CLASS_VARS_BANK_FILE *> const &Kept,
                            quint32 Group);

    // The bank keeps the files as they are for this run (unusable Version.ini).
    bool IsLeftUntouched() const { return LeftUntouched; }
    bool GetSavedDimensionsUsed() const { return SavedDimensionsUsed; }
    T_SAVE_TYPE GetSaveType() const { return SaveType; }
    QDir const &GetVarFolder() const { return VarFolder; }
    QDir const &GetDimFolder() const { return DimFolder; }
    // Where the bank's variable folder is now, for people.
    QString StoreFolderNow() const;
    // The bank's times (its save intervals, its waits for quiet) read
    // Source, in milliseconds, in place of a monotonic clock started with
    // the bank: for tests, before the bank thread runs or from it.
    void SetClock(std::function<qint64()> Source);

    // The descriptions Other read from the same folder with the same save
    // type, and still holds, are used by LoadAll in place of reading them
    // again; otherwise LoadAll reads them itself.
    void ReadDescriptionsFrom(CLASS_VARS_BANK_FILE const *Other) { DescriptionsSource = Other; }
    // Descriptions whose stored form is known ahead (see the class); set
    // before LoadAll, outliving the bank.
    void SetDescriptionForms(CLASS_VARS_DESCRIPTION_FORMS const *Known) { Forms = Known; }

public slots:
    bool EraseAll() override;
    bool LoadAll(QHash<QString, CLASS_VARS_INDEX const *> const *IndexList = nullptr,
                 QHash<QString, CLASS_VARS_ENUM const *> const *EnumList = nullptr) override;
    bool RecallDone() override;
    bool AddVar(CLASS_VARS *VarToAdd) override;
    void EraseVar(CLASS_VARS *VarToErase) override;
    bool RecallVar(CLASS_VARS *VarToRecall) override;
    void SaveVar(CLASS_VARS *VarToSave) override;
    void FlushPendingSaves() override;
    void SaveVarBackgroundProcess();

protected:
    // Runs the work posted to run before anything else queued to the bank.
    bool event(QEvent *Event) override;

signals:
    void SIGNAL_RecallDone(QString const &oldUpdaterVersion, bool savedDimWereUsed);

private:
    struct T_DESCRIPTION_FILE;
    // Work on the descriptions, a step at a time (all of it where the file
    // system syncs many files at once): true while some is left.
    bool WriteDescriptions(bool All);
    // Removes, a piece at a time, what was put out of the way (descriptions
    // replaced, banks erased): true while some is left.
    bool RemoveLeftovers();
    int PositionOf(CLASS_VARS const *Var) const;
    void MarkSavePending(int Position);
    // Whether the setting at Position waits to be stored; FlagLock held.
    void SetRequested(int Position, bool Waiting);
    // Whether its newest value is in place, waiting for the disk's word;
    // FlagLock held.
    void SetPlaced(int Position, bool InPlace);
    // Lets the next save request of the variable queue a SaveVar again.
    void Unschedule(CLASS_VARS const *Var);
    bool IsUnstored(CLASS_VARS *Var) const override;
    bool SettingsPutAway() const override { return PutAway.load(); }
    int PutSettingsAway() override;
    // The same, the bank's lock held.
    int RenameSettingsAway();
    // A batch of settings: each one's store, and the files to write.
    struct T_STORE;
    struct T_BATCH
    {
        qint64 Began = 0;
        std::vector<T_STORE> Stores;
        std::vector<BankFile::T_COMMIT> Files;
        // The name and content of the file each of Files follows (an empty
        // name: none known), for its record to hold what changed.
        std::vector<QPair<QByteArray, QByteArray>> Bases;
    };
    // The settings at Positions, their values read into Batch's files.
    void TakeBatch(QVector<int> const &Positions, T_BATCH &Batch);
    // The batch's files are written, waiting for the disk's word.
    void BatchPlaced(T_BATCH const &Batch);
    // The batch stored (Error 0) or not (said as Reason, else Error's
    // text): in the journal, or InTheirFiles.
    void FinishBatch(T_BATCH &Batch, int Error, bool InTheirFiles, QString const &Reason = QString());
    // Whether the setting at Position belongs to the held group Held.
    bool IsHeld(int Position, quint32 Held) const;
    // Stores the settings at Positions, as one batch of files; Forming
    // (when given) is released once their values are read.
    void WriteSettings(QVector<int> const &Positions, VARSMEMFAT_BATCH_FORMING *Forming = nullptr);
    // The settings due now, with the others of the actions they belong to;
    // none while an action is under way (GroupsClosed false).
    QVector<int> DueSettings(qint64 Now, bool &WorkLeft, bool GroupsClosed);
    // The files the journal holds into the bank's folders, the journal
    // emptied: false when some could not be stored (they stay in it).
    // Synced: the note of what is folded is synced too (before a change
    // that writes the bank's files itself).
    bool Fold(bool Synced = false);
    // A fold of the journal as it stands into the bank's files, on a thread
    // of its own: settings keep reaching the journal meanwhile.
    struct T_FOLD;
    // The journal's files as they stand, to fold.
    std::unique_ptr<T_FOLD> TakeFold();
    void BeginFold();
    // The fold under way, if any, waited for and its outcome taken.
    void AwaitFold();
    // The files of Work, written (any thread), Width at once (0: as many as
    // the durability rule's).
    static void WriteFold(T_FOLD &Work, BankFile::T_HELD const &Held, QString const &StoreFolder, int Width);
    // The outcome of Work (written) taken: what it stored leaves Unfolded
    // (unless a newer record of it came meanwhile), its last record noted,
    // and the journal emptied once it holds nothing newer.
    bool ApplyFold(T_FOLD &Work, bool Synced);
    // The bank's log: the numbers of its records go on from those of the
    // journal and of the fold's note that a start finds.
    void ResumeNumbers();
    BankFile::T_RECORD_NUMBER NextRecord();
    // The fold's note as the bank's folder holds it (Log 0: none).
    BankFile::T_RECORD_NUMBER ReadFolded() const;
    // Notes that every record up to Upto is in the bank's files.
    int NoteFolded(bool Synced, BankFile::T_RECORD_NUMBER const &Upto);
    // Removes Files (older files of the settings' folders), their folders'
    // syncs owed until SyncRemovals (0 or the system's error; still owed).
    void RemoveOlder(std::vector<QByteArray> const &Files);
    // Folders (whose older files were removed) owe their syncs.
    void OweFolderSyncs(std::vector<QByteArray> const &Folders);
    // The folders of Files (paths inside the bank's folder), each once.
    static std::vector<QByteArray> FoldersOf(std::vector<QByteArray> const &Files);
    int SyncRemovals();
    std::vector<QByteArray> RemovedIn;
    // At the load: what a run left in the journal into the bank's files.
    void ReplayJournal();
    // Says on the standard error that the journal is damaged at byte At,
    // the whole records After it left out (Kept: put aside).
    void SayDamaged(qint64 At, QList<QByteArray> const &After, bool Kept);
    // The name and content the records' files of Folder, in order, end
    // with; false when one cannot be put together (the file it follows is
    // not there).
    bool ChainEnd(QByteArray const &Folder, std::vector<BankFile::T_RECORD_FILE> const &Chain,
                  QPair<QByteArray, QByteArray> &End) const;
    // The file a new record's file of Folder follows; Waiting: the
    // journal's last one of it, when it holds one.
    QPair<QByteArray, QByteArray> FileFollowed(QPair<QByteArray, QByteArray> const *Waiting,
                                               QByteArray const &Folder) const;
    // Deletes the stored copies and the descriptions they use.
    void ClearStored();
    bool RecallSameIndexes(CLASS_VARS *Var, CLASS_VARS *Stored);
    bool RecallOtherIndexes(CLASS_VARS *Var, CLASS_VARS *Stored);
    // Version.ini's bytes as they are (empty when missing; Missing set).
    QByteArray ReadVersionBytes(bool *Missing) const;
    QString VersionIniPath() const;
    void WriteVersionFile(QByteArray const &Bytes);

    QDir VarFolder;
    QDir DimFolder;
    // The folder above the variable folder and the variable folder's name
    // in it; the variable folder; the folder above the descriptions' and
    // their folder's name in it.
    std::unique_ptr<BankFile::T_HELD> VarParent;
    QByteArray VarLeaf;
    std::unique_ptr<BankFile::T_HELD> VarHeld;
    std::unique_ptr<BankFile::T_HELD> DimParent;
    QByteArray DimLeaf;
    bool VarFolderUsable = false;
    bool DimFolderUsable = false;
    T_SAVE_TYPE SaveType;
    QStringList Sources;
    QList<CLASS_VARS *> Vars;
    QList<bool> FolderReady;
    QList<bool> SavePending;
    QList<bool> ErasePending;
    QList<qint64> LastSaveTime;
    // When a setting that waits for quiet was first asked for since it was
    // last stored (bank clock).
    QList<qint64> FirstAsked;
    // When each setting was last asked to be stored (bank clock).
    QVector<qint64> AskedTime;
    // When the next pending setting is due (bank clock); -1: none waits.
    qint64 NextDue = -1;
    QTimer *SaveTimer = nullptr;
    QElapsedTimer BankClock;
    std::function<qint64()> Clock;
    qint64 Now() const;
    bool SavedSinceReport = false;
    mutable QMutex Lock;
    QList<CLASS_VARS *> StoredCopies;
    // Descriptions read from the folder, kept while stored copies use them.
    struct T_STORED_DESCRIPTIONS;
    std::shared_ptr<T_STORED_DESCRIPTIONS> Descriptions;
    QList<std::shared_ptr<T_STORED_DESCRIPTIONS>> EarlierDescriptions;
    CLASS_VARS_BANK_FILE const *DescriptionsSource = nullptr;
    CLASS_VARS_DESCRIPTION_FORMS const *Forms = nullptr;
    QString Version;
    bool SavedDimensionsUsed = false;
    // The live catalogue's tables the load was given.
    QHash<QString, CLASS_VARS_INDEX const *> const *LiveIndexList = nullptr;
    QHash<QString, CLASS_VARS_ENUM const *> const *LiveEnumList = nullptr;
    T_RECALL_CALLBACK RecallCallback;

    // Folder name -> position, for the exact match of stored folders.
    QHash<QString, int> PositionByFolder;
    // Guards the request counters and the descriptions' save flags, which the
    // requesters' threads touch too; never held while a variable is locked.
    mutable QMutex FlagLock;
    QVector<quint64> RequestCount;
    QVector<bool> Requested;
    QVector<bool> Placed;
    // The action (store group) each setting waiting was asked for by; 0: none.
    QVector<quint32> GroupOf;
    // A SaveVar is queued or the save is pending with the timer running: the
    // requests that follow need no SaveVar of their own.
    QVector<bool> SaveScheduled;
    QVector<bool> WriteFailing;
    // In the journal, synced, its file not written by the last fold.
    QVector<bool> FoldKept;
    // No longer so (InItsFile: the fold wrote it; else it went).
    void DropKept(int Position, bool InItsFile);
    // The system's reason of the last store that failed.
    QString LastFailure;
    // The folder the store counts are kept under (the path at construction).
    QString StoreFolder;
    bool LoadDone = false;
    bool LeftUntouched = false;
    // The descriptions this bank's variables use, shared with the banks
    // that keep theirs in the same folder; written by whichever gets to it.
    std::shared_ptr<BankFile::T_DESCRIPTION_SET> DescriptionSet;
    bool DescriptionsPending = false;
    // Every batch is one record of the journal, in the bank's folder, and
    // reaches the settings' own files when the bank has nothing else to do
    // (and at every stop): the files each setting's last record holds.
    std::unique_ptr<BankFile::T_JOURNAL> Journal;
    // The last record's number (once NumbersKnown), and the one the fold's
    // note holds.
    BankFile::T_RECORD_NUMBER LastRecord;
    BankFile::T_RECORD_NUMBER FoldedNoted;
    bool NumbersKnown = false;
    // The note is synced as it stands.
    bool FoldedDurable = false;
    // A record of this folder's log may be on disk (this run wrote one, or
    // its start found a journal): the journal's emptying is not synced.
    bool RecordsOnDisk = false;
    // The damaged journal put aside at the start, until a clean stop.
    bool DamagedAside = false;
    QHash<int, QPair<QByteArray, QByteArray>> Unfolded;
    // The bank's settings were put away by an erase.
    std::atomic<bool> PutAway{false};
    bool FoldFailing = false;
    // The system's reason of the last fold that failed.
    QString FoldFailure;
    qint64 LastFold = 0;
    // Since when (bank clock) the journal holds a record not in the files;
    // -1: none.
    qint64 UnfoldedSince = -1;
    std::unique_ptr<T_FOLD> FoldUnderWay;
    bool LeftoversPending = false;
    // Whether a batch of files in the descriptions' folder costs one sync.
    int DescriptionsGroupSync = -1;
};

// Data stored whole as the file its CRC names (FileName) in the folder: on
// failure nothing of it is left, the system's reason in Reason.
bool WriteAndCommitFile(QString const &FolderPath, QByteArray const &Data, QString &FileName, QString const &BankName,
                        bool Quiet = false, QString *Reason = nullptr);
// Removes the folder Name of the open folder Parent (shown as Path) once it
// is untouched for more than 14 days, or at once when Force.
void CheckVarDirForErase(BankFile::T_HELD const &Parent, QString const &Name, QString const &Path,
                         QString const &BankName, bool Force);
QString GetVarDirName(CLASS_VARS const *Var);
QByteArray JsonToBankData(QJsonObject const &Json, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType);
// Refusal, when given, tells why content was not even decoded: a structure
// whose declared sizes do not fit in the content.
QJsonObject BankDataToJson(QByteArray const &Content, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType,
                           QString *Refusal = nullptr);
bool CheckFileValidity(QFileInfo const &File, QByteArray &Content);
// The folder's "*.json" files (any case, not hidden), newest first, then by name.
QFileInfoList JsonFilesNewestFirst(QString const &FolderPath);
// Decimal CRC-16/X-25 of the content followed by ".json".
QString BankFileName(QByteArray const &Data);

#endif
