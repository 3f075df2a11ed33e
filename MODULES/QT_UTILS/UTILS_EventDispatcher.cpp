/*
 * Runs one thread's event loop over an epoll instance, an eventfd for wake-ups and a list of
 * timers sorted by due time. A pass of processEvents delivers posted events, waits for a socket, a
 * wake-up or the next timer, then activates the ready notifiers and after them the due timers.
 * Registering a notifier only notes its socket in Changed, so TellChanges has to run before Wait.
 * Handlers may register, unregister or run a nested pass, so the shared lists are brought up to
 * date before an event is sent.
 */
#include "UTILS_EventDispatcher.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

// Posted events of every thread not delivered yet (Qt's own count).
uint qGlobalPostedEventsCount();

namespace
{
qint64 const MS = 1000 * 1000;
qint64 const SECOND = 1000 * MS;
// Events taken from the system at one wait.
int const EVENTS_PER_WAIT = 64;

quint32 EventsOf(QSocketNotifier::Type Type)
{
    switch (Type)
    {
    case QSocketNotifier::Read:
        return EPOLLIN;
    case QSocketNotifier::Write:
        return EPOLLOUT;
    case QSocketNotifier::Exception:
        return EPOLLPRI;
    }
    return 0;
}

// What a socket's readiness means for each kind of notifier, as the plain
// dispatcher reads poll()'s answer.
quint32 const READY_FOR[3] = {EPOLLIN | EPOLLHUP | EPOLLERR, EPOLLOUT | EPOLLHUP | EPOLLERR, EPOLLPRI};
} // namespace

// WakeFd joins epoll's list at once and carries its own number as data, which is how Wait tells a
// wake-up from a socket. The loop cannot run without either descriptor, so a failure here ends the
// process.
CLASS_UTILS_EVENT_DISPATCHER::CLASS_UTILS_EVENT_DISPATCHER(QObject *parent, std::function<qint64()> ClockArg)
    : QAbstractEventDispatcher(parent), Clock(std::move(ClockArg))
{
    Epoll = ::epoll_create1(EPOLL_CLOEXEC);
    WakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event Event{};
    Event.events = EPOLLIN;
    Event.data.fd = WakeFd;
    if (Epoll < 0 || WakeFd < 0 || ::epoll_ctl(Epoll, EPOLL_CTL_ADD, WakeFd, &Event) != 0)
        qFatal("CLASS_UTILS_EVENT_DISPATCHER: no epoll instance or wake-up descriptor (%s)", strerror(errno));
}

CLASS_UTILS_EVENT_DISPATCHER::~CLASS_UTILS_EVENT_DISPATCHER()
{
    qDeleteAll(Timers);
    ::close(WakeFd);
    ::close(Epoll);
}

// Due times are compared with this value, so a given Clock must count in nanoseconds too.
// CLOCK_MONOTONIC does not jump when the wall clock is set.
qint64 CLASS_UTILS_EVENT_DISPATCHER::Now() const
{
    if (Clock)
        return Clock();
    timespec Time;
    ::clock_gettime(CLOCK_MONOTONIC, &Time);
    return qint64(Time.tv_sec) * SECOND + Time.tv_nsec;
}

// ----------------------------------------------------------------- sockets

void CLASS_UTILS_EVENT_DISPATCHER::registerSocketNotifier(QSocketNotifier *notifier)
{
    int const Fd = int(notifier->socket());
    int const Kind = int(notifier->type());
    // An unknown socket gets an empty entry here. Epoll is not told yet: a read and a write
    // notifier registered before the next wait become one EPOLL_CTL_ADD.
    T_WATCH &Watch = Watches[Fd];
    if (Watch.Notifiers[Kind] != nullptr && Watch.Notifiers[Kind] != notifier)
        qWarning("CLASS_UTILS_EVENT_DISPATCHER: a second notifier for socket %d and type %d", Fd, Kind);
    Watch.Notifiers[Kind] = notifier;
    // Told about already without a notifier: the system's entry is of a
    // socket closed since, whose number was taken again.
    if ((Watch.Told & EventsOf(notifier->type())) != 0)
        Watch.Stale = true;
    Changed.insert(Fd);
}

