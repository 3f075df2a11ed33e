#ifndef MISC_REQUESTSHANDLER_H
#define MISC_REQUESTSHANDLER_H

// Serves the slow housekeeping requests clients make through request
// variables: clock and time zone, factory reset, input EDID resets (queued,
// one per 250 ms tick) and the button controllers' configuration reset and
// enable (at once). Owns the usage counters (ticked), the factory reset,
// component version and shutdown managers; writes the start-up version
// lines. Main thread.

#include "MISC_Clock.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <functional>

class CLASS_COMPONENT_VERSION_MANAGER;
class CLASS_DEVICE_COUNTER;
class CLASS_FACTORY_RESET_MANAGER;
class CLASS_SHUTDOWN_MANAGER;
class CLASS_BANK_FLUSH;
class CLASS_VARS;

class CLASS_MISC_REQUESTS_HANDLER : public QObject
{
    Q_OBJECT
public:
    enum T_MISC_REQUEST
    {
        MISC_REQUEST_RTC_PROGRAM = 0,
        MISC_REQUEST_RTC_READ = 1,
        MISC_REQUEST_RTC_TIME_ZONE = 2,
        MISC_REQUEST_RTC_UPDATE_STATUS = 3,
        MISC_REQUEST_FACTORY_RESET_FILTERED = 4,
        MISC_REQUEST_FACTORY_RESET_OUT_OF_THE_BOX = 5,
        MISC_REQUEST_FACTORY_RESET_OUT_OF_MY_BOX = 6,
        MISC_REQUEST_EDID_RESET_ALL = 9,
        MISC_REQUEST_EDID_RESET_ONE = 10,
    };
    enum T_MISC_STEP
    {
        MISC_STEP_IDLE = 0,
        MISC_STEP_RTC_PROGRAM = 1,
        MISC_STEP_FACTORY_RESET = 2,
        MISC_STEP_REBOOT = 3,
        MISC_STEP_EDID_RESET_ALL = 5,
        MISC_STEP_EDID_RESET_ONE = 6,
    };
    struct T_EDID_RESET_TARGET
    {
        quint8 Input = 0;
        quint8 Plug = 0;
    };
    // Programs the hardware clock with Program and Arguments; calls Finished
    // when the command has ended.
    typedef std::function<void(QString const &Program, QStringList const &Arguments,
                               std::function<void()> const &Finished)>
        T_CLOCK_PROGRAMMING_HOOK;

    // TimeOfDay: the usage counters' clock (the local time by default).
    // The usage counters' start-up writes run in the background when asked (the device does).
    explicit CLASS_MISC_REQUESTS_HANDLER(QObject *parent, std::function<QTime()> timeOfDay = {},
                                         bool counterWritesInBackground = false);
    ~CLASS_MISC_REQUESTS_HANDLER() override;

    void RequestsTimerEvent();
    void NewRtcRequest(CLASS_VARS *variable, QStringList const &sources, int index, QVariant const &value);
    void NewFactoryResetRequest(CLASS_VARS *variable, QStringList const &sources, int index, QVariant const &value);
    void EdidResetRequest(CLASS_VARS *variable, QStringList const &sources, int index, QVariant const &value);
    void NewCuedeckConfigurationResetRequest(CLASS_VARS *variable, QStringList const &sources, int index,
                                             QVariant const &value);
    void CuedeckEnableChanged(CLASS_VARS *variable, QStringList const &sources, int index, QVariant const &value);

    void LogVarVerUpdater();
    void InternalRebootRequest();
    // A factory reset that was asked for (its request queued, or waiting
    // for the EDIDs) or that runs is carried to its end now, for a stop:
    // false when none was. The banks' flushes are awaited through Wait.
    bool FinishFactoryReset(std::function<void(std::shared_ptr<CLASS_BANK_FLUSH> const &)> const &Wait,
                            std::function<void()> const &Between = nullptr);
    // A factory reset under way has reset and stored its settings.
    // What is said of a factory reset that the process's end cuts short (Why:
    // how it ends), as the next start finds it; empty when none is under way.
    QString FactoryResetCutText(QString const &Why) const;
    // A factory reset is asked for or runs.
    bool FactoryResetUnderWay() const;
    // The usage counters; the log export reads four of them from its thread.
    CLASS_DEVICE_COUNTER *GetDeviceCounter() const { return deviceCounter; }
    void ShutdownRequest(bool updateMode);
    bool IsInStandby() const;

    static void UpdateRtcStatus();
    static void ReadRtc();
    static void ProgramRtc();
    static void SetTimeZone();
    void SaveToExternRtc();

    // The host's local time as the clock operations read it (replaceable by tests).
    static void SetDateTimeSource(std::function<QDateTime()> source);
    // The EDID reset wait reads this clock (monotonic by default).
    void SetClock(T_MISC_CLOCK clock) { this->clock = std::move(clock); }
    // Empty by default: the host clock is never programmed.
    void SetClockProgrammingHook(T_CLOCK_PROGRAMMING_HOOK hook) { clockProgrammingHook = std::move(hook); }

    // Queues a request code, as the request operations do.
    void AppendRequest(int code) { requestQueue.append(code); }
    int GetStep() const { return step; }
    int GetRequestCount() const { return requestQueue.size(); }
    bool IsReady() const { return ready; }
    // Ends the ticks: the timer is stopped and no tick starts it again.
    void StopTicks();
    CLASS_SHUTDOWN_MANAGER *GetShutdownManager() const { return shutdownManager; }
    CLASS_FACTORY_RESET_MANAGER *GetFactoryResetManager() const { return factoryResetManager; }
    CLASS_COMPONENT_VERSION_MANAGER *GetComponentVersionManager() const { return componentVersionManager; }

public slots:
    void SLOT_QvProcessHasFinished();

private:
    void ProcessRequest(int code);
    // Waits for the EDID resets; step 0 when finished or past the limit.
    void EdidResetWait(bool finished);

    bool stopFlag = false;
    T_MISC_CLOCK clock;
    CLASS_MISC_STOPWATCH edidResetClock{&clock};
    QTimer requestTimer;
    T_CLOCK_PROGRAMMING_HOOK clockProgrammingHook;
    bool ready = true;
    int step = MISC_STEP_IDLE;
    QList<int> requestQueue;
    CLASS_DEVICE_COUNTER *deviceCounter = nullptr;
    CLASS_FACTORY_RESET_MANAGER *factoryResetManager = nullptr;
    CLASS_COMPONENT_VERSION_MANAGER *componentVersionManager = nullptr;
    CLASS_SHUTDOWN_MANAGER *shutdownManager = nullptr;
    QList<T_EDID_RESET_TARGET> edidResetQueue;
    T_EDID_RESET_TARGET currentEdidResetTarget;
};

extern CLASS_MISC_REQUESTS_HANDLER *MiscRequestsHandlerObj;

// Default EDID of the plug type into one input plug, label back to its
// default, store request written.
void ResetSpecificEdid(int input, int plug);
// False only while the input plug is available and busy.
bool EdidResetIsFinished(int input, int plug);

#endif
