#include "UTILS_LeaveProcessor.h"

#include <memory>

#if defined(__linux__)
#include <sched.h>
#endif

int UTILS_CurrentProcessor()
{
#if defined(__linux__)
    return sched_getcpu();
#else
    return -1;
#endif
}

void UTILS_LeaveProcessor(int Processor)
{
#if defined(__linux__)
    if (Processor < 0 || Processor >= CPU_SETSIZE || sched_getcpu() != Processor)
        return;
    cpu_set_t Allowed;
    if (sched_getaffinity(0, sizeof Allowed, &Allowed) != 0 || !CPU_ISSET(Processor, &Allowed))
        return;
    cpu_set_t Elsewhere = Allowed;
    CPU_CLR(Processor, &Elsewhere);
    if (CPU_COUNT(&Elsewhere) == 0)
        return;
    // Leaving the set moves the thread at once; the set given back keeps it
    // where it went.
    if (sched_setaffinity(0, sizeof Elsewhere, &Elsewhere) == 0)
        sched_setaffinity(0, sizeof Allowed, &Allowed);
#else
    (void)Processor;
#endif
}

void UTILS_StartThreadAway(QThread *Thread, QThread::Priority Priority)
{
    auto Once = std::make_shared<QMetaObject::Connection>();
    *Once = QObject::connect(Thread, &QThread::started, Thread,
                             UTILS_AwayFromCaller([Once] { QObject::disconnect(*Once); }), Qt::DirectConnection);
    Thread->start(Priority);
}
