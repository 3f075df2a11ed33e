// slowdisk: a FUSE pass-through over a folder that waits as a slow disk does:
// a delay per write call, per sync (fsync, fdatasync, a folder's fsync) and
// per change of a name (create, mkdir, rename, unlink, rmdir, link, symlink).
// For the tests and benchmarks of what the device stores on such a disk; run
// in a private mount namespace.
//
//   slowdisk BACKING MOUNTPOINT [--sync-ms N] [--write-ms N] [--name-ms N] [--cut-bytes N]
//            [--log FILE] [--hold FILE] [--fail FILE] [--hold-under PATH] [--hold-what all|files|folders]
//
// It says "slowdisk: mounted" on its standard output once the mount serves,
// and with --log appends one line per delayed operation to FILE (outside the
// mount): "<CLOCK_MONOTONIC seconds> <sync|write|name> <path>", written when
// the operation starts. With --hold, a sync (of a path under PATH, a path
// in the mount starting with "/", when given; that path alone when it ends
// with "$") waits for as long as FILE
// (outside the mount) exists: a disk that stops answering, for as long as a
// test wants; --hold-what holds the syncs of files only, or of folders only.
// With --fail, those syncs fail with EIO for as long as that FILE exists
// (a disk that gives errors).
// With --cut-bytes, a write is served in pieces of at most N bytes, each
// costing a write call's delay (a disk whose cost grows with the bytes, as
// a kernel that passes writes to FUSE a page at a time makes it).
// It ends when the mount is unmounted, or on SIGTERM or SIGINT.

