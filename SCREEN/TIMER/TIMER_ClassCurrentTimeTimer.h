/*
 * Derives its value from the time of day passed to each refresh, so it needs no start reference,
 * and start, suspend, restart and reset have nothing to change.
 */
#ifndef TIMER_CLASSCURRENTTIMETIMER_H
#define TIMER_CLASSCURRENTTIMETIMER_H

// A clock: the local time of day plus an offset in seconds, always running.

#include "TIMER_ClassAbstractTimer.h"

class CLASS_CURRENTTIME_TIMER : public CLASS_ABSTRACT_TIMER
{
public:
    CLASS_CURRENTTIME_TIMER(int OffsetSeconds, int Id, QString const &BackgroundColor, QString const &TextColor,
                            QObject *Parent);

    bool IsTimerRunning() const override { return true; }
    void StartTimer(qint64, QTime const &) override {}
    void SuspendTimer(qint64, QTime const &) override {}
    void RestartTimer(qint64, QTime const &) override {}
    void ResetTimer(qint64, QTime const &) override {}
    void RefreshTimerValue(qint64 Now, QTime const &TimeOfDay) override;

    // Only stores the offset; the shown value follows at the next refresh.
    void SetDiffSystemTime(qint64 Seconds) { DiffSystemTime = Seconds; }

private:
    qint64 DiffSystemTime;
};

#endif
