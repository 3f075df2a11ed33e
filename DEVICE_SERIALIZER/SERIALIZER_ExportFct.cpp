#include "SERIALIZER_ExportFct.h"

#include "SERIALIZER_ArchiveCipher.h"
#include "SERIALIZER_ArchiveWriter.h"
#include "SERIALIZER_ClassDeviceConfig_CommonFunctions.h"
#include "SERIALIZER_ClassSerializerContainer.h"
#include "SERIALIZER_Helpers.h"

#include "FRAME_LIBRARY/FRAME_ClassLibraryStorageManager.h"
#include "HDR/HDR_ClassLutGenericLibrary.h"
#include "MISC/MISC_DeviceCounter.h"
#include "MISC/MISC_RequestsHandler.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_FreeName.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "TRACES/TRACES_ClassExport.h"
#include "TRACES/TRACES_Init.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#define EXPORT_LOCATION(Function) \
    (QStringLiteral("DEVICE_SERIALIZER/SERIALIZER_ExportFct " Function "() Line ") + QString::number(__LINE__) + " ")

namespace
{
QString const DEVICE_INFO = QStringLiteral("DEVICE_INFO");
QString const PACKAGE_FILE = QStringLiteral("package.json");
QString const WEBAPP_SETTINGS_FOLDER = QStringLiteral("QV_USER_INTERNAL/") + "WebApp/";
QString const COUNTERS_FOLDER = QStringLiteral("QV_INTERNAL/") + "DeviceCounter" + "/";
QString const COUNTERS_ENTRY = QStringLiteral("DEVICE_COUNTERS");

QString Absolute(QString const &Path)
{
    return QDir::current().absoluteFilePath(Path);
}

// The last component of a library folder path, without its trailing "/".
QString FolderName(QString const &Path)
{
    QString Name = Path;
    while (Name.endsWith('/'))
        Name.chop(1);
    return Name.section('/', -1);
}

// A link with an absolute target: the session folder + "/" + Relative.
bool LinkFolder(QString const &Relative, QString const &LinkPath)
{
    return QFile::link(QDir::currentPath() + "/" + Relative, LinkPath);
}

QList<CLASS_VARS *> VariablesOfCategory(QString const &Category)
{
    QList<CLASS_VARS *> Found;
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        if (Var->GetExportCategory() == Category)
            Found.append(Var);
    return Found;
}

void WriteContainer(CLASS_SERIALIZER_CONTAINER const &Container, QString const &Path)
{
    if (!Container.Empty())
        SERIALIZER_CommonFct_WriteDocument(Container.Serialize(), Path);
}

void SERIALIZER_ExportFct_WriteVariablesFile(QString const &Path, QList<CLASS_VARS *> const &Variables)
{
    CLASS_SERIALIZER_CONTAINER Container;
    for (CLASS_VARS *Var : Variables)
        Container.Append(QStringLiteral("variables"), Var->ToJson());
    WriteContainer(Container, Path);
}

template <typename T> void WriteDescriptions(QList<T const *> const &Items, QString const &Name, QString const &Path)
{
    CLASS_SERIALIZER_CONTAINER Container;
    for (T const *Item : Items)
        Container.Append(Name, Item->ToJson());
    WriteContainer(Container, Path);
}

void ExportStills(QString const &Folder)
{
    QString const Frames = Absolute(Folder + "/FRAMES");
    if (!QDir().mkdir(Frames))
    {
        QvTracesLevelError(EXPORT_LOCATION("SERIALIZER_ExportFct_CreateData") + "Cannot create export frame directory",
                           0);
        return;
    }
    if (FrameLibMonitorObj == nullptr)
    {
        QvTracesLevelError(EXPORT_LOCATION("SERIALIZER_ExportFct_CreateData") +
                               "Cannot create link to frame directory, no still library",
                           0);
        return;
    }
    QJsonObject Stills;
    for (int Slot = DIM_STILL_LIBRARY_Desc->GetMinValue(); Slot <= DIM_STILL_LIBRARY_Desc->GetMaxValue(); ++Slot)
        if (xSTILL_IS_VALID_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {Slot}))
            Stills.insert(QString::number(Slot), xSTILL_HASHNAME_Desc->GetString(VAR_EVT_SRC_INTERNAL, {Slot}));

