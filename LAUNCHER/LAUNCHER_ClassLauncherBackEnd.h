#ifndef LAUNCHER_CLASSLAUNCHERBACKEND_H
#define LAUNCHER_CLASSLAUNCHERBACKEND_H

// Creates and shows the launcher window and owns it for the event loop. The
// window is made by the function the program registers (the windows are a
// library above this one).

#include <QObject>

class QWidget;

class CLASS_LAUNCHER_BACKEND : public QObject
{
    Q_OBJECT
public:
    typedef QWidget *(*T_WINDOW_MAKER)();

    explicit CLASS_LAUNCHER_BACKEND(QObject *Parent);
    ~CLASS_LAUNCHER_BACKEND() override;

    // What Init calls to make the window (with no parent).
    static void SetWindowMaker(T_WINDOW_MAKER Maker);

    void Init();
    // What closing the window does: the event loop ends, then the running
    // session is stopped as the window goes.
    void Close();
    QWidget *Window() const { return LauncherWindow; }

private:
    QWidget *LauncherWindow = nullptr;
};

#endif
