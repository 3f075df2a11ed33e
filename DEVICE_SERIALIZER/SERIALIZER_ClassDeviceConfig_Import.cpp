// The import requests of the configuration archive manager: the step-by-step
// extraction, its cancel and the load of chosen modules into the device.
#include "SERIALIZER_ClassDeviceConfig.h"

#include "SERIALIZER_BankFct.h"
#include "SERIALIZER_ClassDeviceConfig_CommonFunctions.h"
#include "SERIALIZER_Helpers.h"
#include "SERIALIZER_ImportFct.h"

#include "MISC/MISC_RequestsHandler.h"
#include "MISC/WebAppFct_Helpers.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_StoreGroup.h"
#include "catalogue/CATALOGUE_External.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

#define IMPORT_LOCATION(Function)                                                            \
    (QStringLiteral("DEVICE_SERIALIZER/SERIALIZER_ClassDeviceConfig " Function "() Line ") + \
     QString::number(__LINE__) + " ")

namespace
{
QString const EXTRACT_FOLDER = QStringLiteral("QV_TEMP/SERIALIZER/IMPORT/EXTRACT/");
QString const DECRYPT_FOLDER = QStringLiteral("tmp/IMPORT/DECRYPT/");
QString const DATA_FOLDER = QStringLiteral("QV_TEMP/SERIALIZER/IMPORT/DATA/");
unsigned long const REBOOT_PAUSE_MS = 5000;

enum
{
    LOAD_NO_REQUEST = 0,
    LOAD_IN_PROGRESS = 1,
    LOAD_REBOOT_STARTED = 2,
    LOAD_NO_CONFIG_FOUND = 3,
};

// An outside archive inside the web application's folder is consumed by the extraction.
void RemoveIfWebFolderArchive(QString const &Archive)
{
    if (xCFG_IMPORT_SOURCE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}) == 0 &&
        WebAppFct_IsPathInside(Archive, WEBAPP_BUNDLE_FOLDER))
        QFile::remove(Archive);
}

// Removes Folder and then its parents as long as they are empty.
void RemoveWithEmptyParents(QString const &Folder)
{
    if (!SERIALIZER_Helpers_RemoveFolder(Folder))
        return;
    QString Path = QDir::cleanPath(Folder);
    while (Path.contains('/'))
    {
        Path = Path.section('/', 0, -2);
        if (!QDir().rmdir(Path))
            break;
    }
}

bool EnoughSpace(qint64 Needed10, QString const &Folder)
{
    return Needed10 < 10 * SERIALIZER_Environment().FreeSpace(Folder);
}
}

bool CLASS_DEVICE_CONFIG::ExtractPending() const
{
    return extractTimer->isActive();
}

void CLASS_DEVICE_CONFIG::SLOT_ImportExtractRequest(CLASS_VARS *, T_VAR_EVT_SRC, DWord, QVariant const &isARequest)
{
    if (!isARequest.toBool())
        return;
    extractRequested = true;
    if (!extractTimer->isActive())
        extractTimer->start();
}

void CLASS_DEVICE_CONFIG::SLOT_ImportExtractCancelRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord,
                                                          QVariant const &isARequest)
{
    if (!isARequest.toBool())
        return;
    extractCancelRequested = true;
    if (!extractTimer->isActive())
        extractTimer->start();
}

void CLASS_DEVICE_CONFIG::EndExtraction()
{
    extractStep = 0;
    if (extractRequested)
        extractTimer->start();
}

void CLASS_DEVICE_CONFIG::SetExtractStatus(int Status) const
{
    if (ExtractCurrent())
        xCFG_IMPORT_EXTRACT_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Status, {});
}

void CLASS_DEVICE_CONFIG::SetExtractProgress(int Progress) const
{
    if (ExtractCurrent())
        xCFG_IMPORT_EXTRACT_PROGRESS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Progress, {});
}

void CLASS_DEVICE_CONFIG::NextExtractStep(int Step)
{
    extractStep = Step;
    extractTimer->start();
}

