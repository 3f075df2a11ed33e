// draxim: the simulated device.
#include "DEVICE_SERIALIZER/SERIALIZER_Init.h"
#include "EDID/EDID_Init.h"
#include "FORMATS/FORMATS_Init.h"
#include "FRAME_LIBRARY/FRAME_LIBRARY_Init.h"
#include "HDR/LUT_LIBRARY_Init.h"
#include "INPUT/INPUT_ClassInputRequest.h"
#include "MACHINE_CONFIG/MACHINE_CONFIG_ClassIniFileParser.h"
#include "MACHINE_CONFIG/MACHINE_CONFIG_Init.h"
#include "MISC/MISC_Init.h"
#include "MISC/MISC_RequestsHandler.h"
#include "MISC/MISC_WorkerThreads.h"
#include "MISC/MiscInfoFct.h"
#include "MTVW/MTVW_Init.h"
#include "PRECONFIG/PRECONFIG_Init.h"
#include "PRESET/PRESET_Init.h"
#include "QT_UTILS/UTILS_CommandLine.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreePlanRun.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "SCREEN/SCREEN_Init.h"
#include "SCREEN/TIMER/TIMER_Init.h"
#include "SNAPSHOT/SNAPSHOT_Init.h"
#include "TRACES/TRACES_Init.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "VARS_IF/VARS_IF_Catalogue.h"
#include "VARS_IF/VARS_IF_ClassVarsIfManager.h"
#include "VARS_IF/WEBTAVI/VARS_IF_ClassWebTaviManager.h"
#include "app/APP_ClassMyCoreApp.h"
#include "app/APP_CrashReport.h"
#include "app/APP_SessionLock.h"
#include "app/APP_StartSteps.h"
#include "app/APP_Startup.h"
#include "app/APP_TermSignal.h"
#include "app/VARSMANAGER_StartUp.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Public.h"
#include "catalogue/internal/CATALOGUE_Internal.h"
#include "deviceobject/DEVICEOBJECT_Init.h"
#include "deviceobject/DEVICEOBJECT_Tree.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QThread>

#include <cstdio>
#include <unistd.h>

#define MAIN_LOCATION (QStringLiteral("main main() Line ") + QString::number(__LINE__) + " ")

