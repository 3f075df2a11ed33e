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
#include "QT_VARSMEMFAT/VARSMEMFAT_StoreGroup.h"
#include "VARSMEMFAT_BankFiles.h"
#include "VARSMEMFAT_ClassDescriptionForms.h"
#include "VARSMEMFAT_DescriptionSet.h"
#include "VARSMEMFAT_FolderListing.h"
#include "VARSMEMFAT_ResetIntent.h"
#include "VARSMEMFAT_StoreOps.h"
#include "VARSMEMFAT_StoreState.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <thread>

using namespace BankFile;

// A store that failed is tried again after this long (ms).
static qint64 const RetryAfterFailureMs = 1000;
// While an action's settings are being changed, the bank looks again
// after this long (ms).
static qint64 const GroupWaitMs = 5;
// A setting of a level that waits for quiet waits at most this long (ms).
static qint64 const LongestQuietWaitMs = 1000;
// The journal is folded into the bank's files once it holds this much, even
// while settings keep coming.
static qint64 const FoldAtBytes = 1 << 20;
// A record is in the bank's files within this long (ms) plus one fold, even
// while settings keep coming: a running session's bank files lag its
// journal by no more than that.
static qint64 const FoldWithinMs = 2000;
// A fold beside the batches writes this many files at once, leaving the
// disk's queue to the settings' records.
static int const FoldBesideWidth = 4;
// The bank's journal, in its folder (hidden: no load takes it).
static QByteArray const JournalName = QByteArrayLiteral(".journal");
// Beside it, the last record of the bank's log that is in the bank's files.
static QByteArray const FoldedName = QByteArrayLiteral(".folded");

namespace
{
// The folder above Path and Path's name in it.
QByteArray ParentOf(QString const &Path)
{
    QString const Parent = QFileInfo(QDir::cleanPath(Path)).path();
    return QFile::encodeName(Parent.isEmpty() ? QStringLiteral(".") : Parent);
}
QByteArray LeafOf(QString const &Path)
{
    return QFile::encodeName(QFileInfo(QDir::cleanPath(Path)).fileName());
}
bool FolderThere(BankFile::T_HELD const &Parent, QByteArray const &Leaf)
{
    struct stat Status;
    return Parent.IsOpen() && ::fstatat(Parent.Fd(), Leaf.constData(), &Status, 0) == 0 && S_ISDIR(Status.st_mode);
}
}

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
    // Each folder is held from here on: what the bank stores follows it.
    QByteArray const VarAbove = ParentOf(VarFolderPath);
    VarLeaf = LeafOf(VarFolderPath);
    // The folders that name a folder made here: the first record syncs them
    // (on a disk that syncs each folder on its own, a folder's name lasts
    // once the folder holding it is synced).
    std::vector<QByteArray> NewNamesIn;
    if (CreateFolders)
        BankFile::MakeFolderPath(VarAbove, NewNamesIn);
    VarParent.reset(new BankFile::T_HELD(VarAbove));
    // A factory reset cut after its intent was synced is made whole (or one
    // cut before, dropped) before any bank holds its folder.
    BankFile::RecoverResetIntent(*VarParent);
    if (FolderThere(*VarParent, VarLeaf))
        VarFolderUsable = true;
    else if (CreateFolders)
    {
        VarFolderUsable = BankFile::MakeFolder(*VarParent, VarLeaf) == 0;
        if (VarFolderUsable)
            NewNamesIn.push_back(VarAbove);
        if (!VarFolderUsable)
            TraceError("CLASS_VARS_BANK_FILE", __LINE__,
                       "Can't create Variable Base directory " + VarFolder.absolutePath() + " of bank " + BankName);
    }
    else
        TraceError("CLASS_VARS_BANK_FILE", __LINE__,
                   "Variable Base directory " + VarFolder.absolutePath() + " of bank " + BankName + " do not exist");
    VarHeld.reset(new BankFile::T_HELD(*VarParent, VarLeaf));
    VarFolderUsable = VarFolderUsable && VarHeld->IsOpen();
    Journal.reset(new BankFile::T_JOURNAL(VarHeld.get(), JournalName));
    Journal->SyncWithNextRecord(NewNamesIn);

    QByteArray const DimAbove = ParentOf(DimFolderPath);
    DimLeaf = LeafOf(DimFolderPath);
    if (CreateFolders)
    {
        // No setting relies on it: a set of descriptions lost is written
        // again.
        std::vector<QByteArray> DimNewNamesIn;
        BankFile::MakeFolderPath(DimAbove, DimNewNamesIn);
    }
    DimParent.reset(new BankFile::T_HELD(DimAbove));
    // A replacement of the descriptions cut between its renames is
    // finished before anything looks at them.
    BankFile::RecoverDescriptions(*DimParent, DimLeaf);
    if (FolderThere(*DimParent, DimLeaf))
        DimFolderUsable = true;
    else if (CreateFolders)
    {
        DimFolderUsable = BankFile::MakeFolder(*DimParent, DimLeaf) == 0;
        if (!DimFolderUsable)
            TraceError("CLASS_VARS_BANK_FILE", __LINE__,
                       "Can't create Dimensions Base directory " + DimFolder.absolutePath() + " of bank " + BankName);
    }
    else
        TraceError("CLASS_VARS_BANK_FILE", __LINE__,
                   "Dimensions Base directory " + DimFolder.absolutePath() + " of bank " + BankName + " do not exist");

    // The key of the bank's counts of settings waiting; said as the
    // folder's path as it is when said.
    StoreFolder = VarFolder.absolutePath();
    VARSMEMFAT_NameFolder(StoreFolder, VarHeld->IsOpen() ? VarHeld->Fd() : -1);
    BankClock.start();
    SaveTimer = new QTimer(this);
    SaveTimer->setObjectName("TIMER_" + BankName);
    SaveTimer->setInterval(100);
    SaveTimer->setSingleShot(true);
    connect(SaveTimer, &QTimer::timeout, this, &CLASS_VARS_BANK_FILE::SaveVarBackgroundProcess);
    SaveTimer->start(100);
    connect(this, &CLASS_ABSTRACT_VARS_BANK::EraseAllRequest, this, &CLASS_VARS_BANK_FILE::EraseAll,
            Qt::QueuedConnection);
}

// A fold's files, the positions they are of, and the last record they hold.
struct CLASS_VARS_BANK_FILE::T_FOLD
{
    std::vector<BankFile::T_COMMIT> Batch;
    std::vector<int> Positions;
    BankFile::T_RECORD_NUMBER Upto;
    qint64 Began = 0;
    // The folders whose older files WriteFold removed and could not sync.
    std::vector<QByteArray> Owed;
    // Waited for: what is left goes at once, as wide as a stop's fold.
    std::atomic<bool> Hurry{false};
    std::atomic<bool> Done{false};
    std::thread Thread;
};

