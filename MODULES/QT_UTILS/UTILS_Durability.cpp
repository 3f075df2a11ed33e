/*
 * Makes written data durable, choosing between one sync of the whole file system and a sync of
 * each file and folder. UTILS_SyncsEachFile makes that choice; UTILS_SyncTree then either calls
 * UTILS_SyncFileSystem or lists the tree and spreads the single syncs over threads. Errors travel
 * as return values, 0 or an errno number, and a failure does not stop the remaining syncs of a
 * tree. The path functions below sync a file or its parent folder by name, and the settings
 * functions build on them.
 */
#include "UTILS_Durability.h"

#include "UTILS_SessionFolder.h"

#include <QFile>
#include <QSettings>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
long const FuseMagic = 0x65735546;
// Folders deeper than this are not walked (a loop of bind mounts, say).
int const DeepestFolder = 64;

using T_SYNC_CALL = std::function<int(int, bool)>;
// Guards TestCall, which helper threads read while it may be replaced. The call itself runs
// outside the lock, so several syncs can be in it at once.
std::mutex CallLock;
std::shared_ptr<T_SYNC_CALL> TestCall;

// The test's call, kept alive for as long as it runs.
std::shared_ptr<T_SYNC_CALL> SyncCall()
{
    std::lock_guard<std::mutex> Locker(CallLock);
    return TestCall;
}

int SyncOne(int Fd, bool DataOnly = false)
{
    if (std::shared_ptr<T_SYNC_CALL> const Call = SyncCall())
        return (*Call)(Fd, false);
    if ((DataOnly ? ::fdatasync(Fd) : ::fsync(Fd)) == 0)
        return 0;
    // Saved before fstat, which may overwrite errno.
    int const Error = errno;
    // A pipe or a terminal has nothing on a disk to store.
    struct stat Status;
    if (Error == EINVAL && ::fstat(Fd, &Status) == 0 && !S_ISREG(Status.st_mode) && !S_ISDIR(Status.st_mode))
        return 0;
    return Error;
}

