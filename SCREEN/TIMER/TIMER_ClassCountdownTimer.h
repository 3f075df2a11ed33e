#ifndef TIMER_CLASSCOUNTDOWNTIMER_H
#define TIMER_CLASSCOUNTDOWNTIMER_H

// A countdown in whole seconds: it shows the seconds left at its last start
// less the whole seconds run since, and signals once when they are used up.

#include "TIMER_ClassAbstractTimer.h"

class CLASS_COUNTDOWN_TIMER : public CLASS_ABSTRACT_TIMER
{
    Q_OBJECT
public:
    CLASS_COUNTDOWN_TIMER(unsigned int DurationSeconds, int Id, QString const &BackgroundColor,
                          QString const &TextColor, QObject *Parent);

    bool IsTimerRunning() const override { return !Stopped; }
    void StartTimer(qint64 Now, QTime const &TimeOfDay) override;
    void SuspendTimer(qint64 Now, QTime const &TimeOfDay) override;
    void RestartTimer(qint64 Now, QTime const &TimeOfDay) override;
    void ResetTimer(qint64 Now, QTime const &TimeOfDay) override;
    void RefreshTimerValue(qint64 Now, QTime const &TimeOfDay) override;

    void SetCountdownDuration(int Seconds);
    void RefreshCountdownValue(qint64 Now);

signals:
    void SIGNAL_TimerEnded(int id);

private:
    qint64 InitialDuration;
    qint64 RemainingTime;
    qint64 StartReference = 0;
    bool Stopped = true;
};

#endif
