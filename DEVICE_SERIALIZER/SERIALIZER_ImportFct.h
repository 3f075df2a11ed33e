#ifndef SERIALIZER_IMPORTFCT_H
#define SERIALIZER_IMPORTFCT_H

// The import side of the configuration archives: checks of the package
// description, the guarded unpacking and decryption of an archive, the
// rebuilding of its variables, and the application of chosen modules to the
// device (variables, still and LUT libraries, web-application settings,
// input EDIDs).

#include <QBitArray>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "SERIALIZER_ArchiveReader.h"

class CLASS_VARS;
class CLASS_VARS_BOOL;
class CLASS_VARS_DIM;
class CLASS_VARS_ENUM;
class CLASS_VARS_INDEX;
namespace LUT
{
class CLASS_LUT_GENERIC_LIBRARY;
}

// ENUM_DEV_CFG_IMPORT_STATUS.
enum T_DEV_CFG_IMPORT_STATUS : unsigned char
{
    DEV_CFG_IMPORT_NO_REQUEST = 0,
    DEV_CFG_IMPORT_IN_PROGRESS = 1,
    DEV_CFG_IMPORT_DONE = 2,
    DEV_CFG_IMPORT_DONE_VERSION_WARNING = 3,
    DEV_CFG_IMPORT_ERROR_NO_FILE = 4,
    DEV_CFG_IMPORT_ERROR_VERSION_NEWER = 5,
    DEV_CFG_IMPORT_ERROR_VERSION_INCOMPATIBLE = 6,
    DEV_CFG_IMPORT_ERROR_SIZE_MAX = 7,
    DEV_CFG_IMPORT_ERROR_NO_FREE_SPACE = 8,
    DEV_CFG_IMPORT_ERROR_INCORRECT_FORMAT = 9,
    DEV_CFG_IMPORT_ERROR_CORRUPTED_FILE = 10,
    DEV_CFG_IMPORT_ERROR_NO_MODULE_AVAILABLE = 11,
    DEV_CFG_IMPORT_ERROR_UNKNOWN_SOURCE = 12,
};

// ENUM_DEV_CFG_IMPORT_FRAMES_METHOD; 2 and above empty the library first.
enum T_DEV_CFG_IMPORT_FRAMES_METHOD : unsigned char
{
    DEV_CFG_IMPORT_MERGE_AND_REPLACE = 0,
    DEV_CFG_IMPORT_MERGE_WITHOUT_REPLACE = 1,
    DEV_CFG_IMPORT_SQUASH = 2,
};

typedef std::function<void(unsigned char)> T_SERIALIZER_IMPORT_PROGRESS_FCT;
typedef std::function<void(T_DEV_CFG_IMPORT_STATUS)> T_SERIALIZER_IMPORT_STATUS_FCT;

// Pauses of the import (the pause per imported variable, the EDID busy
// polling) and the clock that bounds the polling; tests replace them.
struct T_SERIALIZER_IMPORT_ENVIRONMENT
{
    std::function<void(unsigned long Ms)> Sleep;
    std::function<qint64()> ElapsedMs;
};
T_SERIALIZER_IMPORT_ENVIRONMENT &SERIALIZER_ImportEnvironment();

// Accepts the package description in the archive comment of Listing;
// otherwise writes status 10, 6, 9 or 5 to the extraction status and gives false.
bool SERIALIZER_ImportFct_CheckMetadataInfo(QByteArray const &Listing, QStringList const &Sources);
// The first entry name of a zipnote listing, simplified; empty without "@".
QByteArray SERIALIZER_ImportFct_GetFileNameFromMetadata(QByteArray const &Listing);

// True when Name is a member name the device writes: 1 to 8 lowercase
// hexadecimal digits.
bool SERIALIZER_ImportFct_IsMemberName(QString const &Name);
// The entries of a zip archive and the uncompressed size of its content as
// its directory declares them (read in the process); false, traced, when it
// cannot be listed.
bool SERIALIZER_ImportFct_ListArchive(QString const &Archive, QList<T_SERIALIZER_ARCHIVE_ENTRY> &Entries,
                                      qint64 &Content);
// Where the data of an archive's stored member lies.
struct T_SERIALIZER_STORED_MEMBER
{
    qint64 Offset = 0;
    qint64 Size = 0;
    quint32 Crc = 0;
};
// True when Archive holds only the member Name, stored without compression,
// encryption or Zip64 records; Member then tells where its data lies.
bool SERIALIZER_ImportFct_FindStoredMember(QString const &Archive, QString const &Name,
                                           T_SERIALIZER_STORED_MEMBER &Member);
