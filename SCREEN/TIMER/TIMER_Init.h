#ifndef TIMER_INIT_H
#define TIMER_INIT_H

#include "QT_UTILS/UTILS_StartFiles.h"

// Creates the timer manager in the main thread; it lives to the end of the process.
void TIMER_Init();
// The file work of the manager's constructor, to run ahead (UTILS_StartFilesAhead).
T_START_FILES_GROUP TIMER_StartFiles();

#endif
