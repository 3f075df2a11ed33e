#include "QT_UTILS/UTILS_Json.h"
#include "SERIALIZER_Helpers_Compat.h"
#include "SERIALIZER_ImportFct.h"

#include "SERIALIZER_ClassDeviceConfig_CommonFunctions.h"
#include "SERIALIZER_ExportFct.h"
#include "SERIALIZER_Helpers.h"

#include "FRAME_LIBRARY/FRAME_ClassLibraryStorageManager.h"
#include "HDR/HDR_ClassLutGenericLibrary.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Durability.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Flags.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cstring>

#define DATA_LOCATION(Function) \
    (QStringLiteral("DEVICE_SERIALIZER/SERIALIZER_ImportFct " Function "() Line ") + QString::number(__LINE__) + " ")

namespace
{
QString const WEBAPP_SETTINGS_FOLDER = QStringLiteral("QV_USER_INTERNAL/") + "WebApp";
QString const WEBAPP_INCOMING_SUFFIX = QStringLiteral(".incoming");
QString const WEBAPP_PREVIOUS_SUFFIX = QStringLiteral(".previous");
QString const INPUT_EDID_CATEGORY = QStringLiteral("INPUT_EDID");
unsigned long const VAR_PAUSE_MS = 10;
unsigned long const EDID_POLL_MS = 250;
qint64 const EDID_TIMEOUT_MS = 5000;

enum : int
{
    MODULE_INPUT_EDID = 4,
};

// A name taken from an archive that names one file of its folder.
bool IsBareName(QString const &Name)
{
    return !Name.isEmpty() && !Name.contains('/') && !Name.contains(QChar(0)) && Name != QLatin1String(".") &&
           Name != QLatin1String("..");
}

QString FolderName(QString const &Path)
{
    QString Name = Path;
    while (Name.endsWith('/'))
        Name.chop(1);
    return Name.section('/', -1);
}

int WholeNumber(QJsonValue const &Value)
{
    double const Number = Value.toDouble();
    return Value.isDouble() && Number == double(int(Number)) ? int(Number) : 0;
}

// One archived file and where it goes.
struct T_COPY
{
    QString Source;
    QString Target;
    QString Failure;
};

// Copies every file, the targets under names nobody uses; on the first
// failure the copies already made are removed again. Once all are made,
// they are synced with their names (before the caller removes what they
// replace). False after tracing the failed copy or sync.
bool CopyAll(QList<T_COPY> const &Copies, char const *Function)
{
    QStringList Made;
    auto const Fail = [&](QString const &Why) {
        QvTracesLevelError(QStringLiteral("DEVICE_SERIALIZER/SERIALIZER_ImportFct ") + Function + "() Line " +
                               QString::number(__LINE__) + " " + Why,
                           0);
        for (QString const &Path : Made)
            QFile::remove(Path);
        return false;
    };
    for (T_COPY const &Copy : Copies)
    {
        if (!QFile::copy(Copy.Source, Copy.Target))
            return Fail(Copy.Failure);
        Made << Copy.Target;
    }
    QStringList Folders;
    for (QString const &Path : Made)
        if (!Folders.contains(QFileInfo(Path).absolutePath()))
            Folders << QFileInfo(Path).absolutePath();
    QStringList const Synced = Made + Folders;
    std::atomic<int> Failed{0};
    int const Error = UTILS_ForEachAtOnce(int(Synced.size()), UTILS_ParallelSyncs, [&](int I) {
        int const Result = UTILS_SyncPath(QFile::encodeName(Synced.at(I)).constData(), I >= Made.size());
        if (Result != 0)
            Failed.store(I);
        return Result;
    });
    if (Error != 0)
        return Fail("Failed to store " + Synced.value(Failed.load()) + ": " +
                    QString::fromLocal8Bit(std::strerror(Error)));
    return true;
}

// The sorted keys of a library list (text order, as the archives hold them).
QStringList SortedKeys(QJsonObject const &Object)
{
    QStringList Keys = Object.keys();
    std::sort(Keys.begin(), Keys.end());
    return Keys;
}

// The write source a live variable accepts, by its flags; empty when none.
QStringList WriteSource(CLASS_VARS const *Live)
{
    unsigned int const Flags = Live->GetFlags();
    if (Flags & VAR_FLAG_WRITE_INTERNAL)
        return VAR_EVT_SRC_INTERNAL;
    if (Flags & VAR_FLAG_WRITE_EXTERN)
        return VAR_EVT_SRC_EXTERN;
    if (Flags & VAR_FLAG_WRITE_COM_INTERN)
        return VAR_EVT_SRC_COM_INTERN;
    return QStringList();
}

// Whether the folder Path and all it holds are synced; traced when not.
bool StoredTree(QString const &Path, char const *Function)
{
    return SERIALIZER_Helpers_Stored(UTILS_SyncTreeAt(QFile::encodeName(Path).constData()),
                                     QStringLiteral("DEVICE_SERIALIZER/SERIALIZER_ImportFct ") + Function + "() Line " +
                                         QString::number(__LINE__) + " Failed to store " + Path);
}

// Replaces the web-application settings with the archived folder: the copy
// is made beside them and swapped in only once complete.
bool ImportWebAppSettings(QString const &DataFolder)
{
    QString const Incoming = WEBAPP_SETTINGS_FOLDER + WEBAPP_INCOMING_SUFFIX;
    QString const Previous = WEBAPP_SETTINGS_FOLDER + WEBAPP_PREVIOUS_SUFFIX;
    SERIALIZER_Helpers_RemoveFolder(Incoming);
    SERIALIZER_Helpers_RemoveFolder(Previous);
    if (!SERIALIZER_CommonFct_CopyDir(DataFolder + "WebApp", Incoming))
    {
        SERIALIZER_Helpers_RemoveFolder(Incoming);
        QvTracesLevelError(DATA_LOCATION("SERIALIZER_ImportFct_ImportData") +
                               "Cannot copy the web application settings, previous settings kept",
                           0);
        return false;
    }
    // The copy whole on disk before it takes the settings' place, and that
    // place on disk before the previous settings go.
    if (int const Error = UTILS_SyncTreeAt(QFile::encodeName(Incoming).constData()); Error != 0)
    {
        SERIALIZER_Helpers_RemoveFolder(Incoming);
        QvTracesLevelError(DATA_LOCATION("SERIALIZER_ImportFct_ImportData") +
                               "Cannot store the web application settings, previous settings kept: " +
                               QString::fromLocal8Bit(std::strerror(Error)),
                           0);
        return false;
    }
    bool const HadSettings = QFileInfo::exists(WEBAPP_SETTINGS_FOLDER);
    if ((HadSettings && !QDir().rename(WEBAPP_SETTINGS_FOLDER, Previous)) ||
        !QDir().rename(Incoming, WEBAPP_SETTINGS_FOLDER))
    {
        if (HadSettings && !QFileInfo::exists(WEBAPP_SETTINGS_FOLDER))
            QDir().rename(Previous, WEBAPP_SETTINGS_FOLDER);
        SERIALIZER_Helpers_RemoveFolder(Incoming);
        QvTracesLevelError(DATA_LOCATION("SERIALIZER_ImportFct_ImportData") +
                               "Cannot replace the web application settings, previous settings kept",
                           0);
        return false;
    }
    if (int const Error = UTILS_SyncNameOf(QFile::encodeName(QDir(WEBAPP_SETTINGS_FOLDER).absolutePath()).constData());
        Error != 0)
    {
        // In place, its name not known to be on disk: the previous
        // settings stay beside it.
        QvTracesLevelError(DATA_LOCATION("SERIALIZER_ImportFct_ImportData") +
                               "The web application settings are in place, their name not stored: " +
                               QString::fromLocal8Bit(std::strerror(Error)),
                           0);
        return false;
    }
    SERIALIZER_Helpers_RemoveFolder(Previous);
    return true;
}

// Hands every archived input EDID whose plug type still matches to the EDID
// stores and waits for them; false when a store stayed busy.
bool ImportInputEdids(int &Progress, QStringList const &Sources)
{
    CLASS_VARS_INDEX const *Index = xEDID_IN_AVAILABLE_Desc->GetIndex();
    if (Index == nullptr || Index->GetNumberOfDimensions() < 2)
        return false;
    CLASS_VARS_DIM const *Inputs = Index->GetDim(0);
    CLASS_VARS_DIM const *Plugs = Index->GetDim(1);
    for (int Input = Inputs->GetMinValue(); Input <= Inputs->GetMaxValue(); ++Input)
        for (int Plug = Plugs->GetMinValue(); Plug <= Plugs->GetMaxValue(); ++Plug)
        {
            std::vector<int> const At{Input, Plug};
            if (!xEDID_IN_AVAILABLE_Desc->GetBool(VAR_EVT_SRC_INTERNAL, At) ||
                xIN_PLUG_TYPE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, At) !=
                    xEDID_IN_PLUG_TYPE_EXPORT_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, At))
                continue;
            xEDID_IN_DATA_STORE_Desc->SetByteArray(
                VAR_EVT_SRC_INTERNAL, xEDID_IN_DATA_EXPORT_Desc->GetByteArray(VAR_EVT_SRC_INTERNAL, At), At);
            xEDID_IN_DATA_STORE_SIZE_Desc->SetVarSigned(
                VAR_EVT_SRC_INTERNAL, xEDID_IN_DATA_EXPORT_SIZE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, At), At);
            xEDID_IN_STORE_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, At);
        }
    Progress += 5;
    xCFG_IMPORT_LOAD_TO_DEVICE_PROGRESS_Desc->SetVarSigned(Sources, Progress, {});

    T_SERIALIZER_IMPORT_ENVIRONMENT &Environment = SERIALIZER_ImportEnvironment();
    qint64 const Start = Environment.ElapsedMs();
    bool Ok = true;
    for (int Input = Inputs->GetMinValue(); Input <= Inputs->GetMaxValue(); ++Input)
        for (int Plug = Plugs->GetMinValue(); Plug <= Plugs->GetMaxValue(); ++Plug)
        {
            std::vector<int> const At{Input, Plug};
            while (xEDID_IN_BUSY_Desc->GetBool(VAR_EVT_SRC_INTERNAL, At))
            {
                if (Environment.ElapsedMs() - Start > EDID_TIMEOUT_MS)
                {
                    QvTracesLevelError(DATA_LOCATION("SERIALIZER_ImportFct_ImportData") +
                                           "Timeout for writing Edid In:" + QString::number(Input) +
                                           " Plug:" + QString::number(Plug),
                                       0);
                    Ok = false;
                    break;
                }
                Environment.Sleep(EDID_POLL_MS);
            }
        }
    return Ok;
}
}

