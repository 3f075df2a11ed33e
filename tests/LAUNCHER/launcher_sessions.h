#ifndef LAUNCHER_SESSIONS_H
#define LAUNCHER_SESSIONS_H

// Saved sessions as lanvik writes them, for the tests and the benchmarks:
// one settings.ini of each device type, and many session folders made of them.

#include "LAUNCHER/DEVICE/DEVICE_ClassMainBackEnd.h"
#include "LAUNCHER/DEVICE/DEVICE_Helpers.h"
#include "launcher_gui/GUI_ClassGlobalSetup.h"
#include "launcher_gui/GUI_ClassMainWindow.h"
#include "launcher_gui/GUI_ClassSelectPlatform.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QSettings>
#include <memory>

namespace LauncherSessions
{
int const DeviceTypes = 7;

// The settings.ini of a session of each device type (row 0 to 6) saved by the
// launcher's own back end in the sessions root, which is emptied afterwards.
inline QList<QByteArray> SettingsOfEachType()
{
    QList<QByteArray> Files;
    auto Window = std::make_unique<CLASS_MAIN_WINDOW>(nullptr);
    auto *BackEnd = new CLASS_MAIN_BACKEND(Window.get(), Window.get());
    for (int Row = 0; Row < DeviceTypes; ++Row)
    {
        BackEnd->CreateSession();
        auto *Form = dynamic_cast<CLASS_GLOBAL_SETUP *>(BackEnd->Sessions().last()->Form);
        Form->Platform()->SetDeviceType(Row);
        BackEnd->SaveSession(BackEnd->Sessions().size() - 1);
        QFile File(BackEnd->Sessions().last()->Folder + "/settings.ini");
        Files << (File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray());
    }
    Window.reset();
    QDir(DEVICE_Helprs_SessionsRoot()).removeRecursively();
    return Files;
}

// Count session folders in the sessions root, the device types in turn,
// labelled "Show 0", "Show 1"...
inline void MakeSessions(int Count, QList<QByteArray> const &Files)
{
    QString const Root = DEVICE_Helprs_SessionsRoot();
    for (int i = 0; i < Count; ++i)
    {
        QString const Folder = Root + QString("Meridane2026_01_01_10_%1_00").arg(i, 2, 10, QChar('0'));
        QDir().mkpath(Folder);
        QFile File(Folder + "/settings.ini");
        if (File.open(QIODevice::WriteOnly))
            File.write(Files.value(i % Files.size()));
        File.close();
        QSettings(Folder + "/settings.ini", QSettings::IniFormat).setValue("NAME", QString("Show %1").arg(i));
    }
}
} // namespace LauncherSessions

#endif
