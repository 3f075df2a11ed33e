#include "MiscInfoFct.h"

#include "DiskFct_Helpers.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Json.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSettings>
#include <memory>

#define INFO_LOCATION TRACE_LOCATION("MISC/MiscInfoFct")
#ifndef DRX_VERSION
#error "DRX_VERSION, the programs' version, comes from the build"
#endif

namespace
{
QString MiscInfoKernelCmdLine;
QString MiscInfoSystemFolder;
QSettings *MiscInfoSystemSettings = nullptr;
QMap<QString, int> const MiscInfoCxpModuleTypeMap{
    {QStringLiteral("congatecbx7d"), 1},
    {QStringLiteral("adlink"), 2},
    {QStringLiteral("SOM-5992D4-U2A1"), 3},
    {QStringLiteral("kontronbbd7"), 4},
};
QString const Unknown = QStringLiteral("UNKNOW");
QString const PartitionKey = QStringLiteral("QV_PARTITION");

// QSettings parses on first access: status() is only meaningful after it.
QSettings::Status ParsedStatus(QSettings &Settings)
{
    Settings.allKeys();
    return Settings.status();
}

// Bytes up to the first zero byte.
QByteArray UpToZero(QByteArray const &Data)
{
    int const Zero = Data.indexOf('\0');
    return Zero < 0 ? Data : Data.left(Zero);
}
}

QString MiscInfoFct_UpdaterVersionGet()
{
    QString Version = QStringLiteral("0.0.0");
    QString const File = QStringLiteral("settings.ini");
    // A session without one takes the defaults, which the settings reader
    // says once.
    if (!QFile::exists(File))
        return Version;
    QSettings Settings(File, QSettings::IniFormat);
    if (ParsedStatus(Settings) != QSettings::NoError)
    {
        QvTracesLevelError(INFO_LOCATION + "Failed to parse file", 0);
        return Version;
    }
    for (QString const &Key : Settings.childKeys())
        if (Key == QLatin1String("VERSION"))
            Version = Settings.value(Key).toString().replace(QLatin1Char('_'), QLatin1Char('.'));
    return Version;
}

QString MiscInfoFct_SystemVersionGet()
{
    std::unique_ptr<QSettings> SessionSettings;
    QSettings *Settings = MiscInfoSystemSettings;
    if (Settings == nullptr)
    {
        QString const Path = MiscInfoFct_GetSystemIniFilePath();
        if (!QFileInfo::exists(Path))
            return QStringLiteral(DRX_VERSION);
        SessionSettings = std::make_unique<QSettings>(Path, QSettings::IniFormat);
        Settings = SessionSettings.get();
        // MiscInfoInit says it of the system's file.
        if (ParsedStatus(*Settings) != QSettings::NoError)
            QvTracesLevelError(INFO_LOCATION + "Invalid system.ini at path " + Path, 0);
    }
    if (ParsedStatus(*Settings) != QSettings::NoError)
        return Unknown;
    QString const Version = Settings->value(QStringLiteral("SYSTEM_VERSION"), Unknown).toString();
    if (Version == Unknown)
        QvTracesLevelError(INFO_LOCATION + "Can't extract system version from system.ini", 0);
    return Version;
}

QString MiscInfoFct_SystemVersionCalculate()
{
    QDir const Apps(QStringLiteral("QV_APPS/"));
    quint64 Sum = 0;
    for (QFileInfo const &Info :
         Apps.entryInfoList({QStringLiteral("*.md5")}, QDir::Files, QDir::Name | QDir::IgnoreCase))
    {
        QFile File(Info.filePath());
        if (!File.open(QIODevice::ReadOnly))
            continue;
        QString const Text = QString::fromLatin1(UpToZero(File.readAll().left(8)));
        bool Ok = false;
        quint64 const Value = Text.toULongLong(&Ok, 16);
        if (Ok)
            Sum += Value;
        else
            QvTracesLevelError(
                INFO_LOCATION + "Cannot convert md5 value \"" + Text + "\" from \"" + Info.absoluteFilePath(), 0);
    }
    return QString::number(Sum, 16);
}

QString MiscInfoFct_WebAppVersionGet()
{
    QFile File(QStringLiteral("QV_APPS/webapp-bundle/bundle.json"));
    if (!File.open(QIODevice::ReadOnly))
        return QString();
    QJsonObject const Bundle = UTILS_JsonParse(File.readAll()).object();
    QJsonValue const Version = Bundle.value(QStringLiteral("version"));
    return Version.isString() ? Version.toString() : QString();
}

QString MiscInfoFct_GetSystemIniFilePath()
{
    return MiscInfoSystemFolder + QStringLiteral("system.ini");
}

void MiscInfoFct_GetCxpModuleName(QString &) {}

int MiscInfoFct_ConvertCxpModuleNameToCxpModuleType(QString const &Name)
{
    return MiscInfoCxpModuleTypeMap.value(Name, 0);
}

bool MiscInfoFct_IsVideoWallPlatform()
{
    int const Dev = xDEV_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, 0);
    return Dev == 11 || Dev == 12 || Dev == 13;
}

void MiscInfoInit()
{
    QFile CmdLine(QStringLiteral("proc/cmdline"));
    if (!CmdLine.open(QIODevice::ReadOnly))
    {
        QvTracesLevelError(INFO_LOCATION + "Can't open kernel command file", 0);
        MiscInfoKernelCmdLine.clear();
    }
    else
    {
        MiscInfoKernelCmdLine = QString::fromUtf8(UpToZero(CmdLine.readAll().simplified()));
        QvTracesLevelInfo(QStringLiteral("Kernel Cmd Line = ") + MiscInfoKernelCmdLine, 0);
        CmdLine.close();
    }

    if (!MiscInfoKernelCmdLine.contains(PartitionKey))
        QvTracesLevelError(INFO_LOCATION + "Can't find " + PartitionKey + " in kernel cmd line", 0);
    else
    {
        QStringList const Pieces = MiscInfoKernelCmdLine.split(PartitionKey + QLatin1Char('='));
        QStringList const Words =
            Pieces.size() > 1 ? Pieces.at(1).split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList();
        QString const Word = Words.isEmpty() ? QString() : Words.first();
        if (Word == QLatin1String("PRIMARY"))
            MiscInfoSystemFolder = QStringLiteral("QV_SYSTEM_PRIMARY/");
        else if (Word == QLatin1String("SECONDARY"))
            MiscInfoSystemFolder = QStringLiteral("QV_SYSTEM_SECONDARY/");
        else
            QvTracesLevelError(INFO_LOCATION + "Unknown boot partition name " + Word, 0);
    }

    QString const IniPath = MiscInfoFct_GetSystemIniFilePath();
    QFile Ini(IniPath);
    delete MiscInfoSystemSettings;
    if (Ini.open(QIODevice::ReadOnly))
    {
        MiscInfoSystemSettings = new QSettings(IniPath, QSettings::IniFormat);
        if (ParsedStatus(*MiscInfoSystemSettings) != QSettings::NoError)
        {
            QvTracesLevelError(INFO_LOCATION + "Invalid system.ini at path " + IniPath, 0);
            delete MiscInfoSystemSettings;
            MiscInfoSystemSettings = new QSettings();
        }
        Ini.close();
    }
    else
    {
        MiscInfoSystemSettings = new QSettings();
        QvTracesLevelError(INFO_LOCATION + "Can't open system.ini at path " + IniPath, 0);
    }

    DiskFct_InitDiskInformations();
}
