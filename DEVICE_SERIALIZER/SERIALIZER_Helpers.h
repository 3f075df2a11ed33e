#ifndef SERIALIZER_HELPERS_H
#define SERIALIZER_HELPERS_H

// Version and package-description helpers of the configuration archives,
// the module tables, and the free space and local time the archive code
// works with (tests replace the last two).

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <functional>

class QBitArray;

// The largest outside archive an import accepts, and the largest content a
// data set may hold (export gathering and import unpacking alike).
extern qint64 const SERIALIZER_MAX_ARCHIVE_SIZE; // 2152726528
extern qint64 const SERIALIZER_MAX_DATA_SIZE; // 2147483648

// The export standard this device writes and reads.
extern QString const SERIALIZER_EXPORT_STANDARD; // "01.00.01"

// Module value (ENUM_DEVICE_MODULE) to module name, 19 entries; 16 is "LUT".
extern QHash<unsigned int, QString> const DEV_CFG_ModuleNames;
// Module value to the export category of its variables, for the 15 modules
// made of catalogue variables.
extern QHash<unsigned int, QString> const DEV_CFG_VarsExportCategories;

// True when a package of version Candidate can be read by a device of
// version Supported: never for a text of fewer than three fields, always for
// an older or equal version, otherwise when the major numbers allow it.
bool SERIALIZER_Helpers_CompareVersions(QString const &Supported, QString const &Candidate);
// True when Object has the member Group and that member, as an object, has Key.
bool SERIALIZER_Helpers_FindKeyInGroupFromJsonObject(QJsonObject const &Object, QString const &Group,
                                                     QString const &Key);
// The value of Key in the member Group of Object, a null variant when absent.
QVariant SERIALIZER_Helpers_GetInfoFromJsonObject(QJsonObject const &Object, QString const &Group, QString const &Key);
// A fresh file name: a non-negative 31-bit draw in lowercase hexadecimal.
QString SERIALIZER_Helpers_GetRandomFilename();
// True when Bit is within Selection and set.
bool SERIALIZER_Helpers_IsSelected(QBitArray const &Selection, int Bit);
// Makes Folder and everything below it owner-writable: folders u+rwx, files
// u+rw, set-id and sticky bits dropped. Links are neither followed nor
// changed. False, after a trace naming the path, when an entry resists.
bool SERIALIZER_Helpers_MakeOwnerWritable(QString const &Folder);
// Removes what stands at Path, a folder with its content (made owner-writable
// first); true when nothing is left. A failure is traced with the path.
bool SERIALIZER_Helpers_RemoveFolder(QString const &Path);
// Whether a sync that returned Error stored what it synced; when not, Said
// and the system's words are traced.
bool SERIALIZER_Helpers_Stored(int Error, QString const &Said);
// Removes Folder with its content and creates it again, empty; false, traced,
// when either fails.
bool SERIALIZER_Helpers_ResetFolder(QString const &Folder);

struct T_SERIALIZER_ENVIRONMENT
{
    std::function<qint64(QString const &Path)> FreeSpace;
    std::function<QDateTime()> Now;
    // The most bytes an import unpacks from an outer archive and into a data set.
    qint64 ArchiveUnpackLimit = SERIALIZER_MAX_ARCHIVE_SIZE;
    qint64 DataUnpackLimit = SERIALIZER_MAX_DATA_SIZE;
};
// The environment in use; FreeSpace is DiskFct_GetFreePartitionSpace, Now
// the local time and the limits the stated ones unless replaced.
T_SERIALIZER_ENVIRONMENT &SERIALIZER_Environment();

#endif
