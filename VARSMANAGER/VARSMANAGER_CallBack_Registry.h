#ifndef VARSMANAGER_CALLBACK_REGISTRY_H
#define VARSMANAGER_CALLBACK_REGISTRY_H

// A keyed list of send callbacks. Register and Unregister replace the list
// (copy on write) under a mutex; a send walks a snapshot, so it may run in
// any thread while the main thread registers or unregisters. The lock is
// never taken twice by one thread: a plain mutex, locked inline when free.

#include <QMutex>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

template <typename... ARGS> class VARSMANAGER_CALLBACK_REGISTRY
{
public:
    typedef std::function<void(ARGS...)> T_CALLBACK;
    typedef std::map<unsigned int, T_CALLBACK> T_MAP;

    unsigned int Register(T_CALLBACK const &Callback)
    {
        std::lock_guard<QBasicMutex> Locker(Mutex);
        unsigned int const Key = Counter;
        std::shared_ptr<T_MAP> Next = Map ? std::make_shared<T_MAP>(*Map) : std::make_shared<T_MAP>();
        (*Next)[Key] = Callback;
        Map = Next;
        Counter = Key + 1u;
        return Key;
    }

    // False when no entry was stored under the key.
    bool Unregister(unsigned int Key)
    {
        std::lock_guard<QBasicMutex> Locker(Mutex);
        if (!Map || Map->find(Key) == Map->end())
            return false;
        std::shared_ptr<T_MAP> Next = std::make_shared<T_MAP>(*Map);
        Next->erase(Key);
        Map = Next;
        return true;
    }

    template <typename... CALL> void Send(CALL &&...Args) const
    {
        std::shared_ptr<T_MAP const> Snapshot;
        {
            std::lock_guard<QBasicMutex> Locker(Mutex);
            Snapshot = Map;
        }
        if (!Snapshot)
            return;
        for (auto const &Entry : *Snapshot)
            Entry.second(Args...);
    }

    bool IsEmpty() const
    {
        std::lock_guard<QBasicMutex> Locker(Mutex);
        return !Map || Map->empty();
    }

private:
    mutable QBasicMutex Mutex;
    std::shared_ptr<T_MAP const> Map;
    unsigned int Counter = 0;
};

#endif