    QString const Library = FrameLibMonitorObj->GetLibraryPath();
    QString const LibraryLink = Frames + "/" + FolderName(Library);
    if (!LinkFolder(Library, LibraryLink))
    {
        QvTracesLevelError(EXPORT_LOCATION("SERIALIZER_ExportFct_CreateData") +
                               "Cannot create link to frame directory, path from " + Library + " to " + LibraryLink,
                           0);
        return;
    }
    QString const Icons = FrameLibMonitorObj->GetIconsFolderPath();
    QString const IconsLink = Frames + "/" + FolderName(Icons);
    if (!LinkFolder(Icons, IconsLink))
        QvTracesLevelError(EXPORT_LOCATION("SERIALIZER_ExportFct_CreateData") +
                               "Cannot create link to frame thumbnail directory, path from " + Icons + " to " +
                               IconsLink,
                           0);
    QJsonObject List;
    List.insert("StillInLibrary", Stills);
    List.insert("Count_StillInLibrary", Stills.size());
    SERIALIZER_CommonFct_WriteDocument(QJsonDocument(List).toJson(), Frames + "/frameslist.json");
}

struct T_LUT_LIST
{
    LUT::CLASS_LUT_GENERIC_LIBRARY *Library;
    CLASS_VARS_DIM const *Dim;
    CLASS_VARS_BOOL *Valid;
    CLASS_VARS_STRING *HashName;
    char const *ListFile;
};

void ExportLutLib(T_LUT_LIST const &Lut, QString const &LutFolder)
{
    if (Lut.Library == nullptr)
    {
        QvTracesLevelError(
            EXPORT_LOCATION("ExportLutLib") + "Cannot create link to lut directory, no library for " + Lut.ListFile, 0);
        return;
    }
    QString const Library = Lut.Library->GetLutLibraryPath();
    QJsonObject Luts;
    for (int Slot = Lut.Dim->GetMinValue(); Slot <= Lut.Dim->GetMaxValue(); ++Slot)
    {
        if (!Lut.Valid->GetBoolValue(VAR_EVT_SRC_INTERNAL, {Slot}))
            continue;
        QString const Hash = Lut.HashName->GetStringValue(VAR_EVT_SRC_INTERNAL, {Slot});
        QJsonObject Entry;
        Entry.insert("HashName", Hash);
        Entry.insert("Modified", QFileInfo::exists(Library + Hash + Lut.Library->GetModifiedLutSuffix()));
        Luts.insert(QString::number(Slot), Entry);
    }
    QJsonObject List;
    List.insert("FileVersion_major", 2);
    List.insert("FileVersion_minor", 0);
    List.insert("LutInLibrary", Luts);
    List.insert("Count_LutInLibrary", Luts.size());
    List.insert("RelativePath", FolderName(Library));
    QString const Link = LutFolder + "/" + FolderName(Library);
    if (!LinkFolder(Library, Link))
    {
        QvTracesLevelError(EXPORT_LOCATION("ExportLutLib") + "Cannot create link to lut directory, path from " +
                               Library + " to " + Link,
                           0);
        return;
    }
    SERIALIZER_CommonFct_WriteDocument(QJsonDocument(List).toJson(), LutFolder + "/" + Lut.ListFile);
}

void ExportLuts(QString const &Folder)
{
    QString const Luts = Absolute(Folder + "/LUTS");
    if (!QDir().mkdir(Luts))
    {
        QvTracesLevelError(EXPORT_LOCATION("SERIALIZER_ExportFct_CreateData") + "Cannot create export lut directory",
                           0);
        return;
    }
    T_LUT_LIST const Lists[] = {
        {LutLibConvMonitorObj, DIM_LUT_CONV_LIBRARY_Desc, xLUT_CONV_IS_VALID_Desc, xLUT_CONV_HASHNAME_Desc,
         "lutsConvlist.json"},
        {LutLibCorrMonitorObj, DIM_LUT_CORR_LIBRARY_Desc, xLUT_CORR_IS_VALID_Desc, xLUT_CORR_HASHNAME_Desc,
         "lutsCorrlist.json"},
        {LutLibKeyerMonitorObj, DIM_LUT_KEYER_LIBRARY_Desc, xLUT_KEYER_IS_VALID_Desc, xLUT_KEYER_HASHNAME_Desc,
         "lutsKeyerlist.json"},
    };
    for (T_LUT_LIST const &Lut : Lists)
        ExportLutLib(Lut, Luts);
}

