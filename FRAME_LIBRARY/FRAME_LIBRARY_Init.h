#ifndef FRAME_LIBRARY_INIT_H
#define FRAME_LIBRARY_INIT_H

class CLASS_FRAME_BANK;
class CLASS_FRAME_FORMAT;
class CLASS_FRAME_MANAGER;
class CLASS_FRAME_PRECONFIG;
class QCoreApplication;
class QThread;

// Creates the still library on the main thread, keeps it in
// FrameLibMonitorObj, moves it to Thread and runs its start-up scan when
// Thread starts; then creates the frame bank and the still slot manager on
// it, moved to Thread as well, and the still slot format configuration and
// the still slot sizes, which stay on the main thread.
void FRAME_LIBRARY_Init(QCoreApplication &Application, QThread *Thread);

// The still slot objects the initialiser made; null before it ran.
CLASS_FRAME_PRECONFIG *FRAME_LIBRARY_FramePreconfig();
CLASS_FRAME_FORMAT *FRAME_LIBRARY_FrameFormat();

#endif
