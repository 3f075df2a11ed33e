// Memory and time of creating a value store of 3,102,192 positions and writing
// 1,000 of them, for a few store types; then the time of one indexed read and
// write of a variable (hooks as cheap as the catalogue's), by kind of call.

#include "benchstats.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemBoolArray.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemByteArray.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemUnsigned.h"
#include "catalogue/CATALOGUE_Flags.h"

#include <QBitArray>
#include <QElapsedTimer>
#include <QJsonObject>

#include <cstdio>
#include <memory>

static int const Positions = 3102192;
static int const Writes = 1000;

template <typename STORE, typename MAKE, typename WRITE> static void Run(char const *Name, MAKE Make, WRITE Write)
{
    long const Before = DrxBench::StatusKiB("VmRSS");
    QElapsedTimer Timer;
    Timer.start();
    std::unique_ptr<STORE> Store(Make());
    qint64 const Created = Timer.nsecsElapsed();
    long const AfterCreate = DrxBench::StatusKiB("VmRSS");
    Timer.restart();
    for (int i = 0; i < Writes; ++i)
        Write(*Store, static_cast<int>((static_cast<qint64>(i) * 3101) % Positions));
    qint64 const Written = Timer.nsecsElapsed();
    long const AfterWrite = DrxBench::StatusKiB("VmRSS");
    Timer.restart();
    int const Json = Store->ToJson().size();
    qint64 const JsonTime = Timer.nsecsElapsed();
    std::printf("%-12s valid=%d create %8.3f ms (+%ld KiB)  write %d: %8.3f ms (+%ld KiB)  stored %d  ToJson %6.3f ms "
                "(%d keys)\n",
                Name, Store->IsValid() ? 1 : 0, Created / 1e6, AfterCreate - Before, Writes, Written / 1e6,
                AfterWrite - AfterCreate, Store->GetAllLinearIndexDifferentsFromDefault("").size(), JsonTime / 1e6,
                Json);
}

// Hooks of the catalogue's shape: a test of the source tag and a flag.
static bool TagIs(QStringList const &Sources, char const *Tag)
{
    return !Sources.isEmpty() && Sources.first() == QLatin1String(Tag);
}
static bool AllowSet(CLASS_VARS *, QStringList const &Sources)
{
    return !TagIs(Sources, "EXTERN");
}
static bool AllowGet(CLASS_VARS *, QStringList const &Sources)
{
    return TagIs(Sources, "INTERNAL");
}
static bool Force(CLASS_VARS *Var, QStringList const &)
{
    return (Var->GetFlags() & VAR_FLAG_COMPARE) == 0;
}
static void Done(CLASS_VARS *, QStringList const &Sources, QVariant const &, int)
{
    static int Count = 0;
    Count += TagIs(Sources, "MEM") ? 1 : 0;
}

static int const Calls = 200000;

template <typename CALL> static void Time(char const *Name, CALL Call)
{
    QElapsedTimer Timer;
    Timer.start();
    for (int i = 0; i < Calls; ++i)
        Call(i);
    std::printf("%-34s %7.1f ns per call\n", Name, static_cast<double>(Timer.nsecsElapsed()) / Calls);
}

static void RunReadWrite()
{
    CLASS_VARS_DIM Outputs("OUT", 0, 3, nullptr, 0);
    CLASS_VARS_DIM Layers("LAYER", 0, 15, nullptr, 0);
    CLASS_VARS_INDEX Index("IDX", {&Outputs, &Layers}, 0);
    CLASS_VARS::_VARS_INIT_DESC Hooks;
    Hooks.ForceChange = Force;
    Hooks.BeforeGet = AllowGet;
    Hooks.AfterGet = Done;
    Hooks.BeforeSet = AllowSet;
    Hooks.AfterChange = Done;
    Hooks.AfterNotChange = Done;
    CLASS_VARS_SIGNED<int> Var(1, 1, "T", "G", "S", "V", VAR_FLAG_COMPARE, 0, 1000, 0, true, &Index, nullptr, "", "", 0,
                               0, "", nullptr, nullptr, nullptr, nullptr, nullptr, &Hooks, nullptr, "SDWORD");
    QStringList const Internal{"INTERNAL"};
    QStringList const Extern{"EXTERN"};
    int Sum = 0;
    std::printf("indexed calls on a 4x16 variable, %d each\n", Calls);
    Time("read {o, k} without hooks", [&](int i) { Sum += Var.GetVarSignedValue(Internal, {i & 3, i & 15}); });
    std::vector<int> const At{1, 2};
    Time("read std::vector without hooks", [&](int) { Sum += Var.GetVarSignedValue(Internal, At); });
    Time("read {o, k} with hooks", [&](int i) { Sum += Var.GetVarSigned(Internal, {i & 3, i & 15}); });
    Time("linear read without hooks", [&](int i) { Sum += Var.LinearGetVarSignedValue(Internal, i & 63); });
    Time("write that changes", [&](int i) { Var.SetVarSigned(Internal, i & 1, {i & 3, 0}); });
    Time("write of the same value", [&](int i) { Var.SetVarSigned(Internal, 5, {i & 3, 1}); });
    Time("refused write", [&](int i) { Var.SetVarSigned(Extern, 7, {i & 3, 2}); });
    std::printf("(checksum %d)\n", Sum);
}

int main()
{
    std::printf("positions %d, writes %d\n", Positions, Writes);
    {
        // Warm-up: first use of the containers and of the JSON classes.
        CLASS_VARS_ITEM_UNSIGNED<unsigned int> Warm(0, 10, true, 0u, 4, nullptr, "DWORD");
        Warm.SetCacheValue(1, 2, "");
        Warm.ToJson();
    }
    Run<CLASS_VARS_ITEM_UNSIGNED<unsigned int>>(
        "UNSIGNED",
        [] { return new CLASS_VARS_ITEM_UNSIGNED<unsigned int>(0, 1000, true, 0u, Positions, nullptr, "DWORD"); },
        [](CLASS_VARS_ITEM_UNSIGNED<unsigned int> &S, int I) { S.SetCacheValue(I, 7, ""); });
    Run<CLASS_VARS_ITEM_BYTE_ARRAY>(
        "BYTE_ARRAY",
        [] {
            return new CLASS_VARS_ITEM_BYTE_ARRAY(0, 255, true, static_cast<unsigned char>(0), Positions, 16, nullptr,
                                                  "TAB_BYTE");
        },
        [](CLASS_VARS_ITEM_BYTE_ARRAY &S, int I) { S.SetCacheValue(I, QByteArray(16, '\x05'), ""); });
    Run<CLASS_VARS_ITEM_BOOL_ARRAY>(
        "BOOL_ARRAY", [] { return new CLASS_VARS_ITEM_BOOL_ARRAY(true, false, Positions, 24, nullptr, "TAB_BOOL"); },
        [](CLASS_VARS_ITEM_BOOL_ARRAY &S, int I) { S.SetCacheValue(I, QBitArray(24, true), ""); });
    RunReadWrite();
    return 0;
}
