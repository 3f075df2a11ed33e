/*
 * Reads bank folders before a load asks for them and hands each result over once. The item
 * functions carry one folder from listing to finished variable, and T_READER objects can run them
 * on helper threads. Two slots, one for descriptions and one for variable folders, hold a read
 * between the Prefetch functions that fill them and the TakePrefetched functions that empty them.
 * A change count noted before the reading starts goes with each read, and the taking side refuses
 * it when that count has moved or the folders list differently.
 */
#include "VARSMEMFAT_BankReadAhead.h"

using namespace BankFile;

void BankFile::ReadFirst(T_READ_AHEAD &Item)
{
    // An unwanted folder keeps FirstValid false, so Settle and MakeStored skip it too.
    if (!Item.Wanted)
        return;
    TraceDeferral = &Item.Traces;
    // The folder and its newest file are opened from the folder above.
    T_FOLDER const Folder(Item.ParentFd, QFile::encodeName(Item.Name).constData());
    Item.Files = JsonNamesNewestFirstIn(Folder.Fd);
    if (!Item.Files.isEmpty())
    {
        QString const &Name = Item.Files.first();
        QByteArray Bytes;
        Item.FirstValid = ReadWholeFileAt(Folder.Fd, QFile::encodeName(Name).constData(), Bytes) &&
                          ValidContent(
                              Bytes, Name, [&Item, &Name] { return Item.Path() + "/" + Name; }, Item.FirstBytes);
    }
    TraceDeferral = nullptr;
}

bool BankFile::MustDecode(T_READ_AHEAD const &Item)
{
    // Without a known form there is nothing to compare with, so a valid file is then decoded
    // whatever it holds.
    return Item.FirstValid && (Item.Form == nullptr || Item.FirstBytes != *Item.Form);
}

void BankFile::Settle(T_READ_AHEAD &Item, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType)
{
    if (!Item.FirstValid)
        return;
    Item.FirstIsForm = !MustDecode(Item);
    if (!Item.FirstIsForm)
    {
        TraceDeferral = &Item.Traces;
        Item.FirstJson = DecodeStored(Item.Path() + "/" + Item.Files.first(), Item.FirstBytes, SaveType);
        TraceDeferral = nullptr;
    }
    Item.FirstBytes.clear();
}

void BankFile::ReadAhead(T_READ_AHEAD &Item, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType)
{
    ReadFirst(Item);
    Settle(Item, SaveType);
}

void BankFile::MakeStored(T_READ_AHEAD &Item, QHash<QString, CLASS_VARS_INDEX const *> const *Indexes,
                          QHash<QString, CLASS_VARS_ENUM const *> const *Enums, QThread *Owner)
{
    // A file equal to the form was never decoded, so its FirstJson is empty and no variable is
    // made for it.
    if (!Item.Wanted || !Item.FirstValid || Item.FirstJson.isEmpty())
        return;
    Item.FirstStored.reset(CreateVarFromJson(Item.FirstJson, Indexes, Enums));
    // Qt lets an object be moved only from the thread it currently belongs to, so the move is done
    // here, by the thread that made the variable, and not later by Owner.
    if (Item.FirstStored && Item.FirstStored->thread() != Owner)
        Item.FirstStored->moveToThread(Owner);
}

std::function<void(T_READ_AHEAD &)> BankFile::ReadAheadAndMakeAs(
    CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType, QHash<QString, CLASS_VARS_INDEX const *> const *Indexes,
    QHash<QString, CLASS_VARS_ENUM const *> const *Enums, QThread *Owner)
{
    // Everything is captured by value, as the job runs after this call has returned. The two
    // tables are still only pointers and must stay alive until the reader has ended.
    return [SaveType, Indexes, Enums, Owner](T_READ_AHEAD &Item) {
        ReadAhead(Item, SaveType);
        MakeStored(Item, Indexes, Enums, Owner);
    };
}

void BankFile::AppendFolders(std::vector<T_READ_AHEAD> &Items, int ParentFd, QString const *Parent,
                             QStringList const &Names)
{
    Items.reserve(Items.size() + size_t(Names.size()));
    for (QString const &Name : Names)
    {
        Items.emplace_back();
        T_READ_AHEAD &Item = Items.back();
        Item.ParentFd = ParentFd;
        Item.Parent = Parent;
        Item.Name = Name;
    }
}

