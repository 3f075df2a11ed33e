#ifndef MISC_INIT_H
#define MISC_INIT_H

// Start-up of the housekeeping.

// Connects the services that earlier start-up code calls: the updater version
// recorded with the main bank and the computer module's name and type.
// Called before the variable manager starts.
void MISC_RegisterServices();

#endif
