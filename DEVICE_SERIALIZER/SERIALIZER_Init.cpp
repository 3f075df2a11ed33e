#include "SERIALIZER_Init.h"

#include "SERIALIZER_ArchiveCipher.h"
#include "SERIALIZER_ClassDeviceConfig.h"

#include <QThread>

void SERIALIZER_Init(QCoreApplication &, QThread *Thread)
{
    SERIALIZER_CommonFct_LoadArchiveKey(QStringLiteral("settings.ini"));
    DeviceConfigObj = new CLASS_DEVICE_CONFIG(nullptr);
    if (Thread == nullptr)
        return;
    // The thread is a process-lifetime object, quit and waited by the exit
    // path; deleting it on aboutToQuit would destroy it while it still runs.
    DeviceConfigObj->moveToThread(Thread);
    QObject::connect(Thread, &QThread::started, DeviceConfigObj, &CLASS_DEVICE_CONFIG::StartupInit,
                     Qt::QueuedConnection);
}
