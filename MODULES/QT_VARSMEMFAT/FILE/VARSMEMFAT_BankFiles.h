#ifndef VARSMEMFAT_BANKFILES_H
#define VARSMEMFAT_BANKFILES_H

// What the file bank's parts share (internal to the bank): its error lines
// and the stored files themselves: read, checked, decoded, listed, cleaned
// up. Every error line of the bank names the bank's source,
// MODULES/QT_VARSMEMFAT/FILE/VARSMEMFAT_ClassVarsBankFile, whichever of its
// files writes it.

#include "VARSMEMFAT_ClassVarsBankFile.h"
#include "VARSMEMFAT_StoreOps.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace BankFile
{
// Where the error lines of a descriptions load are kept as well, so that a
// bank using that load writes them again.
extern thread_local QStringList *TraceCapture;

// Where the error lines of a folder read wait, to be written in their place
// when the load uses that read.
extern thread_local QStringList *TraceDeferral;

// An error line as it is (kept too when TraceCapture is set).
void WriteTraceError(QString const &Text);
// The bank's error line of Function at Line (deferred when TraceDeferral is set).
void TraceError(char const *Function, int Line, QString const &Message);

// A bank whose type was changed still holds files of the former encoding
// until each is written again: read those too rather than losing them. A file
// that neither encoding accepts for decoding is unreadable and traced.
QJsonObject DecodeStored(QString const &FilePath, QByteArray const &Content,
                         CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType);

// The whole content of the file Name in the open folder DirFd (AT_FDCWD:
// Name is a path), links followed; false when it cannot be opened or read,
// or is a folder (read refuses it). Read through one buffer per thread,
// without asking the size first.
bool ReadWholeFileAt(int DirFd, char const *Name, QByteArray &Bytes);
bool ReadWholeFile(QString const &Path, QByteArray &Bytes);

// The bytes of the file Name when its name holds their CRC, as
// CheckFileValidity does; otherwise traced as the path TracePath() gives.
bool ValidContent(QByteArray const &Bytes, QString const &FileName, std::function<QString()> const &TracePath,
                  QByteArray &Content);

// CheckFileValidity for the file Name read at Path, traced as TracePath.
bool ReadValidFile(QString const &Path, QString const &FileName, QString const &TracePath, QByteArray &Content);


// The open folder Folder, closed when this ends; -1 when it cannot be opened.
struct T_FOLDER
{
    int Fd;
    // Name in the open folder At (AT_FDCWD: Name is a path).
    T_FOLDER(int At, char const *Name) : Fd(::openat(At, Name, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~T_FOLDER()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    T_FOLDER(T_FOLDER const &) = delete;
    T_FOLDER &operator=(T_FOLDER const &) = delete;
};

// The names of the "*.json" files (any case, not hidden) of the open folder
// Fd, newest first (modification time in milliseconds, as QFileInfo gives
// it; 0 when unknown), then by name: the order of QDir's
// entryInfoList({"*.json"}, QDir::Files, QDir::Time).
QStringList JsonNamesNewestFirstIn(int Fd);

// True when Rel in the held folder At is a file holding exactly Data.
bool SameFileContent(T_HELD const &At, QByteArray const &Rel, QByteArray const &Data);

// Removes every visible file of the folder Folder (inside At) except Keep.
void RemoveOtherFiles(T_HELD const &At, QByteArray const &Folder, QString const &Keep);

// A Version.ini as a start finds it: missing, or holding exactly what
// QSettings writes for the two keys (then read without QSettings), or else
// anything QSettings has to read.
struct T_VERSION_INI
{
    bool Missing = false;
    bool Plain = false;
    int Type = 0;
    QString Version;
};
// Version.ini's Bytes (Missing: there is none) as they stand.
T_VERSION_INI ReadVersionIni(QByteArray const &Bytes, bool Missing);
// The bytes QSettings writes for a Version.ini of just these two keys, when
// the version needs no escaping in an ini file; empty otherwise.
QByteArray PlainVersionIni(int Type, QString const &Version);
} // namespace BankFile

// A description's file to write: its content and the folder it goes to (an
// enumeration's, a dimension's or an index's under the kind's folder).
struct CLASS_VARS_BANK_FILE::T_DESCRIPTION_FILE
{
    int Kind;
    QString Name;
    QByteArray Data;
};

struct CLASS_VARS_BANK_FILE::T_STORED_DESCRIPTIONS
{
    QString FolderPath;
    T_SAVE_TYPE Type = SAVE_TYPE_NONE;
    bool Usable = false;
    QStringList Traces;
    QHash<QString, CLASS_VARS_ENUM const *> Enums;
    QHash<QString, CLASS_VARS_DIM const *> Dims;
    QHash<QString, CLASS_VARS_INDEX const *> Indexes;
    // What a stored variable is read against: the stored description of a
    // name, else the live catalogue's (not owned).
    QHash<QString, CLASS_VARS_ENUM const *> AllEnums;
    QHash<QString, CLASS_VARS_INDEX const *> AllIndexes;
    // A description of any kind was stored.
    bool AnyStored = false;
    // Objects of the known forms: not owned.
    QSet<void const *> Known;

    template <typename OBJ> void Release(QHash<QString, OBJ const *> const &Table)
    {
        for (OBJ const *Object : Table)
            if (!Known.contains(Object))
                delete Object;
    }
    ~T_STORED_DESCRIPTIONS()
    {
        Release(Indexes);
        Release(Dims);
        Release(Enums);
    }
};

#endif
