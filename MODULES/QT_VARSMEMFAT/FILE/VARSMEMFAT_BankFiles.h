#ifndef VARSMEMFAT_BANKFILES_H
#define VARSMEMFAT_BANKFILES_H

// What the file bank's parts share (internal to the bank): its error lines,
// the counts of writes and changes that tell a read made ahead whether it
// still holds, and the stored files themselves: read, checked, decoded,
// listed, cleaned up. Every error line of the bank names the bank's source,
// MODULES/QT_VARSMEMFAT/FILE/VARSMEMFAT_ClassVarsBankFile, whichever of its
// files writes it.

#include "VARSMEMFAT_ClassVarsBankFile.h"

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

namespace BankFile
{
// Where the error lines of a descriptions load are kept as well, so that a
// bank using that load writes them again.
extern thread_local QStringList *TraceCapture;

// Where the error lines of work done ahead on a helper thread wait, to be
// written in their place by the thread that uses that work.
extern thread_local QStringList *TraceDeferral;

// An error line as it is (kept too when TraceCapture is set).
void WriteTraceError(QString const &Text);
// The bank's error line of Function at Line (deferred when TraceDeferral is set).
void TraceError(char const *Function, int Line, QString const &Message);

// Operations of one kind begun and ended so far; a T_COUNTED_SCOPE lasts as
// long as one. A read made ahead is not used once another one began.
struct T_COUNTER
{
    std::atomic<unsigned> Begun{0};
    std::atomic<unsigned> Ended{0};
    // Whether none is under way, with the count begun: ended, then begun,
    // are equal only when none was under way as it is asked.
    bool Quiet(unsigned &BegunSoFar) const
    {
        unsigned const Done = Ended.load();
        BegunSoFar = Begun.load();
        return BegunSoFar == Done;
    }
};
struct T_COUNTED_SCOPE
{
    explicit T_COUNTED_SCOPE(T_COUNTER &Of) : Counter(Of) { Counter.Begun.fetch_add(1); }
    ~T_COUNTED_SCOPE() { Counter.Ended.fetch_add(1); }
    T_COUNTED_SCOPE(T_COUNTED_SCOPE const &) = delete;
    T_COUNTED_SCOPE &operator=(T_COUNTED_SCOPE const &) = delete;
    T_COUNTER &Counter;
};
// Writes into any bank's description folder (see PrefetchDescriptions).
extern T_COUNTER DescriptionWrites;
// Changes of any bank folder: a file written or removed, a folder erased
// (see PrefetchVarFoldersOf).
extern T_COUNTER FolderChanges;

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

// CheckVarDirForErase of the folder at the absolute Path; BeforeDelete()
// runs before anything is deleted.
void EraseFolderIfOld(QString const &Path, QString const &BankName, bool Force,
                      std::function<void()> const &BeforeDelete);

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

// True when Path is a file holding exactly Data.
bool SameFileContent(QString const &Path, QByteArray const &Data);

// Removes every visible file of the folder except Keep.
void RemoveOtherFiles(QString const &FolderPath, QString const &Keep);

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
// Version.ini at Path as it stands.
T_VERSION_INI ReadVersionIni(QString const &Path);
} // namespace BankFile

struct CLASS_VARS_BANK_FILE::T_STORED_DESCRIPTIONS
{
    QString FolderPath;
    T_SAVE_TYPE Type = SAVE_TYPE_NONE;
    bool Usable = false;
    QStringList Traces;
    QHash<QString, CLASS_VARS_ENUM const *> Enums;
    QHash<QString, CLASS_VARS_DIM const *> Dims;
    QHash<QString, CLASS_VARS_INDEX const *> Indexes;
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
