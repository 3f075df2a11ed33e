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
    ClearStored();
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
    Requested[Id] = true;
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
    Requested[Position] = true;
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

void CLASS_VARS_BANK_FILE::WriteOne(int Position)
{
    CLASS_VARS *Var = Vars.at(Position);
    quint64 Count;
    {
        QMutexLocker Locker(&FlagLock);
        Count = RequestCount.at(Position);
    }
    CLASS_ABSTRACT_VARSMEM_INFO *Info = Var->GetMemInfo();
    int const Identifier = Info->GetIdentifier(GetBankName());
    bool const WasFailing = WriteFailing.at(Position);
    bool const Written = Identifier >= 0 && SaveVarIntoFiles(Var, static_cast<unsigned int>(Identifier));
    LastSaveTime[Position] = BankClock.elapsed();
    if (!Written)
    {
        // Stays pending, the stored file as it was: a later pass tries again.
        WriteFailing[Position] = true;
        VARSMEMFAT_StoreFailed(StoreFolder, LastFailure.isEmpty() ? QStringLiteral("unknown error") : LastFailure,
                               !WasFailing);
        return;
    }
    WriteFailing[Position] = false;
    if (WasFailing)
        VARSMEMFAT_StoreRecovered();
    QMutexLocker Locker(&FlagLock);
    // A request that came in while the file was written keeps the save pending.
    if (RequestCount.at(Position) != Count)
        return;
    SavePending[Position] = false;
    Requested[Position] = false;
    SaveScheduled[Position] = false;
    Info->SetSaveFlag(GetBankName(), false);
}

