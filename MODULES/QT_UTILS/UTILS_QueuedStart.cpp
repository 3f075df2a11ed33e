#include "UTILS_QueuedStart.h"

#include "UTILS_KeptWork.h"

namespace
{
CLASS_UTILS_KEPT_WORK &Kept()
{
    static CLASS_UTILS_KEPT_WORK Instance;
    return Instance;
}
}

void UTILS_BeginQueuedStart()
{
    Kept().Begin();
}

bool UTILS_QueuedStartPending()
{
    return Kept().IsOn();
}

void UTILS_AfterQueuedStart(std::function<void()> Work)
{
    Kept().KeepOrRun(std::move(Work));
}

void UTILS_EndQueuedStart()
{
    Kept().End();
    UTILS_RunKept(Kept().Take());
}
