// The file bank's construction, registration and writing: saves and erases
// of variables, the descriptions' files. Its version file, loading and
// recall are in VARSMEMFAT_ClassVarsBankFile{Version,Load,Recall}.cpp and
// VARSMEMFAT_BankFolderRead.cpp, what they share in VARSMEMFAT_BankFiles.
#include "VARSMEMFAT_ClassVarsBankFile.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassAbstractVarsMemInfo.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFatInfoFile.h"
#include "VARSMEMFAT_BankFiles.h"
#include "VARSMEMFAT_ClassDescriptionForms.h"
#include "VARSMEMFAT_StoreState.h"

#include <QFile>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace BankFile;

// A store that failed is tried again after this long (ms).
static qint64 const RetryAfterFailureMs = 1000;

// ---------------------------------------------------------------------------
// Construction and registration

CLASS_VARS_BANK_FILE::CLASS_VARS_BANK_FILE(QStringList const &SourcesArg, QString const &BankName,
                                           QString const &VarFolderPath, QString const &DimFolderPath,
                                           bool CreateFolders, QString const &VersionArg,
                                           T_RECALL_CALLBACK RecallCallbackArg, T_SAVE_TYPE SaveTypeArg,
                                           QObject *Parent)
    : CLASS_ABSTRACT_VARS_BANK(BankName, Parent), VarFolder(VarFolderPath), DimFolder(DimFolderPath),
      SaveType(SaveTypeArg), Sources(SourcesArg), Version(VersionArg), RecallCallback(std::move(RecallCallbackArg))
{
    if (VarFolder.exists())
        VarFolderUsable = true;
    else if (CreateFolders)
    {
        VarFolderUsable = QDir().mkpath(VarFolder.absolutePath());
        if (!VarFolderUsable)
            TraceError("CLASS_VARS_BANK_FILE", __LINE__,
                       "Can't create Variable Base directory " + VarFolder.absolutePath() + " of bank " + BankName);
    }
    else
        TraceError("CLASS_VARS_BANK_FILE", __LINE__,
                   "Variable Base directory " + VarFolder.absolutePath() + " of bank " + BankName + " do not exist");

    if (DimFolder.exists())
        DimFolderUsable = true;
    else if (CreateFolders)
    {
        DimFolderUsable = QDir().mkpath(DimFolder.absolutePath());
        if (!DimFolderUsable)
            TraceError("CLASS_VARS_BANK_FILE", __LINE__,
                       "Can't create Dimensions Base directory " + DimFolder.absolutePath() + " of bank " + BankName);
    }
    else
        TraceError("CLASS_VARS_BANK_FILE", __LINE__,
                   "Dimensions Base directory " + DimFolder.absolutePath() + " of bank " + BankName + " do not exist");

    // Said in messages; the path as it is now, should the folder go.
    StoreFolder = VarFolder.absolutePath();
    BankClock.start();
    SaveTimer = new QTimer(this);
    SaveTimer->setObjectName("TIMER_" + BankName);
    SaveTimer->setInterval(100);
    SaveTimer->setSingleShot(true);
    connect(SaveTimer, &QTimer::timeout, this, &CLASS_VARS_BANK_FILE::SaveVarBackgroundProcess);
    SaveTimer->start();
    connect(this, &CLASS_ABSTRACT_VARS_BANK::EraseAllRequest, this, &CLASS_VARS_BANK_FILE::EraseAll,
            Qt::QueuedConnection);
}

CLASS_VARS_BANK_FILE::~CLASS_VARS_BANK_FILE()
{
    for (bool const Failing : qAsConst(WriteFailing))
        if (Failing)
            VARSMEMFAT_StoreDropped();
    {
        QMutexLocker Locker(&FlagLock);
        for (int i = 0; i < Requested.size(); ++i)
            SetRequested(i, false);
    }
    ClearStored();
}

void CLASS_VARS_BANK_FILE::SetRequested(int Position, bool Waiting)
{
    if (Requested.at(Position) == Waiting)
        return;
    Requested[Position] = Waiting;
    VARSMEMFAT_NoteWaiting(StoreFolder, Waiting ? 1 : -1);
}

void CLASS_VARS_BANK_FILE::ClearStored()
{
    QList<CLASS_VARS *> Copies;
    for (CLASS_VARS *&Stored : StoredCopies)
    {
        if (Stored != nullptr)
            Copies.append(Stored);
        Stored = nullptr;
    }
    // The copies go before the descriptions they use.
    qDeleteAll(Copies);
    Descriptions.reset();
    EarlierDescriptions.clear();
}

