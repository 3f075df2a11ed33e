#ifndef UTILS_EVENTDISPATCHER_H
#define UTILS_EVENTDISPATCHER_H

// An event dispatcher for one thread over epoll: each pass waits in one
// system call whatever the number of sockets watched (the plain dispatcher
// hands the system every watched socket at each pass), and a socket watch
// switched on and off again before the next wait costs no call at all.
// Timers and posted events behave as with the plain dispatcher: timers fire
// in the order they fall due, a repeating one at its interval from its last
// due time (from now once it is late by more than one interval), a timer is
// not fired again while its own handler runs, and a zero-interval timer fires
// once a pass. Very coarse timers keep to whole seconds, as Qt's do.
//
// For the main thread, set it before the application object:
// QCoreApplication::setEventDispatcher(new CLASS_UTILS_EVENT_DISPATCHER).

#include <QAbstractEventDispatcher>
#include <QHash>
#include <QList>
#include <QSet>

#include <atomic>
#include <functional>
#include <vector>

class QSocketNotifier;

class CLASS_UTILS_EVENT_DISPATCHER : public QAbstractEventDispatcher
{
    Q_OBJECT
public:
    // Clock: nanoseconds of a monotonic clock; the system's unless given.
    explicit CLASS_UTILS_EVENT_DISPATCHER(QObject *parent = nullptr, std::function<qint64()> Clock = {});
    ~CLASS_UTILS_EVENT_DISPATCHER() override;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    bool hasPendingEvents() override;

    void registerSocketNotifier(QSocketNotifier *notifier) override;
    void unregisterSocketNotifier(QSocketNotifier *notifier) override;

    void registerTimer(int timerId, int interval, Qt::TimerType timerType, QObject *object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject *object) override;
    QList<TimerInfo> registeredTimers(QObject *object) const override;
    int remainingTime(int timerId) override;

    void wakeUp() override;
    void interrupt() override;
    void flush() override;

    // Until a pass finds no posted event (MaxPasses at most), each pass first
    // handles the sockets that are ready, with those their handlers watch
    // meanwhile (a connection taken, then its first bytes), and only then the
    // posted events; Ended runs at the start of that pass. Main: the work the
    // start-up queued runs after the first requests are answered.
    void SocketsFirst(std::function<void()> Ended, int MaxPasses = 64);

    // System calls made to change what the system watches, since the start.
    quint64 GetWatchChanges() const { return WatchChanges; }

private:
    // The notifiers of one socket, and what the system was last told to watch.
    struct T_WATCH
    {
        QSocketNotifier *Notifiers[3] = {nullptr, nullptr, nullptr};
        quint32 Told = 0;
        // The system's entry may be of a socket closed since whose number was
        // taken again: it is made anew.
        bool Stale = false;
    };
    struct T_TIMER
    {
        int Id;
        int Interval;
        Qt::TimerType Type;
        QObject *Object;
        qint64 Due;
        // While the timer's event is handled: the handler's pointer to the
        // timer, cleared if the timer goes meanwhile.
        T_TIMER **FiringRef;
    };

    qint64 Now() const;
    // Brings the system's watch list up to date with the notifiers.
    void TellChanges();
    // Waits up to TimeoutNs (negative: no limit) and marks the notifiers of
    // the sockets ready; the number of wake-ups seen.
    int Wait(qint64 TimeoutNs);
    // Nanoseconds to the next timer that may fire, -1 with none.
    qint64 TimeToNextTimer() const;
    void Insert(T_TIMER *Timer);
    int ActivateNotifiers();
    int ActivateTimers();
    void ClearWakeUp();

    std::function<qint64()> Clock;
    int Epoll = -1;
    int WakeFd = -1;
    std::atomic<bool> WakeUpSent{false};
    std::atomic<bool> Interrupted{false};
    QHash<int, T_WATCH> Watches;
    QSet<int> Changed;
    // Notifiers whose socket is ready, in the order they are activated.
    QList<QSocketNotifier *> Pending;
    // Timers by due time; equal ones in the order they were inserted.
    std::vector<T_TIMER *> Timers;
    // The sockets' passes before the posted events: a bound on each.
    int HandleSocketsFirst();
    std::function<void()> SocketsFirstEnded;
    int SocketsFirstPasses = 0;
    quint64 WatchChanges = 0;
    bool PreciseWaits = true;
};

#endif