CLASS_VARS_BANK_FILE::~CLASS_VARS_BANK_FILE()
{
    if (FoldUnderWay && FoldUnderWay->Thread.joinable())
        FoldUnderWay->Thread.join();
    for (bool const Failing : qAsConst(WriteFailing))
        if (Failing)
            VARSMEMFAT_StoreDropped();
    for (int i = 0; i < FoldKept.size(); ++i)
        DropKept(i, false);
    {
        QMutexLocker Locker(&FlagLock);
        for (int i = 0; i < Requested.size(); ++i)
        {
            SetPlaced(i, false);
            SetRequested(i, false);
        }
    }
    VARSMEMFAT_NameFolder(StoreFolder, -1);
    ClearStored();
}

qint64 CLASS_VARS_BANK_FILE::Now() const
{
    return Clock ? Clock() : BankClock.elapsed();
}

void CLASS_VARS_BANK_FILE::SetClock(std::function<qint64()> Source)
{
    QMutexLocker Locker(&Lock);
    QMutexLocker FlagLocker(&FlagLock);
    qint64 const Before = Now();
    Clock = std::move(Source);
    // The times noted so far, on the new clock.
    qint64 const Shift = Now() - Before;
    for (qint64 &Time : LastSaveTime)
        Time += Shift;
    for (qint64 &Time : FirstAsked)
        Time += Shift;
    for (qint64 &Time : AskedTime)
        Time += Shift;
}

QString CLASS_VARS_BANK_FILE::StoreFolderNow() const
{
    return VarHeld ? VarHeld->PathNow() : VarFolder.absolutePath();
}

void CLASS_VARS_BANK_FILE::SetPlaced(int Position, bool InPlace)
{
    if (Placed.at(Position) == InPlace)
        return;
    Placed[Position] = InPlace;
    VARSMEMFAT_NotePlaced(StoreFolder, InPlace ? 1 : -1);
}

void CLASS_VARS_BANK_FILE::SetRequested(int Position, bool Waiting)
{
    if (Requested.at(Position) == Waiting)
        return;
    Requested[Position] = Waiting;
    VARSMEMFAT_NoteWaiting(StoreFolder, Waiting ? 1 : -1);
}

