#ifndef SERIALIZER_EXPORTFCT_H
#define SERIALIZER_EXPORTFCT_H

// The two halves of a configuration export: the data set gathered into a
// data folder, then the encrypted archive packed from it.

#include <QBitArray>
#include <QString>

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

// Packs the data folder (consumed: removed on return) in one pass into
// Destination as BaseName + ".qvc" (or BaseName + "(n)" + ".qvc", the first
// free n from 1): the folder as a zip, encrypted, the only member of the
// outer zip, "package.json" its comment. The "DEVICE_COUNTERS" link is
// stored as a copy of the usage counter files. Progress 60 (listed), 70, 80
// (cipher ready), 95 (written), 100; failures report 5 (folder unreadable,
// too little room for 1.1 times the encrypted size) or 7 (cipher, write).
// Name, when given, receives the chosen file name (it may be BaseName itself).
bool SERIALIZER_ExportFct_CreateArchive(QString const &DataFolder, QString const &BaseName, QString const &Destination,
                                        T_SERIALIZER_REPORT_FCT const &Progress, T_SERIALIZER_REPORT_FCT const &Status,
                                        QString *Name);

#endif
