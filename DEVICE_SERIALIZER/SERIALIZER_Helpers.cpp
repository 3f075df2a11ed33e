#include "SERIALIZER_Helpers.h"

#include "MISC/DiskFct_Helpers.h"
#include "MISC/VersionFct_Helpers.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_FreeName.h"
#include "QT_UTILS/UTILS_OwnerWritable.h"

#include <QBitArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QRandomGenerator>
#include <QStringList>

#include <cstring>


QString const SERIALIZER_EXPORT_STANDARD = QStringLiteral("01.00.01");
qint64 const SERIALIZER_MAX_ARCHIVE_SIZE = 2152726528;
qint64 const SERIALIZER_MAX_DATA_SIZE = 2147483648;

#define HELPERS_LOCATION(Function) \
    (QStringLiteral("DEVICE_SERIALIZER/SERIALIZER_Helpers " Function "() Line ") + QString::number(__LINE__) + " ")

namespace
{
quint32 const VERSION_ERROR = 0xFFFFFFFFu;

// Module names by ENUM_DEVICE_MODULE value; the modules made of files carry
// no variable category.
struct T_MODULE_ROW
{
    char const *Name;
    bool HasVariables;
};
T_MODULE_ROW const MODULE_ROWS[] = {
    {"GENERAL", true},
    {"FRONTPANEL", true},
    {"COMM_INTERFACE", true},
    {"INPUT", true},
    {"INPUT_EDID", true},
    {"OUTPUT", true},
    {"MULTIVIEWER", true},
    {"STILL", true},
    {"STILL_BANK", false},
    {"PRESET_BANK", true},
    {"CUSTOM_FORMAT_BANK", true},
    {"MTVW_BANK", true},
    {"EDID_BANK", true},
    {"WEBAPP_SETTINGS", false},
    {"AUDIO", true},
    {"GPO", true},
    {"LUT", false},
    {"HDR_INFO_BANK", true},
    {"LOGS", false},
};

QHash<unsigned int, QString> ModuleTable(bool VariablesOnly)
{
    QHash<unsigned int, QString> Table;
    for (unsigned int Module = 0; Module < sizeof(MODULE_ROWS) / sizeof(MODULE_ROWS[0]); ++Module)
        if (!VariablesOnly || MODULE_ROWS[Module].HasVariables)
            Table.insert(Module, QString::fromLatin1(MODULE_ROWS[Module].Name));
    return Table;
}

int FirstField(QString const &Version)
{
    return Version.split(QLatin1Char('.')).first().toInt();
}
}

QHash<unsigned int, QString> const DEV_CFG_ModuleNames = ModuleTable(false);
QHash<unsigned int, QString> const DEV_CFG_VarsExportCategories = ModuleTable(true);

bool SERIALIZER_Helpers_CompareVersions(QString const &Supported, QString const &Candidate)
{
    quint32 const SupportedNumber = VersionFct_GetVersionToComparableInt(Supported);
    quint32 const CandidateNumber = VersionFct_GetVersionToComparableInt(Candidate);
    if (SupportedNumber == VERSION_ERROR || CandidateNumber == VERSION_ERROR)
        return false;
    if (CandidateNumber <= SupportedNumber)
        return true;
    return FirstField(Supported) >= FirstField(Candidate);
}

bool SERIALIZER_Helpers_FindKeyInGroupFromJsonObject(QJsonObject const &Object, QString const &Group,
                                                     QString const &Key)
{
    return Object.contains(Group) && Object.value(Group).toObject().contains(Key);
}

QVariant SERIALIZER_Helpers_GetInfoFromJsonObject(QJsonObject const &Object, QString const &Group, QString const &Key)
{
    if (!SERIALIZER_Helpers_FindKeyInGroupFromJsonObject(Object, Group, Key))
        return QVariant();
    QJsonValue const Value = Object.value(Group).toObject().value(Key);
    return Value.isNull() ? QVariant() : Value.toVariant();
}

QString SERIALIZER_Helpers_GetRandomFilename()
{
    return QString::number(QRandomGenerator::global()->generate() & 0x7FFFFFFFu, 16);
}

bool SERIALIZER_Helpers_IsSelected(QBitArray const &Selection, int Bit)
{
    return Bit < Selection.size() && Selection.testBit(Bit);
}

bool SERIALIZER_Helpers_MakeOwnerWritable(QString const &Folder)
{
    QStringList Failures;
    bool const Ok = UtilsFiles_MakeOwnerWritable(Folder, &Failures);
    for (QString const &Failure : Failures)
        QvTracesLevelError(HELPERS_LOCATION("SERIALIZER_Helpers_MakeOwnerWritable") + Failure, 0);
    return Ok;
}

bool SERIALIZER_Helpers_Stored(int Error, QString const &Said)
{
    if (Error != 0)
        QvTracesLevelError(Said + ": " + QString::fromLocal8Bit(std::strerror(Error)), 0);
    return Error == 0;
}

bool SERIALIZER_Helpers_RemoveFolder(QString const &Path)
{
    QFileInfo const Info(Path);
    if (!UtilsFiles_PathTaken(Path))
        return true;
    bool Removed = false;
    if (Info.isDir() && !Info.isSymLink())
    {
        SERIALIZER_Helpers_MakeOwnerWritable(Path);
        Removed = QDir(Path).removeRecursively();
    }
    else
    {
        Removed = QFile::remove(Path);
    }
    if (Removed && !UtilsFiles_PathTaken(Path))
        return true;
    QvTracesLevelError(HELPERS_LOCATION("SERIALIZER_Helpers_RemoveFolder") + "Cannot remove " +
                           QDir::current().absoluteFilePath(Path),
                       0);
    return false;
}

bool SERIALIZER_Helpers_ResetFolder(QString const &Folder)
{
    if (!SERIALIZER_Helpers_RemoveFolder(Folder))
        return false;
    if (QDir().mkpath(Folder))
        return true;
    QvTracesLevelError(HELPERS_LOCATION("SERIALIZER_Helpers_ResetFolder") + "Cannot create " +
                           QDir::current().absoluteFilePath(Folder),
                       0);
    return false;
}

T_SERIALIZER_ENVIRONMENT &SERIALIZER_Environment()
{
    static T_SERIALIZER_ENVIRONMENT Environment{DiskFct_GetFreePartitionSpace,
                                                [] { return QDateTime::currentDateTime(); }};
    return Environment;
}
