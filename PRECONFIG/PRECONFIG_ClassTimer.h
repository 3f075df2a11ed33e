#ifndef PRECONFIG_CLASSTIMER_H
#define PRECONFIG_CLASSTIMER_H

// Single-shot debounce timer of the pre-configuration objects. It runs on a
// QTimer of the same name, or, while the manual clock is on (tests and
// benchmarks), on a virtual "now" that only PRECONFIG_ClockAdvance moves.

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class CLASS_PRECONFIG_TIMER : public QObject
{
    Q_OBJECT
public:
    CLASS_PRECONFIG_TIMER(QString const &Name, int IntervalMs, QObject *Parent = nullptr);
    ~CLASS_PRECONFIG_TIMER() override;

    // Starts (or restarts) one interval.
    void start();
    void stop();
    bool isActive() const;
    int interval() const { return Timer.interval(); }
    // Milliseconds left before the time-out, -1 when idle.
    int remainingTime() const;
    void setTimerType(Qt::TimerType Type) { Timer.setTimerType(Type); }

signals:
    void timeout();

private:
    friend void PRECONFIG_ClockAdvance(qint64 Ms);
    QTimer Timer;
    qint64 Due = -1; // manual clock: the time-out instant, -1 when idle
};

// Runs Functor once, Ms milliseconds from now (on the manual clock when it is
// on), unless Context is destroyed first. Each call arms a shot of its own.
void PRECONFIG_SingleShot(int Ms, QObject *Context, std::function<void()> Functor);

// Switches every pre-configuration timer to the manual clock (true) or back
// to real time (false); timers that are running are stopped either way.
void PRECONFIG_ClockSetManual(bool Manual);
// Moves the manual clock forward by Ms: the timers that fall due on the way
// time out in due order, each followed by the delivery of the queued events
// of the main thread (so a slot may restart a timer within the same advance).
void PRECONFIG_ClockAdvance(qint64 Ms);

#endif
