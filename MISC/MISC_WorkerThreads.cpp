#include "MISC_WorkerThreads.h"

T_MISC_WORKER_THREADS &MISC_WorkerThreads()
{
    static T_MISC_WORKER_THREADS Threads;
    return Threads;
}
