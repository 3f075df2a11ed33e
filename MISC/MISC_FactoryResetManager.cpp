#include "MISC_FactoryResetManager.h"

#include "MISC_WorkerThreads.h"
#include "WebAppFct_Helpers.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Durability.h"
#include "QT_UTILS/UTILS_SessionFolder.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassAbstractVarsMemInfo.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_StoreGroup.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/callbacks/VAR_EXT_Pref.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextStream>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

QString const CLASS_FACTORY_RESET_MANAGER::ErrorLogPath = QStringLiteral("QV_INTERNAL/FactoryResetErrors.log");

namespace
{
std::vector<int> const NoIndex;
qint64 const ThreadsLimitMs = 20000;
qint64 const EraseLimitMs = 30000;
qint64 const SyncLimitMs = 20000;
qint64 const DoneMs = 2000;
// Folders deeper than this are not walked by a removal.
int const DeepestFolder = 64;
// How often a stop's wait for the worker threads looks for a second signal.
unsigned long const ThreadsLookMs = 50;
QString const MainBank = QStringLiteral("FILE_BANK");
QString const PrefBank = QStringLiteral("FILE_PREF_BANK");

enum
{
    MODULE_GENERAL = 0,
    MODULE_STILL_BANK = 8,
    MODULE_WEBAPP_SETTINGS = 13,
    MODULE_LUT_BANK = 16,
    MODULE_LOGS = 18,
};

enum
{
    STATUS_NO_REQUEST = 0,
    STATUS_IN_PROGRESS = 1,
    STATUS_DONE = 2,
};

// Export category of the variables of each device module, as the
// configuration archives name them.
QHash<int, QString> const ExportCategoryByModule{
    {0, QStringLiteral("GENERAL")},        {1, QStringLiteral("FRONTPANEL")},
    {2, QStringLiteral("COMM_INTERFACE")}, {3, QStringLiteral("INPUT")},
    {4, QStringLiteral("INPUT_EDID")},     {5, QStringLiteral("OUTPUT")},
    {6, QStringLiteral("MULTIVIEWER")},    {7, QStringLiteral("STILL")},
    {9, QStringLiteral("PRESET_BANK")},    {10, QStringLiteral("CUSTOM_FORMAT_BANK")},
    {11, QStringLiteral("MTVW_BANK")},     {12, QStringLiteral("EDID_BANK")},
    {14, QStringLiteral("AUDIO")},         {15, QStringLiteral("GPO")},
    {17, QStringLiteral("HDR_INFO_BANK")},
};

// Progress of steps 5 to 17.
quint8 const StepProgress[] = {5, 10, 20, 30, 55, 60, 65, 67, 70, 75, 80, 85, 90};

void SetStatus(int Status)
{
    xFACTORY_RESET_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Status, NoIndex);
}

QList<QThread *> WorkerThreads()
{
    QList<QThread *> Threads;
    T_MISC_WORKER_THREADS const &Workers = MISC_WorkerThreads();
    for (QThread *Thread : {Workers.BlockingRead, Workers.BlockingWrite, Workers.Traces})
        if (Thread != nullptr)
            Threads << Thread;
    return Threads;
}
}

CLASS_FACTORY_RESET_MANAGER::CLASS_FACTORY_RESET_MANAGER(QObject *parent)
    : QObject(parent), moduleFilter(19, false), sessionFolder(QDir::currentPath())
{
    keptVariables = {xFACTORY_RESET_REQUEST_Desc, xFACTORY_RESET_PROGRESS_Desc, xFACTORY_RESET_STATUS_Desc,
                     xSHUTDOWN_REQUEST_Desc};
    // The failures of the last run reach the error trace now.
    QFile Log(ErrorLogPath);
    if (Log.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        QTextStream Stream(&Log);
        while (!Stream.atEnd())
        {
            QString const Line = Stream.readLine();
            if (!Line.isEmpty())
                QvTracesLevelError(Line, 0);
        }
        Log.close();
        Log.remove();
    }
}

CLASS_FACTORY_RESET_MANAGER::~CLASS_FACTORY_RESET_MANAGER() = default;

