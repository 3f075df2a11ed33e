#include "DEVICE_Helpers.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_ChildProcess.h"
#include "QT_UTILS/UTILS_OwnerWritable.h"
#include "QT_UTILS/UTILS_QvProcess.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#define HELPERS_FILE "LAUNCHER/DEVICE/DEVICE_Helpers"

namespace
{
// The floor of every step: small sessions keep the 30 s of a step.
unsigned int const ToolTimeoutMs = 30000;
unsigned int const ExtractTimeoutMs = 600000;
// A step may take as long as the slowest sound disk needs for its bytes.
qint64 const SlowestBytesPerSecond = 4 << 20;
// Stored as they are: their content is compressed already. zip matches the
// suffixes case-sensitively, so each is given in both cases.
QString StoredSuffixes()
{
    QString const Lower = QStringLiteral(".png:.jpg:.jpeg:.zip:.qvc:.gz:.tgz:.bz2:.xz:.zst:.7z:.rar:.mp4:.mov:.webp");
    return Lower + ":" + Lower.toUpper();
}

// Runs one tool with standard input from the null device (or InputFile) and,
// when Output is given, its raw standard output collected in a file. A time-out
// that fires is traced with what it was for.
bool RunTool(QString const &Program, QStringList const &Arguments, unsigned int FinishTimeoutMs,
             QString const &WorkingFolder = QString(), QString const &InputFile = QString(),
             QByteArray *Output = nullptr, bool TraceExitCode = true, bool Merged = false)
{
    CLASS_UTILS_QVPROCESS Runner(false, TraceExitCode, nullptr);
    // Its standard error in Output too.
    if (Merged)
        Runner.setProcessChannelMode(QProcess::MergedChannels);
    Runner.setStandardInputFile(InputFile.isEmpty() ? QProcess::nullDevice() : InputFile);
    if (!WorkingFolder.isEmpty())
        Runner.setWorkingDirectory(WorkingFolder);
    QTemporaryFile OutputFile;
    if (Output != nullptr)
    {
        if (!OutputFile.open())
            return false;
        Runner.setStandardOutputFile(OutputFile.fileName());
    }
    QElapsedTimer Clock;
    Clock.start();
    bool const Done = Runner.ShellProcessStart(Program, Arguments, ToolTimeoutMs, FinishTimeoutMs);
    if (!Done && Clock.elapsed() >= qint64(FinishTimeoutMs))
        QvTracesLevelError(TRACE_LOCATION(HELPERS_FILE) + Program + " stopped after its time-out of " +
                           QString::number(FinishTimeoutMs) + " ms : " + Arguments.join(' '));
    if (Output != nullptr)
        *Output = OutputFile.readAll();
    return Done;
}

// A tool that goes with the launcher: killed when the thread that started
// it ends, the launcher's end included (a SIGKILL too), so that it never
// writes on into a folder the next start removes.
class TOOL_PROCESS : public CLASS_UTILS_CHILDPROCESS
{
protected:
    void setupChildProcess() override
    {
        CLASS_UTILS_CHILDPROCESS::setupChildProcess();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A launcher that ended before the line above is not signalled for.
        if (::getppid() != Parent)
            ::_exit(127);
    }

private:
    pid_t const Parent = ::getpid();
};

// How a line of a tool's output counts.
enum T_LINE
{
    LINE_SAID,
    LINE_STEP,
    LINE_STEP_SAID
};

// Runs one tool whose output (its error merged in) tells a step per line
// that Kind says is one: Steps are told Done of Total, and the tool is ended
// when they ask. The lines that say something are kept in Said (bounded).
// True when it ended with 0 within FinishTimeoutMs.
bool RunCounted(QString const &Program, QStringList const &Arguments, unsigned int FinishTimeoutMs,
                QString const &WorkingFolder, QString const &InputFile, DEVICE_T_STEPS const *Steps, int Total,
                std::function<T_LINE(QByteArray const &)> const &Kind, QByteArray *Said = nullptr)
{
    TOOL_PROCESS Tool;
    Tool.setProcessChannelMode(QProcess::MergedChannels);
    Tool.setStandardInputFile(InputFile.isEmpty() ? QProcess::nullDevice() : InputFile);
    if (!WorkingFolder.isEmpty())
        Tool.setWorkingDirectory(WorkingFolder);
    Tool.start(Program, Arguments, QIODevice::ReadOnly);
    if (!Tool.waitForStarted(int(ToolTimeoutMs)))
    {
        QvTracesLevelError(TRACE_LOCATION(HELPERS_FILE) + Program + " could not be started : " + Tool.errorString());
        return false;
    }
    QElapsedTimer Clock;
    Clock.start();
    int Done = 0;
    QByteArray Pending;
    auto const Take = [&](bool AtEnd) {
        Pending += Tool.readAll();
        int Break;
        while ((Break = Pending.indexOf('\n')) >= 0 || (AtEnd && !Pending.isEmpty()))
        {
            QByteArray const Line = Break >= 0 ? Pending.left(Break) : Pending;
            Pending.remove(0, Break >= 0 ? Break + 1 : Pending.size());
            T_LINE const Is = Kind(Line);
            if (Is != LINE_SAID && Steps != nullptr && Steps->Told)
                Steps->Told(qMin(++Done, Total), Total);
            if (Is != LINE_STEP && Said != nullptr && Said->size() < 65536)
                *Said += Line + "\n";
        }
    };
    auto const Stopped = [Steps]() { return Steps != nullptr && Steps->Stop && Steps->Stop(); };
    auto const End = [&Tool]() {
        Tool.kill();
        Tool.waitForFinished(5000);
    };
    while (Tool.state() != QProcess::NotRunning)
    {
        if (Stopped())
        {
            End();
            return false;
        }
        if (Clock.elapsed() >= qint64(FinishTimeoutMs))
        {
            QvTracesLevelError(TRACE_LOCATION(HELPERS_FILE) + Program + " stopped after its time-out of " +
                               QString::number(FinishTimeoutMs) + " ms : " + Arguments.join(' '));
            End();
            return false;
        }
        if (!Tool.waitForReadyRead(100) && Tool.state() != QProcess::NotRunning)
            Tool.waitForFinished(0);
        Take(false);
    }
    Take(true);
    bool const Ended = Tool.exitStatus() == QProcess::NormalExit && Tool.exitCode() == 0;
    if (!Ended)
        QvTracesLevelError(TRACE_LOCATION(HELPERS_FILE) + Program + " ended with " +
                           (Tool.exitStatus() == QProcess::NormalExit ? QString("exit code %1").arg(Tool.exitCode())
                                                                      : QString("a crash")));
    return Ended && !Stopped();
}

std::function<void(QString const &)> &RoomChecked()
{
    static std::function<void(QString const &)> Instance;
    return Instance;
}

// Sum of the sizes in the last line of "unzip -Z -t" ("N files, B bytes uncompressed, ...").
qint64 ListedBytes(QByteArray const &Totals)
{
    QList<QByteArray> const Words = Totals.simplified().split(' ');
    int const At = Words.indexOf("bytes");
    return At > 0 ? Words.at(At - 1).toLongLong() : 0;
}

// The bytes an ordinary user may still write on Folder's file system.
qint64 FreeBytes(QString const &Folder)
{
    struct statvfs Disk;
    return ::statvfs(QFile::encodeName(Folder).constData(), &Disk) == 0 ? qint64(Disk.f_bavail) * qint64(Disk.f_frsize)
                                                                        : 0;
}

// The bytes Bytes in Entries files and folders take on Folder's file system:
// each file and folder takes a block at least (Bytes -1: one block).
qint64 NeededBytes(QString const &Folder, qint64 Bytes, qint64 Entries)
{
    struct statvfs Disk;
    qint64 const Block =
        qMax<qint64>(::statvfs(QFile::encodeName(Folder).constData(), &Disk) == 0 ? qint64(Disk.f_bsize) : 0, 512);
    return Bytes < 0 ? Block : Bytes + qMax<qint64>(Entries, 1) * Block;
}

// unzip reads its archive argument as a pattern ("[", "*", "?"): a path with
// such a character is reached through a link of a plain name in a private
// folder, so that every listing and the unpacking read the same file.
class LITERAL_ARCHIVE
{
public:
    explicit LITERAL_ARCHIVE(QString const &Path)
    {
        if (!Path.contains(QRegularExpression(QStringLiteral("[][*?\\\\]"))))
        {
            Name = Path;
            return;
        }
        Folder.reset(new QTemporaryDir);
        QString const Link = Folder->filePath("archive.zip");
        if (Folder->isValid() && QFile::link(QFileInfo(Path).absoluteFilePath(), Link))
            Name = Link;
    }
    QString Name;

private:
    std::unique_ptr<QTemporaryDir> Folder;
};

}

