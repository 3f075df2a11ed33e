#ifndef TIMER_INIT_H
#define TIMER_INIT_H

// Creates the timer manager in the main thread; it lives to the end of the process.
void TIMER_Init();

#endif
