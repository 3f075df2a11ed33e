#ifndef SCREEN_INIT_H
#define SCREEN_INIT_H

// Creates the screen managers in the main thread; they live to the end of the
// process and meet only through variables.
void SCREEN_Init();

#endif