int CLASS_FACTORY_RESET_MANAGER::ModuleOf(CLASS_VARS const *variable)
{
    QString const &Category = variable->GetExportCategory();
    for (auto It = ExportCategoryByModule.cbegin(); It != ExportCategoryByModule.cend(); ++It)
        if (It.value() == Category)
            return It.key();
    return MODULE_GENERAL;
}

void CLASS_FACTORY_RESET_MANAGER::ResetRequest(bool resetProtectedArg, bool erasePreferencesArg,
                                               bool keepUserPreferencesArg, QBitArray const &filter)
{
    resetProtected = resetProtectedArg;
    keepUserPreferences = keepUserPreferencesArg;
    erasePreferences = erasePreferencesArg && !keepUserPreferencesArg;
    moduleFilter = filter;
    fullReset = filter.count(true) == filter.size() && resetProtected;
    requestPending = true;
}

bool CLASS_FACTORY_RESET_MANAGER::Selected(CLASS_VARS const *variable) const
{
    CLASS_ABSTRACT_VARSMEM_INFO const *Info = variable->GetMemInfo();
    if (Info == nullptr || (Info->IsProtected() && !resetProtected))
        return false;
    int const Module = ModuleOf(variable);
    return Module < moduleFilter.size() && moduleFilter.testBit(Module);
}

void CLASS_FACTORY_RESET_MANAGER::CutListeners()
{
    QSet<CLASS_VARS *> const Kept(keptVariables.cbegin(), keptVariables.cend());
    for (QList<CLASS_VARS *> const *List : {&VAR_EXT_Desc_List, &VAR_INTERNAL_Desc_List})
        for (CLASS_VARS *Var : *List)
            if (!Kept.contains(Var))
                QObject::disconnect(Var, nullptr, nullptr, nullptr);
}