#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace
{
int Backing = -1;
long SyncMs = 0;
long WriteMs = 0;
long CutBytes = 0;
long NameMs = 0;
int LogFd = -1;
std::mutex LogLock;
std::string HoldFile;
std::string FailFile;
std::string HoldUnder = "/";
std::string HoldWhat = "all";

// Path of the FUSE request, relative to the backing folder.
std::string Rel(char const *Path)
{
    // Of what was removed while open: no name (its calls fail with ENOENT).
    if (Path == nullptr)
        return std::string();
    while (*Path == '/')
        ++Path;
    return *Path == 0 ? std::string(".") : std::string(Path);
}

void Wait(long Ms, char const *Kind, char const *Path)
{
    // A file or folder removed while open has no path any more.
    if (Path == nullptr)
        Path = "(removed)";
    if (LogFd >= 0)
    {
        timespec Now;
        clock_gettime(CLOCK_MONOTONIC, &Now);
        char Line[PATH_MAX + 64];
        int const Size =
            std::snprintf(Line, sizeof Line, "%ld.%09ld %s %s\n", long(Now.tv_sec), long(Now.tv_nsec), Kind, Path);
        std::lock_guard<std::mutex> Locker(LogLock);
        if (Size > 0 && ::write(LogFd, Line, size_t(std::min<int>(Size, int(sizeof Line) - 1))) < 0)
            std::perror("slowdisk: log");
    }
    if (Ms <= 0)
        return;
    timespec Delay{Ms / 1000, (Ms % 1000) * 1000000L};
    while (nanosleep(&Delay, &Delay) != 0 && errno == EINTR)
    {
    }
}

int Result(int Code)
{
    return Code < 0 ? -errno : Code;
}

void *Init(fuse_conn_info *, fuse_config *Config)
{
    Config->use_ino = 1;
    // Every read and write reaches the backing folder as it comes.
    Config->direct_io = 0;
    Config->kernel_cache = 0;
    // A file removed while open goes at once, as on a disk: no hidden
    // stand-in keeps its folder from being removed.
    Config->hard_remove = 1;
    std::printf("slowdisk: mounted\n");
    std::fflush(stdout);
    return nullptr;
}

int GetAttr(char const *Path, struct stat *Status, fuse_file_info *Info)
{
    if (Info != nullptr)
        return Result(::fstat(int(Info->fh), Status));
    return Result(::fstatat(Backing, Rel(Path).c_str(), Status, AT_SYMLINK_NOFOLLOW));
}

int Access(char const *Path, int Mask)
{
    return Result(::faccessat(Backing, Rel(Path).c_str(), Mask, 0));
}

int ReadLink(char const *Path, char *Buffer, size_t Size)
{
    ssize_t const Got = ::readlinkat(Backing, Rel(Path).c_str(), Buffer, Size - 1);
    if (Got < 0)
        return -errno;
    Buffer[Got] = 0;
    return 0;
}

int ReadDir(char const *Path, void *Buffer, fuse_fill_dir_t Fill, off_t, fuse_file_info *, fuse_readdir_flags)
{
    int const Fd = ::openat(Backing, Rel(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0)
        return -errno;
    DIR *Dir = ::fdopendir(Fd);
    if (Dir == nullptr)
    {
        int const Error = errno;
        ::close(Fd);
        return -Error;
    }
    while (dirent *Entry = ::readdir(Dir))
    {
        struct stat Status = {};
        Status.st_ino = Entry->d_ino;
        Status.st_mode = mode_t(Entry->d_type) << 12;
        if (Fill(Buffer, Entry->d_name, &Status, 0, fuse_fill_dir_flags(0)) != 0)
            break;
    }
    ::closedir(Dir);
    return 0;
}

int MkDir(char const *Path, mode_t Mode)
{
    Wait(NameMs, "name", Path);
    return Result(::mkdirat(Backing, Rel(Path).c_str(), Mode));
}

int Unlink(char const *Path)
{
    Wait(NameMs, "name", Path);
    return Result(::unlinkat(Backing, Rel(Path).c_str(), 0));
}

int RmDir(char const *Path)
{
    Wait(NameMs, "name", Path);
    return Result(::unlinkat(Backing, Rel(Path).c_str(), AT_REMOVEDIR));
}

int SymLink(char const *Target, char const *Path)
{
    Wait(NameMs, "name", Path);
    return Result(::symlinkat(Target, Backing, Rel(Path).c_str()));
}

int Rename(char const *From, char const *To, unsigned int Flags)
{
    if (Flags != 0)
        return -EINVAL;
    Wait(NameMs, "name", To);
    return Result(::renameat(Backing, Rel(From).c_str(), Backing, Rel(To).c_str()));
}

int Link(char const *From, char const *To)
{
    Wait(NameMs, "name", To);
    return Result(::linkat(Backing, Rel(From).c_str(), Backing, Rel(To).c_str(), 0));
}

int ChMod(char const *Path, mode_t Mode, fuse_file_info *Info)
{
    if (Info != nullptr)
        return Result(::fchmod(int(Info->fh), Mode));
    return Result(::fchmodat(Backing, Rel(Path).c_str(), Mode, 0));
}

int ChOwn(char const *Path, uid_t User, gid_t Group, fuse_file_info *Info)
{
    if (Info != nullptr)
        return Result(::fchown(int(Info->fh), User, Group));
    return Result(::fchownat(Backing, Rel(Path).c_str(), User, Group, AT_SYMLINK_NOFOLLOW));
}

int Truncate(char const *Path, off_t Size, fuse_file_info *Info)
{
    if (Info != nullptr)
        return Result(::ftruncate(int(Info->fh), Size));
    int const Fd = ::openat(Backing, Rel(Path).c_str(), O_WRONLY | O_CLOEXEC);
    if (Fd < 0)
        return -errno;
    int const Code = Result(::ftruncate(Fd, Size));
    ::close(Fd);
    return Code;
}

int UTimeNs(char const *Path, timespec const Times[2], fuse_file_info *Info)
{
    if (Info != nullptr)
        return Result(::futimens(int(Info->fh), Times));
    return Result(::utimensat(Backing, Rel(Path).c_str(), Times, AT_SYMLINK_NOFOLLOW));
}

int Create(char const *Path, mode_t Mode, fuse_file_info *Info)
{
    Wait(NameMs, "name", Path);
    int const Fd = ::openat(Backing, Rel(Path).c_str(), Info->flags | O_CLOEXEC, Mode);
    if (Fd < 0)
        return -errno;
    Info->fh = uint64_t(Fd);
    return 0;
}

int Open(char const *Path, fuse_file_info *Info)
{
    int const Fd = ::openat(Backing, Rel(Path).c_str(), Info->flags | O_CLOEXEC);
    if (Fd < 0)
        return -errno;
    Info->fh = uint64_t(Fd);
    return 0;
}

int Read(char const *, char *Buffer, size_t Size, off_t Offset, fuse_file_info *Info)
{
    ssize_t const Got = ::pread(int(Info->fh), Buffer, Size, Offset);
    return Got < 0 ? -errno : int(Got);
}

int Write(char const *Path, char const *Buffer, size_t Size, off_t Offset, fuse_file_info *Info)
{
    size_t Done = 0;
    do
    {
        Wait(WriteMs, "write", Path);
        size_t const Piece = CutBytes > 0 ? std::min(Size - Done, size_t(CutBytes)) : Size - Done;
        ssize_t const Wrote = ::pwrite(int(Info->fh), Buffer + Done, Piece, Offset + off_t(Done));
        if (Wrote < 0)
            return Done > 0 ? int(Done) : -errno;
        Done += size_t(Wrote);
        if (size_t(Wrote) < Piece)
            break;
    } while (Done < Size);
    return int(Done);
}

int StatFs(char const *, struct statvfs *Status)
{
    return Result(::fstatvfs(Backing, Status));
}

int Release(char const *, fuse_file_info *Info)
{
    ::close(int(Info->fh));
    return 0;
}

// Whether a sync of Path (a folder when Folder) is one --hold-under and
// --hold-what choose (never one of what was removed).
bool Chosen(char const *Path, bool Folder)
{
    if (Path == nullptr)
        return false;
    // "PATH$": that path only.
    bool const Exact = !HoldUnder.empty() && HoldUnder.back() == '$';
    std::string const Under = Exact ? HoldUnder.substr(0, HoldUnder.size() - 1) : HoldUnder;
    if (Exact ? std::string(Path) != Under : std::string(Path).compare(0, Under.size(), Under) != 0)
        return false;
    return HoldWhat != (Folder ? "files" : "folders");
}

// While the hold file exists, a chosen sync waits; then, while the fail
// file exists, it fails: -EIO, else 0.
int Hold(char const *Path, bool Folder)
{
    if ((HoldFile.empty() && FailFile.empty()) || !Chosen(Path, Folder))
        return 0;
    struct stat Status;
    while (!HoldFile.empty() && ::stat(HoldFile.c_str(), &Status) == 0)
    {
        timespec Step{0, 10 * 1000000L};
        nanosleep(&Step, nullptr);
    }
    return !FailFile.empty() && ::stat(FailFile.c_str(), &Status) == 0 ? -EIO : 0;
}

int FSync(char const *Path, int DataOnly, fuse_file_info *Info)
{
    Wait(SyncMs, "sync", Path);
    if (int const Failed = Hold(Path, false); Failed != 0)
        return Failed;
    return Result(DataOnly ? ::fdatasync(int(Info->fh)) : ::fsync(int(Info->fh)));
}

int OpenDir(char const *Path, fuse_file_info *Info)
{
    int const Fd = ::openat(Backing, Rel(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0)
        return -errno;
    Info->fh = uint64_t(Fd);
    return 0;
}

int ReleaseDir(char const *, fuse_file_info *Info)
{
    ::close(int(Info->fh));
    return 0;
}

int FSyncDir(char const *Path, int, fuse_file_info *Info)
{
    Wait(SyncMs, "sync", Path);
    if (int const Failed = Hold(Path, true); Failed != 0)
        return Failed;
    return Result(::fsync(int(Info->fh)));
}

bool Number(char const *Text, long &Value)
{
    char *End = nullptr;
    errno = 0;
    Value = std::strtol(Text, &End, 10);
    return errno == 0 && End != Text && *End == 0 && Value >= 0;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: slowdisk BACKING MOUNTPOINT [--sync-ms N] [--write-ms N] [--name-ms N] [--cut-bytes N] "
                 "[--log FILE]\n"
                 "                [--hold FILE] [--fail FILE] [--hold-under PATH] "
                 "[--hold-what all|files|folders]\n");
    return 2;
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return Usage();
    char const *BackingPath = argv[1];
    char const *MountPoint = argv[2];
    for (int I = 3; I < argc; I += 2)
    {
        if (I + 1 >= argc)
            return Usage();
        std::string const Option = argv[I];
        char const *Value = argv[I + 1];
        if (Option == "--hold")
        {
            HoldFile = Value;
            continue;
        }
        if (Option == "--fail")
        {
            FailFile = Value;
            continue;
        }
        if (Option == "--hold-under")
        {
            HoldUnder = Value;
            continue;
        }
        if (Option == "--hold-what")
        {
            HoldWhat = Value;
            if (HoldWhat != "all" && HoldWhat != "files" && HoldWhat != "folders")
                return Usage();
            continue;
        }
        if (Option == "--log")
        {
            LogFd = ::open(Value, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (LogFd < 0)
            {
                std::fprintf(stderr, "slowdisk: %s: %s\n", Value, std::strerror(errno));
                return 1;
            }
            continue;
        }
        long *Target = Option == "--sync-ms"     ? &SyncMs
                       : Option == "--write-ms"  ? &WriteMs
                       : Option == "--name-ms"   ? &NameMs
                       : Option == "--cut-bytes" ? &CutBytes
                                                 : nullptr;
        if (Target == nullptr || !Number(Value, *Target))
            return Usage();
    }
    Backing = ::open(BackingPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Backing < 0)
    {
        std::fprintf(stderr, "slowdisk: %s: %s\n", BackingPath, std::strerror(errno));
        return 1;
    }
    static fuse_operations Operations = {};
    Operations.init = Init;
    Operations.getattr = GetAttr;
    Operations.access = Access;
    Operations.readlink = ReadLink;
    Operations.readdir = ReadDir;
    Operations.mkdir = MkDir;
    Operations.unlink = Unlink;
    Operations.rmdir = RmDir;
    Operations.symlink = SymLink;
    Operations.rename = Rename;
    Operations.link = Link;
    Operations.chmod = ChMod;
    Operations.chown = ChOwn;
    Operations.truncate = Truncate;
    Operations.utimens = UTimeNs;
    Operations.create = Create;
    Operations.open = Open;
    Operations.read = Read;
    Operations.write = Write;
    Operations.statfs = StatFs;
    Operations.release = Release;
    Operations.fsync = FSync;
    Operations.opendir = OpenDir;
    Operations.releasedir = ReleaseDir;
    Operations.fsyncdir = FSyncDir;
    // The mount's files are the backing folder's, whoever asks (the device
    // runs as the user that mounts).
    ::umask(0);
    std::vector<char *> Args = {argv[0], const_cast<char *>(MountPoint), const_cast<char *>("-f"),
                                const_cast<char *>("-o"),
                                const_cast<char *>("fsname=slowdisk,subtype=slowdisk,max_threads=64")};
    return fuse_main(int(Args.size()), Args.data(), &Operations, nullptr);
}
