#include "LAUNCHER_ClassLauncherBackEnd.h"

#include "LAUNCHER_MessageBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QVariant>
#include <QWidget>

namespace
{
CLASS_LAUNCHER_BACKEND::T_WINDOW_MAKER WindowMaker = nullptr;
// The smallest the window shrinks to on a small screen.
QSize const MinimumSize(480, 360);

QRect &AreaGiven()
{
    static QRect Instance;
    return Instance;
}

QSize FrameOf(QWidget const *Window)
{
    return Window->frameGeometry().size() - Window->geometry().size();
}
}

CLASS_LAUNCHER_BACKEND::CLASS_LAUNCHER_BACKEND(QObject *Parent) : QObject(Parent) {}

CLASS_LAUNCHER_BACKEND::~CLASS_LAUNCHER_BACKEND()
{
    delete LauncherWindow;
}

void CLASS_LAUNCHER_BACKEND::SetAvailableArea(QRect const &NewArea)
{
    AreaGiven() = NewArea;
}

void CLASS_LAUNCHER_BACKEND::SetWindowMaker(T_WINDOW_MAKER Maker)
{
    WindowMaker = Maker;
}

void CLASS_LAUNCHER_BACKEND::Init()
{
    if (WindowMaker == nullptr)
        return;
    LauncherWindow = WindowMaker();
    QScreen const *Screen = QGuiApplication::primaryScreen();
    Area = !AreaGiven().isNull() ? AreaGiven()
           : Screen != nullptr   ? Screen->availableGeometry()
                                 : QRect(QPoint(0, 0), WindowSize());
    FitToScreen(LauncherWindow, Area);
    FittedFrame = FrameOf(LauncherWindow);
    // The window manager frames the window after it is mapped, some time
    // after show: it is fitted again when the frame it gets differs from
    // the one it was fitted with (a move or resize of the user's keeps it).
    LauncherWindow->installEventFilter(this);
    LauncherWindow->show();
}

bool CLASS_LAUNCHER_BACKEND::eventFilter(QObject *Watched, QEvent *Event)
{
    QEvent::Type const Type = Event->type();
    if (Watched == LauncherWindow && (Type == QEvent::Move || Type == QEvent::Resize || Type == QEvent::Show) &&
        FrameOf(LauncherWindow) != FittedFrame)
    {
        FittedFrame = FrameOf(LauncherWindow);
        FitToScreen(LauncherWindow, Area);
    }
    return QObject::eventFilter(Watched, Event);
}

QSize CLASS_LAUNCHER_BACKEND::WindowSize()
{
    return QSize(1350, 900);
}

void CLASS_LAUNCHER_BACKEND::FitToScreen(QWidget *Window, QRect const &Available)
{
    QSize const Frame = Window->frameGeometry().size() - Window->geometry().size();
    QSize const Room = Available.size() - Frame;
    if (Room.width() >= WindowSize().width() && Room.height() >= WindowSize().height())
    {
        Window->setMinimumSize(WindowSize());
        return;
    }
    QSize const Fitted = Room.boundedTo(WindowSize()).expandedTo(MinimumSize);
    Window->setMinimumSize(MinimumSize);
    Window->resize(Fitted);
    Window->move(Available.topLeft());
}

void CLASS_LAUNCHER_BACKEND::Close()
{
    if (LauncherWindow == nullptr)
    {
        QCoreApplication::quit();
        return;
    }
    LauncherWindow->setProperty(LAUNCHER_QUIT_SIGNAL_PROPERTY, true);
    // No one answers what is up: each dialog closes, and a close already
    // under way (its question was up) goes on as this one.
    LAUNCHER_CloseDialogs();
    LauncherWindow->close();
}
