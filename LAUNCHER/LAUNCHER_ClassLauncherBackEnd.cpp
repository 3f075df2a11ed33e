#include "LAUNCHER_ClassLauncherBackEnd.h"

#include "launcher_gui/GUI_ClassLauncherWindow.h"

#include <QCoreApplication>

CLASS_LAUNCHER_BACKEND::CLASS_LAUNCHER_BACKEND(QObject *Parent) : QObject(Parent) {}

CLASS_LAUNCHER_BACKEND::~CLASS_LAUNCHER_BACKEND()
{
    delete LauncherWindow;
}

void CLASS_LAUNCHER_BACKEND::Init()
{
    LauncherWindow = new CLASS_LAUNCHER_WINDOW(nullptr);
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