unsigned int DEVICE_Helprs_StepTimeoutMs(qint64 Bytes, unsigned int FloorMs)
{
    qint64 const Scaled = Bytes / SlowestBytesPerSecond * 1000;
    return unsigned(qBound(qint64(FloorMs), Scaled, qint64(INT_MAX)));
}

bool DEVICE_Helprs_MakeOwnerWritable(QString const &Path)
{
    QStringList Failures;
    bool const Done = UtilsFiles_MakeOwnerWritable(Path, &Failures);
    for (QString const &Failure : Failures)
        QvTracesLevelError(TRACE_LOCATION(HELPERS_FILE) + Failure);
    return Done;
}

DEVICE_T_TREE_SIZE DEVICE_Helprs_TreeSize(QString const &Path, QStringList const &LeftOut)
{
    DEVICE_T_TREE_SIZE Size;
    for (QString const &Name : LeftOut)
    {
        QFileInfo const Entry(Path + "/" + Name);
        if (Entry.isSymLink() || !Entry.exists())
            continue;
        DEVICE_T_TREE_SIZE const Part =
            Entry.isDir() ? DEVICE_Helprs_TreeSize(Entry.filePath()) : DEVICE_T_TREE_SIZE{1, Entry.size()};
        Size.Files -= Part.Files;
        Size.Bytes -= Part.Bytes;
    }
    QDirIterator It(Path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (It.hasNext())
    {
        It.next();
        if (It.fileInfo().isSymLink())
            continue;
        ++Size.Files;
        Size.Bytes += It.fileInfo().size();
    }
    return Size;
}

QString DEVICE_Helprs_RoomShortage(QString const &Folder, qint64 Bytes, qint64 Entries)
{
    QString const Shown = QDir::toNativeSeparators(Folder);
    struct statvfs Disk;
    if (::statvfs(QFile::encodeName(Folder).constData(), &Disk) != 0)
        return QString();
    if ((Disk.f_flag & ST_RDONLY) != 0)
        return QString("the disk of %1 is read-only").arg(Shown);
    if (::access(QFile::encodeName(Folder).constData(), W_OK) != 0)
        return QString("the folder %1 is read-only").arg(Shown);
    QLocale const Numbers(QLocale::English);
    qint64 const Free = qint64(Disk.f_bavail) * qint64(Disk.f_frsize);
    qint64 const Needed = NeededBytes(Folder, Bytes, Entries);
    if (Needed > Free)
        return Bytes < 0 ? QString("the disk of %1 is full (%2 free)").arg(Shown, Numbers.formattedDataSize(Free, 1))
                         : QString("the disk of %1 is full: about %2 needed, %3 free")
                               .arg(Shown, Numbers.formattedDataSize(Needed, 1), Numbers.formattedDataSize(Free, 1));
    // A file system without a count of inodes gives 0 of them.
    if (Disk.f_files > 0 && qint64(Disk.f_favail) < qMax<qint64>(Entries, 1))
        return Entries > 1 ? QString("the disk of %1 has no room for more files: %2 files and folders needed, %3 free")
                                 .arg(Shown, Numbers.toString(Entries), Numbers.toString(qint64(Disk.f_favail)))
                           : QString("the disk of %1 has no room for more files").arg(Shown);
    return QString();
}

QString DEVICE_Helprs_SessionsRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/QUORVANE/Meridane_Simulator/";
}

