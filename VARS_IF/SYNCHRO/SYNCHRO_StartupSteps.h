#ifndef SYNCHRO_STARTUPSTEPS_H
#define SYNCHRO_STARTUPSTEPS_H

// The device says it is ready (xREADY true, "SYrdy1") once its start-up has
// run to the end: the initialisers, then every start-up step they left to
// the event loop (the end of the synchronisation, the end of the
// configuration bridge, ...). A manager registers such a step in its
// initialiser, before the machine configuration arms the ready flag, and
// ends it once the step's work is done: a client told the device is ready
// never sees the start-up change what it wrote.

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
    // A step still open this long after the ready flag was armed is traced
    // as an error, and the device is ready all the same.
    static constexpr int TimeoutMs = 60000;

    explicit CLASS_STARTUP_STEPS(QObject *Parent = nullptr);

    // A step the ready flag waits for; the number Done takes.
    int Register(QString const &Name);
    // The step's work has run; a step ended again, or unknown, changes nothing.
    // The last one's end is taken once the event loop has also handled what
    // the steps queued.
    void Done(int Step);
    // Ready runs once, when no registered step is open: at once when none is
    // at the call, else after the last one's end. Arms the bound.
    void WhenReady(std::function<void()> Ready);
    bool IsReady() const { return Fired; }
    QStringList OpenSteps() const;
    // The bound has passed (its timer; tests call it).
    void Expire();

private:
    void FireIfDone();

    QStringList Names;
    QList<bool> Open;
    std::function<void()> ReadyAction;
    bool Fired = false;
    bool Settling = false;
    QTimer Bound;
};

// The device's one list, kept for the life of the process.
CLASS_STARTUP_STEPS &SYNCHRO_StartupSteps();

#endif