void CLASS_VARS_BANK_FILE::SaveVarBackgroundProcess()
{
    QMutexLocker Locker(&Lock);
    if (!GetBankValidity())
        return;
    qint64 const Now = BankClock.elapsed();
    bool WorkLeft = false;
    for (int i = 0; i < Vars.size(); ++i)
    {
        if (SavePending.at(i))
        {
            WorkLeft = true;
            auto const *Info = dynamic_cast<CLASS_ABSTRACT_VARSMEM_INFO_FILE const *>(Vars.at(i)->GetMemInfo());
            qint64 const Interval = std::max<qint64>(Info != nullptr ? Info->GetSaveInterval() : 0,
                                                     WriteFailing.at(i) ? RetryAfterFailureMs : 0);
            if (LastSaveTime.at(i) + Interval < Now)
                WriteOne(i);
        }
        if (ErasePending.at(i))
        {
            EraseVarFiles(Vars.at(i), static_cast<unsigned int>(i));
            ErasePending[i] = false;
        }
    }
    if (WorkLeft)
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

void CLASS_VARS_BANK_FILE::SavePendingDescriptions()
{
    QList<CLASS_VARS_ENUM const *> Enums;
    QList<CLASS_VARS_DIM const *> Dims;
    QList<CLASS_VARS_INDEX const *> Indexes;
    {
        QMutexLocker Locker(&Lock);
        if (!DescriptionsPending)
            return;
        DescriptionsPending = false;
        Enums.swap(PendingEnums);
        Dims.swap(PendingDims);
        Indexes.swap(PendingIndexes);
        if (!GetBankValidity())
            return;
    }
    // The three kinds always have their folder, so that a bank without
    // enumerations still has its descriptions read back.
    if (DimFolderUsable)
        for (char const *Kind : {"ENUM", "DIM", "INDEX"})
            QDir().mkpath(DimFolder.absolutePath() + "/" + Kind);
    SaveAllEnum(Enums);
    SaveAllDim(Dims);
    SaveAllIndex(Indexes);
}

void CLASS_VARS_BANK_FILE::FlushPendingSaves()
{
    SavePendingDescriptions();
    QMutexLocker Locker(&Lock);
    if (SaveTimer->thread() == QThread::currentThread())
        SaveTimer->stop();
    if (!VarFolderUsable || !GetBankValidity())
        return;
    for (int i = 0; i < Vars.size(); ++i)
    {
        bool Wanted;
        {
            QMutexLocker FlagLocker(&FlagLock);
            Wanted = Requested.at(i);
        }
        if (SavePending.at(i) || Wanted)
        {
            SavePending[i] = true;
            WriteOne(i);
        }
        if (ErasePending.at(i))
        {
            EraseVarFiles(Vars.at(i), static_cast<unsigned int>(i));
            ErasePending[i] = false;
        }
    }
    {
        // The timer may be stopped now: what is still pending (a failed
        // write) is signalled again by the next request.
        QMutexLocker FlagLocker(&FlagLock);
        SaveScheduled.fill(false);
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

bool CLASS_VARS_BANK_FILE::SaveVarIntoFiles(CLASS_VARS *Var, unsigned int Identifier)
{
    QString const FolderPath = VarFolder.absolutePath() + "/" + GetVarDirName(Var);
    if (static_cast<int>(Identifier) >= FolderReady.size())
        return false;
    if (!FolderReady.at(Identifier))
    {
        QDir Folder(FolderPath);
        FolderReady[Identifier] = ValidateVarDirectory(Var, &Folder);
        if (!FolderReady.at(Identifier))
            return false;
    }
    QByteArray const Data = JsonToBankData(Var->ToJson(), SaveType);
    QString FileName = BankFileName(Data);
    // The same content is already on disk under its name (a recalled value
    // saved again): nothing to write.
    QFile Existing(FolderPath + "/" + FileName);
    if (Existing.size() == Data.size() && Existing.open(QIODevice::ReadOnly) && Existing.readAll() == Data)
    {
        Existing.close();
        RemoveOtherFiles(FolderPath, FileName);
        return true;
    }
    bool const Quiet = static_cast<int>(Identifier) < WriteFailing.size() && WriteFailing.at(Identifier);
    if (!WriteAndCommitFile(FolderPath, Data, FileName, GetBankName(), Quiet, &LastFailure))
    {
        if (!Quiet)
            TraceError("SaveVarIntoFiles", __LINE__, "Failed to save " + Var->GetVarName());
        // The folder may have gone: check it again on the next attempt.
        FolderReady[Identifier] = false;
        return false;
    }
    RemoveOtherFiles(FolderPath, FileName);
    return true;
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
        Requested[Position] = false;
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
            Requested[i] = false;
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

// ---------------------------------------------------------------------------
// Descriptions

template <typename OBJ>
void CLASS_VARS_BANK_FILE::SaveDescriptions(QList<OBJ const *> const &List, char const *Kind, char const *Function,
                                            QString const &FailText)
{
    QMutexLocker Locker(&Lock);
    if (!DimFolderUsable || !GetBankValidity() || List.isEmpty())
        return;
    for (OBJ const *Object : List)
    {
        QString const FolderPath = DimFolder.absolutePath() + "/" + Kind + "/" + Object->GetName();
        QDir const Folder(FolderPath);
        if (!Folder.exists() && !QDir().mkpath(FolderPath))
        {
            TraceError(Function, __LINE__, FailText + Folder.absolutePath());
            continue;
        }
        QByteArray const *Form = Forms != nullptr && Forms->GetSaveType() == SaveType ? Forms->FormOf(Object) : nullptr;
        QByteArray const Data = Form != nullptr ? *Form : JsonToBankData(Object->ToJson(), SaveType);
        QString FileName = BankFileName(Data);
        // A description already stored with the same content is not written
        // (and synced) again at every start.
        // One that cannot be written is traced: the live tables stand in for
        // it at the next start.
        if (SameFileContent(FolderPath + "/" + FileName, Data) ||
            WriteAndCommitFile(FolderPath, Data, FileName, GetBankName()))
            RemoveOtherFiles(FolderPath, FileName);
    }
}

void CLASS_VARS_BANK_FILE::SaveAllEnum(QList<CLASS_VARS_ENUM const *> const &List)
{
    SaveDescriptions(List, "ENUM", "SaveAllEnum",
                     QStringLiteral("Unable to create directory for enumeration at path: "));
}

void CLASS_VARS_BANK_FILE::SaveAllDim(QList<CLASS_VARS_DIM const *> const &List)
{
    SaveDescriptions(List, "DIM", "SaveAllDim", QStringLiteral("Unable to create directory for dimension at path: "));
}

void CLASS_VARS_BANK_FILE::SaveAllIndex(QList<CLASS_VARS_INDEX const *> const &List)
{
    SaveDescriptions(List, "INDEX", "SaveAllIndex",
                     QStringLiteral("Unable to create directory for dimension at path: "));
}
