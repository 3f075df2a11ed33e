#include "LAUNCHER_ClassLauncherBackEnd.h"

#include <QCoreApplication>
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
}

CLASS_LAUNCHER_BACKEND::CLASS_LAUNCHER_BACKEND(QObject *Parent) : QObject(Parent) {}

CLASS_LAUNCHER_BACKEND::~CLASS_LAUNCHER_BACKEND()
{
    delete LauncherWindow;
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
    QRect const Available = Screen != nullptr ? Screen->availableGeometry() : QRect(QPoint(0, 0), WindowSize());
    FitToScreen(LauncherWindow, Available);
    LauncherWindow->show();
    // The window manager's frame is known once shown.
    FitToScreen(LauncherWindow, Available);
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
    if (LauncherWindow != nullptr)
    {
        LauncherWindow->setProperty(LAUNCHER_QUIT_SIGNAL_PROPERTY, true);
        LauncherWindow->close();
    }
    else
        QCoreApplication::quit();
}
