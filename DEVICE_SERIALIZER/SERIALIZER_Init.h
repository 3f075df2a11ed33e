#ifndef SERIALIZER_INIT_H
#define SERIALIZER_INIT_H

class QCoreApplication;
class QThread;

// Reads the archive key setting, creates the configuration archive manager
// (DeviceConfigObj), moves it to Thread and runs its start-up when Thread starts.
void SERIALIZER_Init(QCoreApplication &Application, QThread *Thread);

#endif
