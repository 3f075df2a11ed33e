#ifndef LAUNCHER_CLASSLAUNCHERBACKEND_H
#define LAUNCHER_CLASSLAUNCHERBACKEND_H

// Creates and shows the launcher window and owns it for the event loop.

#include <QObject>

class CLASS_LAUNCHER_WINDOW;

class CLASS_LAUNCHER_BACKEND : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_LAUNCHER_BACKEND(QObject *Parent);
    ~CLASS_LAUNCHER_BACKEND() override;

    void Init();
    // What closing the window does: the event loop ends, then the running
    // session is stopped as the window goes.
    void Close();
    CLASS_LAUNCHER_WINDOW *Window() const { return LauncherWindow; }

private:
    CLASS_LAUNCHER_WINDOW *LauncherWindow = nullptr;
};

#endif
