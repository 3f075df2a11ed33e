#include "LAUNCHER_ClassSingleInstance.h"

#include "LAUNCHER_MessageBox.h"
#include "LAUNCHER_Types.h"
#include "LAUNCHER_UserFolder.h"

#include <QApplication>
#include <QLockFile>
#include <QStandardPaths>

#include <cstdio>
#include <unistd.h>

namespace
{
QString const Refusal = QStringLiteral("Application already running.");

// While the box's application object is made: Qt's messages about a display
// it cannot open are dropped (the refusal is on the standard error already),
// and its fatal error ends the process with 1 instead of an abort.
void NoDisplayHandler(QtMsgType Type, QMessageLogContext const &, QString const &)
{
    if (Type == QtFatalMsg)
    {
        std::fflush(stderr);
        ::_exit(1);
    }
}
}

CLASS_SINGLE_INSTANCE::~CLASS_SINGLE_INSTANCE()
{
    delete File;
}

QString CLASS_SINGLE_INSTANCE::LockPath()
{
    // The runtime folder is the user's own (0700); without one, a folder of
    // the user's own in the user's cache.
    QString Folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (Folder.isEmpty())
        Folder = LAUNCHER_UserFolder();
    return Folder + QString("/lanvik-%1.lock").arg(::getuid());
}

bool CLASS_SINGLE_INSTANCE::Lock()
{
    if (File == nullptr)
    {
        File = new QLockFile(LockPath());
        // A lock is stale only when its process is gone, however old it is.
        File->setStaleLockTime(0);
    }
    // tryLock removes a lock whose process has died and takes it.
    return File->isLocked() || File->tryLock(0);
}

int LAUNCHER_RefuseSecondInstance(int &Argc, char **Argv)
{
    std::fprintf(stderr, "lanvik: %s\n", qPrintable(Refusal));
    std::fflush(stderr);
    QtMessageHandler const Previous = qInstallMessageHandler(NoDisplayHandler);
    QApplication Application(Argc, Argv);
    qInstallMessageHandler(Previous);
    QString const Platform = QGuiApplication::platformName();
    if (Platform == QLatin1String("offscreen") || Platform == QLatin1String("minimal"))
        return 1;
    Application.setApplicationDisplayName(LAUNCHER_PRODUCT_NAME);
    LAUNCHER_ShowBox(nullptr, QMessageBox::Critical, "Error", Refusal);
    return 1;
}
