#include "VARS_IF_ClassWebTaviManager.h"

#include "QT_TRACES/TRACES_Helpers.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_QvProcess.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "VARS_IF/SYNCHRO/SYNCHRO_StartupSteps.h"
#include "VARS_IF/VARS_IF_WebServerPlaces.h"
#include "catalogue/CATALOGUE_External.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSemaphore>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

CLASS_WEBTAVI_MANAGER *WEBTAVIInitObj = nullptr;
char const WEBTAVI_SCRIPT[] = "QV_APPS/webapp-bundle/dist/server/server.app.js";
char const WEBTAVI_STARTED_LINE[] = "web server: http://";

#define WEBTAVI_FILE "VARS_IF/WEBTAVI/VARS_IF_ClassWebTaviManager"

namespace
{
// A stop asks the server to end (SIGTERM) and kills what is left of it
// after this (said in draxim(1)).
constexpr int StopTimeoutMs = 5000;
// How long a port in use is tried again, and how often.
constexpr int ListenRetryMs = 3000;
constexpr int ListenRetryStepMs = 100;
// What the server says on its error output when it cannot start.
QByteArray const CannotStart = QByteArrayLiteral("web server: cannot start: ");
}

// POSIX calls, not QTcpServer: its listen takes a backlog of 50, and its
// notifier would accept connections that belong to the web server.
int const WEBTAVI_HTTP_SEND_BUFFER = 200 * 1024;
int const WEBTAVI_HTTP_NOT_SENT_LOW = 16 * 1024;

int WEBTAVI_Listen(int Port, QString const &Name, QString &Error, int SendBuffer, int NotSentLow)
{
    QElapsedTimer Clock;
    Clock.start();
    for (;;)
    {
        int const Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int Why = errno;
        if (Fd >= 0)
        {
            // As any server: a connection of an earlier run in TIME_WAIT does not hold the port.
            int const On = 1;
            ::setsockopt(Fd, SOL_SOCKET, SO_REUSEADDR, &On, sizeof(On));
            // Connections taken from the port have it as theirs.
            if (SendBuffer > 0)
                ::setsockopt(Fd, SOL_SOCKET, SO_SNDBUF, &SendBuffer, sizeof(SendBuffer));
            if (NotSentLow > 0)
                ::setsockopt(Fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &NotSentLow, sizeof(NotSentLow));
            sockaddr_in Address = {};
            Address.sin_family = AF_INET;
            Address.sin_port = htons(quint16(Port));
            Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(Fd, reinterpret_cast<sockaddr *>(&Address), sizeof(Address)) == 0 && ::listen(Fd, 511) == 0)
                return Fd;
            Why = errno;
            ::close(Fd);
        }
        if (Fd < 0 || Why != EADDRINUSE || Clock.elapsed() >= ListenRetryMs)
        {
            Error = QStringLiteral("cannot listen on the %1: %2").arg(Name, QString::fromLocal8Bit(std::strerror(Why)));
            return -1;
        }
        QThread::msleep(ListenRetryStepMs);
    }
}

WEBTAVI_COMMAND WEBTAVI_BuildCommand(QString const &ProgramFolder, int HttpPort, int ExtQvjPort, int IntQvjPort,
                                     QList<int> const &Tk880Ports)
{
    WEBTAVI_COMMAND Command;
    Command.Program = ProgramFolder + "/node/bin/node";
    Command.Arguments << QString::fromLatin1(WEBTAVI_SCRIPT) << QStringLiteral("--HTTP_PORT=%1").arg(HttpPort)
                      << QStringLiteral("--QVJ_PORT=%1").arg(ExtQvjPort)
                      << QStringLiteral("--BRIDGE_PORT=%1").arg(IntQvjPort) << QStringLiteral("--HTTP_FD=3")
                      << QStringLiteral("--QVJ_EXT_FD=4");
    for (int N = 0; N < 3; ++N)
        Command.Arguments << QStringLiteral("--TK880_%1_PORT=%2").arg(N + 1).arg(Tk880Ports.value(N));
    return Command;
}

