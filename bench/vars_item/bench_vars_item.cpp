// Memory and time of creating a value store of 3,102,192 positions and writing
// 1,000 of them, for a few store types.

#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemBoolArray.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemByteArray.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemUnsigned.h"

#include <QBitArray>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>

#include <cstdio>
#include <memory>

static long RssKiB()
{
    QFile Status("/proc/self/status");
    if (!Status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray const &Line : Status.readAll().split('\n'))
        if (Line.startsWith("VmRSS:"))
            return Line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

static int const Positions = 3102192;
static int const Writes = 1000;

template <typename STORE, typename MAKE, typename WRITE> static void Run(char const *Name, MAKE Make, WRITE Write)
{
    long const Before = RssKiB();
    QElapsedTimer Timer;
    Timer.start();
    std::unique_ptr<STORE> Store(Make());
    qint64 const Created = Timer.nsecsElapsed();
    long const AfterCreate = RssKiB();
    Timer.restart();
    for (int i = 0; i < Writes; ++i)
        Write(*Store, static_cast<int>((static_cast<qint64>(i) * 3101) % Positions));
    qint64 const Written = Timer.nsecsElapsed();
    long const AfterWrite = RssKiB();
    Timer.restart();
    int const Json = Store->ToJson().size();
    qint64 const JsonTime = Timer.nsecsElapsed();
    std::printf("%-12s valid=%d create %8.3f ms (+%ld KiB)  write %d: %8.3f ms (+%ld KiB)  stored %d  ToJson %6.3f ms "
                "(%d keys)\n",
                Name, Store->IsValid() ? 1 : 0, Created / 1e6, AfterCreate - Before, Writes, Written / 1e6,
                AfterWrite - AfterCreate, Store->GetAllLinearIndexDifferentsFromDefault("").size(), JsonTime / 1e6,
                Json);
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
    return 0;
}