bool DEVICE_Helprs_RemovePath(QString const &Path)
{
    QFileInfo const Info(Path);
    bool Done = true;
    if (Info.isSymLink() || (Info.exists() && !Info.isDir()))
        Done = QFile::remove(Path);
    else if (Info.exists() && !QDir(Path).removeRecursively())
    {
        // A folder without write permission keeps its entries: the tree is
        // ours, made writable, and removed again. QDir removes the links met
        // inside the tree without following them.
        DEVICE_Helprs_MakeOwnerWritable(Path);
        Done = QDir(Path).removeRecursively();
    }
    if (!Done)
        QvTracesLevelError(TRACE_LOCATION(HELPERS_FILE) + "Cannot remove : " + Path);
    return Done;
}

bool DEVICE_Helprs_IsSessionName(QString const &Name)
{
    return !Name.isEmpty() && Name != "." && Name != ".." && !Name.contains('/') && !Name.contains(QChar(0));
}

namespace
{
// Replaces the entries Relinked names in the archive zip made of FolderName
// by links with their texts, made in a private folder beside the archive
// (names read literally, one a line; the archive's comment kept).
bool Relink(QString const &WorkingFolder, QString const &FolderName, QString const &ArchivePath,
            DEVICE_T_STEPS const *Steps, QList<QPair<QString, QString>> const &Relinked, QByteArray &Said)
{
    // Where zip wrote it: named from WorkingFolder, ".zip" added to a name without a suffix.
    QFileInfo const Written(QDir(WorkingFolder).absoluteFilePath(ArchivePath));
    QString const Archive = Written.filePath() + (Written.fileName().contains('.') ? "" : ".zip");
    QTemporaryDir Links(Written.absolutePath() + "/.links-XXXXXX");
    QTemporaryFile Names(Written.absolutePath() + "/.links-XXXXXX.txt");
    if (!Links.isValid() || !Names.open())
    {
        Said += "Could not create output file: a private folder beside " + QFile::encodeName(ArchivePath) + "\n";
        return false;
    }
    for (auto const &Link : Relinked)
    {
        QString const Name = FolderName + "/" + Link.first;
        QString const Path = Links.filePath(Name);
        // Names are read a line each: one holding a line break cannot be named.
        if (Name.contains('\n') || Name.contains('\r'))
        {
            Said += "a link named with a line break: " + QFile::encodeName(Name).replace('\n', ' ') + "\n";
            return false;
        }
        if (!QDir().mkpath(QFileInfo(Path).path()) ||
            ::symlink(QFile::encodeName(Link.second).constData(), QFile::encodeName(Path).constData()) != 0)
        {
            Said += "Could not create output file: " + QFile::encodeName(Path) + "\n";
            return false;
        }
        Names.write(QFile::encodeName(Name) + "\n");
    }
    Names.close();
    // Only the cancel is asked: the files were counted by the first pass.
    DEVICE_T_STEPS Stop;
    if (Steps != nullptr)
        Stop.Stop = Steps->Stop;
    return RunCounted(
        "zip", {"-y", "-nw", "-@", Archive}, ToolTimeoutMs, Links.path(), Names.fileName(), &Stop, int(Relinked.size()),
        [](QByteArray const &) { return LINE_SAID; }, &Said);
}
}

