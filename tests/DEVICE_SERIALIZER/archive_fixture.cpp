#include "archive_fixture.h"

#include "drxcatalogue.h"
#include "drxdevice.h"

#include "DEVICE_SERIALIZER/SERIALIZER_Helpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

char const ArchiveTest::DEFAULT_KEY[] = "cdaf835455075d21a5e93bd8c52b9ce9e9fc85cc4163b24b53660df52b0d4733";
char const ArchiveTest::DEFAULT_IV[] = "eaa24ebe83649fabe87b7312793159d9";

ArchiveTest::T_RUN ArchiveTest::Run(QString const &Program, QStringList const &Arguments, QString const &Folder,
                                    QByteArray const &Input)
{
    T_RUN Result;
    QProcess Process;
    if (!Folder.isEmpty())
        Process.setWorkingDirectory(Folder);
    Process.start(Program, Arguments);
    if (!Process.waitForStarted(30000))
        return Result;
    Process.write(Input);
    Process.closeWriteChannel();
    if (!Process.waitForFinished(120000))
    {
        Process.kill();
        Process.waitForFinished();
        return Result;
    }
    Result.ExitCode = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -2;
    Result.Output = Process.readAllStandardOutput();
    return Result;
}

bool ArchiveTest::OpenSsl(bool Encrypt, QString const &In, QString const &Out, QString const &Key, QString const &Iv)
{
    return Run("openssl", {"enc", Encrypt ? "-e" : "-d", "-aes-256-cbc", "-K", Key, "-iv", Iv, "-in", In, "-out", Out})
               .ExitCode == 0;
}

QMap<QString, ArchiveTest::T_LISTED> ArchiveTest::Listing(QString const &Zip)
{
    static QRegularExpression const Line("^(\\S{10})\\s+\\S+\\s+unx\\s+\\d+\\s+\\S+\\s+(\\S+)\\s+\\S+\\s+\\S+\\s(.+)$");
    QMap<QString, T_LISTED> Entries;
    for (QString const &Text : QString::fromUtf8(Run("unzip", {"-Zs", Zip}).Output).split('\n'))
    {
        QRegularExpressionMatch const Match = Line.match(Text);
        if (Match.hasMatch())
            Entries.insert(Match.captured(3), {Match.captured(1), Match.captured(2)});
    }
    return Entries;
}

void ArchiveTest::MakeArchive(QString const &Path, QByteArray const &Comment)
{
    QTemporaryDir Work;
    DrxTest::WriteFile(Work.filePath("member"), "content");
    QFile::remove(Path);
    QDir().mkpath(QFileInfo(Path).path());
    Run("zip", {"-q", QFileInfo(Path).absoluteFilePath(), "member", "-z"}, Work.path(), Comment);
}

ArchiveTest::ToolFolder::ToolFolder(QString const &Path) : Folder(Path)
{
    QDir().mkpath(Folder);
    for (char const *Tool : {"zip", "zipnote", "unzip", "grep", "openssl"})
        QFile::link(QStandardPaths::findExecutable(Tool), Folder + "/" + Tool);
    // Flushing every file system of the machine tells the tests nothing and takes long.
    AddScript("sync", "exit 0\n");
}

void ArchiveTest::ToolFolder::AddScript(QString const &Name, QByteArray const &Body)
{
    QString const Path = Folder + "/" + Name;
    QFile::remove(Path);
    DrxTest::WriteFile(Path, "#!/bin/sh\n" + Body);
    QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void ArchiveTest::AddFakeHardwareTools(ToolFolder &Tools)
{
    Tools.AddScript("udevadm", "case \"$*\" in\n"
                               "*/dev/sda*) printf 'P: /devices/a\\nE: ID_SERIAL=SSDMODEL_X_SER123\\n"
                               "E: ID_SERIAL_SHORT=SER123\\n' ;;\n"
                               "*/dev/sdb*) printf 'E: ID_SERIAL=OTHER_777\\n' ;;\n"
                               "*) exit 1 ;;\n"
                               "esac\n");
    Tools.AddScript("dmidecode", "printf 'System Information\\n\\tManufacturer: Example Corp\\n"
                                 "\\tProduct Name: CXP 9\\n\\tVersion: 1.0: beta\\n\\tSerial Number: SN42\\n"
                                 "\\tSKU Number: SKU-7\\n'\n");
}

void ArchiveTest::AddFakeOpenSsl(ToolFolder &Tools, QString const &Marker)
{
    Tools.AddScript("openssl", ": > '" + Marker.toUtf8() + "'\nexit 1\n");
}

void ArchiveTest::StartCatalogue()
{
    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External);
}

ArchiveTest::SessionFolder::SessionFolder()
    : Dir(new QTemporaryDir), ToolsFolder(new ToolFolder(Dir->filePath("bin"))), PreviousFolder(QDir::currentPath()),
      PreviousPath(qgetenv("PATH"))
{
    QDir().mkpath(Dir->filePath("session/QV_APPS/webapp-bundle"));
    QDir::setCurrent(Dir->filePath("session"));
    qputenv("PATH", ToolsFolder->Path().toUtf8());
}

ArchiveTest::SessionFolder::~SessionFolder()
{
    qputenv("PATH", PreviousPath);
    QDir::setCurrent(PreviousFolder);
    delete ToolsFolder;
    delete Dir;
}

QString ArchiveTest::SessionFolder::Path() const
{
    return Dir->filePath("session");
}

QString ArchiveTest::SessionFolder::FilePath(QString const &Relative) const
{
    return Dir->filePath("session/" + Relative);
}

ArchiveTest::EnvironmentGuard::EnvironmentGuard() : Saved(SERIALIZER_Environment()) {}

ArchiveTest::EnvironmentGuard::~EnvironmentGuard()
{
    SERIALIZER_Environment() = Saved;
}