bool SERIALIZER_ImportFct_ImportVarFromDeserializedVar(CLASS_VARS *Live, CLASS_VARS *Imported)
{
    if (Live->GetVarRevision() != Imported->GetVarRevision())
        return true;
    QStringList const Source = WriteSource(Live);
    if (Source.isEmpty())
    {
        QvTracesLevelError(DATA_LOCATION("ImportVarFromDeserializedVar") + "No write access for " + Live->GetVarName(),
                           0);
        return false;
    }
    QList<CLASS_VARS *> Ignored;
    SERIALIZER_Helpers_RecallVarsCallback(Imported, Ignored);
    bool SameRank = false;
    bool SameShape = false;
    GetSameIndexesStatus(Live, Imported, SameRank, SameShape);
    if (!SameRank)
        return true;
    // Positions at their default on both sides translate to no change: only
    // the stored entries of either side are visited.
    if (SameShape)
    {
        QList<int> Positions = Imported->GetAllLinearIndexDifferentsFromDefault(QString());
        QSet<int> Seen(Positions.cbegin(), Positions.cend());
        for (int Position : Live->GetAllLinearIndexDifferentsFromDefault(QString()))
            if (!Seen.contains(Position))
                Positions << Position;
        std::sort(Positions.begin(), Positions.end());
        for (int N : Positions)
        {
            if (N < 0 || N >= Live->GetItemCount())
                continue;
            QVariant const Value = TranslateVarValue(Live, Imported, N, N, VAR_EVT_SRC_INTERNAL);
            if (Value.isValid())
                Live->LinearSet(Source, Value, N, QString());
        }
        return true;
    }
    Live->ResetVar(Source);
    QList<int> Positions = Imported->GetAllLinearIndexDifferentsFromDefault(QString());
    std::sort(Positions.begin(), Positions.end());
    for (int M : Positions)
    {
        std::vector<int> Vector;
        Imported->GetIndexInList(M, Vector);
        if (Live->GetIndex() != nullptr && Imported->GetIndex() != nullptr)
        {
            bool Skip = false;
            if (!TranslateVarDimensionsValuesIfIndexDifferent(Live, Imported, Vector, Skip))
                break;
            if (Skip)
                continue;
        }
        bool Ok = false;
        int const N = Live->GetLinearIndex(Vector, &Ok);
        if (!Ok || !Live->VerifyLinearIndex(N))
            continue;
        QVariant const Value = TranslateVarValue(Live, Imported, N, M, VAR_EVT_SRC_INTERNAL);
        if (Value.isValid())
            Live->LinearSet(Source, Value, N, QString());
    }
    return true;
}

