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
    return UTILS_SyncPath(QFile::encodeName(Path).constData(), Folder);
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
    Clock.start();
    LastTold = -ProgressMs;
    SyncFiles = -1;
    Told = false;
    {
        QMutexLocker const Locker(&FailureLock);
        Why.clear();
    }
    bool Result = false;
    std::atomic<bool> Ended{false};
    QThread *Thread = QThread::create([this, &Job, &Result, &Ended]() {
        Result = Job(*this);
        Ended = true;
    });
    // Its end wakes the loop. Not QEventLoop::exec: once the application
    // was told to quit, exec would return at once, the window unserved.
    QEventLoop Loop;
    connect(Thread, &QThread::finished, &Loop, []() {});
    Thread->start();
    while (!Ended)
        Loop.processEvents(QEventLoop::WaitForMoreEvents);
    Thread->wait();
    delete Thread;
    Busy = false;
    return Result;
}

void CLASS_FILE_WORK::Progress(int Done, int Total, QString const &Phase)
{
    // A line a person can read: the first and the last step of a phase
    // told, the others at most every ProgressMs.
    qint64 const Now = Clock.elapsed();
    bool const Edge = Done <= 1 || Done >= Total;
    if (!Edge && Now - LastTold < ProgressMs)
        return;
    LastTold = Now;
    if (Phase != "sync")
    {
        Told = true;
        emit SIGNAL_Progress(Done, Total, Phase);
    }
    else if (int const Files = SyncFiles; Files >= 0)
    {
        // The folders' syncs come after the files': not counted.
        emit SIGNAL_Progress(qMin(Done, Files) + SyncTotal - Files, SyncTotal, "stored");
    }
    else if (!Told)
    {
        emit SIGNAL_Progress(Done, Total, Phase);
    }
}

void CLASS_FILE_WORK::SyncAsFiles(int Files, int Total)
{
    SyncTotal = Total;
    SyncFiles = Files;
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
        UTILS_ForEachAtOnce(int(List->size()), UTILS_ParallelSyncs, [&](int At) {
            if (Failed || (Work != nullptr && Work->Cancelled()))
                return 0;
            if (int const Error = SyncOne(List->at(At), List == &Folders))
            {
                if (!Failed.exchange(true) && Work != nullptr)
                    Work->Fail(List->at(At) + ": " + Reason(Error));
                return Error;
            }
            if (Work != nullptr)
                Work->Progress(++Done, Total, "sync");
            return 0;
        });
        if (Failed || (Work != nullptr && Work->Cancelled()))
            return false;
    }
    return true;
}

namespace
{
bool Inside(QString const &Path, QString const &Folder)
{
    return Path == Folder || Path.startsWith(Folder + "/");
}

// Where the system resolves Path (absolute): the folders that exist as
// they resolve, what does not exist yet as it is spelt.
QString Resolved(QString const &Path)
{
    QStringList const Parts = Path.split('/', Qt::SkipEmptyParts);
    for (int n = int(Parts.size()); n >= 0; --n)
    {
        QString const Real = QFileInfo("/" + Parts.mid(0, n).join('/')).canonicalFilePath();
        if (!Real.isEmpty())
            return QDir::cleanPath(Real + "/" + Parts.mid(n).join('/'));
    }
    return QString();
}

// What the link Link (in the tree Root) is made to in the copy: the way from
// its folder to where it leads, relative; empty when it leads out of Root,
// by its text or through another link (Why says where).
QString LinkInCopy(QString const &Link, QString const &Root, QString &Why,
                   QString const &Outside = QStringLiteral("the folder copied"), QString *Stored = nullptr)
{
    QByteArray Text(4096, '\0');
    ssize_t const Length = ::readlink(QFile::encodeName(Link).constData(), Text.data(), size_t(Text.size()));
    if (Length <= 0 || Length >= Text.size())
    {
        Why = Link + ": a link that cannot be read";
        return QString();
    }
    QString const Target = QFile::decodeName(Text.left(int(Length)));
    if (Stored != nullptr)
        *Stored = Target;
    QString const Folder = QFileInfo(QFileInfo(Link).path()).canonicalFilePath();
    QString const RealRoot = QFileInfo(Root).canonicalFilePath();
    QString const Where = Resolved(QDir::isAbsolutePath(Target) ? Target : Folder + "/" + Target);
    if (Folder.isEmpty() || RealRoot.isEmpty() || !Inside(Where, RealRoot))
    {
        Why = Link + ": a link to " + Target + ", outside " + Outside;
        return QString();
    }
    // From the link's own folder to the place in the tree, as the system
    // resolves it: the same place of the copy, whatever the copy is named
    // ("../source/x" would lead back into the source).
    return QDir(Folder).relativeFilePath(Where);
}
}

