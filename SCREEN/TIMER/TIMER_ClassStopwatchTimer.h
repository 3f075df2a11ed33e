#ifndef TIMER_CLASSSTOPWATCHTIMER_H
#define TIMER_CLASSSTOPWATCHTIMER_H

// A stopwatch: the time of the runs ended by a suspension, to the millisecond,
// plus the whole seconds of the current run.

#include "TIMER_ClassAbstractTimer.h"

class CLASS_STOPWATCH_TIMER : public CLASS_ABSTRACT_TIMER
{
public:
    CLASS_STOPWATCH_TIMER(int Id, QString const &BackgroundColor, QString const &TextColor, QObject *Parent);

    bool IsTimerRunning() const override { return !Stopped; }
    void StartTimer(qint64 Now, QTime const &TimeOfDay) override;
    void SuspendTimer(qint64 Now, QTime const &TimeOfDay) override;
    void RestartTimer(qint64 Now, QTime const &TimeOfDay) override;
    void ResetTimer(qint64 Now, QTime const &TimeOfDay) override;
    void RefreshTimerValue(qint64 Now, QTime const &TimeOfDay) override;

private:
    qint64 AccumulatedTime = 0;
    qint64 StartReference = 0;
    bool Stopped = true;
};

#endif
