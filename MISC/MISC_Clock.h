#ifndef MISC_CLOCK_H
#define MISC_CLOCK_H

// Millisecond clocks of the housekeeping's waits, replaceable by tests.

#include <QtGlobal>

#include <functional>

// A monotonic millisecond count; only differences are meaningful.
typedef std::function<qint64()> T_MISC_CLOCK;

// The process's monotonic clock.
qint64 MISC_MonotonicMs();

// Elapsed time from a start mark, read from a clock.
class CLASS_MISC_STOPWATCH
{
public:
    explicit CLASS_MISC_STOPWATCH(T_MISC_CLOCK const *Clock) : Clock(Clock) {}
    void Restart()
    {
        Start = Now();
        Valid = true;
    }
    void Invalidate() { Valid = false; }
    bool IsValid() const { return Valid; }
    qint64 Elapsed() const { return Valid ? Now() - Start : 0; }

private:
    qint64 Now() const { return *Clock ? (*Clock)() : MISC_MonotonicMs(); }
    T_MISC_CLOCK const *Clock;
    qint64 Start = 0;
    bool Valid = false;
};

#endif
