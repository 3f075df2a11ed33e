/*
 * Keeps the timer manager in a file-local pointer; nothing here deletes it.
 */
#include "TIMER_Init.h"

#include "TIMER_ClassTimerManager.h"

namespace
{
CLASS_TIMER_MANAGER *TimerManager = nullptr;
}

void TIMER_Init()
{
    TimerManager = new CLASS_TIMER_MANAGER(nullptr);
}
