#ifndef VARSMANAGER_CLASSVARSLOCK_H
#define VARSMANAGER_CLASSVARSLOCK_H

// The recursive lock of one variable: a thread that holds it may take it
// again (a hook or callback reading or writing the same variable). Taking it
// free or again costs a few instructions and allocates nothing, where
// QRecursiveMutex calls into Qt and allocates at construction.
//
// Owner is written only by the thread holding Mutex (itself on entry, null on
// the last exit), so a thread reads its own tag there exactly while it holds
// the lock; any other value sends it to Mutex. Depth is touched by the owner only.

#include <QMutex>

#include <atomic>

class CLASS_VARS_LOCK
{
public:
    CLASS_VARS_LOCK() = default;
    CLASS_VARS_LOCK(CLASS_VARS_LOCK const &) = delete;
    CLASS_VARS_LOCK &operator=(CLASS_VARS_LOCK const &) = delete;

    void lock()
    {
        void const *const Me = ThreadTag();
        if (Owner.load(std::memory_order_relaxed) == Me)
        {
            ++Depth;
            return;
        }
        Mutex.lock();
        Owner.store(Me, std::memory_order_relaxed);
        Depth = 1;
    }

    // The lock when free or held by this thread already; false else.
    bool try_lock()
    {
        void const *const Me = ThreadTag();
        if (Owner.load(std::memory_order_relaxed) == Me)
        {
            ++Depth;
            return true;
        }
        if (!Mutex.tryLock())
            return false;
        Owner.store(Me, std::memory_order_relaxed);
        Depth = 1;
        return true;
    }

    void unlock()
    {
        if (--Depth != 0)
            return;
        Owner.store(nullptr, std::memory_order_relaxed);
        Mutex.unlock();
    }

private:
    // An address unique to the calling thread while it runs.
    static void const *ThreadTag()
    {
        static thread_local char Tag;
        return &Tag;
    }

    QBasicMutex Mutex;
    std::atomic<void const *> Owner{nullptr};
    unsigned int Depth = 0;
};

// Holds a variable's lock for a scope.
class CLASS_VARS_LOCKER
{
public:
    explicit CLASS_VARS_LOCKER(CLASS_VARS_LOCK *Lock) : Held(Lock) { Held->lock(); }
    ~CLASS_VARS_LOCKER() { Held->unlock(); }
    CLASS_VARS_LOCKER(CLASS_VARS_LOCKER const &) = delete;
    CLASS_VARS_LOCKER &operator=(CLASS_VARS_LOCKER const &) = delete;

private:
    CLASS_VARS_LOCK *Held;
};

#endif
