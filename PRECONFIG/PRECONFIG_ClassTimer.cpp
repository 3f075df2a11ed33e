/*
 * Every timer object registers itself in one process-wide list, through which the clock functions
 * reach them. In real time start, stop and the queries go to the inner QTimer; on the manual clock
 * start and the queries work on Due instead. PRECONFIG_ClockAdvance repeatedly picks the earliest
 * due entry, moves the shared now to it and emits its time-out.
 */
#include "PRECONFIG_ClassTimer.h"

#include <QCoreApplication>
#include <QList>

namespace
{
bool ManualClock = false;
qint64 ManualNow = 0;

// The list is built on first use, so a timer may be constructed during static initialisation.
QList<CLASS_PRECONFIG_TIMER *> &Timers()
{
    static QList<CLASS_PRECONFIG_TIMER *> List;
    return List;
}

// Events posted while the queue is delivered wait for the next delivery:
// enough rounds for the chains of queued slots the objects build.
void DeliverQueued()
{
    for (int Round = 0; Round < 16; ++Round)
        QCoreApplication::sendPostedEvents();
}
}

CLASS_PRECONFIG_TIMER::CLASS_PRECONFIG_TIMER(QString const &Name, int IntervalMs, QObject *Parent)
    : QObject(Parent), Timer(this)
{
    setObjectName(Name);
    Timer.setObjectName(Name);
    Timer.setInterval(IntervalMs);
    Timer.setSingleShot(true);
    // Signal is chained to signal, so listeners connect in the same way whichever clock fires.
    connect(&Timer, &QTimer::timeout, this, &CLASS_PRECONFIG_TIMER::timeout);
    Timers().append(this);
}

CLASS_PRECONFIG_TIMER::~CLASS_PRECONFIG_TIMER()
{
    Timers().removeOne(this);
}

void CLASS_PRECONFIG_TIMER::start()
{
    // Starting again overwrites Due: with interval 50, a start at 100 gives 150 and another at 120
    // moves it to 170.
    if (ManualClock)
        Due = ManualNow + Timer.interval();
    else
        Timer.start();
}

void CLASS_PRECONFIG_TIMER::stop()
{
    // Both clocks are cleared whatever the mode, because PRECONFIG_ClockSetManual changes the mode
    // before it calls this.
    Timer.stop();
    Due = -1;
}

bool CLASS_PRECONFIG_TIMER::isActive() const
{
    return ManualClock ? Due >= 0 : Timer.isActive();
}

int CLASS_PRECONFIG_TIMER::remainingTime() const
{
    if (!ManualClock)
        return Timer.remainingTime();
    return Due >= 0 ? int(Due - ManualNow) : -1;
}

void PRECONFIG_SingleShot(int Ms, QObject *Context, std::function<void()> Functor)
{
    // Context is the parent, so destroying it also destroys a pending shot.
    auto *Shot = new CLASS_PRECONFIG_TIMER(QString(), Ms, Context);
    Shot->setTimerType(Qt::PreciseTimer);
    QObject::connect(Shot, &CLASS_PRECONFIG_TIMER::timeout, Shot, [Shot, Functor]() {
        Shot->stop();
        Functor();
        // Deletion is deferred because the shot is still emitting its own signal here.
        Shot->deleteLater();
    });
    Shot->start();
}

void PRECONFIG_ClockSetManual(bool Manual)
{
    ManualClock = Manual;
    for (CLASS_PRECONFIG_TIMER *Timer : Timers())
        Timer->stop();
}

void PRECONFIG_ClockAdvance(qint64 Ms)
{
    qint64 const Target = ManualNow + (Ms > 0 ? Ms : 0);
    // Slots already queued run first, so the timers they start count from the old now.
    DeliverQueued();
    for (;;)
    {
        CLASS_PRECONFIG_TIMER *Next = nullptr;
        // The list is searched afresh each round, since slots may add, remove or restart timers;
        // on equal Due the earlier entry wins.
        for (CLASS_PRECONFIG_TIMER *Timer : Timers())
            if (Timer->Due >= 0 && Timer->Due <= Target && (Next == nullptr || Timer->Due < Next->Due))
                Next = Timer;
        if (Next == nullptr)
            break;
        // Now stands at the due instant during the slot: a timer of 30 that restarts itself fires
        // at 30, 60 and 90 in an advance of 100 from 0.
        ManualNow = Next->Due;
        // Cleared before the emit, otherwise a restart made by the slot would be lost.
        Next->Due = -1;
        emit Next->timeout();
        DeliverQueued();
    }
    ManualNow = Target;
}

#include "moc_PRECONFIG_ClassTimer.cpp"
