#ifndef VARSMEMFAT_STOREOPS_H
#define VARSMEMFAT_STOREOPS_H

// Every change the file banks make on disk, in one place (internal to the
// banks). Each is made relative to a folder held open: what the banks do in
// a held folder follows it wherever it is moved, and never reaches a folder
// made later at its old path (or, once it is removed, anything at all).
// When the environment variable DRX_STORE_RECORD names a file, every change
// is appended to it once made, one line each, for the tests that replay a
// store up to each point where it could be cut:
//
//   mkdir <path>            a folder made
//   write <path> <hex>      a new file made with this content
//   fsync <path>            a file's or a folder's sync returned
//   syncfs                  a file system's sync returned
//   rename <from> <to>      a name given to a file or folder, replacing any
//   unlink <path>           a file removed
//   rmtree <path>           a folder removed with all it holds
//   append <path> <hex>     these bytes added at the end of a file
//   truncate <path> <size>  a file cut to this size
//
// Paths are those of the held folders as they were given (relative to the
// folder the process started in, or absolute), fields are separated by
// tabs.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <vector>

namespace BankFile
{
// A folder held open for the banks' changes.
class T_HELD
{
public:
    T_HELD() = default;
    // Path (absolute, or relative to the current folder) opened; Recorded
    // names it in the record (Path when empty).
    explicit T_HELD(QByteArray const &Path, QByteArray const &Recorded = QByteArray());
    // The folder Rel inside the held folder At.
    T_HELD(T_HELD const &At, QByteArray const &Rel);
    ~T_HELD();
    T_HELD(T_HELD &&Other) noexcept;
    T_HELD &operator=(T_HELD &&Other) noexcept;
    T_HELD(T_HELD const &) = delete;
    T_HELD &operator=(T_HELD const &) = delete;