bool DEVICE_Helprs_CompressArchive(QString const &WorkingFolder, QString const &FolderName, QString const &ArchivePath,
                                   QString const &CommentFile, DEVICE_T_STEPS const *Steps, QStringList const &LeftOut,
                                   QString *Why, QList<QPair<QString, QString>> const &Relinked)
{
    // Links are stored as links, already compressed content is stored, the
    // rest deflated at the fast level; zip says each entry it adds
    // ("  adding: S1/a.txt (deflated 50%)").
    QStringList Arguments = {"-r", "-y", "-1", "-n", StoredSuffixes()};
    if (!CommentFile.isEmpty())
        Arguments << "-z";
    Arguments << ArchivePath << FolderName;
    QString const Folder = QDir(WorkingFolder).filePath(FolderName);
    DEVICE_T_TREE_SIZE const Size = DEVICE_Helprs_TreeSize(Folder, LeftOut);
    if (!LeftOut.isEmpty())
        Arguments << "-x";
    // zip matches -x names as patterns: a name's own wildcards are escaped.
    auto const Literal = [](QString Text) {
        for (QChar const Special : {QChar('\\'), QChar('*'), QChar('?'), QChar('['), QChar(']')})
            Text.replace(Special, QString("\\") + Special);
        return Text;
    };
    for (QString const &Name : LeftOut)
    {
        QString const Path = Literal(FolderName + "/" + Name);
        Arguments << Path << Path + "/*";
    }
    unsigned int const TimeoutMs = DEVICE_Helprs_StepTimeoutMs(Size.Bytes, ToolTimeoutMs);
    QByteArray Said;
    bool Done = RunCounted(
        "zip", Arguments, TimeoutMs, WorkingFolder, CommentFile, Steps, Size.Files,
        [](QByteArray const &Line) {
            int const Name = Line.indexOf("adding: ");
            int const Method = Line.lastIndexOf(" (");
            return Name >= 0 && Method > Name && Line.at(Method - 1) != '/' ? LINE_STEP : LINE_SAID;
        },
        &Said);
    if (Done && !Relinked.isEmpty())
        Done = Relink(WorkingFolder, FolderName, ArchivePath, Steps, Relinked, Said);
    if (!Done && !Said.trimmed().isEmpty())
        QvTracesLevelError(TRACE_LOCATION(HELPERS_FILE) + "zip said : " + QString::fromLocal8Bit(Said).simplified());
    if (!Done && Why != nullptr)
    {
        // zip removes what it wrote: the room it found is free again.
        QString const Archive = QFileInfo(ArchivePath).absolutePath();
        if (Said.contains("No space left") || Said.contains("Disk quota"))
        {
            *Why = DEVICE_Helprs_RoomShortage(Archive, -1, 0);
            if (Why->isEmpty())
                *Why = QString("the disk of %1 is full: the archive needs more than the %2 free there")
                           .arg(QDir::toNativeSeparators(Archive),
                                QLocale(QLocale::English).formattedDataSize(FreeBytes(Archive), 1));
        }
        else if (Said.contains("Read-only file system") || Said.contains("Permission denied") ||
                 Said.contains("Could not create output file"))
        {
            *Why = DEVICE_Helprs_RoomShortage(Archive, 0, 0);
            if (Why->isEmpty())
                *Why = QString("the archive cannot be written in %1").arg(QDir::toNativeSeparators(Archive));
        }
        else
        {
            *Why = "the archive could not be made";
        }
    }
    return Done;
}

