/*
 * Builds variables for tests and keeps them alive as one set. The Signed, Bool and String makers
 * construct a variable, with an index built from the given sizes where they take any, and pass it
 * to Add, which stores it. Their overloads that take a global then pass the result to Bind, which
 * points the global at it and queues the step that undoes this. The destructor runs those steps.
 */
#ifndef STARTUP_VARS_H
#define STARTUP_VARS_H

// Catalogue variables of the tests: made by name and, when given their
// global, reached by the modules through it until the set is deleted (the
// global then holds what it held before).

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QList>

#include <functional>
#include <memory>
#include <vector>

struct STARTUP_TEST_VARS
{
    // Plain pointers to the objects in Owned, in the order they were added; valid only as long as
    // the set.
    QList<CLASS_VARS *> List;
    std::vector<std::unique_ptr<CLASS_VARS>> Owned;
    std::vector<std::unique_ptr<CLASS_VARS_DIM>> Dims;
    std::vector<std::unique_ptr<CLASS_VARS_INDEX>> Indexes;

    std::vector<std::function<void()>> Unbind;

    ~STARTUP_TEST_VARS()
    {
        // Newest first, so a global bound twice ends at its first value: bound to A, then B, it
        // goes back to A, then to what it held before A. This body runs before the members are
        // destroyed, so the variables still exist meanwhile.
        for (auto It = Unbind.rbegin(); It != Unbind.rend(); ++It)
            (*It)();
    }

    CLASS_VARS_INDEX const *Index(QList<int> const &Sizes)
    {
        if (Sizes.isEmpty())
            return nullptr;
        QList<CLASS_VARS_DIM const *> DimList;
        for (int Size : Sizes)
        {
            // Each size must be at least 1: a size of 4 passes 0 and 3, while 0 would wrap to
            // 4294967295. Names count on over the whole set: sizes {2, 3} give DIM_0 and DIM_1,
            // and the next call starts at DIM_2.
            Dims.emplace_back(new CLASS_VARS_DIM("DIM_" + QString::number(Dims.size()), 0,
                                                 static_cast<unsigned int>(Size - 1), nullptr, 0));
            DimList << Dims.back().get();
        }
        Indexes.emplace_back(new CLASS_VARS_INDEX("IDX_" + QString::number(Indexes.size()), DimList, 0));
        return Indexes.back().get();
    }
    template <typename VAR> VAR *Add(VAR *Var)
    {
        Owned.emplace_back(Var);
        List << Var;
        return Var;
    }
    template <typename VAR> VAR *Bind(VAR *&Global, VAR *Var)
    {
        VAR *const Before = Global;
        Global = Var;
        // Global is captured by reference, so the caller's pointer must outlive the set.
        Unbind.push_back([&Global, Before] { Global = Before; });
        return Var;
    }
    CLASS_VARS_SIGNED<int> *Signed(QString const &Name, int Min, int Max, QList<int> const &Sizes = {},
                                   unsigned int Flags = 0)
    {
        return Add(new CLASS_VARS_SIGNED<int>(1, 1, "VAR_TYPE_EXTERNAL", "G", "S", Name, Flags, Min, Max, 0, true,
                                              Index(Sizes), nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, "SDWORD"));
    }
    CLASS_VARS_BOOL *Bool(QString const &Name, QList<int> const &Sizes = {}, unsigned int Flags = 0)
    {
        return Add(new CLASS_VARS_BOOL(1, 1, "VAR_TYPE_EXTERNAL", "G", "S", Name, Flags, false, true, Index(Sizes),
                                       nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       "BOOL"));
    }
    CLASS_VARS_STRING *String(QString const &Name)
    {
        return Add(new CLASS_VARS_STRING(1, 1, "VAR_TYPE_EXTERNAL", "G", "S", Name, 0, QString(), true, nullptr,
                                         nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, 255, "STRING"));
    }
    CLASS_VARS_SIGNED<int> *Signed(CLASS_VARS_SIGNED<int> *&Global, QString const &Name, int Min, int Max,
                                   QList<int> const &Sizes = {}, unsigned int Flags = 0)
    {
        // The QString first argument selects the overload without a global, so the variable is
        // already owned when it is bound.
        return Bind(Global, Signed(Name, Min, Max, Sizes, Flags));
    }
    CLASS_VARS_BOOL *Bool(CLASS_VARS_BOOL *&Global, QString const &Name, QList<int> const &Sizes = {},
                          unsigned int Flags = 0)
    {
        return Bind(Global, Bool(Name, Sizes, Flags));
    }
    CLASS_VARS_STRING *String(CLASS_VARS_STRING *&Global, QString const &Name) { return Bind(Global, String(Name)); }
};

#endif
