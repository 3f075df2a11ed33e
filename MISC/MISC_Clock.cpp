/*
 * Counts milliseconds from the first call, whose thread-safe static initialiser starts the timer.
 */
#include "MISC_Clock.h"

#include <QElapsedTimer>

qint64 MISC_MonotonicMs()
{
    static QElapsedTimer const Timer = [] {
        QElapsedTimer T;
        T.start();
        return T;
    }();
    return Timer.elapsed();
}