bool SERIALIZER_ImportFct_ImportData(QString const &DataFolder, QBitArray const &Modules, QList<CLASS_VARS *> *Imported,
                                     QList<CLASS_VARS *> *Paired, QStringList const &Sources)
{
    bool Ok = true;
    int Progress = xCFG_IMPORT_LOAD_TO_DEVICE_PROGRESS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {});
    int const Base = Progress;
    auto const Publish = [&Sources](int Value) {
        xCFG_IMPORT_LOAD_TO_DEVICE_PROGRESS_Desc->SetVarSigned(Sources, Value, {});
    };
    auto const Method = [] {
        return static_cast<unsigned char>(
            xCFG_IMPORT_LOAD_FRAMES_TO_DEVICE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}) & 0xFF);
    };

    if (SERIALIZER_Helpers_IsSelected(Modules, DEV_CFG_MODULE_STILL_BANK))
        Ok = ImportStillLib(Method(), DataFolder) && Ok;
    Publish(Base + 10);

    if (SERIALIZER_Helpers_IsSelected(Modules, DEV_CFG_MODULE_LUT_BANK))
    {
        unsigned char const LutMethod = Method();
        QString const LutFolder = DataFolder + "LUTS/";
        Ok = ImportLutLib(LutMethod, LutFolder, QStringLiteral("lutsConvlist.json"), LutLibConvMonitorObj,
                          DIM_LUT_CONV_LIBRARY_Desc, xLUT_CONV_IS_VALID_Desc) &&
             Ok;
        Ok = ImportLutLib(LutMethod, LutFolder, QStringLiteral("lutsCorrlist.json"), LutLibCorrMonitorObj,
                          DIM_LUT_CORR_LIBRARY_Desc, xLUT_CORR_IS_VALID_Desc) &&
             Ok;
        Ok = ImportLutLib(LutMethod, LutFolder, QStringLiteral("lutsKeyerlist.json"), LutLibKeyerMonitorObj,
                          DIM_LUT_KEYER_LIBRARY_Desc, xLUT_KEYER_IS_VALID_Desc) &&
             Ok;
    }
    Publish(Base + 15);

    if (SERIALIZER_Helpers_IsSelected(Modules, DEV_CFG_MODULE_WEBAPP_SETTINGS))
        Ok = ImportWebAppSettings(DataFolder) && Ok;
    Progress = Base + 25;
    Publish(Progress);

    QHash<unsigned int, CLASS_VARS *> ImportedById;
    for (int I = Imported->size() - 1; I >= 0; --I)
        ImportedById.insert(Imported->at(I)->GetVarID(), Imported->at(I));
    T_SERIALIZER_IMPORT_ENVIRONMENT &Environment = SERIALIZER_ImportEnvironment();
    for (unsigned int Module = 0; Module < unsigned(DEV_CFG_ModuleNames.size()); ++Module)
    {
        if (!DEV_CFG_VarsExportCategories.contains(Module))
            continue;
        if (SERIALIZER_Helpers_IsSelected(Modules, int(Module)))
        {
            QString const Category = DEV_CFG_VarsExportCategories.value(Module);
            for (CLASS_VARS *Live : *Paired)
            {
                if (Live->GetExportCategory() != Category ||
                    (Live->GetMemInfo() == nullptr && Category != INPUT_EDID_CATEGORY))
                    continue;
                CLASS_VARS *Archived = ImportedById.value(Live->GetVarID(), nullptr);
                if (Archived == nullptr)
                    continue;
                Ok = SERIALIZER_ImportFct_ImportVarFromDeserializedVar(Live, Archived) && Ok;
                Environment.Sleep(VAR_PAUSE_MS);
            }
        }
        Progress += 4;
        Publish(Progress);
    }

    SERIALIZER_Helpers_CheckCompatBetweenVersionForModules(
        xCFG_IMPORT_EXTRACTED_VERSION_Desc->GetString(VAR_EVT_SRC_INTERNAL, {}), Modules);

    if (SERIALIZER_Helpers_IsSelected(Modules, MODULE_INPUT_EDID))
        Ok = ImportInputEdids(Progress, Sources) && Ok;

    qDeleteAll(*Imported);
    Imported->clear();
    Paired->clear();
    return Ok;
}