QByteArray DEVICE_Helprs_GetArchiveComment(QString const &ArchivePath)
{
    CLASS_UTILS_QVPROCESS Runner(false, true, nullptr);
    Runner.setStandardInputFile(QProcess::nullDevice());
    if (Runner.ShellProcessStart("zipnote", {ArchivePath}, ToolTimeoutMs, ToolTimeoutMs))
        return Runner.GetLastShellReturn().toUtf8();
    if (Runner.GetLastShellExitCode() != 0)
        QvTracesLevelError(TRACE_LOCATION(HELPERS_FILE) + "Error process during reading comment" +
                           QString::number(Runner.GetLastShellExitCode()));
    return QByteArray();
}

bool DEVICE_Helprs_CheckSessionListing(QByteArray const &Names, QByteArray const &Long, QString &TopFolder)
{
    TopFolder.clear();
    QString Top;
    int Count = 0;
    for (QByteArray const &Line : Names.split('\n'))
    {
        if (Line.isEmpty())
            continue;
        ++Count;
        QString const Name = QString::fromUtf8(Line);
        if (Name.startsWith('/') || Name.contains('\\') || Name.contains(QChar(0)))
            return false;
        QStringList const Parts = Name.split('/');
        if (Parts.size() < 2 || Parts.contains(".."))
            return false;
        if (Top.isEmpty())
            Top = Parts.first();
        if (Parts.first() != Top)
            return false;
    }
    if (Count == 0 || !DEVICE_Helprs_IsSessionName(Top) || Top.startsWith('.'))
        return false;
    // Long listing: one line per entry, its mode first ("lrwxrwxrwx" for a
    // link), its name after the time. A link is unpacked as a link (where
    // it leads is checked then); nothing may be unpacked through one.
    static QRegularExpression const LinkLine(
        QStringLiteral("^l[-r][-rwxsStT]{8}\\s+\\S+\\s+\\S+\\s+\\d+\\s+\\S+\\s+\\S+\\s+\\S+\\s+\\S+\\s(.+)$"));
    QStringList Links;
    for (QByteArray const &Line : Long.split('\n'))
    {
        QByteArray const Mode = Line.left(10);
        if (Mode.size() < 10 || Mode.at(0) != 'l' || (Mode.at(1) != 'r' && Mode.at(1) != '-'))
            continue;
        QRegularExpressionMatch const Match = LinkLine.match(QString::fromUtf8(Line));
        if (!Match.hasMatch())
            return false;
        Links << Match.captured(1) + "/";
    }
    if (!Links.isEmpty())
        for (QByteArray const &Line : Names.split('\n'))
            for (QString const &Link : Links)
                if (QString::fromUtf8(Line).startsWith(Link))
                    return false;
    TopFolder = Top;
    return true;
}

