#ifndef VARSMEMFAT_CLASSVARSMEMFATINFOFILE_H
#define VARSMEMFAT_CLASSVARSMEMFATINFOFILE_H

// Memory levels 1 to 6 of persistent variables: which file bank keeps the
// variable, whether it is protected, and how its bank file is written.

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassAbstractVarsMemInfo.h"

enum _VAR_MEM_FILE_LEVEL
{
    VAR_MEM_FILE_LEVEL_1 = 1,
    VAR_MEM_FILE_LEVEL_2 = 2,
    VAR_MEM_FILE_LEVEL_3 = 3,
    VAR_MEM_FILE_LEVEL_4 = 4,
    VAR_MEM_FILE_LEVEL_5 = 5,
    VAR_MEM_FILE_LEVEL_6 = 6,
};

class CLASS_ABSTRACT_VARSMEM_INFO_FILE : public CLASS_ABSTRACT_VARSMEM_INFO
{
public:
    CLASS_ABSTRACT_VARSMEM_INFO_FILE(bool Protected, unsigned int SaveInterval, bool WaitIdleBeforeSave);
    ~CLASS_ABSTRACT_VARSMEM_INFO_FILE() override;

    unsigned int GetSaveInterval() const { return SaveInterval; }
    void SetSaveInterval(unsigned int Value) { SaveInterval = Value; }
    bool GetWaitIdleBeforeSave() const { return WaitIdleBeforeSave; }
    void SetWaitIdleBeforeSave(bool Value) { WaitIdleBeforeSave = Value; }

private:
    unsigned int SaveInterval;
    bool WaitIdleBeforeSave;
};

class CLASS_VARSMEMFAT_INFO_FILE : public CLASS_ABSTRACT_VARSMEM_INFO_FILE
{
public:
    explicit CLASS_VARSMEMFAT_INFO_FILE(_VAR_MEM_FILE_LEVEL Level);
    ~CLASS_VARSMEMFAT_INFO_FILE() override;

    _VAR_MEM_FILE_LEVEL GetMemLevel() const { return Level; }
    QJsonObject ToJson() const override;

private:
    _VAR_MEM_FILE_LEVEL Level;
};

#endif
