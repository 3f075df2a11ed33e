#ifndef FRAME_LIBRARY_INIT_H
#define FRAME_LIBRARY_INIT_H

class QCoreApplication;
class QThread;

// Creates the still library on the main thread, keeps it in
// FrameLibMonitorObj, moves it to Thread and runs its start-up scan when
// Thread starts.
void FRAME_LIBRARY_Init(QCoreApplication &Application, QThread *Thread);

#endif
