#ifndef SNAPSHOT_INIT_H
#define SNAPSHOT_INIT_H

class CLASS_SNAPSHOT_MANAGER;
class QCoreApplication;
class QThread;

// Creates the snapshot manager on the main thread (its start-up links are
// made there) and moves it to Thread, where it handles every change.
void SNAPSHOT_Init(QCoreApplication &Application, QThread *Thread);

// The manager SNAPSHOT_Init made; null before it ran.
CLASS_SNAPSHOT_MANAGER *SNAPSHOT_Manager();

#endif