CLASS_WEBTAVI_MANAGER::CLASS_WEBTAVI_MANAGER(QObject *Parent)
    : QObject(Parent), Process(new CLASS_UTILS_SERVERPROCESS(false, false, this)), StartBound(this), Restart(this)
{
    Process->SetLineOutput(true);
    connect(Process, &CLASS_UTILS_SERVERPROCESS::SIGNAL_Line, this, &CLASS_WEBTAVI_MANAGER::Line);
    // A crash is signalled before the runner is idle: its end is the
    // finished signal that follows.
    connect(Process, &CLASS_UTILS_SERVERPROCESS::SIGNAL_QvProcessHasFinished, this, &CLASS_WEBTAVI_MANAGER::Ended);
    connect(Process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &CLASS_WEBTAVI_MANAGER::Ended);
    StartBound.setSingleShot(true);
    StartBound.setInterval(StartTimeoutMs);
    connect(&StartBound, &QTimer::timeout, this,
            [this] { Fail(QStringLiteral("it did not say it serves within %1 s").arg(StartTimeoutMs / 1000)); });
    Restart.setSingleShot(true);
    connect(&Restart, &QTimer::timeout, this, &CLASS_WEBTAVI_MANAGER::Spawn);
    connect(this, &CLASS_WEBTAVI_MANAGER::SIGNAL_StartWebTavi, this, &CLASS_WEBTAVI_MANAGER::ExecWEBTAVIWithQVProcess,
            Qt::QueuedConnection);
    if (xSHUTDOWN_REQUEST_Desc != nullptr)
        connect(xSHUTDOWN_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_WEBTAVI_MANAGER::KillWebTavi,
                Qt::QueuedConnection);

    CLASS_VARS *Enable = xCTRL_CUEDECK_ENABLE_Desc;
    CLASS_VARS *Status = xCTRL_CUEDECK_STATUS_Desc;
    if (Enable != nullptr && Status != nullptr)
    {
        CLASS_VARS_INDEX const *Index = Enable->GetIndex();
        QList<int> Controllers;
        if (Index != nullptr && Index->GetNumberOfDimensions() > 0)
            Controllers = Enable->GetDimInList(Index->GetDim(0));
        for (int Controller : Controllers)
            Status->Set(VAR_EVT_SRC_INTERNAL, Enable->Get(VAR_EVT_SRC_INTERNAL, {Controller}).toBool() ? 1 : 0,
                        {Controller});
        connect(Enable, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_WEBTAVI_MANAGER::CuedeckEnableChanged,
                Qt::QueuedConnection);
    }
}

CLASS_WEBTAVI_MANAGER::~CLASS_WEBTAVI_MANAGER()
{
    Stopping = true;
    Process->ShellProcessStop(StopTimeoutMs);
    SetListeners({});
}

void CLASS_WEBTAVI_MANAGER::SetListeners(QList<int> const &Fds)
{
    for (int Fd : Listeners)
        ::close(Fd);
    Listeners = Fds;
    Process->SetInheritedDescriptors(Listeners);
}

void CLASS_WEBTAVI_MANAGER::CuedeckEnableChanged(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                 QVariant const &Value)
{
    if (xCTRL_CUEDECK_STATUS_Desc != nullptr)
        xCTRL_CUEDECK_STATUS_Desc->LinearSet(VAR_EVT_SRC_INTERNAL, Value.toBool() ? 1 : 0, LinearIndex);
}

void CLASS_WEBTAVI_MANAGER::ExecWEBTAVIWithQVProcess(QString const &Prog, QStringList const &Args)
{
    Program = Prog;
    Arguments = Args;
    // What the session or the installation lacks is said plainly, not as a
    // program that could not run.
    if (!QFileInfo(Arguments.value(0)).isFile())
        return Fail(QStringLiteral("the session has no web application (%1 is missing)")
                        .arg(QDir::current().filePath(Arguments.value(0))));
    if (!QFileInfo(Program).isExecutable())
        return Fail(QStringLiteral("%1 cannot be run").arg(Program));
    StartBound.start();
    Spawn();
}

void CLASS_WEBTAVI_MANAGER::Spawn()
{
    if (Stopping || Failed)
        return;
    // The pass of the device connections travels on the standard input alone.
    Process->SetStandardInput(VARS_IF_WebServerInput());
    Process->SetExtraEnvironment(VARS_IF_WebServerEnvironment());
    LastError.clear();
    Running = true;
    RunClock.start();
    Process->ShellProcessStartDetached(Program, Arguments);
    bool const Up = Process->waitForStarted(StartTimeoutMs);
    // Its workers' connections take the kept places (0 while none runs).
    VARS_IF_SetWebServerProcess(Up ? Process->processId() : 0);
    if (!Up)
        Ended();
}

void CLASS_WEBTAVI_MANAGER::Line(bool IsError, QByteArray const &Text)
{
    QString const Said = QString::fromUtf8(Text);
    if (IsError)
    {
        LastError = Said;
        QvTracesLevelError(TRACE_LOCATION(WEBTAVI_FILE) + "Web server: " + Said, 0);
        return;
    }
    QvTracesLevelInfo(TRACE_LOCATION(WEBTAVI_FILE) + Said, 0);
    if (Started || !Text.startsWith(WEBTAVI_STARTED_LINE))
        return;
    Started = true;
    StartBound.stop();
    emit SIGNAL_Started();
}

