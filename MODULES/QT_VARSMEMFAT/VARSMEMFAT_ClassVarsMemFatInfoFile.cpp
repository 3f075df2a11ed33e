#include "VARSMEMFAT_ClassVarsMemFatInfoFile.h"

#include <QJsonObject>

CLASS_ABSTRACT_VARSMEM_INFO_FILE::CLASS_ABSTRACT_VARSMEM_INFO_FILE(bool Protected, unsigned int Interval, bool Wait)
    : CLASS_ABSTRACT_VARSMEM_INFO(Protected), SaveInterval(Interval), WaitIdleBeforeSave(Wait)
{
}

CLASS_ABSTRACT_VARSMEM_INFO_FILE::~CLASS_ABSTRACT_VARSMEM_INFO_FILE() = default;

CLASS_VARSMEMFAT_INFO_FILE::CLASS_VARSMEMFAT_INFO_FILE(_VAR_MEM_FILE_LEVEL LevelArg)
    : CLASS_ABSTRACT_VARSMEM_INFO_FILE(false, 300, false), Level(LevelArg)
{
    switch (static_cast<int>(Level))
    {
    case 2:
        AddSupportedBank(QStringLiteral("FILE_PREF_BANK"));
        break;
    case 1:
    case 3:
        AddSupportedBank(QStringLiteral("FILE_BANK"));
        break;
    case 4:
        SetProtectedTag(true);
        AddSupportedBank(QStringLiteral("FILE_BANK"));
        break;
    case 5:
    case 6:
        AddSupportedBank(QStringLiteral("FILE_BANK"));
        SetSaveInterval(2000);
        SetWaitIdleBeforeSave(true);
        break;
    default:
        break;
    }
}

CLASS_VARSMEMFAT_INFO_FILE::~CLASS_VARSMEMFAT_INFO_FILE() = default;

QJsonObject CLASS_VARSMEMFAT_INFO_FILE::ToJson() const
{
    QJsonObject Json;
    Json.insert("MemInfoClassType", QStringLiteral("CLASS_VARSMEMFAT_INFO_FILE"));
    Json.insert("MemFileInfoLevel", static_cast<int>(Level));
    return Json;
}
