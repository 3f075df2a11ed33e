#ifndef TIMER_CLASSABSTRACTTIMER_H
#define TIMER_CLASSABSTRACTTIMER_H

// One on-screen timer: its own time arithmetic and the two colour texts of its
// display. The operations take the manager's monotonic "now" (ms) and the
// local time of day, read once per call.

#include <QObject>
#include <QString>
#include <QTime>

class CLASS_ABSTRACT_TIMER : public QObject
{
    Q_OBJECT
public:
    CLASS_ABSTRACT_TIMER(int Id, QString const &BackgroundColor, QString const &TextColor, QObject *Parent);

    virtual bool IsTimerRunning() const = 0;
    // The held value, 00:00:00.000 before the first refresh.
    virtual QTime GetTimeValueToDisplay() const;
    virtual void StartTimer(qint64 Now, QTime const &TimeOfDay) = 0;
    virtual void SuspendTimer(qint64 Now, QTime const &TimeOfDay) = 0;
    virtual void RestartTimer(qint64 Now, QTime const &TimeOfDay) = 0;
    virtual void ResetTimer(qint64 Now, QTime const &TimeOfDay) = 0;
    virtual void RefreshTimerValue(qint64 Now, QTime const &TimeOfDay) = 0;

    int GetId() const { return Id; }
    QString const &GetBackgroundColor() const { return BackgroundColor; }
    QString const &GetTextColor() const { return TextColor; }
    void SetTimerBackgroundColor(QString const &Color) { BackgroundColor = Color; }
    void SetTimerTextColor(QString const &Color) { TextColor = Color; }

    // 00:00:00.000 plus Ms, the count taken as 32 bits and wrapped at 24 hours.
    static QTime FromMs(qint64 Ms);

protected:
    int Id;
    QTime TimeValue;
    QString BackgroundColor;
    QString TextColor;
};

#endif
