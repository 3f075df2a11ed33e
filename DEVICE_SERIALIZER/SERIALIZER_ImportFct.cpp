#include "SERIALIZER_ImportFct.h"
#include "QT_UTILS/UTILS_Json.h"

#include "SERIALIZER_ArchiveCipher.h"
#include "SERIALIZER_ArchiveReader.h"
#include "SERIALIZER_ClassDeviceConfig_CommonFunctions.h"
#include "SERIALIZER_ClassSerializerContainer.h"
#include "SERIALIZER_Helpers.h"

#include "MISC/WebAppFct_Helpers.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#define IMPORT_LOCATION(Function) \
    (QStringLiteral("DEVICE_SERIALIZER/SERIALIZER_ImportFct " Function "() Line ") + QString::number(__LINE__) + " ")

namespace
{
// The most one extraction's unpacking takes, in all.
int const UNPACK_TIMEOUT_MS = 600000;
QString const PLATFORM_NAME = QStringLiteral("TRV");

QString Absolute(QString const &Path)
{
    return QDir::current().absoluteFilePath(Path);
}

// What one unpacking may write: at most Limit bytes, and less than the free
// space of SpaceFolder divided by 1.1.
struct T_UNPACK_BOUND
{
    QString SpaceFolder;
    qint64 Limit;
};

// What an unpacking may still write, and the status of the bound it meets first.
struct T_UNPACK_ROOM
{
    qint64 Bytes;
    T_DEV_CFG_IMPORT_STATUS Refusal;
};

// Unpacks the listed Entries of Archive into Folder, in one pass over the
// archive: folders made, each file written as it is read, its bytes counted,
// so that the unpacking stops before it writes more than Room allows (the
// listing's sizes are not trusted), with Room's status through Status.
// Nothing that is not a folder or a file is written: the names were checked
// before.
bool DecompressArchive(QString const &Folder, QString const &Archive, QList<T_SERIALIZER_ARCHIVE_ENTRY> const &Entries,
                       T_UNPACK_ROOM Room, T_SERIALIZER_IMPORT_STATUS_FCT const &Status)
{
    QDir const Top(Folder);
    QDeadlineTimer const Deadline(UNPACK_TIMEOUT_MS);
    QFile File(Archive);
    if (!File.open(QIODevice::ReadOnly))
    {
        QvTracesLevelError(IMPORT_LOCATION("DecompressArchive") + "Cannot read " + Archive, 0);
        return false;
    }
    QSet<QString> Done;
    qint64 const Allowed = Room.Bytes;
    for (T_SERIALIZER_ARCHIVE_ENTRY const &Entry : Entries)
    {
        bool const IsFolder = Entry.Name.endsWith('/');
        if (Done.contains(Entry.Name))
            continue;
        Done.insert(Entry.Name);
        if (!Top.mkpath(IsFolder ? Entry.Name : QFileInfo(Entry.Name).path()))
        {
            QvTracesLevelError(IMPORT_LOCATION("DecompressArchive") + "Cannot create the folder of " + Entry.Name +
                                   " in " + Folder,
                               0);
            return false;
        }
        if (IsFolder)
            continue;
        if (Deadline.hasExpired())
        {
            QvTracesLevelError(IMPORT_LOCATION("DecompressArchive") + "Unpacking " + Archive + " took more than " +
                                   QString::number(UNPACK_TIMEOUT_MS) + " ms",
                               0);
            return false;
        }
        QString Error;
        switch (SERIALIZER_ArchiveReader_Unpack(File, Entry, Top.filePath(Entry.Name), Room.Bytes, Error))
        {
        case T_SERIALIZER_UNPACKED::DONE:
            continue;
        case T_SERIALIZER_UNPACKED::OVER:
            QvTracesLevelError(IMPORT_LOCATION("DecompressArchive") + "Archive " + Archive + " unpacks more than " +
                                   QString::number(Allowed) +
                                   " bytes, more than it may (its listing declared less); unpacking stopped",
                               0);
            if (Status)
                Status(Room.Refusal);
            return false;
        case T_SERIALIZER_UNPACKED::FAILED:
            QvTracesLevelError(IMPORT_LOCATION("DecompressArchive") + "Archive " + Archive + ": " + Error, 0);
            return false;
        }
    }
    return true;
}

// Lists the archive and refuses unsafe names, links and special files, and
// content beyond Bound (status 7 or 8 through Status, otherwise the caller's
// corrupted-file status). Expected, when not empty, is the archive's only
// allowed entry. Entries and Room then tell what to unpack and how much.
bool CheckListing(QString const &Archive, QString const &Expected, T_UNPACK_BOUND const &Bound,
                  T_SERIALIZER_IMPORT_STATUS_FCT const &Status, QList<T_SERIALIZER_ARCHIVE_ENTRY> &Entries,
                  T_UNPACK_ROOM &Room)
{
    qint64 Content = 0;
    if (!SERIALIZER_ImportFct_ListArchive(Archive, Entries, Content))
        return false;
    QStringList Names;
    bool Plain = true;
    for (T_SERIALIZER_ARCHIVE_ENTRY const &Entry : Entries)
    {
        Names << Entry.Name;
        Plain = Plain && QByteArrayLiteral("lcbps").indexOf(Entry.Kind) < 0;
    }
    if (!Expected.isEmpty() && Names != QStringList{Expected})
    {
        QvTracesLevelError(IMPORT_LOCATION("DecompressArchive") + "Archive " + Archive +
                               " does not hold exactly its member " + Expected,
                           0);
        return false;
    }
    if (!SERIALIZER_ImportFct_AreSafeNames(Names))
    {
        QvTracesLevelError(
            IMPORT_LOCATION("DecompressArchive") + "Archive " + Archive + " holds a name outside its folder", 0);
        return false;
    }
    if (!Plain)
    {
        QvTracesLevelError(
            IMPORT_LOCATION("DecompressArchive") + "Archive " + Archive + " holds a link or a special file", 0);
        return false;
    }
    if (Content > Bound.Limit)
    {
        QvTracesLevelError(IMPORT_LOCATION("DecompressArchive") + "Archive " + Archive + " would unpack " +
                               QString::number(Content) + " bytes, more than " + QString::number(Bound.Limit),
                           0);
        if (Status)
            Status(DEV_CFG_IMPORT_ERROR_SIZE_MAX);
        return false;
    }
    qint64 const Free = SERIALIZER_Environment().FreeSpace(Bound.SpaceFolder);
    if (11 * Content >= 10 * Free)
    {
        QvTracesLevelError(IMPORT_LOCATION("DecompressArchive") + "Archive " + Archive + " would unpack " +
                               QString::number(Content) + " bytes, " + QString::number(Free) + " bytes free in " +
                               Bound.SpaceFolder,
                           0);
        if (Status)
            Status(DEV_CFG_IMPORT_ERROR_NO_FREE_SPACE);
        return false;
    }
    // The most bytes B with 11 * B < 10 * Free.
    qint64 const SpaceRoom = (10 * Free - 1) / 11;
    Room = Bound.Limit <= SpaceRoom ? T_UNPACK_ROOM{Bound.Limit, DEV_CFG_IMPORT_ERROR_SIZE_MAX}
                                    : T_UNPACK_ROOM{SpaceRoom, DEV_CFG_IMPORT_ERROR_NO_FREE_SPACE};
    return true;
}

// CheckListing, then the archive unpacked into Folder within its bounds;
// whatever the unpacking left is made owner-writable.
bool GuardedDecompress(QString const &Folder, QString const &Archive, QString const &Expected,
                       T_UNPACK_BOUND const &Bound, T_SERIALIZER_IMPORT_STATUS_FCT const &Status)
{
    QList<T_SERIALIZER_ARCHIVE_ENTRY> Entries;
    T_UNPACK_ROOM Room{0, DEV_CFG_IMPORT_ERROR_SIZE_MAX};
    if (!CheckListing(Archive, Expected, Bound, Status, Entries, Room))
        return false;
    bool const Unpacked = DecompressArchive(Folder, Archive, Entries, Room, Status);
    SERIALIZER_Helpers_MakeOwnerWritable(Folder);
    if (Unpacked && !SERIALIZER_ImportFct_HoldsOnlyRegularFiles(Folder))
    {
        QvTracesLevelError(
            IMPORT_LOCATION("DecompressArchive") + "Archive " + Archive + " holds a link or a special file", 0);
        return false;
    }
    return Unpacked;
}

quint32 Le(QByteArray const &Bytes, int At, int Size)
{
    quint32 Value = 0;
    for (int I = Size - 1; I >= 0; --I)
        Value = (Value << 8) | quint8(Bytes.at(At + I));
    return Value;
}

// Reads Size bytes at Offset of File; empty when they are not all there.
QByteArray ReadAt(QFile &File, qint64 Offset, int Size)
{
    QByteArray Bytes;
    if (Offset >= 0 && File.seek(Offset))
        Bytes = File.read(Size);
    return Bytes.size() == Size ? Bytes : QByteArray();
}
QString VersionText(QJsonObject const &Package, QString const &Group, QString const &Key)
{
    return SERIALIZER_Helpers_GetInfoFromJsonObject(Package, Group, Key).toString();
}

bool AcceptedVersion(QString const &Version)
{
    return SERIALIZER_Helpers_CompareVersions(SERIALIZER_EXPORT_STANDARD, Version);
}

// The objects of the list Name in File; false when unreadable or empty.
bool SERIALIZER_ImportFct_GetJsonObjectListFromFile(QString const &File, QString const &Name, QList<QJsonObject> &List)
{
    QByteArray Content;
    if (!QFileInfo::exists(File) || !SERIALIZER_CommonFct_ReadDocument(File, Content))
        return false;
    CLASS_SERIALIZER_CONTAINER Container;
    Container.Deserialize(Content);
    List = Container.GetJSonObjectList(Name);
    return !List.isEmpty();
}

// Builds the valid objects of the list into Table by name (a later object
// replaces an earlier one of the same name); true when one was kept.
template <typename T, typename BUILD>
bool ReadDefinitions(QString const &File, QString const &List, QHash<QString, T const *> *Table, BUILD const &Build)
{
    QList<QJsonObject> Objects;
    if (!SERIALIZER_ImportFct_GetJsonObjectListFromFile(File, List, Objects))
        return false;
    for (QJsonObject const &Object : Objects)
    {
        T const *Item = Build(Object);
        if (!Item->IsValid())
        {
            delete Item;
            continue;
        }
        delete Table->value(Item->GetName(), nullptr);
        Table->insert(Item->GetName(), Item);
    }
    return !Table->isEmpty();
}

template <typename T> void DeleteTable(QHash<QString, T const *> *Table)
{
    qDeleteAll(*Table);
    Table->clear();
}
}