namespace
{
// The command line for people; no peer passes an option.
QString const UsageLine = QStringLiteral("Usage: draxim SESSION-FOLDER/  (draxim --help for more)");
QString const Help =
    QStringLiteral("Usage: draxim SESSION-FOLDER/\n"
                   "The simulated device: it keeps its settings in the session folder, answers QVP and QVJ\n"
                   "on the session's ports and starts its web interface.\n"
                   "\n"
                   "SESSION-FOLDER  an existing folder holding the session's settings.ini (lanvik makes\n"
                   "                them; draxim(1) shows one made by hand); it becomes the current\n"
                   "                directory, and every file of the device is kept in it.\n"
                   "\n"
                   "Options:\n"
                   "  -h, --help    print this help and exit\n"
                   "  --version     print the version and exit\n"
                   "\n"
                   "Exit status: 0 after a shutdown request, SIGTERM, SIGINT or SIGHUP, 1 after a\n"
                   "reboot request, 255 when it cannot start: a command-line error, a session folder\n"
                   "it cannot write or that another draxim uses, a bad setting in settings.ini, a\n"
                   "control port it cannot listen on, a web server that did not start (the reason\n"
                   "goes to the standard error), 4 when it stopped with settings it could not store\n"
                   "(their count goes to the standard error).\n"
                   "The manual page: man draxim");

// Command-line errors end with APP_EXIT_REFUSED: exit code 1 would be read
// as a reboot request by the launcher. The trace module is not running yet, so it drops
// the error text; people read it on the standard error.
int CommandLineError(QString const &Trace, QString const &Reason)
{
    QvTracesLevelError(Trace, 0);
    UTILS_PrintUsageError(QStringLiteral("draxim"), Reason, UsageLine);
    return APP_EXIT_REFUSED;
}

// What every end of the process runs once the device was built.
int Leave(int ExitCode)
{
    // Helpers of a whole-tree answer still being written end before the
    // statics they read are destroyed.
    CLASS_VARS_TREE_PLAN_RUN::WaitIdle();
    MISC_FinishStartWrites();
    // A worker still running after its bounded wait gets a little more time
    // to end; the thread objects are left to the end of the process.
    APP_FlushAndStopBanks(ExitCode);
    ExitCode = APP_StopStatus(ExitCode);
    bool StillRunning = false;
    for (QThread *Thread : APP_WorkerThreads())
    {
        Thread->quit();
        if (!Thread->wait(2000))
            StillRunning = true;
    }
    // The trace thread may have ended with lines queued just before (the web
    // server's stop, written as the exit began).
    QvTracesWriteLeftLines();
    // A worker still in a long call (an input's thumbnail being scaled) would
    // go on using what the process's destructors take away (Qt's global
    // thread pool, which scales large pictures): with the settings stored,
    // the process ends here without them.
    if (StillRunning)
    {
        std::fflush(nullptr);
        ::_exit(ExitCode);
    }
    return ExitCode;
}

// A refusal of the start, when Reason says one, before the device is built
// or after it (the exit path runs).
int Refuse(QString const &Reason)
{
    return Reason.isEmpty() ? APP_STEP_GO_ON : APP_RefuseStart(Reason);
}
int RefuseBuilt(QString const &Reason)
{
    return Reason.isEmpty() ? APP_STEP_GO_ON : Leave(APP_RefuseStart(Reason));
}

// The start-up, in its order: a step names what it needs (started by a step
// above it), what it starts and the waits it leaves to the event loop (each
// ended by the manager doing the work); the device is ready ("SYrdy1") once
// every row has run and every wait has ended. APP_RunStartSteps checks the
// table before it runs it. Ports is filled by the machine configuration.
std::vector<T_START_STEP> DeviceStartSteps(CLASS_MYCOREAPP &Application, QString const &SessionPath, QList<int> &Ports)
{
    std::vector<T_START_STEP> Steps = {
        // What the device cannot keep or serve ends the start before it is built.
        {"session folder writable", {}, {"session folder"}, [&] { return Refuse(APP_SessionWriteFailure()); }},
        // One device a session: a second one would lose the first one's writes.
        {"session lock",
         {"session folder"},
         {"session lock"},
         [&] {
             QString const Refusal = APP_LockSession();
             if (Refusal.isEmpty())
                 APP_KeepSessionLockFile(&Application);
             return Refuse(Refusal);
         }},
        {"settings file",
         {"session folder"},
         {"settings"},
         [&] {
             return Refuse(CLASS_INI_FILE_PARSER::CheckSettingsFile(
                 QDir::current().absoluteFilePath(QStringLiteral("settings.ini"))));
         }},
        {"value types", {}, {"value types", "main thread name"}, APP_GoOn([] {
             APP_RegisterValueTypes();
             QThread::currentThread()->setObjectName("THREAD_MAIN");
         })},
    };
    // The catalogue's rows, in their order (app/VARSMANAGER_StartUp.cpp).
    std::vector<T_START_STEP> const Catalogue = VARSMANAGER_StartUpSteps();
    Steps.insert(Steps.end(), Catalogue.begin(), Catalogue.end());
    std::vector<T_START_STEP> const Device = {
        // The device-object tree is built meanwhile, for DEVICEOBJECT_Init.
        {"device-object tree ahead",
         {"external variables", "internal variables", "public variables", "special variables"},
         {"device-object tree ahead"},
         APP_GoOn([] { DeviceObject_BuildAhead(); })},
        {"worker threads", {}, {"worker threads"}, APP_GoOn([] {
             APP_CreateWorkerThreads();
             MISC_WorkerThreads() = {BlockingRequestThreadRead, BlockingRequestThreadWrite, TraceWorkerThread};
         })},
        {"traces", {"worker threads"}, {"traces"}, APP_GoOn([&] {
             TRACES_Init(Application, TraceWorkerThread);
             // The start-up's lines are written meanwhile, not after it.
             TraceWorkerThread->start();
         })},
        {"housekeeping", {"external variables", "internal variables", "traces"}, {"housekeeping"}, APP_GoOn([&] {
             MISC_Init(false, Application, UpdaterWorkerThread);
         })},
        {"variable manager",
         {"external callbacks", "internal variables", "public variables", "special variables", "bank store"},
         {"variable manager"},
         APP_GoOn([&] {
             VARSMANAGER_StartUp_Services().UpdaterVersionGet = MiscInfoFct_UpdaterVersionGet;
             VARSMANAGER_Init(Application);
         })},
        {"device-object tree", {"variable manager", "device-object tree ahead"}, {"device-object tree"}, APP_GoOn([&] {
             DEVICEOBJECT_Init(Application);
         })},
        {"formats", {"variable manager"}, {"formats"}, APP_GoOn([&] { FORMATS_Init(Application); })},
        {"still library", {"variable manager", "worker threads"}, {"still library"}, APP_GoOn([&] {
             FRAME_LIBRARY_Init(Application, BlockingRequestThreadWrite);
         })},
        {"LUT libraries", {"variable manager", "worker threads"}, {"LUT libraries"}, APP_GoOn([] {
             LUT_LIBRARY_Init(BlockingRequestThreadWrite);
         })},
        {"snapshots", {"still library"}, {"snapshots"}, APP_GoOn([&] {
             SNAPSHOT_Init(Application, BlockingRequestThreadRead);
         })},
        {"configuration archives", {"still library", "LUT libraries"}, {"configuration archives"}, APP_GoOn([&] {
             SERIALIZER_Init(Application, BlockingRequestThreadWrite);
         })},
        {"presets", {"variable manager"}, {"presets"}, APP_GoOn([&] { PRESETMEMORY_Init(Application); })},
        {"inputs", {"formats"}, {"inputs"}, APP_GoOn([] { INPUT_Init(); })},
        {"timers", {"still library"}, {"timers"}, APP_GoOn([] { TIMER_Init(); })},
        {"pre-configuration", {"formats", "inputs"}, {"pre-configuration"}, APP_GoOn([&] {
             PRECONFIG_Init(Application);
         })},
        {"multiviewer", {"pre-configuration"}, {"multiviewer"}, APP_GoOn([&] { MTVW_Init(Application); })},
        {"screens", {"presets", "pre-configuration", "timers"}, {"screens"}, APP_GoOn([] { SCREEN_Init(); })},
        {"machine configuration",
         {"settings", "pre-configuration", "screens"},
         {"machine configuration", "ports"},
         APP_GoOn([&] { Ports = MACHINE_CONFIG_Init(Application, SessionPath); })},
        {"control servers",
         {"ports", "device-object tree"},
         {"control servers"},
         [&] {
             VARS_IF_Catalogue.ExternalList = &VAR_EXT_Desc_List;
             VARS_IF_Catalogue.InternalList = &VAR_INTERNAL_Desc_List;
             VARS_IF_Catalogue.PublicList = &VAR_PUBLIC_Desc_List;
             VARS_IF_Catalogue.DebugEnableInternal = xDBG_EN_INTERNAL_Desc;
             VARS_IF_Catalogue.DebugEnablePublic = xDBG_EN_PUBLIC_Desc;
             VARS_IF_Catalogue.DeviceObjectRoot = DeviceObject_RootItem;
             VARS_IF_Init(Ports.at(3), Ports.at(1), Application);
             return RefuseBuilt(VarIfMgrObj->UnservedPorts().join(QStringLiteral("; ")));
         }},
        {"EDIDs", {"variable manager", "machine configuration"}, {"EDIDs"}, APP_GoOn([&] { EDID_Init(Application); })},
        // Ready once the web server serves (its manager's SIGNAL_Started).
        {"web server",
         {"ports", "control servers", "worker threads"},
         {"web server"},
         [&] {
             if (QString const Unbound = WEBTAVI_Init(Ports.at(0), Ports.at(2), Ports.at(1), Ports.mid(4), Application,
                                                      WebTaviWorkerThread);
                 !Unbound.isEmpty())
                 return RefuseBuilt(Unbound);
             // The web server's end is the program's; a SIGTERM stops the server first.
             QObject::connect(WEBTAVIInitObj, &CLASS_WEBTAVI_MANAGER::SIGNAL_CloseWebTAVI, &Application,
                              &APP_ExitHandler, Qt::QueuedConnection);
             QObject::connect(
                 WEBTAVIInitObj, &CLASS_WEBTAVI_MANAGER::SIGNAL_StartFailed, &Application,
                 [](QString const &Reason) {
                     if (!APP_ExitStarted())
                         APP_ExitHandler(APP_RefuseStart("the web server did not start: " + Reason));
                 },
                 Qt::QueuedConnection);
             APP_SetTermCleanup(WEBTAVI_KillServer);
             return APP_STEP_GO_ON;
         },
         {"web server"}},
        {"worker threads running", {"worker threads", "web server"}, {"worker threads running"}, APP_GoOn([] {
             APP_StartWorkerThreads();
         })},
        {"start-up synchronisation",
         {"housekeeping", "control servers", "worker threads running"},
         {"start-up synchronisation"},
         APP_GoOn([] {
             if (MiscRequestsHandlerObj != nullptr)
                 MiscRequestsHandlerObj->LogVarVerUpdater();
             SYNCHRO_SetVarLists(&VAR_EXT_Desc_List, &VAR_INTERNAL_Desc_List);
             if (SynchroFinishedObj != nullptr)
                 SynchroFinishedObj->InitSynchro();
             QvTracesLevelInfo("MAIN INIT ENDED", 0);
         }),
         // Ended 500 ms after this row, and 500 ms after the configuration's
         // first applied pass (CLASS_SIGNAL_SYNCHRO_MOC_FINISH).
         {"synchronisation", "configuration bridge"}},
    };
    Steps.insert(Steps.end(), Device.begin(), Device.end());
    return Steps;
}
}

