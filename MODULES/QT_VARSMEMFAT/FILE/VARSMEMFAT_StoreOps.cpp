#include "VARSMEMFAT_StoreOps.h"

#include "VARSMEMFAT_FolderListing.h"

#include "QT_UTILS/UTILS_Durability.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace BankFile
{
namespace
{
// ----------------------------------------------------------------- record
struct T_RECORD
{
    QMutex Lock;
    int Fd = -1;
    T_RECORD()
    {
        char const *Path = std::getenv("DRX_STORE_RECORD");
        if (Path != nullptr && *Path != 0)
            Fd = ::open(Path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
};

T_RECORD &Record()
{
    static T_RECORD Instance;
    return Instance;
}

void Note(char const *Op, QByteArray const &Path = QByteArray(), QByteArray const &Other = QByteArray())
{
    T_RECORD &R = Record();
    if (R.Fd < 0)
        return;
    QByteArray Line = Op;
    if (!Path.isEmpty())
        Line += '\t' + Path;
    if (!Other.isEmpty())
        Line += '\t' + Other;
    Line += '\n';
    QMutexLocker Locker(&R.Lock);
    // One write a line: the test's own lines and these never interleave.
    ssize_t const Written = ::write(R.Fd, Line.constData(), size_t(Line.size()));
    (void)Written;
}

QByteArray Join(QByteArray const &Folder, QByteArray const &Name)
{
    if (Name.isEmpty() || Name == ".")
        return Folder;
    return Folder.isEmpty() || Folder == "." ? Name : Folder + "/" + Name;
}

QString SystemReason(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

bool SyncsEachFile(int Fd)
{
    return UTILS_SyncsEachFile(Fd);
}

int Fsync(int Fd, QByteArray const &Recorded, bool DataOnly = false)
{
    if (int const Error = UTILS_SyncOne(Fd, DataOnly); Error != 0)
        return Error;
    Note("fsync", Recorded);
    return 0;
}

int Syncfs(int Fd)
{
    if (int const Error = UTILS_SyncFileSystem(Fd); Error != 0)
        return Error;
    Note("syncfs");
    return 0;
}

// Data written whole to the new file Name of the open folder Fd (made
// under it at once when Direct, else under a fresh temporary name) and
// closed, synced first when Sync: the name it has, or empty with Reason set.
QByteArray WriteFile(int Fd, QByteArray const &Recorded, QByteArray const &Name, QByteArray const &Data, bool Sync,
                     bool Direct, QString &Reason)
{
    static std::atomic<unsigned> Serial{0};
    QByteArray Made;
    int File = -1;
    if (Direct)
    {
        Made = Name;
        File = ::openat(Fd, Made.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    }
    for (int Attempt = 0; !Direct && File < 0 && Attempt < 100; ++Attempt)
    {
        // Not a "*.json" name: a load never takes it; the next store of the
        // variable removes one a kill left.
        Made = Name + ".tmp-" + QByteArray::number(qint64(::getpid())) + "-" + QByteArray::number(Serial.fetch_add(1));
        File = ::openat(Fd, Made.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (File < 0 && errno != EEXIST)
            break;
    }
    if (File < 0)
    {
        Reason = SystemReason(errno);
        return QByteArray();
    }
    char const *Next = Data.constData();
    qint64 Left = Data.size();
    int Error = 0;
    while (Left > 0)
    {
        ssize_t const Done = ::write(File, Next, size_t(Left));
        if (Done < 0 && errno == EINTR)
            continue;
        if (Done <= 0)
        {
            Error = Done < 0 ? errno : ENOSPC;
            break;
        }
        Next += Done;
        Left -= Done;
    }
    if (Error == 0)
        Note("write", Join(Recorded, Made), Data.toHex());
    if (Error == 0 && Sync)
        Error = Fsync(File, Join(Recorded, Made), true);
    if (::close(File) != 0 && Error == 0 && errno != EINTR)
        Error = errno;
    if (Error == 0)
        return Made;
    if (::unlinkat(Fd, Made.constData(), 0) == 0)
        Note("unlink", Join(Recorded, Made));
    Reason = SystemReason(Error);
    return QByteArray();
}

// The folders of a batch, one open descriptor each, by file system: one
// sync of each file system stands for all of its folders where the file
// system passes it to its disk.
struct T_FOLDERS
{
    struct T_OPEN
    {
        T_HELD const *At;
        QByteArray Folder;
        QByteArray Recorded;
        int Fd;
        dev_t Device;
        bool EachFile;
    };
    // A deque: the batch keeps pointers to its folders while more are added.
    std::deque<T_OPEN> Open;

    // Opens the folder (once a batch); null, errno set, when it cannot.
    T_OPEN const *Add(T_HELD const *At, QByteArray const &Folder)
    {
        for (T_OPEN const &Known : Open)
            if (Known.At == At && Known.Folder == Folder)
                return &Known;
        if (At == nullptr || !At->IsOpen())
        {
            errno = At == nullptr || At->OpenError() == 0 ? EBADF : At->OpenError();
            return nullptr;
        }
        int const Fd =
            ::openat(At->Fd(), Folder.isEmpty() ? "." : Folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat Status;
        if (Fd < 0 || ::fstat(Fd, &Status) != 0)
        {
            int const Error = errno;
            if (Fd >= 0)
                ::close(Fd);
            errno = Error;
            return nullptr;
        }
        // A folder of a removed tree takes nothing (a new file in it would be
        // made, and lost with it).
        if (Status.st_nlink == 0)
        {
            ::close(Fd);
            errno = ENOENT;
            return nullptr;
        }
        Open.push_back({At, Folder, At->Inside(Folder), Fd, Status.st_dev, SyncsEachFile(Fd)});
        return &Open.back();
    }
    // The parent (Folder, inside the same held folder) whose name of the
    // folder Child is new: synced with the batch's folders.
    void AddParent(T_OPEN const *Child, QByteArray const &Folder)
    {
        if (T_OPEN const *Parent = Add(Child->At, Folder))
            Parents.push_back({Child, Parent});
    }
    T_OPEN const *ParentOf(T_OPEN const *Child) const
    {
        for (auto const &Pair : Parents)
            if (Pair.first == Child)
                return Pair.second;
        return nullptr;
    }
    // Syncs them: each folder where the file system wants it (Width at
    // once), else once per file system; the folders whose sync failed, with
    // the reason.
    QHash<T_OPEN const *, int> Sync(bool FoldersToo, int Width) const
    {
        QHash<T_OPEN const *, int> Failed;
        std::vector<dev_t> Done;
        std::vector<T_OPEN const *> Each;
        for (T_OPEN const &Folder : Open)
        {
            if (Folder.EachFile)
            {
                if (FoldersToo)
                    Each.push_back(&Folder);
                continue;
            }
            if (std::find(Done.begin(), Done.end(), Folder.Device) != Done.end())
                continue;
            Done.push_back(Folder.Device);
            if (int const Error = Syncfs(Folder.Fd); Error != 0)
                for (T_OPEN const &Other : Open)
                    if (!Other.EachFile && Other.Device == Folder.Device)
                        Failed.insert(&Other, Error);
        }
        std::vector<int> Errors(Each.size(), 0);
        UTILS_ForEachAtOnce(int(Each.size()), Width, [&](int At) {
            Errors[size_t(At)] = Fsync(Each[size_t(At)]->Fd, Each[size_t(At)]->Recorded);
            return 0;
        });
        for (size_t I = 0; I < Each.size(); ++I)
            if (Errors[I] != 0)
                Failed.insert(Each[I], Errors[I]);
        return Failed;
    }
    std::vector<std::pair<T_OPEN const *, T_OPEN const *>> Parents;
    ~T_FOLDERS()
    {
        for (T_OPEN const &Folder : Open)
            ::close(Folder.Fd);
    }
};

// Removes what the open folder Fd holds, links not followed, while Budget
// lasts (each entry removed takes one): 0 once it is empty, EAGAIN when the
// budget ran out first, else the system's error.
int EmptyFolder(int Fd, long &Budget)
{
    int const Copy = ::dup(Fd);
    DIR *Dir = Copy >= 0 ? ::fdopendir(Copy) : nullptr;
    if (Dir == nullptr)
    {
        int const Error = errno;
        if (Copy >= 0)
            ::close(Copy);
        return Error;
    }
    ::rewinddir(Dir);
    int Error = 0;
    while (dirent *Entry = ::readdir(Dir))
    {
        char const *Name = Entry->d_name;
        if (std::strcmp(Name, ".") == 0 || std::strcmp(Name, "..") == 0)
            continue;
        if (Budget <= 0)
        {
            Error = EAGAIN;
            break;
        }
        if (::unlinkat(Fd, Name, 0) == 0 || errno == ENOENT)
        {
            --Budget;
            continue;
        }
        if (errno != EISDIR && errno != EPERM)
        {
            Error = errno;
            continue;
        }
        int const Inner = ::openat(Fd, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (Inner < 0)
        {
            Error = errno;
            continue;
        }
        int const Below = EmptyFolder(Inner, Budget);
        ::close(Inner);
        if (Below == EAGAIN)
        {
            Error = EAGAIN;
            break;
        }
        if (Below != 0)
            Error = Below;
        else if (::unlinkat(Fd, Name, AT_REMOVEDIR) != 0 && errno != ENOENT)
            Error = errno;
        else
            --Budget;
    }
    ::closedir(Dir);
    return Error;
}

int RemoveTreeWithin(T_HELD const &At, QByteArray const &Rel, long Budget)
{
    if (!At.IsOpen())
        return At.OpenError() != 0 ? At.OpenError() : EBADF;
    int const Fd = ::openat(At.Fd(), Rel.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0)
    {
        if (errno == ENOENT)
            return 0;
        // A link or a file in its place goes as a file.
        if (errno == ENOTDIR || errno == ELOOP)
            return ::unlinkat(At.Fd(), Rel.constData(), 0) == 0 || errno == ENOENT ? 0 : errno;
        return errno;
    }
    int Error = EmptyFolder(Fd, Budget);
    ::close(Fd);
    if (Error == 0 && ::unlinkat(At.Fd(), Rel.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        Error = errno;
    if (Error == 0)
        Note("rmtree", At.Inside(Rel));
    return Error;
}
} // namespace

// ------------------------------------------------------------------- held
T_HELD::T_HELD(QByteArray const &Path, QByteArray const &RecordedName)
    : Descriptor(::open(Path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), Error(Descriptor < 0 ? errno : 0),
      Recorded(RecordedName.isEmpty() ? Path : RecordedName)
{
}

T_HELD::T_HELD(T_HELD const &At, QByteArray const &Rel)
    : Descriptor(At.IsOpen() ? ::openat(At.Fd(), Rel.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1),
      Error(Descriptor < 0 ? (At.IsOpen() ? errno : At.OpenError()) : 0), Recorded(At.Inside(Rel))
{
}

T_HELD::~T_HELD()
{
    if (Descriptor >= 0)
        ::close(Descriptor);
}

T_HELD::T_HELD(T_HELD &&Other) noexcept
    : Descriptor(Other.Descriptor), Error(Other.Error), Recorded(std::move(Other.Recorded))
{
    Other.Descriptor = -1;
}

T_HELD &T_HELD::operator=(T_HELD &&Other) noexcept
{
    if (this != &Other)
    {
        if (Descriptor >= 0)
            ::close(Descriptor);
        Descriptor = Other.Descriptor;
        Error = Other.Error;
        Recorded = std::move(Other.Recorded);
        Other.Descriptor = -1;
    }
    return *this;
}

QByteArray T_HELD::Inside(QByteArray const &Rel) const
{
    return Join(Recorded, Rel);
}

QString T_HELD::PathNow() const
{
    if (Descriptor < 0)
        return QFile::decodeName(Recorded);
    char Buffer[4096];
    QByteArray const Link = "/proc/self/fd/" + QByteArray::number(Descriptor);
    ssize_t const Got = ::readlink(Link.constData(), Buffer, sizeof Buffer - 1);
    if (Got <= 0)
        return QFile::decodeName(Recorded);
    return QFile::decodeName(QByteArray(Buffer, int(Got)));
}

// ---------------------------------------------------------------- changes
int MakeFolder(T_HELD const &At, QByteArray const &Rel)
{
    if (!At.IsOpen())
        return At.OpenError() != 0 ? At.OpenError() : EBADF;
    if (::mkdirat(At.Fd(), Rel.constData(), 0777) == 0)
    {
        Note("mkdir", At.Inside(Rel));
        return 0;
    }
    int Error = errno;
    struct stat Status;
    if (Error == EEXIST)
        Error = ::fstatat(At.Fd(), Rel.constData(), &Status, 0) != 0 ? errno : S_ISDIR(Status.st_mode) ? 0 : ENOTDIR;
    return Error;
}

int MakeFolderPath(QByteArray const &Path, std::vector<QByteArray> &NewNamesIn)
{
    struct stat Status;
    if (Path.isEmpty() || ::stat(Path.constData(), &Status) == 0)
        return Path.isEmpty() || S_ISDIR(Status.st_mode) ? 0 : ENOTDIR;
    int const Slash = Path.lastIndexOf('/');
    QByteArray const Above = Slash < 0 ? QByteArray(".") : Slash == 0 ? QByteArray("/") : Path.left(Slash);
    if (Slash >= 0 && Above != "/")
        if (int const Error = MakeFolderPath(Above, NewNamesIn); Error != 0)
            return Error;
    if (::mkdir(Path.constData(), 0777) != 0)
        return errno == EEXIST ? 0 : errno;
    Note("mkdir", Path);
    if (std::find(NewNamesIn.begin(), NewNamesIn.end(), Above) == NewNamesIn.end())
        NewNamesIn.push_back(Above);
    return 0;
}

int RemoveFile(T_HELD const &At, QByteArray const &Rel)
{
    if (!At.IsOpen())
        return At.OpenError() != 0 ? At.OpenError() : EBADF;
    if (::unlinkat(At.Fd(), Rel.constData(), 0) != 0)
        return errno == ENOENT ? 0 : errno;
    Note("unlink", At.Inside(Rel));
    return 0;
}

int RemoveTree(T_HELD const &At, QByteArray const &Rel)
{
    return RemoveTreeWithin(At, Rel, std::numeric_limits<long>::max());
}

int RemoveTreeSome(T_HELD const &At, QByteArray const &Rel, int Budget)
{
    return RemoveTreeWithin(At, Rel, std::max(1, Budget));
}

int Rename(T_HELD const &At, QByteArray const &From, QByteArray const &To)
{
    if (!At.IsOpen())
        return At.OpenError() != 0 ? At.OpenError() : EBADF;
    if (::renameat(At.Fd(), From.constData(), At.Fd(), To.constData()) != 0)
        return errno;
    Note("rename", At.Inside(From), At.Inside(To));
    return 0;
}

int SyncFolder(T_HELD const &At, QByteArray const &Rel)
{
    if (!At.IsOpen())
        return At.OpenError() != 0 ? At.OpenError() : EBADF;
    int const Fd = ::openat(At.Fd(), Rel.isEmpty() ? "." : Rel.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0)
        return errno;
    int const Error = Fsync(Fd, At.Inside(Rel));
    ::close(Fd);
    return Error;
}

int SyncFile(T_HELD const &At, QByteArray const &Rel)
{
    if (!At.IsOpen())
        return At.OpenError() != 0 ? At.OpenError() : EBADF;
    int const Fd = ::openat(At.Fd(), Rel.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (Fd < 0)
        return errno;
    int const Error = Fsync(Fd, At.Inside(Rel), true);
    ::close(Fd);
    return Error;
}

void RecordNote(QByteArray const &Text)
{
    Note("note", Text);
}

namespace
{
// The parent of Folder ("." or a path inside a held folder).
QByteArray ParentFolder(QByteArray const &Folder)
{
    int const Slash = Folder.lastIndexOf('/');
    return Slash < 0 ? QByteArray(".") : Folder.left(Slash);
}

void StoreBatch(std::vector<T_COMMIT> &Batch, bool Direct, int EachWidth = UTILS_ParallelSyncs)
{
    // Each content takes its name only once it is whole on disk: a full
    // disk, a kill or a power cut leaves the previous file or the new one,
    // never a partial one. The syncs are paid per batch: every content is
    // written, one sync makes them all durable, every name is given, one
    // more sync makes the names durable (a file system's sync, syncfs, for
    // many files at once, as a database's group commit). Where the file
    // system does not pass that sync on, each file and folder is synced on
    // its own, many at once: a batch costs a few of the disk's waits, not a
    // few for each file. Files made Direct have their names at once: only
    // the syncs follow. A folder asked for is made with its first file.
    size_t const Count = Batch.size();
    std::vector<int> Made(Count, 0);
    std::vector<QByteArray> Parents;
    for (size_t I = 0; I < Count; ++I)
    {
        Batch[I].Stored = false;
        Batch[I].Reason.clear();
    }
    bool Each = false;
    for (T_COMMIT const &File : Batch)
        if (File.At != nullptr && File.At->IsOpen() && SyncsEachFile(File.At->Fd()))
            Each = true;
    int const Width = Each ? EachWidth : 1;
    // Each file in one step, the largest first: its folder made when asked
    // for and missing (its parent synced with the names), opened, and the
    // file written. A file's bytes go while the folders of the others are
    // made: a folder holding many new ones makes them one at a time (its
    // file system locks it for each), and a large file's bytes cost the
    // disk a wait for each piece.
    std::vector<size_t> Order(Count);
    for (size_t I = 0; I < Count; ++I)
        Order[I] = I;
    std::stable_sort(Order.begin(), Order.end(),
                     [&Batch](size_t A, size_t B) { return Batch[A].Data.size() > Batch[B].Data.size(); });
    // A folder one file of the batch asks for is made for any of them.
    QSet<QPair<T_HELD const *, QByteArray>> Asked;
    for (T_COMMIT const &File : Batch)
        if (File.MakeFolder)
            Asked.insert({File.At, File.Folder});
    T_FOLDERS Folders;
    QMutex FoldersLock;
    std::vector<T_FOLDERS::T_OPEN const *> In(Count, nullptr);
    std::vector<QByteArray> Temporary(Count);
    UTILS_ForEachAtOnce(int(Count), Width, [&](int At) {
        size_t const I = Order[size_t(At)];
        T_COMMIT &File = Batch[I];
        struct stat Status;
        if (Asked.contains({File.At, File.Folder}) && File.At != nullptr && File.At->IsOpen() &&
            ::fstatat(File.At->Fd(), File.Folder.constData(), &Status, 0) != 0 &&
            ::mkdirat(File.At->Fd(), File.Folder.constData(), 0777) == 0)
        {
            Note("mkdir", File.At->Inside(File.Folder));
            Made[I] = 1;
        }
        {
            QMutexLocker Locker(&FoldersLock);
            In[I] = Folders.Add(File.At, File.Folder);
            if (In[I] == nullptr)
            {
                File.Reason = SystemReason(errno);
                return 0;
            }
            if (Made[I] != 0)
                Folders.AddParent(In[I], ParentFolder(File.Folder));
        }
        Temporary[I] = WriteFile(In[I]->Fd, In[I]->Recorded, File.Name, File.Data, false, Direct, File.Reason);
        return 0;
    });
    // Where each file is synced on its own, all of them together once
    // written: one of the disk's waits for the batch.
    UTILS_ForEachAtOnce(int(Count), Width, [&](int At) {
        size_t const I = size_t(At);
        if (Temporary[I].isEmpty() || !In[I]->EachFile)
            return 0;
        int const One = ::openat(In[I]->Fd, Temporary[I].constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        int const Error = One < 0 ? errno : Fsync(One, Join(In[I]->Recorded, Temporary[I]), true);
        if (One >= 0)
            ::close(One);
        if (Error == 0)
            return 0;
        if (::unlinkat(In[I]->Fd, Temporary[I].constData(), 0) == 0)
            Note("unlink", Join(In[I]->Recorded, Temporary[I]));
        Batch[I].Reason = SystemReason(Error);
        Temporary[I].clear();
        return 0;
    });
    if (!Direct)
    {
        QHash<T_FOLDERS::T_OPEN const *, int> const Failed = Folders.Sync(false, Width);
        UTILS_ForEachAtOnce(int(Count), Width, [&](int At) {
            size_t const I = size_t(At);
            T_COMMIT &File = Batch[I];
            if (Temporary[I].isEmpty())
                return 0;
            int Error = Failed.value(In[I], 0);
            if (Error == 0 && ::renameat(In[I]->Fd, Temporary[I].constData(), In[I]->Fd, File.Name.constData()) != 0)
                Error = errno;
            if (Error != 0)
            {
                if (::unlinkat(In[I]->Fd, Temporary[I].constData(), 0) == 0)
                    Note("unlink", Join(In[I]->Recorded, Temporary[I]));
                File.Reason = SystemReason(Error);
                Temporary[I].clear();
                return 0;
            }
            Note("rename", Join(In[I]->Recorded, Temporary[I]), Join(In[I]->Recorded, File.Name));
            if (File.Placed)
                File.Placed();
            return 0;
        });
    }
    // The new names themselves last a power cut once their folders are synced.
    QHash<T_FOLDERS::T_OPEN const *, int> const Failed = Folders.Sync(true, Width);
    for (size_t I = 0; I < Count; ++I)
    {
        T_COMMIT &File = Batch[I];
        if (Temporary[I].isEmpty())
            continue;
        // The file has its name: a folder whose sync failed is said, as a
        // store that may not last.
        int Error = Failed.value(In[I], 0);
        if (Error == 0 && Made[I] != 0)
            Error = Failed.value(Folders.ParentOf(In[I]), 0);
        if (Error != 0)
            File.Reason = SystemReason(Error);
        else
            File.Stored = true;
    }
}
} // namespace

void CommitFiles(std::vector<T_COMMIT> &Batch, int Width)
{
    StoreBatch(Batch, false, Width > 0 ? Width : UTILS_ParallelSyncs);
}

void WriteNewFiles(std::vector<T_COMMIT> &Batch)
{
    StoreBatch(Batch, true);
}

int WriteNewFileUnsynced(T_HELD const &At, QByteArray const &Folder, QByteArray const &Name, QByteArray const &Data)
{
    if (!At.IsOpen())
        return At.OpenError() != 0 ? At.OpenError() : EBADF;
    int const Fd = ::openat(At.Fd(), Folder.isEmpty() ? "." : Folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0)
        return errno;
    QString Reason;
    QByteArray const Made = WriteFile(Fd, At.Inside(Folder), Name, Data, false, true, Reason);
    int const Error = Made.isEmpty() ? (errno != 0 ? errno : EIO) : 0;
    ::close(Fd);
    return Error;
}

int ReplaceFile(T_HELD const &At, QByteArray const &Name, QByteArray const &Data, bool Sync)
{
    if (Sync)
    {
        std::vector<T_COMMIT> Batch;
        Batch.emplace_back(&At, ".", Name, Data);
        CommitFiles(Batch);
        return Batch[0].Stored ? 0 : EIO;
    }
    if (!At.IsOpen())
        return At.OpenError() != 0 ? At.OpenError() : EBADF;
    QString Reason;
    QByteArray const Made = WriteFile(At.Fd(), At.Name(), Name, Data, false, false, Reason);
    if (Made.isEmpty())
        return errno != 0 ? errno : EIO;
    int const Error = Rename(At, Made, Name);
    if (Error != 0 && ::unlinkat(At.Fd(), Made.constData(), 0) == 0)
        Note("unlink", At.Inside(Made));
    return Error;
}

void RemoveTemporariesOf(T_HELD const &At, QByteArray const &Name)
{
    if (!At.IsOpen())
        return;
    QByteArray const Prefix = Name + ".tmp-";
    std::vector<QByteArray> Found;
    BankFolder_ForEachName(At.Fd(), [&](char const *Entry) {
        if (std::strncmp(Entry, Prefix.constData(), size_t(Prefix.size())) == 0)
            Found.emplace_back(Entry);
    });
    RemoveFiles(At, Found);
}

bool GroupSyncs(T_HELD const &Folder)
{
    return Folder.IsOpen() && !SyncsEachFile(Folder.Fd());
}

int SyncFolders(T_HELD const &At, std::vector<QByteArray> const &Folders)
{
    if (!At.IsOpen())
        return At.OpenError() != 0 ? At.OpenError() : EBADF;
    if (!SyncsEachFile(At.Fd()))
        return Syncfs(At.Fd());
    return UTILS_ForEachAtOnce(int(Folders.size()), UTILS_ParallelSyncs,
                               [&](int I) { return SyncFolder(At, Folders[size_t(I)]); });
}

int SyncFilesAndFolders(T_HELD const &At, std::vector<QByteArray> const &Files)
{
    if (!At.IsOpen())
        return At.OpenError() != 0 ? At.OpenError() : EBADF;
    if (Files.empty())
        return 0;
    if (!SyncsEachFile(At.Fd()))
        return Syncfs(At.Fd());
    int Error = UTILS_ForEachAtOnce(int(Files.size()), UTILS_ParallelSyncs,
                                    [&](int I) { return SyncFile(At, Files[size_t(I)]); });
    std::vector<QByteArray> Folders;
    for (QByteArray const &File : Files)
        if (QByteArray const Folder = ParentFolder(File);
            std::find(Folders.begin(), Folders.end(), Folder) == Folders.end())
            Folders.push_back(Folder);
    if (int const Failed = SyncFolders(At, Folders); Failed != 0)
        Error = Failed;
    return Error;
}

void RemoveFiles(T_HELD const &At, std::vector<QByteArray> const &Rels)
{
    int const Width = At.IsOpen() && SyncsEachFile(At.Fd()) ? UTILS_ParallelSyncs : 1;
    UTILS_ForEachAtOnce(int(Rels.size()), Width, [&](int I) { return RemoveFile(At, Rels[size_t(I)]); });
}

namespace
{
QMutex &GateLock()
{
    static QMutex Lock;
    return Lock;
}
bool Frozen = false;
} // namespace

void FreezeChanges()
{
    QMutexLocker Locker(&GateLock());
    Frozen = true;
}

T_CHANGE_GATE::T_CHANGE_GATE()
{
    GateLock().lock();
    // The process is ending at once: the caller waits for that end, so
    // that it neither changes what a start reads nor says a store failed.
    while (Frozen)
    {
        GateLock().unlock();
        ::pause();
        GateLock().lock();
    }
}

T_CHANGE_GATE::~T_CHANGE_GATE()
{
    GateLock().unlock();
}

// ---------------------------------------------------------------- journal
namespace
{
// A record: this mark, the length of its content (4 bytes, little end
// first), 8 bytes of the content's MD5, then the content.
char const JournalMark[4] = {'D', 'R', 'X', 'J'};
int const JournalHead = 16;

QByteArray JournalSum(QByteArray const &Content)
{
    return QCryptographicHash::hash(Content, QCryptographicHash::Md5).left(8);
}

int WriteAllAt(int Fd, QByteArray const &Data, qint64 Offset)
{
    char const *Next = Data.constData();
    qint64 Left = Data.size();
    while (Left > 0)
    {
        ssize_t const Done = ::pwrite(Fd, Next, size_t(Left), off_t(Offset));
        if (Done < 0 && errno == EINTR)
            continue;
        if (Done <= 0)
            return Done < 0 ? errno : ENOSPC;
        Next += Done;
        Left -= Done;
        Offset += Done;
    }
    return 0;
}
} // namespace

void AppendRecordCount(QByteArray &Into, quint32 Value)
{
    for (int I = 0; I < 4; ++I)
        Into.append(char((Value >> (8 * I)) & 0xff));
}

void AppendRecordField(QByteArray &Into, QByteArray const &Value)
{
    AppendRecordCount(Into, quint32(Value.size()));
    Into += Value;
}

bool T_RECORD_READER::Count(quint32 &Value)
{
    if (Bytes.size() - At < 4)
        return false;
    Value = 0;
    for (int I = 0; I < 4; ++I)
        Value |= quint32(uchar(Bytes.at(At + I))) << (8 * I);
    At += 4;
    return true;
}

bool T_RECORD_READER::Field(QByteArray &Into)
{
    quint32 Size = 0;
    if (!Count(Size) || qint64(Size) > qint64(Bytes.size() - At))
        return false;
    Into = Bytes.mid(At, int(Size));
    At += int(Size);
    return true;
}

// The number after a record's files: its mark, its log, its number.
static char const NumberMark[4] = {'D', 'R', 'X', 'N'};
static int const NumberSize = 4 + 8 + 8;
// The fold's note: its mark, the log, the number, a checksum of these.
static char const FoldedMark[4] = {'D', 'R', 'X', 'F'};
static int const FoldedSize = 4 + 8 + 8 + 8;

static void AppendWord(QByteArray &Into, quint64 Value)
{
    for (int I = 0; I < 8; ++I)
        Into.append(char((Value >> (8 * I)) & 0xff));
}

static quint64 WordAt(QByteArray const &Bytes, int At)
{
    quint64 Value = 0;
    for (int I = 0; I < 8; ++I)
        Value |= quint64(uchar(Bytes.at(At + I))) << (8 * I);
    return Value;
}

// A record's number, after its files (none for a record of no log).
static void AppendNumber(QByteArray &Record, T_RECORD_NUMBER const &Number)
{
    if (Number.Log == 0)
        return;
    Record.append(NumberMark, 4);
    AppendWord(Record, Number.Log);
    AppendWord(Record, Number.Number);
}

// The number a record's bytes from At hold: false when they hold neither
// one nor nothing.
static bool NumberAt(QByteArray const &Record, int At, T_RECORD_NUMBER &Read)
{
    int const Left = Record.size() - At;
    if (Left == NumberSize && std::memcmp(Record.constData() + At, NumberMark, 4) == 0)
    {
        Read.Log = WordAt(Record, At + 4);
        Read.Number = WordAt(Record, At + 12);
        return true;
    }
    return Left == 0;
}

QByteArray EncodeJournalRecord(std::vector<T_COMMIT> const &Files, T_RECORD_NUMBER const &Number)
{
    QByteArray Record;
    AppendRecordCount(Record, quint32(Files.size()));
    for (T_COMMIT const &File : Files)
        for (QByteArray const *Field : {&File.Folder, &File.Name, &File.Data})
            AppendRecordField(Record, *Field);
    AppendNumber(Record, Number);
    return Record;
}

bool DecodeJournalRecord(QByteArray const &Record, std::vector<T_COMMIT> &Files, T_RECORD_NUMBER *Number)
{
    T_RECORD_READER Reader(Record);
    quint32 Count = 0;
    if (!Reader.Count(Count))
        return false;
    std::vector<T_COMMIT> Found;
    for (quint32 I = 0; I < Count; ++I)
    {
        QByteArray Folder, Name, Data;
        if (!Reader.Field(Folder) || !Reader.Field(Name) || !Reader.Field(Data) || Folder.isEmpty() ||
            Folder.contains('/') || Folder.startsWith('.') || Name.isEmpty() || Name.contains('/') ||
            Name.startsWith('.'))
            return false;
        Found.emplace_back(nullptr, Folder, Name, Data);
    }
    T_RECORD_NUMBER Read;
    if (!NumberAt(Record, Reader.Offset(), Read))
        return false;
    for (T_COMMIT &File : Found)
        Files.push_back(std::move(File));
    if (Number != nullptr)
        *Number = Read;
    return true;
}

// A record of what changed opens with a count no whole-file record holds
// and an empty folder name, which a reader of whole-file records refuses
// before it takes any file; then its mark, how its body is packed, the
// body (its files) and its number.
static quint32 const ChangeHeadCount = 0xffffffffu;
static char const ChangeMark[4] = {'D', 'R', 'X', 'C'};
// A file's forms in a record's body.
enum : quint32
{
    FormWhole = 0,
    FormChange = 1,
};
// How the body is packed: as it is, by zlib (Qt's qCompress form: the size
// unpacked, most significant byte first, then the stream), or each byte
// less the one 4 before it (a wrapping difference) then by zlib, which
// takes the tables of offsets a bank file ends with down to little.
enum : quint32
{
    PackedNot = 0,
    PackedZlib = 1,
    PackedSpread = 2,
};
static int const Spread = 4;
// No record's body is larger unpacked.
static quint32 const LargestBody = 1u << 28;

QByteArray RecordFileSum(QByteArray const &Content)
{
    return JournalSum(Content);
}

static QByteArray Spreaded(QByteArray Bytes)
{
    for (int I = Bytes.size() - 1; I >= Spread; --I)
        Bytes[I] = char(uchar(Bytes.at(I)) - uchar(Bytes.at(I - Spread)));
    return Bytes;
}

static QByteArray Unspreaded(QByteArray Bytes)
{
    for (int I = Spread; I < Bytes.size(); ++I)
        Bytes[I] = char(uchar(Bytes.at(I)) + uchar(Bytes.at(I - Spread)));
    return Bytes;
}

static bool Unpacked(QByteArray const &Small, QByteArray &Bytes)
{
    if (Small.size() < 4)
        return false;
    quint32 Size = 0;
    for (int I = 0; I < 4; ++I)
        Size = (Size << 8) | uchar(Small.at(I));
    if (Size > LargestBody)
        return false;
    Bytes = qUncompress(Small);
    return quint32(Bytes.size()) == Size;
}

QByteArray EncodeChangeRecord(std::vector<T_COMMIT> const &Files,
                              std::vector<QPair<QByteArray, QByteArray>> const &Bases, T_RECORD_NUMBER const &Number)
{
    QByteArray Body;
    AppendRecordCount(Body, quint32(Files.size()));
    for (size_t I = 0; I < Files.size(); ++I)
    {
        T_COMMIT const &File = Files[I];
        AppendRecordField(Body, File.Folder);
        AppendRecordField(Body, File.Name);
        AppendRecordField(Body, JournalSum(File.Data));
        QByteArray const *Base = I < Bases.size() && !Bases[I].first.isEmpty() ? &Bases[I].second : nullptr;
        if (Base != nullptr)
        {
            // What lies between the bytes both begin and both end with.
            int const Shorter = std::min(Base->size(), File.Data.size());
            int Prefix = 0;
            while (Prefix < Shorter && Base->at(Prefix) == File.Data.at(Prefix))
                ++Prefix;
            int Suffix = 0;
            while (Suffix < Shorter - Prefix &&
                   Base->at(Base->size() - 1 - Suffix) == File.Data.at(File.Data.size() - 1 - Suffix))
                ++Suffix;
            AppendRecordCount(Body, FormChange);
            AppendRecordField(Body, Bases[I].first);
            AppendRecordField(Body, JournalSum(*Base));
            AppendRecordCount(Body, quint32(Prefix));
            AppendRecordCount(Body, quint32(Suffix));
            AppendRecordField(Body, File.Data.mid(Prefix, File.Data.size() - Prefix - Suffix));
            continue;
        }
        AppendRecordCount(Body, FormWhole);
        AppendRecordField(Body, File.Data);
    }
    // The smallest of its forms.
    quint32 Packing = PackedNot;
    QByteArray Held = Body;
    if (Body.size() >= 64)
        for (quint32 const Way : {PackedZlib, PackedSpread})
        {
            QByteArray const Small = qCompress(Way == PackedSpread ? Spreaded(Body) : Body);
            if (Small.size() < Held.size())
            {
                Held = Small;
                Packing = Way;
            }
        }
    QByteArray Record;
    AppendRecordCount(Record, ChangeHeadCount);
    AppendRecordCount(Record, 0);
    Record.append(ChangeMark, 4);
    AppendRecordCount(Record, Packing);
    AppendRecordField(Record, Held);
    AppendNumber(Record, Number);
    return Record;
}

static bool PlainName(QByteArray const &Name)
{
    return !Name.isEmpty() && !Name.contains('/') && !Name.startsWith('.');
}

static bool DecodeChangeRecord(QByteArray const &Record, std::vector<T_RECORD_FILE> &Files, T_RECORD_NUMBER *Number)
{
    T_RECORD_READER Reader(Record);
    quint32 Head = 0, Empty = 0, Packing = 0;
    QByteArray Held;
    if (!Reader.Count(Head) || !Reader.Count(Empty) || Empty != 0 || Record.size() < 12 ||
        std::memcmp(Record.constData() + 8, ChangeMark, 4) != 0)
        return false;
    Reader.Count(Head);
    if (!Reader.Count(Packing) || !Reader.Field(Held))
        return false;
    T_RECORD_NUMBER Read;
    if (!NumberAt(Record, Reader.Offset(), Read))
        return false;
    QByteArray Body;
    if (Packing == PackedNot)
        Body = Held;
    else if (Packing != PackedZlib && Packing != PackedSpread)
        return false;
    else if (!Unpacked(Held, Body))
        return false;
    if (Packing == PackedSpread)
        Body = Unspreaded(Body);
    T_RECORD_READER InBody(Body);
    quint32 Count = 0;
    if (!InBody.Count(Count))
        return false;
    std::vector<T_RECORD_FILE> Found;
    for (quint32 I = 0; I < Count; ++I)
    {
        T_RECORD_FILE File;
        quint32 Form = 0;
        if (!InBody.Field(File.Folder) || !InBody.Field(File.Name) || !InBody.Field(File.Sum) || !InBody.Count(Form) ||
            !PlainName(File.Folder) || !PlainName(File.Name) || File.Sum.size() != 8)
            return false;
        if (Form == FormChange)
        {
            File.Change = true;
            if (!InBody.Field(File.BaseName) || !InBody.Field(File.BaseSum) || !InBody.Count(File.Prefix) ||
                !InBody.Count(File.Suffix) || !PlainName(File.BaseName) || File.BaseSum.size() != 8)
                return false;
        }
        else if (Form != FormWhole)
            return false;
        if (!InBody.Field(File.Data) || (!File.Change && JournalSum(File.Data) != File.Sum))
            return false;
        Found.push_back(std::move(File));
    }
    if (InBody.Offset() != Body.size())
        return false;
    for (T_RECORD_FILE &File : Found)
        Files.push_back(std::move(File));
    if (Number != nullptr)
        *Number = Read;
    return true;
}

bool DecodeRecordFiles(QByteArray const &Record, std::vector<T_RECORD_FILE> &Files, T_RECORD_NUMBER *Number)
{
    T_RECORD_READER Reader(Record);
    quint32 Head = 0;
    if (Reader.Count(Head) && Head == ChangeHeadCount)
        return DecodeChangeRecord(Record, Files, Number);
    std::vector<T_COMMIT> Whole;
    if (!DecodeJournalRecord(Record, Whole, Number))
        return false;
    for (T_COMMIT &Commit : Whole)
    {
        T_RECORD_FILE File;
        File.Folder = std::move(Commit.Folder);
        File.Name = std::move(Commit.Name);
        File.Data = std::move(Commit.Data);
        File.Sum = JournalSum(File.Data);
        Files.push_back(std::move(File));
    }
    return true;
}

bool RecordFileContent(T_RECORD_FILE const &File, QByteArray const &Base, QByteArray &Content)
{
    if (!File.Change)
    {
        Content = File.Data;
        return true;
    }
    if (JournalSum(Base) != File.BaseSum || quint64(File.Prefix) + File.Suffix > quint64(Base.size()))
        return false;
    QByteArray Made = Base.left(int(File.Prefix)) + File.Data + Base.right(int(File.Suffix));
    if (JournalSum(Made) != File.Sum)
        return false;
    Content = std::move(Made);
    return true;
}

QByteArray EncodeFolded(T_RECORD_NUMBER const &Folded)
{
    QByteArray Bytes(FoldedMark, 4);
    AppendWord(Bytes, Folded.Log);
    AppendWord(Bytes, Folded.Number);
    Bytes += JournalSum(Bytes);
    return Bytes;
}

T_RECORD_NUMBER DecodeFolded(QByteArray const &Bytes)
{
    T_RECORD_NUMBER Folded;
    if (Bytes.size() != FoldedSize || std::memcmp(Bytes.constData(), FoldedMark, 4) != 0 ||
        JournalSum(Bytes.left(FoldedSize - 8)) != Bytes.right(8))
        return Folded;
    Folded.Log = WordAt(Bytes, 4);
    Folded.Number = WordAt(Bytes, 12);
    return Folded;
}

T_JOURNAL::T_JOURNAL(T_HELD const *In, QByteArray Named) : At(In), Name(std::move(Named)) {}

T_JOURNAL::~T_JOURNAL() = default;

void T_JOURNAL::Close()
{
    Known = false;
    Good = 0;
}

void T_JOURNAL::SyncWithNextRecord(std::vector<QByteArray> const &Folders)
{
    for (QByteArray const &Folder : Folders)
        if (std::find(Above.begin(), Above.end(), Folder) == Above.end())
            Above.push_back(Folder);
}

namespace
{
// A record is written in pieces of this size at most.
qint64 const AppendPieceBytes = 16 * 1024;
QMutex PieceHookLock;
std::shared_ptr<std::function<void()>> PieceHookCall;

std::shared_ptr<std::function<void()>> PieceHook()
{
    QMutexLocker Locker(&PieceHookLock);
    return PieceHookCall;
}
} // namespace

void SetAppendPieceHookForTests(std::function<void()> Hook)
{
    QMutexLocker Locker(&PieceHookLock);
    PieceHookCall = Hook ? std::make_shared<std::function<void()>>(std::move(Hook)) : nullptr;
}

int T_JOURNAL::Append(QByteArray const &Record, std::function<void()> const &Placed)
{
    if (At == nullptr || !At->IsOpen())
        return At != nullptr && At->OpenError() != 0 ? At->OpenError() : EBADF;
    // A folder removed, or one that takes no new file, takes no record
    // either: what it would hold could not be stored in its files.
    struct stat Status;
    if (::fstat(At->Fd(), &Status) != 0)
        return errno;
    if (Status.st_nlink == 0)
        return ENOENT;
    if (::faccessat(At->Fd(), ".", W_OK, AT_EACCESS) != 0)
        return errno;
    QByteArray const Path = At->Inside(Name);
    // Opened for each record only: a file held open for writing would keep
    // its file system from being made read-only.
    bool Made = false;
    int Fd = ::openat(At->Fd(), Name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (Fd >= 0)
    {
        Made = true;
        Good = 0;
        Note("write", Path);
    }
    else if (errno == EEXIST)
        Fd = ::openat(At->Fd(), Name.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (Fd < 0)
        return errno;
    struct stat File;
    if (::fstat(Fd, &File) != 0)
    {
        int const Error = errno;
        ::close(Fd);
        return Error;
    }
    if (!Made && (!Known || File.st_size != Good))
    {
        // Left by a run whose records could not all be stored, or changed
        // by another: what follows its last whole record goes.
        qint64 Valid = 0;
        Read(*At, Name, &Valid);
        if (File.st_size != Valid)
        {
            if (::ftruncate(Fd, off_t(Valid)) != 0)
            {
                int const Error = errno;
                ::close(Fd);
                return Error;
            }
            Note("truncate", Path, QByteArray::number(Valid));
        }
        Good = Valid;
    }
    Known = true;
    QByteArray Frame(JournalHead, 0);
    std::memcpy(Frame.data(), JournalMark, 4);
    quint32 const Length = quint32(Record.size());
    for (int I = 0; I < 4; ++I)
        Frame[4 + I] = char((Length >> (8 * I)) & 0xff);
    std::memcpy(Frame.data() + 8, JournalSum(Record).constData(), 8);
    Frame += Record;
    int Error = 0;
    // Written a piece at a time, each under the gate: a process's end asked
    // for meanwhile waits for one piece, not for the whole record (on a slow
    // disk, a large one takes seconds). A record cut so is not taken by a
    // start and was never placed: its settings are said unstored. The last
    // piece and the word that it is placed go together.
    for (qint64 Done = 0; Done < Frame.size();)
    {
        qint64 const Piece = std::min<qint64>(AppendPieceBytes, Frame.size() - Done);
        {
            T_CHANGE_GATE const Gate;
            QByteArray const Bytes = QByteArray::fromRawData(Frame.constData() + Done, int(Piece));
            Error = WriteAllAt(Fd, Bytes, Good + Done);
            if (Error != 0)
                break;
            Note("append", Path, Bytes.toHex());
            Done += Piece;
            if (Done == Frame.size() && Placed)
                Placed();
        }
        if (Done < Frame.size())
            if (std::shared_ptr<std::function<void()>> const Hook = PieceHook())
                (*Hook)();
    }
    if (Error == 0)
    {
        // The record's sync, its folder's for a file just made, and those of
        // the folders that name a folder just made above it (all at once
        // where each costs the disk its own wait).
        int const Count = (Made ? 2 : 1) + int(Above.size());
        Error = UTILS_ForEachAtOnce(Count, SyncsEachFile(Fd) ? Count : 1, [&](int I) {
            if (I == 0)
                return Fsync(Fd, Path, true);
            if (Made && I == 1)
                return Fsync(At->Fd(), At->Name());
            QByteArray const &Folder = Above[size_t(I - (Made ? 2 : 1))];
            int const Open = ::open(Folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (Open < 0)
                return errno;
            int const Failed = Fsync(Open, Folder);
            ::close(Open);
            return Failed;
        });
        if (Error == 0)
            Above.clear();
    }
    if (Error != 0)
    {
        // Taken back: the next record is written where this one began.
        if (::ftruncate(Fd, off_t(Good)) == 0)
            Note("truncate", Path, QByteArray::number(Good));
        else
            Known = false;
        ::close(Fd);
        return Error;
    }
    ::close(Fd);
    Good += Frame.size();
    return 0;
}

bool T_JOURNAL::StillHeld() const
{
    if (At == nullptr || !At->IsOpen())
        return false;
    struct stat Status;
    if (::fstat(At->Fd(), &Status) != 0 || Status.st_nlink == 0)
        return false;
    return ::fstatat(At->Fd(), Name.constData(), &Status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(Status.st_mode) &&
           Status.st_size >= Good;
}

int T_JOURNAL::Clear()
{
    if (!Known || Good == 0 || At == nullptr || !At->IsOpen())
        return 0;
    int const Fd = ::openat(At->Fd(), Name.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (Fd < 0)
        return errno == ENOENT ? 0 : errno;
    int const Error = ::ftruncate(Fd, 0) == 0 ? 0 : errno;
    ::close(Fd);
    if (Error != 0)
        return Error;
    Note("truncate", At->Inside(Name), "0");
    Good = 0;
    return 0;
}

int T_JOURNAL::Remove()
{
    Close();
    return At != nullptr && At->IsOpen() ? RemoveFile(*At, Name) : 0;
}

QList<QByteArray> T_JOURNAL::Read(T_HELD const &At, QByteArray const &Name, qint64 *Valid, bool *WholeAfter,
                                  QList<QByteArray> *After)
{
    QList<QByteArray> Records;
    if (Valid != nullptr)
        *Valid = 0;
    if (WholeAfter != nullptr)
        *WholeAfter = false;
    if (!At.IsOpen())
        return Records;
    int const File = ::openat(At.Fd(), Name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (File < 0)
        return Records;
    QByteArray Bytes;
    char Buffer[65536];
    for (;;)
    {
        ssize_t const Got = ::read(File, Buffer, sizeof Buffer);
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0)
            break;
        Bytes.append(Buffer, int(Got));
    }
    ::close(File);
    // The content of a whole record at Offset, or a null array.
    auto const WholeAt = [&Bytes](qint64 Offset) {
        if (Bytes.size() - Offset < JournalHead || std::memcmp(Bytes.constData() + Offset, JournalMark, 4) != 0)
            return QByteArray();
        quint32 Length = 0;
        for (int I = 0; I < 4; ++I)
            Length |= quint32(uchar(Bytes.at(int(Offset) + 4 + I))) << (8 * I);
        if (qint64(Length) > Bytes.size() - Offset - JournalHead)
            return QByteArray();
        QByteArray Content = Bytes.mid(int(Offset) + JournalHead, int(Length));
        if (JournalSum(Content) != Bytes.mid(int(Offset) + 8, 8))
            return QByteArray();
        // Not null, even when empty.
        Content.detach();
        return Content.isNull() ? QByteArray("", 0) : Content;
    };
    qint64 At0 = 0;
    for (QByteArray Content = WholeAt(0); !Content.isNull(); Content = WholeAt(At0))
    {
        Records.append(Content);
        At0 += JournalHead + qint64(Content.size());
    }
    if (Valid != nullptr)
        *Valid = At0;
    if (WholeAfter != nullptr)
        for (qint64 Next = Bytes.indexOf(QByteArray(JournalMark, 4), int(At0) + 1);
             Next >= 0 && (!*WholeAfter || After != nullptr);)
        {
            QByteArray const Content = WholeAt(Next);
            if (Content.isNull())
            {
                Next = Bytes.indexOf(QByteArray(JournalMark, 4), int(Next) + 1);
                continue;
            }
            *WholeAfter = true;
            if (After == nullptr)
                break;
            After->append(Content);
            Next = Bytes.indexOf(QByteArray(JournalMark, 4), int(Next + JournalHead + Content.size()));
        }
    return Records;
}
} // namespace BankFile
