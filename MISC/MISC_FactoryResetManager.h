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

#include <functional>
#include <memory>

class CLASS_BANK_FLUSH;
class CLASS_UTILS_QVPROCESS;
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
    // Its settings are reset and stored (the banks erased, or the values put
    // back stored): a start finds them so; what is left is its files.
    bool SettingsDone() const { return step >= 8; }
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
    // Resumes the walk of List at the position; false while a variable of it is being saved.
    bool WaitForSaves(QList<CLASS_VARS *> const &list);
    void CutListeners();
    void RemoveFolder(QString const &folder, char const *function);
    // Ends the "sync" wait: reports an abnormal end, then a fresh runner.
    void EndSync(char const *function);
    void NewRunner();
    void Report(char const *function, int line, QString const &message);

    int step = 0;
    bool requestPending = false;
    // FinishNow runs the steps: waits do their work at once.
    bool finishing = false;
    std::function<void(std::shared_ptr<CLASS_BANK_FLUSH> const &)> finishWait;
    bool resetProtected = false;
    bool erasePreferences = false;
    bool fullReset = false;
    bool keepUserPreferences = false;
    QBitArray moduleFilter;
    int position = 0;
    unsigned int totalToReset = 0;
    unsigned int resetSoFar = 0;
    T_MISC_CLOCK clock;
    CLASS_MISC_STOPWATCH stopwatch{&clock};
    CLASS_UTILS_QVPROCESS *processRunner = nullptr;
    QList<CLASS_VARS *> keptVariables;
    QString sessionFolder;
};

#endif