T_SERIALIZER_IMPORT_ENVIRONMENT &SERIALIZER_ImportEnvironment()
{
    static QElapsedTimer Clock;
    static T_SERIALIZER_IMPORT_ENVIRONMENT Environment{[](unsigned long Ms) { QThread::msleep(Ms); },
                                                       [] {
                                                           if (!Clock.isValid())
                                                               Clock.start();
                                                           return Clock.elapsed();
                                                       }};
    return Environment;
}

bool SERIALIZER_ImportFct_CheckMetadataInfo(QByteArray const &Listing, QStringList const &Sources)
{
    auto const Report = [&Sources](int Status) { xCFG_IMPORT_EXTRACT_STATUS_Desc->SetVarSigned(Sources, Status, {}); };
    QJsonObject const Package = SERIALIZER_CommonFct_GetJsonObjectFromMetadata(Listing);
    if (Package.isEmpty())
    {
        Report(DEV_CFG_IMPORT_ERROR_CORRUPTED_FILE);
        return false;
    }
    if (!AcceptedVersion(VersionText(Package, QStringLiteral("General"), QStringLiteral("ExportStandard"))))
    {
        Report(DEV_CFG_IMPORT_ERROR_VERSION_INCOMPATIBLE);
        return false;
    }
    if (VersionText(Package, QStringLiteral("Platform"), QStringLiteral("PlatformName")) != PLATFORM_NAME)
    {
        Report(DEV_CFG_IMPORT_ERROR_INCORRECT_FORMAT);
        return false;
    }
    bool const Accepted =
        AcceptedVersion(VersionText(Package, QStringLiteral("Platform"), QStringLiteral("VersionExport")));
    if (!Accepted)
        Report(DEV_CFG_IMPORT_ERROR_VERSION_NEWER);
    return Accepted;
}

