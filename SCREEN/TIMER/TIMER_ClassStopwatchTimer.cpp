/*
 * Sums the finished runs in AccumulatedTime and measures the current one from StartReference. A
 * suspension books the run, while a refresh changes nothing but the shown value.
 */
#include "TIMER_ClassStopwatchTimer.h"

CLASS_STOPWATCH_TIMER::CLASS_STOPWATCH_TIMER(int TimerId, QString const &Background, QString const &Text,
                                             QObject *Parent)
    : CLASS_ABSTRACT_TIMER(TimerId, Background, Text, Parent)
{
}

void CLASS_STOPWATCH_TIMER::StartTimer(qint64 Now, QTime const &)
{
    StartReference = Now;
    Stopped = false;
}

void CLASS_STOPWATCH_TIMER::SuspendTimer(qint64 Now, QTime const &)
{
    if (Stopped)
        return;
    Stopped = true;
    AccumulatedTime += Now - StartReference;
}

void CLASS_STOPWATCH_TIMER::RestartTimer(qint64 Now, QTime const &TimeOfDay)
{
    ResetTimer(Now, TimeOfDay);
    StartTimer(Now, TimeOfDay);
}

void CLASS_STOPWATCH_TIMER::ResetTimer(qint64, QTime const &)
{
    Stopped = true;
    AccumulatedTime = 0;
    TimeValue = QTime(0, 0);
}

void CLASS_STOPWATCH_TIMER::RefreshTimerValue(qint64 Now, QTime const &)
{
    qint64 Count = AccumulatedTime;
    if (!Stopped)
    {
        qint64 const Run = Now - StartReference;
        // Cutting the run to whole seconds keeps the last digits steady: 1300 ms accumulated and a
        // run of 2750 ms show 3300 ms.
        Count += Run - Run % 1000;
    }
    TimeValue = FromMs(Count);
}
