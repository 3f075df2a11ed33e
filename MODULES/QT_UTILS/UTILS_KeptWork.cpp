#include "UTILS_KeptWork.h"

void CLASS_UTILS_KEPT_WORK::Begin()
{
    std::lock_guard<std::mutex> Locker(Lock);
    On.store(true, std::memory_order_release);
}

bool CLASS_UTILS_KEPT_WORK::IsOn() const
{
    return On.load(std::memory_order_acquire);
}

void CLASS_UTILS_KEPT_WORK::KeepOrRun(std::function<void()> Item)
{
    {
        std::lock_guard<std::mutex> Locker(Lock);
        if (On.load(std::memory_order_relaxed))
        {
            Work.push_back(std::move(Item));
            return;
        }
    }
    Item();
}

void CLASS_UTILS_KEPT_WORK::End()
{
    std::lock_guard<std::mutex> Locker(Lock);
    On.store(false, std::memory_order_release);
}

std::vector<std::function<void()>> CLASS_UTILS_KEPT_WORK::Take()
{
    std::vector<std::function<void()>> Taken;
    std::lock_guard<std::mutex> Locker(Lock);
    Taken.swap(Work);
    return Taken;
}

void UTILS_RunKept(std::vector<std::function<void()>> const &Work)
{
    for (std::function<void()> const &Item : Work)
        Item();
}
