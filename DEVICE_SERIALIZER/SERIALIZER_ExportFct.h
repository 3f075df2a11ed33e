#ifndef SERIALIZER_EXPORTFCT_H
#define SERIALIZER_EXPORTFCT_H

// The two halves of a configuration export: the data set gathered into a
// data folder, then the encrypted archive packed from it.

#include <QBitArray>
#include <QString>
#include <QStringList>

#include <functional>

// ENUM_DEV_CFG_EXPORT_STATUS.
enum T_DEV_CFG_EXPORT_STATUS : unsigned char
{
    DEV_CFG_EXPORT_NO_REQUEST = 0,
    DEV_CFG_EXPORT_IN_PROGRESS = 1,
    DEV_CFG_EXPORT_DONE = 2,
    DEV_CFG_EXPORT_ERROR_NO_CONFIG_FOUND = 3,
    DEV_CFG_EXPORT_ERROR_INVALID_PATH = 4,
    DEV_CFG_EXPORT_ERROR_NO_FREE_SPACE = 5,
    DEV_CFG_EXPORT_ERROR_NO_FREE_SPACE_FRAME_LIB = 6,
    DEV_CFG_EXPORT_ERROR_COPY = 7,
    DEV_CFG_EXPORT_ERROR_UNKNOWN_DESTINATION = 8,
};

// Module bits (ENUM_DEVICE_MODULE) with content of their own.
enum : int
{
    DEV_CFG_MODULE_STILL_BANK = 8,
    DEV_CFG_MODULE_WEBAPP_SETTINGS = 13,
    DEV_CFG_MODULE_LUT_BANK = 16,
    DEV_CFG_MODULE_LOGS = 18,
};

// A percentage or a status value, written by the caller into its variable.
typedef std::function<void(unsigned char)> T_SERIALIZER_REPORT_FCT;

// Gathers into Folder (relative to the session folder) the variables of the
// selected modules and those of category "DEVICE_INFO" with their
// enumerations, dimensions and indexes, links to the still and LUT
// libraries, the web application settings and the usage counters, the logs,
// and "package.json". Clears bit 13 of Selection when there are no web
// application settings. Progress 10, 20, 25, 30, 35 and 40; on failure one
// status (4 folders, 3 package file) and false.
bool SERIALIZER_ExportFct_CreateData(QString const &Folder, QBitArray &Selection, QString const &Timestamp,
                                     QString const &Label, T_SERIALIZER_REPORT_FCT const &Progress,
                                     T_SERIALIZER_REPORT_FCT const &Status);

// Packs the data folder (consumed) into BaseName + ".zip" in ZipFolder, with
// "package.json" as comment, encrypts it into EncryptFolder, and packs the
// encrypted file into Destination as BaseName + ".qvc" (or BaseName + "(n)" +
// ".qvc", the first free n from 1). Both work folders are removed on return.
// The "DEVICE_COUNTERS" link is stored as a copy of the usage counter files.
// Progress 60, 70, 80, 95, 100; failures report 5 or 7. Name, when given,
// receives the chosen file name (it may be BaseName itself).
bool SERIALIZER_ExportFct_CreateArchive(QString const &DataFolder, QString const &BaseName, QString const &ZipFolder,
                                        QString const &EncryptFolder, QString const &Destination,
                                        T_SERIALIZER_REPORT_FCT const &Progress, T_SERIALIZER_REPORT_FCT const &Status,
                                        QString *Name);

// How an archive is packed: the compression arguments of zip, and a folder
// of the item (relative to the working folder) added afterwards without
// compression (none when empty).
struct T_SERIALIZER_ZIP_METHOD
{
    QStringList Compression;
    QString StoredFolder;
    // Whether the archive is flushed to its disk ("sync") once written.
    bool Sync = true;
};
// The data set: fast deflate, pictures and archives stored, "FRAMES" stored;
// not flushed, as it is encrypted and removed at once.
extern T_SERIALIZER_ZIP_METHOD const SERIALIZER_INNER_ZIP_METHOD;
// The outer archive: stored.
extern T_SERIALIZER_ZIP_METHOD const SERIALIZER_OUTER_ZIP_METHOD;

// Runs "zip -r <compression> Archive Item" in WorkingFolder (comment from
// CommentFile when one is given; the stored folder left out and then added
// by "zip -r -0"), then, unless the method says otherwise, "sync" of the
// archive and its folder. On failure the archive file is removed.
bool SERIALIZER_ExportFct_ZipDirectory(QString const &WorkingFolder, QString const &Item, QString const &Archive,
                                       QString const &CommentFile,
                                       T_SERIALIZER_ZIP_METHOD const &Method = T_SERIALIZER_ZIP_METHOD());

#endif
