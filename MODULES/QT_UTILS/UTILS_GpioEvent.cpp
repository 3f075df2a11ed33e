/*
 * Turns edge notifications of a sysfs GPIO line into a signal carrying the level. Scan arms a
 * notifier on the value file; each notification is acknowledged, waits out the debounce time if
 * there is one, and ends in NewDebounceTimerEvent, which reads the level anew and emits. The value
 * file is open twice over, through one object that stays open for the notifier and another opened
 * for each reading.
 */
#include "UTILS_GpioEvent.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QDir>
#include <QSocketNotifier>
#include <QTimer>

static char const SourcePath[] = "MODULES/QT_UTILS/UTILS_GpioEvent";

// Each failed check returns with m_Initialised still false, which turns Scan and
// SetEdgeSensitivity into no-ops. The value file is opened and closed again just to find out early
// whether it can be read.
CLASS_UTILS_GPIO_EVENT::CLASS_UTILS_GPIO_EVENT(QString const &Folder, bool Rising, bool Falling,
                                               unsigned short DebounceTimeMs, QObject *Parent)
    : QObject(Parent), m_NotifiedValueFile(Folder + "/value"), m_ReadValueFile(Folder + "/value"),
      m_EdgeFile(Folder + "/edge"), m_Rising(Rising), m_Falling(Falling), m_DebounceTime(DebounceTimeMs)
{
    if (!QDir(Folder).exists())
    {
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Can't find gpio directory " + Folder,
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return;
    }
    if (!m_NotifiedValueFile.exists())
    {
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Can't find gpio value file " + m_NotifiedValueFile.fileName(),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return;
    }
    if (!m_EdgeFile.exists())
    {
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Can't find gpio edge file " + m_EdgeFile.fileName(),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return;
    }
    if (!m_NotifiedValueFile.open(QIODevice::ReadOnly))
    {
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Can't open gpio value file " + m_NotifiedValueFile.fileName(),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return;
    }
    m_NotifiedValueFile.close();
    if (!m_ReadValueFile.open(QIODevice::ReadOnly))
    {
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Can't open gpio value file " + m_ReadValueFile.fileName(),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return;
    }
    m_ReadValueFile.close();
    if (!m_EdgeFile.open(QIODevice::WriteOnly))
    {
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Can't open gpio edge file " + m_EdgeFile.fileName(),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return;
    }
    // The kernel notifies only for the edges named here; "none" switches notifications off.
    m_EdgeFile.write(m_Rising ? (m_Falling ? "both" : "rising") : (m_Falling ? "falling" : "none"));
    m_EdgeFile.close();
    m_Initialised = true;
}

CLASS_UTILS_GPIO_EVENT::~CLASS_UTILS_GPIO_EVENT()
{
    m_NotifiedValueFile.close();
    m_ReadValueFile.close();
    m_EdgeFile.close();
}

void CLASS_UTILS_GPIO_EVENT::WriteEdge()
{
    if (!m_EdgeFile.open(QIODevice::WriteOnly))
        return;
    m_EdgeFile.write(m_Rising ? (m_Falling ? "both" : "rising") : (m_Falling ? "falling" : "none"));
    m_EdgeFile.close();
}

void CLASS_UTILS_GPIO_EVENT::SetEdgeSensitivity(bool Rising, bool Falling)
{
    if (!m_Initialised)
        return;
    m_Rising = Rising;
    m_Falling = Falling;
    WriteEdge();
}

void CLASS_UTILS_GPIO_EVENT::SetDebounceTime(unsigned short DebounceTimeMs)
{
    m_DebounceTime = DebounceTimeMs;
}

void CLASS_UTILS_GPIO_EVENT::Scan()
{
    if (!m_Initialised)
        return;
    // Ends an earlier scan first, so calling Scan twice does not leave two notifiers.
    Stop();
    if (!m_NotifiedValueFile.open(QIODevice::ReadOnly))
        return;
    // Reading the value clears a pending notification.
    m_NotifiedValueFile.readAll();
    // sysfs reports an edge as POLLPRI, which is the Exception type, not Read.
    m_Notifier = new QSocketNotifier(m_NotifiedValueFile.handle(), QSocketNotifier::Exception, this);
    connect(m_Notifier, SIGNAL(activated(int)), this, SLOT(SLOT_NewNotifierEvent(int)));
}

void CLASS_UTILS_GPIO_EVENT::Stop()
{
    if (m_Notifier == nullptr)
        return;
    // Disabled while the descriptor is still open, and deleted later because Stop may be called
    // from a slot reached through this notifier's own signal.
    m_Notifier->setEnabled(false);
    m_Notifier->deleteLater();
    m_Notifier = nullptr;
    m_NotifiedValueFile.close();
}

void CLASS_UTILS_GPIO_EVENT::SLOT_NewNotifierEvent(int)
{
    // Reading from the start acknowledges the notification.
    m_NotifiedValueFile.seek(0);
    m_NotifiedValueFile.readAll();
    if (m_DebounceTime == 0)
    {
        NewDebounceTimerEvent();
        return;
    }
    if (m_DebounceTimer == nullptr)
    {
        m_DebounceTimer = new QTimer(this);
        m_DebounceTimer->setSingleShot(true);
        m_DebounceTimer->setInterval(m_DebounceTime);
        connect(m_DebounceTimer, &QTimer::timeout, this, &CLASS_UTILS_GPIO_EVENT::NewDebounceTimerEvent,
                Qt::QueuedConnection);
    }
    // Each further edge restarts the one-shot timer: with 50 ms and edges at 0, 20 and 30 ms, the
    // level is read at about 80 ms. Passing the time here also applies a value set since the timer
    // was made.
    m_DebounceTimer->start(m_DebounceTime);
}

void CLASS_UTILS_GPIO_EVENT::ForceUpdateCurrentValue()
{
    NewDebounceTimerEvent();
}

void CLASS_UTILS_GPIO_EVENT::NewDebounceTimerEvent()
{
    bool Ok = false;
    unsigned short Number = 0;
    if (m_ReadValueFile.open(QIODevice::ReadOnly))
    {
        // The file holds a digit and a line end, so "1\n" is trimmed before it is converted.
        Number = QString::fromLatin1(m_ReadValueFile.readAll()).trimmed().toUShort(&Ok, 10);
        m_ReadValueFile.close();
    }
    if (!Ok)
        QvTracesLevelError(TRACE_LOCATION(SourcePath) +
                               "Failed to convert GPIO value to Bool in: " + m_ReadValueFile.fileName(),
                           TRACES_MESSAGE_TYPE_MESSAGE);
    bool const High = Ok && Number == 1;

    // With both edges the level is reported whatever it is. With only one, a level that does not
    // match it, such as a rising pulse already low again, emits nothing.
    if (m_Rising && m_Falling)
        emit SIGNAL_NewGpioEvent(High);
    else if (m_Rising && High)
        emit SIGNAL_NewGpioEvent(true);
    else if (m_Falling && !High)
        emit SIGNAL_NewGpioEvent(false);

    // Deleting directly works because the timeout arrives through a queued connection, outside the
    // timer's own signal. A timer started again meanwhile, or still running during
    // ForceUpdateCurrentValue, is kept.
    if (m_DebounceTimer != nullptr && !m_DebounceTimer->isActive())
    {
        delete m_DebounceTimer;
        m_DebounceTimer = nullptr;
    }
}
