/*
 * Shows the time of day moved by the offset, wrapping at midnight: 23:59:50 with an offset of 20
 * seconds gives 00:00:10.
 */
#include "TIMER_ClassCurrentTimeTimer.h"

CLASS_CURRENTTIME_TIMER::CLASS_CURRENTTIME_TIMER(int OffsetSeconds, int TimerId, QString const &Background,
                                                 QString const &Text, QObject *Parent)
    : CLASS_ABSTRACT_TIMER(TimerId, Background, Text, Parent), DiffSystemTime(OffsetSeconds)
{
}

void CLASS_CURRENTTIME_TIMER::RefreshTimerValue(qint64, QTime const &TimeOfDay)
{
    TimeValue = TimeOfDay.addMSecs(static_cast<int>(DiffSystemTime) * 1000);
}