QByteArray SERIALIZER_ImportFct_GetFileNameFromMetadata(QByteArray const &Listing)
{
    QList<QByteArray> const Pieces = Listing.split('@');
    if (Pieces.size() < 2)
        return QByteArray();
    return Pieces.at(1).simplified();
}

bool SERIALIZER_ImportFct_IsMemberName(QString const &Name)
{
    static QRegularExpression const Pattern(QStringLiteral("^[0-9a-f]{1,8}$"));
    return Pattern.match(Name).hasMatch();
}

bool SERIALIZER_ImportFct_ListArchive(QString const &Archive, QList<T_SERIALIZER_ARCHIVE_ENTRY> &Entries,
                                      qint64 &Content)
{
    QFile File(Archive);
    QString Error = QStringLiteral("cannot be read");
    if (File.open(QIODevice::ReadOnly) && SERIALIZER_ArchiveReader_List(File, Entries, Content, Error))
        return true;
    QvTracesLevelError(
        IMPORT_LOCATION("SERIALIZER_ImportFct_ListArchive") + "Cannot list archive " + Archive + ": " + Error, 0);
    Entries.clear();
    return false;
}

bool SERIALIZER_ImportFct_FindStoredMember(QString const &Archive, QString const &Name,
                                           T_SERIALIZER_STORED_MEMBER &Member)
{
    QFile File(Archive);
    if (!File.open(QIODevice::ReadOnly) || File.size() < 22)
        return false;
    // The end record: the last signature whose comment runs to the end of the file.
    qint64 const Tail = qMin<qint64>(File.size(), 22 + 65535);
    QByteArray const End = ReadAt(File, File.size() - Tail, int(Tail));
    int At = End.size() - 22;
    while (At >= 0 && !(Le(End, At, 4) == 0x06054b50u && At + 22 + int(Le(End, At + 20, 2)) == End.size()))
        --At;
    if (At < 0 || Le(End, At + 4, 4) != 0 || Le(End, At + 8, 2) != 1 || Le(End, At + 10, 2) != 1)
        return false;
    QByteArray const NameBytes = Name.toUtf8();
    qint64 const CentralOffset = Le(End, At + 16, 4);
    QByteArray const Central = ReadAt(File, CentralOffset, 46 + NameBytes.size());
    // One entry, stored, not encrypted, not Zip64, named Name.
    if (Central.isEmpty() || Le(Central, 0, 4) != 0x02014b50u || (Le(Central, 8, 2) & 1u) != 0 ||
        Le(Central, 10, 2) != 0 || Le(Central, 20, 4) != Le(Central, 24, 4) || Le(Central, 20, 4) == 0xFFFFFFFFu ||
        Le(Central, 28, 2) != quint32(NameBytes.size()) || Central.mid(46) != NameBytes)
        return false;
    qint64 const LocalOffset = Le(Central, 42, 4);
    QByteArray const Local = ReadAt(File, LocalOffset, 30 + NameBytes.size());
    if (Local.isEmpty() || Le(Local, 0, 4) != 0x04034b50u || Le(Local, 8, 2) != 0 ||
        Le(Local, 26, 2) != quint32(NameBytes.size()) || Local.mid(30) != NameBytes)
        return false;
    Member.Offset = LocalOffset + 30 + NameBytes.size() + Le(Local, 28, 2);
    Member.Size = Le(Central, 20, 4);
    Member.Crc = Le(Central, 16, 4);
    return Member.Offset + Member.Size <= CentralOffset;
}