void CLASS_UTILS_EVENT_DISPATCHER::unregisterSocketNotifier(QSocketNotifier *notifier)
{
    int const Fd = int(notifier->socket());
    int const Kind = int(notifier->type());
    // This comes before the early return below: a notifier left in Pending could be destroyed and
    // still be sent an event by ActivateNotifiers.
    Pending.removeAll(notifier);
    auto It = Watches.find(Fd);
    // A notifier that was replaced by a second one of the same socket and type must not take its
    // successor's place away.
    if (It == Watches.end() || It->Notifiers[Kind] != notifier)
        return;
    It->Notifiers[Kind] = nullptr;
    // What is no longer watched leaves the system's list now, while the
    // socket is still open (it is closed right after, often); what is
    // watched anew is told at the next wait.
    quint32 Wanted = 0;
    for (int Other = 0; Other < 3; ++Other)
        if (It->Notifiers[Other] != nullptr)
            Wanted |= EventsOf(QSocketNotifier::Type(Other));
    quint32 const Told = It->Told;
    if ((Told & ~Wanted) != 0)
    {
        // With read and write told and the write notifier gone, Kept is EPOLLIN and the entry is
        // modified; with nothing kept it is deleted.
        quint32 const Kept = Told & Wanted;
        epoll_event Event{};
        Event.events = Kept;
        Event.data.fd = Fd;
        ++WatchChanges;
        if (::epoll_ctl(Epoll, Kept != 0 ? EPOLL_CTL_MOD : EPOLL_CTL_DEL, Fd, &Event) != 0)
            It->Told = 0;
        else
            It->Told = Kept;
        if (Wanted != Kept)
            Changed.insert(Fd);
    }
    // A watch switched on and off between two waits has Told still 0, so it ends here without a
    // system call.
    if (Wanted == 0 && It->Told == 0)
    {
        Changed.remove(Fd);
        Watches.erase(It);
    }
}

void CLASS_UTILS_EVENT_DISPATCHER::TellChanges()
{
    for (int const Fd : qAsConst(Changed))
    {
        auto It = Watches.find(Fd);
        if (It == Watches.end())
            continue;
        quint32 Wanted = 0;
        for (int Kind = 0; Kind < 3; ++Kind)
            if (It->Notifiers[Kind] != nullptr)
                Wanted |= EventsOf(QSocketNotifier::Type(Kind));
        bool const Stale = It->Stale;
        quint32 const Told = It->Told;
        It->Stale = false;
        // Equal masks need no call, except for a stale entry: there the mask matches, but the
        // entry belongs to the earlier socket of that number.
        if (Wanted == Told && !Stale)
            continue;
        epoll_event Event{};
        Event.events = Wanted;
        Event.data.fd = Fd;
        // The result is ignored because the old entry may be gone already; the EPOLL_CTL_ADD below
        // then makes the new one.
        if (Stale)
        {
            ++WatchChanges;
            ::epoll_ctl(Epoll, EPOLL_CTL_DEL, Fd, &Event);
        }
        int Result = 0;
        ++WatchChanges;
        if (Wanted == 0)
            Result = ::epoll_ctl(Epoll, EPOLL_CTL_DEL, Fd, &Event);
        else if (Told == 0 || Stale)
        {
            Result = ::epoll_ctl(Epoll, EPOLL_CTL_ADD, Fd, &Event);
            // Told can be 0 while epoll still holds an entry for this descriptor; that entry is
            // changed instead.
            if (Result != 0 && errno == EEXIST)
                Result = ::epoll_ctl(Epoll, EPOLL_CTL_MOD, Fd, &Event);
        }
        else
        {
            Result = ::epoll_ctl(Epoll, EPOLL_CTL_MOD, Fd, &Event);
            // The kernel drops an entry by itself once the open file behind it is closed, so a
            // number in use again may have none to modify.
            if (Result != 0 && errno == ENOENT)
                Result = ::epoll_ctl(Epoll, EPOLL_CTL_ADD, Fd, &Event);
        }
        if (Result != 0 && Wanted != 0)
            qWarning("CLASS_UTILS_EVENT_DISPATCHER: socket %d cannot be watched (%s)", Fd, strerror(errno));
        // After a failure 0 is kept, so the next change to this socket starts from EPOLL_CTL_ADD
        // again.
        It->Told = Result == 0 ? Wanted : 0;
    }
    Changed.clear();
}

