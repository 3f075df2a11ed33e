#ifndef LAUNCHER_QUITSIGNALS_H
#define LAUNCHER_QUITSIGNALS_H

// SIGTERM, SIGHUP and SIGINT turned into a Qt signal of the main thread (a
// self-pipe read by a socket notifier), so that a logout or Ctrl-C ends the
// launcher the way closing its window does.

#include <QObject>

class QSocketNotifier;

class CLASS_QUIT_SIGNALS : public QObject
{
    Q_OBJECT
public:
    // One object per process: it installs the handlers, its destructor
    // gives the signals their default action back.
    explicit CLASS_QUIT_SIGNALS(QObject *Parent = nullptr);
    ~CLASS_QUIT_SIGNALS() override;

    bool IsValid() const { return Notifier != nullptr; }

    // Holds the three signals back (blocked in the calling thread, and in the
    // threads it starts meanwhile) until the object is made, which handles
    // those received meanwhile, or until Release: what the process does
    // before it can handle them (it takes the user's lock) is not cut short.
    static void Hold();
    // Gives the signals back their mask of before Hold.
    static void Release();

signals:
    // Emitted from the event loop once per signal received.
    void SIGNAL_Quit(int Signal);

private:
    void Drain();
    QSocketNotifier *Notifier = nullptr;
};

#endif