bool SERIALIZER_ImportFct_AreSafeNames(QStringList const &Names)
{
    QStringList Files;
    for (QString const &Name : Names)
    {
        if (Name.startsWith('/') || Name.contains(QChar(0)) || Name.contains('\\'))
            return false;
        for (QString const &Component : Name.split('/'))
            if (Component == QLatin1String(".."))
                return false;
        if (!Name.endsWith('/'))
            Files << Name;
    }
    // An entry that is a file (or a link) never has entries below it.
    for (QString const &Name : Names)
        for (QString const &File : Files)
            if (Name.size() > File.size() && Name.startsWith(File) && Name.at(File.size()) == '/')
                return false;
    return true;
}

bool SERIALIZER_ImportFct_HoldsOnlyRegularFiles(QString const &Folder)
{
    QDirIterator Walk(Folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (Walk.hasNext())
    {
        Walk.next();
        QFileInfo const Entry = Walk.fileInfo();
        if (Entry.isSymLink() || !(Entry.isDir() || Entry.isFile()))
            return false;
    }
    return true;
}

bool SERIALIZER_ImportFct_ExtractArchive(QString const &Archive, QString const &Name, QString const &ExtractFolder,
                                         QString const &DecryptFolder, QString const &DataFolder,
                                         T_SERIALIZER_IMPORT_PROGRESS_FCT const &Progress,
                                         T_SERIALIZER_IMPORT_STATUS_FCT const &Status)
{
    // A staging folder that cannot be emptied leaves no room to unpack: the archive is not at fault.
    auto const Reset = [&Status](QString const &Folder) {
        bool const Ok = SERIALIZER_Helpers_ResetFolder(Folder);
        if (!Ok && Status)
            Status(DEV_CFG_IMPORT_ERROR_NO_FREE_SPACE);
        return Ok;
    };
    bool const NameOk = SERIALIZER_ImportFct_IsMemberName(Name) && QFileInfo(Archive).isFile();
    if (!NameOk)
        QvTracesLevelError(IMPORT_LOCATION("SERIALIZER_ImportFct_ExtractArchive") + "Refused archive " + Archive +
                               " or its member name " + Name,
                           0);
    T_UNPACK_BOUND const Outer{ExtractFolder, SERIALIZER_Environment().ArchiveUnpackLimit};
    QString const InnerZip = QDir(Absolute(DecryptFolder)).absoluteFilePath(Name + ".zip");
    // A stored member (what this device writes) is decrypted where it lies;
    // any other is unpacked first.
    T_SERIALIZER_STORED_MEMBER Member;
    bool const InPlace = NameOk && SERIALIZER_ImportFct_FindStoredMember(Absolute(Archive), Name, Member);
    bool Unpacked = false;
    bool Decrypted = false;
    if (InPlace)
    {
        QList<T_SERIALIZER_ARCHIVE_ENTRY> Entries;
        T_UNPACK_ROOM Room{0, DEV_CFG_IMPORT_ERROR_SIZE_MAX};
        Unpacked = CheckListing(Absolute(Archive), Name, Outer, Status, Entries, Room);
        Decrypted =
            Unpacked && Reset(DecryptFolder) &&
            SERIALIZER_CommonFct_DecryptMember(Absolute(Archive), Member.Offset, Member.Size, Member.Crc, InnerZip);
    }
    else
    {
        Unpacked = NameOk && Reset(ExtractFolder) &&
                   GuardedDecompress(Absolute(ExtractFolder), Absolute(Archive), Name, Outer, Status);
    }
    Progress(30);
    if (WebAppFct_IsPathInside(Archive, WEBAPP_BUNDLE_FOLDER))
        QFile::remove(Archive);
    if (!Unpacked)
    {
        SERIALIZER_Helpers_RemoveFolder(ExtractFolder);
        return false;
    }

    if (!InPlace)
        Decrypted = Reset(DecryptFolder) && SERIALIZER_CommonFct_EncryptArchive(
                                                InnerZip, QDir(Absolute(ExtractFolder)).absoluteFilePath(Name), false);
    Progress(60);
    bool const ExtractRemoved = SERIALIZER_Helpers_RemoveFolder(ExtractFolder);
    if (!Decrypted || !ExtractRemoved)
    {
        SERIALIZER_Helpers_RemoveFolder(DecryptFolder);
        return false;
    }

    bool const Data =
        Reset(DataFolder) && GuardedDecompress(Absolute(DataFolder), InnerZip, QString(),
                                               {DataFolder, SERIALIZER_Environment().DataUnpackLimit}, Status);
    Progress(85);
    bool const DecryptRemoved = SERIALIZER_Helpers_RemoveFolder(DecryptFolder);
    if (!Data || !DecryptRemoved)
    {
        SERIALIZER_Helpers_RemoveFolder(DataFolder);
        return false;
    }
    return true;
}

bool SERIALIZER_ImportFct_CheckDataFromPackageFileInfo(QString const &Path,
                                                       T_SERIALIZER_IMPORT_STATUS_FCT const &Status)
{
    QByteArray Content;
    if (!SERIALIZER_CommonFct_ReadDocument(Path, Content))
    {
        Status(DEV_CFG_IMPORT_ERROR_CORRUPTED_FILE);
        return false;
    }
    return SERIALIZER_ImportFct_CheckPackageContent(Content, Status);
}

bool SERIALIZER_ImportFct_CheckPackageContent(QByteArray const &Content, T_SERIALIZER_IMPORT_STATUS_FCT const &Status)
{
    QJsonDocument const Document = UTILS_JsonParse(Content);
    // A package that says no version is no newer one: the archive is broken.
    if (!Document.isObject() ||
        VersionText(Document.object(), QStringLiteral("Platform"), QStringLiteral("VersionExport")).isEmpty())
    {
        QvTracesLevelError(IMPORT_LOCATION("SERIALIZER_ImportFct_CheckPackageContent") +
                               "The package description is no JSON object with an export version",
                           0);
        Status(DEV_CFG_IMPORT_ERROR_CORRUPTED_FILE);
        return false;
    }
    QJsonObject const Package = Document.object();
    bool const Accepted =
        AcceptedVersion(VersionText(Package, QStringLiteral("Platform"), QStringLiteral("VersionExport")));
    if (!Accepted)
        Status(DEV_CFG_IMPORT_ERROR_VERSION_NEWER);
    return Accepted;
}

void SERIALIZER_ImportFct_CheckVersionsFromImportVar(QList<CLASS_VARS *> *Imported,
                                                     T_SERIALIZER_IMPORT_STATUS_FCT const &Status)
{
    auto const Find = [Imported](CLASS_VARS const *Live) -> CLASS_VARS * {
        for (CLASS_VARS *Var : *Imported)
            if (Var->GetVarID() == Live->GetVarID())
                return Var;
        return nullptr;
    };
    unsigned int VerVar = 0;
    if (CLASS_VARS *Var = Find(xVER_VAR_Desc))
        VerVar = Var->Get(VAR_EVT_SRC_INTERNAL, {}).toInt() & 0xFFFF;
    xCFG_IMPORT_EXTRACTED_VERVAR_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, int(VerVar), {});
    QString Version;
    if (CLASS_VARS *Var = Find(xVER_UPDATER_Desc))
        Version = Var->Get(VAR_EVT_SRC_INTERNAL, {}).toString();
    xCFG_IMPORT_EXTRACTED_VERSION_Desc->SetString(VAR_EVT_SRC_INTERNAL, Version, {});
    bool const Same = Version == xVER_UPDATER_Desc->GetString(VAR_EVT_SRC_INTERNAL, {}) &&
                      int(VerVar) == xVER_VAR_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {});
    Status(Same ? DEV_CFG_IMPORT_DONE : DEV_CFG_IMPORT_DONE_VERSION_WARNING);
}

