#include "VARS_IF_ClassWebTaviManager.h"

#include "QT_UTILS/UTILS_QvProcess.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "VARS_IF/VARS_IF_WebServerPlaces.h"
#include "catalogue/CATALOGUE_External.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <memory>

CLASS_WEBTAVI_MANAGER *WEBTAVIInitObj = nullptr;

namespace
{
constexpr int StartTimeoutMs = 30000;
// A stop asks the server to end (SIGTERM) and kills it only after this.
constexpr int StopTimeoutMs = 30000;
}

WEBTAVI_COMMAND WEBTAVI_BuildCommand(QString const &ProgramFolder, int HttpPort, int ExtQvjPort, int IntQvjPort,
                                     QList<int> const &Tk880Ports)
{
    WEBTAVI_COMMAND Command;
    Command.Program = ProgramFolder + "/node/bin/node";
    Command.Arguments << QStringLiteral("QV_APPS/webapp-bundle/dist/server/server.app.js")
                      << QStringLiteral("--HTTP_PORT=%1").arg(HttpPort)
                      << QStringLiteral("--QVJ_PORT=%1").arg(ExtQvjPort)
                      << QStringLiteral("--BRIDGE_PORT=%1").arg(IntQvjPort);
    for (int N = 0; N < 3; ++N)
        Command.Arguments << QStringLiteral("--TK880_%1_PORT=%2").arg(N + 1).arg(Tk880Ports.value(N));
    return Command;
}

CLASS_WEBTAVI_MANAGER::CLASS_WEBTAVI_MANAGER(QObject *Parent)
    : QObject(Parent), Process(new CLASS_UTILS_SPAWNPROCESS(true, true, this))
{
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
    Process->ShellProcessStop(StopTimeoutMs);
}

void CLASS_WEBTAVI_MANAGER::CuedeckEnableChanged(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                 QVariant const &Value)
{
    if (xCTRL_CUEDECK_STATUS_Desc != nullptr)
        xCTRL_CUEDECK_STATUS_Desc->LinearSet(VAR_EVT_SRC_INTERNAL, Value.toBool() ? 1 : 0, LinearIndex);
}

void CLASS_WEBTAVI_MANAGER::ExecWEBTAVIWithQVProcess(QString const &Program, QStringList const &Arguments)
{
    Process->ShellProcessStartDetached(Program, Arguments);
    if (Process->WaitForStarted(StartTimeoutMs))
        return;
    emit SIGNAL_StartFailed();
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
    Process->ShellProcessStop(StopTimeoutMs);
    emit SIGNAL_CloseWebTAVI(ExitCode);
}

void WEBTAVI_Init(int HttpPort, int ExtQvjPort, int IntQvjPort, QList<int> const &Tk880Ports, QCoreApplication &,
                  QThread *Thread)
{
    WEBTAVIInitObj = new CLASS_WEBTAVI_MANAGER(nullptr);
    WEBTAVIInitObj->moveToThread(Thread);
    // The pass of the internal QVJ port's kept places goes in the environment, never on the command line.
    WEBTAVIInitObj->GetProcess()->SetExtraEnvironment(VARS_IF_WebServerEnvironment());
    WEBTAVI_COMMAND const Command =
        WEBTAVI_BuildCommand(QCoreApplication::applicationDirPath(), HttpPort, ExtQvjPort, IntQvjPort, Tk880Ports);
    emit WEBTAVIInitObj->SIGNAL_StartWebTavi(Command.Program, Command.Arguments);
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
                WEBTAVIInitObj->GetProcess()->ShellProcessStop(StopTimeoutMs);
                Done->release();
            },
            Qt::QueuedConnection);
        Done->tryAcquire(1, StopTimeoutMs + 10000);
    }
    QObject::disconnect(Ended);
}

#include "moc_VARS_IF_ClassWebTaviManager.cpp"
