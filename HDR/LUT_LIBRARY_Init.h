#ifndef LUT_LIBRARY_INIT_H
#define LUT_LIBRARY_INIT_H

class QThread;

// Creates the conversion, correction and keyer LUT libraries, the LUT file
// transfer, the HDR LUT managers and the HDR infoframe library on the main
// thread, moves them to Thread and runs the libraries' start-up scans, then
// the managers' start-up, when Thread starts.
void LUT_LIBRARY_Init(QThread *Thread);

#endif
