#ifndef VARSMEMFAT_BANKREADAHEAD_H
#define VARSMEMFAT_BANKREADAHEAD_H

// The file bank's read-ahead (internal to the bank): its folders listed and
// their newest files read, checked and decoded on helper threads, ahead of
// the load that uses them (see CLASS_VARS_BANK_FILE::PrefetchDescriptions and
// PrefetchVarFolders) or along with it.

#include "VARSMEMFAT_BankFiles.h"
#include "VARSMEMFAT_ClassVarsBankFile.h"
#include "VARSMEMFAT_FolderListing.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace BankFile
{
// A folder of stored files read ahead (when Wanted): its files newest first,
// the first one checked and decoded, with the error lines that work wrote.
struct T_READ_AHEAD
{
    // The folder's name in the open parent folder ParentFd, whose absolute
    // path is *Parent.
    int ParentFd = AT_FDCWD;
    QString const *Parent = nullptr;
    QString Name;
    QString Path() const { return *Parent + "/" + Name; }
    bool Wanted = true;
    // The form of the known object the folder is named after, if any.
    QByteArray const *Form = nullptr;
    // The names of its files.
    QStringList Files;
    bool FirstValid = false;
    // The content of the valid first file until it is settled.
    QByteArray FirstBytes;
    // The first file holds exactly the form: not decoded.
    bool FirstIsForm = false;
    QJsonObject FirstJson;
    QStringList Traces;
    // The variable FirstJson describes, made by the read-ahead when asked
    // (nullptr when it describes none); whoever uses it takes it.
    std::unique_ptr<CLASS_VARS> FirstStored;
};

// Lists the folder and reads its newest file, kept when valid.
void ReadFirst(T_READ_AHEAD &Item);
// True when the valid first file read is not exactly the folder's form.
bool MustDecode(T_READ_AHEAD const &Item);
// The first file read compared with the form, decoded when it differs.
void Settle(T_READ_AHEAD &Item, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType);
// ReadFirst, then Settle.
void ReadAhead(T_READ_AHEAD &Item, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType);
// The stored variable of the first file a folder read gave, made with the
// given descriptions and handed to the thread Owner (the one that recalls
// it). Making it touches nothing shared but the descriptions, read only.
void MakeStored(T_READ_AHEAD &Item, QHash<QString, CLASS_VARS_INDEX const *> const *Indexes,
                QHash<QString, CLASS_VARS_ENUM const *> const *Enums, QThread *Owner);
// ReadAhead, then MakeStored.
std::function<void(T_READ_AHEAD &)> ReadAheadAndMakeAs(CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType,
                                                       QHash<QString, CLASS_VARS_INDEX const *> const *Indexes,
                                                       QHash<QString, CLASS_VARS_ENUM const *> const *Enums,
                                                       QThread *Owner);
// The folders Names of the open folder ParentFd (at *Parent), to read.
void AppendFolders(std::vector<T_READ_AHEAD> &Items, int ParentFd, QString const *Parent, QStringList const &Names);

// Reading and decoding the stored files (~600 descriptions, a file per
// stored variable) is most of a load and does not depend on the order: a few
// helper threads read the folders ahead, in order, while the caller walks
// them in order too, each folder once it is read (the caller reads a folder
// itself when no helper has taken it yet). Only reading happens meanwhile:
// whoever deletes a folder first lets every read end (Finish). Reading is
// mostly system calls that wait little on each other: up to one reader per
// processor (8 at most) shortens it. Read ahead, while the caller builds the
// catalogue, up to six.
class T_READER
{
    static constexpr int AHEAD_HELPERS = 6;

public:
    // Work(Item) reads one folder.
    enum T_MODE
    {
        // The caller walks the folders at once, helping.
        READ_ALONG,
        // The caller does other work first: helpers read whatever the count.
        READ_AHEAD,
        // Every folder is read already (a read ahead taken).
        ALREADY_READ
    };
    T_READER(std::vector<T_READ_AHEAD> &List, std::function<void(T_READ_AHEAD &)> Work, T_MODE Mode = READ_ALONG)
        : Items(List), Job(std::move(Work)), Count(List.size()), States(new std::atomic<int>[List.size()])
    {
        for (size_t I = 0; I < Count; ++I)
            States[I].store(Mode == ALREADY_READ ? DONE : FREE, std::memory_order_relaxed);
        int const Threads = qBound(1, int(std::thread::hardware_concurrency()), 8);
        int Wanted = 0;
        if (Mode == READ_AHEAD)
            Wanted = int(qMin(size_t(qBound(1, Threads - 1, AHEAD_HELPERS)), Count));
        else if (Mode == READ_ALONG && Threads >= 2 && Count >= 32)
            Wanted = Threads - 1;
        for (int T = 0; T < Wanted; ++T)
            Helpers.emplace_back([this] {
                for (size_t I = Next++; I < Count; I = Next++)
                    Read(I);
            });
    }
    ~T_READER() { Finish(); }
    T_READER(T_READER const &) = delete;
    T_READER &operator=(T_READER const &) = delete;

    // Folder I, read.
    T_READ_AHEAD const &At(size_t I)
    {
        if (States[I].load(std::memory_order_acquire) != DONE && !Read(I))
        {
            std::unique_lock<std::mutex> Locker(DoneLock);
            DoneSignal.wait(Locker, [this, I] { return States[I].load(std::memory_order_acquire) == DONE; });
        }
        return Items[I];
    }
    // Every folder read and every helper ended.
    void Finish()
    {
        for (size_t I = 0; I < Count; ++I)
            At(I);
        for (std::thread &Helper : Helpers)
            Helper.join();
        Helpers.clear();
    }
    // The folders nobody took are left unread; every helper ended.
    void Abandon()
    {
        for (size_t I = 0; I < Count; ++I)
        {
            int Free = FREE;
            States[I].compare_exchange_strong(Free, DONE, std::memory_order_acq_rel);
        }
        Finish();
    }

private:
    enum
    {
        FREE,
        TAKEN,
        DONE
    };
    // Reads folder I unless someone else took it; false then.
    bool Read(size_t I)
    {
        int Free = FREE;
        if (!States[I].compare_exchange_strong(Free, TAKEN, std::memory_order_acq_rel))
            return false;
        Job(Items[I]);
        {
            std::lock_guard<std::mutex> Locker(DoneLock);
            States[I].store(DONE, std::memory_order_release);
        }
        DoneSignal.notify_all();
        return true;
    }

    std::vector<T_READ_AHEAD> &Items;
    std::function<void(T_READ_AHEAD &)> const Job;
    size_t const Count;
    std::unique_ptr<std::atomic<int>[]> States;
    std::atomic<size_t> Next{0};
    std::mutex DoneLock;
    std::condition_variable DoneSignal;
    std::vector<std::thread> Helpers;
};

// The description folders of the three kinds, listed (in the kinds' order)
// and read: each folder's newest file, not yet compared with the forms
// nor decoded.
struct T_DESCRIPTION_READ
{
    QString Paths[3];
    bool Exists[3] = {false, false, false};
    QString Parents[3];
    QStringList Listed[3];
    QByteArray Raw[3];
    std::unique_ptr<T_FOLDER> Opened[3];
    std::vector<T_READ_AHEAD> Items;
    size_t Ends[3] = {0, 0, 0};
    // Declared last: ends (and its helpers with it) before the folders close.
    std::unique_ptr<T_READER> Reader;

    explicit T_DESCRIPTION_READ(QDir const *const (&Folders)[3])
    {
        for (int Kind = 0; Kind < 3; ++Kind)
        {
            Paths[Kind] = Folders[Kind]->absolutePath();
            Exists[Kind] = Folders[Kind]->exists();
            if (Exists[Kind])
            {
                Parents[Kind] = Paths[Kind];
                Opened[Kind].reset(new T_FOLDER(AT_FDCWD, QFile::encodeName(Parents[Kind]).constData()));
                Listed[Kind] = BankFolder_ListEntries(Opened[Kind]->Fd, true, &Raw[Kind]);
                AppendFolders(Items, Opened[Kind]->Fd, &Parents[Kind], Listed[Kind]);
            }
            Ends[Kind] = Items.size();
        }
        Reader.reset(new T_READER(Items, ReadFirst));
    }
    // Still what the folders hold: the same kind folders, listing the same
    // description folders.
    bool Matches(QDir const *const (&Folders)[3]) const
    {
        for (int Kind = 0; Kind < 3; ++Kind)
        {
            if (Folders[Kind]->absolutePath() != Paths[Kind] || Folders[Kind]->exists() != Exists[Kind])
                return false;
            if (!Exists[Kind])
                continue;
            T_FOLDER const Again(AT_FDCWD, QFile::encodeName(Paths[Kind]).constData());
            if (!BankFolder_ListsTheSameFolders(Again.Fd, Listed[Kind], Raw[Kind]))
                return false;
        }
        return true;
    }
};

// The read made ahead for these folders, if any is still valid; taken.
std::unique_ptr<T_DESCRIPTION_READ> TakePrefetched(QDir const *const (&Folders)[3]);

// A bank's variable folders listed and read ahead of its load: each folder's
// newest file read and decoded (from the start, when the folder was read
// before the tables existed), then made into its variable with the tables
// the load will use; the count of changes of bank folders noted before.
struct T_VAR_FOLDER_READ
{
    QString Path;
    CLASS_VARS_BANK_FILE::T_SAVE_TYPE Type;
    QHash<QString, CLASS_VARS_INDEX const *> const *Indexes = nullptr;
    QHash<QString, CLASS_VARS_ENUM const *> const *Enums = nullptr;
    QThread *Owner = nullptr;
    unsigned ChangesAt;
    QStringList Listed;
    QByteArray Raw;
    std::unique_ptr<T_FOLDER> Opened;
    std::vector<T_READ_AHEAD> Items;
    // Declared last: they end (and their helpers with them) before the folder
    // closes, the makers first, whose work waits for the readers'.
    std::unique_ptr<T_READER> Readers;
    std::unique_ptr<T_READER> Makers;

    // Lists the folder; reads its folders at once when the tables are given,
    // else (Decode) only reads and decodes them until MakeWith.
    T_VAR_FOLDER_READ(QString const &Folder, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType, unsigned Changes)
        : Path(Folder), Type(SaveType), ChangesAt(Changes),
          Opened(new T_FOLDER(AT_FDCWD, QFile::encodeName(Folder).constData()))
    {
        Listed = BankFolder_ListEntries(Opened->Fd, true, &Raw);
        AppendFolders(Items, Opened->Fd, &Path, Listed);
    }
    void Decode()
    {
        Readers.reset(new T_READER(
            Items, [SaveType = Type](T_READ_AHEAD &Item) { ReadAhead(Item, SaveType); }, T_READER::READ_AHEAD));
    }
    void MakeWith(QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                  QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable)
    {
        Indexes = IndexTable;
        Enums = EnumTable;
        Owner = QThread::currentThread();
        if (!Readers)
        {
            Makers.reset(new T_READER(Items, ReadAheadAndMakeAs(Type, Indexes, Enums, Owner), T_READER::READ_AHEAD));
            return;
        }
        // A folder not read yet is read by whoever makes it.
        Makers.reset(new T_READER(
            Items,
            [this](T_READ_AHEAD &Item) {
                Readers->At(size_t(&Item - Items.data()));
                MakeStored(Item, Indexes, Enums, Owner);
            },
            T_READER::READ_AHEAD));
    }
    ~T_VAR_FOLDER_READ()
    {
        if (Makers)
            Makers->Abandon();
        if (Readers)
            Readers->Abandon();
    }
    T_VAR_FOLDER_READ(T_VAR_FOLDER_READ const &) = delete;
    T_VAR_FOLDER_READ &operator=(T_VAR_FOLDER_READ const &) = delete;
    bool Making() const { return Makers != nullptr; }
    void Finish()
    {
        if (Makers)
            Makers->Finish();
        if (Readers)
            Readers->Finish();
    }
};

// The read made ahead for the variable folder at Path, taken, when it was
// made as the load would (save type, tables, thread), no bank folder changed
// since and the folder still lists the same folders.
std::unique_ptr<T_VAR_FOLDER_READ> TakePrefetchedVars(QString const &Path, CLASS_VARS_BANK_FILE::T_SAVE_TYPE Type,
                                                      QHash<QString, CLASS_VARS_INDEX const *> const *Indexes,
                                                      QHash<QString, CLASS_VARS_ENUM const *> const *Enums);
} // namespace BankFile

#endif
