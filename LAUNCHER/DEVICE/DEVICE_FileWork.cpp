#include "DEVICE_FileWork.h"

#include "DEVICE_Helpers.h"

#include "QT_UTILS/UTILS_Durability.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
QMutex FailureLock;
int const ChunkBytes = 1 << 20;

QString Reason(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

int SyncOne(QString const &Path, bool Folder)
{
    int const Fd = ::open(QFile::encodeName(Path).constData(),
                          (Folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW);
    if (Fd < 0)
        return errno;
    int const Result = ::fsync(Fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(Fd);
    return Result;
}

// Copies one regular file's bytes into the new file Target; false with Why
// set. Kept is set, and nothing written, when Target exists already.
bool CopyFile(QString const &Source, QString const &Target, CLASS_FILE_WORK &Work, QString &Why, bool &Kept)
{
    Kept = false;
    int const In = ::open(QFile::encodeName(Source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (In < 0)
    {
        Why = Source + ": " + Reason(errno);
        return false;
    }
    struct stat Info;
    mode_t const Mode = ::fstat(In, &Info) == 0 ? ((Info.st_mode & 0777) | S_IRUSR | S_IWUSR) : 0644;
    int const Out =
        ::open(QFile::encodeName(Target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, Mode);
    if (Out < 0 && errno == EEXIST)
    {
        Kept = true;
        ::close(In);
        return true;
    }
    if (Out < 0)
    {
        Why = Target + ": " + Reason(errno);
        ::close(In);
        return false;
    }
    QByteArray Buffer(ChunkBytes, Qt::Uninitialized);
    bool Done = true;
    while (Done && !Work.Cancelled())
    {
        ssize_t const Read = ::read(In, Buffer.data(), size_t(Buffer.size()));
        if (Read < 0 && errno == EINTR)
            continue;
        if (Read <= 0)
        {
            if (Read < 0)
                Why = Source + ": " + Reason(errno);
            Done = Read == 0;
            break;
        }
        for (ssize_t Written = 0; Done && Written < Read;)
        {
            ssize_t const Step = ::write(Out, Buffer.constData() + Written, size_t(Read - Written));
            if (Step < 0 && errno == EINTR)
                continue;
            if (Step <= 0)
            {
                Why = Target + ": " + Reason(Step < 0 ? errno : ENOSPC);
                Done = false;
            }
            else
            {
                Written += Step;
            }
        }
    }
    ::close(In);
    // A close reports a write the file system could not keep (NFS, FUSE).
    if (::close(Out) != 0 && Done)
    {
        Why = Target + ": " + Reason(errno);
        Done = false;
    }
    return Done && !Work.Cancelled();
}
}

bool CLASS_FILE_WORK::Run(T_JOB const &Job, bool Undoable)
{
    if (Busy)
        return false;
    Busy = true;
    Stop = false;
    CanStop = Undoable;
    {
        QMutexLocker const Locker(&FailureLock);
        Why.clear();
    }
    bool Result = false;
    QThread *Thread = QThread::create([this, &Job, &Result]() { Result = Job(*this); });
    QEventLoop Loop;
    connect(Thread, &QThread::finished, &Loop, &QEventLoop::quit);
    Thread->start();
    Loop.exec();
    Thread->wait();
    delete Thread;
    Busy = false;
    return Result;
}

void CLASS_FILE_WORK::Progress(int Done, int Total, QString const &Phase)
{
    emit SIGNAL_Progress(Done, Total, Phase);
}

void CLASS_FILE_WORK::Fail(QString const &Text)
{
    QMutexLocker const Locker(&FailureLock);
    if (Why.isEmpty())
        Why = Text;
}

QString CLASS_FILE_WORK::Failure() const
{
    QMutexLocker const Locker(&FailureLock);
    return Why;
}

bool DEVICE_SyncPaths(QStringList const &Files, QStringList const &Folders, CLASS_FILE_WORK *Work)
{
    QString const Any = !Folders.isEmpty() ? Folders.first() : Files.value(0);
    if (Any.isEmpty())
        return true;
    int const Probe = ::open(QFile::encodeName(Any).constData(), O_RDONLY | O_CLOEXEC);
    if (Probe < 0)
    {
        if (Work != nullptr)
            Work->Fail(Any + ": " + Reason(errno));
        return false;
    }
    if (!UTILS_SyncsEachFile(Probe))
    {
        int const Result = UTILS_SyncFileSystem(Probe);
        ::close(Probe);
        if (Result != 0 && Work != nullptr)
            Work->Fail(Any + ": " + Reason(Result));
        return Result == 0;
    }
    ::close(Probe);
    int const Total = Files.size() + Folders.size();
    std::atomic<int> Done{0};
    std::atomic<bool> Failed{false};
    if (Work != nullptr)
        Work->Progress(0, Total, "sync");
    // Each sync waits on the disk by itself: several under way at once (the
    // disk serves them together) make a save of 275 entries at 1 s a sync
    // take some 40 s rather than 280 (bench/launcher/save). The files first,
    // then the folders that name them.
    for (QStringList const *List : {&Files, &Folders})
    {
        std::atomic<int> Next{0};
        auto const Step = [&]() {
            for (int At = Next++; At < List->size(); At = Next++)
            {
                if (Failed || (Work != nullptr && Work->Cancelled()))
                    return;
                if (int const Error = SyncOne(List->at(At), List == &Folders))
                {
                    Failed = true;
                    if (Work != nullptr)
                        Work->Fail(List->at(At) + ": " + Reason(Error));
                    return;
                }
                if (Work != nullptr)
                    Work->Progress(++Done, Total, "sync");
            }
        };
        std::vector<std::thread> Helpers;
        for (int I = 1; I < qMin(UTILS_ParallelSyncs, int(List->size())); ++I)
            Helpers.emplace_back(Step);
        Step();
        for (std::thread &Helper : Helpers)
            Helper.join();
        if (Failed || (Work != nullptr && Work->Cancelled()))
            return false;
    }
    return true;
}

bool DEVICE_CopyTree(QString const &Source, QString const &Target, CLASS_FILE_WORK &Work, int Done0, int Total)
{
    if (Total < 0)
        Total = Done0 + DEVICE_Helprs_TreeSize(Source).Files;
    QStringList Files;
    QStringList Folders;
    int Done = Done0;
    // Breadth first, each folder made before what it holds.
    QStringList Pending = {QString()};
    while (!Pending.isEmpty())
    {
        QString const Relative = Pending.takeFirst();
        QString const To = Relative.isEmpty() ? Target : Target + "/" + Relative;
        // Nothing is written through a link, wherever it leads.
        if (QFileInfo(To).isSymLink())
        {
            Work.Fail(To + ": a link, not written through");
            return false;
        }
        if (!QDir().mkpath(To))
        {
            Work.Fail(To + ": cannot be made");
            return false;
        }
        Folders << To;
        QFileInfoList const Entries =
            QDir(Relative.isEmpty() ? Source : Source + "/" + Relative)
                .entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
        for (QFileInfo const &Entry : Entries)
        {
            if (Work.Cancelled())
                return false;
            QString const Name = Relative.isEmpty() ? Entry.fileName() : Relative + "/" + Entry.fileName();
            // A link may lead out of the tree, or back into it.
            if (Entry.isSymLink())
            {
                Work.Fail(Entry.filePath() + ": a link, not copied");
                return false;
            }
            if (Entry.isDir())
            {
                Pending << Name;
                continue;
            }
            QString Why;
            bool Kept = false;
            if (!CopyFile(Entry.filePath(), Target + "/" + Name, Work, Why, Kept))
            {
                if (!Why.isEmpty())
                    Work.Fail(Why);
                return false;
            }
            if (!Kept)
                Files << Target + "/" + Name;
            Work.Progress(++Done, Total, "copy");
        }
    }
    return DEVICE_SyncPaths(Files, Folders, &Work);
}
