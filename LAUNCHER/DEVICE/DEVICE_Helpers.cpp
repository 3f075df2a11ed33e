#include "DEVICE_Helpers.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_QvProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#define HELPERS_FILE "LAUNCHER/DEVICE/DEVICE_Helpers"

namespace
{
unsigned int const ToolTimeoutMs = 30000;
unsigned int const ExtractTimeoutMs = 600000;

// Runs one tool with standard input from the null device (or InputFile) and,
// when Output is given, its raw standard output collected in a file.
bool RunTool(QString const &Program, QStringList const &Arguments, unsigned int FinishTimeoutMs,
             QString const &WorkingFolder = QString(), QString const &InputFile = QString(),
             QByteArray *Output = nullptr, bool TraceExitCode = true)
{
    CLASS_UTILS_QVPROCESS Runner(false, TraceExitCode, nullptr);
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
    bool const Done = Runner.ShellProcessStart(Program, Arguments, ToolTimeoutMs, FinishTimeoutMs);
    if (Output != nullptr)
        *Output = OutputFile.readAll();
    return Done;
}
}

QString DEVICE_Helprs_SessionsRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/QUORVANE/Meridane_Simulator/";
}

bool DEVICE_Helprs_RemovePath(QString const &Path)
{
    QFileInfo const Info(Path);
    if (Info.isSymLink() || (Info.exists() && !Info.isDir()))
        return QFile::remove(Path);
    if (!Info.exists())
        return true;
    // QDir removes the links met inside the tree without following them.
    return QDir(Path).removeRecursively();
}

bool DEVICE_Helprs_IsSessionName(QString const &Name)
{
    return !Name.isEmpty() && Name != "." && Name != ".." && !Name.contains('/') && !Name.contains(QChar(0));
}

bool DEVICE_Helprs_CompressArchive(QString const &WorkingFolder, QString const &FolderName,
                                   QString const &ArchivePath, QString const &CommentFile)
{
    QStringList Arguments = {"-r", ArchivePath, FolderName};
    if (!CommentFile.isEmpty())
        Arguments << "-z";
    if (!RunTool("zip", Arguments, ToolTimeoutMs, WorkingFolder, CommentFile))
        return false;
    return RunTool("sync", {}, ToolTimeoutMs);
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

bool DEVICE_Helprs_CheckSessionArchive(QString const &ArchivePath, QString &TopFolder)
{
    TopFolder.clear();
    QByteArray Names;
    QByteArray Long;
    if (!RunTool("unzip", {"-Z1", ArchivePath}, ToolTimeoutMs, QString(), QString(), &Names) ||
        !RunTool("unzip", {"-Z", ArchivePath}, ToolTimeoutMs, QString(), QString(), &Long))
        return false;

    QString Top;
    QList<QByteArray> const Lines = Names.split('\n');
    int Count = 0;
    for (QByteArray const &Line : Lines)
    {
        if (Line.isEmpty())
            continue;
        ++Count;
        QString const Name = QString::fromUtf8(Line);
        if (Name.startsWith('/') || Name.contains('\\'))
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
    // Long listing: one line per entry, its mode first ("lrwxrwxrwx" for a link).
    for (QByteArray const &Line : Long.split('\n'))
    {
        QByteArray const Mode = Line.left(10);
        if (Mode.size() == 10 && Mode.at(0) == 'l' && (Mode.at(1) == 'r' || Mode.at(1) == '-'))
            return false;
    }
    TopFolder = Top;
    return true;
}

bool DEVICE_Helprs_ExtractSessionArchive(QString const &ArchivePath, QString const &Root, QString const &TopFolder)
{
    QTemporaryDir Staging(Root + "/.import-XXXXXX");
    if (!Staging.isValid())
        return false;
    bool Done = RunTool("unzip", {"-qq", "-o", ArchivePath, "-d", Staging.path()}, ExtractTimeoutMs);
    QString const Extracted = Staging.path() + "/" + TopFolder;
    QFileInfo const Info(Extracted);
    Done = Done && Info.isDir() && !Info.isSymLink() && QDir().rename(Extracted, Root + "/" + TopFolder);
    // The staging folder and what is left in it go with Staging.
    return Done;
}
