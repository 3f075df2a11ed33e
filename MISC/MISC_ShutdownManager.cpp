/*
 * Takes the device down in numbered steps, from an announcement through disconnecting clients and
 * syncing the disk to standby and power-off. Requests come from a variable, a temperature alarm or
 * direct calls and merely set flags; ShutdownRequestProcess has to be called repeatedly and moves
 * at most one step per call, timing its waits with one shared stopwatch. The waits for saves, sync
 * and Aux have limits after which the sequence goes on, so a stuck partner delays the shutdown
 * without stopping it. updateMode selects between reboot, normal stop and update along the way.
 */
#include "MISC_ShutdownManager.h"

#include "MISC_WorkerThreads.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Durability.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassAbstractVarsMemInfo.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Public.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QSet>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#define SHUTDOWN_LOCATION TRACE_LOCATION("MISC/MISC_ShutdownManager")

T_SHUTDOWN_INTERFACES &SHUTDOWN_Interfaces()
{
    // Built at the first call and shared from then on. ShutdownRequestProcess skips the functions
    // that are left empty.
    static T_SHUTDOWN_INTERFACES Interfaces;
    return Interfaces;
}

namespace
{
std::vector<int> const NoIndex;
// The waits compare with <=, so each ends at the first call that finds more than its limit.
qint64 const MemoryIdleLimitMs = 5000;
qint64 const AnnounceMs = 5000;
qint64 const AuxAnswerLimitMs = 20000;

enum
{
    TEMP_ALARM_PREVENTIVE = 1,
    TEMP_ALARM_FORCE_STANDBY = 2,
    TEMP_ALARM_STANDBY = 3,
};

void SetSigned(CLASS_VARS_SIGNED<int> *Var, int Value)
{
    Var->SetVarSigned(VAR_EVT_SRC_INTERNAL, Value, NoIndex);
}

int GetSigned(CLASS_VARS_SIGNED<int> *Var)
{
    return Var->GetVarSigned(VAR_EVT_SRC_INTERNAL, NoIndex);
}

QList<QList<CLASS_VARS *> const *> Catalogue()
{
    return {&VAR_EXT_Desc_List, &VAR_INTERNAL_Desc_List, &VAR_PUBLIC_Desc_List};
}

bool AnyVariableBeingSaved()
{
    // One variable being saved is enough, so the scan ends at the first hit. Variables whose
    // GetMemInfo is null are passed over.
    for (QList<CLASS_VARS *> const *List : Catalogue())
        for (CLASS_VARS *Var : *List)
            if (Var->GetMemInfo() != nullptr && Var->GetMemInfo()->IsBeingSaved())
                return true;
    return false;
}
}

CLASS_SHUTDOWN_MANAGER::CLASS_SHUTDOWN_MANAGER(QObject *parent) : QObject(parent)
{
    // Step 4 cuts the listeners of the catalogue variables that are not kept. These three carry
    // the progress and the exchange with Aux, which step 5 still needs after the cut.
    keptVariables = {xSHUTDOWN_PROGRESS_Desc, nSHUTDOWN_AUX_REQUEST_Desc, nSHUTDOWN_AUX_STATUS_Desc};
    // Kept in addition when updateMode is UPDATE_MODE_UPDATE; in the other modes their listeners
    // are cut too.
    keptInUpdateMode = {xUPDATER_EXEC_START_Desc,
                        xUPDATER_EXEC_STATUS_Desc,
                        xUPDATER_EXEC_PROGRESS_Desc,
                        xUPDATER_EXEC_CARD_STATUS_Desc,
                        xUPDATER_EXEC_CARD_PROGRESS_Desc,
                        xUPDATER_EXEC_CARD_ERROR_MESSAGE_Desc,
                        xFRONTPANEL_ENABLE_COM_Desc,
                        nLAN_INT_ENABLE_Desc,
                        nLAN_INT_ENABLE_STATUS_Desc,
                        nLAN_INT_MAC_ADDRESS_Desc,
                        nLAN_INT_NETMASK_Desc,
                        nLAN_INT_NETWORK_Desc,
                        nLAN_INT_UPDATE_Desc};
    connect(xSHUTDOWN_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_SHUTDOWN_MANAGER::SLOT_ShutdownRequested, Qt::QueuedConnection);
    connect(xTEMP_DEVICE_ALARM_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_SHUTDOWN_MANAGER::SLOT_TempAlarmDetected, Qt::QueuedConnection);
}

// Gate for variable requests and the standby alarm: the first one sets both flags, and one that
// comes while another is pending is refused with a trace under the caller's name.
bool CLASS_SHUTDOWN_MANAGER::AcceptRequest(char const *function)
{
    if (requestPending)
    {
        QvTracesLevelError(QStringLiteral("MISC/MISC_ShutdownManager ") + function + "() Line " +
                               QString::number(__LINE__) + " A shutdown request is already being processed",
                           0);
        return false;
    }
    requestPending = true;
    shutdownRequested = true;
    return true;
}

