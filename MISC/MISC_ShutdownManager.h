#ifndef MISC_SHUTDOWNMANAGER_H
#define MISC_SHUTDOWNMANAGER_H

// Records reboot and shutdown requests (clients, temperature alarm, internal
// reboot) and carries the device's shutdown sequence one step per call of
// ShutdownRequestProcess. In draxim the process stop itself is made by the
// web-interface manager; nothing drives the sequence and nothing powers off.
// Main thread.

#include "MISC_Clock.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

class CLASS_VARS;

// What the sequence asks of the control interfaces, set by their initialiser
// (a member left empty does nothing).
struct T_SHUTDOWN_INTERFACES
{
    // Every interface but USB, the MOC, DO, localhost, D-Bus and FAV.
    std::function<void()> DisconnectAllButLocal;
    std::function<void()> DisconnectAll;
};
T_SHUTDOWN_INTERFACES &SHUTDOWN_Interfaces();

class CLASS_SHUTDOWN_MANAGER : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_SHUTDOWN_MANAGER(QObject *parent);

    void SLOT_ShutdownRequested(CLASS_VARS *variable, QStringList const &sources, int index, QVariant const &value);
    void SLOT_TempAlarmDetected(CLASS_VARS *variable, QStringList const &sources, int index, QVariant const &value);

    bool IsInStandby() const { return inStandby; }
    void SetUpdateMode(bool update) { updateMode = update ? UPDATE_MODE_UPDATE : UPDATE_MODE_NORMAL; }
    void SetShutdownRequest(bool request) { shutdownRequested = request; }
    void SetInternalRebootRequest();
    void ShutdownRequestProcess();
    // The session's data synced by the one rule (UTILS_Durability), waited
    // for at most the sync's limit: false when it failed, did not end in
    // time, or one that did not end before is still under way (traced).
    bool SyncFileSystem();
    // How long a sync is waited for (ms).
    void SetSyncLimitMs(qint64 limitMs) { syncLimitMs = limitMs; }

    // Waits read this clock (monotonic by default).
    void SetClock(T_MISC_CLOCK clock) { this->clock = std::move(clock); }
    // Called once by the last step outside update mode in place of powering
    // off; empty in draxim.
    void SetPowerOffHook(std::function<void()> hook) { powerOffHook = std::move(hook); }
    int GetStep() const { return step; }
    int GetUpdateMode() const { return updateMode; }
    bool IsShutdownRequested() const { return shutdownRequested; }
    bool IsRequestPending() const { return requestPending; }

    enum
    {
        UPDATE_MODE_NORMAL = 0,
        UPDATE_MODE_REBOOT = 1,
        UPDATE_MODE_UPDATE = 2,
    };

private:
    // Takes a request: false (traced) when one is already pending.
    bool AcceptRequest(char const *function);
    void CutVariableListeners(QList<QList<CLASS_VARS *>> const &keep);

    int step = 0;
    T_MISC_CLOCK clock;
    CLASS_MISC_STOPWATCH stopwatch{&clock};
    qint64 syncLimitMs = 30000;
    // The last sync: -1 while under way, then 0 or its error.
    std::shared_ptr<std::atomic<int>> syncResult;
    bool requestPending = false;
    bool shutdownRequested = false;
    int updateMode = UPDATE_MODE_NORMAL;
    bool inStandby = false;
    QList<CLASS_VARS *> keptVariables;
    QList<CLASS_VARS *> keptInUpdateMode;
    std::function<void()> powerOffHook;
};

#endif