void CLASS_DEVICE_CONFIG::ExtractProcess()
{
    // A run called directly (not by the timer) replaces the pending one.
    extractTimer->stop();
    if (extractCancelRequested)
    {
        extractCancelRequested = false;
        extractRequested = false;
        extractStep = 0;
        // Said at once: the files of a large archive take long to remove
        // (20,000 entries: 20 s on a busy disk), and a next extraction
        // starts from empty folders anyway.
        for (CLASS_VARS *Var : std::initializer_list<CLASS_VARS *>{
                 xCFG_IMPORT_EXTRACT_STATUS_Desc, xCFG_IMPORT_EXTRACT_PROGRESS_Desc, xCFG_IMPORT_EXTRACTED_VERSION_Desc,
                 xCFG_IMPORT_EXTRACTED_VERVAR_Desc, xCFG_IMPORT_EXTRACTED_MODULE_LIST_Desc})
            Var->ResetVar(VAR_EVT_SRC_INTERNAL);
        extractReady = false;
        SERIALIZER_Helpers_RemoveFolder(DATA_FOLDER);
        RemoveWithEmptyParents(EXTRACT_FOLDER);
        RemoveWithEmptyParents(DECRYPT_FOLDER);
    }
    T_SERIALIZER_IMPORT_STATUS_FCT const Status = [this](T_DEV_CFG_IMPORT_STATUS Value) { SetExtractStatus(Value); };
    switch (extractStep)
    {
    case 0:
        if (!extractRequested)
            return;
        extractRequested = false;
        // Every request written so far is this run's (one not written
        // through the variable, a test's call, is the last one asked).
        extractRun = qMax(extractRun, extractAsked.load());
        extractAsked.store(extractRun);
        return NextExtractStep(1);
    case 1:
        // Whatever an earlier extraction left, this one starts from empty folders.
        SERIALIZER_Helpers_RemoveFolder(DATA_FOLDER);
        extractReady = false;
        // Said when it was written; a call of its own says it now.
        if (xCFG_IMPORT_EXTRACT_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}) != DEV_CFG_IMPORT_IN_PROGRESS)
            SetExtractStatus(DEV_CFG_IMPORT_IN_PROGRESS);
        SetExtractProgress(1);
        return NextExtractStep(2);
    case 2:
    {
        int const Source = xCFG_IMPORT_SOURCE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {});
        if (Source == 0)
        {
            importArchivePath =
                QFileInfo(WebAppFct_GetRealPath(xCFG_IMPORT_PATH_Desc->GetString(VAR_EVT_SRC_INTERNAL, {})))
                    .absoluteFilePath();
            QFileInfo const Archive(importArchivePath);
            // A pipe or a device would hold the unpacking tools for their whole time-out.
            if (!Archive.isFile())
            {
                if (Archive.exists())
                    QvTracesLevelError(IMPORT_LOCATION("ExtractProcess") + "Import source " + importArchivePath +
                                           " is not a regular file",
                                       0);
                SetExtractStatus(DEV_CFG_IMPORT_ERROR_NO_FILE);
                return EndExtraction();
            }
            if (Archive.size() > SERIALIZER_MAX_ARCHIVE_SIZE)
            {
                RemoveIfWebFolderArchive(importArchivePath);
                SetExtractStatus(DEV_CFG_IMPORT_ERROR_SIZE_MAX);
                return EndExtraction();
            }
        }
        else if (Source == 1)
        {
            int const Slot = xCFG_IMPORT_BANK_SLOT_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {});
            if (xCFG_BANK_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Slot}) == SERIALIZER_BANK_INVALID)
            {
                SetExtractStatus(DEV_CFG_IMPORT_ERROR_CORRUPTED_FILE);
                return EndExtraction();
            }
            QFileInfoList Files = QDir(SERIALIZER_BankFct_SlotFolder(Slot)).entryInfoList(QDir::Files, QDir::NoSort);
            Files.erase(
                std::remove_if(Files.begin(), Files.end(), [](QFileInfo const &File) { return !File.isFile(); }),
                Files.end());
            if (Files.isEmpty())
            {
                SetExtractStatus(DEV_CFG_IMPORT_ERROR_NO_FILE);
                return EndExtraction();
            }
            if (Files.size() > 1)
                QvTracesLevelError(IMPORT_LOCATION("ExtractProcess") + "Directory of slot " + QString::number(Slot) +
                                       " contains " + QString::number(Files.size()) + "files, expected only one.",
                                   0);
            importArchivePath = Files.first().absoluteFilePath();
        }
        else
        {
            QvTracesLevelError(
                IMPORT_LOCATION("ExtractProcess") + "Unknown source for import request: " + QString::number(Source), 0);
            SetExtractStatus(DEV_CFG_IMPORT_ERROR_UNKNOWN_SOURCE);
            return EndExtraction();
        }
        SetExtractProgress(5);
        return NextExtractStep(3);
    }
    case 3:
        importArchiveComment = SERIALIZER_CommonFct_GetArchiveComment(importArchivePath);
        if (!SERIALIZER_ImportFct_CheckMetadataInfo(importArchiveComment, VAR_EVT_SRC_INTERNAL))
        {
            RemoveIfWebFolderArchive(importArchivePath);
            return EndExtraction();
        }
        SetExtractProgress(10);
        return NextExtractStep(4);
    case 4:
    {
        QDir().mkpath(EXTRACT_FOLDER);
        QDir().mkpath(DECRYPT_FOLDER);
        qint64 const Needed10 = 11 * QFileInfo(importArchivePath).size();
        if (!EnoughSpace(Needed10, EXTRACT_FOLDER) || !EnoughSpace(Needed10, DECRYPT_FOLDER))
        {
            RemoveIfWebFolderArchive(importArchivePath);
            RemoveWithEmptyParents(EXTRACT_FOLDER);
            RemoveWithEmptyParents(DECRYPT_FOLDER);
            SetExtractStatus(DEV_CFG_IMPORT_ERROR_NO_FREE_SPACE);
            return EndExtraction();
        }
        SetExtractProgress(15);
        return NextExtractStep(5);
    }
    case 5:
    {
        QByteArray const Member = SERIALIZER_ImportFct_GetFileNameFromMetadata(importArchiveComment);
        QString const Name =
            QString::fromLatin1(Member.constData(), int(qstrnlen(Member.constData(), uint(Member.size()))));
        bool const FromBank = xCFG_IMPORT_SOURCE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}) == 1;
        T_DEV_CFG_IMPORT_STATUS Refusal = DEV_CFG_IMPORT_ERROR_CORRUPTED_FILE;
        bool const Unpacked = SERIALIZER_ImportFct_ExtractArchive(
            importArchivePath, Name, EXTRACT_FOLDER, DECRYPT_FOLDER, DATA_FOLDER,
            [this](unsigned char Value) { SetExtractProgress(Value); },
            [&Refusal](T_DEV_CFG_IMPORT_STATUS Value) { Refusal = Value; });
        if (!Unpacked)
        {
            RemoveWithEmptyParents(EXTRACT_FOLDER);
            RemoveWithEmptyParents(DECRYPT_FOLDER);
            SERIALIZER_Helpers_RemoveFolder(DATA_FOLDER);
            // Only an archive that does not unpack is a broken slot; size and space refusals are not.
            if (FromBank && Refusal == DEV_CFG_IMPORT_ERROR_CORRUPTED_FILE)
                xCFG_BANK_STATUS_Desc->SetVarSigned(
                    VAR_EVT_SRC_INTERNAL, SERIALIZER_BANK_INVALID,
                    {xCFG_IMPORT_BANK_SLOT_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {})});
            SetExtractStatus(Refusal);
            return EndExtraction();
        }
        SetExtractProgress(90);
        return NextExtractStep(6);
    }
    case 6:
        if (!SERIALIZER_ImportFct_CheckDataFromPackageFileInfo(QDir(DATA_FOLDER).absoluteFilePath("package.json"),
                                                               Status))
        {
            SERIALIZER_Helpers_RemoveFolder(DATA_FOLDER);
            return EndExtraction();
        }
        return NextExtractStep(7);
    case 7:
    {
        SERIALIZER_ImportFct_ImportExtractedModules(QDir(DATA_FOLDER).absolutePath(), &importedEnums, &importedDims,
                                                    &importedIndexes, &importedVars, &matchingLiveVars);
        if (CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(
                xCFG_IMPORT_EXTRACTED_MODULE_LIST_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {})))
        {
            SetExtractStatus(DEV_CFG_IMPORT_ERROR_NO_MODULE_AVAILABLE);
            SERIALIZER_Helpers_RemoveFolder(DATA_FOLDER);
            return EndExtraction();
        }
        SERIALIZER_ImportFct_CheckVersionsFromImportVar(&importedVars, Status);
        SetExtractProgress(100);
        extractReady = true;
        return EndExtraction();
    }
    default:
        return EndExtraction();
    }
}

