#ifndef UTILS_LEAVEPROCESSOR_H
#define UTILS_LEAVEPROCESSOR_H

// A thread just started often first runs on its creator's processor and
// takes it from the creator, even with other processors idle: each helper the
// main thread started while the device builds held the main thread off its
// processor for about as long as the helper ran there, milliseconds. The
// creator notes its processor (UTILS_CurrentProcessor) before it starts the
// thread, and the thread's first call, UTILS_LeaveProcessor, moves it to
// another processor it may run on when it is on that one. The scheduler may
// later bring it back, as it sees fit. Linux; elsewhere, or with a single
// processor allowed, nothing changes.

#include <QThread>

#include <utility>

// The calling thread's processor; -1 when unknown.
int UTILS_CurrentProcessor();
// When the calling thread runs on Processor, it moves to another one it may
// run on; its allowed processors are unchanged afterwards.
void UTILS_LeaveProcessor(int Processor);
// Work for a thread about to start (std::thread, std::async): its first step
// leaves the processor of the thread that wraps it, then Work runs.
template <typename WORK> auto UTILS_AwayFromCaller(WORK Work)
{
    return [Creator = UTILS_CurrentProcessor(), Work = std::move(Work)]() mutable {
        UTILS_LeaveProcessor(Creator);
        return Work();
    };
}
// Starts Thread, whose first step then leaves the calling thread's processor.
void UTILS_StartThreadAway(QThread *Thread, QThread::Priority Priority = QThread::InheritPriority);

#endif
