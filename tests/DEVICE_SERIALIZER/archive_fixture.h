#ifndef ARCHIVE_FIXTURE_H
#define ARCHIVE_FIXTURE_H

// Shared by the configuration archive tests: the command-line tools, fake
// tools on a PATH of the tests' own, archives made with zip, and the catalogue.

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

#include "DEVICE_SERIALIZER/SERIALIZER_Helpers.h"

class QTemporaryDir;

namespace ArchiveTest
{
// The built-in archive key and IV in hexadecimal.
extern char const DEFAULT_KEY[];
extern char const DEFAULT_IV[];

struct T_RUN
{
    int ExitCode = -1;
    QByteArray Output;
};
// Runs Program (found on the test's own PATH) in Folder; standard input from Input.
T_RUN Run(QString const &Program, QStringList const &Arguments, QString const &Folder = QString(),
          QByteArray const &Input = QByteArray());

// "openssl enc -aes-256-cbc" over files with the given key and IV.
bool OpenSsl(bool Encrypt, QString const &In, QString const &Out, QString const &Key = DEFAULT_KEY,
             QString const &Iv = DEFAULT_IV);

// What "unzip -Zs" tells of each entry of a zip, by name: its kind and
// permissions ("-rw-r--r--") and its method ("stor", "defN", ...).
struct T_LISTED
{
    QString Mode;
    QString Method;
};
QMap<QString, T_LISTED> Listing(QString const &Zip);

// A zip holding one file "member" with Comment as its archive comment.
void MakeArchive(QString const &Path, QByteArray const &Comment);

// A folder of links to the real zip, zipnote, unzip, grep and openssl, a sync
// that does nothing, and scripts written by AddScript; a PATH of only this
// folder hides every other tool.
class ToolFolder
{
public:
    explicit ToolFolder(QString const &Path);
    QString Path() const { return Folder; }
    void AddScript(QString const &Name, QByteArray const &Body);

private:
    QString Folder;
};

// A fake udevadm answering an ID_SERIAL line per block device, a fake
// dmidecode with a system record, and a fake openssl that leaves Marker.
void AddFakeHardwareTools(ToolFolder &Tools);
void AddFakeOpenSsl(ToolFolder &Tools, QString const &Marker);

// Builds the foundations and the external catalogue once per program.
void StartCatalogue();

// Puts the archive code's free space and clock back when it leaves.
struct EnvironmentGuard
{
    EnvironmentGuard();
    ~EnvironmentGuard();
    T_SERIALIZER_ENVIRONMENT Saved;
};

// A temporary session folder made the current folder for the object's life,
// with PATH reduced to a tool folder of its own.
class SessionFolder
{
public:
    SessionFolder();
    ~SessionFolder();
    SessionFolder(SessionFolder const &) = delete;
    SessionFolder &operator=(SessionFolder const &) = delete;

    QString Path() const;
    QString FilePath(QString const &Relative) const;
    ToolFolder &Tools() { return *ToolsFolder; }

private:
    QTemporaryDir *Dir;
    ToolFolder *ToolsFolder;
    QString PreviousFolder;
    QByteArray PreviousPath;
};
}

#endif