void CLASS_FACTORY_RESET_MANAGER::Report(char const *function, int line, QString const &message)
{
    QString const Line = QStringLiteral("MISC/MISC_FactoryResetManager ") + function + "() Line " +
                         QString::number(line) + " " + message;
    std::fprintf(stderr, "%s\n", Line.toLocal8Bit().constData());
    std::fflush(stderr);
    QDir().mkpath(QFileInfo(ErrorLogPath).path());
    QFile Log(ErrorLogPath);
    if (Log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        Log.write(Line.toUtf8() + '\n');
}

void CLASS_FACTORY_RESET_MANAGER::RemoveFolder(QString const &folder, char const *function)
{
    QFileInfo const Info(folder);
    if (!Info.exists() && !Info.isSymLink())
        return;
    // Only inside the session folder; a link is removed, never followed.
    if (!WebAppFct_IsPathInside(folder, sessionFolder))
    {
        Report(function, __LINE__, "Folder " + folder + " lies outside the session folder");
        return;
    }
    if (Info.isSymLink())
        QFile::remove(QDir::cleanPath(folder));
    else
        RemoveTree(QDir::cleanPath(folder), 0);
    QFileInfo const After(folder);
    if (After.exists() || After.isSymLink())
        Report(function, __LINE__, "Folder " + folder + " could not be removed");
}

void CLASS_FACTORY_RESET_MANAGER::BetweenWhileFinishing() const
{
    if (finishing && finishBetween)
        finishBetween();
}

void CLASS_FACTORY_RESET_MANAGER::RemoveTree(QString const &folder, int depth)
{
    // A tree deeper than this (a loop of bind mounts, say) is left, and said.
    if (depth > DeepestFolder)
        return;
    QDir const Folder(folder);
    for (QFileInfo const &Entry :
         Folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    {
        // A stop's second signal ends the removal here, not after it: what
        // a start then finds of the reset is said by the stop.
        BetweenWhileFinishing();
        QString const Path = Entry.filePath();
        if (Entry.isDir() && !Entry.isSymLink())
            RemoveTree(Path, depth + 1);
        else if (!QFile::remove(Path))
        {
            // A file without write permission goes too, as the folder's own.
            QFile::setPermissions(Path, QFile::permissions(Path) | QFile::WriteUser);
            QFile::remove(Path);
        }
    }
    QDir().rmdir(folder);
}

std::shared_ptr<CLASS_BANK_FLUSH> CLASS_FACTORY_RESET_MANAGER::StartSync(bool Removals)
{
    // The session's data by the one rule (its file system's sync, or each
    // file and folder where each needs its own); for the removals, the
    // folders that named what went.
    auto Done = std::make_shared<CLASS_BANK_FLUSH>(1);
    auto Result = std::make_shared<std::atomic<int>>(-1);
    syncResult = Result;
    std::vector<char const *> const Folders =
        Removals ? std::vector<char const *>{".", "QV_USER_LIB", "QV_USER_INTERNAL"} : std::vector<char const *>{"."};
    UTILS_SyncSessionInBackground(Folders, !Removals, [Done, Result](int Error) {
        Result->store(Error);
        Done->BankDone();
    });
    return Done;
}

bool CLASS_FACTORY_RESET_MANAGER::SyncUnderWay() const
{
    return syncResult && syncResult->load() < 0;
}

void CLASS_FACTORY_RESET_MANAGER::EndSync(char const *function)
{
    int const Result = syncResult ? syncResult->load() : 0;
    if (Result < 0)
        Report(function, __LINE__,
               QStringLiteral("sync did not end normally: it did not end within %1 s").arg(SyncLimitMs / 1000));
    else if (Result > 0)
        Report(function, __LINE__, "sync did not end normally: " + QString::fromLocal8Bit(std::strerror(Result)));
    syncResult.reset();
}

bool CLASS_FACTORY_RESET_MANAGER::ResetRequestDone()
{
    switch (step)
    {
    case 1:
        for (; position < VAR_EXT_Desc_List.size(); ++position)
            if (Selected(VAR_EXT_Desc_List.at(position)))
            {
                VAR_EXT_Desc_List.at(position)->ResetVar(VAR_EVT_SRC_FACTORY);
                ++resetSoFar;
            }
        position = 0;
        step = 2;
        return false;
    case 2:
        for (; position < VAR_INTERNAL_Desc_List.size(); ++position)
            if (Selected(VAR_INTERNAL_Desc_List.at(position)))
            {
                VAR_INTERNAL_Desc_List.at(position)->ResetVar(VAR_EVT_SRC_FACTORY);
                ++resetSoFar;
            }
        VARSMEMFAT_EndStoreGroup();
        position = 0;
        step = 3;
        return false;
    // The reset's values are held for its commit (step 7), not stored on
    // their own: these steps only report their progress.
    case 3:
        step = 4;
        return false;
    case 4:
        step = keepUserPreferences ? 5 : 6;
        return false;
    case 5:
        step = 6;
        return false;
    case 6:
        CutListeners();
        QvTracesStop();
        for (QThread *Thread : WorkerThreads())
            Thread->quit();
        stopwatch.Restart();
        step = 7;
        return false;
    case 7:
    {
        bool Running = false;
        for (QThread *Thread : WorkerThreads())
        {
            if (finishing)
            {
                // Within the limit, a second signal looked for meanwhile.
                QElapsedTimer Waited;
                Waited.start();
                while (!Thread->wait(ThreadsLookMs) && Waited.elapsed() < ThreadsLimitMs)
                    BetweenWhileFinishing();
            }
            Running = Running || Thread->isRunning();
        }
        if (Running && !finishing && stopwatch.Elapsed() <= ThreadsLimitMs)
            return false;
        if (VarsMemFatObj != nullptr)
        {
            // The erases first (a bank erased takes no save after it), then
            // what the banks kept still has to store; an erase takes the
            // bank out of the way at once. Finishing, both are awaited
            // through the stop's wait (a second signal ends it there).
            if (finishing)
            {
                finishWait(VarsMemFatObj->StartReset(ErasedBanks(), resetGroup));
                QCoreApplication::sendPostedEvents(VarsMemFatObj, QEvent::MetaCall);
            }
            else
            {
                // Waited for by the next step: the event loop goes on
                // meanwhile (a stop that comes is taken).
                pendingFlush = VarsMemFatObj->StartReset(ErasedBanks(), resetGroup);
            }
        }
        stopwatch.Restart();
        step = 8;
        return false;
    }
    case 8:
    {
        if (pendingFlush && !pendingFlush->IsDone())
        {
            if (!finishing && stopwatch.Elapsed() <= EraseLimitMs)
                return false;
            if (finishing)
                finishWait(pendingFlush);
        }
        pendingFlush.reset();
        if (finishing && VarsMemFatObj != nullptr)
            QCoreApplication::sendPostedEvents(VarsMemFatObj, QEvent::MetaCall);
        QStringList NotErased;
        for (QString const &Bank : ErasedBanks())
            if (VarsMemFatObj == nullptr || !VarsMemFatObj->BanksHaveBeenErased(Bank))
                NotErased << Bank;
        if (!NotErased.isEmpty() && !finishing && stopwatch.Elapsed() <= EraseLimitMs)
            return false;
        for (QString const &Bank : NotErased)
            Report(__func__, __LINE__, "Bank " + Bank + " was not erased");
        // Committed: its values are stored. Else they stay held, never
        // stored apart from the rest of the reset.
        if (VarsMemFatObj != nullptr && VarsMemFatObj->ResetState() == 2)
            VARSMEMFAT_LetGoStoreGroup(resetGroup);
        if (VarsMemFatObj != nullptr)
            VarsMemFatObj->StopBankOperation();
        step = 9;
        return false;
    }
    case 9:
        // Finishing: the session's file system is synced at the end.
        if (!finishing)
            StartSync(false);
        stopwatch.Restart();
        step = 10;
        return false;
    case 10:
        if (moduleFilter.testBit(MODULE_LOGS))
        {
            if (!finishing && SyncUnderWay() && stopwatch.Elapsed() <= SyncLimitMs)
                return false;
            if (!finishing)
                EndSync(__func__);
            RemoveFolder(QStringLiteral("QV_TRACES/"), __func__);
        }
        step = 11;
        return false;
    case 11:
        if (moduleFilter.testBit(MODULE_STILL_BANK))
            RemoveFolder(QStringLiteral("QV_USER_LIB/") + "Frame/", __func__);
        step = 12;
        return false;
    case 12:
        if (moduleFilter.testBit(MODULE_LUT_BANK))
            RemoveFolder(QStringLiteral("QV_USER_LIB/") + "LutLibrary/", __func__);
        step = 13;
        return false;
    case 13:
        if (moduleFilter.testBit(MODULE_WEBAPP_SETTINGS))
            RemoveFolder(QStringLiteral("QV_USER_INTERNAL/") + "WebApp/", __func__);
        step = 14;
        return false;
    case 14:
        if (fullReset)
            RemoveFolder(QStringLiteral("QV_USER_LIB/") + "/CONFIG_BANK/", __func__);
        step = 15;
        return false;
    case 15:
    {
        // What the steps removed lasts a power cut: the folders that named
        // it synced, as the session's file system wants it.
        std::shared_ptr<CLASS_BANK_FLUSH> const Synced = StartSync(true);
        if (finishing)
        {
            finishWait(Synced);
            EndSync(__func__);
            step = 17;
            return false;
        }
        stopwatch.Restart();
        step = 16;
        return false;
    }
    case 16:
        if (SyncUnderWay() && stopwatch.Elapsed() <= SyncLimitMs)
            return false;
        EndSync(__func__);
        stopwatch.Restart();
        step = 17;
        return false;
    case 17:
        SetStatus(STATUS_DONE);
        if (finishing || stopwatch.Elapsed() > DoneMs)
            step = 0;
        return false;
    default:
        break;
    }

    // Step 0: taking a request.
    step = 0;
    SetStatus(STATUS_NO_REQUEST);
    if (!requestPending)
        return true;
    requestPending = false;
    SetStatus(STATUS_IN_PROGRESS);
    // Every value the reset changes, in every bank, is held for its commit
    // with the erases (one intent): a start finds the reset done or not.
    VARSMEMFAT_BeginStoreGroup();
    resetGroup = VARSMEMFAT_CurrentStoreGroup();
    VARSMEMFAT_HoldStoreGroup(resetGroup);
    if (keepUserPreferences)
    {
        xPREF_USER_LAN_V4_ENABLE_DHCP_Desc->SetBool(
            VAR_EVT_SRC_INTERNAL, xPREF_USER_CMD_LAN_V4_ENABLE_DHCP_Desc->GetBool(VAR_EVT_SRC_INTERNAL, NoIndex),
            NoIndex);
        xPREF_USER_LAN_V4_DEVICE_IP_Desc->SetByteArray(
            VAR_EVT_SRC_INTERNAL, xPREF_USER_CMD_LAN_V4_DEVICE_IP_Desc->GetByteArray(VAR_EVT_SRC_INTERNAL, NoIndex),
            NoIndex);
        for (auto const &Pair : QList<QPair<CLASS_VARS_BOOL *, CLASS_VARS_BOOL *>>{
                 {xPREF_USER_CMD_SCREENAUXGROUP_PRESET_COPY_MODE_Desc, xPREF_USER_SCREENAUXGROUP_PRESET_COPY_MODE_Desc},
                 {xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_TRANSITION_Desc,
                  xPREF_USER_PE_TRANSITION_FLAGS_FORCE_TRANSITION_Desc},
                 {xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc,
                  xPREF_USER_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc}})
            Pair.second->SetBool(VAR_EVT_SRC_INTERNAL, Pair.first->GetBool(VAR_EVT_SRC_INTERNAL, NoIndex), NoIndex);
    }
    position = 0;
    if (fullReset)
    {
        xDEVICE_COUNTER_RESET_Desc->SetBool(VAR_EVT_SRC_FACTORY, true, NoIndex);
        xSHUTDOWN_ONOFF_MODE_Desc->ResetVar(VAR_EVT_SRC_EXTERN);
        xSHUTDOWN_ENABLE_WOL_Desc->ResetVar(VAR_EVT_SRC_EXTERN);
        xSHUTDOWN_UPDATE_Desc->SetBool(VAR_EVT_SRC_EXTERN, true, NoIndex);
        VARSMEMFAT_EndStoreGroup();
        step = keepUserPreferences ? 5 : 6;
        return false;
    }
    totalToReset = 0;
    resetSoFar = 0;
    for (QList<CLASS_VARS *> const *List : {&VAR_EXT_Desc_List, &VAR_INTERNAL_Desc_List})
        for (CLASS_VARS *Var : *List)
            if (Selected(Var))
                ++totalToReset;
    step = 1;
    return false;
}

CLASS_FACTORY_RESET_MANAGER::T_SETTINGS CLASS_FACTORY_RESET_MANAGER::SettingsState() const
{
    // The reset reaches a start as one intent: nothing of it before, all of
    // it once the intent is synced (a start makes what is not made yet).
    if (requestPending || step == 0 || VarsMemFatObj == nullptr || step < 7)
        return SETTINGS_AS_THEY_WERE;
    switch (VarsMemFatObj->ResetState())
    {
    case 2:
        return SETTINGS_RESET;
    case 1:
        return SETTINGS_RESET_UNCONFIRMED;
    default:
        return SETTINGS_AS_THEY_WERE;
    }
}

QStringList CLASS_FACTORY_RESET_MANAGER::ErasedBanks() const
{
    QStringList Banks;
    if (fullReset)
        Banks << MainBank;
    if (erasePreferences)
        Banks << PrefBank;
    return Banks;
}

bool CLASS_FACTORY_RESET_MANAGER::FinishNow(std::function<void(std::shared_ptr<CLASS_BANK_FLUSH> const &)> const &Wait,
                                            std::function<void()> const &Between)
{
    if (!IsUnderWay())
        return false;
    finishing = true;
    finishWait = Wait;
    finishBetween = Between;
    // At most one pass over the steps and the request of step 0.
    for (int Steps = 0; IsUnderWay() && Steps < 64; ++Steps)
    {
        ResetRequestDone();
        if (Between)
            Between();
    }
    finishing = false;
    finishWait = nullptr;
    finishBetween = nullptr;
    return true;
}

quint8 CLASS_FACTORY_RESET_MANAGER::GetCurrentProgress() const
{
    if (!requestPending && step == 0)
        return 100;
    quint8 const Value = step >= 5 && step <= 17 ? StepProgress[step - 5] : 0;
    if (fullReset || totalToReset == 0)
        return Value;
    float const Part = static_cast<float>(resetSoFar) / static_cast<float>(totalToReset) * 80.0f / 100.0f * 100.0f;
    return static_cast<quint8>(static_cast<float>(Value / 5) + Part);
}

#include "moc_MISC_FactoryResetManager.cpp"
