// lanvik: the launcher of the simulated devices.
#include "LAUNCHER/LAUNCHER_ClassLauncherBackEnd.h"
#include "LAUNCHER/LAUNCHER_ClassSingleApplication.h"
#include "LAUNCHER/LAUNCHER_QuitSignals.h"
#include "LAUNCHER/LAUNCHER_Traces.h"
#include "LAUNCHER/LAUNCHER_Types.h"
#include "QT_UTILS/UTILS_CommandLine.h"
#include "launcher_gui/GUI_ClassLauncherWindow.h"

#include <QMessageBox>
#include <QThread>
#include <cstdlib>

namespace
{
QString const Help =
    QStringLiteral("Usage: lanvik [--help | --version]\n"
                   "The launcher of the " LAUNCHER_PRODUCT_NAME ": in its window you make, save, duplicate,\n"
                   "export and import sessions and start, stop and restart the simulated device, draxim,\n"
                   "on one of them. It takes no argument; one lanvik runs per user.\n"
                   "\n"
                   "Options:\n"
                   "  -h, --help    print this help and exit\n"
                   "  --version     print the version and exit\n"
                   "\n"
                   "The manual page: man lanvik");
}

int main(int argc, char *argv[])
{
    // Before the application object: no display is needed for them.
    if (UTILS_AnswerStandardOption(argc, argv, Help, QStringLiteral("lanvik " LAUNCHER_VERSION)))
        return 0;
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);

    CLASS_SINGLE_APPLICATION Application(argc, argv);
    // The archive comment of an exported session: display name and version.
    Application.setApplicationDisplayName(LAUNCHER_PRODUCT_NAME);
    Application.setApplicationVersion(LAUNCHER_VERSION);
    // A logout (SIGHUP, SIGTERM) or Ctrl-C ends the launcher: before the
    // window exists the event loop just ends; then it closes the window,
    // which stops the running session, and the launcher exits with 0.
    CLASS_QUIT_SIGNALS QuitSignals;
    QMetaObject::Connection const EarlyQuit =
        QObject::connect(&QuitSignals, &CLASS_QUIT_SIGNALS::SIGNAL_Quit, &Application, &QCoreApplication::quit);
    if (!Application.LockAppli())
    {
        QMessageBox Box(QMessageBox::Critical, "Error", "Application already running.", QMessageBox::Ok);
        Box.exec();
        std::exit(1);
    }

    LAUNCHER_RegisterValueTypes();
    QThread::currentThread()->setObjectName("THREAD_MAIN");
    TraceWorkerThread = new QThread;
    QObject::connect(&Application, &QCoreApplication::aboutToQuit, TraceWorkerThread,
                     []() { TraceWorkerThread->exit(0); });
    TraceWorkerThread->setObjectName("THREAD_TRACES");
    TRACES_Init(Application, TraceWorkerThread);
    TraceWorkerThread->start();

    CLASS_LAUNCHER_BACKEND::SetWindowMaker([]() -> QWidget * { return new CLASS_LAUNCHER_WINDOW(nullptr); });
    CLASS_LAUNCHER_BACKEND BackEnd(nullptr);
    BackEnd.Init();
    QObject::disconnect(EarlyQuit);
    QObject::connect(&QuitSignals, &CLASS_QUIT_SIGNALS::SIGNAL_Quit, &BackEnd, &CLASS_LAUNCHER_BACKEND::Close);
    int const ExitCode = Application.exec();
    return ExitCode;
}
