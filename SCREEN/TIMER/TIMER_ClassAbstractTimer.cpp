#include "TIMER_ClassAbstractTimer.h"

CLASS_ABSTRACT_TIMER::CLASS_ABSTRACT_TIMER(int TimerId, QString const &Background, QString const &Text, QObject *Parent)
    : QObject(Parent), Id(TimerId), BackgroundColor(Background), TextColor(Text)
{
}

QTime CLASS_ABSTRACT_TIMER::GetTimeValueToDisplay() const
{
    return TimeValue.isNull() ? QTime(0, 0) : TimeValue;
}

QTime CLASS_ABSTRACT_TIMER::FromMs(qint64 Ms)
{
    return QTime(0, 0).addMSecs(static_cast<int>(Ms));
}

// Compiled here, not with the library's other meta-objects: only programs that
// use the class link it.
#include "moc_TIMER_ClassAbstractTimer.cpp"