bool CLASS_VARS_BANK_FILE::IsUnstored(CLASS_VARS *Var) const
{
    QMutexLocker Locker(&FlagLock);
    int const Position = Vars.indexOf(Var);
    return Position >= 0 && Requested.at(Position) && !Placed.at(Position);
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
    LastSaveTime.append(Now());
    FirstAsked.append(0);
    AskedTime.append(0);
    StoredCopies.append(nullptr);
    RequestCount.append(0);
    Requested.append(false);
    Placed.append(false);
    GroupOf.append(0);
    SaveScheduled.append(false);
    WriteFailing.append(false);
    FoldKept.append(false);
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
    AskedTime[Id] = Now();
    // Asked for by an action: stored with the rest of it. A setting still
    // waiting for an earlier action's batch takes that action along.
    // One held for an action that commits it itself takes the other along.
    quint32 const Group = VARSMEMFAT_CurrentStoreGroup();
    if (Group != 0 && Group != VARSMEMFAT_HeldStoreGroup() && !VARSMEMFAT_GroupTakesBank(this))
    {
        // Each bank's part would be its own record: said where a person
        // looks, and a test that runs the action fails.
        QString const Text = "an action's settings span two banks (" + Var->GetVarName() + " in " + GetBankName() +
                             "): a power cut may keep one bank's part and not the other's";
        TraceError("NoteSaveRequest", __LINE__, Text);
        std::fprintf(stderr, "draxim: %s\n", Text.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    if (Group != 0 && GroupOf.at(Id) != Group)
    {
        quint32 const Earlier = GroupOf.at(Id);
        if (Earlier != 0 && Earlier == VARSMEMFAT_HeldStoreGroup())
            std::replace(GroupOf.begin(), GroupOf.end(), Group, Earlier);
        else
        {
            if (Earlier != 0)
                std::replace(GroupOf.begin(), GroupOf.end(), Earlier, Group);
            GroupOf[Id] = Group;
        }
    }
    // Its file in place holds an older value now.
    SetPlaced(Id, false);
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
    AskedTime[Position] = Now();
    SetPlaced(Position, false);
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
    {
        // The first request since the setting was last stored bounds the
        // wait for quiet.
        if (!SavePending.at(Position))
            FirstAsked[Position] = Now();
        LastSaveTime[Position] = Now();
    }
    // A save asked for after an erase replaces it: the write removes the
    // other files, and the erase must not take the new file away.
    ErasePending[Position] = false;
    MarkSavePending(Position);
    // Due now, or once its interval since its last write has passed.
    auto const *Level = dynamic_cast<CLASS_ABSTRACT_VARSMEM_INFO_FILE const *>(Info);
    qint64 const Due = LastSaveTime.at(Position) + (Level != nullptr ? Level->GetSaveInterval() : 0) + 1;
    int const Wait = int(qBound<qint64>(0, Due - Now(), 100));
    if (!SaveTimer->isActive() || SaveTimer->remainingTime() > Wait)
        SaveTimer->start(Wait);
}

// One setting's store within a batch.
struct CLASS_VARS_BANK_FILE::T_STORE
{
    int Position = -1;
    // The setting's requests when its content was taken.
    quint64 Count = 0;
    bool WasFailing = false;
    // Its entry in the batch's files; -1: nothing to write (stored already).
    int Entry = -1;
    bool Written = false;
};

QPair<QByteArray, QByteArray> CLASS_VARS_BANK_FILE::FileFollowed(QPair<QByteArray, QByteArray> const *Waiting,
                                                                 QByteArray const &Folder) const
{
    // The journal's last file of the setting, or the one file its folder
    // holds: what a start has before it reaches the new record.
    if (Waiting != nullptr)
        return *Waiting;
    T_FOLDER const Open(VarHeld->Fd(), Folder.constData());
    QStringList const Names = Open.Fd >= 0 ? JsonNamesNewestFirstIn(Open.Fd) : QStringList();
    QByteArray Content;
    if (Names.size() != 1 || !ReadWholeFileAt(Open.Fd, QFile::encodeName(Names.first()).constData(), Content))
        return {};
    return {QFile::encodeName(Names.first()), Content};
}

void CLASS_VARS_BANK_FILE::TakeBatch(QVector<int> const &Positions, T_BATCH &Batch)
{
    Batch.Began = Now();
    std::vector<T_STORE> &Stores = Batch.Stores;
    Stores.reserve(size_t(Positions.size()));
    std::vector<BankFile::T_COMMIT> &Files = Batch.Files;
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
        QByteArray const Folder = QFile::encodeName(GetVarDirName(Var));
        QByteArray const Data = JsonToBankData(Var->ToJson(), SaveType);
        QByteArray const Name = QFile::encodeName(BankFileName(Data));
        // The same content is stored already (a recalled value saved
        // again): nothing to write.
        auto const Waiting = Unfolded.constFind(Position);
        if (Waiting != Unfolded.constEnd() ? Waiting->second == Data
                                           : SameFileContent(*VarHeld, Folder + "/" + Name, Data))
        {
            if (Waiting == Unfolded.constEnd())
                RemoveOtherFiles(*VarHeld, Folder, QFile::decodeName(Name));
            Store.Written = true;
            Stores.push_back(Store);
            continue;
        }
        Store.Entry = int(Files.size());
        Files.emplace_back(VarHeld.get(), Folder, Name, Data);
        Batch.Bases.push_back(FileFollowed(Waiting != Unfolded.constEnd() ? &*Waiting : nullptr, Folder));
        Stores.push_back(Store);
    }
}

void CLASS_VARS_BANK_FILE::BatchPlaced(T_BATCH const &Batch)
{
    // In place, waiting only for the disk's word, while no newer value is
    // asked for.
    QMutexLocker Locker(&FlagLock);
    for (T_STORE const &Store : Batch.Stores)
        if (Store.Entry >= 0 && RequestCount.at(Store.Position) == Store.Count)
            SetPlaced(Store.Position, true);
}

void CLASS_VARS_BANK_FILE::WriteSettings(QVector<int> const &Positions, VARSMEMFAT_BATCH_FORMING *Forming)
{
    if (Positions.isEmpty())
        return;
    T_BATCH Batch;
    TakeBatch(Positions, Batch);
    // Its values are read: an action may begin.
    if (Forming != nullptr)
        Forming->Release();
    // Every file of the batch in one record of the journal, one write and
    // one sync: the batch is stored as a whole or not at all, whatever its
    // size; its files reach the bank's folders later (Fold).
    int Error = 0;
    if (!Batch.Files.empty())
        RecordsOnDisk = true;
    if (!Batch.Files.empty())
        Error = Journal->Append(BankFile::EncodeChangeRecord(Batch.Files, Batch.Bases, NextRecord()),
                                [this, &Batch] { BatchPlaced(Batch); });
    FinishBatch(Batch, Error, false);
}

void CLASS_VARS_BANK_FILE::FinishBatch(T_BATCH &Batch, int Error, bool InTheirFiles, QString const &Reason)
{
    if (Error != 0)
        LastFailure = Reason.isEmpty() ? QString::fromLocal8Bit(std::strerror(Error)) : Reason;
    std::vector<T_STORE> &Stores = Batch.Stores;
    std::vector<BankFile::T_COMMIT> const &Files = Batch.Files;
    qint64 const Began = Batch.Began;
    for (T_STORE &Store : Stores)
    {
        int const Position = Store.Position;
        {
            QMutexLocker Locker(&FlagLock);
            SetPlaced(Position, false);
        }
        if (Store.Entry >= 0)
        {
            Store.Written = Error == 0;
            BankFile::T_COMMIT const &File = Files[size_t(Store.Entry)];
            // In the journal, for a fold to put in its file; or there
            // already, newer than anything the journal holds of it.
            if (Store.Written && InTheirFiles)
            {
                Unfolded.remove(Position);
                DropKept(Position, true);
            }
            else if (Store.Written)
                Unfolded.insert(Position, {File.Name, File.Data});
            else if (!Store.WasFailing)
            {
                TraceError("WriteAndCommitFile", __LINE__,
                           "Can't store file " + StoreFolderNow() + "/" + QFile::decodeName(File.Folder) + "/" +
                               QFile::decodeName(File.Name) + " in FILE bank " + GetBankName() + ": " + LastFailure);
                TraceError("SaveVarIntoFiles", __LINE__, "Failed to save " + Vars.at(Position)->GetVarName());
            }
        }
        // The interval runs from when the content was taken.
        LastSaveTime[Position] = Began;
        if (!Store.Written)
        {
            // Stays pending, the stored file as it was: a later pass tries again.
            LastSaveTime[Position] = Now();
            WriteFailing[Position] = true;
            VARSMEMFAT_StoreFailed(StoreFolderNow(),
                                   LastFailure.isEmpty() ? QStringLiteral("unknown error") : LastFailure,
                                   !Store.WasFailing);
            continue;
        }
        WriteFailing[Position] = false;
        if (Store.WasFailing)
            VARSMEMFAT_StoreRecovered(StoreFolderNow());
        QMutexLocker Locker(&FlagLock);
        // A request that came in while the file was written keeps the save pending.
        if (RequestCount.at(Position) != Store.Count)
            continue;
        SavePending[Position] = false;
        SetRequested(Position, false);
        SaveScheduled[Position] = false;
        GroupOf[Position] = 0;
        Vars.at(Position)->GetMemInfo()->SetSaveFlag(GetBankName(), false);
    }
}

void CLASS_VARS_BANK_FILE::ResumeNumbers()
{
    if (NumbersKnown)
        return;
    NumbersKnown = true;
    FoldedNoted = ReadFolded();
    LastRecord = FoldedNoted;
    for (QByteArray const &Record : BankFile::T_JOURNAL::Read(*VarHeld, JournalName))
    {
        std::vector<BankFile::T_RECORD_FILE> Files;
        BankFile::T_RECORD_NUMBER Number;
        if (!BankFile::DecodeRecordFiles(Record, Files, &Number) || Number.Log == 0)
            continue;
        if (LastRecord.Log == 0)
            LastRecord = Number;
        else if (Number.Log == LastRecord.Log)
            LastRecord.Number = std::max(LastRecord.Number, Number.Number);
    }
    // A bank folder of no log yet: its own, for its life.
    while (LastRecord.Log == 0)
        LastRecord = {QRandomGenerator::system()->generate64(), 0};
}

BankFile::T_RECORD_NUMBER CLASS_VARS_BANK_FILE::NextRecord()
{
    ResumeNumbers();
    ++LastRecord.Number;
    return LastRecord;
}

BankFile::T_RECORD_NUMBER CLASS_VARS_BANK_FILE::ReadFolded() const
{
    QByteArray Bytes;
    if (!VarHeld->IsOpen() || !BankFile::ReadWholeFileAt(VarHeld->Fd(), FoldedName.constData(), Bytes))
        return {};
    return BankFile::DecodeFolded(Bytes);
}

int CLASS_VARS_BANK_FILE::NoteFolded(bool Synced, BankFile::T_RECORD_NUMBER const &Upto)
{
    if (Upto.Log == FoldedNoted.Log && Upto.Number == FoldedNoted.Number && (!Synced || FoldedDurable))
        return 0;
    int const Error = BankFile::ReplaceFile(*VarHeld, FoldedName, BankFile::EncodeFolded(Upto), Synced);
    if (Error == 0)
    {
        FoldedNoted = Upto;
        FoldedDurable = Synced;
    }
    return Error;
}

void CLASS_VARS_BANK_FILE::DropKept(int Position, bool InItsFile)
{
    if (!FoldKept.at(Position))
        return;
    FoldKept[Position] = false;
    VARSMEMFAT_StoreKept(InItsFile ? StoreFolderNow() : QString(), QString(), -1);
}

std::vector<QByteArray> CLASS_VARS_BANK_FILE::FoldersOf(std::vector<QByteArray> const &Files)
{
    std::vector<QByteArray> Folders;
    for (QByteArray const &File : Files)
    {
        int const Slash = File.lastIndexOf('/');
        QByteArray const Folder = Slash < 0 ? QByteArray(".") : File.left(Slash);
        if (std::find(Folders.begin(), Folders.end(), Folder) == Folders.end())
            Folders.push_back(Folder);
    }
    return Folders;
}

void CLASS_VARS_BANK_FILE::RemoveOlder(std::vector<QByteArray> const &Files)
{
    BankFile::RemoveFiles(*VarHeld, Files);
    OweFolderSyncs(FoldersOf(Files));
}

void CLASS_VARS_BANK_FILE::OweFolderSyncs(std::vector<QByteArray> const &Folders)
{
    for (QByteArray const &Folder : Folders)
        if (std::find(RemovedIn.begin(), RemovedIn.end(), Folder) == RemovedIn.end())
            RemovedIn.push_back(Folder);
}

int CLASS_VARS_BANK_FILE::SyncRemovals()
{
    if (RemovedIn.empty())
        return 0;
    int const Error = BankFile::SyncFolders(*VarHeld, RemovedIn);
    if (Error == 0)
        RemovedIn.clear();
    return Error;
}

bool CLASS_VARS_BANK_FILE::Fold(bool Synced)
{
    // The files the journal holds, each into its folder (made with it), as
    // one batch; then the note that the journal's records are in them, and
    // the journal emptied. A start replays only the records after the note,
    // whatever the files' times: a copy's times are not an order.
    AwaitFold();
    ResumeNumbers();
    if (Unfolded.isEmpty())
    {
        if (Journal->Size() > 0 || (Synced && RecordsOnDisk && !FoldedDurable))
        {
            int Error = SyncRemovals();
            if (Error == 0)
                Error = NoteFolded(Synced, LastRecord);
            if (Error != 0)
            {
                FoldFailure = QString::fromLocal8Bit(std::strerror(Error));
                return false;
            }
            Journal->Clear();
        }
        return true;
    }
    std::unique_ptr<T_FOLD> const Work = TakeFold();
    WriteFold(*Work, *VarHeld, StoreFolder, 0);
    return ApplyFold(*Work, Synced);
}

std::unique_ptr<CLASS_VARS_BANK_FILE::T_FOLD> CLASS_VARS_BANK_FILE::TakeFold()
{
    ResumeNumbers();
    auto Work = std::make_unique<T_FOLD>();
    for (auto It = Unfolded.cbegin(); It != Unfolded.cend(); ++It)
    {
        Work->Batch.emplace_back(VarHeld.get(), QFile::encodeName(GetVarDirName(Vars.at(It.key()))), It->first,
                                 It->second);
        Work->Batch.back().MakeFolder = true;
        Work->Positions.push_back(It.key());
    }
    Work->Upto = LastRecord;
    Work->Began = LastFold = Now();
    return Work;
}

void CLASS_VARS_BANK_FILE::BeginFold()
{
    // The journal's files as they stand, written beside the batches that go
    // on: a fold of large files (a start-up mode's layers) keeps no setting
    // out of the journal for its length.
    std::unique_ptr<T_FOLD> Work = TakeFold();
    T_FOLD *Running = Work.get();
    BankFile::T_HELD const *Held = VarHeld.get();
    QString const Folder = StoreFolder;
    Running->Thread = std::thread([Running, Held, Folder] {
        WriteFold(*Running, *Held, Folder, FoldBesideWidth);
        Running->Done.store(true);
    });
    FoldUnderWay = std::move(Work);
}

void CLASS_VARS_BANK_FILE::AwaitFold()
{
    if (!FoldUnderWay)
        return;
    FoldUnderWay->Hurry.store(true);
    FoldUnderWay->Thread.join();
    std::unique_ptr<T_FOLD> const Work = std::move(FoldUnderWay);
    ApplyFold(*Work, false);
}

void CLASS_VARS_BANK_FILE::WriteFold(T_FOLD &Work, BankFile::T_HELD const &Held, QString const &StoreFolder, int Width)
{
    // Said by a stop that waits for it.
    VARSMEMFAT_NoteFiling(StoreFolder, int(Work.Batch.size()));
    if (Width <= 0)
        BankFile::CommitFiles(Work.Batch);
    // Width files at a time, until it is waited for: then the rest at once.
    for (size_t From = 0; Width > 0 && From < Work.Batch.size();)
    {
        bool const Hurry = Work.Hurry.load();
        size_t const To = Hurry ? Work.Batch.size() : std::min(Work.Batch.size(), From + size_t(Width));
        std::vector<BankFile::T_COMMIT> Piece(Work.Batch.begin() + long(From), Work.Batch.begin() + long(To));
        BankFile::CommitFiles(Piece, Hurry ? 0 : Width);
        std::move(Piece.begin(), Piece.end(), Work.Batch.begin() + long(From));
        From = To;
    }
    VARSMEMFAT_NoteFiling(StoreFolder, -int(Work.Batch.size()));
    std::vector<QByteArray> Older;
    for (BankFile::T_COMMIT const &File : Work.Batch)
    {
        if (!File.Stored)
            continue;
        T_FOLDER const Open(Held.Fd(), File.Folder.constData());
        for (QString const &Name : BankFolder_ListEntries(Open.Fd, false))
            if (QFile::encodeName(Name) != File.Name)
                Older.push_back(File.Folder + "/" + QFile::encodeName(Name));
    }
    BankFile::RemoveFiles(Held, Older);
    // Synced here, off the bank's thread; owed to the note when they fail.
    std::vector<QByteArray> Folders = FoldersOf(Older);
    if (!Folders.empty() && BankFile::SyncFolders(Held, Folders) != 0)
        Work.Owed = std::move(Folders);
}

bool CLASS_VARS_BANK_FILE::ApplyFold(T_FOLD &Work, bool Synced)
{
    QString Failure;
    // Whether the journal is still there, asked once, at the first file the
    // fold could not store.
    int LogHeld = -1;
    for (size_t I = 0; I < Work.Batch.size(); ++I)
    {
        int const Position = Work.Positions[I];
        auto const Latest = Unfolded.constFind(Position);
        // A newer record of it came while the fold wrote: that one waits.
        if (Latest == Unfolded.constEnd() || Latest->first != Work.Batch[I].Name)
            continue;
        if (!Work.Batch[I].Stored)
        {
            // Stored all the same, its record synced: the next start copies
            // it into its file. The disk's failure is said, the fold tried
            // again.
            Failure = Work.Batch[I].Reason;
            if (LogHeld < 0)
                LogHeld = Journal->StillHeld() ? 1 : 0;
            if (LogHeld == 0)
            {
                // Its record went with the folder (removed while running):
                // not stored, said as a store that failed and tried again.
                Unfolded.remove(Position);
                MarkSavePending(Position);
                if (!WriteFailing.at(Position))
                {
                    WriteFailing[Position] = true;
                    VARSMEMFAT_StoreFailed(StoreFolderNow(), Failure, true);
                }
                DropKept(Position, false);
                continue;
            }
            if (!FoldKept.at(Position))
            {
                FoldKept[Position] = true;
                VARSMEMFAT_StoreKept(StoreFolderNow(), Failure, 1);
            }
            continue;
        }
        Unfolded.remove(Position);
        DropKept(Position, true);
    }
    OweFolderSyncs(Work.Owed);
    if (!Failure.isEmpty())
    {
        // Kept in the journal, tried again a second later.
        FoldFailing = true;
        FoldFailure = Failure;
        return false;
    }
    // The older files' removals last a power cut before the note says the
    // journal is in the files: a folder never keeps two files of a setting
    // that no record tells apart (a copy's times do not).
    int Error = SyncRemovals();
    if (Error == 0)
        Error = NoteFolded(Synced, Work.Upto);
    if (Error != 0)
    {
        FoldFailing = true;
        FoldFailure = QString::fromLocal8Bit(std::strerror(Error));
        return false;
    }
    FoldFailing = false;
    FoldFailure.clear();
    // What came since waits for the next fold, within its bound.
    UnfoldedSince = Unfolded.isEmpty() ? -1 : Work.Began;
    if (Unfolded.isEmpty() && LastRecord.Log == Work.Upto.Log && LastRecord.Number == Work.Upto.Number)
        Journal->Clear();
    return true;
}

void CLASS_VARS_BANK_FILE::ReplayJournal()
{
    // A run that ended before its journal was folded: its records after the
    // fold's note, in order, into the bank's files before anything reads
    // them. A record cut short (the end of a killed run) is left out: its
    // settings were never said stored. One damaged with whole records after
    // it is said, and the journal kept beside the bank for a person to look
    // at.
    // A run killed between the note's write and its rename left its
    // temporary, never read (a fold of this run renames its own before it
    // lets go of the bank).
    BankFile::RemoveTemporariesOf(*VarHeld, FoldedName);
    qint64 Valid = 0;
    bool WholeAfter = false;
    QList<QByteArray> After;
    QList<QByteArray> const Records = BankFile::T_JOURNAL::Read(*VarHeld, JournalName, &Valid, &WholeAfter, &After);
    struct stat Written;
    if (::fstatat(VarHeld->Fd(), JournalName.constData(), &Written, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    // The numbers go on from the journal's.
    ResumeNumbers();
    RecordsOnDisk = true;
    bool Keep = false;
    if (WholeAfter)
    {
        QByteArray const Damaged = JournalName + ".damaged";
        TraceError("ReplayJournal", __LINE__,
                   "The journal " + QFile::decodeName(VarHeld->Inside(JournalName)) + " of FILE bank " + GetBankName() +
                       " is damaged at byte " + QString::number(Valid) +
                       ": the records after it are left out (kept as " + QFile::decodeName(VarHeld->Inside(Damaged)) +
                       ")");
        Keep = ::renameat(VarHeld->Fd(), JournalName.constData(), VarHeld->Fd(), Damaged.constData()) == 0;
        SayDamaged(Valid, After, Keep);
    }
    // A record of the log the fold's note names, at or before its number,
    // is in the bank's files already (a run cut between its fold and the
    // journal's emptying), and what was written over it since (a factory
    // reset's values, an erase) stays. Any other record is replayed: one of
    // another log, or one written before records were numbered.
    BankFile::T_RECORD_NUMBER const Folded = ReadFolded();
    QHash<QByteArray, std::vector<BankFile::T_RECORD_FILE>> Chains;
    for (QByteArray const &Record : Records)
    {
        std::vector<BankFile::T_RECORD_FILE> InRecord;
        BankFile::T_RECORD_NUMBER Number;
        if (!BankFile::DecodeRecordFiles(Record, InRecord, &Number))
            continue;
        if (Number.Log != 0 && Number.Log == Folded.Log && Number.Number <= Folded.Number)
            continue;
        for (BankFile::T_RECORD_FILE &File : InRecord)
            Chains[File.Folder].push_back(std::move(File));
    }
    QString Failure;
    QHash<QByteArray, QPair<QByteArray, QByteArray>> Files;
    for (auto It = Chains.cbegin(); It != Chains.cend(); ++It)
        if (!ChainEnd(It.key(), It.value(), Files[It.key()]))
        {
            Files.remove(It.key());
            Failure = "the file a record of " + QFile::decodeName(It.key()) + " follows is not there";
        }
    std::vector<BankFile::T_COMMIT> Batch;
    // The record's files found in place (a killed run may have given them
    // their names unsynced), and what else their folders hold: older values.
    std::vector<QByteArray> ReliedOn;
    std::vector<QByteArray> OlderBeside;
    for (auto It = Files.cbegin(); It != Files.cend(); ++It)
    {
        // Only what a load reads counts: a temporary file (a fold cut
        // before its rename) is no stored value.
        T_FOLDER const Open(VarHeld->Fd(), It.key().constData());
        QStringList const Names = Open.Fd >= 0 ? BankFile::JsonNamesNewestFirstIn(Open.Fd) : QStringList();
        if (!Names.contains(QFile::decodeName(It->first)))
        {
            Batch.emplace_back(VarHeld.get(), It.key(), It->first, It->second);
            Batch.back().MakeFolder = true;
            continue;
        }
        ReliedOn.push_back(It.key() + "/" + It->first);
        for (QString const &Name : BankFolder_ListEntries(Open.Fd, false))
            if (QFile::encodeName(Name) != It->first)
                OlderBeside.push_back(It.key() + "/" + QFile::encodeName(Name));
    }
    BankFile::CommitFiles(Batch);
    std::vector<QByteArray> Older;
    for (BankFile::T_COMMIT const &File : Batch)
    {
        if (!File.Stored)
        {
            Failure = File.Reason;
            continue;
        }
        T_FOLDER const Open(VarHeld->Fd(), File.Folder.constData());
        for (QString const &Name : BankFolder_ListEntries(Open.Fd, false))
            if (QFile::encodeName(Name) != File.Name)
                Older.push_back(File.Folder + "/" + QFile::encodeName(Name));
    }
    RemoveOlder(Older);
    // Those found in place, their folders and the folders' names, synced
    // before the journal goes, and before the older files beside them.
    if (Failure.isEmpty() && !ReliedOn.empty())
    {
        int Error = BankFile::SyncFilesAndFolders(*VarHeld, ReliedOn);
        if (Error == 0 && !BankFile::GroupSyncs(*VarHeld))
            Error = BankFile::SyncFolder(*VarHeld, ".");
        if (Error != 0)
            Failure = QString::fromLocal8Bit(std::strerror(Error));
    }
    if (Failure.isEmpty())
        RemoveOlder(OlderBeside);
    // Every record is in the files (the older ones' removals synced): noted
    // before the journal goes, so that the numbers of this folder's log
    // never go back.
    if (Failure.isEmpty())
    {
        int Error = SyncRemovals();
        if (Error == 0)
            Error = NoteFolded(false, LastRecord);
        if (Error != 0)
            Failure = QString::fromLocal8Bit(std::strerror(Error));
    }
    if (!Failure.isEmpty())
    {
        TraceError("Fold", __LINE__,
                   "Can't store the journal's files in " + StoreFolderNow() + " of FILE bank " + GetBankName() + ": " +
                       Failure + " (kept in " + QFile::decodeName(VarHeld->Inside(JournalName)) + ")");
        return;
    }
    if (!Keep)
        Journal->Remove();
}

void CLASS_VARS_BANK_FILE::SayDamaged(qint64 At, QList<QByteArray> const &After, bool Kept)
{
    // What is left out, by the settings its whole records hold (a few
    // named), where a person looks.
    QStringList Names;
    for (QByteArray const &Record : After)
    {
        std::vector<BankFile::T_RECORD_FILE> Files;
        if (BankFile::DecodeRecordFiles(Record, Files))
            for (BankFile::T_RECORD_FILE const &File : Files)
            {
                QString const Name = QFile::decodeName(File.Folder).section(QStringLiteral("__"), 0, 0);
                if (!Names.contains(Name))
                    Names.append(Name);
            }
    }
    int const Shown = 8;
    QString Settings = Names.mid(0, Shown).join(QStringLiteral(", "));
    if (Names.size() > Shown)
        Settings += QStringLiteral(" and %1 more").arg(Names.size() - Shown);
    QString const Path = StoreFolderNow() + "/" + QFile::decodeName(JournalName);
    QString Text = QStringLiteral("the store's log %1 is damaged at byte %2: %3 later %4 left out")
                       .arg(Path)
                       .arg(At)
                       .arg(After.size())
                       .arg(After.size() == 1 ? QStringLiteral("record is") : QStringLiteral("records are"));
    if (!Settings.isEmpty())
        Text += QStringLiteral(" (they hold %1)").arg(Settings);
    Text += Kept ? QStringLiteral("; kept as %1.damaged until a stop that stores every setting").arg(Path)
                 : QStringLiteral("; it could not be put aside");
    std::fprintf(stderr, "draxim: %s\n", Text.toLocal8Bit().constData());
    std::fflush(stderr);
    DamagedAside = Kept;
}

bool CLASS_VARS_BANK_FILE::ChainEnd(QByteArray const &Folder, std::vector<BankFile::T_RECORD_FILE> const &Chain,
                                    QPair<QByteArray, QByteArray> &End) const
{
    // A folder's files in the journal, in order, each whole or a change of
    // the one before it. They are put together from the last one the folder
    // holds already (a fold or a replay cut short wrote it), or from the
    // first, over the file it follows: so a record replayed twice gives the
    // same file. A file held whole needs none before it: what precedes it
    // (over a file an erase removed since) is not wanted.
    T_FOLDER const Open(VarHeld->Fd(), Folder.constData());
    QStringList const Names = Open.Fd >= 0 ? JsonNamesNewestFirstIn(Open.Fd) : QStringList();
    auto const Held = [&](QByteArray const &Name, QByteArray &Content) {
        return Names.contains(QFile::decodeName(Name)) && ReadWholeFileAt(Open.Fd, Name.constData(), Content);
    };
    size_t From = 0;
    bool Begun = false;
    QByteArray Content;
    for (size_t I = Chain.size(); I-- > 0 && !Begun;)
    {
        QByteArray There;
        if (Held(Chain[I].Name, There) && BankFile::RecordFileSum(There) == Chain[I].Sum)
        {
            From = I + 1;
            Content = There;
            Begun = true;
        }
        else if (!Chain[I].Change)
        {
            From = I;
            Begun = true;
        }
    }
    if (!Begun && !Held(Chain.front().BaseName, Content))
        return false;
    for (size_t I = From; I < Chain.size(); ++I)
        if (!BankFile::RecordFileContent(Chain[I], Content, Content))
            return false;
    End = {Chain.back().Name, Content};
    return true;
}

bool CLASS_VARS_BANK_FILE::IsHeld(int Position, quint32 Held) const
{
    if (Held == 0)
        return false;
    QMutexLocker Locker(&FlagLock);
    return GroupOf.at(Position) == Held;
}

QVector<int> CLASS_VARS_BANK_FILE::DueSettings(qint64 Now, bool &WorkLeft, bool GroupsClosed)
{
    QVector<int> Due;
    qint64 Next = -1;
    quint32 const Held = VARSMEMFAT_HeldStoreGroup();
    for (int i = 0; i < Vars.size(); ++i)
    {
        if (!SavePending.at(i) || IsHeld(i, Held))
            continue;
        WorkLeft = true;
        auto const *Info = dynamic_cast<CLASS_ABSTRACT_VARSMEM_INFO_FILE const *>(Vars.at(i)->GetMemInfo());
        qint64 const Interval = std::max<qint64>(Info != nullptr ? Info->GetSaveInterval() : 0,
                                                 WriteFailing.at(i) ? RetryAfterFailureMs : 0);
        qint64 When = LastSaveTime.at(i) + Interval + 1;
        // A setting that waits for quiet is stored a second after it was
        // first asked for at the latest: a crash never loses an acknowledged
        // value older than that, however long its changes go on.
        if (Info != nullptr && Info->GetWaitIdleBeforeSave() && !WriteFailing.at(i))
            When = std::min(When, FirstAsked.at(i) + LongestQuietWaitMs);
        if (When <= Now)
            Due.append(i);
        else if (Next < 0 || When < Next)
            Next = When;
    }
    NextDue = Next;
    if (Due.isEmpty())
        return Due;
    // An action under way (a preset saved, a recall, a reset, an import)
    // is stored once it is done, all of it in one batch: no batch is formed
    // meanwhile.
    if (!GroupsClosed)
    {
        NextDue = Now + GroupWaitMs;
        return QVector<int>();
    }
    // The settings of an action one of them belongs to go with it, whatever
    // their own delays, as do those asked for by the requesters and not
    // queued here yet.
    QSet<quint32> Groups;
    QSet<int> Taken;
    QMutexLocker Locker(&FlagLock);
    for (int const Position : qAsConst(Due))
    {
        Taken.insert(Position);
        if (GroupOf.at(Position) != 0)
            Groups.insert(GroupOf.at(Position));
    }
    if (!Groups.isEmpty())
        for (int i = 0; i < Vars.size(); ++i)
            if (GroupOf.at(i) != 0 && Groups.contains(GroupOf.at(i)) && !Taken.contains(i) &&
                (SavePending.at(i) || Requested.at(i)))
                Due.append(i);
    return Due;
}

void CLASS_VARS_BANK_FILE::SaveVarBackgroundProcess()
{
    QMutexLocker Locker(&Lock);
    if (!GetBankValidity())
        return;
    bool WorkLeft = false;
    {
        // The settings due go as one batch: one sync for all of them. No
        // action begins while they are chosen and read.
        VARSMEMFAT_BATCH_FORMING Forming;
        WriteSettings(DueSettings(Now(), WorkLeft, Forming.IsTaken()), &Forming);
    }
    for (int i = 0; i < Vars.size(); ++i)
        if (ErasePending.at(i))
        {
            EraseVarFiles(Vars.at(i), static_cast<unsigned int>(i));
            ErasePending[i] = false;
        }
    // The descriptions, then what was put out of the way, wait for every
    // setting asked for (in any bank) to be stored: what the device
    // acknowledged goes ahead of them. Where each file costs its own syncs
    // they go a step at a time, the next one as soon as the thread has
    // nothing else to do.
    bool Idle = VARSMEMFAT_WaitingCount() == 0 && !IsFlushAsked();
    // The journal into the bank's files, beside the batches: when nothing
    // waits, and within FoldWithinMs of a record however many come. A
    // journal grown long is folded here and emptied.
    if (FoldUnderWay && FoldUnderWay->Done.load())
        AwaitFold();
    if (Unfolded.isEmpty())
        UnfoldedSince = -1;
    else if (UnfoldedSince < 0)
        UnfoldedSince = Now();
    if (!Unfolded.isEmpty() && Journal->Size() >= FoldAtBytes)
        Fold();
    else if (!Unfolded.isEmpty() && !FoldUnderWay &&
             (Idle || Now() - UnfoldedSince >= FoldWithinMs ||
              (FoldFailing && Now() - LastFold >= RetryAfterFailureMs)))
        BeginFold();
    if (!Unfolded.isEmpty() || FoldUnderWay)
        WorkLeft = true;
    if (Idle && DescriptionsPending)
    {
        Locker.unlock();
        bool const More = WriteDescriptions(false);
        Locker.relock();
        DescriptionsPending = More;
        // A set in place: what it replaced goes next, not at the next start.
        if (!More)
            LeftoversPending = true;
        if (More)
        {
            QMetaObject::invokeMethod(this, &CLASS_VARS_BANK_FILE::SaveVarBackgroundProcess, Qt::QueuedConnection);
            return;
        }
    }
    if (Idle && !DescriptionsPending && LeftoversPending)
    {
        LeftoversPending = RemoveLeftovers();
        if (LeftoversPending)
        {
            QMetaObject::invokeMethod(this, &CLASS_VARS_BANK_FILE::SaveVarBackgroundProcess, Qt::QueuedConnection);
            return;
        }
    }
    if (WorkLeft || DescriptionsPending || LeftoversPending)
    {
        // The next setting due, or a look again soon.
        qint64 const Time = Now();
        SaveTimer->start(int(WorkLeft && NextDue >= 0 ? qBound<qint64>(0, NextDue - Time, 100) : 100));
        return;
    }
    if (SavedSinceReport)
    {
        SavedSinceReport = false;
        emit SaveVarIsDone(GetBankName(), true);
    }
}

bool CLASS_VARS_BANK_FILE::WriteDescriptions(bool All)
{
    std::shared_ptr<BankFile::T_DESCRIPTION_SET> const Set = DescriptionSet;
    if (!Set || !GetBankValidity() || !DimFolderUsable || !BankFile::DescriptionsAsked(*Set))
        return false;
    return BankFile::StepDescriptions(*Set, All, GetBankName());
}

bool CLASS_VARS_BANK_FILE::RemoveLeftovers()
{
    if (VarParent && BankFile::RemoveLeftoversStep(*VarParent, VarLeaf))
        return true;
    return DimParent && BankFile::RemoveLeftoversStep(*DimParent, DimLeaf);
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
    quint32 const Held = VARSMEMFAT_HeldStoreGroup();
    for (int i = 0; i < Vars.size(); ++i)
    {
        bool Asked;
        {
            QMutexLocker FlagLocker(&FlagLock);
            Asked = Requested.at(i);
        }
        // The settings of a held action wait for its own commit.
        if ((SavePending.at(i) || Asked) && !IsHeld(i, Held))
        {
            SavePending[i] = true;
            Wanted.append(i);
        }
    }
    // Every setting asked for, as one batch, then all of the journal into
    // the bank's files (what a fold cannot store stays in the journal, for
    // the next start); the erases after them.
    {
        // An action open on another thread is not waited for at a stop.
        VARSMEMFAT_BATCH_FORMING Forming;
        WriteSettings(Wanted, &Forming);
    }
    if (Fold())
    {
        Journal->Remove();
        // Said at the start; every setting is in its file now.
        if (DamagedAside && !std::any_of(WriteFailing.cbegin(), WriteFailing.cend(), [](bool F) { return F; }) &&
            BankFile::RemoveFile(*VarHeld, JournalName + ".damaged") == 0)
            DamagedAside = false;
    }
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
    // stand in for those not written, and a start resumes what was staged),
    // so that a stop on a slow disk costs a few syncs, not a few for each of
    // them.
    if (DescriptionsPending)
    {
        if (DimParent && BankFile::GroupSyncs(*DimParent))
        {
            Locker.unlock();
            WriteDescriptions(true);
            Locker.relock();
        }
        DescriptionsPending = false;
    }
    if (SavedSinceReport)
    {
        SavedSinceReport = false;
        emit SaveVarIsDone(GetBankName(), true);
    }
}

bool CLASS_VARS_BANK_FILE::ValidateVarDirectory(CLASS_VARS const *Var)
{
    // Only the variable's own folder is made, in the bank's folder as it is
    // held: a bank folder that went (the session folder removed) is not made
    // again.
    int const Error = BankFile::MakeFolder(*VarHeld, QFile::encodeName(GetVarDirName(Var)));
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
        SetPlaced(Position, false);
        SetRequested(Position, false);
        SaveScheduled[Position] = false;
        Var->GetMemInfo()->SetSaveFlag(GetBankName(), false);
    }
    if (!SaveTimer->isActive())
        SaveTimer->start(100);
}

void CLASS_VARS_BANK_FILE::EraseVarFiles(CLASS_VARS *Var, unsigned int Position)
{
    // The journal first: a start must not bring the erased file back.
    Unfolded.remove(int(Position));
    DropKept(int(Position), false);
    if (Journal->Size() > 0)
        Fold();
    // A folder that is not there holds nothing to erase: it is not made (a
    // start that stops keeping some settings would make one for each).
    RemoveOtherFiles(*VarHeld, QFile::encodeName(GetVarDirName(Var)), QString());
}

bool CLASS_VARS_BANK_FILE::CommitReset(QList<CLASS_VARS_BANK_FILE *> const &Erased,
                                       QList<CLASS_VARS_BANK_FILE *> const &Kept, quint32 Group)
{
    // One intent for all of it, in the banks' common folder: the erased
    // banks and their descriptions put away, the kept banks' values of the
    // reset (its held group) in their files.
    QList<CLASS_VARS_BANK_FILE *> const All = Erased + Kept;
    if (All.isEmpty())
        return true;
    BankFile::T_HELD const &Parent = *All.first()->VarParent;
    QString const Where = Parent.PathNow();
    BankFile::T_RESET_INTENT Intent;
    for (CLASS_VARS_BANK_FILE *Bank : Erased)
    {
        QMutexLocker Locker(&Bank->Lock);
        if (Bank->VarFolderUsable && Bank->VarParent->PathNow() == Where)
            BankFile::PlanPutAway(Parent, Bank->VarLeaf, false, Intent);
        if (Bank->DimFolderUsable && Bank->DimParent->PathNow() == Where)
            BankFile::PlanPutAway(Parent, Bank->DimLeaf, true, Intent);
    }
    std::vector<T_BATCH> Batches(size_t(Kept.size()));
    // A kept bank whose journal is not in its files holds the whole reset.
    QString Held;
    for (int I = 0; I < Kept.size(); ++I)
    {
        CLASS_VARS_BANK_FILE *Bank = Kept.at(I);
        QMutexLocker Locker(&Bank->Lock);
        if (!Bank->VarFolderUsable || !Bank->GetBankValidity() || Bank->VarParent->PathNow() != Where)
            continue;
        // Its journal into its files first, and that noted and synced: the
        // reset's values go straight into those files, and a start replays
        // the records the note does not cover over them.
        if (Held.isEmpty() && !Bank->Fold(true))
            Held = "the journal of FILE bank " + Bank->GetBankName() + " could not be stored in its files first (" +
                   (Bank->FoldFailure.isEmpty() ? QStringLiteral("unknown error") : Bank->FoldFailure) + ")";
        QVector<int> Positions;
        {
            QMutexLocker FlagLocker(&Bank->FlagLock);
            for (int i = 0; i < Bank->Vars.size(); ++i)
                if (Bank->GroupOf.at(i) == Group && (Bank->SavePending.at(i) || Bank->Requested.at(i)))
                    Positions.append(i);
        }
        Bank->TakeBatch(Positions, Batches[size_t(I)]);
        for (BankFile::T_COMMIT const &File : Batches[size_t(I)].Files)
            Intent.Files.push_back({Bank->VarLeaf, File.Folder, File.Name, File.Data});
    }
    int Error = EIO;
    if (!Held.isEmpty())
    {
        BankFile::HoldResetIntent();
        TraceError("CommitReset", __LINE__,
                   "Can't store the factory reset in " + Where + ": " + Held +
                       "; nothing of the reset is stored, the settings stay as they were");
    }
    else
        Error = BankFile::WriteResetIntent(Parent, Intent, [&] {
            for (int I = 0; I < Kept.size(); ++I)
                Kept.at(I)->BatchPlaced(Batches[size_t(I)]);
        });
    if (Error == 0)
    {
        if (int const Failed = BankFile::ApplyResetIntent(Parent, Intent); Failed != 0)
            TraceError("CommitReset", __LINE__,
                       "Can't finish the factory reset in " + Where + ": " +
                           QString::fromLocal8Bit(std::strerror(Failed)) + " (the next start finishes it)");
    }
    else if (Held.isEmpty())
        TraceError("CommitReset", __LINE__,
                   "Can't store the factory reset in " + Where + ": " + QString::fromLocal8Bit(std::strerror(Error)));
    // Stored as a start finds them once the intent is synced.
    for (int I = 0; I < Kept.size(); ++I)
    {
        CLASS_VARS_BANK_FILE *Bank = Kept.at(I);
        QMutexLocker Locker(&Bank->Lock);
        Bank->FinishBatch(Batches[size_t(I)], Error, true,
                          Held.isEmpty() ? QString() : "the factory reset is held: " + Held);
    }
    for (CLASS_VARS_BANK_FILE *Bank : Erased)
        if (Error == 0)
            Bank->PutAway = true;
    return Error == 0;
}

int CLASS_VARS_BANK_FILE::PutSettingsAway()
{
    QMutexLocker Locker(&Lock);
    return RenameSettingsAway();
}

int CLASS_VARS_BANK_FILE::RenameSettingsAway()
{
    AwaitFold();
    if (!VarFolderUsable || PutAway.load())
        return 0;
    int const Error = BankFile::RenameAway(*VarParent, VarLeaf, VarLeaf);
    if (Error == 0)
        PutAway = true;
    return Error;
}

bool CLASS_VARS_BANK_FILE::EraseAll()
{
    QMutexLocker Locker(&Lock);
    if (!VarFolderUsable)
    {
        emit EraseAllIsDone(GetBankName(), true);
        return false;
    }
    // Renamed out of the way at once, its journal with it: a start finds
    // the bank whole or gone.
    AwaitFold();
    Journal->Close();
    Unfolded.clear();
    RemovedIn.clear();
    for (int i = 0; i < FoldKept.size(); ++i)
        DropKept(i, false);
    NumbersKnown = false;
    FoldedDurable = false;
    RecordsOnDisk = false;
    FoldedNoted = {};
    // Once renamed (here, or by PutSettingsAway), a start finds no setting of
    // the bank; the rename's sync follows.
    int Error = RenameSettingsAway();
    if (Error == 0)
        Error = BankFile::SyncFolder(*VarParent, ".");
    if (Error != 0)
        TraceError("EraseAll", __LINE__,
                   "Can't erase bank " + GetBankName() + " in " + StoreFolderNow() + ": " +
                       QString::fromLocal8Bit(std::strerror(Error)));
    {
        QMutexLocker FlagLocker(&FlagLock);
        for (int i = 0; i < Vars.size(); ++i)
        {
            Vars.at(i)->GetMemInfo()->Unregister(GetBankName());
            FolderReady[i] = false;
            SavePending[i] = false;
            ErasePending[i] = false;
            SetPlaced(i, false);
            SetRequested(i, false);
            SaveScheduled[i] = false;
            if (WriteFailing.at(i))
                VARSMEMFAT_StoreDropped();
            WriteFailing[i] = false;
        }
    }
    DescriptionsPending = false;
    if (DimFolderUsable)
    {
        if (DescriptionSet)
        {
            QMutexLocker SetLocker(&DescriptionSet->Lock);
            DescriptionSet->Gone = true;
        }
        if (int const DimError = BankFile::EraseDescriptions(*DimParent, DimLeaf); DimError != 0)
        {
            TraceError("EraseAll", __LINE__,
                       "Can't erase the descriptions in " + DimParent->PathNow() + "/" + QFile::decodeName(DimLeaf) +
                           ": " + QString::fromLocal8Bit(std::strerror(DimError)));
            Error = DimError;
        }
        SetBankValidity(false);
        emit EraseAllIsDone(GetBankName(), Error == 0);
        return Error == 0;
    }
    emit EraseAllIsDone(GetBankName(), Error == 0);
    return false;
}
