#ifndef DEVICE_HELPERS_H
#define DEVICE_HELPERS_H

// Session folders on disk and the session archives (zip with a two-line
// comment), made and read through the command-line tools.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// What a long tool run tells (each file done) and asks (whether to end it).
struct DEVICE_T_STEPS
{
    std::function<void(int Done, int Total)> Told;
    std::function<bool()> Stop;
};

// The folder that holds every session folder, ending with "/".
QString DEVICE_Helprs_SessionsRoot();
// Removes a file, a link (never what it points to) or a folder tree whose
// links are removed, not followed; a tree with read-only folders is made
// owner-writable first. True when nothing is left (a missing path counts as
// removed); a failure is traced with the path.
bool DEVICE_Helprs_RemovePath(QString const &Path);
// The regular files under Path (links not followed): how many, and their bytes.
struct DEVICE_T_TREE_SIZE
{
    int Files = 0;
    qint64 Bytes = 0;
};
// Names in LeftOut directly under Path are not counted.
DEVICE_T_TREE_SIZE DEVICE_Helprs_TreeSize(QString const &Path, QStringList const &LeftOut = QStringList());

// A session folder name usable directly under the sessions root.
bool DEVICE_Helprs_IsSessionName(QString const &Name);

// The process that holds the device lock of a session folder
// ("draxim.lock", a write record lock over the whole file), 0 when none does.
qint64 DEVICE_Helprs_SessionLockHolder(QString const &Folder);

// Folders u+rwx, files u+rw, set-id and sticky bits cleared, for Path and
// everything under it; links are neither changed nor followed. False (and
// traced) when an entry could not be changed.
bool DEVICE_Helprs_MakeOwnerWritable(QString const &Path);
// The finish time-out of one zip or unzip step over Bytes: FloorMs, or more
// when the bytes need longer at the slowest sound disk rate (4 MiB/s).
unsigned int DEVICE_Helprs_StepTimeoutMs(qint64 Bytes, unsigned int FloorMs);

// Words for the user when the file system of Folder cannot take Bytes more
// in Entries more files and folders: "the disk of F is full: 12.0 MB needed,
// 3.1 MB free", no free inodes, or read-only; empty when it can. Bytes -1:
// unknown (said when the disk has no room left now).
QString DEVICE_Helprs_RoomShortage(QString const &Folder, qint64 Bytes, qint64 Entries);

// Runs "zip -r -y -1 -n <stored suffixes> <archive> <folder name> [-x
// <left out>] [-z]" in WorkingFolder (links stored as links, already
// compressed files such as .png and .zip stored, the rest deflated at the
// fast level), the comment read from CommentFile when one is named; LeftOut
// are names directly under the folder left out. True when it succeeded (the
// caller makes the archive durable); the time-out follows the bytes of the
// folder. With Steps, each file packed is told, and zip is ended when they
// ask. On a failure Why (when given) says it in words (a full disk as that).
// Relinked (name under the folder, text) are links stored with that text in
// place of their own: the folder itself is left as it is.
bool DEVICE_Helprs_CompressArchive(QString const &WorkingFolder, QString const &FolderName, QString const &ArchivePath,
                                   QString const &CommentFile, DEVICE_T_STEPS const *Steps = nullptr,
                                   QStringList const &LeftOut = QStringList(), QString *Why = nullptr,
                                   QList<QPair<QString, QString>> const &Relinked = {});
// The "zipnote" listing of an archive, white space simplified; empty on failure.
QByteArray DEVICE_Helprs_GetArchiveComment(QString const &ArchivePath);

// Checks that an archive holds one visible top folder with its settings.ini
// and nothing else: no absolute name, no "..", nothing below a link (where
// a link leads is checked once unpacked). Gives the top folder; false when
// refused, with what is wrong with the file in Why (words for the user).
bool DEVICE_Helprs_CheckSessionArchive(QString const &ArchivePath, QString &TopFolder, QString *Why = nullptr);
// The same check over the listings (settings.ini aside): Names as "unzip
// -Z1" writes it, Long as "unzip -Z" does.
bool DEVICE_Helprs_CheckSessionListing(QByteArray const &Names, QByteArray const &Long, QString &TopFolder);
// Extracts the archive into a private folder of Root, makes the tree owner-
// writable and moves its top folder into Root, once BeforeName (when given)
// agreed on the extracted folder (where its links lead is checked there). A disk
// without room for the listed bytes refuses it before anything is unpacked;
// one that fills meanwhile is said as full in Why. The private folder is always removed (a
// failure traced); the time-out follows the listed bytes. A damaged content
// (a bad CRC) is said in Why with the entry unzip names. With Steps, each
// file unpacked is told, and unzip is ended when they ask. zip and unzip go
// with the launcher: killed when it ends, however it ends.
bool DEVICE_Helprs_ExtractSessionArchive(QString const &ArchivePath, QString const &Root, QString const &TopFolder,
                                         QString *Why = nullptr,
                                         std::function<bool(QString const &)> const &BeforeName = {},
                                         DEVICE_T_STEPS const *Steps = nullptr);
// Called (when set) once the room check before an unpack into Root passed,
// before anything is unpacked: a test takes the room there as another
// writer on the same disk would.
void DEVICE_Helprs_SetRoomCheckedHook(std::function<void(QString const &Root)> Hook);
// The file of an export's private folder that names the archive it makes.
#define DEVICE_EXPORT_TARGET "archive-path"
// Removes the private folders (".import-*", ".copy-*", ".delete-*",
// ".export-*") an interrupted import, copy, removal or export left in Root,
// and the part file (".NAME.zip.part-XXXXXX") an export killed while its
// archive was copied to another disk left beside it. False when one stays
// (traced).
bool DEVICE_Helprs_RemoveStaging(QString const &Root);

#endif
