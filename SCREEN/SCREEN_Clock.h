#ifndef SCREEN_CLOCK_H
#define SCREEN_CLOCK_H

// Time base of the take, status and timer managers. Every wait of theirs runs
// "scale" times faster (environment variable DRX_TIME_SCALE, 1 to 1000, read
// once; 1 when unset), so that tests of the device process cross multi-second
// waits quickly; in-process tests may set the scale or drive "now" by hand.

#include <QtGlobal>

#include <functional>

class QElapsedTimer;
class QObject;

void SCREEN_ClockSetScale(int Scale);
// Timer interval for a wait of Ms milliseconds (0 stays 0).
int SCREEN_ClockInterval(int Ms);
// Monotonic milliseconds of Clock, times the scale; the manual value instead
// while one is set.
qint64 SCREEN_ClockNow(QElapsedTimer const &Clock);
// Points "now" at a value the caller owns; null goes back to the clocks (and
// drops the waits still pending on the manual value).
void SCREEN_ClockSetManualNow(qint64 const *Now);
// Runs Fn on Receiver's thread once a wait of Ms milliseconds has passed (a
// timer of the scaled interval); while a manual "now" is set, when
// SCREEN_ClockRunDue finds "now" at or past the wait's end instead. Nothing
// runs once Receiver is gone.
void SCREEN_ClockSingleShot(int Ms, QObject *Receiver, std::function<void()> Fn);
// Runs the waits the manual "now" has reached, earliest end first.
void SCREEN_ClockRunDue();

#endif