void CLASS_DEVICE_CONFIG::SLOT_ImportRequest(CLASS_VARS *, T_VAR_EVT_SRC, DWord, QVariant const &moduleToImport)
{
    QBitArray Mask = moduleToImport.toBitArray();
    if (CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(Mask))
        return;
    auto const Status = [](int Value) {
        xCFG_IMPORT_LOAD_TO_DEVICE_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Value, {});
    };
    if (!extractReady)
        return Status(LOAD_NO_REQUEST);
    Status(LOAD_IN_PROGRESS);
    xCFG_IMPORT_LOAD_TO_DEVICE_PROGRESS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 1, {});
    QBitArray Present = xCFG_IMPORT_EXTRACTED_MODULE_LIST_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {});
    Present.resize(Mask.size());
    Mask &= Present;
    if (CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(Mask))
    {
        SERIALIZER_Helpers_RemoveFolder(DATA_FOLDER);
        return Status(LOAD_NO_CONFIG_FOUND);
    }
    xCFG_IMPORT_LOAD_TO_DEVICE_PROGRESS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 5, {});
    {
        // The imported settings reach the disk as a whole.
        VARSMEMFAT_STORE_GROUP const StoreGroup;
        if (!SERIALIZER_ImportFct_ImportData(DATA_FOLDER, Mask, &importedVars, &matchingLiveVars, VAR_EVT_SRC_INTERNAL))
            QvTracesLevelError(IMPORT_LOCATION("SLOT_ImportRequest") + "Import of configuration data incomplete", 0);
    }
    xCFG_IMPORT_LOAD_TO_DEVICE_PROGRESS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 100, {});
    Status(LOAD_REBOOT_STARTED);
    SERIALIZER_ImportEnvironment().Sleep(REBOOT_PAUSE_MS);
    if (MiscRequestsHandlerObj != nullptr)
        MiscRequestsHandlerObj->InternalRebootRequest();
    else
        QvTracesLevelError(
            IMPORT_LOCATION("SLOT_ImportRequest") + "Misc Request handler is nullptr, cannot request reboot", 0);
}