int CLASS_VARS_BANK_FILE::PositionOf(CLASS_VARS const *Var) const
{
    CLASS_ABSTRACT_VARSMEM_INFO const *Info = Var->GetMemInfo();
    if (Info == nullptr)
        return -1;
    QMutexLocker Locker(&FlagLock);
    int const Id = Info->GetIdentifier(GetBankName());
    if (Id < 0 || Id >= Vars.size() || Vars.at(Id) != Var)
        return -1;
    return Id;
}

bool CLASS_VARS_BANK_FILE::AddVar(CLASS_VARS *Var)
{
    if (!VarFolderUsable || Var == nullptr)
        return false;
    CLASS_ABSTRACT_VARSMEM_INFO *Info = Var->GetMemInfo();
    if (Info == nullptr)
    {
        TraceError("AddVar", __LINE__, "Can't add variable " + Var->GetVarName() + " because it has no MemInfo");
        return false;
    }
    QMutexLocker Locker(&FlagLock);
    int const Position = Vars.size();
    Vars.append(Var);
    FolderReady.append(false);
    SavePending.append(false);
    ErasePending.append(false);
    LastSaveTime.append(BankClock.elapsed());
    StoredCopies.append(nullptr);
    RequestCount.append(0);
    Requested.append(false);
    SaveScheduled.append(false);
    WriteFailing.append(false);
    PositionByFolder.insert(GetVarDirName(Var), Position);
    Info->Register(GetBankName(), Position);
    return true;
}

// ---------------------------------------------------------------------------
// Saving

bool CLASS_VARS_BANK_FILE::NoteSaveRequest(CLASS_VARS *Var)
{
    if (!VarFolderUsable || !GetBankValidity() || Var == nullptr || Var->GetMemInfo() == nullptr)
        return true;
    QMutexLocker Locker(&FlagLock);
    int const Id = Var->GetMemInfo()->GetIdentifier(GetBankName());
    if (Id < 0 || Id >= Vars.size() || Vars.at(Id) != Var)
        return true;
    ++RequestCount[Id];
    SetRequested(Id, true);
    Var->GetMemInfo()->SetSaveFlag(GetBankName(), true);
    if (SaveScheduled.at(Id))
        return false;
    // A variable that waits for quiet restarts its wait at every request.
    auto const *FileInfo = dynamic_cast<CLASS_ABSTRACT_VARSMEM_INFO_FILE const *>(Var->GetMemInfo());
    SaveScheduled[Id] = FileInfo == nullptr || !FileInfo->GetWaitIdleBeforeSave();
    return true;
}

void CLASS_VARS_BANK_FILE::NoteEraseRequest(CLASS_VARS *Var)
{
    Unschedule(Var);
}

void CLASS_VARS_BANK_FILE::Unschedule(CLASS_VARS const *Var)
{
    if (Var == nullptr || Var->GetMemInfo() == nullptr)
        return;
    QMutexLocker Locker(&FlagLock);
    int const Id = Var->GetMemInfo()->GetIdentifier(GetBankName());
    if (Id >= 0 && Id < Vars.size() && Vars.at(Id) == Var)
        SaveScheduled[Id] = false;
}

void CLASS_VARS_BANK_FILE::MarkSavePending(int Position)
{
    SavePending[Position] = true;
    QMutexLocker Locker(&FlagLock);
    ++RequestCount[Position];
    SetRequested(Position, true);
    Vars.at(Position)->GetMemInfo()->SetSaveFlag(GetBankName(), true);
}

void CLASS_VARS_BANK_FILE::SaveVar(CLASS_VARS *Var)
{
    QMutexLocker Locker(&Lock);
    if (!VarFolderUsable || !GetBankValidity() || Var == nullptr)
    {
        Unschedule(Var);
        emit SaveVarIsDone(GetBankName(), false);
        return;
    }
    CLASS_ABSTRACT_VARSMEM_INFO *Info = Var->GetMemInfo();
    if (Info == nullptr)
    {
        TraceError("SaveVar", __LINE__, "Can't save variable " + Var->GetVarName() + " because it has no MemInfo");
        emit SaveVarIsDone(GetBankName(), false);
        return;
    }
    int const Position = PositionOf(Var);
    if (Position < 0)
        return;
    SavedSinceReport = true;
    auto const *FileInfo = dynamic_cast<CLASS_ABSTRACT_VARSMEM_INFO_FILE const *>(Info);
    if (FileInfo != nullptr && FileInfo->GetWaitIdleBeforeSave())
        LastSaveTime[Position] = BankClock.elapsed();
    // A save asked for after an erase replaces it: the write removes the
    // other files, and the erase must not take the new file away.
    ErasePending[Position] = false;
    MarkSavePending(Position);
    if (!SaveTimer->isActive())
        SaveTimer->start();
}