int main(int argc, char *argv[])
{
    if (UTILS_AnswerStandardOption(argc, argv, Help, QStringLiteral("draxim " DRX_VERSION)))
        return 0;
    APP_InstallCrashReport();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // Qt's plain event loop: posting an event wakes it with one write per
    // loop pass, not one per event as the GLib loop does. It buys QVP
    // requests 16 in flight: 0.74-0.87x of redis's rate against 0.60-0.69x
    // with the GLib loop (bench_speed qvp, medians of alternating runs,
    // bench/speed/results/2026-12-29-request-paths.md).
    qputenv("QT_NO_GLIB", "1");
    CLASS_MYCOREAPP Application(argc, argv);
    APP_InstallTermSignalHandler();

    QCommandLineParser Parser;
    Parser.setApplicationDescription("INI file path");
    Parser.addPositionalArgument("Settings File", "path to the settings file", "");
    if (!Parser.parse(Application.arguments()))
        return CommandLineError(MAIN_LOCATION + "Error: " + Parser.errorText(), Parser.errorText());
    QStringList const Positional = Parser.positionalArguments();
    if (Positional.size() != 1)
        return CommandLineError(MAIN_LOCATION + "Error: Must specify one path to settings file argument.",
                                QString("one argument expected, the session folder; %1 given").arg(Positional.size()));
    QString const SessionPath = Positional.first();
    if (!QFile::exists(SessionPath))
        return CommandLineError(MAIN_LOCATION + "Error: Settings file doesn't exist",
                                SessionPath + ": no such file or folder");
    if (!QFileInfo(SessionPath).isDir())
        return CommandLineError(MAIN_LOCATION + "Error: Settings path is not a folder", SessionPath + ": not a folder");
    // Every relative path of the program is relative to the session folder.
    if (!QDir::setCurrent(SessionPath))
        return CommandLineError(MAIN_LOCATION + "Error: Cannot make the settings folder the current directory",
                                SessionPath + ": cannot make it the current folder");

    // The start-up, in its order (DeviceStartSteps).
    QList<int> Ports;
    std::vector<T_START_STEP> const Steps = DeviceStartSteps(Application, SessionPath, Ports);
    if (int const Code = APP_RunStartSteps(Steps); Code != APP_STEP_GO_ON)
        return Code;

    return Leave(Application.exec());
}
