/*
 * Runs queued requests one at a time in time slices. The first slice runs inside Ask when nothing
 * is running or posted, later ones from queued calls of Run.
 */
#include "PRESET_SlicedWork.h"

#include <QMetaObject>

void CLASS_PRESET_SLICED_WORK::Ask(int Kind)
{
    Queue.append(Kind);
    if (Running == 0 && !Posted)
        Run();
}

void CLASS_PRESET_SLICED_WORK::Run()
{
    Posted = false;
    QElapsedTimer Clock;
    Clock.start();
    for (;;)
    {
        if (Running == 0)
        {
            if (Queue.isEmpty())
                return;
            Running = Queue.takeFirst();
            Begin(Running);
        }
        if (!Slice(Running, Clock))
            break;
        Running = 0;
        emit SIGNAL_WorkDone();
        // Short requests share a slice: the next one begins here unless 8 ms are gone.
        if (Clock.nsecsElapsed() >= SliceNs)
            break;
    }
    if (Running != 0 || !Queue.isEmpty())
    {
        Posted = true;
        QMetaObject::invokeMethod(this, &CLASS_PRESET_SLICED_WORK::Run, Qt::QueuedConnection);
    }
}

#include "moc_PRESET_SlicedWork.cpp"