// Only fills Pending and sends no event; ActivateNotifiers does that. The watches are
// level-triggered, so a socket that stays ready, or did not fit in Events, is reported by a later
// wait.
int CLASS_UTILS_EVENT_DISPATCHER::Wait(qint64 TimeoutNs)
{
    epoll_event Events[EVENTS_PER_WAIT];
    int Count = -1;
    if (PreciseWaits)
    {
        timespec Limit{time_t(TimeoutNs / SECOND), long(TimeoutNs % SECOND)};
        Count = ::epoll_pwait2(Epoll, Events, EVENTS_PER_WAIT, TimeoutNs < 0 ? nullptr : &Limit, nullptr);
        // A kernel without epoll_pwait2 is asked once: the flag stays false from then on, and this
        // same call goes on to epoll_wait below.
        if (Count < 0 && errno == ENOSYS)
            PreciseWaits = false;
    }
    if (!PreciseWaits)
    {
        // Milliseconds rounded up: a timer is never woken for before it is due.
        qint64 const Ms = TimeoutNs < 0 ? -1 : qMin<qint64>(INT_MAX, (TimeoutNs + MS - 1) / MS);
        Count = ::epoll_wait(Epoll, Events, EVENTS_PER_WAIT, int(Ms));
    }
    int Handled = 0;
    for (int Position = 0; Position < Count; ++Position)
    {
        int const Fd = Events[Position].data.fd;
        quint32 const Ready = Events[Position].events;
        if (Fd == WakeFd)
        {
            ClearWakeUp();
            ++Handled;
            continue;
        }
        auto It = Watches.constFind(Fd);
        if (It == Watches.constEnd())
            continue;
        for (int Kind = 0; Kind < 3; ++Kind)
        {
            QSocketNotifier *Notifier = It->Notifiers[Kind];
            // A hang-up or error makes both the read and the write notifier ready. One still
            // queued from an outer pass is not added twice.
            if (Notifier != nullptr && (Ready & READY_FOR[Kind]) != 0 && !Pending.contains(Notifier))
                Pending.append(Notifier);
        }
    }
    return Handled;
}

// Takes each notifier off the list before its handler runs, so a nested pass goes on with the rest
// and unregisterSocketNotifier can remove those still waiting.
int CLASS_UTILS_EVENT_DISPATCHER::ActivateNotifiers()
{
    int Activated = 0;
    while (!Pending.isEmpty())
    {
        QSocketNotifier *Notifier = Pending.takeFirst();
        QEvent Event(QEvent::SockAct);
        QCoreApplication::sendEvent(Notifier, &Event);
        ++Activated;
    }
    return Activated;
}

// ------------------------------------------------------------------ timers

void CLASS_UTILS_EVENT_DISPATCHER::Insert(T_TIMER *Timer)
{
    // upper_bound places the timer after those with the same due time. ActivateTimers relies on
    // this: a zero-interval timer put back goes behind the others due at that moment.
    auto const After = std::upper_bound(Timers.begin(), Timers.end(), Timer,
                                        [](T_TIMER const *A, T_TIMER const *B) { return A->Due < B->Due; });
    Timers.insert(After, Timer);
}

void CLASS_UTILS_EVENT_DISPATCHER::registerTimer(int timerId, int interval, Qt::TimerType timerType, QObject *object)
{
    // Qt's choice of kind by interval.
    if (timerType == Qt::CoarseTimer)
    {
        // 20000 ms and more become very coarse, 20 ms and less precise. Those between stay coarse
        // but are scheduled to the nanosecond like precise ones.
        if (interval >= 20000)
            timerType = Qt::VeryCoarseTimer;
        else if (interval <= 20)
            timerType = Qt::PreciseTimer;
    }
    auto *Timer = new T_TIMER{timerId, interval, timerType, object, 0, nullptr};
    qint64 const Current = Now();
    if (timerType == Qt::VeryCoarseTimer)
    {
        // Whole seconds: the interval rounded to the nearest second, due at
        // a whole second (the next one once past the half).
        Timer->Interval = ((interval / 500) + 1) >> 1;
        // For 20600 ms asked at 10.7 s, Interval is 21 s and Due is 31 s, then 32 s because 10.7
        // is past the half second.
        Timer->Due = (Current / SECOND + Timer->Interval) * SECOND;
        if (Current % SECOND > SECOND / 2)
            Timer->Due += SECOND;
    }
    else
        Timer->Due = Current + qint64(interval) * MS;
    Insert(Timer);
}

bool CLASS_UTILS_EVENT_DISPATCHER::unregisterTimer(int timerId)
{
    for (auto It = Timers.begin(); It != Timers.end(); ++It)
    {
        T_TIMER *Timer = *It;
        if (Timer->Id != timerId)
            continue;
        // The timer's own handler is running: clearing ActivateTimers' local pointer tells it not
        // to touch the timer after the event.
        if (Timer->FiringRef != nullptr)
            *Timer->FiringRef = nullptr;
        Timers.erase(It);
        delete Timer;
        return true;
    }
    return false;
}