bool DEVICE_Helprs_CheckSessionArchive(QString const &ArchivePath, QString &TopFolder, QString *Why)
{
    TopFolder.clear();
    auto const Refused = [&Why](QString const &Text) {
        if (Why != nullptr)
            *Why = Text;
        return false;
    };
    // A FIFO or a device would hold the tools until their time-out.
    if (!QFileInfo(ArchivePath).isFile())
    {
        QvTracesLevelError(TRACE_LOCATION(HELPERS_FILE) + "Not a regular file : " + ArchivePath);
        return Refused("it is not a file");
    }
    LITERAL_ARCHIVE const Archive(ArchivePath);
    QByteArray Names;
    QByteArray Long;
    if (Archive.Name.isEmpty())
        return Refused("it cannot be read");
    if (!RunTool("unzip", {"-Z1", Archive.Name}, ToolTimeoutMs, QString(), QString(), &Names) ||
        !RunTool("unzip", {"-Z", Archive.Name}, ToolTimeoutMs, QString(), QString(), &Long))
        return Refused("it is not a zip archive, or it is cut short (its index at the end is missing)");
    if (!DEVICE_Helprs_CheckSessionListing(Names, Long, TopFolder))
        return Refused("it is not a session archive (it must hold one session folder alone, with no absolute name, "
                       "no \"..\" and nothing inside a link)");
    if (!Names.split('\n').contains(TopFolder.toUtf8() + "/settings.ini"))
    {
        QString const Top = TopFolder;
        TopFolder.clear();
        return Refused(QString("it is not a session archive (its folder %1 holds no settings.ini)").arg(Top));
    }
    return true;
}