namespace
{
// Description folders read ahead of their load (PrefetchDescriptions), and
// the count of writes into any bank's description folder begun before it,
// none of them under way: a read is not used once another write began.
std::mutex PrefetchLock;
std::unique_ptr<T_DESCRIPTION_READ> Prefetched;
unsigned PrefetchedAt = 0;
std::unique_ptr<T_VAR_FOLDER_READ> PrefetchedVars;

// The save type a bank folder's Version.ini gives in its plain form, if one
// of those that are read ahead.
bool ReadAheadType(QString const &Path, CLASS_VARS_BANK_FILE::T_SAVE_TYPE &Type)
{
    T_VERSION_INI const Ini = ReadVersionIni(Path + "/Version.ini");
    // The range is checked on the plain number, before the cast, so Type receives only values
    // between the two bounds and is untouched on false.
    if (!Ini.Plain || Ini.Type < CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON ||
        Ini.Type > CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR)
        return false;
    Type = static_cast<CLASS_VARS_BANK_FILE::T_SAVE_TYPE>(Ini.Type);
    return true;
}
} // namespace

std::unique_ptr<T_DESCRIPTION_READ> BankFile::TakePrefetched(QDir const *const (&Folders)[3])
{
    std::unique_ptr<T_DESCRIPTION_READ> Read;
    {
        std::lock_guard<std::mutex> Locker(PrefetchLock);
        // The swap empties the slot even when the read is refused below, so a read is handed out
        // at most once.
        Read.swap(Prefetched);
        if (Read && PrefetchedAt != DescriptionWrites.Begun.load())
            Read.reset();
    }
    if (Read)
    {
        // Waits for the helpers and reads whatever folder nobody took, outside the lock so that
        // other users of the slots are not held up.
        Read->Reader->Finish();
        // The count is compared again because a write may have begun during Finish or while
        // Matches listed the folders.
        if (!Read->Matches(Folders) || PrefetchedAt != DescriptionWrites.Begun.load())
            Read.reset();
    }
    return Read;
}

std::unique_ptr<T_VAR_FOLDER_READ> BankFile::TakePrefetchedVars(QString const &Path,
                                                                CLASS_VARS_BANK_FILE::T_SAVE_TYPE Type,
                                                                QHash<QString, CLASS_VARS_INDEX const *> const *Indexes,
                                                                QHash<QString, CLASS_VARS_ENUM const *> const *Enums)
{
    std::unique_ptr<T_VAR_FOLDER_READ> Read;
    {
        std::lock_guard<std::mutex> Locker(PrefetchLock);
        // A read of another folder stays in its slot for the load it was made for.
        if (!PrefetchedVars || PrefetchedVars->Path != Path)
            return Read;
        Read.swap(PrefetchedVars);
    }
    // Without Making the folders were only decoded and hold no variables. Tables are compared by
    // address, and the thread must match because the variables were moved to Owner.
    if (!Read->Making() || Read->Type != Type || Read->Indexes != Indexes || Read->Enums != Enums ||
        Read->Owner != QThread::currentThread() || Read->Opened->Fd < 0)
        return nullptr;
    Read->Finish();
    if (Read->ChangesAt != FolderChanges.Begun.load())
        return nullptr;
    T_FOLDER const Again(AT_FDCWD, QFile::encodeName(Path).constData());
    // Listing takes time too, so the count is tested once more after it, to catch a change begun
    // meanwhile.
    if (!BankFolder_ListsTheSameFolders(Again.Fd, Read->Listed, Read->Raw) ||
        Read->ChangesAt != FolderChanges.Begun.load())
        return nullptr;
    return Read;
}