void SERIALIZER_ImportFct_ReleaseExtractedModules(QHash<QString, CLASS_VARS_ENUM const *> *Enums,
                                                  QHash<QString, CLASS_VARS_DIM const *> *Dims,
                                                  QHash<QString, CLASS_VARS_INDEX const *> *Indexes,
                                                  QList<CLASS_VARS *> *Imported, QList<CLASS_VARS *> *Paired)
{
    DeleteTable(Indexes);
    DeleteTable(Dims);
    DeleteTable(Enums);
    qDeleteAll(*Imported);
    Imported->clear();
    Paired->clear();
}

void SERIALIZER_ImportFct_ImportExtractedModules(QString const &DataFolder,
                                                 QHash<QString, CLASS_VARS_ENUM const *> *Enums,
                                                 QHash<QString, CLASS_VARS_DIM const *> *Dims,
                                                 QHash<QString, CLASS_VARS_INDEX const *> *Indexes,
                                                 QList<CLASS_VARS *> *Imported, QList<CLASS_VARS *> *Paired)
{
    SERIALIZER_ImportFct_ReleaseExtractedModules(Enums, Dims, Indexes, Imported, Paired);
    QString const Vars = DataFolder + "/VARS";
    QString const Definitions = Vars + "/INDEXES/";

    bool Ok = ReadDefinitions(Definitions + "ENUMERATIONS.json", QStringLiteral("enumerations"), Enums,
                              [](QJsonObject const &Object) { return new CLASS_VARS_ENUM(Object); });
    if (!Ok)
        QvTracesLevelError(
            IMPORT_LOCATION("SERIALIZER_ImportFct_ImportExtractedModules") + "Error when deserializing enum file", 0);
    Ok = ReadDefinitions(Definitions + "DIMENSIONS.json", QStringLiteral("dimensions"), Dims,
                         [Enums](QJsonObject const &Object) { return new CLASS_VARS_DIM(Object, Enums); }) &&
         Ok;
    if (!Ok)
        QvTracesLevelError(
            IMPORT_LOCATION("SERIALIZER_ImportFct_ImportExtractedModules") + "Error when deserializing dim file", 0);
    Ok = ReadDefinitions(Definitions + "INDEXES.json", QStringLiteral("indexes"), Indexes,
                         [Dims](QJsonObject const &Object) { return new CLASS_VARS_INDEX(Object, Dims); }) &&
         Ok;
    if (!Ok)
        QvTracesLevelError(IMPORT_LOCATION("SERIALIZER_ImportFct_ImportExtractedModules") +
                               "Error when deserializing indexes file",
                           0);
    QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable = Ok ? Indexes : &IDX_HashTable;
    QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable = Ok ? Enums : &ENUM_HashTable;

    for (QFileInfo const &File :
         QDir(Vars).entryInfoList(QStringList{QStringLiteral("*.json")}, QDir::Files, QDir::NoSort))
    {
        QByteArray Content;
        if (!SERIALIZER_CommonFct_ReadDocument(File.filePath(), Content))
            continue;
        CLASS_SERIALIZER_CONTAINER Container;
        Container.Deserialize(Content);
        for (QJsonObject const &Object : Container.GetJSonObjectList(QStringLiteral("variables")))
        {
            CLASS_VARS *Var = CreateVarFromJson(Object, IndexTable, EnumTable);
            if (Var == nullptr)
                continue;
            if (Var->IsValid())
                Imported->append(Var);
            else
                delete Var;
        }
    }

    QHash<unsigned int, CLASS_VARS *> Live;
    for (int I = VAR_EXT_Desc_List.size() - 1; I >= 0; --I)
        Live.insert(VAR_EXT_Desc_List.at(I)->GetVarID(), VAR_EXT_Desc_List.at(I));
    QHash<QString, unsigned int> ModuleOfCategory;
    for (auto It = DEV_CFG_VarsExportCategories.cbegin(); It != DEV_CFG_VarsExportCategories.cend(); ++It)
        ModuleOfCategory.insert(It.value(), It.key());

    QBitArray Modules = ENUM_DEVICE_MODULE_Desc->GetAllFalseBitArray();
    for (CLASS_VARS *Var : *Imported)
    {
        if (CLASS_VARS *Counterpart = Live.value(Var->GetVarID(), nullptr))
            Paired->append(Counterpart);
        auto const Module = ModuleOfCategory.constFind(Var->GetExportCategory());
        if (Module != ModuleOfCategory.cend() && int(*Module) < Modules.size())
            Modules.setBit(int(*Module));
    }
    struct T_FOLDER_MODULE
    {
        char const *Folder;
        int Module;
    };
    for (T_FOLDER_MODULE const &Entry :
         {T_FOLDER_MODULE{"FRAMES", 8}, T_FOLDER_MODULE{"LUTS", 16}, T_FOLDER_MODULE{"WebApp", 13}})
        if (Entry.Module < Modules.size() && QFileInfo(DataFolder + "/" + Entry.Folder).isDir())
            Modules.setBit(Entry.Module);
    if (Modules.size() > 18)
        Modules.clearBit(18);
    xCFG_IMPORT_EXTRACTED_MODULE_LIST_Desc->SetBoolArray(VAR_EVT_SRC_INTERNAL, Modules, {});
}
