/*
 * Writes all the changes of a factory reset down before making them, so that a later start can
 * finish them. PlanPutAway collects the renames, WriteResetIntent stores the whole intent as one
 * synced journal record, and ApplyResetIntent makes the renames, commits the files and removes the
 * record last. RecoverResetIntent reads a record left behind and runs the same apply, which passes
 * over what is already made. State tells how far this process's last write came.
 */
#include "VARSMEMFAT_ResetIntent.h"

#include "VARSMEMFAT_BankFiles.h"
#include "VARSMEMFAT_FolderListing.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace BankFile
{
namespace
{
// The leading dot keeps the record out of BankFolder_ListEntries, and Plain refuses such a name
// inside an intent.
QByteArray const IntentName = QByteArrayLiteral(".reset");
std::atomic<int> State{0};

// Links are not followed, so a broken link counts as there and its name as taken. A closed folder
// or a failed look gives false.
bool IsThere(T_HELD const &At, QByteArray const &Rel)
{
    struct stat Status;
    return At.IsOpen() && ::fstatat(At.Fd(), Rel.constData(), &Status, AT_SYMLINK_NOFOLLOW) == 0;
}

// Two counted lists, each field led by its length in 4 bytes. One rename from "a" to "b" and no
// file takes 4 + 5 + 5 + 4 = 18 bytes. Decode must read the fields in this same order.
QByteArray Encode(T_RESET_INTENT const &Intent)
{
    QByteArray Record;
    AppendRecordCount(Record, quint32(Intent.Renames.size()));
    for (auto const &Rename : Intent.Renames)
    {
        AppendRecordField(Record, Rename.first);
        AppendRecordField(Record, Rename.second);
    }
    AppendRecordCount(Record, quint32(Intent.Files.size()));
    for (T_RESET_INTENT::T_FILE const &File : Intent.Files)
        for (QByteArray const *Value : {&File.Bank, &File.Folder, &File.Name, &File.Data})
            AppendRecordField(Record, *Value);
    return Record;
}

// A name of one piece, not hidden.
bool Plain(QByteArray const &Name)
{
    // Keeps every name read back from the disk directly inside its folder: a slash, "." and ".."
    // are all refused.
    return !Name.isEmpty() && !Name.contains('/') && !Name.startsWith('.');
}

// On false, Intent may already hold the entries read so far, so the caller must drop it. Bytes
// left after the last file also make the record refused.
bool Decode(QByteArray const &Record, T_RESET_INTENT &Intent)
{
    T_RECORD_READER Reader(Record);
    quint32 Renames = 0;
    if (!Reader.Count(Renames))
        return false;
    for (quint32 I = 0; I < Renames; ++I)
    {
        QByteArray From, To;
        if (!Reader.Field(From) || !Reader.Field(To) || !Plain(From) || !Plain(To))
            return false;
        Intent.Renames.emplace_back(From, To);
    }
    quint32 Files = 0;
    if (!Reader.Count(Files))
        return false;
    for (quint32 I = 0; I < Files; ++I)
    {
        T_RESET_INTENT::T_FILE File;
        if (!Reader.Field(File.Bank) || !Reader.Field(File.Folder) || !Reader.Field(File.Name) ||
            !Reader.Field(File.Data) || !Plain(File.Bank) || !Plain(File.Folder) || !Plain(File.Name))
            return false;
        Intent.Files.push_back(File);
    }
    return Reader.AtEnd();
}
} // namespace

void PlanPutAway(T_HELD const &Parent, QByteArray const &Leaf, bool Sets, T_RESET_INTENT &Intent)
{
    std::vector<QByteArray> Names{Leaf};
    // The folder itself goes last: gone while "<Leaf>.new" is still there, it would look like a
    // replacement cut between its two renames.
    if (Sets)
        Names = {Leaf + ".new", Leaf + ".old", Leaf};
    auto const Planned = [&Intent](QByteArray const &Name, bool AsTarget) {
        for (auto const &Rename : Intent.Renames)
            if ((AsTarget ? Rename.second : Rename.first) == Name)
                return true;
        return false;
    };
    // One counter serves all the names. With "D.new", "D.old", "D" and "D.erased-0" on the disk,
    // they get "D.erased-1", "D.erased-2" and "D.erased-3". Nothing is renamed yet, so the targets
    // already planned are checked as well as the disk.
    int Next = 0;
    for (QByteArray const &Name : Names)
    {
        if (!IsThere(Parent, Name) || Planned(Name, false))
            continue;
        QByteArray To;
        do
            To = Leaf + ".erased-" + QByteArray::number(Next++);
        while (IsThere(Parent, To) || Planned(To, true));
        Intent.Renames.emplace_back(Name, To);
    }
}

int WriteResetIntent(T_HELD const &Parent, T_RESET_INTENT const &Intent, std::function<void()> const &Placed)
{
    State = 0;
    // Whatever an earlier attempt left goes first: the intent is one record.
    RemoveFile(Parent, IntentName);
    T_JOURNAL File(&Parent, IntentName);
    // Append calls this with the last piece written, still under the change gate, so Placed must
    // not take that gate itself: its lock is not recursive. A failed sync afterwards brings State
    // back to 0.
    int const Error = File.Append(Encode(Intent), [&Placed] {
        State = 1;
        if (Placed)
            Placed();
    });
    if (Error == 0)
        State = 2;
    else
        State = 0;
    return Error;
}

// Can be run again on the same intent: a rename is made only while its source is there and its
// target is not. A failure does not stop the remaining steps, but it keeps the record.
int ApplyResetIntent(T_HELD const &Parent, T_RESET_INTENT const &Intent)
{
    int Error = 0;
    for (auto const &Rename : Intent.Renames)
        if (IsThere(Parent, Rename.first) && !IsThere(Parent, Rename.second))
        {
            // Held for one rename at a time, so a freeze of changes waits for one at most.
            T_CHANGE_GATE const Gate;
            if (int const Failed = BankFile::Rename(Parent, Rename.first, Rename.second); Failed != 0)
                Error = Failed;
        }
    // The files, bank by bank, each made in its folder unless there already.
    QHash<QByteArray, std::shared_ptr<T_HELD>> Banks;
    std::vector<T_COMMIT> Batch;
    for (T_RESET_INTENT::T_FILE const &File : Intent.Files)
    {
        std::shared_ptr<T_HELD> &Bank = Banks[File.Bank];
        if (!Bank)
        {
            if (int const Failed = MakeFolder(Parent, File.Bank); Failed != 0)
                Error = Failed;
            // Batch keeps the plain pointer, so the T_HELD must stay at its address while the hash
            // grows, and Banks must outlive the commit and the removals.
            Bank = std::make_shared<T_HELD>(Parent, File.Bank);
        }
        if (IsThere(*Bank, File.Folder + "/" + File.Name))
            continue;
        Batch.emplace_back(Bank.get(), File.Folder, File.Name, File.Data);
        Batch.back().MakeFolder = true;
    }
    CommitFiles(Batch);
    // The folders whose older files went, by bank.
    QHash<T_HELD const *, std::vector<QByteArray>> Removed;
    for (T_COMMIT const &File : Batch)
    {
        // Older files go only once the new one is stored, so a failed commit leaves the folder's
        // earlier files alone.
        if (!File.Stored)
        {
            // A commit gives its reason only as text, so EIO stands for it unless an error number
            // is already known.
            Error = Error != 0 ? Error : EIO;
            continue;
        }
        T_FOLDER const Open(File.At->Fd(), File.Folder.constData());
        std::vector<QByteArray> Older;
        for (QString const &Name : BankFolder_ListEntries(Open.Fd, false))
            if (QFile::encodeName(Name) != File.Name)
                Older.push_back(File.Folder + "/" + QFile::encodeName(Name));
        RemoveFiles(*File.At, Older);
        if (!Older.empty())
            Removed[File.At].push_back(File.Folder);
    }
    // Those removals last a power cut before the intent goes: a folder
    // never keeps the value the reset replaced beside the reset's, which
    // only the files' times would tell apart.
    for (auto It = Removed.cbegin(); It != Removed.cend(); ++It)
        if (int const Failed = SyncFolders(*It.key(), It.value()); Failed != 0)
            Error = Failed;
    // The renames and any bank folder made last a power cut, then the
    // intent goes, its removal synced before anything new takes a name it
    // would rename.
    if (int const Failed = SyncFolder(Parent, "."); Failed != 0)
        Error = Failed;
    if (Error != 0)
        return Error;
    Error = RemoveFile(Parent, IntentName);
    if (Error == 0)
        Error = SyncFolder(Parent, ".");
    return Error;
}

void RecoverResetIntent(T_HELD const &Parent)
{
    if (!Parent.IsOpen())
        return;
    struct stat Status;
    if (::fstat(Parent.Fd(), &Status) != 0)
        return;
    // One that could not be made whole is not tried again by this process:
    // a bank may hold a folder it renames.
    static QMutex Lock;
    static QSet<QPair<quint64, quint64>> Failed;
    // Device and inode name the folder itself, so the same folder reached by another path is
    // recognized too.
    QPair<quint64, quint64> const Key{quint64(Status.st_dev), quint64(Status.st_ino)};
    {
        QMutexLocker Locker(&Lock);
        if (Failed.contains(Key))
            return;
    }
    if (!IsThere(Parent, IntentName))
        return;
    QList<QByteArray> const Records = T_JOURNAL::Read(Parent, IntentName);
    T_RESET_INTENT Intent;
    // The journal's checksum leaves out a record that was not written whole, so a cut one shows as
    // no record at all.
    if (Records.isEmpty() || !Decode(Records.first(), Intent))
    {
        // Cut short: nothing of it was made.
        RemoveFile(Parent, IntentName);
        return;
    }
    if (int const Error = ApplyResetIntent(Parent, Intent); Error != 0)
    {
        {
            QMutexLocker Locker(&Lock);
            Failed.insert(Key);
        }
        TraceError("RecoverResetIntent", __LINE__,
                   "Can't finish the factory reset of " + Parent.PathNow() + ": " +
                       QString::fromLocal8Bit(std::strerror(Error)) + " (kept in " +
                       QFile::decodeName(Parent.Inside(IntentName)) + ")");
    }
}

void HoldResetIntent()
{
    State = 0;
}

// In state 1 the record is written but may not outlast a power cut, so a caller can't yet tell
// whether the next start will find it.
int ResetIntentState()
{
    return State.load();
}
} // namespace BankFile