void CLASS_SHUTDOWN_MANAGER::SLOT_ShutdownRequested(CLASS_VARS *, QStringList const &, int, QVariant const &value)
{
    unsigned int const Request = value.toUInt();
    // requestPending is tested first so that a second request, whatever its value, gets the trace
    // about a shutdown already being processed. With none pending, 1 and 2 are taken and a 7 is
    // traced as unknown.
    if (requestPending || Request == 1 || Request == 2)
        AcceptRequest(__func__);
    else
        QvTracesLevelError(SHUTDOWN_LOCATION + "Unknown type of shutdown request", 0);
}

void CLASS_SHUTDOWN_MANAGER::SLOT_TempAlarmDetected(CLASS_VARS *, QStringList const &, int, QVariant const &value)
{
    // The alarm is a level: preventive and forced standby ask for fresh
    // readings, standby takes the stop request (flags only).
    int const Level = value.toInt();
    if (Level == TEMP_ALARM_PREVENTIVE || Level == TEMP_ALARM_FORCE_STANDBY)
        xTEMP_REFRESH_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, NoIndex);
    if (Level == TEMP_ALARM_STANDBY)
        AcceptRequest(__func__);
}

void CLASS_SHUTDOWN_MANAGER::SetInternalRebootRequest()
{
    // Sets mode and flag directly, past AcceptRequest, so step 0 can start without waiting for a
    // queued signal. The write of 1 below reaches SLOT_ShutdownRequested later and marks the
    // request as pending if none is yet.
    updateMode = UPDATE_MODE_REBOOT;
    shutdownRequested = true;
    xSHUTDOWN_REQUEST_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 1, NoIndex);
}

bool CLASS_SHUTDOWN_MANAGER::SyncFileSystem()
{
    // Below 0 there is no result yet. No second sync is started behind one that hangs, so stuck
    // threads do not pile up.
    if (syncResult && syncResult->load() < 0)
    {
        QvTracesLevelError(SHUTDOWN_LOCATION + "The sync asked for before has not ended", 0);
        return false;
    }
    // Shared with the callback, which may run after this method has given up at the limit; the
    // shared pointer keeps the value alive for it.
    auto Result = std::make_shared<std::atomic<int>>(-1);
    syncResult = Result;
    int Done[2];
    // Close-on-exec keeps programs started meanwhile from inheriting the write end, which would
    // hold the pipe open after the sync has ended.
    if (::pipe2(Done, O_CLOEXEC) != 0)
        return false;
    // The write end goes with the sync's thread: its end, or a thread that
    // never ends, is what the wait sees.
    int const Told = Done[1];
    UTILS_SyncSessionInBackground({"."}, true, [Result, Told](int Error) {
        // Stored before the close, because the close wakes the poll below and the result is read
        // right after it.
        Result->store(Error);
        ::close(Told);
    });
    // Nothing is written to the pipe: closing its write end wakes poll with POLLHUP, which is
    // reported without being asked for. After an interrupting signal the wait starts over with the
    // full limit.
    struct pollfd Wait = {Done[0], POLLIN, 0};
    int Got;
    do
        Got = ::poll(&Wait, 1, int(syncLimitMs));
    while (Got < 0 && errno == EINTR);
    ::close(Done[0]);
    // 0 is success, a value above 0 is an error number, and -1 means the sync is still running.
    int const Error = Result->load();
    if (Error < 0)
        QvTracesLevelError(SHUTDOWN_LOCATION + QStringLiteral("The sync did not end within %1 ms").arg(syncLimitMs), 0);
    else if (Error > 0)
        QvTracesLevelError(SHUTDOWN_LOCATION + "The sync failed: " + QString::fromLocal8Bit(std::strerror(Error)), 0);
    return Error == 0;
}

void CLASS_SHUTDOWN_MANAGER::CutVariableListeners(QList<QList<CLASS_VARS *>> const &keep)
{
    QSet<CLASS_VARS *> Kept;
    for (QList<CLASS_VARS *> const &List : keep)
        for (CLASS_VARS *Var : List)
            Kept.insert(Var);
    // The null arguments remove all connections from a variable's signals, whoever made them, this
    // manager's own included. The variable can still be read and written.
    for (QList<CLASS_VARS *> const *List : Catalogue())
        for (CLASS_VARS *Var : *List)
            if (!Kept.contains(Var))
                QObject::disconnect(Var, nullptr, nullptr, nullptr);
}