namespace
{
// One setting's store within a batch.
struct T_STORE
{
    int Position = -1;
    // The setting's requests when its content was taken.
    quint64 Count = 0;
    bool WasFailing = false;
    QString FolderPath;
    QString FileName;
    // Its place in the batch of files; -1: nothing to write (stored already,
    // or failed before).
    int Commit = -1;
    bool Written = false;
};
}

void CLASS_VARS_BANK_FILE::WriteSettings(QVector<int> const &Positions)
{
    if (Positions.isEmpty())
        return;
    std::vector<T_STORE> Stores;
    std::vector<BankFile::T_COMMIT> Batch;
    for (int const Position : Positions)
    {
        T_STORE Store;
        Store.Position = Position;
        {
            QMutexLocker Locker(&FlagLock);
            Store.Count = RequestCount.at(Position);
        }
        Store.WasFailing = WriteFailing.at(Position);
        CLASS_VARS *Var = Vars.at(Position);
        int const Identifier = Var->GetMemInfo()->GetIdentifier(GetBankName());
        Store.FolderPath = VarFolder.absolutePath() + "/" + GetVarDirName(Var);
        if (Identifier >= 0 && Identifier < FolderReady.size() && !FolderReady.at(Identifier))
        {
            QDir Folder(Store.FolderPath);
            FolderReady[Identifier] = ValidateVarDirectory(Var, &Folder);
        }
        if (Identifier < 0 || Identifier >= FolderReady.size() || !FolderReady.at(Identifier))
        {
            Stores.push_back(Store);
            continue;
        }
        QByteArray const Data = JsonToBankData(Var->ToJson(), SaveType);
        Store.FileName = BankFileName(Data);
        // The same content is already on disk under its name (a recalled
        // value saved again): nothing to write.
        if (SameFileContent(Store.FolderPath + "/" + Store.FileName, Data))
        {
            RemoveOtherFiles(Store.FolderPath, Store.FileName);
            Store.Written = true;
            Stores.push_back(Store);
            continue;
        }
        Store.Commit = int(Batch.size());
        Batch.emplace_back(QFile::encodeName(Store.FolderPath), QFile::encodeName(Store.FileName), Data);
        Stores.push_back(Store);
    }
    CommitFiles(Batch);
    for (T_STORE &Store : Stores)
    {
        int const Position = Store.Position;
        if (Store.Commit >= 0)
        {
            BankFile::T_COMMIT const &File = Batch[size_t(Store.Commit)];
            Store.Written = File.Stored;
            if (Store.Written)
                RemoveOtherFiles(Store.FolderPath, Store.FileName);
            else
            {
                LastFailure = File.Reason;
                if (!Store.WasFailing)
                {
                    TraceError("WriteAndCommitFile", __LINE__,
                               "Can't store file " + Store.FolderPath + "/" + Store.FileName + " in FILE bank " +
                                   GetBankName() + ": " + File.Reason);
                    TraceError("SaveVarIntoFiles", __LINE__, "Failed to save " + Vars.at(Position)->GetVarName());
                }
                // The folder may have gone: checked again on the next attempt.
                FolderReady[Position] = false;
            }
        }
        LastSaveTime[Position] = BankClock.elapsed();
        if (!Store.Written)
        {
            // Stays pending, the stored file as it was: a later pass tries again.
            WriteFailing[Position] = true;
            VARSMEMFAT_StoreFailed(StoreFolder, LastFailure.isEmpty() ? QStringLiteral("unknown error") : LastFailure,
                                   !Store.WasFailing);
            continue;
        }
        WriteFailing[Position] = false;
        if (Store.WasFailing)
            VARSMEMFAT_StoreRecovered();
        QMutexLocker Locker(&FlagLock);
        // A request that came in while the file was written keeps the save pending.
        if (RequestCount.at(Position) != Store.Count)
            continue;
        SavePending[Position] = false;
        SetRequested(Position, false);
        SaveScheduled[Position] = false;
        Vars.at(Position)->GetMemInfo()->SetSaveFlag(GetBankName(), false);
    }
}