bool ImportStillLib(unsigned char Method, QString const &DataFolder)
{
    if (FrameLibMonitorObj == nullptr)
    {
        QvTracesLevelError(DATA_LOCATION("ImportStillLib") + "No still library, stills not imported", 0);
        return false;
    }
    QString const Library = FrameLibMonitorObj->GetLibraryPath();
    QString const Icons = FrameLibMonitorObj->GetIconsFolderPath();
    QString const Frames = DataFolder + "FRAMES/";
    QString const ArchivedLibrary = Frames + FolderName(Library);
    QString const ArchivedIcons = Frames + FolderName(Icons);

    if (Method >= DEV_CFG_IMPORT_SQUASH)
    {
        FrameLibMonitorObj->RemoveAll();
        bool const Copied =
            SERIALIZER_CommonFct_CopyDir(ArchivedLibrary, Library) & SERIALIZER_CommonFct_CopyDir(ArchivedIcons, Icons);
        if (!Copied)
            QvTracesLevelError(DATA_LOCATION("ImportStillLib") + "Failed to copy the still library", 0);
        return Copied && StoredTree(Library, "ImportStillLib") && StoredTree(Icons, "ImportStillLib");
    }
    QByteArray Content;
    if (!SERIALIZER_CommonFct_ReadDocument(Frames + "frameslist.json", Content))
    {
        QvTracesLevelError(DATA_LOCATION("ImportStillLib") + "No still list in the archive, no still imported", 0);
        return false;
    }
    QJsonObject const List = UTILS_JsonParse(Content).object();
    if (!List.contains("StillInLibrary") || !List.contains("Count_StillInLibrary"))
    {
        QvTracesLevelError(DATA_LOCATION("ImportStillLib") + "Invalid Json file", 0);
        return false;
    }
    QJsonObject const Stills = List.value("StillInLibrary").toObject();
    int const Declared = WholeNumber(List.value("Count_StillInLibrary"));
    if (Declared != Stills.size())
    {
        QvTracesLevelError(DATA_LOCATION("ImportStillLib") + "Invalid Json file : Json list " +
                               QString::number(Stills.size()) + " frame, but say it contain " +
                               QString::number(Declared),
                           0);
        return false;
    }
    QString const Info = FrameLibMonitorObj->GetPrependNameInfo();
    bool Ok = true;
    for (QString const &Key : SortedKeys(Stills))
    {
        int const Slot = Key.toInt();
        if (!DIM_STILL_LIBRARY_Desc->IsInRange(Slot))
            continue;
        bool const Taken = xSTILL_IS_VALID_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {Slot});
        if (Taken && Method == DEV_CFG_IMPORT_MERGE_WITHOUT_REPLACE)
            continue;
        QString const Name = Stills.value(Key).toString();
        if (!IsBareName(Name))
        {
            QvTracesLevelError(DATA_LOCATION("ImportStillLib") + "Refused still file name of slot " + Key, 0);
            Ok = false;
            continue;
        }
        QString const New = FrameLibMonitorObj->CreateNewHashnameToImport(Name);
        QList<T_COPY> const Copies{
            {ArchivedLibrary + "/" + Name, Library + "/" + New, "Failed to copy frame to path " + Library + "/" + New},
            {ArchivedLibrary + "/" + Info + Name, Library + "/" + Info + New,
             "Failed to copy frame to path " + Library + "/" + Info + New},
            {ArchivedIcons + "/" + Name, Icons + "/" + New, "Failed to copy thumbnail to path " + Icons + "/" + New},
        };
        if (!CopyAll(Copies, "ImportStillLib"))
        {
            Ok = false;
            continue;
        }
        if (Taken)
            FrameLibMonitorObj->RemoveStill(Slot);
    }
    return Ok;
}