// True when no name is absolute, holds a ".." component or lies below an
// entry that is not a folder entry (a link placed in the path).
bool SERIALIZER_ImportFct_AreSafeNames(QStringList const &Names);
// True when Folder holds only folders and regular files (no link, device,
// socket or pipe), its sub-folders included.
bool SERIALIZER_ImportFct_HoldsOnlyRegularFiles(QString const &Folder);

// Unpacks the archive's only member Name into ExtractFolder (a stored member
// is read in place instead), decrypts it into DecryptFolder and unpacks the result into DataFolder (progress 30, 60, 85).
// A member name that is not one the device writes, an archive with other
// entries, unsafe entry names, links or special files refuse the archive. An
// archive inside the web application's folder is removed after the first
// unpacking. Each unpacking is bounded: more than 2152726528 bytes (outer
// archive) or 2147483648 bytes (data set) reports 7 through Status, not less
// than 1.1 times the free space of its folder reports 8, as does a staging
// folder that cannot be emptied; other refusals report nothing (the caller's
// corrupted-file status). The listed content is checked first, then the
// bytes unpacked are counted as they are written (a listing may claim less
// than its entries hold), and the unpacking stops before they pass the bound.
// Each unpacked tree is made owner-writable before it is checked.
// Only DataFolder remains, and only on success.
bool SERIALIZER_ImportFct_ExtractArchive(QString const &Archive, QString const &Name, QString const &ExtractFolder,
                                         QString const &DecryptFolder, QString const &DataFolder,
                                         T_SERIALIZER_IMPORT_PROGRESS_FCT const &Progress,
                                         T_SERIALIZER_IMPORT_STATUS_FCT const &Status = nullptr);
// Checks the export version of an unpacked package.json (status 10 or 5).
bool SERIALIZER_ImportFct_CheckDataFromPackageFileInfo(QString const &Path,
                                                       T_SERIALIZER_IMPORT_STATUS_FCT const &Status);
// The same check over the content of a package.json: 10 when it is no JSON
// object with an export version, 5 for a newer one.
bool SERIALIZER_ImportFct_CheckPackageContent(QByteArray const &Content, T_SERIALIZER_IMPORT_STATUS_FCT const &Status);
// Publishes the archive's updater and variable versions and reports 2 when
// they are the device's, 3 otherwise.
void SERIALIZER_ImportFct_CheckVersionsFromImportVar(QList<CLASS_VARS *> *Imported,
                                                     T_SERIALIZER_IMPORT_STATUS_FCT const &Status);

// Rebuilds the definitions and variables of the data folder (absolute path)
// into the containers, releasing what they held, pairs the variables with the
// live external ones and writes the modules found to the extracted module list.
void SERIALIZER_ImportFct_ImportExtractedModules(QString const &DataFolder,
                                                 QHash<QString, CLASS_VARS_ENUM const *> *Enums,
                                                 QHash<QString, CLASS_VARS_DIM const *> *Dims,
                                                 QHash<QString, CLASS_VARS_INDEX const *> *Indexes,
                                                 QList<CLASS_VARS *> *Imported, QList<CLASS_VARS *> *Paired);
// Deletes what ImportExtractedModules built.
void SERIALIZER_ImportFct_ReleaseExtractedModules(QHash<QString, CLASS_VARS_ENUM const *> *Enums,
                                                  QHash<QString, CLASS_VARS_DIM const *> *Dims,
                                                  QHash<QString, CLASS_VARS_INDEX const *> *Indexes,
                                                  QList<CLASS_VARS *> *Imported, QList<CLASS_VARS *> *Paired);

// Applies the selected modules of the unpacked archive in DataFolder (ending
// in "/") to the device, consuming both lists. True when every step
// succeeded; a failed step is traced and the next one runs.
bool SERIALIZER_ImportFct_ImportData(QString const &DataFolder, QBitArray const &Modules, QList<CLASS_VARS *> *Imported,
                                     QList<CLASS_VARS *> *Paired, QStringList const &Sources);
// Writes the archived values of Imported into Live, translated; false when
// nothing could be written for lack of a write access.
bool SERIALIZER_ImportFct_ImportVarFromDeserializedVar(CLASS_VARS *Live, CLASS_VARS *Imported);

// The archived still library of DataFolder ("FRAMES") into the device's.
bool ImportStillLib(unsigned char Method, QString const &DataFolder);
// One archived LUT library (LutFolder + ListFile) into Library.
bool ImportLutLib(unsigned char Method, QString const &LutFolder, QString const &ListFile,
                  LUT::CLASS_LUT_GENERIC_LIBRARY *Library, CLASS_VARS_DIM const *SlotDim, CLASS_VARS_BOOL *Valid);

#endif