void CLASS_VARS_BANK_FILE::SaveVarBackgroundProcess()
{
    QMutexLocker Locker(&Lock);
    if (!GetBankValidity())
        return;
    qint64 const Now = BankClock.elapsed();
    bool WorkLeft = false;
    QVector<int> Due;
    for (int i = 0; i < Vars.size(); ++i)
    {
        if (SavePending.at(i))
        {
            WorkLeft = true;
            auto const *Info = dynamic_cast<CLASS_ABSTRACT_VARSMEM_INFO_FILE const *>(Vars.at(i)->GetMemInfo());
            qint64 const Interval = std::max<qint64>(Info != nullptr ? Info->GetSaveInterval() : 0,
                                                     WriteFailing.at(i) ? RetryAfterFailureMs : 0);
            if (LastSaveTime.at(i) + Interval < Now)
                Due.append(i);
        }
    }
    // The settings due go as one batch: one sync for all of them.
    WriteSettings(Due);
    for (int i = 0; i < Vars.size(); ++i)
        if (ErasePending.at(i))
        {
            EraseVarFiles(Vars.at(i), static_cast<unsigned int>(i));
            ErasePending[i] = false;
        }
    // The descriptions wait for every setting asked for (in any bank) to be
    // stored: what the device acknowledged goes ahead of them. Where each
    // file costs its own syncs they go one at a time, the next one as soon
    // as the thread has nothing else to do.
    if (DescriptionsPending && VARSMEMFAT_WaitingCount() == 0 && !IsFlushAsked())
    {
        Locker.unlock();
        if (DescriptionsGroupSync < 0)
            DescriptionsGroupSync = GroupSyncs(DimFolder.absolutePath()) ? 1 : 0;
        WriteDescriptions(DescriptionsGroupSync == 1);
        Locker.relock();
        if (DescriptionsPending)
        {
            QMetaObject::invokeMethod(this, &CLASS_VARS_BANK_FILE::SaveVarBackgroundProcess, Qt::QueuedConnection);
            return;
        }
    }
    if (WorkLeft || DescriptionsPending)
    {
        SaveTimer->start();
        return;
    }
    if (SavedSinceReport)
    {
        SavedSinceReport = false;
        emit SaveVarIsDone(GetBankName(), true);
    }
}

template <typename OBJ> void CLASS_VARS_BANK_FILE::TakeDescriptions(QList<OBJ const *> const &List, int Kind)
{
    for (OBJ const *Object : List)
    {
        QByteArray const *Form = Forms != nullptr && Forms->GetSaveType() == SaveType ? Forms->FormOf(Object) : nullptr;
        DescriptionFiles.push_back(
            {Kind, Object->GetName(), Form != nullptr ? *Form : JsonToBankData(Object->ToJson(), SaveType)});
    }
}

namespace
{
char const *const DescriptionKinds[] = {"ENUM", "DIM", "INDEX"};
char const *const DescriptionFunctions[] = {"SaveAllEnum", "SaveAllDim", "SaveAllIndex"};
char const *const DescriptionFolderFailures[] = {
    "Unable to create directory for enumeration at path: ", "Unable to create directory for dimension at path: ",
    "Unable to create directory for dimension at path: "};

// Makes the folder Path when missing, not the folders above it: a bank or a
// session folder that has gone is not made again.
bool MakeFolder(QString const &Path)
{
    QByteArray const Name = QFile::encodeName(Path);
    struct stat Status;
    return ::mkdir(Name.constData(), 0777) == 0 || (::stat(Name.constData(), &Status) == 0 && S_ISDIR(Status.st_mode));
}
}

void CLASS_VARS_BANK_FILE::TakePendingDescriptions()
{
    // Lock held.
    DescriptionFiles.clear();
    NextDescription = 0;
    TakeDescriptions(PendingEnums, 0);
    TakeDescriptions(PendingDims, 1);
    TakeDescriptions(PendingIndexes, 2);
    PendingEnums.clear();
    PendingDims.clear();
    PendingIndexes.clear();
    // The three kinds always have their folder, so that a bank without
    // enumerations still has its descriptions read back.
    if (DimFolderUsable)
        for (char const *Kind : DescriptionKinds)
            MakeFolder(DimFolder.absolutePath() + "/" + Kind);
}