// The paths (relative to Top) of the files and folders under Folder.
void ListTree(int Top, std::string const &Folder, int Depth, std::vector<std::string> &Found)
{
    // Top itself is depth 0, so folders down to depth 64 are listed; a deeper one is neither
    // listed nor added to Found.
    if (Depth > DeepestFolder)
        return;
    int const Fd = ::openat(Top, Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0)
        return;
    // From here the stream owns Fd and closedir closes it; only when this fails must Fd be closed
    // by hand.
    DIR *Listing = ::fdopendir(Fd);
    if (Listing == nullptr)
    {
        ::close(Fd);
        return;
    }
    // Subfolders are kept until the listing is closed, so the recursion holds no descriptor open
    // per level.
    std::vector<std::string> Folders;
    while (struct dirent *Entry = ::readdir(Listing))
    {
        std::string const Name = Entry->d_name;
        if (Name == "." || Name == "..")
            continue;
        std::string const Path = Folder + "/" + Name;
        struct stat Status;
        if (::fstatat(Top, Path.c_str(), &Status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Links, pipes and other special entries match neither test and are left out.
        if (S_ISDIR(Status.st_mode))
            Folders.push_back(Path);
        else if (S_ISREG(Status.st_mode))
            Found.push_back(Path);
    }
    ::closedir(Listing);
    for (std::string const &Path : Folders)
        ListTree(Top, Path, Depth + 1, Found);
    // A folder is added after everything below it: "./a/b", then "./a", then ".".
    Found.push_back(Folder);
}
}

bool UTILS_SyncsEachFile(int Fd)
{
    struct statfs Status;
    // A failed query also answers true, which leads to the slower way that does not rely on the
    // file system's own sync.
    return ::fstatfs(Fd, &Status) != 0 || long(Status.f_type) == FuseMagic;
}

int UTILS_SyncFileSystem(int Fd)
{
    if (std::shared_ptr<T_SYNC_CALL> const Call = SyncCall())
        return (*Call)(Fd, true);
    return ::syncfs(Fd) == 0 ? 0 : errno;
}

int UTILS_SyncWhole(int Fd)
{
    if (!UTILS_SyncsEachFile(Fd))
        return UTILS_SyncFileSystem(Fd);
    return SyncOne(Fd);
}

// The threads share the counter Next, and each claims the next index until Count is reached. An
// error does not stop the other steps. The error returned is the first one recorded in time, not
// the one with the lowest index.
int UTILS_ForEachAtOnce(int Count, int Width, std::function<int(int)> const &Step)
{
    std::atomic<int> Next{0};
    std::atomic<int> First{0};
    auto const Run = [&]() {
        for (int At = Next++; At < Count; At = Next++)
            if (int const Error = Step(At); Error != 0)
            {
                int Expected = 0;
                // Succeeds only while First is still 0, so later errors do not replace the first.
                First.compare_exchange_strong(Expected, Error);
            }
    };
    std::vector<std::thread> Helpers;
    // Counts from 1 because the calling thread works too: Count 3 and Width 32 start two helpers.
    // A Count of 0 or a Width of 1 starts none.
    for (int I = 1; I < std::min(Width, Count); ++I)
        Helpers.emplace_back(Run);
    Run();
    // The helpers use Next, First and Step by reference, so they must have ended before this
    // function returns.
    for (std::thread &Helper : Helpers)
        Helper.join();
    return First.load();
}

int UTILS_SyncTree(int Fd)
{
    if (!UTILS_SyncsEachFile(Fd))
        return UTILS_SyncFileSystem(Fd);
    // Files before the folders that name them, the deepest folders first.
    std::vector<std::string> Paths;
    ListTree(Fd, ".", 0, Paths);
    std::vector<std::string> Files;
    std::vector<std::string> Folders;
    for (std::string const &Path : Paths)
    {
        struct stat Status;
        // A path that vanished since the listing lands in Files, where the failed open with ENOENT
        // counts as done.
        bool const Folder = ::fstatat(Fd, Path.c_str(), &Status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(Status.st_mode);
        (Folder ? Folders : Files).push_back(Path);
    }
    auto const Sync = [Fd](std::vector<std::string> const &List) {
        return UTILS_ForEachAtOnce(int(List.size()), UTILS_ParallelSyncs, [&](int At) {
            int const One = ::openat(Fd, List[size_t(At)].c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (One < 0)
                return errno == ENOENT ? 0 : errno;
            int const Error = SyncOne(One);
            ::close(One);
            return Error;
        });
    };
    // The file syncs have all ended before the first folder sync starts, and the folders are
    // synced even if a file failed.
    int const FilesError = Sync(Files);
    int const FoldersError = Sync(Folders);
    return FilesError != 0 ? FilesError : FoldersError;
}

int UTILS_SyncTreeAt(char const *Path)
{
    int const Fd = ::open(Path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (Fd < 0)
        return errno;
    int const Error = UTILS_SyncTree(Fd);
    ::close(Fd);
    return Error;
}

void UTILS_SyncSessionInBackground(std::vector<char const *> const &Paths, bool Whole, std::function<void(int)> Done)
{
    int const Held = UTILS_SessionFolderFd();
    // The thread gets a descriptor of its own to close, so the held one stays open and untouched.
    int const Session = Held >= 0 ? ::fcntl(Held, F_DUPFD_CLOEXEC, 0) : ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Session < 0)
    {
        // No thread has been started yet, so here Done runs on the caller's thread.
        Done(errno);
        return;
    }
    // Copied into strings because the detached thread may outlive the caller's pointers.
    std::vector<std::string> Folders(Paths.begin(), Paths.end());
    std::thread([Session, Folders, Whole, Done]() {
        int Error = 0;
        // One sync of the file system serves every folder of it.
        if (!UTILS_SyncsEachFile(Session))
        {
            Error = UTILS_SyncFileSystem(Session);
            ::close(Session);
            Done(Error);
            return;
        }
        for (std::string const &Path : Folders)
        {
            // A link is not followed: nothing outside the session.
            int const Fd = ::openat(Session, Path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // A folder that cannot be opened is passed over and does not count as an error.
            if (Fd < 0)
                continue;
            // Only the first error is kept, and the remaining folders are still synced.
            if (int const Failed = Whole ? UTILS_SyncTree(Fd) : UTILS_SyncWhole(Fd); Failed != 0 && Error == 0)
                Error = Failed;
            ::close(Fd);
        }
        ::close(Session);
        Done(Error);
    }).detach();
}

void UTILS_SetSyncCallForTests(std::function<int(int Fd, bool WholeFileSystem)> Call)
{
    std::lock_guard<std::mutex> Locker(CallLock);
    TestCall = Call ? std::make_shared<T_SYNC_CALL>(std::move(Call)) : nullptr;
}

int UTILS_SyncOne(int Fd, bool DataOnly)
{
    return SyncOne(Fd, DataOnly);
}

namespace
{
// The file or folder at Path synced, a link at Path followed or not.
int SyncAt(char const *Path, bool Folder, bool Follow)
{
    int const Fd = ::open(Path, (Folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC | (Follow ? 0 : O_NOFOLLOW));
    if (Fd < 0)
        return errno;
    int const Error = SyncOne(Fd);
    ::close(Fd);
    return Error;
}

// The open file or folder at Path, links followed, synced.
int SyncFollowed(char const *Path, bool Folder)
{
    return SyncAt(Path, Folder, true);
}
}

int UTILS_SyncPath(char const *Path, bool Folder)
{
    return SyncAt(Path, Folder, false);
}

int UTILS_SyncNameOf(char const *Path)
{
    // The folder that really holds the name: through links to it, or to
    // a folder above it.
    std::unique_ptr<char, decltype(&std::free)> const Real(::realpath(Path, nullptr), &std::free);
    // When the path cannot be resolved, for instance because the name is gone, its text is used as
    // given.
    std::string Folder = Real ? Real.get() : Path;
    // Trailing slashes would otherwise be taken for the separator, and "a/b/" would yield "a/b"
    // instead of "a".
    while (Folder.size() > 1 && Folder.back() == '/')
        Folder.pop_back();
    // The parent is cut out of the text: "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives
    // the current folder.
    size_t const Slash = Folder.rfind('/');
    if (Slash == std::string::npos)
        Folder = ".";
    else
        Folder.resize(Slash == 0 ? 1 : Slash);
    return SyncFollowed(Folder.c_str(), true);
}

// The name is synced only once the contents are, so a failed file sync returns without touching
// the folder.
int UTILS_SyncFileAndName(char const *Path)
{
    if (int const Error = SyncFollowed(Path, false); Error != 0)
        return Error;
    return UTILS_SyncNameOf(Path);
}

void UTILS_StartWriteBack(int Fd, long long Offset, long long Length)
{
    ::sync_file_range(Fd, off64_t(Offset), off64_t(Length), SYNC_FILE_RANGE_WRITE);
}

bool UTILS_RemoveUnnamedLock(QString const &Path)
{
    QByteArray const Lock = QFile::encodeName(Path + QStringLiteral(".lock"));
    // O_NONBLOCK keeps the open from waiting if a pipe bears this name; the S_ISREG test below
    // then leaves it alone.
    int const Fd = ::open(Lock.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (Fd < 0)
        return false;
    // Qt writes the holder's id, name and host in one write once it holds
    // the file's flock; one killed before that leaves the file without it.
    char Text[32];
    ssize_t const Read = ::read(Fd, Text, sizeof(Text));
    // A line break within the first 32 bytes marks the lock as named; an empty file has none.
    bool const Named = Read > 0 && std::find(Text, Text + Read, '\n') != Text + Read;
    struct stat Status = {};
    // The order matters: unlink is reached only with the flock in hand, so a live process that
    // holds it but has not yet written its name keeps its file.
    bool const Removed = !Named && ::fstat(Fd, &Status) == 0 && S_ISREG(Status.st_mode) &&
                         ::flock(Fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(Lock.constData()) == 0;
    ::close(Fd);
    return Removed;
}

int UTILS_StoreSettings(QSettings &Settings)
{
    // Must come before sync(), which takes Qt's lock file itself and would wait on a leftover one.
    if (Settings.format() == QSettings::IniFormat && !Settings.fileName().isEmpty())
        UTILS_RemoveUnnamedLock(Settings.fileName());
    Settings.sync();
    if (Settings.status() != QSettings::NoError)
        return EIO;
    QString const Path = Settings.fileName();
    // Settings kept in another format, or without a file, get no sync beyond Qt's own.
    if (Path.isEmpty() || Settings.format() != QSettings::IniFormat)
        return 0;
    return UTILS_SyncFileAndName(QFile::encodeName(Path).constData());
}