QJsonObject PackageDescription(QBitArray const &Selection, QString const &Timestamp, QString const &Label)
{
    QJsonObject General;
    General.insert("ExportStandard", SERIALIZER_EXPORT_STANDARD);
    QJsonObject Device;
    Device.insert("Dev", xDEV_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}));
    Device.insert("Version", xVER_UPDATER_Desc->GetString(VAR_EVT_SRC_INTERNAL, {}));
    Device.insert("VerVar", xVER_VAR_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}));
    Device.insert("Timestamp", Timestamp);
    Device.insert("Label", Label);
    QJsonArray Names;
    for (int Bit = 1; Bit < Selection.size(); ++Bit)
        if (Selection.testBit(Bit))
            Names.append(ENUM_DEVICE_MODULE_Desc->GetLiteralValue(Bit));
    QJsonObject Modules;
    Modules.insert("ModulesList", Names);
    QJsonObject Platform;
    Platform.insert("PlatformName", QStringLiteral("TRV"));
    Platform.insert("VersionExport", SERIALIZER_EXPORT_STANDARD);
    QJsonObject Package;
    Package.insert("General", General);
    Package.insert("DeviceItem", Device);
    Package.insert("Modules", Modules);
    Package.insert("Platform", Platform);
    return Package;
}

// The usage counters are written at any time, their lock and temporary files
// coming and going beside them: a zip walking their folder then fails on a
// file gone. The link to the folder gives way to a copy taken between two
// writes.
void CopyCounters(QString const &DataFolder)
{
    QString const Entry = Absolute(DataFolder + "/" + COUNTERS_ENTRY);
    if (!QFileInfo(Entry).isSymLink() || !QFile::remove(Entry))
        return;
    CLASS_DEVICE_COUNTER const *Counter =
        MiscRequestsHandlerObj != nullptr ? MiscRequestsHandlerObj->GetDeviceCounter() : nullptr;
    if (!(Counter != nullptr ? Counter->CopyFiles(Entry) : CLASS_DEVICE_COUNTER::CopyStoredFiles(Entry)))
        QvTracesLevelError(EXPORT_LOCATION("CopyCounters") + "Cannot copy the device counter files into " + Entry, 0);
}

}

bool SERIALIZER_ExportFct_CreateData(QString const &Folder, QBitArray &Selection, QString const &Timestamp,
                                     QString const &Label, T_SERIALIZER_REPORT_FCT const &Progress,
                                     T_SERIALIZER_REPORT_FCT const &Status)
{
    if (!QDir().mkpath(Folder))
    {
        QvTracesLevelError(
            EXPORT_LOCATION("SERIALIZER_ExportFct_CreateData") + "Cannot create export configuration directory", 0);
        Status(DEV_CFG_EXPORT_ERROR_INVALID_PATH);
        return false;
    }
    QString const Vars = Absolute(Folder + "/VARS");
    QString const Indexes = Vars + "/INDEXES";
    if (!QDir().mkpath(Indexes))
    {
        QvTracesLevelError(
            EXPORT_LOCATION("SERIALIZER_ExportFct_CreateData") + "Cannot create export variables directory", 0);
        Status(DEV_CFG_EXPORT_ERROR_INVALID_PATH);
        return false;
    }

    QList<CLASS_VARS *> Exported = VariablesOfCategory(DEVICE_INFO);
    SERIALIZER_ExportFct_WriteVariablesFile(Vars + "/" + DEVICE_INFO + ".json", Exported);
    for (unsigned int Module = 0; Module < unsigned(DEV_CFG_ModuleNames.size()); ++Module)
    {
        if (!DEV_CFG_VarsExportCategories.contains(Module) || !SERIALIZER_Helpers_IsSelected(Selection, int(Module)))
            continue;
        QList<CLASS_VARS *> const Variables = VariablesOfCategory(DEV_CFG_VarsExportCategories.value(Module));
        SERIALIZER_ExportFct_WriteVariablesFile(Vars + "/" + DEV_CFG_ModuleNames.value(Module) + ".json", Variables);
        Exported += Variables;
    }
    QList<CLASS_VARS_ENUM const *> Enums;
    QList<CLASS_VARS_DIM const *> Dims;
    QList<CLASS_VARS_INDEX const *> IndexList;
    GetDimIndexEnumFromVarsList(Exported, Enums, Dims, IndexList);
    WriteDescriptions(Enums, QStringLiteral("enumerations"), Indexes + "/ENUMERATIONS.json");
    WriteDescriptions(Dims, QStringLiteral("dimensions"), Indexes + "/DIMENSIONS.json");
    WriteDescriptions(IndexList, QStringLiteral("indexes"), Indexes + "/INDEXES.json");
    Progress(10);

    if (SERIALIZER_Helpers_IsSelected(Selection, DEV_CFG_MODULE_STILL_BANK))
        ExportStills(Folder);
    Progress(20);

    if (SERIALIZER_Helpers_IsSelected(Selection, DEV_CFG_MODULE_LUT_BANK))
        ExportLuts(Folder);
    Progress(25);

    if (SERIALIZER_Helpers_IsSelected(Selection, DEV_CFG_MODULE_WEBAPP_SETTINGS))
    {
        if (QDir(WEBAPP_SETTINGS_FOLDER)
                .entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort)
                .isEmpty())
            Selection.clearBit(DEV_CFG_MODULE_WEBAPP_SETTINGS);
        else
            LinkFolder(WEBAPP_SETTINGS_FOLDER, Absolute(Folder + "/WebApp"));
    }
    Progress(30);

    QString const Counters = Absolute(Folder + "/" + COUNTERS_ENTRY);
    if (!LinkFolder(COUNTERS_FOLDER, Counters))
        QvTracesLevelError(EXPORT_LOCATION("SERIALIZER_ExportFct_CreateData") +
                               "Cannot create link to device counter directory, path from " + COUNTERS_FOLDER + " to " +
                               Counters,
                           0);
    if (SERIALIZER_Helpers_IsSelected(Selection, DEV_CFG_MODULE_LOGS))
    {
        QString const Logs = Absolute(Folder + "/LOGS");
        QDir().mkdir(Logs);
        if (TracesExportObj != nullptr)
            TracesExportObj->ExportLogs(Logs);
    }
    Progress(35);

    QByteArray const Package = QJsonDocument(PackageDescription(Selection, Timestamp, Label)).toJson();
    if (!SERIALIZER_CommonFct_WriteDocument(Package, Absolute(Folder + "/" + PACKAGE_FILE)))
    {
        QvTracesLevelError(EXPORT_LOCATION("SERIALIZER_ExportFct_CreateData") + "Cannot write package file", 0);
        Status(DEV_CFG_EXPORT_ERROR_NO_CONFIG_FOUND);
        return false;
    }
    Progress(40);
    return true;
}

