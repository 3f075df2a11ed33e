#include "TIMER_Init.h"

#include "TIMER_ClassTimerManager.h"

namespace
{
CLASS_TIMER_MANAGER *TimerManager = nullptr;
}

T_START_FILES_GROUP TIMER_StartFiles()
{
    return {CLASS_TIMER_MANAGER::StartFilesName(), &CLASS_TIMER_MANAGER::MakeStartFiles};
}

void TIMER_Init()
{
    TimerManager = new CLASS_TIMER_MANAGER(nullptr);
}