void CLASS_WEBTAVI_MANAGER::Ended()
{
    if (!Running || Process->state() != QProcess::NotRunning)
        return;
    Running = false;
    if (Stopping || Failed)
        return;
    int const Code = Process->GetLastShellExitCode();
    QString const How = QStringLiteral("it ended with status %1").arg(Code);
    if (!Started)
    {
        QString Reason =
            LastError.startsWith(QString::fromLatin1(CannotStart)) ? LastError.mid(CannotStart.size()) : LastError;
        return Fail(Reason.isEmpty() ? How : Reason);
    }
    if (RunClock.elapsed() >= RestartResetMs)
        RestartDelayMs = RestartMinMs;
    QvTracesLevelError(TRACE_LOCATION(WEBTAVI_FILE) + "The web server stopped (" + How + "); started again in " +
                           QString::number(RestartDelayMs) + " ms",
                       0);
    Restart.start(RestartDelayMs);
    RestartDelayMs = qMin(RestartDelayMs * 2, int(RestartMaxMs));
}

void CLASS_WEBTAVI_MANAGER::Fail(QString const &Reason)
{
    if (Started || Failed || Stopping)
        return;
    Failed = true;
    StartBound.stop();
    QvTracesLevelError(TRACE_LOCATION(WEBTAVI_FILE) + "The web server did not start: " + Reason, 0);
    Process->ShellProcessStop(StopTimeoutMs);
    SetListeners({});
    emit SIGNAL_StartFailed(Reason);
}

void CLASS_WEBTAVI_MANAGER::Stop()
{
    Stopping = true;
    StartBound.stop();
    Restart.stop();
    // Connections made from now on are refused, not left waiting for a
    // server that ends (one waiting would be reset): the server closes its
    // copies of the listening sockets as its stop begins.
    SetListeners({});
    Process->ShellProcessStop(StopTimeoutMs);
}

void CLASS_WEBTAVI_MANAGER::KillWebTavi()
{
    int const Request = VarsHelpers_GetOr(xSHUTDOWN_REQUEST_Desc, VAR_EVT_SRC_INTERNAL, {}, 0).toInt();
    int ExitCode = 0;
    if (Request == 2)
        ExitCode = 0;
    else if (Request == 1)
        ExitCode = 1;
    else
        return;
    Stop();
    emit SIGNAL_CloseWebTAVI(ExitCode);
}

QString WEBTAVI_Init(int HttpPort, int ExtQvjPort, int IntQvjPort, QList<int> const &Tk880Ports, QCoreApplication &,
                     QThread *Thread)
{
    QString Error;
    int const Http = WEBTAVI_Listen(HttpPort, QStringLiteral("HTTP port %1 (PORT)").arg(HttpPort), Error,
                                    WEBTAVI_HTTP_SEND_BUFFER, WEBTAVI_HTTP_NOT_SENT_LOW);
    if (Http < 0)
        return Error;
    int const ExtQvj =
        WEBTAVI_Listen(ExtQvjPort, QStringLiteral("external QVJ port %1 (QVJ_EXT_PORT)").arg(ExtQvjPort), Error);
    if (ExtQvj < 0)
    {
        ::close(Http);
        return Error;
    }
    WEBTAVIInitObj = new CLASS_WEBTAVI_MANAGER(nullptr);
    WEBTAVIInitObj->SetListeners({Http, ExtQvj});
    WEBTAVIInitObj->moveToThread(Thread);
    // The device is ready once its web server serves.
    QObject::connect(
        WEBTAVIInitObj, &CLASS_WEBTAVI_MANAGER::SIGNAL_Started, &SYNCHRO_StartupSteps(),
        [] { SYNCHRO_StartupSteps().Done(QStringLiteral("web server")); }, Qt::QueuedConnection);
    WEBTAVI_COMMAND const Command =
        WEBTAVI_BuildCommand(QCoreApplication::applicationDirPath(), HttpPort, ExtQvjPort, IntQvjPort, Tk880Ports);
    emit WEBTAVIInitObj->SIGNAL_StartWebTavi(Command.Program, Command.Arguments);
    return QString();
}

void WEBTAVI_KillServer()
{
    if (WEBTAVIInitObj == nullptr)
        return;
    // A thread whose loop ends before it runs the request (a failed start
    // leaving, its threads told to quit) never runs it: its end ends the
    // wait too. Connected before the check, so that no end goes unseen.
    QThread *Thread = WEBTAVIInitObj->thread();
    auto Done = std::make_shared<QSemaphore>();
    QMetaObject::Connection const Ended = QObject::connect(Thread, &QThread::finished, [Done] { Done->release(); });
    if (Thread->isRunning())
    {
        QMetaObject::invokeMethod(
            WEBTAVIInitObj,
            [Done] {
                WEBTAVIInitObj->Stop();
                Done->release();
            },
            Qt::QueuedConnection);
        Done->tryAcquire(1, StopTimeoutMs + 10000);
    }
    QObject::disconnect(Ended);
}

#include "moc_VARS_IF_ClassWebTaviManager.cpp"
