// lanvik: the launcher of the simulated devices.
#include "LAUNCHER/LAUNCHER_ClassLauncherBackEnd.h"
#include "LAUNCHER/LAUNCHER_ClassSingleInstance.h"
#include "LAUNCHER/LAUNCHER_CommandLine.h"
#include "LAUNCHER/LAUNCHER_QuitSignals.h"
#include "LAUNCHER/LAUNCHER_Traces.h"
#include "LAUNCHER/LAUNCHER_Types.h"
#include "QT_UTILS/UTILS_CommandLine.h"
#include "launcher_gui/GUI_ClassLauncherWindow.h"

#include <QApplication>
#include <QList>
#include <QThread>

#include <cstdio>
#include <tuple>
#include <unistd.h>

namespace
{
QString const UsageLine = QStringLiteral("Usage: lanvik [QT-OPTION...]  (lanvik --help for more)");
QString const Help =
    QStringLiteral("Usage: lanvik [QT-OPTION...]\n"
                   "The launcher of the " LAUNCHER_PRODUCT_NAME ": in its window you make, save, duplicate,\n"
                   "export and import sessions and start, stop and restart the simulated device, draxim,\n"
                   "on one of them. It takes no argument but Qt's own options (-platform NAME,\n"
                   "-display DISPLAY, -style STYLE...: man lanvik lists them); one lanvik runs per user.\n"
                   "\n"
                   "Options:\n"
                   "  -h, --help    print this help and exit\n"
                   "  --version     print the version and exit\n"
                   "\n"
                   "Exit status: 0 once the window is closed or after SIGTERM, SIGHUP or SIGINT,\n"
                   "4 when the stop of the running session then lost settings (or may have),\n"
                   "1 when another lanvik of the user runs, 2 when the display cannot be opened,\n"
                   "255 for a command-line error.\n"
                   "The manual page: man lanvik");
// Exit code 1 says that another launcher runs.
int const CommandLineErrorCode = 255;
int const NoDisplayCode = 2;

// Qt's messages while the application object opens the display: kept (up
// to HeldLimit), and passed on once it opened; a fatal one (no platform
// could start) becomes one line and exit status NoDisplayCode rather than
// an abort.
int const HeldLimit = 100;
QtMessageHandler PreviousHandler = nullptr;
QByteArray DisplayName;
QList<std::tuple<QtMsgType, QString>> &HeldMessages()
{
    static QList<std::tuple<QtMsgType, QString>> Instance;
    return Instance;
}

void OpeningDisplay(QtMsgType Type, QMessageLogContext const &, QString const &Message)
{
    if (Type != QtFatalMsg)
    {
        if (HeldMessages().size() < HeldLimit)
            HeldMessages().append(std::make_tuple(Type, Message));
        return;
    }
    QByteArray const Line = DisplayName.isEmpty() ? QByteArray("lanvik: cannot open the display: DISPLAY is not set "
                                                               "(or give -platform offscreen)\n")
                                                  : "lanvik: cannot open the display \"" + DisplayName + "\"\n";
    if (::write(STDERR_FILENO, Line.constData(), size_t(Line.size())) < 0)
        ::_exit(NoDisplayCode);
    ::_exit(NoDisplayCode);
}

// The display lanvik is to open: Qt's -display option, else DISPLAY.
QByteArray DisplayOf(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "-display") == 0 || qstrcmp(argv[i], "--display") == 0)
            return argv[i + 1];
    return qgetenv("DISPLAY");
}
}

int main(int argc, char *argv[])
{
    // Before the application object: no display is needed for them.
    if (UTILS_AnswerStandardOption(argc, argv, Help, QStringLiteral("lanvik " LAUNCHER_VERSION)))
        return 0;
    QString const Refused = LAUNCHER_CommandLineError(argc, argv);
    if (!Refused.isEmpty())
    {
        UTILS_PrintUsageError(QStringLiteral("lanvik"), Refused, UsageLine);
        return CommandLineErrorCode;
    }
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);

    // A logout (SIGHUP, SIGTERM) or Ctrl-C ends the launcher: once it holds
    // the user's lock, the signal waits until it can be handled; before the
    // window exists the event loop just ends; then it closes the window,
    // which stops the running session, and the launcher exits with 0.
    CLASS_QUIT_SIGNALS::Hold();
    CLASS_SINGLE_INSTANCE Instance;
    if (!Instance.Lock())
    {
        CLASS_QUIT_SIGNALS::Release();
        return LAUNCHER_RefuseSecondInstance(argc, argv);
    }

    DisplayName = DisplayOf(argc, argv);
    PreviousHandler = qInstallMessageHandler(OpeningDisplay);
    QApplication Application(argc, argv);
    qInstallMessageHandler(PreviousHandler);
    for (auto const &Held : HeldMessages())
    {
        QMessageLogContext const Context;
        if (PreviousHandler != nullptr)
            PreviousHandler(std::get<0>(Held), Context, std::get<1>(Held));
        else
            fprintf(stderr, "%s\n", qPrintable(std::get<1>(Held)));
    }
    HeldMessages().clear();
    // No display name: the window system would append it to every title.
    Application.setApplicationVersion(LAUNCHER_VERSION);
    CLASS_QUIT_SIGNALS QuitSignals;
    QMetaObject::Connection const EarlyQuit =
        QObject::connect(&QuitSignals, &CLASS_QUIT_SIGNALS::SIGNAL_Quit, &Application, &QCoreApplication::quit);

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
