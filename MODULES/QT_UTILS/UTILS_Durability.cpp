#include "UTILS_Durability.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
long const FuseMagic = 0x65735546;
}

bool UTILS_SyncsEachFile(int Fd)
{
    struct statfs Status;
    return ::fstatfs(Fd, &Status) != 0 || long(Status.f_type) == FuseMagic;
}

int UTILS_SyncFileSystem(int Fd)
{
    return ::syncfs(Fd) == 0 ? 0 : errno;
}

int UTILS_SyncWhole(int Fd)
{
    if (!UTILS_SyncsEachFile(Fd))
        return UTILS_SyncFileSystem(Fd);
    return ::fsync(Fd) == 0 || errno == EINVAL ? 0 : errno;
}

int UTILS_ForEachAtOnce(int Count, int Width, std::function<int(int)> const &Step)
{
    std::atomic<int> Next{0};
    std::atomic<int> First{0};
    auto const Run = [&]() {
        for (int At = Next++; At < Count; At = Next++)
            if (int const Error = Step(At); Error != 0)
            {
                int Expected = 0;
                First.compare_exchange_strong(Expected, Error);
            }
    };
    std::vector<std::thread> Helpers;
    for (int I = 1; I < std::min(Width, Count); ++I)
        Helpers.emplace_back(Run);
    Run();
    for (std::thread &Helper : Helpers)
        Helper.join();
    return First.load();
}