bool DEVICE_TreeLinks(QString const &Tree, QString const &Outside, QStringList const &LeftOut,
                      QList<DEVICE_T_LINK> *Links, QString &Why)
{
    QString const Parent = QFileInfo(Tree).path() + "/";
    QStringList Pending = {Tree};
    while (!Pending.isEmpty())
    {
        QString const Folder = Pending.takeFirst();
        for (QFileInfo const &Entry : QDir(Folder).entryInfoList(
                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        {
            if (Folder == Tree && LeftOut.contains(Entry.fileName()))
                continue;
            if (Entry.isSymLink())
            {
                QString Stored;
                QString const Relative = LinkInCopy(Entry.filePath(), Tree, Why, Outside, &Stored);
                if (Relative.isEmpty())
                {
                    if (Why.startsWith(Parent))
                        Why = Why.mid(Parent.size());
                    return false;
                }
                if (Links != nullptr)
                    Links->append({QDir(Tree).relativeFilePath(Entry.filePath()), Stored, Relative});
            }
            else if (Entry.isDir())
            {
                Pending << Entry.filePath();
            }
        }
    }
    Why.clear();
    return true;
}

QString DEVICE_LinkLeadingOut(QString const &Tree, QString const &Outside, QStringList const &LeftOut)
{
    QString Why;
    return DEVICE_TreeLinks(Tree, Outside, LeftOut, nullptr, Why) ? QString() : Why;
}

bool DEVICE_CopyTree(QString const &Source, QString const &Target, CLASS_FILE_WORK &Work, int Done0, int Total,
                     DEVICE_T_COPY const &Options)
{
    if (Total < 0)
        Total = Done0 + DEVICE_Helprs_TreeSize(Source).Files;
    if (!Options.MakeTarget && !QFileInfo(Target).isDir())
    {
        Work.Fail(Target + ": " + Reason(ENOENT));
        return false;
    }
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
        // A folder removed under the copy is not made again: below the
        // target, each is made in a folder that must still be there.
        bool const Made =
            Relative.isEmpty() && Options.MakeTarget
                ? QDir().mkpath(To)
                : ::mkdir(QFile::encodeName(To).constData(), 0777) == 0 || (errno == EEXIST && QFileInfo(To).isDir());
        if (!Made)
        {
            Work.Fail(To + ": " +
                      (Relative.isEmpty() && Options.MakeTarget ? QString("cannot be made") : Reason(errno)));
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
            if (Relative.isEmpty() && Options.LeftOut.contains(Entry.fileName()))
                continue;
            QString const Name = Relative.isEmpty() ? Entry.fileName() : Relative + "/" + Entry.fileName();
            if (Entry.isSymLink())
            {
                QString Why;
                QString const Link = LinkInCopy(Entry.filePath(), Source, Why);
                if (Link.isEmpty())
                {
                    Work.Fail(Why);
                    return false;
                }
                // One there already is kept, as a file is.
                QFileInfo const There(Target + "/" + Name);
                if (!There.exists() && !There.isSymLink() &&
                    ::symlink(QFile::encodeName(Link).constData(), QFile::encodeName(There.filePath()).constData()) !=
                        0)
                {
                    Work.Fail(There.filePath() + ": " + Reason(errno));
                    return false;
                }
                continue;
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
    // One total for the line: the syncs are told in files.
    Work.Progress(Done, Total, "storing");
    Work.SyncAsFiles(int(Files.size()), Total);
    bool const Synced = DEVICE_SyncPaths(Files, Folders, &Work);
    Work.SyncAsFiles(-1, 0);
    return Synced;
}

QString DEVICE_RenameToNew(QString const &From, QString const &To, CLASS_FILE_WORK &Work)
{
    QByteArray const Old = QFile::encodeName(From);
    for (int n = 0;; ++n)
    {
        QString const Name = n == 0 ? To : To + QString("_%1").arg(n);
        QByteArray const New = QFile::encodeName(Name);
        int Result = ::renameat2(AT_FDCWD, Old.constData(), AT_FDCWD, New.constData(), RENAME_NOREPLACE);
        if (Result != 0 && (errno == EINVAL || errno == ENOSYS))
        {
            // A file system without the flag: the name is claimed by an
            // empty folder of the same name, which the rename then replaces.
            Result = ::mkdir(New.constData(), 0700);
            if (Result == 0 && (Result = ::rename(Old.constData(), New.constData())) != 0)
            {
                int const Error = errno;
                ::rmdir(New.constData());
                errno = Error;
            }
        }
        if (Result == 0)
            return Name;
        if (errno != EEXIST && errno != ENOTEMPTY)
        {
            Work.Fail(Name + ": " + Reason(errno));
            return QString();
        }
    }
}

bool DEVICE_MoveFileInto(QString const &From, QString const &To, CLASS_FILE_WORK &Work)
{
    if (::rename(QFile::encodeName(From).constData(), QFile::encodeName(To).constData()) == 0)
        return true;
    if (errno != EXDEV)
    {
        Work.Fail(To + ": " + Reason(errno));
        return false;
    }
    QFileInfo const Final(To);
    QByteArray Part = QFile::encodeName(Final.path() + "/." + Final.fileName() + ".part-XXXXXX");
    int const Fd = ::mkstemp(Part.data());
    if (Fd < 0)
    {
        Work.Fail(Final.path() + ": " + Reason(errno));
        return false;
    }
    ::close(Fd);
    QString const Partial = QFile::decodeName(Part);
    QString Why;
    bool Kept = false;
    bool Done = ::unlink(Part.constData()) == 0 && CopyFile(From, Partial, Work, Why, Kept) && !Kept;
    if (!Done && !Why.isEmpty())
        Work.Fail(Why);
    Done = Done && DEVICE_SyncPaths({Partial}, {}, &Work);
    if (Done && ::rename(Part.constData(), QFile::encodeName(To).constData()) != 0)
    {
        Work.Fail(To + ": " + Reason(errno));
        Done = false;
    }
    if (!Done)
        ::unlink(Part.constData());
    return Done;
}
