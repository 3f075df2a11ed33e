/*
 * Sets up a session folder with two file banks and a few persistent variables, so a test can store
 * values, end the run and start another over the same files. A Run builds both banks on the
 * folders named by Paths and registers them with one CLASS_VARS_MEM_FAT. Variables from the Make
 * functions go in through Add, then Start recalls them and turns saving on. From then on a change
 * fires the shared after-change hook, which asks for a save. With a FakeClock, timed saves advance
 * only through Advance and Pass.
 */
#ifndef BANK_FIXTURE_H
#define BANK_FIXTURE_H

// A small session of persistent variables and the two file banks, shared by
// the bank tests, the kill-test child and the benchmark.

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "QT_VARSMEMFAT/FILE/VARSMEMFAT_ClassVarsBankFile.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFatInfoFile.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace BankFixture
{
inline QStringList const MemSources{QStringLiteral("MEM")};
inline QStringList const Src{QStringLiteral("INTERNAL")};

// The after-change hook of persistent variables: a save request.
inline CLASS_VARS::_VARS_INIT_DESC const *SaveDesc()
{
    // Built once, on the first call; being static, it keeps the returned pointer valid for all
    // variables made here.
    static CLASS_VARS::_VARS_INIT_DESC Desc = [] {
        CLASS_VARS::_VARS_INIT_DESC D;
        D.AfterChange = [](CLASS_VARS *Var, QStringList const &, QVariant const &, int) {
            emit Var->SIGNAL_SaveVarRequest(Var);
        };
        return D;
    }();
    return &Desc;
}

// The caller owns the result until Run::Add takes it. Level also decides the bank: 2 is kept by
// the preference bank, 1 by the main one.
inline CLASS_VARS_UNSIGNED<unsigned int> *MakeUnsigned(unsigned int Id, QString const &Name,
                                                       CLASS_VARS_INDEX const *Index, int Level,
                                                       unsigned int Revision = 0, CLASS_VARS_ENUM const *Enum = nullptr,
                                                       unsigned int Max = 4000000000u)
{
    return new CLASS_VARS_UNSIGNED<unsigned int>(
        Id, Id, "VAR_TYPE_EXTERNAL", "G", "S", Name, 0, 0u, Max, 0u, true, Index,
        new CLASS_VARSMEMFAT_INFO_FILE(static_cast<_VAR_MEM_FILE_LEVEL>(Level)), "C", "R", Revision, 0, "", nullptr,
        nullptr, nullptr, nullptr, nullptr, SaveDesc(), Enum, "DWORD");
}

// "def" is the value read back when nothing was recalled, which tells a failed recall from a
// stored text.
inline CLASS_VARS_STRING *MakeString(unsigned int Id, QString const &Name, CLASS_VARS_INDEX const *Index, int Level)
{
    return new CLASS_VARS_STRING(Id, Id, "VAR_TYPE_EXTERNAL", "G", "S", Name, 0, QString("def"), true, Index,
                                 new CLASS_VARSMEMFAT_INFO_FILE(static_cast<_VAR_MEM_FILE_LEVEL>(Level)), "C", "R", 0,
                                 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, SaveDesc(), 64, "STRING");
}

// Paths of a session folder.
struct Paths
{
    QString Root;
    QString Var() const { return Root + "/QV_USER_INTERNAL/SaveVarFileBank"; }
    QString Pref() const { return Root + "/QV_USER_INTERNAL/SavePrefVarFileBank"; }
    // Both banks share this folder, so descriptions written for one serve the other.
    QString Dim() const { return Root + "/QV_USER_INTERNAL/SaveDimensionsFileBank"; }
};

// A clock the banks read in place of the time: it moves only when told.
struct FakeClock
{
    // Atomic because a bank's thread can read it while the test's thread advances it.
    std::atomic<qint64> Ms{1000000};
    void Advance(qint64 By) { Ms.fetch_add(By); }
};

// One run of the program: banks, directory and the variables they keep.
struct Run
{
    std::unique_ptr<CLASS_VARS_BANK_FILE> Pref;
    std::unique_ptr<CLASS_VARS_BANK_FILE> Main;
    std::unique_ptr<CLASS_VARS_MEM_FAT> Fat;
    std::vector<std::unique_ptr<CLASS_VARS>> Vars;

    Run(Paths const &P, CLASS_VARS_BANK_FILE::T_SAVE_TYPE Type, QString const &Version = QString("1.2.3"))
    {
        // The true argument lets a bank create its missing folders.
        Pref.reset(
            new CLASS_VARS_BANK_FILE(MemSources, "FILE_PREF_BANK", P.Pref(), P.Dim(), true, QString(), nullptr, Type));
        Main.reset(new CLASS_VARS_BANK_FILE(MemSources, "FILE_BANK", P.Var(), P.Dim(), true, Version, nullptr, Type));
        Fat.reset(new CLASS_VARS_MEM_FAT);
        Fat->AddBank(Pref.get());
        Fat->AddBank(Main.get());
    }
    ~Run()
    {
        // Saving needs the variables alive, so the banks are flushed and stopped first. Tests that
        // already stopped them come through here a second time.
        Fat->FlushAndStopBanks();
        Fat.reset();
        Vars.clear();
    }
    // Takes ownership: the returned pointer is valid until the Run ends. Only variables added
    // before Start are recalled by it.
    template <typename VAR> VAR *Add(VAR *Var)
    {
        Vars.emplace_back(Var);
        Fat->AddVar(Var);
        return Var;
    }
    // Both banks read Clock; before Start.
    void UseClock(FakeClock &Clock)
    {
        auto const Read = [&Clock] { return Clock.Ms.load(); };
        Pref->SetClock(Read);
        Main->SetClock(Read);
    }
    // One pass of the main bank's timed work, on its thread, returning once
    // it has run; after Start.
    void Pass()
    {
        // The blocking call would deadlock if the bank still lived in the caller's thread. Files
        // may appear slightly after it returns, so tests poll for them.
        CLASS_VARS_BANK_FILE *Bank = Main.get();
        QMetaObject::invokeMethod(
            Bank, [Bank] { Bank->SaveVarBackgroundProcess(); }, Qt::BlockingQueuedConnection);
    }
    void Start(QHash<QString, CLASS_VARS_INDEX const *> const *Indexes = nullptr,
               QHash<QString, CLASS_VARS_ENUM const *> const *Enums = nullptr)
    {
        Fat->LoadBank("FILE_PREF_BANK", Indexes, Enums);
        Fat->RecallBank("FILE_PREF_BANK");
        Fat->LoadBank("FILE_BANK", Indexes, Enums);
        Fat->RecallBank("FILE_BANK");
        // Last, because a save requested before the recall is done is refused.
        Fat->SwitchToSaveMode();
    }
};
} // namespace BankFixture

#endif
