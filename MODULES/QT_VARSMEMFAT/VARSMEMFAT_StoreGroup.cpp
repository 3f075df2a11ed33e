#include "VARSMEMFAT_StoreGroup.h"

#include <atomic>

namespace
{
std::atomic<int> Open{0};
std::atomic<quint32> Last{0};
thread_local int Depth = 0;
thread_local quint32 Current = 0;
}

void VARSMEMFAT_BeginStoreGroup()
{
    if (Depth++ == 0)
    {
        quint32 Id = ++Last;
        if (Id == 0)
            Id = ++Last;
        Current = Id;
        ++Open;
    }
}

void VARSMEMFAT_EndStoreGroup()
{
    if (Depth <= 0)
        return;
    if (--Depth == 0)
    {
        Current = 0;
        --Open;
    }
}

VARSMEMFAT_STORE_GROUP::VARSMEMFAT_STORE_GROUP()
{
    VARSMEMFAT_BeginStoreGroup();
}

VARSMEMFAT_STORE_GROUP::~VARSMEMFAT_STORE_GROUP()
{
    VARSMEMFAT_EndStoreGroup();
}

quint32 VARSMEMFAT_CurrentStoreGroup()
{
    return Current;
}

int VARSMEMFAT_OpenStoreGroups()
{
    return Open.load();
}
