#ifndef SYNCHRO_STARTUPSTEPS_H
#define SYNCHRO_STARTUPSTEPS_H

// The device says it is ready (xREADY true, "SYrdy1") once its start-up has
// run to the end: the start-up table (DeviceStartSteps in main.cpp), then
// every wait its rows left to the event loop (the end of the
// synchronisation, of the configuration bridge, the web server serving).
// The table's runner opens a row's waits before the row's work; the manager
// that does the work ends its wait by name once it is done: a client told
// the device is ready never sees the start-up change what it wrote.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class CLASS_STARTUP_STEPS : public QObject
{
    Q_OBJECT
public:
    // A wait still open this long after the ready flag was armed is traced
    // as an error, and the device is ready all the same.
    static constexpr int TimeoutMs = 60000;

    explicit CLASS_STARTUP_STEPS(QObject *Parent = nullptr);

    // A wait the ready flag waits for. A name opened before, or opened once
    // the device is ready, holds nothing: false, and an error trace.
    bool Open(QString const &Name);
    // The wait's work has run; a wait ended again changes nothing. A name
    // never opened is an error trace, once a wait was opened (a manager run
    // alone, outside a device's start-up, ends its waits unseen). The last
    // one's end is taken once the event loop has also handled what the
    // waits queued.
    void Done(QString const &Name);
    // Ready runs once, when no wait is open: at once when none is at the
    // call, else after the last one's end. Arms the bound.
    void WhenReady(std::function<void()> Ready);
    bool IsReady() const { return Fired; }
    QStringList OpenSteps() const;
    // The bound has passed (its timer; tests call it).
    void Expire();

private:
    void FireIfDone();

    QStringList Names;
    QList<bool> Opened;
    std::function<void()> ReadyAction;
    bool Fired = false;
    bool Settling = false;
    QTimer Bound;
};

// The device's one list, kept for the life of the process.
CLASS_STARTUP_STEPS &SYNCHRO_StartupSteps();

#endif