bool DEVICE_Helprs_ExtractSessionArchive(QString const &ArchivePath, QString const &Root, QString const &TopFolder,
                                         QString *Why, std::function<bool(QString const &)> const &BeforeName,
                                         DEVICE_T_STEPS const *Steps)
{
    LITERAL_ARCHIVE const Archive(ArchivePath);
    QByteArray Totals;
    bool Done = !Archive.Name.isEmpty() && QFileInfo(ArchivePath).isFile();
    if (Done)
        RunTool("unzip", {"-Z", "-t", Archive.Name}, ToolTimeoutMs, QString(), QString(), &Totals);
    unsigned int const TimeoutMs = DEVICE_Helprs_StepTimeoutMs(ListedBytes(Totals), ExtractTimeoutMs);
    // unzip says each file it writes ("  inflating: ...", " extracting: ...").
    QByteArray Names;
    if (Done)
        RunTool("unzip", {"-Z1", Archive.Name}, ToolTimeoutMs, QString(), QString(), &Names);
    int Files = 0;
    int Entries = 0;
    for (QByteArray const &Name : Names.split('\n'))
    {
        Files += !Name.isEmpty() && !Name.endsWith('/') ? 1 : 0;
        Entries += !Name.isEmpty() ? 1 : 0;
    }
    // Refused before anything is unpacked when the disk cannot take it.
    if (QString const Short = DEVICE_Helprs_RoomShortage(Root, ListedBytes(Totals), Entries + 1);
        Done && !Short.isEmpty())
    {
        QvTracesLevelError(TRACE_LOCATION(HELPERS_FILE) + "No room to unpack " + ArchivePath + " : " + Short);
        if (Why != nullptr)
            *Why = Short;
        return false;
    }
    if (Done && RoomChecked())
        RoomChecked()(Root);
    QTemporaryDir Staging(Root + "/.import-XXXXXX");
    if (!Staging.isValid())
    {
        if (Why != nullptr)
            *Why = QString("no folder can be made in %1").arg(QDir::toNativeSeparators(Root));
        return false;
    }
    // Removed below, whatever modes the archive gave its folders.
    Staging.setAutoRemove(false);
    QByteArray Said;
    bool Filled = false;
    if (Done && !RunCounted(
                    "unzip", {"-o", Archive.Name, "-d", Staging.path()}, TimeoutMs, QString(), QString(), Steps, Files,
                    [](QByteArray const &Line) {
                        // A damaged entry is said on its own line.
                        bool const Step = Line.startsWith("  inflating: ") || Line.startsWith(" extracting: ");
                        bool const Words = Line.contains("bad CRC") || Line.contains("error") ||
                                           Line.contains("invalid") || Line.contains("write");
                        return !Step ? LINE_SAID : Words ? LINE_STEP_SAID : LINE_STEP;
                    },
                    &Said))
    {
        Done = false;
        // unzip names the entry it could not unpack ("bad CRC", "invalid compressed data").
        QString Line;
        // The entry it names as damaged, else its first line of words (not
        // the archive's name, its comment or a folder it made).
        QStringList const Lines = QString::fromLocal8Bit(Said).split('\n');
        for (QString const &Each : Lines)
            if (Line.isEmpty() && Each.contains(QRegularExpression("bad CRC|error|invalid|write")))
                Line = Each;
        for (int i = 0; i < Lines.size() && Line.isEmpty(); ++i)
            if (!Lines.at(i).trimmed().isEmpty() && !Lines.at(i).startsWith("Archive:") && i > 0 &&
                !Lines.at(i).trimmed().startsWith("creating:") && !Lines.at(i - 1).startsWith("Archive:"))
                Line = Lines.at(i);
        Line = Line.simplified()
                   .replace(Staging.path() + "/", QString())
                   .remove(QRegularExpression("^(inflating|extracting): "));
        QvTracesLevelError(TRACE_LOCATION(HELPERS_FILE) + "unzip failed on " + ArchivePath + " : " + Line);
        // A disk that filled meanwhile ("write error (disk full?)") is said
        // as that once what unzip wrote is removed (below).
        QString Short;
        if (Said.contains("disk full") || Said.contains("No space left") || Said.contains("Disk quota"))
            Filled = true;
        else if (Said.contains("Read-only file system") || Said.contains("Permission denied") ||
                 Said.contains("cannot create"))
        {
            Short = DEVICE_Helprs_RoomShortage(Root, 0, 0);
        }
        if (Why != nullptr && !Filled)
            *Why = !Short.isEmpty() ? Short : "it is damaged" + (Line.isEmpty() ? QString() : ": " + Line);
    }
    // unzip gives folders their stored modes after writing into them: a
    // read-only folder would make a session nobody can delete.
    Done = DEVICE_Helprs_MakeOwnerWritable(Staging.path()) && Done;
    QString const Extracted = Staging.path() + "/" + TopFolder;
    QFileInfo const Info(Extracted);
    Done = Done && Info.isDir() && !Info.isSymLink();
    Done = Done && (!BeforeName || BeforeName(Extracted)) && QDir().rename(Extracted, Root + "/" + TopFolder);
    DEVICE_Helprs_RemovePath(Staging.path());
    // Said as the check before the unpacking says it, over the room there is
    // now; a disk with room again (the other writer gone) was full meanwhile.
    if (Filled && Why != nullptr)
    {
        *Why = DEVICE_Helprs_RoomShortage(Root, ListedBytes(Totals), Entries + 1);
        if (Why->isEmpty())
        {
            QLocale const Numbers(QLocale::English);
            *Why = QString("the disk of %1 was full while it was unpacked: about %2 needed, %3 free now")
                       .arg(QDir::toNativeSeparators(Root),
                            Numbers.formattedDataSize(NeededBytes(Root, ListedBytes(Totals), Entries + 1), 1),
                            Numbers.formattedDataSize(FreeBytes(Root), 1));
        }
    }
    return Done;
}