bool ImportLutLib(unsigned char Method, QString const &LutFolder, QString const &ListFile,
                  LUT::CLASS_LUT_GENERIC_LIBRARY *Library, CLASS_VARS_DIM const *SlotDim, CLASS_VARS_BOOL *Valid)
{
    QByteArray Content;
    if (!SERIALIZER_CommonFct_ReadDocument(LutFolder + ListFile, Content))
    {
        QvTracesLevelError(DATA_LOCATION("ImportLutLib") + "Import LUT : No Lut doc found !", 0);
        return false;
    }
    if (Library == nullptr)
    {
        QvTracesLevelError(DATA_LOCATION("ImportLutLib") + "No LUT library for " + ListFile, 0);
        return false;
    }
    QJsonObject const List = UTILS_JsonParse(Content).object();
    if (!List.contains("FileVersion_major") || !List.contains("FileVersion_minor"))
    {
        QvTracesLevelError(DATA_LOCATION("ImportLutLib") + "Invalid Json file ; missing version info", 0);
        return false;
    }
    if (WholeNumber(List.value("FileVersion_major")) > 2)
    {
        QvTracesLevelInfo(DATA_LOCATION("ImportLutLib") + "Lut import version too new ; stopping lut import.", 0);
        return false;
    }
    if (!List.contains("LutInLibrary") || !List.contains("Count_LutInLibrary") || !List.contains("RelativePath"))
    {
        QvTracesLevelError(DATA_LOCATION("ImportLutLib") + "Invalid Json file", 0);
        return false;
    }
    QString const Target = Library->GetLutLibraryPath();
    QString const Relative = List.value("RelativePath").toString();
    if (Relative != FolderName(Target))
    {
        QvTracesLevelError(DATA_LOCATION("ImportLutLib") + "Refused relative path " + Relative + " in " + ListFile, 0);
        return false;
    }
    if (Method >= DEV_CFG_IMPORT_SQUASH)
    {
        Library->RemoveAll();
        bool const Copied = SERIALIZER_CommonFct_CopyDir(LutFolder + Relative, Target);
        if (!Copied)
            QvTracesLevelError(DATA_LOCATION("ImportLutLib") + "Failed to copy the lut library " + Relative, 0);
        return Copied && StoredTree(Target, "ImportLutLib");
    }
    QJsonObject const Luts = List.value("LutInLibrary").toObject();
    int const Declared = WholeNumber(List.value("Count_LutInLibrary"));
    if (Declared != Luts.size())
    {
        QvTracesLevelError(DATA_LOCATION("ImportLutLib") + "Invalid Json file : Json list " +
                               QString::number(Luts.size()) + " lut, but say it contain " + QString::number(Declared),
                           0);
        return false;
    }
    QString const Info = Library->GetPrependNameInfo();
    QString const Modified = Library->GetModifiedLutSuffix();
    QString const Archived = LutFolder + Relative + "/";
    bool Ok = true;
    for (QString const &Key : SortedKeys(Luts))
    {
        int const Slot = Key.toInt();
        if (!SlotDim->IsInRange(Slot))
            continue;
        bool const Taken = Valid->GetBoolValue(VAR_EVT_SRC_INTERNAL, {Slot});
        if (Taken && Method == DEV_CFG_IMPORT_MERGE_WITHOUT_REPLACE)
            continue;
        QJsonObject const Entry = Luts.value(Key).toObject();
        QString const Hash = Entry.value("HashName").toString();
        if (!IsBareName(Hash))
        {
            QvTracesLevelError(DATA_LOCATION("ImportLutLib") + "Refused lut file name of slot " + Key, 0);
            Ok = false;
            continue;
        }
        QString const New = Library->CreateNewHashnameToImport(Hash);
        QList<T_COPY> Copies{
            {Archived + Hash, Target + "/" + New, "Failed to copy lut to path " + Target + "/" + New},
            {Archived + Info + Hash, Target + "/" + Info + New,
             "Failed to copy lut info file to path " + Target + "/" + Info + New},
        };
        if (Entry.value("Modified").toBool())
            Copies.append({Archived + Hash + Modified, Target + "/" + New + Modified,
                           "Failed to copy lut modified file to path" + Target + "/" + New + Modified});
        if (!CopyAll(Copies, "ImportLutLib"))
        {
            Ok = false;
            continue;
        }
        if (Taken)
            Library->RemoveLut(Slot);
    }
    return Ok;
}
