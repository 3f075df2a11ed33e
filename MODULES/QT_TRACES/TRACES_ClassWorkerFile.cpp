/*
 * Appends the queued trace lines of one run to a numbered pair of log files and cuts older files
 * back. The constructor takes the run number after the one in use, makes the information file and
 * builds the header; lines are accepted only once that has succeeded and writing is enabled.
 * WriteLines then groups each batch by file and makes the CURRENT links through LinkCurrentFiles.
 * Lock guards the current paths, link flags and MadeFiles; the deletion passes take no lock and
 * choose files by the numbers in their names.
 */
#include "TRACES_ClassWorkerFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static QString const LinkErrorName = QStringLiteral("CURRENT_ERROR.lnk");
static QString const LinkInfoName = QStringLiteral("CURRENT_INFO.lnk");
#ifndef DRX_VERSION
#error "DRX_VERSION, the programs' version, comes from the build"
#endif
static QString const ProgramVersion = QStringLiteral(DRX_VERSION);

static QList<QFileInfo> TraceFiles(QString const &Folder)
{
    return QDir(Folder).entryInfoList(QStringList{QStringLiteral("*.log*")}, QDir::Files, QDir::Unsorted);
}

namespace
{
// Calls Visit for every visible entry of Folder (no leading '.'); none when
// the folder cannot be read. The entries are told apart by their own type, with
// no file information made for each.
void ScanFolder(QString const &Folder, std::function<void(int, dirent const &)> const &Visit)
{
    DIR *const Dir = ::opendir(QFile::encodeName(Folder).constData());
    if (Dir == nullptr)
        return;
    // Fd belongs to Dir and ends with closedir, and readdir may reuse Entry: Visit may use both
    // only during its call.
    int const Fd = ::dirfd(Dir);
    while (dirent const *Entry = ::readdir(Dir))
        if (Entry->d_name[0] != '.')
            Visit(Fd, *Entry);
    ::closedir(Dir);
}

// Whether the name holds ".log" in any case, as the filter "*.log*" of
// TraceFiles matches it.
bool HasLogMark(char const *Name)
{
    for (; *Name != 0; ++Name)
        if (Name[0] == '.' && (Name[1] == 'l' || Name[1] == 'L') && (Name[2] == 'o' || Name[2] == 'O') &&
            (Name[3] == 'g' || Name[3] == 'G'))
            return true;
    return false;
}

// Whether QDir::Files keeps the entry: a file, or a link to anything but a
// folder (not a broken link).
bool KeptAsFile(int Fd, dirent const &Entry)
{
    struct stat Info;
    switch (Entry.d_type)
    {
    case DT_REG:
        return true;
    case DT_LNK:
        return ::fstatat(Fd, Entry.d_name, &Info, 0) == 0 && !S_ISDIR(Info.st_mode);
    // Some file systems give no type here. The entry itself is looked at first, then, for a link,
    // what it points to.
    case DT_UNKNOWN:
        if (::fstatat(Fd, Entry.d_name, &Info, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISREG(Info.st_mode))
            return true;
        return S_ISLNK(Info.st_mode) && ::fstatat(Fd, Entry.d_name, &Info, 0) == 0 && !S_ISDIR(Info.st_mode);
    default:
        return false;
    }
}

// Reads the leading number of a trace file name, for the prefix pass.
bool ReadPrefix(QString const &Name, unsigned int &Number)
{
    return TRACE_FunctionHlp_ReadNamePart(Name, QLatin1Char('_'), 2, 0, Number);
}

// ReadPrefix on the name's bytes: the names the traces write ("<digits>_<more>") are read in place,
// any other goes through the general reading.
bool ReadRunNumber(char const *Name, unsigned int &Number)
{
    char const *At = Name;
    while (*At == '_')
        ++At;
    char const *const Start = At;
    quint64 Value = 0;
    // At most nine digits are taken, so Value stays below 1000000000 and fits.
    // "00000042_INFO_x.log" gives 42; after ten digits no '_' is found here and the general
    // reading decides.
    while (*At >= '0' && *At <= '9' && At - Start < 9)
        Value = Value * 10 + quint64(*At++ - '0');
    if (At > Start && *At == '_')
    {
        char const *Next = At;
        while (*Next == '_')
            ++Next;
        if (*Next == 0)
            return false;
        Number = static_cast<unsigned int>(Value);
        return true;
    }
    return ReadPrefix(QFile::decodeName(Name), Number);
}

// TRACE_FunctionHlp_GetCurrentLogFilePrefixNumber(TraceFiles(Folder)), read
// from the names and types of the entries.
unsigned int LargestRunNumber(QString const &Folder)
{
    unsigned int Largest = 0;
    ScanFolder(Folder, [&Largest](int Fd, dirent const &Entry) {
        char const *Name = Entry.d_name;
        if (!HasLogMark(Name) || !KeptAsFile(Fd, Entry))
            return;
        unsigned int Number = 0;
        if (ReadRunNumber(Name, Number) && Number > Largest)
            Largest = Number;
    });
    return Largest;
}
}

// Three digits at least: 2 gives ".002" and 1000 gives ".1000". After ".log" this becomes the
// third dot-separated part, where ReadSuffix looks for it.
static QString SwitchSuffix(quint32 Number)
{
    return QStringLiteral(".%1").arg(Number, 3, 10, QLatin1Char('0'));
}

// The link names Target when that file exists; otherwise there is no link.
static bool Relink(QString const &Folder, QString const &LinkName, QString const &Target)
{
    QString const LinkPath = Folder + QLatin1Char('/') + LinkName;
    // QFile::link does not replace an existing file, so the old link must go first. A false result
    // leaves the caller's flag unset, and a later call tries again.
    QFile::remove(LinkPath);
    return QFileInfo::exists(Target) && QFile::link(Target, LinkPath);
}

CLASS_WORKER_FILE::CLASS_WORKER_FILE(QString const &Folder, QString const &WorkerName, TRACES_ErrorCallback ErrorCb,
                                     TRACES_RotationCallback RotationCb, unsigned int Interval,
                                     TRACES_FileNumberFunction NumberFunction, QObject *Parent, T_LINKS LinksWhen)
    : CLASS_WORKER(WorkerName, ErrorCb, RotationCb, Interval, Parent), FolderPath(Folder),
      FileNumberFunction(NumberFunction), Links(LinksWhen)
{
    InitTrace();
}

CLASS_WORKER_FILE::~CLASS_WORKER_FILE() = default;

void CLASS_WORKER_FILE::InitTrace()
{
    QDir Dir(FolderPath);
    QString const AbsFolder = Dir.absolutePath();
    if (!Dir.exists() && !QDir().mkpath(AbsFolder))
    {
        fprintf(stderr, "Can't create directory %s for trace\n", AbsFolder.toUtf8().constData());
        fflush(stderr);
        return;
    }

    QMutexLocker Locker(&Lock);
    AbsFolderPath = AbsFolder;
    unsigned int const InUse =
        FileNumberFunction ? FileNumberFunction(TraceFiles(AbsFolder)) : LargestRunNumber(AbsFolder);
    // Widened before adding, so the largest unsigned int does not wrap to 0. With 41 in use this
    // gives "00000042".
    QString const RunNumber = QStringLiteral("%1").arg(quint64(InUse) + 1, 8, 10, QLatin1Char('0'));

    ErrorFilePath = AbsFolder + QLatin1Char('/') + TRACE_FunctionHlp_GetTraceFileName(RunNumber + "_ERROR_");
    InfoFilePath = AbsFolder + QLatin1Char('/') + TRACE_FunctionHlp_GetTraceFileName(RunNumber + "_INFO_");
    CurrentErrorFilePath = ErrorFilePath;
    CurrentInfoFilePath = InfoFilePath;

    // Making the information file now lets a later scan of the folder see this run number as
    // taken.
    QFile Info(InfoFilePath);
    if (!Info.open(QIODevice::WriteOnly | QIODevice::Append))
    {
        fprintf(stderr, "Can't open file %s for trace\n", InfoFilePath.toUtf8().constData());
        fflush(stderr);
        return;
    }
    Info.close();

    // Replacing a link takes a block of the file system each: off the
    // caller's thread when asked. The event follows the worker to its thread.
    if (Links == LINKS_NOW)
        LinkCurrentFiles();
    else
        QMetaObject::invokeMethod(
            this, [this] { LinkCurrentFiles(); }, Qt::QueuedConnection);

    QString const ThreadField = TRACE_FunctionHlp_GetThreadName(QThread::currentThread());
    Header =
        TRACE_FunctionHlp_GetTraceFormatTime() + ThreadField + TRACES_MESSAGE_SYMBOLE[0] + Name + " PROGRAM START\n";
    Header += TRACE_FunctionHlp_GetTraceFormatTime() + ThreadField + TRACES_MESSAGE_SYMBOLE[0] + "Version " +
              ProgramVersion + "\n";
    // Relates the module clock to the epoch: if this line is stamped 250 and holds 1700000000000,
    // a line stamped 1250 was made at about 1700000001000.
    Header += TRACE_FunctionHlp_GetTraceFormatTime() + ThreadField + TRACES_MESSAGE_SYMBOLE[2] +
              QStringLiteral("%1").arg(QDateTime::currentMSecsSinceEpoch(), 13, 10, QLatin1Char('0')) + "\n";

    // Set last: Admit queues Header once this is true, so the paths and Header must be complete.
    Initialised = true;
}

// Lock is recursive because InitTrace, SwitchToNewFile and WriteLines call this while holding it.
void CLASS_WORKER_FILE::LinkCurrentFiles()
{
    QMutexLocker Locker(&Lock);
    if (!ErrorLinked)
        ErrorLinked = Relink(AbsFolderPath, LinkErrorName, CurrentErrorFilePath);
    if (!InfoLinked)
        InfoLinked = Relink(AbsFolderPath, LinkInfoName, CurrentInfoFilePath);
}

void CLASS_WORKER_FILE::SwitchToNewFile()
{
    if (!Initialised)
        return;
    // Writing stays enabled during the switch: a line formatted meanwhile is
    // queued and lands in the new files, ahead of their header, instead of
    // being dropped.
    QMutexLocker Locker(&Lock);
    // The suffix is added to the run's first path, not to the current one, so a second switch
    // gives "x.log.002" and not "x.log.001.002".
    ++ErrorSwitchNumber;
    CurrentErrorFilePath = ErrorFilePath + SwitchSuffix(ErrorSwitchNumber);
    ++InfoSwitchNumber;
    CurrentInfoFilePath = InfoFilePath + SwitchSuffix(InfoSwitchNumber);
    // The new files are made by their first lines, and their links with them.
    ErrorLinked = false;
    InfoLinked = false;
    // As long as the new files do not exist, this only removes the links to the previous ones.
    // ClearHeadersSent then lets the next line of each kind queue the header again.
    LinkCurrentFiles();
    ClearHeadersSent();
    SetStatusEnableTrace(true);
}

QString CLASS_WORKER_FILE::GetCurrentInfoFilePath() const
{
    QMutexLocker Locker(&Lock);
    return CurrentInfoFilePath;
}

QString CLASS_WORKER_FILE::GetCurrentErrorFilePath() const
{
    QMutexLocker Locker(&Lock);
    return CurrentErrorFilePath;
}

void CLASS_WORKER_FILE::WriteLines(T_QUEUE const &Lines)
{
    QMutexLocker Locker(&Lock);
    QString Path;
    bool PathIsError = false;
    QByteArray Bytes;
    auto Flush = [&] {
        if (Bytes.isEmpty())
            return;
        bool const Known = MadeFiles.contains(Path);
        int const Fd =
            ::open(QFile::encodeName(Path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | (Known ? 0 : O_CREAT), 0666);
        bool Written = false;
        if (Fd >= 0)
        {
            // Noted only after a successful open, so a file that could not be made is tried again
            // with O_CREAT at the next flush.
            if (!Known)
                MadeFiles.append(Path);
            Written = ::write(Fd, Bytes.constData(), size_t(Bytes.size())) > 0;
            ::close(Fd);
        }
        // Emptied even when the open failed, or these lines would end up in the file that Path
        // names next.
        Bytes.clear();
        // A file's first line makes its link.
        if (Written && !(PathIsError ? ErrorLinked : InfoLinked))
            LinkCurrentFiles();
    };
    for (T_QUEUED const &Item : Lines)
    {
        CountLine();
        QString const &Target = Item.Error ? CurrentErrorFilePath : CurrentInfoFilePath;
        // Path is a copy, so lines gathered before a switch still go to the old file.
        if (Target != Path)
        {
            Flush();
            Path = Target;
            PathIsError = Item.Error;
        }
        // As one line's write: up to its first NUL.
        Bytes.append(Item.Line.toUtf8().constData());
    }
    Flush();
}

quint64 CLASS_WORKER_FILE::FolderSize(QString const &Folder)
{
    // The visible entries (no leading '.') of every kind.
    quint64 Size = 0;
    ScanFolder(Folder, [&Size, &Folder](int Fd, dirent const &Entry) {
        char const *Name = Entry.d_name;
        // Following links could count a file twice or recurse without end through a link to a
        // parent folder.
        if (Entry.d_type == DT_LNK)
            return;
        if (Entry.d_type != DT_DIR)
        {
            struct stat Info;
            if (::fstatat(Fd, Name, &Info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(Info.st_mode))
                return;
            if (!S_ISDIR(Info.st_mode))
            {
                Size += quint64(Info.st_size);
                return;
            }
        }
        Size += FolderSize(Folder + QLatin1Char('/') + QFile::decodeName(Name));
    });
    return Size;
}

namespace
{
// Reads the switch number of a trace file name, for the suffix pass.
bool ReadSuffix(QString const &Name, unsigned int &Number)
{
    // "x.log.002" gives 2. "x.log" has only two parts and is refused, so the suffix pass leaves a
    // run's first files alone.
    return TRACE_FunctionHlp_ReadNamePart(Name, QLatin1Char('.'), 3, 2, Number);
}

// Deletes the older half of the number range until the folder is under Limit. Files 1 to 10 lose 1
// to 5, then 6 to 8, then 9; 10 stays, because Half is smaller than the distance to the newest
// number. Read and Newest must look at the same part of the name.
bool ClearFolder(QString const &Folder, quint64 Limit, bool (*Read)(QString const &, unsigned int &),
                 unsigned int (*Newest)(QList<QFileInfo> const &))
{
    for (;;)
    {
        if (CLASS_WORKER_FILE::FolderSize(Folder) < Limit)
            return true;
        QList<QFileInfo> const Files = TraceFiles(Folder);
        bool Any = false;
        unsigned int Oldest = 0;
        for (QFileInfo const &File : Files)
        {
            unsigned int Number = 0;
            if (Read(File.fileName(), Number) && (!Any || Number < Oldest))
            {
                Oldest = Number;
                Any = true;
            }
        }
        unsigned int const NewestNumber = Newest(Files);
        if (NewestNumber == Oldest)
            return false;
        unsigned int const Half = (NewestNumber - Oldest) / 2;
        bool Deleted = false;
        for (QFileInfo const &File : Files)
        {
            unsigned int Number = 0;
            // The removal stands before || so that it runs for every chosen file; the other way
            // round it would stop after the first success.
            if (Read(File.fileName(), Number) && Number - Oldest <= Half)
                Deleted = QFile::remove(File.absoluteFilePath()) || Deleted;
        }
        // Without a deletion the next round would find the same files and loop forever.
        if (!Deleted)
            return false;
    }
}
}

bool CLASS_WORKER_FILE::ClearFolderToSizeInPrefix(QString const &Folder, quint64 Limit)
{
    return ClearFolder(Folder, Limit, ReadPrefix, TRACE_FunctionHlp_GetCurrentLogFilePrefixNumber);
}

// Suffixes are compared across all runs of the folder: the ".001" files of every run go in the
// same round.
bool CLASS_WORKER_FILE::ClearFolderToSizeInSuffix(QString const &Folder, quint64 Limit)
{
    return ClearFolder(Folder, Limit, ReadSuffix, TRACE_FunctionHlp_GetCurrentLogFileSuffixNumber);
}

bool CLASS_WORKER_FILE::ClearToSizeInPrefix(quint64 Limit) const
{
    return ClearFolderToSizeInPrefix(FolderPath, Limit);
}

bool CLASS_WORKER_FILE::ClearToSizeInSuffix(quint64 Limit) const
{
    return ClearFolderToSizeInSuffix(FolderPath, Limit);
}

void CLASS_WORKER_FILE::ClearFolderToRuns(QString const &Folder, unsigned int Runs)
{
    QList<QFileInfo> const Files = TraceFiles(Folder);
    std::vector<unsigned int> Numbers;
    for (QFileInfo const &File : Files)
    {
        unsigned int Number = 0;
        if (ReadPrefix(File.fileName(), Number))
            Numbers.push_back(Number);
    }
    if (Numbers.empty())
        return;
    std::sort(Numbers.begin(), Numbers.end(), std::greater<unsigned int>());
    // A run has several files, so repeats must go before counting. With 7, 7, 6, 5 and Runs 2,
    // OldestKept is 6; with the second 7 left in, it would be 7 and run 6 would be lost.
    Numbers.erase(std::unique(Numbers.begin(), Numbers.end()), Numbers.end());
    unsigned int const Newest = Numbers.front();
    bool const Cut = Runs > 0 && Numbers.size() > Runs;
    unsigned int const OldestKept = Cut ? Numbers[Runs - 1] : 0;
    for (QFileInfo const &File : Files)
    {
        unsigned int Number = 0;
        if (!ReadPrefix(File.fileName(), Number) || Number == Newest)
            continue;
        if ((Cut && Number < OldestKept) || File.size() == 0)
            QFile::remove(File.absoluteFilePath());
    }
}

bool CLASS_WORKER_FILE::ClearToSize(qint64 Limit, unsigned int Runs) const
{
    if (Runs > 0)
        ClearFolderToRuns(FolderPath, Runs);
    // A negative limit becomes 0, which no folder size is below: both passes then delete what they
    // can and the result is false.
    quint64 const Bytes = Limit < 0 ? 0 : quint64(Limit);
    // The suffix pass runs only when dropping whole runs was not enough, as when one long run
    // fills the folder: of ".001" to ".004" it can delete all but ".004".
    return ClearToSizeInPrefix(Bytes) || ClearToSizeInSuffix(Bytes);
}

void CLASS_WORKER_FILE::DeleteToSizeInThread(qint64 Limit, unsigned int Runs)
{
    QMetaObject::invokeMethod(
        this, [this, Limit, Runs] { ClearToSize(Limit, Runs); }, Qt::QueuedConnection);
}

void CLASS_WORKER_FILE::DeleteToSize(qint64 Limit, unsigned int Runs)
{
    if (ClearToSize(Limit, Runs))
        return;
    TRACE_FunctionHlp_ReportError(TRACE_LOCATION("MODULES/QT_TRACES/TRACES_ClassWorkerFile") +
                                  "Error in files logs suppressions");
}
