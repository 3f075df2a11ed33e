#include "APP_Startup.h"

#include "MACHINE_CONFIG/MACHINE_CONFIG_ClassIniFileParser.h"
#include "QT_COMDRIVER/PortTCP/COMDRIVER_EarlyListeners.h"
#include "QT_UTILS/UTILS_LeaveProcessor.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"
#include "VARS_IF/VARS_IF_ClassServerTools.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <atomic>

QThread *BlockingRequestThreadRead = nullptr;
QThread *BlockingRequestThreadWrite = nullptr;
QThread *TraceWorkerThread = nullptr;
QThread *UpdaterWorkerThread = nullptr;
QThread *WebTaviWorkerThread = nullptr;

namespace
{
QThread *NewNamedThread(char const *Name)
{
    QThread *Thread = new QThread();
    Thread->setObjectName(QString::fromLatin1(Name));
    return Thread;
}
}

void APP_ListenEarly(int Argc, char **Argv)
{
    // The one form main accepts: a session folder and nothing else.
    if (Argc != 2 || Argv[1][0] == '-')
        return;
    QString const Session = QString::fromLocal8Bit(Argv[1]);
    if (!QFileInfo(Session).isDir())
        return;
    CLASS_INI_FILE_PARSER::T_SERVER_PORTS const Ports =
        CLASS_INI_FILE_PARSER::ReadServerPorts(Session + QStringLiteral("/settings.ini"));
    for (int Port : {Ports.IntQvpPort, Ports.IntQvjPort})
        if (Port > 0 && Port <= 65535)
            ComDriver_ListenEarly(static_cast<quint16>(Port));
    // Until the start-up has ended the device is not ready: a client asking
    // whether it is has its answer while the rest of the device is built.
    if (Ports.IntQvpPort > 0 && Ports.IntQvpPort <= 65535)
        ComDriver_AnswerEarly(static_cast<quint16>(Ports.IntQvpPort), APP_EARLY_REQUEST, APP_EARLY_ANSWER,
                              VARS_IF_QVP_MAX_CLIENTS);
}

void APP_CreateWorkerThreads()
{
    BlockingRequestThreadRead = NewNamedThread("THREAD_BLOCKING");
    BlockingRequestThreadWrite = NewNamedThread("THREAD_BLOCKING_WRITE");
    TraceWorkerThread = NewNamedThread("THREAD_TRACES");
    UpdaterWorkerThread = NewNamedThread("THREAD_UPDATER");
    WebTaviWorkerThread = NewNamedThread("THREAD_WEBTAVI");
}

QList<QThread *> APP_WorkerThreads()
{
    QList<QThread *> Threads;
    for (QThread *Thread : {BlockingRequestThreadRead, BlockingRequestThreadWrite, TraceWorkerThread,
                            UpdaterWorkerThread, WebTaviWorkerThread})
        if (Thread != nullptr)
            Threads.append(Thread);
    return Threads;
}

void APP_StartWorkerThreads()
{
    for (QThread *Thread : APP_WorkerThreads())
        UTILS_StartThreadAway(Thread);
}

void APP_FlushAndStopBanks()
{
    if (VarsMemFatObj != nullptr)
        VarsMemFatObj->FlushAndStopBanks();
}

namespace
{
std::atomic<bool> ExitStarted{false};
}

bool APP_ExitStarted()
{
    return ExitStarted.load();
}

void APP_ExitHandler(int Code)
{
    ExitStarted = true;
    APP_FlushAndStopBanks();
    for (QThread *Thread : APP_WorkerThreads())
    {
        Thread->quit();
        Thread->wait(250);
    }
    QCoreApplication::exit(Code);
}

void APP_ExitNoWait(int Code)
{
    ExitStarted = true;
    APP_FlushAndStopBanks();
    for (QThread *Thread : APP_WorkerThreads())
        Thread->quit();
    QCoreApplication::exit(Code);
    // Called from the web server's thread, possibly before the main loop has
    // started (which would forget the request): posted as well.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [Code] { QCoreApplication::exit(Code); }, Qt::QueuedConnection);
}
