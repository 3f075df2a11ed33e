#ifndef VARSMEMFAT_CLASSVARSBANKFILE_H
#define VARSMEMFAT_CLASSVARSBANKFILE_H

// File bank: keeps each persistent variable as one file in a folder of its own,
// named after the CRC-16 of the content, plus a Version.ini per bank and a
// shared folder of the enumeration, dimension and index descriptions.

#include "QT_VARSMEMFAT/VARSMEMFAT_ClassAbstractVarsBank.h"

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

    bool LoadAllDimensions(QDir const &EnumFolder, QDir const &DimFolder, QDir const &IndexFolder,
                           T_SAVE_TYPE SaveType);
    T_SAVE_TYPE GetSaveTypeFromIniFile() const;
    QString GetVersionFromIniFile() const;
    void SetVersionInIniFile();
    void SetSaveTypeInIniFile();
    // Both, written once: nothing when the file holds them already, one
    // write for a new file.
    void WriteVersionAndSaveType();
    bool ValidateVarDirectory(CLASS_VARS const *Var, QDir *Folder);
    void EraseVarFiles(CLASS_VARS *Var, unsigned int Identifier);

    // The bank keeps the files as they are for this run (unusable Version.ini).
    bool IsLeftUntouched() const { return LeftUntouched; }
    bool GetSavedDimensionsUsed() const { return SavedDimensionsUsed; }
    T_SAVE_TYPE GetSaveType() const { return SaveType; }
    QDir const &GetVarFolder() const { return VarFolder; }
    QDir const &GetDimFolder() const { return DimFolder; }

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
    // Writes descriptions noted at the end of the recall: all of them, or
    // (where each file costs its own syncs) the next one to write.
    void WriteDescriptions(bool All);
    // Takes the descriptions noted at the end of the recall as files to write.
    void TakePendingDescriptions();
    int PositionOf(CLASS_VARS const *Var) const;
    void MarkSavePending(int Position);
    // Whether the setting at Position waits to be stored; FlagLock held.
    void SetRequested(int Position, bool Waiting);
    // Lets the next save request of the variable queue a SaveVar again.
    void Unschedule(CLASS_VARS const *Var);
    // Stores the settings at Positions, as one batch of files.
    void WriteSettings(QVector<int> const &Positions);
    // Deletes the stored copies and the descriptions they use.
    void ClearStored();
    bool RecallSameIndexes(CLASS_VARS *Var, CLASS_VARS *Stored);
    bool RecallOtherIndexes(CLASS_VARS *Var, CLASS_VARS *Stored);
    template <typename OBJ> void TakeDescriptions(QList<OBJ const *> const &List, int Kind);

    QDir VarFolder;
    QDir DimFolder;
    bool VarFolderUsable = false;
    bool DimFolderUsable = false;
    T_SAVE_TYPE SaveType;
    QStringList Sources;
    QList<CLASS_VARS *> Vars;
    QList<bool> FolderReady;
    QList<bool> SavePending;
    QList<bool> ErasePending;
    QList<qint64> LastSaveTime;
    QTimer *SaveTimer = nullptr;
    QElapsedTimer BankClock;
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
    T_RECALL_CALLBACK RecallCallback;

    // Folder name -> position, for the exact match of stored folders.
    QHash<QString, int> PositionByFolder;
    // Guards the request counters and the descriptions' save flags, which the
    // requesters' threads touch too; never held while a variable is locked.
    mutable QMutex FlagLock;
    QVector<quint64> RequestCount;
    QVector<bool> Requested;
    // A SaveVar is queued or the save is pending with the timer running: the
    // requests that follow need no SaveVar of their own.
    QVector<bool> SaveScheduled;
    QVector<bool> WriteFailing;
    // The system's reason of the last store that failed.
    QString LastFailure;
    QString StoreFolder;
    bool LoadDone = false;
    bool LeftUntouched = false;
    bool DescriptionsPending = false;
    QList<CLASS_VARS_ENUM const *> PendingEnums;
    QList<CLASS_VARS_DIM const *> PendingDims;
    QList<CLASS_VARS_INDEX const *> PendingIndexes;
    // The descriptions' files still to write, from the first one not written.
    std::vector<T_DESCRIPTION_FILE> DescriptionFiles;
    size_t NextDescription = 0;
    // Whether a batch of files in the descriptions' folder costs one sync.
    int DescriptionsGroupSync = -1;
};

// Data stored whole as the file its CRC names (FileName) in the folder: on
// failure nothing of it is left, the system's reason in Reason.
bool WriteAndCommitFile(QString const &FolderPath, QByteArray const &Data, QString &FileName, QString const &BankName,
                        bool Quiet = false, QString *Reason = nullptr);
QString GetVarDirName(CLASS_VARS const *Var);
QByteArray JsonToBankData(QJsonObject const &Json, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType);
// Refusal, when given, tells why content was not even decoded: a structure
// whose declared sizes do not fit in the content.
QJsonObject BankDataToJson(QByteArray const &Content, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType,
                           QString *Refusal = nullptr);
bool CheckFileValidity(QFileInfo const &File, QByteArray &Content);
void CheckVarDirForErase(QFileInfo const &Folder, QString const &BankName, bool Force);
// The folder's "*.json" files (any case, not hidden), newest first, then by name.
QFileInfoList JsonFilesNewestFirst(QString const &FolderPath);
// Decimal CRC-16/X-25 of the content followed by ".json".
QString BankFileName(QByteArray const &Data);

#endif
