#ifndef LAUNCHER_CLASSLAUNCHERBACKEND_H
#define LAUNCHER_CLASSLAUNCHERBACKEND_H

// Creates and shows the launcher window and owns it for the event loop. The
// window is made by the function the program registers (the windows are a
// library above this one).

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

// Set on the window when a quit signal closes it: no question is asked.
#define LAUNCHER_QUIT_SIGNAL_PROPERTY "lanvikQuitSignal"

class CLASS_LAUNCHER_BACKEND : public QObject
{
    Q_OBJECT
public:
    typedef QWidget *(*T_WINDOW_MAKER)();

    explicit CLASS_LAUNCHER_BACKEND(QObject *Parent);
    ~CLASS_LAUNCHER_BACKEND() override;

    // What Init calls to make the window (with no parent).
    static void SetWindowMaker(T_WINDOW_MAKER Maker);

    // Makes the window, fits it to the primary screen's available area and
    // shows it; fits it again once the window manager has framed it (its
    // frame, title bar included, lies in the area).
    void Init();
    // The area Init fits the window in, in place of the primary screen's (a
    // null rectangle: the screen's again).
    static void SetAvailableArea(QRect const &Area);
    // The window's size rule: on a screen that holds the window's own size
    // (WindowSize) that is its minimum; on a smaller one it fills the
    // available area given and its content scrolls.
    static void FitToScreen(QWidget *Window, QRect const &Available);
    static QSize WindowSize();
    // A quit signal closes the window (no question asked): the event loop
    // ends, then the running session is stopped as the window goes.
    void Close();
    QWidget *Window() const { return LauncherWindow; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QWidget *LauncherWindow = nullptr;
    // The area the window is fitted in, and the frame size it was fitted with.
    QRect Area;
    QSize FittedFrame;
};

#endif