void CLASS_VARS_BANK_FILE::WriteDescriptions(bool All)
{
    QMutexLocker Locker(&Lock);
    if (!DescriptionsPending)
        return;
    if (!GetBankValidity() || !DimFolderUsable)
    {
        DescriptionsPending = false;
        DescriptionFiles.clear();
        return;
    }
    if (NextDescription == 0 && DescriptionFiles.empty())
        TakePendingDescriptions();
    std::vector<BankFile::T_COMMIT> Batch;
    std::vector<size_t> Written;
    for (; NextDescription < DescriptionFiles.size() && (All || Batch.empty()); ++NextDescription)
    {
        T_DESCRIPTION_FILE const &File = DescriptionFiles[NextDescription];
        QString const FolderPath = DimFolder.absolutePath() + "/" + DescriptionKinds[File.Kind] + "/" + File.Name;
        if (!MakeFolder(FolderPath))
        {
            TraceError(DescriptionFunctions[File.Kind], __LINE__,
                       DescriptionFolderFailures[File.Kind] + QDir(FolderPath).absolutePath());
            continue;
        }
        QString const FileName = BankFileName(File.Data);
        // A description already stored with the same content is not written
        // (and synced) again at every start.
        if (SameFileContent(FolderPath + "/" + FileName, File.Data))
        {
            RemoveOtherFiles(FolderPath, FileName);
            continue;
        }
        Written.push_back(NextDescription);
        Batch.emplace_back(QFile::encodeName(FolderPath), QFile::encodeName(FileName), File.Data);
    }
    CommitFiles(Batch);
    for (size_t I = 0; I < Batch.size(); ++I)
    {
        // One that cannot be written is traced: the live tables stand in for
        // it at the next start.
        BankFile::T_COMMIT const &File = Batch[I];
        if (File.Stored)
            RemoveOtherFiles(QFile::decodeName(File.Folder), QFile::decodeName(File.Name));
        else
            TraceError("WriteAndCommitFile", __LINE__,
                       "Can't store file " + QFile::decodeName(File.Folder + "/" + File.Name) + " in FILE bank " +
                           GetBankName() + ": " + File.Reason);
    }
    if (NextDescription >= DescriptionFiles.size())
    {
        DescriptionsPending = false;
        DescriptionFiles.clear();
        NextDescription = 0;
    }
}

void CLASS_VARS_BANK_FILE::FlushPendingSaves()
{
    // Asked for before this runs: what the flush leaves undone is not
    // started meanwhile.
    struct T_CLEAR
    {
        std::atomic<bool> &Flag;
        ~T_CLEAR() { Flag.store(false); }
    } const Clear{FlushAsked};
    QMutexLocker Locker(&Lock);
    if (SaveTimer->thread() == QThread::currentThread())
        SaveTimer->stop();
    if (!VarFolderUsable || !GetBankValidity())
        return;
    QVector<int> Wanted;
    for (int i = 0; i < Vars.size(); ++i)
    {
        bool Asked;
        {
            QMutexLocker FlagLocker(&FlagLock);
            Asked = Requested.at(i);
        }
        if (SavePending.at(i) || Asked)
        {
            SavePending[i] = true;
            Wanted.append(i);
        }
    }
    // Every setting asked for, as one batch; the erases after them.
    WriteSettings(Wanted);
    for (int i = 0; i < Vars.size(); ++i)
        if (ErasePending.at(i))
        {
            EraseVarFiles(Vars.at(i), static_cast<unsigned int>(i));
            ErasePending[i] = false;
        }
    {
        // The timer may be stopped now: what is still pending (a failed
        // write) is signalled again by the next request.
        QMutexLocker FlagLocker(&FlagLock);
        SaveScheduled.fill(false);
    }
    // The descriptions still to write, where they cost the file system one
    // sync together; else they wait for the next start (the live tables
    // stand in for those not written), so that a stop on a slow disk costs a
    // few syncs, not a few for each of them.
    if (DescriptionsPending)
    {
        if (DescriptionsGroupSync < 0)
            DescriptionsGroupSync = GroupSyncs(DimFolder.absolutePath()) ? 1 : 0;
        if (DescriptionsGroupSync == 1)
        {
            Locker.unlock();
            WriteDescriptions(true);
            Locker.relock();
        }
        else
        {
            // Nor written after the flush: it ends the run.
            DescriptionsPending = false;
            DescriptionFiles.clear();
            NextDescription = 0;
        }
    }
    if (SavedSinceReport)
    {
        SavedSinceReport = false;
        emit SaveVarIsDone(GetBankName(), true);
    }
}