bool CLASS_UTILS_EVENT_DISPATCHER::unregisterTimers(QObject *object)
{
    bool Found = false;
    for (auto It = Timers.begin(); It != Timers.end();)
    {
        T_TIMER *Timer = *It;
        if (Timer->Object != object)
        {
            ++It;
            continue;
        }
        if (Timer->FiringRef != nullptr)
            *Timer->FiringRef = nullptr;
        // erase returns the next position, so the loop goes on without skipping a timer when one
        // object owns several in a row.
        It = Timers.erase(It);
        delete Timer;
        Found = true;
    }
    return Found;
}

QList<QAbstractEventDispatcher::TimerInfo> CLASS_UTILS_EVENT_DISPATCHER::registeredTimers(QObject *object) const
{
    // Very coarse timers store seconds and are given back in milliseconds, so one registered with
    // 20400 ms is listed with 20000.
    QList<TimerInfo> List;
    for (T_TIMER const *Timer : Timers)
        if (Timer->Object == object)
            List << TimerInfo(Timer->Id, Timer->Type == Qt::VeryCoarseTimer ? Timer->Interval * 1000 : Timer->Interval,
                              Timer->Type);
    return List;
}

// Rounded up to whole milliseconds: 1.2 ms left gives 2, an overdue timer 0, an unknown id -1.
int CLASS_UTILS_EVENT_DISPATCHER::remainingTime(int timerId)
{
    qint64 const Current = Now();
    for (T_TIMER const *Timer : Timers)
        if (Timer->Id == timerId)
            return int(qMax<qint64>(0, (Timer->Due - Current + MS - 1) / MS));
    return -1;
}

qint64 CLASS_UTILS_EVENT_DISPATCHER::TimeToNextTimer() const
{
    // The list is sorted, so the first timer not being fired is the earliest. One whose handler is
    // running is passed over, or a nested loop would wake for a timer it may not fire.
    for (T_TIMER const *Timer : Timers)
        if (Timer->FiringRef == nullptr)
            return qMax<qint64>(0, Timer->Due - Now());
    return -1;
}

int CLASS_UTILS_EVENT_DISPATCHER::ActivateTimers()
{
    if (Timers.empty())
        return 0;
    qint64 const Current = Now();
    // Only the timers due now: those that fall due while these fire wait
    // for the next pass.
    size_t Due = 0;
    while (Due < Timers.size() && Timers[Due]->Due <= Current)
        ++Due;
    int Activated = 0;
    T_TIMER const *First = nullptr;
    while (Due-- > 0 && !Timers.empty())
    {
        T_TIMER *Timer = Timers.front();
        // Handlers may have removed timers counted in Due, so the front one can be a timer that is
        // not due yet.
        if (Current < Timer->Due)
            break;
        // A timer comes round again within this pass (a zero interval):
        // once is enough.
        if (First == nullptr)
            First = Timer;
        else if (First == Timer)
            break;
        else if (Timer->Interval <= First->Interval)
            First = Timer;
        // The timer is put back with its next due time before its handler runs, so a nested loop
        // or an unregisterTimer call finds the list complete.
        Timers.erase(Timers.begin());
        if (Timer->Type == Qt::VeryCoarseTimer)
        {
            Timer->Due += qint64(Timer->Interval) * SECOND;
            if (Timer->Due <= Current)
                Timer->Due = (Current / SECOND + Timer->Interval) * SECOND;
        }
        else
        {
            // Counting from the last due time avoids drift: a 100 ms timer due at 1000 and served
            // at 1030 is next due at 1100. Served at 1250, it would be due at 1100, already past,
            // and gets 1350.
            Timer->Due += qint64(Timer->Interval) * MS;
            if (Timer->Due < Current)
                Timer->Due = Current + qint64(Timer->Interval) * MS;
        }
        Insert(Timer);
        // Zero-interval timers are not counted, so a pass that fired nothing else can still return
        // false from processEvents.
        if (Timer->Interval > 0)
            ++Activated;
        if (Timer->FiringRef != nullptr)
            continue;
        // Not fired again by a loop its own handler runs.
        T_TIMER *Firing = Timer;
        // The timer holds the address of this frame's pointer until the handler returns;
        // unregistering it meanwhile sets Firing to null.
        Timer->FiringRef = &Firing;
        QTimerEvent Event(Timer->Id);
        QCoreApplication::sendEvent(Timer->Object, &Event);
        if (Firing != nullptr)
            Firing->FiringRef = nullptr;
    }
    return Activated;
}

// ------------------------------------------------------------- the passes

