#include "VARSMEMFAT_DescriptionSet.h"

#include "QT_UTILS/UTILS_Durability.h"

#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMEMFAT_BankFiles.h"
#include "VARSMEMFAT_ClassDescriptionForms.h"
#include "VARSMEMFAT_FolderListing.h"

#include <QFile>
#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace BankFile
{
namespace
{
char const *const Kinds[] = {"ENUM", "DIM", "INDEX"};
char const *const Functions[] = {"SaveAllEnum", "SaveAllDim", "SaveAllIndex"};
// Entries removed a step when leftovers are cleared: a few changes of names
// on a slow disk.
int const LeftoverBudget = 16;

QByteArray Staged(QByteArray const &Leaf)
{
    return Leaf + ".new";
}
QByteArray Old(QByteArray const &Leaf)
{
    return Leaf + ".old";
}
QByteArray const Erased = ".erased-";

bool IsThere(T_HELD const &At, QByteArray const &Rel, bool *IsFolder = nullptr)
{
    struct stat Status;
    if (!At.IsOpen() || ::fstatat(At.Fd(), Rel.constData(), &Status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (IsFolder != nullptr)
        *IsFolder = S_ISDIR(Status.st_mode);
    return true;
}

// The newest "*.json" of the folder Rel and its bytes; false when none
// could be read.
bool NewestFile(T_HELD const &At, QByteArray const &Rel, QString &Name, QByteArray &Bytes)
{
    T_FOLDER const Folder(At.IsOpen() ? At.Fd() : -1, Rel.constData());
    if (Folder.Fd < 0)
        return false;
    QStringList const Names = JsonNamesNewestFirstIn(Folder.Fd);
    if (Names.isEmpty())
        return false;
    Name = Names.first();
    return ReadWholeFileAt(Folder.Fd, QFile::encodeName(Name).constData(), Bytes);
}

// The folder Rel holds exactly one visible file, Name, with Data.
bool HoldsOnly(T_HELD const &At, QByteArray const &Rel, QString const &Name, QByteArray const &Data)
{
    T_FOLDER const Folder(At.IsOpen() ? At.Fd() : -1, Rel.constData());
    if (Folder.Fd < 0)
        return false;
    QStringList const Files = BankFolder_ListEntries(Folder.Fd, false);
    QByteArray Bytes;
    return Files == QStringList{Name} && ReadWholeFileAt(Folder.Fd, QFile::encodeName(Name).constData(), Bytes) &&
           Bytes == Data;
}

QByteArray KindFolder(QByteArray const &Top, int Kind)
{
    return Top + "/" + Kinds[Kind];
}

QByteArray ItemFolder(QByteArray const &Top, T_DESCRIPTION_SET::T_FILE const &File)
{
    return KindFolder(Top, File.Kind) + "/" + QFile::encodeName(File.Name);
}

template <typename OBJ>
void AddAll(T_DESCRIPTION_SET &Set, QList<OBJ const *> &Into, QList<OBJ const *> const &From, bool &Added)
{
    for (OBJ const *Object : From)
        if (Object != nullptr && !Set.Known.contains(Object))
        {
            Set.Known.insert(Object);
            Into.append(Object);
            Added = true;
        }
}

template <typename OBJ> void AddFiles(T_DESCRIPTION_SET &Set, QList<OBJ const *> const &List, int Kind)
{
    for (OBJ const *Object : List)
    {
        QByteArray const *Form =
            Set.Forms != nullptr && Set.Forms->GetSaveType() == Set.SaveType ? Set.Forms->FormOf(Object) : nullptr;
        Set.Files.push_back({Kind, Object->GetName(),
                             Form != nullptr
                                 ? *Form
                                 : JsonToBankData(Object->ToJson(), CLASS_VARS_BANK_FILE::T_SAVE_TYPE(Set.SaveType))});
    }
}

// The files the new set holds: the banks' descriptions, and those of the
// stored set that no bank uses now, carried over as they are.
void TakeFiles(T_DESCRIPTION_SET &Set)
{
    Set.Files.clear();
    AddFiles(Set, Set.Enums, 0);
    AddFiles(Set, Set.Dims, 1);
    AddFiles(Set, Set.Indexes, 2);
    QSet<QString> Names[3];
    for (T_DESCRIPTION_SET::T_FILE const &File : Set.Files)
        Names[File.Kind].insert(File.Name);
    for (int Kind = 0; Kind < 3; ++Kind)
    {
        T_FOLDER const Folder(Set.Parent.Fd(), KindFolder(Set.Leaf, Kind).constData());
        if (Folder.Fd < 0)
            continue;
        for (QString const &Name : BankFolder_ListEntries(Folder.Fd, true))
        {
            QString FileName;
            QByteArray Bytes;
            if (Names[Kind].contains(Name) ||
                !NewestFile(Set.Parent, KindFolder(Set.Leaf, Kind) + "/" + QFile::encodeName(Name), FileName, Bytes))
                continue;
            Set.Files.push_back({Kind, Name, Bytes});
        }
    }
}

// The stored set already holds every description as it would be written.
bool StoredAsIs(T_DESCRIPTION_SET const &Set)
{
    for (T_DESCRIPTION_SET::T_FILE const &File : Set.Files)
    {
        QString Name;
        QByteArray Bytes;
        if (!NewestFile(Set.Parent, ItemFolder(Set.Leaf, File), Name, Bytes) || Bytes != File.Data ||
            Name != BankFileName(File.Data))
            return false;
    }
    return true;
}

QByteArray FreeErasedName(T_HELD const &Parent, QByteArray const &Leaf)
{
    for (int Number = 0;; ++Number)
    {
        QByteArray const Name = Leaf + Erased + QByteArray::number(Number);
        if (!IsThere(Parent, Name))
            return Name;
    }
}

// Clears the folder for the file Name, unless it holds just that file
// with Data already (left by an earlier run): whether it must be written.
bool MustWrite(T_DESCRIPTION_SET &Set, QByteArray const &Folder, QString const &Name, QByteArray const &Data)
{
    if (HoldsOnly(Set.Parent, Folder, Name, Data))
        return false;
    T_FOLDER const Open(Set.Parent.Fd(), Folder.constData());
    for (QString const &Other : BankFolder_ListEntries(Open.Fd, false))
        RemoveFile(Set.Parent, Folder + "/" + QFile::encodeName(Other));
    return true;
}

// Writes the staged files: all of them at once (their syncs paid once where
// the file system syncs many files together), or the next piece of them, as
// many as the disk serves at once where each file costs its own syncs, so
// that a setting asked for meanwhile waits for at most one such piece.
// False once every one is in the staging folder, synced.
bool StageFiles(T_DESCRIPTION_SET &Set, bool All, QString const &BankName)
{
    QByteArray const Top = Staged(Set.Leaf);
    size_t const End = All ? Set.Files.size() : std::min(Set.Files.size(), Set.Next + size_t(UTILS_ParallelSyncs));
    std::vector<T_COMMIT> Batch;
    std::vector<QByteArray> Synced;
    for (; Set.Next < End; ++Set.Next)
    {
        T_DESCRIPTION_SET::T_FILE const &File = Set.Files[Set.Next];
        QByteArray const Folder = ItemFolder(Top, File);
        QString const Name = BankFileName(File.Data);
        if (MustWrite(Set, Folder, Name, File.Data))
        {
            Batch.emplace_back(&Set.Parent, Folder, QFile::encodeName(Name), File.Data);
            Batch.back().MakeFolder = true;
        }
        else
            Synced.push_back(Folder + "/" + QFile::encodeName(Name));
    }
    WriteNewFiles(Batch);
    for (T_COMMIT const &File : Batch)
        if (!File.Stored)
            TraceError("WriteAndCommitFile", __LINE__,
                       "Can't store file " + QFile::decodeName(Set.Parent.Inside(File.Folder + "/" + File.Name)) +
                           " in FILE bank " + BankName + ": " + File.Reason);
    // Files an earlier run left: synced as well where each file costs its own.
    if (!Set.GroupSync)
        SyncFilesAndFolders(Set.Parent, Synced);
    Set.Phase = 0;
    return Set.Next < Set.Files.size();
}

// The staged set synced and renamed into place.
void Swap(T_DESCRIPTION_SET &Set, QString const &BankName)
{
    QByteArray const Top = Staged(Set.Leaf);
    std::vector<QByteArray> Folders;
    for (int Kind = 0; Kind < 3; ++Kind)
        Folders.push_back(KindFolder(Top, Kind));
    Folders.push_back(Top);
    if (int const Error = SyncFolders(Set.Parent, Folders); Error != 0)
    {
        TraceError("SaveAllEnum", __LINE__,
                   "Can't store the descriptions in " + QFile::decodeName(Set.Parent.Inside(Top)) + ": " +
                       QString::fromLocal8Bit(std::strerror(Error)) + " (tried again at the next start)");
        return;
    }
    // A set put away before and not removed yet would stand in the way.
    PutAway(Set.Parent, Old(Set.Leaf), Set.Leaf);
    int Error = 0;
    if (IsThere(Set.Parent, Set.Leaf))
        Error = Rename(Set.Parent, Set.Leaf, Old(Set.Leaf));
    if (Error == 0)
        Error = Rename(Set.Parent, Top, Set.Leaf);
    if (Error == 0)
        Error = SyncFolder(Set.Parent, ".");
    if (Error != 0)
        TraceError("WriteAndCommitFile", __LINE__,
                   "Can't store the descriptions in " + QFile::decodeName(Set.Parent.Inside(Set.Leaf)) +
                       " in FILE bank " + BankName + ": " + QString::fromLocal8Bit(std::strerror(Error)));
}
} // namespace

std::shared_ptr<T_DESCRIPTION_SET> T_DESCRIPTION_SET::For(T_HELD const &Parent, QByteArray const &Leaf)
{
    static QMutex Lock;
    static std::map<std::tuple<dev_t, ino_t, QByteArray>, std::weak_ptr<T_DESCRIPTION_SET>> Sets;
    struct stat Status = {};
    if (!Parent.IsOpen() || ::fstat(Parent.Fd(), &Status) != 0)
        Status = {};
    QMutexLocker Locker(&Lock);
    auto const Key = std::make_tuple(Status.st_dev, Status.st_ino, Leaf);
    std::shared_ptr<T_DESCRIPTION_SET> Set = Sets[Key].lock();
    if (!Set)
    {
        Set = std::make_shared<T_DESCRIPTION_SET>();
        Set->Parent = T_HELD(Parent, ".");
        Set->Leaf = Leaf;
        Set->GroupSync = GroupSyncs(Set->Parent);
        Sets[Key] = Set;
    }
    return Set;
}

void AskDescriptions(T_DESCRIPTION_SET &Set, QList<CLASS_VARS_ENUM const *> const &Enums,
                     QList<CLASS_VARS_DIM const *> const &Dims, QList<CLASS_VARS_INDEX const *> const &Indexes,
                     CLASS_VARS_DESCRIPTION_FORMS const *Forms, int SaveType)
{
    QMutexLocker Locker(&Set.Lock);
    if (Set.Gone)
        return;
    bool Added =
        Set.State == T_DESCRIPTION_SET::IDLE && Set.Enums.isEmpty() && Set.Dims.isEmpty() && Set.Indexes.isEmpty();
    if (Set.Forms == nullptr)
    {
        Set.Forms = Forms;
        Set.SaveType = SaveType;
    }
    AddAll(Set, Set.Enums, Enums, Added);
    AddAll(Set, Set.Dims, Dims, Added);
    AddAll(Set, Set.Indexes, Indexes, Added);
    // More to describe: the set is taken again from the start.
    if (Added)
    {
        Set.State = T_DESCRIPTION_SET::ASKED;
        Set.Files.clear();
        Set.Next = 0;
    }
}

bool DescriptionsAsked(T_DESCRIPTION_SET &Set)
{
    QMutexLocker Locker(&Set.Lock);
    return !Set.Gone && Set.State != T_DESCRIPTION_SET::IDLE;
}

bool StepDescriptions(T_DESCRIPTION_SET &Set, bool All, QString const &BankName)
{
    QMutexLocker Locker(&Set.Lock);
    if (Set.Gone || !Set.Parent.IsOpen())
    {
        Set.State = T_DESCRIPTION_SET::IDLE;
        return false;
    }
    All = All || Set.GroupSync;
    if (Set.State == T_DESCRIPTION_SET::ASKED)
    {
        TakeFiles(Set);
        if (StoredAsIs(Set))
        {
            Set.State = T_DESCRIPTION_SET::IDLE;
            return false;
        }
        QByteArray const Top = Staged(Set.Leaf);
        int Error = MakeFolder(Set.Parent, Top);
        for (int Kind = 0; Error == 0 && Kind < 3; ++Kind)
            Error = MakeFolder(Set.Parent, KindFolder(Top, Kind));
        if (Error != 0)
        {
            TraceError("SaveAllEnum", __LINE__,
                       "Unable to create directory for the descriptions at path: " +
                           QFile::decodeName(Set.Parent.Inside(Top)) + ": " +
                           QString::fromLocal8Bit(std::strerror(Error)));
            Set.State = T_DESCRIPTION_SET::IDLE;
            return false;
        }
        // What an earlier run staged and this set no longer holds goes.
        QSet<QString> Names[3];
        for (T_DESCRIPTION_SET::T_FILE const &File : Set.Files)
            Names[File.Kind].insert(File.Name);
        for (int Kind = 0; Kind < 3; ++Kind)
        {
            T_FOLDER const Staging(Set.Parent.Fd(), KindFolder(Top, Kind).constData());
            for (QString const &Name :
                 BankFolder_ListEntries(Staging.Fd, true) + BankFolder_ListEntries(Staging.Fd, false))
                if (!Names[Kind].contains(Name))
                    RemoveTree(Set.Parent, KindFolder(Top, Kind) + "/" + QFile::encodeName(Name));
        }
        Set.Next = 0;
        Set.Phase = 0;
        Set.State = T_DESCRIPTION_SET::STAGING;
        if (!All)
            return true;
    }
    if (Set.State == T_DESCRIPTION_SET::STAGING)
    {
        if (Set.Next < Set.Files.size() && StageFiles(Set, All, BankName) && !All)
            return true;
        Set.State = T_DESCRIPTION_SET::SYNCING;
        if (!All)
            return true;
    }
    if (Set.State == T_DESCRIPTION_SET::SYNCING)
    {
        Swap(Set, BankName);
        Set.State = T_DESCRIPTION_SET::IDLE;
        Set.Files.clear();
    }
    return false;
}

void RecoverDescriptions(T_HELD const &Parent, QByteArray const &Leaf)
{
    if (IsThere(Parent, Leaf))
        return;
    // The old set was renamed away only once the new one was whole: the
    // new one goes in its place; the old one alone is put back.
    QByteArray const From = IsThere(Parent, Staged(Leaf)) && IsThere(Parent, Old(Leaf)) ? Staged(Leaf)
                            : IsThere(Parent, Old(Leaf))                                ? Old(Leaf)
                                                                                        : QByteArray();
    if (From.isEmpty())
        return;
    int Error = Rename(Parent, From, Leaf);
    if (Error == 0)
        Error = SyncFolder(Parent, ".");
    if (Error != 0)
        TraceError("LoadAllDimensions", __LINE__,
                   "Can't put the descriptions " + QFile::decodeName(Parent.Inside(From)) +
                       " in place: " + QString::fromLocal8Bit(std::strerror(Error)));
}

int RenameAway(T_HELD const &Parent, QByteArray const &Name, QByteArray const &Leaf, bool *Moved)
{
    if (Moved != nullptr)
        *Moved = false;
    if (!IsThere(Parent, Name))
        return 0;
    T_CHANGE_GATE const Gate;
    int const Error = Rename(Parent, Name, FreeErasedName(Parent, Leaf.isEmpty() ? Name : Leaf));
    if (Moved != nullptr)
        *Moved = Error == 0;
    return Error;
}

int PutAway(T_HELD const &Parent, QByteArray const &Name, QByteArray const &Leaf)
{
    bool Moved = false;
    int Error = RenameAway(Parent, Name, Leaf, &Moved);
    if (Error == 0 && Moved)
        Error = SyncFolder(Parent, ".");
    return Error;
}

int EraseDescriptions(T_HELD const &Parent, QByteArray const &Leaf)
{
    // The replacement first: a start never finishes one over an erase.
    int Error = PutAway(Parent, Staged(Leaf), Leaf);
    if (Error == 0)
        Error = PutAway(Parent, Old(Leaf), Leaf);
    if (Error == 0)
        Error = PutAway(Parent, Leaf, Leaf);
    return Error;
}

bool HasLeftovers(T_HELD const &Parent, QByteArray const &Leaf)
{
    T_FOLDER const Folder(Parent.IsOpen() ? Parent.Fd() : -1, ".");
    if (Folder.Fd < 0)
        return false;
    QByteArray const Prefix = Leaf + Erased;
    for (QString const &Name : BankFolder_ListEntries(Folder.Fd, true) + BankFolder_ListEntries(Folder.Fd, false))
    {
        QByteArray const Encoded = QFile::encodeName(Name);
        if ((Encoded == Old(Leaf) && IsThere(Parent, Leaf)) || Encoded.startsWith(Prefix))
            return true;
    }
    return false;
}

bool RemoveLeftoversStep(T_HELD const &Parent, QByteArray const &Leaf)
{
    T_FOLDER const Folder(Parent.IsOpen() ? Parent.Fd() : -1, ".");
    if (Folder.Fd < 0)
        return false;
    // Only while the set is in place: a replacement cut short is finished
    // by the next start, which needs the old set's name.
    if (IsThere(Parent, Leaf) && IsThere(Parent, Old(Leaf)))
        PutAway(Parent, Old(Leaf), Leaf);
    QByteArray const Prefix = Leaf + Erased;
    for (QString const &Name : BankFolder_ListEntries(Folder.Fd, true) + BankFolder_ListEntries(Folder.Fd, false))
    {
        QByteArray const Encoded = QFile::encodeName(Name);
        if (!Encoded.startsWith(Prefix))
            continue;
        int const Error = RemoveTreeSome(Parent, Encoded, LeftoverBudget);
        if (Error == EAGAIN)
            return true;
        if (Error != 0)
        {
            TraceError("CheckVarDirForErase", __LINE__,
                       "Can't delete directory " + QFile::decodeName(Parent.Inside(Encoded)) + ": " +
                           QString::fromLocal8Bit(std::strerror(Error)));
            return false;
        }
        return HasLeftovers(Parent, Leaf);
    }
    return false;
}
} // namespace BankFile
