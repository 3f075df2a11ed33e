#ifndef SCREEN_CLOCK_H
#define SCREEN_CLOCK_H

// Time base of the take, status and timer managers. Every wait of theirs runs
// "scale" times faster (environment variable DRX_TIME_SCALE, 1 to 1000, read
// once; 1 when unset), so that tests of the device process cross multi-second
// waits quickly; in-process tests may set the scale or drive "now" by hand.

#include <QtGlobal>

class QElapsedTimer;

int SCREEN_ClockScale();
void SCREEN_ClockSetScale(int Scale);
// Timer interval for a wait of Ms milliseconds (0 stays 0).
int SCREEN_ClockInterval(int Ms);
// Monotonic milliseconds of Clock, times the scale; the manual value instead
// while one is set.
qint64 SCREEN_ClockNow(QElapsedTimer const &Clock);
// Points "now" at a value the caller owns; null goes back to the clocks.
void SCREEN_ClockSetManualNow(qint64 const *Now);

#endif
