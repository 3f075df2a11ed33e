#ifndef MISC_FACTORYRESETMANAGER_H
#define MISC_FACTORYRESETMANAGER_H

// Brings the device back to factory values, for chosen modules or as a
// whole, one step per call of ResetRequestDone: resets persistent variables
// or erases the memory banks, cuts the managers off the variables, stops the
// worker threads, the trace writer and the banks' thread, removes the chosen
// folders of the session, flushes the file system and reports its progress.
// Failures are written to standard error and to a file that the next start
// copies into the error trace (trace writing is off by then). Main thread.

#include "MISC_Clock.h"

#include <QBitArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class CLASS_BANK_FLUSH;
class CLASS_VARS;

class CLASS_FACTORY_RESET_MANAGER : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_FACTORY_RESET_MANAGER(QObject *parent);
    ~CLASS_FACTORY_RESET_MANAGER() override;

    void ResetRequest(bool resetProtected, bool erasePreferences, bool keepUserPreferences, QBitArray const &filter);
    // True when no reset is pending or running; advances a reset by one step.
    bool ResetRequestDone();
    // A reset asked for or running is carried to its end now, each wait
    // replaced by the work it waits for (the banks' flushes awaited through
    // Wait): for a stop that comes while it runs. False when none was.
    // Between is called between two steps (a second signal may end the
    // process there).
    bool FinishNow(std::function<void(std::shared_ptr<CLASS_BANK_FLUSH> const &)> const &Wait,
                   std::function<void()> const &Between = nullptr);
    // A reset is asked for or running.
    bool IsUnderWay() const { return requestPending || step != 0; }
    // What a start would find of the settings of a reset under way, as the
    // banks have them now (call once they are frozen for it to hold): its
    // intent (the erased banks put away and the values put back, as one)
    // not written, written and not confirmed by the disk, or synced.
    enum T_SETTINGS
    {
        SETTINGS_AS_THEY_WERE,
        SETTINGS_RESET_UNCONFIRMED,
        SETTINGS_RESET,
    };
    T_SETTINGS SettingsState() const;
    // Its removals are done (what is left is their sync).
    bool FilesRemoved() const { return step >= 15; }
    quint8 GetCurrentProgress() const;

    // Waits read this clock (monotonic by default).
    void SetClock(T_MISC_CLOCK clock) { this->clock = std::move(clock); }
    int GetStep() const { return step; }
    // The module (ENUM_DEVICE_MODULE) a variable belongs to.
    static int ModuleOf(CLASS_VARS const *variable);
    // Where failures of a run are kept for the next start.
    static QString const ErrorLogPath;

private:
    bool Selected(CLASS_VARS const *variable) const;
    // The banks the reset erases.
    QStringList ErasedBanks() const;
    void CutListeners();
    void RemoveFolder(QString const &folder, char const *function);
    // Removes what the folder holds, then the folder (links removed, never
    // followed), each entry after a call of finishBetween while finishing.
    void RemoveTree(QString const &folder, int depth);
    // Calls finishBetween while finishing (a second signal may end the
    // process there).
    void BetweenWhileFinishing() const;
    // Syncs the session's data (Removals: the folders that named what the
    // reset removed) on a thread of its own; done once the flush is.
    std::shared_ptr<CLASS_BANK_FLUSH> StartSync(bool Removals);
    bool SyncUnderWay() const;
    // Ends the sync's wait: reports a sync that failed or did not end.
    void EndSync(char const *function);
    void Report(char const *function, int line, QString const &message);

    int step = 0;
    bool requestPending = false;
    // FinishNow runs the steps: waits do their work at once.
    bool finishing = false;
    std::function<void(std::shared_ptr<CLASS_BANK_FLUSH> const &)> finishWait;
    std::function<void()> finishBetween;
    bool resetProtected = false;
    bool erasePreferences = false;
    bool fullReset = false;
    bool keepUserPreferences = false;
    QBitArray moduleFilter;
    int position = 0;
    // The store group holding the reset's values for its commit.
    quint32 resetGroup = 0;
    unsigned int totalToReset = 0;
    unsigned int resetSoFar = 0;
    T_MISC_CLOCK clock;
    CLASS_MISC_STOPWATCH stopwatch{&clock};
    // The banks' flush behind the erases, waited for by step 8.
    std::shared_ptr<CLASS_BANK_FLUSH> pendingFlush;
    // The sync under way: -1 until it ends, then 0 or its error.
    std::shared_ptr<std::atomic<int>> syncResult;
    QList<CLASS_VARS *> keptVariables;
    QString sessionFolder;
};

#endif
