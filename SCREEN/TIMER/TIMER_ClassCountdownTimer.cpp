/*
 * Counts down in milliseconds and shows whole seconds while running. RemainingTime holds the rest
 * at the last start and stays unchanged during a run; a refresh only subtracts the time since
 * StartReference, and a suspension books it. The end is noticed by a refresh alone, so the owner
 * must refresh regularly.
 */
#include "TIMER_ClassCountdownTimer.h"

#include "QT_TRACES/TRACES_Interface.h"

CLASS_COUNTDOWN_TIMER::CLASS_COUNTDOWN_TIMER(unsigned int DurationSeconds, int TimerId, QString const &Background,
                                             QString const &Text, QObject *Parent)
    : CLASS_ABSTRACT_TIMER(TimerId, Background, Text, Parent),
      InitialDuration(static_cast<int>(DurationSeconds * 1000u)), RemainingTime(InitialDuration)
{
}

void CLASS_COUNTDOWN_TIMER::StartTimer(qint64 Now, QTime const &)
{
    StartReference = Now;
    Stopped = false;
}

void CLASS_COUNTDOWN_TIMER::SuspendTimer(qint64 Now, QTime const &)
{
    if (Stopped)
        return;
    Stopped = true;
    // Time that ran out before a refresh could end the countdown leaves nothing,
    // not a negative rest.
    RemainingTime = qMax<qint64>(0, RemainingTime - (Now - StartReference));
}

void CLASS_COUNTDOWN_TIMER::RestartTimer(qint64 Now, QTime const &TimeOfDay)
{
    // The reset comes first because it stops the countdown and restores the full duration, which
    // StartTimer leaves untouched.
    ResetTimer(Now, TimeOfDay);
    StartTimer(Now, TimeOfDay);
}

void CLASS_COUNTDOWN_TIMER::ResetTimer(qint64 Now, QTime const &)
{
    Stopped = true;
    RemainingTime = InitialDuration;
    RefreshCountdownValue(Now);
}

void CLASS_COUNTDOWN_TIMER::RefreshTimerValue(qint64 Now, QTime const &)
{
    RefreshCountdownValue(Now);
}

void CLASS_COUNTDOWN_TIMER::RefreshCountdownValue(qint64 Now)
{
    if (Stopped)
    {
        TimeValue = FromMs(RemainingTime);
        return;
    }
    // Both values are cut to whole seconds before the subtraction: with 10000 ms left and 2500 ms
    // run, 10 - 2 shows 00:00:08.
    qint64 const Elapsed = (Now - StartReference) / 1000;
    qint64 const Remaining = RemainingTime / 1000;
    if (Remaining <= Elapsed)
    {
        // Stopped is set before the signal, so a directly connected slot already finds the timer
        // stopped, and later refreshes take the branch above without signalling again.
        Stopped = true;
        emit SIGNAL_TimerEnded(Id);
        RemainingTime = 0;
        TimeValue = QTime(0, 0);
        return;
    }
    TimeValue = FromMs((Remaining - Elapsed) * 1000);
}

void CLASS_COUNTDOWN_TIMER::SetCountdownDuration(int Seconds)
{
    if (Seconds < 0)
    {
        QvTracesLevelError(TRACE_LOCATION("TIMER/TIMER_ClassCountdownTimer") +
                               "Timer duration wanted is negative : duration = " + QString::number(Seconds),
                           0);
        return;
    }
    Stopped = true;
    InitialDuration = RemainingTime = static_cast<int>(static_cast<unsigned int>(Seconds) * 1000u);
    // The 0 is not used as a time: with Stopped set, the refresh just copies RemainingTime to the
    // shown value.
    RefreshCountdownValue(0);
}

// Compiled here, not with the library's other meta-objects: only programs that
// use the class link it.
#include "moc_TIMER_ClassCountdownTimer.cpp"
