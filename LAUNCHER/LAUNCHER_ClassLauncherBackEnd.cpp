#include "LAUNCHER_ClassLauncherBackEnd.h"

#include <QCoreApplication>
#include <QWidget>

namespace
{
CLASS_LAUNCHER_BACKEND::T_WINDOW_MAKER WindowMaker = nullptr;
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
    LauncherWindow->setMinimumSize(1350, 900);
    LauncherWindow->show();
}

void CLASS_LAUNCHER_BACKEND::Close()
{
    if (LauncherWindow != nullptr)
        LauncherWindow->close();
    else
        QCoreApplication::quit();
}