void CLASS_UTILS_EVENT_DISPATCHER::ClearWakeUp()
{
    // The descriptor is emptied before the flag is cleared. The other way round, a wake-up written
    // in between would be read away with the flag left set, and later wakeUp calls would write
    // nothing.
    eventfd_t Count;
    ::eventfd_read(WakeFd, &Count);
    WakeUpSent.store(false, std::memory_order_release);
}

void CLASS_UTILS_EVENT_DISPATCHER::wakeUp()
{
    // Only the caller that turns the flag from false to true writes; further calls before
    // ClearWakeUp cost no system call.
    if (!WakeUpSent.exchange(true, std::memory_order_acq_rel))
        ::eventfd_write(WakeFd, 1);
}

void CLASS_UTILS_EVENT_DISPATCHER::interrupt()
{
    // The flag stops a pass that has not begun to wait, the wake-up ends a wait already begun.
    Interrupted.store(true);
    wakeUp();
}

void CLASS_UTILS_EVENT_DISPATCHER::flush() {}

bool CLASS_UTILS_EVENT_DISPATCHER::hasPendingEvents()
{
    return qGlobalPostedEventsCount() > 0;
}

void CLASS_UTILS_EVENT_DISPATCHER::SocketsFirst(std::function<void()> Ended, int MaxPasses)
{
    // A non-empty SocketsFirstEnded is what switches this mode on, so an empty Ended is replaced
    // by a function that does nothing.
    SocketsFirstEnded = Ended ? std::move(Ended) : [] {};
    SocketsFirstPasses = qMax(1, MaxPasses);
}

int CLASS_UTILS_EVENT_DISPATCHER::HandleSocketsFirst()
{
    // The count drops before the test: with MaxPasses 3, two passes at most serve sockets first
    // and the third calls Ended.
    if (--SocketsFirstPasses <= 0 || qGlobalPostedEventsCount() == 0)
    {
        std::function<void()> const Ended = std::move(SocketsFirstEnded);
        // Cleared before the call, so a nested pass started by Ended does not come here again and
        // Ended may call SocketsFirst anew.
        SocketsFirstEnded = nullptr;
        Ended();
        return 0;
    }
    // A handler that watches a new socket (a connection taken) gets its
    // readiness in the next round; a few rounds bound the pass.
    int Handled = 0;
    for (int Round = 0; Round < 4; ++Round)
    {
        // Repeated in each round, since sockets registered by the handlers of the round before are
        // not in epoll's list yet.
        TellChanges();
        Handled += Wait(0);
        int const Activated = ActivateNotifiers();
        if (Activated == 0)
            break;
        Handled += Activated;
    }
    return Handled;
}

bool CLASS_UTILS_EVENT_DISPATCHER::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    // Reset at the start, so an interrupt counts only for the pass it arrives in.
    Interrupted.store(false);
    emit awake();
    int Handled = 0;
    if (SocketsFirstEnded && !flags.testFlag(QEventLoop::ExcludeSocketNotifiers))
        Handled += HandleSocketsFirst();
    QCoreApplication::sendPostedEvents();
    bool const WithTimers = !flags.testFlag(QEventLoop::X11ExcludeTimers);
    bool const WithSockets = !flags.testFlag(QEventLoop::ExcludeSocketNotifiers);
    // An event posted meanwhile has woken the dispatcher: waiting returns at once.
    bool const CanWait = flags.testFlag(QEventLoop::WaitForMoreEvents) && !Interrupted.load();
    if (CanWait)
        emit aboutToBlock();
    // Tested again because a slot of aboutToBlock may have called interrupt.
    if (Interrupted.load())
        return Handled > 0;
    // 0 polls without blocking, -1 waits without limit: when timers are excluded or none may fire,
    // only a socket or a wake-up ends the wait.
    qint64 const Timeout = !CanWait ? 0 : WithTimers ? TimeToNextTimer() : -1;
    if (WithSockets)
    {
        TellChanges();
        Handled += Wait(Timeout);
        Handled += ActivateNotifiers();
    }
    else
    {
        // The sockets left to a later pass: only a wake-up ends the wait.
        pollfd Wake{WakeFd, POLLIN, 0};
        int const Ms = Timeout < 0 ? -1 : int(qMin<qint64>(INT_MAX, (Timeout + MS - 1) / MS));
        if (::poll(&Wake, 1, Ms) > 0)
        {
            ClearWakeUp();
            ++Handled;
        }
    }
    if (WithTimers)
        Handled += ActivateTimers();
    return Handled > 0;
}