    bool IsOpen() const { return Descriptor >= 0; }
    int Fd() const { return Descriptor; }
    // The error of the open, when it failed.
    int OpenError() const { return Error; }
    QByteArray const &Name() const { return Recorded; }
    // Rel inside it, as the record names it.
    QByteArray Inside(QByteArray const &Rel) const;
    // Where the folder is now (it may have been moved, or removed: then its
    // last path and " (deleted)"), for people.
    QString PathNow() const;

private:
    int Descriptor = -1;
    int Error = 0;
    QByteArray Recorded;
};

// Each returns 0 or the system's error.
// Makes the folder Rel (not the folders above it); an existing folder is
// no error.
int MakeFolder(T_HELD const &At, QByteArray const &Rel);
// Makes the folder Path (absolute, or relative to the current folder) and
// each folder above it that is missing; NewNamesIn gets the folders that
// name one made (to sync before anything in them is relied on).
int MakeFolderPath(QByteArray const &Path, std::vector<QByteArray> &NewNamesIn);
// Removes the file Rel; a missing file is no error.
int RemoveFile(T_HELD const &At, QByteArray const &Rel);
// Removes the folder Rel with all it holds, never following a link out of
// it; a missing folder is no error.
int RemoveTree(T_HELD const &At, QByteArray const &Rel);
// Removes up to Budget entries below the folder Rel (deepest first, never
// following a link), the folder itself once it is empty: 0 once it is
// gone (or was not there), EAGAIN while some is left, else the system's
// error. For folders no reader takes: it is recorded once gone.
int RemoveTreeSome(T_HELD const &At, QByteArray const &Rel, int Budget);
// Renames From to To in the folder, replacing what To names.
int Rename(T_HELD const &At, QByteArray const &From, QByteArray const &To);
// Syncs the file Rel.
int SyncFile(T_HELD const &At, QByteArray const &Rel);
// Syncs the folder Rel ("." for the held folder itself).
int SyncFolder(T_HELD const &At, QByteArray const &Rel);

// A line of the test's own (it marks what it saw) in the record; nothing
// when there is no record.
void RecordNote(QByteArray const &Text);

// A file to store: Data under Name in the folder Folder ("." or a path
// inside At); Stored, or the system's Reason.
struct T_COMMIT
{
    T_COMMIT() = default;
    T_COMMIT(T_HELD const *In, QByteArray InFolder, QByteArray Named, QByteArray Content)
        : At(In), Folder(std::move(InFolder)), Name(std::move(Named)), Data(std::move(Content))
    {
    }
    T_HELD const *At = nullptr;
    QByteArray Folder;
    QByteArray Name;
    QByteArray Data;
    // The folder is made first when it is not there (its parent is synced
    // with the batch).
    bool MakeFolder = false;
    // Called once the file has its name, before its folder's sync: from
    // then on it is in place, waiting only for the disk to confirm it.
    std::function<void()> Placed;
    bool Stored = false;
    QString Reason;
};
// Stores every file of the batch, each replacing the file of its name only
// once it is whole on disk (a temporary name, synced, then renamed, the
// folder synced), with one sync of the file system for all of the batch's
// contents and one for all of its names where the file system passes that
// sync to its disk (not FUSE: there each file and folder is synced). A file
// not stored leaves nothing of itself. Width: how many of its files and
// folders at once where each is synced (0: UTILS_ParallelSyncs); a batch
// beside acknowledged writes takes fewer, leaving them the disk's queue.
void CommitFiles(std::vector<T_COMMIT> &Batch, int Width = 0);
// The same for files in folders no reader looks at yet (a staging folder):
// each made under its name at once, synced with the batch; a file already
// there is replaced.
void WriteNewFiles(std::vector<T_COMMIT> &Batch);
// Makes the file Name in the folder Folder (inside At) with Data, under
// its name at once and without a sync, replacing one there: 0 or the
// system's error (nothing of it left then).
int WriteNewFileUnsynced(T_HELD const &At, QByteArray const &Folder, QByteArray const &Name, QByteArray const &Data);
// Replaces the file Name of the held folder At with Data: written under a
// temporary name, then renamed, without a sync (Sync: as CommitFiles
// does). 0 or the system's error (the file as it was then).
int ReplaceFile(T_HELD const &At, QByteArray const &Name, QByteArray const &Data, bool Sync);
// Removes the files of the held folder At that a write of Name left under
// its temporary names (a run killed before their rename); never read, so
// no sync follows.
void RemoveTemporariesOf(T_HELD const &At, QByteArray const &Name);
// Whether a batch of files in the folder costs its file system one sync
// (not one per file).
bool GroupSyncs(T_HELD const &Folder);
// Syncs the file system of the held folder once where it passes that sync
// to its disk, else each of Folders (inside At), many at once.
int SyncFolders(T_HELD const &At, std::vector<QByteArray> const &Folders);
// Syncs each of Files, then each of their folders (paths inside At), many
// at once where each file costs its own sync, else with one sync of the file
// system: 0 or the last error.
int SyncFilesAndFolders(T_HELD const &At, std::vector<QByteArray> const &Files);
// Removes the files Rel (inside At), many at once where each costs the disk
// its own wait; a missing file is no error.
void RemoveFiles(T_HELD const &At, std::vector<QByteArray> const &Rels);

// From now on no record is appended and no folder put away (the process
// ends at once); waits for one under way.
void FreezeChanges();
// Held while such a change is made; once they are frozen, its making waits
// for the process's end.
class T_CHANGE_GATE
{
public:
    T_CHANGE_GATE();
    ~T_CHANGE_GATE();
    T_CHANGE_GATE(T_CHANGE_GATE const &) = delete;
    T_CHANGE_GATE &operator=(T_CHANGE_GATE const &) = delete;
};

// For tests: called on the appending thread after each piece of a record
// but its last, the change gate let go (nullptr: none).
void SetAppendPieceHookForTests(std::function<void()> Hook);

// The parts of a record: counts of 4 bytes (little end first), fields as
// their length then their bytes.
void AppendRecordCount(QByteArray &Into, quint32 Value);
void AppendRecordField(QByteArray &Into, QByteArray const &Value);
// Reads them back in order, each false once the record ends short.
class T_RECORD_READER
{
public:
    explicit T_RECORD_READER(QByteArray const &Record) : Bytes(Record) {}
    bool Count(quint32 &Value);
    bool Field(QByteArray &Into);
    bool AtEnd() const { return At == Bytes.size(); }
    int Offset() const { return At; }

private:
    QByteArray const &Bytes;
    int At = 0;
};

// Where a record stands in its bank's log: the log (a random number a
// bank's folder keeps for its life) and the record's number in it, each
// record's greater than every one before. Log 0: a record without one
// (written before records were numbered).
struct T_RECORD_NUMBER
{
    quint64 Log = 0;
    quint64 Number = 0;
};

// A record of a bank's journal: the files of a batch, each its folder, its
// name and its content, in that order, then its number (after the files,
// where a reader of unnumbered records does not look).
QByteArray EncodeJournalRecord(std::vector<T_COMMIT> const &Files, T_RECORD_NUMBER const &Number = {});
// The files of a record, in order (a folder may come twice); false when it
// does not decode (a record whose checksum holds always does). Number: its
// number, Log 0 for an unnumbered one.
bool DecodeJournalRecord(QByteArray const &Record, std::vector<T_COMMIT> &Files, T_RECORD_NUMBER *Number = nullptr);

// A file of a record as the record holds it: whole (Data its content), or
// (Change) what changed from the file it follows, BaseName holding BaseSum:
// that file's content with its bytes from Prefix up to Suffix before its
// end replaced by Data. Sum: the checksum of the file's content.
struct T_RECORD_FILE
{
    QByteArray Folder;
    QByteArray Name;
    QByteArray Data;
    QByteArray Sum;
    bool Change = false;
    QByteArray BaseName;
    QByteArray BaseSum;
    quint32 Prefix = 0;
    quint32 Suffix = 0;
};
// A file's checksum as records hold it.
QByteArray RecordFileSum(QByteArray const &Content);
// A batch's record holding what changed: each file as the bytes that
// differ from those of the file it follows, Bases[I] the name and content
// of the one Files[I] follows (an empty name: none; the file is then held
// whole), the whole packed where that makes it smaller. Its head makes a
// reader of whole-file records refuse it before it takes any of its files.
QByteArray EncodeChangeRecord(std::vector<T_COMMIT> const &Files,
                              std::vector<QPair<QByteArray, QByteArray>> const &Bases, T_RECORD_NUMBER const &Number);
// The files of a record of either kind, in order (a folder may come twice):
// false when it does not decode.
bool DecodeRecordFiles(QByteArray const &Record, std::vector<T_RECORD_FILE> &Files, T_RECORD_NUMBER *Number = nullptr);
// File's content, put together over Base (the content of the file it
// follows, for a change): false when Base is not that file's or the
// result is not the content the record was written with.
bool RecordFileContent(T_RECORD_FILE const &File, QByteArray const &Base, QByteArray &Content);

// The last record of a log folded into the bank's files, as the fold notes
// it beside the journal; Log 0 when Bytes do not hold one.
QByteArray EncodeFolded(T_RECORD_NUMBER const &Folded);
T_RECORD_NUMBER DecodeFolded(QByteArray const &Bytes);

// A file of records, each appended whole and synced (one write and one sync
// a record), read back in order up to the first that is cut short or
// damaged (its length and checksum tell it).
class T_JOURNAL
{
public:
    // The file Name in the held folder At, opened at the first append.
    T_JOURNAL(T_HELD const *At, QByteArray Name);
    ~T_JOURNAL();
    T_JOURNAL(T_JOURNAL const &) = delete;
    T_JOURNAL &operator=(T_JOURNAL const &) = delete;
    // Appends the record and syncs it (its name too, the first time);
    // Placed is called once it is written, before the sync: 0 or the
    // system's error (what it wrote of itself is taken back then). It is
    // written in pieces, each holding the change gate on its own.
    int Append(QByteArray const &Record, std::function<void()> const &Placed);
    // The bytes it holds.
    qint64 Size() const { return Good; }
    // Whether what this run wrote is still there: its folder not removed,
    // the file neither removed nor cut (a session folder removed while it
    // runs takes its records with it).
    bool StillHeld() const;
    // Empties it, once what it holds is stored elsewhere (no sync: a
    // start that finds the records again stores the same files again).
    int Clear();
    // Removes it (likewise).
    int Remove();
    // Forgets what it knows of the file (its folder was put away).
    void Close();
    // Folders (paths as MakeFolderPath gives them) whose names of the
    // journal's folder, or of a folder above it, were just made: synced
    // with the next record, before it counts as stored.
    void SyncWithNextRecord(std::vector<QByteArray> const &Folders);
    // The records of the file Name in At, in order, up to the first cut
    // short or damaged; Valid: the bytes they take; WholeAfter: whether a
    // whole record lies after that one (it was damaged, not cut short by
    // the end of a run); After: those whole records found past it.
    static QList<QByteArray> Read(T_HELD const &At, QByteArray const &Name, qint64 *Valid = nullptr,
                                  bool *WholeAfter = nullptr, QList<QByteArray> *After = nullptr);

private:
    T_HELD const *At;
    QByteArray Name;
    // Its size as this run left it, once known.
    bool Known = false;
    qint64 Good = 0;
    std::vector<QByteArray> Above;
};
} // namespace BankFile

#endif
