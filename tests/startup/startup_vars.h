#ifndef STARTUP_VARS_H
#define STARTUP_VARS_H

// Catalogue variables of the tests, made by name and found by the modules
// through the registered list.

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "app/APP_Startup.h"

#include <QList>

#include <memory>
#include <vector>

struct STARTUP_TEST_VARS
{
    QList<CLASS_VARS *> List;
    std::vector<std::unique_ptr<CLASS_VARS>> Owned;
    std::vector<std::unique_ptr<CLASS_VARS_DIM>> Dims;
    std::vector<std::unique_ptr<CLASS_VARS_INDEX>> Indexes;

    STARTUP_TEST_VARS() { APP_RegisterVarList(&List); }
    ~STARTUP_TEST_VARS() { APP_UnregisterVarList(&List); }

    CLASS_VARS_INDEX const *Index(QList<int> const &Sizes)
    {
        if (Sizes.isEmpty())
            return nullptr;
        QList<CLASS_VARS_DIM const *> DimList;
        for (int Size : Sizes)
        {
            Dims.emplace_back(new CLASS_VARS_DIM("DIM_" + QString::number(Dims.size()), 0,
                                                 static_cast<unsigned int>(Size - 1), nullptr, 0));
            DimList << Dims.back().get();
        }
        Indexes.emplace_back(new CLASS_VARS_INDEX("IDX_" + QString::number(Indexes.size()), DimList, 0));
        return Indexes.back().get();
    }
    CLASS_VARS *Add(CLASS_VARS *Var)
    {
        Owned.emplace_back(Var);
        List << Var;
        return Var;
    }
    CLASS_VARS *Signed(QString const &Name, int Min, int Max, QList<int> const &Sizes = {}, unsigned int Flags = 0)
    {
        return Add(new CLASS_VARS_SIGNED<int>(1, 1, "VAR_TYPE_EXTERNAL", "G", "S", Name, Flags, Min, Max, 0, true,
                                              Index(Sizes), nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, "SDWORD"));
    }
    CLASS_VARS *Bool(QString const &Name, QList<int> const &Sizes = {}, unsigned int Flags = 0)
    {
        return Add(new CLASS_VARS_BOOL(1, 1, "VAR_TYPE_EXTERNAL", "G", "S", Name, Flags, false, true, Index(Sizes),
                                       nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       "BOOL"));
    }
    CLASS_VARS *String(QString const &Name)
    {
        return Add(new CLASS_VARS_STRING(1, 1, "VAR_TYPE_EXTERNAL", "G", "S", Name, 0, QString(), true, nullptr,
                                         nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, 255, "STRING"));
    }
};

#endif
