#ifndef MISC_WORKERTHREADS_H
#define MISC_WORKERTHREADS_H

class QThread;

// The worker threads that the shutdown (the two blocking threads) and the
// factory reset (those and the trace thread) stop before their disk work;
// the application sets them once it has made its threads.
struct T_MISC_WORKER_THREADS
{
    QThread *BlockingRead = nullptr;
    QThread *BlockingWrite = nullptr;
    QThread *Traces = nullptr;
};
T_MISC_WORKER_THREADS &MISC_WorkerThreads();

#endif