bool CLASS_VARS_BANK_FILE::ValidateVarDirectory(CLASS_VARS const *Var, QDir *Folder)
{
    if (Folder->exists())
        return true;
    // Only the variable's own folder is made: a bank folder that went (the
    // session folder removed) is not made again piecemeal.
    QByteArray const Path = QFile::encodeName(Folder->absolutePath());
    int Error = ::mkdir(Path.constData(), 0777) == 0 ? 0 : errno;
    struct stat Status;
    if (Error == EEXIST)
        Error = ::stat(Path.constData(), &Status) != 0 ? errno : S_ISDIR(Status.st_mode) ? 0 : ENOTDIR;
    if (Error == 0)
        return true;
    LastFailure = QString::fromLocal8Bit(std::strerror(Error));
    int const Position = PositionOf(Var);
    if (Position < 0 || !WriteFailing.at(Position))
        TraceError("ValidateVarDirectory", __LINE__,
                   "Can't create save directory for variable " + Var->GetVarName() + " in FILE bank " + GetBankName() +
                       ": " + LastFailure);
    return false;
}

void CLASS_VARS_BANK_FILE::EraseVar(CLASS_VARS *Var)
{
    QMutexLocker Locker(&Lock);
    if (!VarFolderUsable || !GetBankValidity() || Var == nullptr)
        return;
    if (Var->GetMemInfo() == nullptr)
    {
        TraceError("EraseVar", __LINE__, "Can't erase variable " + Var->GetVarName() + " because it has no MemInfo");
        return;
    }
    int const Position = PositionOf(Var);
    if (Position < 0)
        return;
    ErasePending[Position] = true;
    // A save requested before the erase must not bring the file back later.
    SavePending[Position] = false;
    if (WriteFailing.at(Position))
    {
        WriteFailing[Position] = false;
        VARSMEMFAT_StoreDropped();
    }
    {
        QMutexLocker FlagLocker(&FlagLock);
        SetRequested(Position, false);
        SaveScheduled[Position] = false;
        Var->GetMemInfo()->SetSaveFlag(GetBankName(), false);
    }
    if (!SaveTimer->isActive())
        SaveTimer->start();
}

void CLASS_VARS_BANK_FILE::EraseVarFiles(CLASS_VARS *Var, unsigned int Identifier)
{
    QString const FolderPath = VarFolder.absolutePath() + "/" + GetVarDirName(Var);
    if (!FolderReady.at(Identifier))
    {
        QDir Folder(FolderPath);
        FolderReady[Identifier] = ValidateVarDirectory(Var, &Folder);
        if (!FolderReady.at(Identifier))
            return;
    }
    QDir const Dir(FolderPath);
    for (QString const &Name : Dir.entryList(QStringList{QStringLiteral("*")}, QDir::Files, QDir::NoSort))
        QFile::remove(Dir.absoluteFilePath(Name));
}

bool CLASS_VARS_BANK_FILE::EraseAll()
{
    QMutexLocker Locker(&Lock);
    if (!VarFolderUsable)
    {
        emit EraseAllIsDone(GetBankName(), true);
        return false;
    }
    QDir(VarFolder.absolutePath()).removeRecursively();
    {
        QMutexLocker FlagLocker(&FlagLock);
        for (int i = 0; i < Vars.size(); ++i)
        {
            Vars.at(i)->GetMemInfo()->Unregister(GetBankName());
            FolderReady[i] = false;
            SavePending[i] = false;
            ErasePending[i] = false;
            SetRequested(i, false);
            SaveScheduled[i] = false;
            if (WriteFailing.at(i))
                VARSMEMFAT_StoreDropped();
            WriteFailing[i] = false;
        }
    }
    if (DimFolderUsable)
    {
        {
            QDir(DimFolder.absolutePath()).removeRecursively();
        }
        SetBankValidity(false);
        emit EraseAllIsDone(GetBankName(), true);
        return true;
    }
    emit EraseAllIsDone(GetBankName(), true);
    return false;
}