void DEVICE_Helprs_SetRoomCheckedHook(std::function<void(QString const &Root)> Hook)
{
    RoomChecked() = std::move(Hook);
}

bool DEVICE_Helprs_RemoveStaging(QString const &Root)
{
    bool Done = true;
    // An export killed while its archive was copied to another disk left
    // its part file beside the archive it named.
    for (QFileInfo const &Entry :
         QDir(Root).entryInfoList({".export-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks))
    {
        QFile Into(Entry.filePath() + "/" + DEVICE_EXPORT_TARGET);
        if (!Into.open(QIODevice::ReadOnly))
            continue;
        QFileInfo const Archive(QString::fromUtf8(Into.read(4096)));
        if (!Archive.isAbsolute() || Archive.fileName().isEmpty())
            continue;
        for (QFileInfo const &Part : QDir(Archive.path())
                                         .entryInfoList({"." + Archive.fileName() + ".part-??????"},
                                                        QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks))
        {
            bool const Removed = QFile::remove(Part.filePath());
            QvTracesLevelInfo(TRACE_LOCATION(HELPERS_FILE) + (Removed ? "Removed " : "Cannot remove ") +
                              "the part of a killed export : " + Part.filePath());
            Done = Removed && Done;
        }
    }
    for (QFileInfo const &Entry :
         QDir(Root).entryInfoList({".import-*", ".copy-*", ".delete-*", ".export-*"},
                                  QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System))
        Done =
            (Entry.isSymLink() ? QFile::remove(Entry.filePath()) : DEVICE_Helprs_RemovePath(Entry.filePath())) && Done;
    return Done;
}

qint64 DEVICE_Helprs_SessionLockHolder(QString const &Folder)
{
    QByteArray const Path = QFile::encodeName(Folder + "/draxim.lock");
    int const Fd = ::open(Path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (Fd < 0)
        return 0;
    struct flock Lock = {};
    Lock.l_type = F_RDLCK;
    Lock.l_whence = SEEK_SET;
    Lock.l_start = 0;
    Lock.l_len = 0;
    int const Result = ::fcntl(Fd, F_GETLK, &Lock);
    ::close(Fd);
    return (Result == 0 && Lock.l_type != F_UNLCK) ? qint64(Lock.l_pid) : 0;
}
