#ifndef UTILS_GPIOEVENT_H
#define UTILS_GPIOEVENT_H

// Watches one input line of the sysfs GPIO interface (the line's folder with
// its "value" and "edge" files) and reports level changes, optionally
// debounced, as SIGNAL_NewGpioEvent.

#include <QFile>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

class CLASS_UTILS_GPIO_EVENT : public QObject
{
    Q_OBJECT
public:
    CLASS_UTILS_GPIO_EVENT(QString const &Folder, bool Rising, bool Falling, unsigned short DebounceTimeMs,
                           QObject *Parent = nullptr);
    ~CLASS_UTILS_GPIO_EVENT() override;

    void SetEdgeSensitivity(bool Rising, bool Falling);
    void SetDebounceTime(unsigned short DebounceTimeMs);
    void Scan();
    void Stop();
    void ForceUpdateCurrentValue();
    void NewDebounceTimerEvent();

signals:
    void SIGNAL_NewGpioEvent(bool state);

public slots:
    void SLOT_NewNotifierEvent(int);

private:
    void WriteEdge();

    QFile m_NotifiedValueFile;
    QFile m_ReadValueFile;
    QFile m_EdgeFile;
    bool m_Rising;
    bool m_Falling;
    unsigned short m_DebounceTime;
    bool m_Initialised = false;
    QSocketNotifier *m_Notifier = nullptr;
    QTimer *m_DebounceTimer = nullptr;
};

#endif
