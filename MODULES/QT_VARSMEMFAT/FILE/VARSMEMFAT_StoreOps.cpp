#include "VARSMEMFAT_StoreOps.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/statfs.h>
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

// FUSE does not pass a file system's sync (syncfs) to the storage behind it
// (the kernel answers it alone): there each file and folder is synced.
bool SyncsEachFile(int Fd)
{
    struct statfs Status;
    return ::fstatfs(Fd, &Status) != 0 || Status.f_type == 0x65735546;
}

int Fsync(int Fd, QByteArray const &Recorded, bool DataOnly = false)
{
    if ((DataOnly ? ::fdatasync(Fd) : ::fsync(Fd)) != 0)
        return errno;
    Note("fsync", Recorded);
    return 0;
}

int Syncfs(int Fd)
{
    if (::syncfs(Fd) != 0)
        return errno;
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
    // Syncs them: each folder where the file system wants it, else once per
    // file system; the folders whose sync failed, with the reason.
    QHash<T_OPEN const *, int> Sync(bool FoldersToo) const
    {
        QHash<T_OPEN const *, int> Failed;
        std::vector<dev_t> Done;
        for (T_OPEN const &Folder : Open)
        {
            if (Folder.EachFile)
            {
                if (FoldersToo)
                    if (int const Error = Fsync(Folder.Fd, Folder.Recorded); Error != 0)
                        Failed.insert(&Folder, Error);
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
        return Failed;
    }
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
void StoreBatch(std::vector<T_COMMIT> &Batch, bool Direct)
{
    // Each content takes its name only once it is whole on disk: a full
    // disk, a kill or a power cut leaves the previous file or the new one,
    // never a partial one. The syncs are paid per batch: every content is
    // written, one sync makes them all durable, every name is given, one
    // more sync makes the names durable (a file system's sync, syncfs, for
    // many files at once, as a database's group commit; each file and folder
    // on its own where the file system does not pass that sync on). Files
    // made Direct have their names at once: only the syncs follow.
    T_FOLDERS Folders;
    std::vector<T_FOLDERS::T_OPEN const *> In(Batch.size(), nullptr);
    std::vector<QByteArray> Made(Batch.size());
    for (size_t I = 0; I < Batch.size(); ++I)
    {
        T_COMMIT &File = Batch[I];
        File.Stored = false;
        File.Reason.clear();
        In[I] = Folders.Add(File.At, File.Folder);
        if (In[I] == nullptr)
        {
            File.Reason = SystemReason(errno);
            continue;
        }
        Made[I] = WriteFile(In[I]->Fd, In[I]->Recorded, File.Name, File.Data, In[I]->EachFile, Direct, File.Reason);
    }
    if (!Direct)
    {
        QHash<T_FOLDERS::T_OPEN const *, int> const Failed = Folders.Sync(false);
        for (size_t I = 0; I < Batch.size(); ++I)
        {
            T_COMMIT &File = Batch[I];
            if (Made[I].isEmpty())
                continue;
            int Error = Failed.value(In[I], 0);
            if (Error == 0 && ::renameat(In[I]->Fd, Made[I].constData(), In[I]->Fd, File.Name.constData()) != 0)
                Error = errno;
            if (Error != 0)
            {
                if (::unlinkat(In[I]->Fd, Made[I].constData(), 0) == 0)
                    Note("unlink", Join(In[I]->Recorded, Made[I]));
                File.Reason = SystemReason(Error);
                Made[I].clear();
                continue;
            }
            Note("rename", Join(In[I]->Recorded, Made[I]), Join(In[I]->Recorded, File.Name));
            if (File.Placed)
                File.Placed();
        }
    }
    // The new names themselves last a power cut once their folders are synced.
    QHash<T_FOLDERS::T_OPEN const *, int> const Failed = Folders.Sync(true);
    for (size_t I = 0; I < Batch.size(); ++I)
    {
        T_COMMIT &File = Batch[I];
        if (Made[I].isEmpty())
            continue;
        // The file has its name: a folder whose sync failed is said, as a
        // store that may not last.
        if (int const Error = Failed.value(In[I], 0); Error != 0)
            File.Reason = SystemReason(Error);
        else
            File.Stored = true;
    }
}
} // namespace

void CommitFiles(std::vector<T_COMMIT> &Batch)
{
    StoreBatch(Batch, false);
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
    int Error = 0;
    for (QByteArray const &Folder : Folders)
        if (int const Failed = SyncFolder(At, Folder); Failed != 0)
            Error = Failed;
    return Error;
}
} // namespace BankFile