// A wait is a return with step unchanged, to be looked at again at the next call.
void CLASS_SHUTDOWN_MANAGER::ShutdownRequestProcess()
{
    switch (step)
    {
    case 0:
        if (!shutdownRequested)
            return;
        stopwatch.Restart();
        SetSigned(xSHUTDOWN_PROGRESS_Desc, 0);
        xTEMP_REFRESH_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, NoIndex);
        step = 1;
        return;
    case 1:
        if (stopwatch.Elapsed() <= AnnounceMs)
            return;
        stopwatch.Restart();
        step = 2;
        return;
    case 2:
    {
        if (SHUTDOWN_Interfaces().DisconnectAllButLocal)
            SHUTDOWN_Interfaces().DisconnectAllButLocal();
        // Reboot mode gives 1 and update mode 2. In normal mode the request variable decides: 1
        // gives 1, anything else 2.
        int Status = 2;
        if (updateMode == UPDATE_MODE_REBOOT)
            Status = 1;
        else if (updateMode == UPDATE_MODE_NORMAL)
            Status = xSHUTDOWN_REQUEST_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0) == 1 ? 1 : 2;
        SetSigned(xSHUTDOWN_STATUS_Desc, Status);
        stopwatch.Restart();
        SetSigned(xSHUTDOWN_PROGRESS_Desc, 15);
        step = 3;
        return;
    }
    case 3:
        if (AnyVariableBeingSaved())
        {
            // A save in progress holds the sequence for up to 5000 ms; after that it is traced and
            // the shutdown goes on.
            if (stopwatch.Elapsed() <= MemoryIdleLimitMs)
                return;
            QvTracesLevelError(SHUTDOWN_LOCATION + "Memory was not idle before shutdown timeout", 0);
        }
        step = 4;
        return;
    case 4:
    {
        SetSigned(xSHUTDOWN_PROGRESS_Desc, 50);
        QList<QList<CLASS_VARS *>> Keep{keptVariables};
        if (updateMode == UPDATE_MODE_UPDATE)
            Keep << keptInUpdateMode;
        // Cut before the sync, so that listeners no longer start work on variable changes while
        // data goes to the disk.
        CutVariableListeners(Keep);
        // quit() asks a thread's event loop to end and returns at once; the threads are not waited
        // for here.
        for (QThread *Thread : {MISC_WorkerThreads().BlockingRead, MISC_WorkerThreads().BlockingWrite})
            if (Thread != nullptr)
                Thread->quit();
        // Blocks the calling thread for up to the sync limit. A failure is traced and does not
        // stop the shutdown.
        if (!SyncFileSystem())
            QvTracesLevelError(SHUTDOWN_LOCATION + "Failed to sync file system before shutting down the device", 0);
        // Aux gets 1 for a reboot, 3 for an update and otherwise the request variable's own value.
        int Aux = GetSigned(xSHUTDOWN_REQUEST_Desc);
        if (updateMode == UPDATE_MODE_REBOOT)
            Aux = 1;
        else if (updateMode == UPDATE_MODE_UPDATE)
            Aux = 3;
        SetSigned(nSHUTDOWN_AUX_REQUEST_Desc, Aux);
        // Restarted after the sync, so the sync's duration does not count against the 20 seconds
        // Aux has to answer.
        stopwatch.Restart();
        step = 5;
        return;
    }
    case 5:
    {
        SetSigned(xSHUTDOWN_PROGRESS_Desc, 75);
        // Aux answers by showing the requested value in its status. Without that after 20000 ms
        // the progress drops to 5, and the sequence still moves on to step 6.
        if (GetSigned(nSHUTDOWN_AUX_STATUS_Desc) == GetSigned(nSHUTDOWN_AUX_REQUEST_Desc))
            SetSigned(xSHUTDOWN_PROGRESS_Desc, 100);
        else if (stopwatch.Elapsed() <= AuxAnswerLimitMs)
            return;
        else
        {
            SetSigned(xSHUTDOWN_PROGRESS_Desc, 5);
            QvTracesLevelError(SHUTDOWN_LOCATION + "Timeout for Aux shutdown, go to standby.", 0);
        }
        if (SHUTDOWN_Interfaces().DisconnectAll)
            SHUTDOWN_Interfaces().DisconnectAll();
        step = 6;
        return;
    }
    case 6:
        // Standby; outside update mode the device powers off here, once.
        if (inStandby)
            return;
        // Set before the hook, so a call made from within it finds standby already entered and
        // does not power off twice.
        inStandby = true;
        if (updateMode != UPDATE_MODE_UPDATE && powerOffHook)
            powerOffHook();
        return;
    default:
        QvTracesLevelError(SHUTDOWN_LOCATION + "Unknown shutdown process state", 0);
        return;
    }
}

#include "moc_MISC_ShutdownManager.cpp"