void CLASS_VARS_BANK_FILE::PrefetchVarFolders(QString const &VarFolderPath)
{
    // Only when no change is under way as the reading below starts.
    unsigned Changes = 0;
    if (!FolderChanges.Quiet(Changes))
        return;
    QString const Path = QDir(VarFolderPath).absolutePath();
    T_SAVE_TYPE Type = SAVE_TYPE_NONE;
    if (!ReadAheadType(Path, Type))
        return;
    // Changes was noted before this constructor lists the folder, so a change begun during the
    // listing already makes the counts differ when the read is taken.
    std::unique_ptr<T_VAR_FOLDER_READ> Read(new T_VAR_FOLDER_READ(Path, Type, Changes));
    Read->Decode();
    std::lock_guard<std::mutex> Locker(PrefetchLock);
    // Read now holds the previous slot content. Locker, declared later, is destroyed first, so the
    // wait for that old read's helpers happens with the lock released.
    PrefetchedVars.swap(Read);
}

void CLASS_VARS_BANK_FILE::PrefetchVarFoldersOf(QString const &VarFolderPath,
                                                QHash<QString, CLASS_VARS_INDEX const *> const *IndexList,
                                                QHash<QString, CLASS_VARS_ENUM const *> const *EnumList) const
{
    QString const Path = QDir(VarFolderPath).absolutePath();
    // The tables a bank that shares this one's descriptions loads with.
    std::shared_ptr<T_STORED_DESCRIPTIONS> Shared;
    {
        QMutexLocker Locker(&Lock);
        Shared = Descriptions;
    }
    if (!Shared || Shared->FolderPath != DimFolder.absolutePath())
        return;
    std::unique_ptr<T_VAR_FOLDER_READ> Read;
    {
        // The folders read since PrefetchVarFolders, if that read this folder.
        std::lock_guard<std::mutex> Locker(PrefetchLock);
        // A read that is already making variables is bound to its tables and thread, so it is not
        // reused; a new one is started and replaces it below.
        if (PrefetchedVars && PrefetchedVars->Path == Path && !PrefetchedVars->Making())
            Read.swap(PrefetchedVars);
    }
    if (!Read)
    {
        // Only when no change is under way as the reading below starts.
        unsigned Changes = 0;
        T_SAVE_TYPE Type = SAVE_TYPE_NONE;
        if (!FolderChanges.Quiet(Changes) || !ReadAheadType(Path, Type))
            return;
        Read.reset(new T_VAR_FOLDER_READ(Path, Type, Changes));
    }
    // The folders were decoded with the read's own save type, so one that differs from the
    // descriptions' type is dropped here.
    if (Shared->Type != Read->Type)
        return;
    // TakePrefetchedVars accepts only these same table addresses and the thread that runs this
    // call, so the load must come from this thread with the same tables.
    Read->MakeWith(Shared->Usable ? &Shared->Indexes : IndexList, Shared->Usable ? &Shared->Enums : EnumList);
    std::lock_guard<std::mutex> Locker(PrefetchLock);
    PrefetchedVars.swap(Read);
}

void CLASS_VARS_BANK_FILE::DropPrefetchedVarFolders()
{
    // Declared before Locker so that the dropped read is destroyed after the unlock; its
    // destructor waits for helpers.
    std::unique_ptr<T_VAR_FOLDER_READ> Read;
    std::lock_guard<std::mutex> Locker(PrefetchLock);
    Read.swap(PrefetchedVars);
}

void CLASS_VARS_BANK_FILE::PrefetchDescriptions(QString const &DimFolderPath)
{
    QString const Root = QDir(DimFolderPath).absolutePath();
    QDir const Enum(Root + "/ENUM"), Dim(Root + "/DIM"), Index(Root + "/INDEX");
    QDir const *const Folders[3] = {&Enum, &Dim, &Index};
    // Only when no write is under way as the reading below starts.
    unsigned Writes = 0;
    if (!DescriptionWrites.Quiet(Writes))
        return;
    // Helpers start only from 32 folders on. With 40 folders and 4 processors three helpers read
    // ahead; with 20 none starts, and the folders are read when TakePrefetched calls Finish.
    std::unique_ptr<T_DESCRIPTION_READ> Read(new T_DESCRIPTION_READ(Folders));
    std::lock_guard<std::mutex> Locker(PrefetchLock);
    Prefetched.swap(Read);
    // Set under the same lock as the slot, so that the count belongs to the read stored beside it.
    PrefetchedAt = Writes;
}