bool SERIALIZER_ExportFct_CreateArchive(QString const &DataFolder, QString const &BaseName, QString const &Destination,
                                        T_SERIALIZER_REPORT_FCT const &Progress, T_SERIALIZER_REPORT_FCT const &Status,
                                        QString *Name)
{
    QString const Base = BaseName;
    CopyCounters(DataFolder);
    CLASS_SERIALIZER_ARCHIVE_WRITER Writer;
    bool const Planned = Writer.Plan(Absolute(DataFolder));
    Progress(60);
    // The data folder goes whatever comes of the export.
    struct T_DATA_FOLDER
    {
        QString const &Path;
        ~T_DATA_FOLDER() { SERIALIZER_Helpers_RemoveFolder(Path); }
    } const Data{DataFolder};
    if (!Planned)
    {
        Status(DEV_CFG_EXPORT_ERROR_NO_FREE_SPACE);
        return false;
    }
    QByteArray Comment;
    bool const Described = SERIALIZER_CommonFct_ReadDocument(Absolute(DataFolder + "/" + PACKAGE_FILE), Comment);
    if (!Described)
        QvTracesLevelError(EXPORT_LOCATION("SERIALIZER_ExportFct_CreateArchive") + "No " + PACKAGE_FILE + " in " +
                               DataFolder + " for the archive comment",
                           0);
    Progress(70);
    CLASS_ARCHIVE_CIPHER Cipher(true);
    Progress(80);
    if (!Cipher.IsReady())
    {
        QvTracesLevelError(EXPORT_LOCATION("SERIALIZER_ExportFct_CreateArchive") + "Error process to encrypt", 0);
        Status(DEV_CFG_EXPORT_ERROR_COPY);
        return false;
    }

    // Needed: 1.1 times the encrypted size; equal passes.
    if (11 * Writer.MemberSize() > 10 * SERIALIZER_Environment().FreeSpace(Destination))
    {
        Status(DEV_CFG_EXPORT_ERROR_NO_FREE_SPACE);
        return false;
    }

    QString const Chosen = UtilsFiles_FirstFreeName(Destination, Base, QStringLiteral(".qvc"));
    if (Name != nullptr)
        *Name = Chosen;
    QString const Archive = QDir(Absolute(Destination)).absoluteFilePath(Chosen);
    bool const Packed = Described && Writer.Write(Archive, SERIALIZER_Helpers_GetRandomFilename(), Comment, Cipher);
    Progress(95);
    if (!Packed)
    {
        Status(DEV_CFG_EXPORT_ERROR_COPY);
        return false;
    }
    Progress(100);
    return true;
}
