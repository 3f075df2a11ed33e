/*
 * Turns writes to request variables into queued codes and works them off from a 250 ms timer, at
 * most one code per tick. The variable handlers append to requestQueue; RequestsTimerEvent either
 * advances the step an earlier code left or hands the next code to ProcessRequest, which may set a
 * new step, so the queue waits while a step is active. Button-controller writes bypass the queue.
 * A factory reset ends in a reboot request to the shutdown manager, while FinishFactoryReset
 * carries it out synchronously for a stopping process. Queue, step and ready flag have no lock, so
 * they belong to one thread.
 */
#include "MISC_RequestsHandler.h"

#include "MISC_ComponentVersionManager.h"
#include "MISC_DeviceCounter.h"
#include "MISC_FactoryResetManager.h"
#include "MISC_ShutdownManager.h"
#include "MiscInfoFct.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>

// The requests are traced under the tick's name.
#define HANDLER_LOCATION \
    (QStringLiteral("MISC/MISC_RequestsHandler RequestsTimerEvent() Line ") + QString::number(__LINE__) + " ")

// Null until code outside the class sets it; the constructor does not register the new object
// here.
CLASS_MISC_REQUESTS_HANDLER *MiscRequestsHandlerObj = nullptr;

namespace
{
std::vector<int> const NoIndex;
int const RequestIntervalMs = 250;
// Compared with >=, so a wait of exactly 5000 ms still goes on and the first tick that finds 5001
// ms or more ends it.
qint64 const EdidResetLimitMs = 5001;
// Slots of the EDID bank that ResetSpecificEdid copies from; 101 also serves optic and SDVoE
// plugs.
int const DefaultHdmiSlot = 101;
int const DefaultDisplayPortSlot = 102;

// Values of xIN_PLUG_TYPE. They run without a gap from PLUG_DISPLAY_PORT to PLUG_NDI, which the
// range check in ResetSpecificEdid relies on.
enum
{
    PLUG_DISPLAY_PORT = 0,
    PLUG_HDMI = 1,
    PLUG_SDI = 2,
    PLUG_SFP = 3,
    PLUG_OPTIC = 4,
    PLUG_SDVOE = 5,
    PLUG_NDI = 6,
};

// Zone file of each time-zone value; the zone database's sign is the
// opposite of the offset from UTC.
QMap<int, QString> const MiscTimeZoneLinkTable = [] {
    QMap<int, QString> Table;
    QString const Folder = QStringLiteral("/usr/share/zoneinfo/Etc/");
    // Value 12 is UTC itself. Value 0 gives GMT+12, twelve hours behind UTC, 13 gives GMT-1, one
    // hour ahead, and 26 gives GMT-14.
    for (int Value = 0; Value <= 26; ++Value)
    {
        QString Zone = QStringLiteral("GMT0");
        if (Value < 12)
            Zone = QStringLiteral("GMT+") + QString::number(12 - Value);
        else if (Value > 12)
            Zone = QStringLiteral("GMT-") + QString::number(Value - 12);
        Table.insert(Value, Folder + Zone);
    }
    return Table;
}();
// Both paths are relative, so they resolve against the process's working directory.
QString const LocalTimeFolder = QStringLiteral("QV_INTERNAL");
QString const LocalTimeLink = QStringLiteral("QV_INTERNAL/localtime");

// Read by UpdateRtcStatus and replaced through SetDateTimeSource; one for the whole process, as
// the clock methods are static.
std::function<QDateTime()> DateTimeSource = [] { return QDateTime::currentDateTime(); };

struct T_CLOCK_PAIR
{
    CLASS_VARS_SIGNED<int> *Setting;
    CLASS_VARS_SIGNED<int> *Status;
};

// Setting and status variables in the order seconds, minutes, hours, day, month, year.
QList<T_CLOCK_PAIR> ClockPairs()
{
    // UpdateRtcStatus fills its Values array in this order and pairs the two by position, so a
    // change here must be made there too. The list is built at each call and so reads the
    // descriptor pointers then, not during static initialisation.
    return {{xRTC_SECONDS_Desc, xRTC_SECONDS_STATUS_Desc}, {xRTC_MINUTES_Desc, xRTC_MINUTES_STATUS_Desc},
            {xRTC_HOURS_Desc, xRTC_HOURS_STATUS_Desc},     {xRTC_DAY_Desc, xRTC_DAY_STATUS_Desc},
            {xRTC_MONTH_Desc, xRTC_MONTH_STATUS_Desc},     {xRTC_YEAR_Desc, xRTC_YEAR_STATUS_Desc}};
}

// The button controllers' settings a configuration reset returns to their defaults.
QList<CLASS_VARS *> CuedeckSettings()
{
    // One linear index from xCTRL_CUEDECK_RESET is applied to each of these, so a setting added
    // here must be indexed the same way.
    return {xCTRL_CUEDECK_BACKLIGHT_Desc,   xCTRL_CUEDECK_MODE_Desc,      xCTRL_CUEDECK_SCREEN_Desc,
            xCTRL_CUEDECK_DESTINATION_Desc, xCTRL_CUEDECK_AUTOSCALE_Desc, xCTRL_CUEDECK_TAKE_ON_LOAD_Desc};
}
}

CLASS_MISC_REQUESTS_HANDLER::CLASS_MISC_REQUESTS_HANDLER(QObject *parent, std::function<QTime()> timeOfDay,
                                                         bool counterWritesInBackground)
    : QObject(parent), requestTimer(this)
{
    // The managers are created before the timer starts, since the tick uses them without a null
    // check.
    deviceCounter = new CLASS_DEVICE_COUNTER(this, std::move(timeOfDay), counterWritesInBackground);
    factoryResetManager = new CLASS_FACTORY_RESET_MANAGER(nullptr);
    componentVersionManager = new CLASS_COMPONENT_VERSION_MANAGER(MiscInfoFct_GetSystemIniFilePath(), this);
    shutdownManager = new CLASS_SHUTDOWN_MANAGER(this);

    requestTimer.setObjectName(QStringLiteral("TIMER_MISC_REQUESTS"));
    requestTimer.setInterval(RequestIntervalMs);
    // Single shot: a further tick comes only if RequestsTimerEvent starts the timer again, which
    // it no longer does once stopFlag is set.
    requestTimer.setSingleShot(true);
    connect(&requestTimer, &QTimer::timeout, this, &CLASS_MISC_REQUESTS_HANDLER::RequestsTimerEvent,
            Qt::DirectConnection);

    // Queued, so a handler runs from the event loop of this object's thread after the write has
    // returned. A write made just before a stop may still be an undelivered event, which
    // FinishFactoryReset fetches with sendPostedEvents.
    auto Watch = [this](CLASS_VARS *Var, auto Handler) {
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, Handler, Qt::QueuedConnection);
    };
    Watch(xRTC_REQUESTS_Desc, &CLASS_MISC_REQUESTS_HANDLER::NewRtcRequest);
    Watch(xFACTORY_RESET_REQUEST_Desc, &CLASS_MISC_REQUESTS_HANDLER::NewFactoryResetRequest);
    Watch(xEDID_IN_RESET_Desc, &CLASS_MISC_REQUESTS_HANDLER::EdidResetRequest);
    Watch(xCTRL_CUEDECK_RESET_Desc, &CLASS_MISC_REQUESTS_HANDLER::NewCuedeckConfigurationResetRequest);
    Watch(xCTRL_CUEDECK_ENABLE_Desc, &CLASS_MISC_REQUESTS_HANDLER::CuedeckEnableChanged);

    requestTimer.start();
    // The first tick thereby loads the host's time into the clock's status and setting variables.
    requestQueue.append(MISC_REQUEST_RTC_READ);
}

CLASS_MISC_REQUESTS_HANDLER::~CLASS_MISC_REQUESTS_HANDLER()
{
    StopTicks();
    // Reverse order of creation. Deleting a QObject child takes it off its parent's list, so the
    // base destructor does not delete it a second time.
    delete shutdownManager;
    delete componentVersionManager;
    delete factoryResetManager;
    delete deviceCounter;
}

void CLASS_MISC_REQUESTS_HANDLER::StopTicks()
{
    // The flag makes the stop last: RequestsTimerEvent is public, and a direct call would
    // otherwise start the timer again.
    stopFlag = true;
    requestTimer.stop();
}

void CLASS_MISC_REQUESTS_HANDLER::NewRtcRequest(CLASS_VARS *, QStringList const &, int, QVariant const &value)
{
    // The client's values are not the queue's codes: 2 is program (code 0), 1 is read (code 1), 3
    // is time zone (code 2) and 4 is status update (code 3). Other values, 0 among them, queue
    // nothing.
    if (value == QVariant(2))
        requestQueue.append(MISC_REQUEST_RTC_PROGRAM);
    else if (value == QVariant(1))
        requestQueue.append(MISC_REQUEST_RTC_READ);
    else if (value == QVariant(3))
        requestQueue.append(MISC_REQUEST_RTC_TIME_ZONE);
    else if (value == QVariant(4))
        requestQueue.append(MISC_REQUEST_RTC_UPDATE_STATUS);
}

void CLASS_MISC_REQUESTS_HANDLER::NewFactoryResetRequest(CLASS_VARS *, QStringList const &, int, QVariant const &value)
{
    if (!value.toBool())
        return;
    // The mode is read when the queued signal arrives, not when the request was written, so it
    // must still hold the wanted value then. A mode other than 1, 2 or 3 queues nothing.
    switch (xFACTORY_RESET_MODE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, NoIndex))
    {
    case 1:
        requestQueue.append(MISC_REQUEST_FACTORY_RESET_FILTERED);
        break;
    case 2:
        // Queued ahead of the reset, so with the ticks running the factory reset starts once the
        // plugs are no longer busy or the wait limit has passed.
        requestQueue.append(MISC_REQUEST_EDID_RESET_ALL);
        requestQueue.append(MISC_REQUEST_FACTORY_RESET_OUT_OF_MY_BOX);
        break;
    case 3:
        requestQueue.append(MISC_REQUEST_EDID_RESET_ALL);
        requestQueue.append(MISC_REQUEST_FACTORY_RESET_OUT_OF_THE_BOX);
        break;
    default:
        break;
    }
}

void CLASS_MISC_REQUESTS_HANDLER::EdidResetRequest(CLASS_VARS *variable, QStringList const &, int index,
                                                   QVariant const &value)
{
    if (!value.toBool())
        return;
    QList<int> Pair;
    // Turns the linear index into the pair input, plug. value() yields 0 for an entry the list
    // lacks, and the casts below keep 8 bits, so both indexes have to stay within 255.
    variable->GetIndexInList(index, Pair);
    T_EDID_RESET_TARGET Target;
    Target.Input = static_cast<quint8>(Pair.value(0));
    Target.Plug = static_cast<quint8>(Pair.value(1));
    // requestQueue holds bare codes, so the targets wait in a queue of their own. One target goes
    // in with each code, and both queues are first in, first out, which keeps them matched.
    edidResetQueue.append(Target);
    requestQueue.append(MISC_REQUEST_EDID_RESET_ONE);
}

void CLASS_MISC_REQUESTS_HANDLER::NewCuedeckConfigurationResetRequest(CLASS_VARS *, QStringList const &sources,
                                                                      int index, QVariant const &value)
{
    if (!value.toBool())
        return;
    // The request's own sources are handed on, so the resets carry the origin of the request and
    // not VAR_EVT_SRC_INTERNAL.
    for (CLASS_VARS *Setting : CuedeckSettings())
        Setting->LinearResetIndex(sources, index);
}

void CLASS_MISC_REQUESTS_HANDLER::CuedeckEnableChanged(CLASS_VARS *, QStringList const &, int index,
                                                       QVariant const &value)
{
    // The status follows the enable of the same linear index directly, 1 or 0, without waiting for
    // an answer from a controller.
    xCTRL_CUEDECK_STATUS_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, value.toBool() ? 1 : 0, index);
}

// Long operations are polled, one look per tick, instead of blocking the thread. While a step is
// set the queued requests stay where they are, which keeps them in order.
void CLASS_MISC_REQUESTS_HANDLER::RequestsTimerEvent()
{
    deviceCounter->Refresh();
    if (!stopFlag)
        requestTimer.start();
    // False while SaveToExternRtc waits for its command to end; until then a tick does nothing but
    // refresh the counters and start the timer again.
    if (!ready)
        return;
    switch (step)
    {
    case MISC_STEP_RTC_PROGRAM:
        // Second copy, one tick after the one in ProcessRequest; it takes in clock settings
        // written between the two.
        ProgramRtc();
        step = MISC_STEP_IDLE;
        return;
    case MISC_STEP_FACTORY_RESET:
        // The reboot gets a tick of its own after the manager reports the end; until then each
        // tick publishes the progress.
        if (factoryResetManager->ResetRequestDone())
            step = MISC_STEP_REBOOT;
        else
            xFACTORY_RESET_PROGRESS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, factoryResetManager->GetCurrentProgress(),
                                                       NoIndex);
        return;
    case MISC_STEP_REBOOT:
        // This only places the request; the shutdown manager works through it in its own steps.
        // With the step back at idle, the ticks go on serving requests meanwhile.
        shutdownManager->SetInternalRebootRequest();
        step = MISC_STEP_IDLE;
        return;
    case MISC_STEP_EDID_RESET_ALL:
    {
        // Both loops stop at the first plug still busy, as one is enough to keep waiting. Plugs
        // that are not available count as finished.
        bool Finished = true;
        for (int Input = ENUM_INPUT_Desc->GetMin(); Finished && Input <= ENUM_INPUT_Desc->GetMax(); ++Input)
            for (int Plug = ENUM_INPUT_PLUG_Desc->GetMin(); Finished && Plug <= ENUM_INPUT_PLUG_Desc->GetMax(); ++Plug)
                Finished = EdidResetIsFinished(Input, Plug);
        EdidResetWait(Finished);
        return;
    }
    case MISC_STEP_EDID_RESET_ONE:
        EdidResetWait(EdidResetIsFinished(currentEdidResetTarget.Input, currentEdidResetTarget.Plug));
        return;
    default:
        if (requestQueue.isEmpty())
            return;
        ProcessRequest(requestQueue.takeFirst());
        return;
    }
}

// Completion and timeout lead to the same idle step, so a plug that stays busy holds the queue for
// little more than five seconds.
void CLASS_MISC_REQUESTS_HANDLER::EdidResetWait(bool finished)
{
    if (finished || edidResetClock.Elapsed() >= EdidResetLimitMs)
        step = MISC_STEP_IDLE;
}

// Starts one request. Short ones are complete on return and leave the step alone; long ones set a
// step that the next ticks follow up. FinishFactoryReset calls it too, outside the ticks.
void CLASS_MISC_REQUESTS_HANDLER::ProcessRequest(int code)
{
    switch (code)
    {
    case MISC_REQUEST_RTC_PROGRAM:
        ProgramRtc();
        step = MISC_STEP_RTC_PROGRAM;
        break;
    case MISC_REQUEST_RTC_READ:
        ReadRtc();
        break;
    case MISC_REQUEST_RTC_TIME_ZONE:
        SetTimeZone();
        ReadRtc();
        break;
    case MISC_REQUEST_RTC_UPDATE_STATUS:
        UpdateRtcStatus();
        break;
    case MISC_REQUEST_FACTORY_RESET_FILTERED:
    {
        // The modules asked for are cut down to those that can be reset: filter 1,0,1,0 with
        // validity 1,1,0,0 leaves 1,0,0,0, so the first module alone is reset. When nothing is
        // left the step stays idle, and no reboot follows.
        QBitArray const Filter = xFACTORY_RESET_FILTER_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, NoIndex);
        QBitArray const Selection =
            Filter & xFACTORY_RESET_FILTER_VALIDITY_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, NoIndex);
        // A selection of modules that cannot be reset asks for nothing either.
        if (CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(Filter) ||
            CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(Selection))
        {
            QvTracesLevelError(HANDLER_LOCATION + "No module selected to reset", 0);
            break;
        }
        factoryResetManager->ResetRequest(false, false, false, Selection);
        step = MISC_STEP_FACTORY_RESET;
        break;
    }
    case MISC_REQUEST_FACTORY_RESET_OUT_OF_THE_BOX:
        // Both whole-device resets pass all modules and ignore the filter; they differ in the
        // second and third flags, which are swapped.
        factoryResetManager->ResetRequest(true, true, false, ENUM_DEVICE_MODULE_Desc->GetAllTrueBitArray());
        step = MISC_STEP_FACTORY_RESET;
        break;
    case MISC_REQUEST_FACTORY_RESET_OUT_OF_MY_BOX:
        factoryResetManager->ResetRequest(true, false, true, ENUM_DEVICE_MODULE_Desc->GetAllTrueBitArray());
        step = MISC_STEP_FACTORY_RESET;
        break;
    case MISC_REQUEST_EDID_RESET_ALL:
        for (int Input : xEDID_IN_AVAILABLE_Desc->GetDimInList(DIM_INPUT_Desc))
            for (int Plug : xEDID_IN_AVAILABLE_Desc->GetDimInList(DIM_INPUT_PLUG_Desc))
                if (xEDID_IN_AVAILABLE_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {Input, Plug}))
                    ResetSpecificEdid(Input, Plug);
        // Started after the last store request, so the limit does not include the time spent in
        // the loop.
        edidResetClock.Restart();
        step = MISC_STEP_EDID_RESET_ALL;
        break;
    case MISC_REQUEST_EDID_RESET_ONE:
        // Can be empty when the code came through AppendRequest, which queues no target.
        if (edidResetQueue.isEmpty())
            break;
        currentEdidResetTarget = edidResetQueue.takeFirst();
        // A plug that is not available is dropped: the step stays idle and the next tick takes the
        // next request.
        if (xEDID_IN_AVAILABLE_Desc->GetBool(VAR_EVT_SRC_INTERNAL,
                                             {currentEdidResetTarget.Input, currentEdidResetTarget.Plug}))
        {
            ResetSpecificEdid(currentEdidResetTarget.Input, currentEdidResetTarget.Plug);
            edidResetClock.Restart();
            step = MISC_STEP_EDID_RESET_ONE;
        }
        break;
    default:
        QvTracesLevelError(HANDLER_LOCATION + QString::fromUtf8("MISC request is unknown : n°") + QString::number(code),
                           0);
        break;
    }
}

void ResetSpecificEdid(int input, int plug)
{
    std::vector<int> const Index{input, plug};
    int const Type = xIN_PLUG_TYPE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, Index);
    // For a type outside the enum nothing is written, so the plug keeps its data, label and store
    // state.
    if (Type < PLUG_DISPLAY_PORT || Type > PLUG_NDI)
    {
        QvTracesLevelError(TRACE_LOCATION("MISC/MISC_RequestsHandler") + "Unknow plug type", 0);
        return;
    }
    // -1 stands for no default slot. SDI, SFP and NDI plugs keep their data and size but still get
    // the label reset and the store request below.
    int Slot = -1;
    if (Type == PLUG_HDMI || Type == PLUG_OPTIC || Type == PLUG_SDVOE)
        Slot = DefaultHdmiSlot;
    else if (Type == PLUG_DISPLAY_PORT)
        Slot = DefaultDisplayPortSlot;
    if (Slot >= 0)
    {
        // Data and size come from the same slot and must change together, or the size would no
        // longer describe the data.
        xEDID_IN_DATA_STORE_Desc->SetByteArray(VAR_EVT_SRC_INTERNAL,
                                               xEDID_BANK_DATA_Desc->GetByteArray(VAR_EVT_SRC_INTERNAL, {Slot}), Index);
        xEDID_IN_DATA_STORE_SIZE_Desc->SetVarSigned(
            VAR_EVT_SRC_INTERNAL, xEDID_BANK_DATA_SIZE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Slot}), Index);
    }
    xEDID_IN_LABEL_Desc->ResetIndex(VAR_EVT_SRC_INTERNAL, Index);
    // Written last, so that whoever acts on the store request finds the new data, size and label
    // in place.
    xEDID_IN_STORE_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, Index);
}

bool EdidResetIsFinished(int input, int plug)
{
    std::vector<int> const Index{input, plug};
    // A plug that becomes unavailable during its reset counts as finished, whatever its busy
    // variable says, and does not hold the step until the limit.
    return !(xEDID_IN_AVAILABLE_Desc->GetBool(VAR_EVT_SRC_INTERNAL, Index) &&
             xEDID_IN_BUSY_Desc->GetBool(VAR_EVT_SRC_INTERNAL, Index));
}

void CLASS_MISC_REQUESTS_HANDLER::LogVarVerUpdater()
{
    // One line per variable: its name, the fixed fields 0 and INIT, then its value, separated by
    // semicolons.
    for (CLASS_VARS_STRING *Var : {xVER_UPDATER_Desc, xVER_SYSTEM_Desc, xVER_WEBAPP_Desc})
        QvTracesLevelInfo(Var->GetVarName() + QStringLiteral(";0;INIT;") +
                              Var->GetStringValue(VAR_EVT_SRC_INTERNAL, NoIndex),
                          TRACES_MESSAGE_TYPE_VARIABLE);
}

// Looks in three places because a reset moves through them: the queue while it waits, for instance
// behind the EDID resets, then the step and the manager. MISC_STEP_REBOOT alone does not count as
// a reset under way.
bool CLASS_MISC_REQUESTS_HANDLER::FactoryResetUnderWay() const
{
    auto const IsFactoryRequest = [](int code) {
        return code == MISC_REQUEST_FACTORY_RESET_FILTERED || code == MISC_REQUEST_FACTORY_RESET_OUT_OF_THE_BOX ||
               code == MISC_REQUEST_FACTORY_RESET_OUT_OF_MY_BOX;
    };
    return step == MISC_STEP_FACTORY_RESET || factoryResetManager->IsUnderWay() ||
           std::any_of(requestQueue.cbegin(), requestQueue.cend(), IsFactoryRequest);
}

QString CLASS_MISC_REQUESTS_HANDLER::FactoryResetCutText(QString const &Why) const
{
    if (!FactoryResetUnderWay())
        return QString();
    // A reset that is still queued has touched nothing, so it is reported as not done without
    // asking the manager for its state.
    CLASS_FACTORY_RESET_MANAGER::T_SETTINGS const Settings =
        factoryResetManager != nullptr && factoryResetManager->IsUnderWay()
            ? factoryResetManager->SettingsState()
            : CLASS_FACTORY_RESET_MANAGER::SETTINGS_AS_THEY_WERE;
    switch (Settings)
    {
    case CLASS_FACTORY_RESET_MANAGER::SETTINGS_AS_THEY_WERE:
        return QStringLiteral("the factory reset was not done: %1").arg(Why);
    case CLASS_FACTORY_RESET_MANAGER::SETTINGS_RESET_UNCONFIRMED:
        return QStringLiteral("the factory reset was cut short: the next start finishes it, unless the disk loses "
                              "what it had not confirmed (%1)")
            .arg(Why);
    case CLASS_FACTORY_RESET_MANAGER::SETTINGS_RESET:
        break;
    }
    // The settings are reset by now; what is left to tell is how far the removal of the files
    // came.
    if (factoryResetManager->FilesRemoved())
        return QStringLiteral("the factory reset was cut short: its settings are reset and its files removed, the "
                              "disk had not confirmed the removal (%1)")
            .arg(Why);
    return QStringLiteral("the factory reset was cut short: its settings are reset, some of the files it removes may "
                          "be left (%1)")
        .arg(Why);
}

bool CLASS_MISC_REQUESTS_HANDLER::FinishFactoryReset(
    std::function<void(std::shared_ptr<CLASS_BANK_FLUSH> const &)> const &Wait, std::function<void()> const &Between)
{
    // A request written just before the stop: its change is taken now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // Checked before StopTicks, so when there is no reset the ticks go on undisturbed.
    if (!FactoryResetUnderWay())
        return false;
    StopTicks();
    // The requests before the reset's own are served now; the waits for the
    // EDIDs (which the reset's erase makes moot) are not awaited.
    while (step != MISC_STEP_FACTORY_RESET && !requestQueue.isEmpty())
    {
        // In mode 3 the queue holds EDID_RESET_ALL, then OUT_OF_THE_BOX. The first sets a waiting
        // step, which the next pass overwrites with idle; the second sets MISC_STEP_FACTORY_RESET
        // and ends the loop. Requests behind the reset stay queued, and clock programming is taken
        // off without being run.
        int const Code = requestQueue.takeFirst();
        step = MISC_STEP_IDLE;
        if (Code != MISC_REQUEST_RTC_PROGRAM)
            ProcessRequest(Code);
    }
    factoryResetManager->FinishNow(Wait, Between);
    // Idle and not MISC_STEP_REBOOT, so this method raises no reboot request of its own.
    step = MISC_STEP_IDLE;
    return true;
}

void CLASS_MISC_REQUESTS_HANDLER::InternalRebootRequest()
{
    shutdownManager->SetInternalRebootRequest();
}

void CLASS_MISC_REQUESTS_HANDLER::ShutdownRequest(bool updateMode)
{
    // The mode goes in first, so that the request is not seen without it.
    shutdownManager->SetUpdateMode(updateMode);
    shutdownManager->SetShutdownRequest(true);
}

bool CLASS_MISC_REQUESTS_HANDLER::IsInStandby() const
{
    return shutdownManager->IsInStandby();
}

void CLASS_MISC_REQUESTS_HANDLER::SetDateTimeSource(std::function<QDateTime()> source)
{
    // An empty function brings back the host's local time, which keeps DateTimeSource callable.
    DateTimeSource = source ? std::move(source) : [] { return QDateTime::currentDateTime(); };
}

void CLASS_MISC_REQUESTS_HANDLER::UpdateRtcStatus()
{
    QDateTime const Now = DateTimeSource();
    QDate const Date = Now.date();
    QTime const Time = Now.time();
    // Months count from 0, so March is 2. A null date-time gives -1 for the time fields and the
    // month and 0 for day and year, and the validity variable below goes false.
    int const Values[] = {Time.second(), Time.minute(), Time.hour(), Date.day(), Date.month() - 1, Date.year()};
    QList<T_CLOCK_PAIR> const Pairs = ClockPairs();
    for (int i = 0; i < Pairs.size(); ++i)
        Pairs.at(i).Status->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, Values[i], 0);
    xRTC_TIME_IS_VALID_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, Now.isValid(), 0);
}

void CLASS_MISC_REQUESTS_HANDLER::ReadRtc()
{
    // The status is refreshed first and then copied, so both sides hold the same reading. Settings
    // not yet programmed are overwritten.
    UpdateRtcStatus();
    for (T_CLOCK_PAIR const &Pair : ClockPairs())
        Pair.Setting->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL,
                                         Pair.Status->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, 0), 0);
}

// Copies the opposite way from ReadRtc, setting to status. The host's clock is not touched here,
// so a later read or status update shows the host's time again.
void CLASS_MISC_REQUESTS_HANDLER::ProgramRtc()
{
    // The values are shown as they are, without a check of the date.
    for (T_CLOCK_PAIR const &Pair : ClockPairs())
        Pair.Status->SetVarSigned(VAR_EVT_SRC_INTERNAL, Pair.Setting->GetVarSigned(VAR_EVT_SRC_INTERNAL, NoIndex),
                                  NoIndex);
    xRTC_TIME_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, NoIndex);
}

void CLASS_MISC_REQUESTS_HANDLER::SetTimeZone()
{
    // value() returns an empty string for a zone outside 0 to 26, and the present link then stays.
    QString const Target =
        MiscTimeZoneLinkTable.value(xRTC_TIME_ZONE_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, 0));
    if (Target.isEmpty())
        return;
    QDir().mkpath(LocalTimeFolder);
    // A link is replaced even when it dangles; its target is never touched.
    if (QFileInfo(LocalTimeLink).isSymLink())
        QFile::remove(LocalTimeLink);
    // QFile::link does not replace an existing name, so the old link has to be gone by now.
    QFile::link(Target, LocalTimeLink);
}

void CLASS_MISC_REQUESTS_HANDLER::SaveToExternRtc()
{
    QString const Program = QStringLiteral("hwclock");
    QStringList const Arguments{QStringLiteral("-w"), QStringLiteral("--utc")};
    QvTracesLevelInfo(QStringLiteral("SHELL= ") + Program + QLatin1Char(' ') + Arguments.join(QLatin1Char(' ')), 0);
    // Cleared before the hook runs, since a hook may call Finished straight away; cleared
    // afterwards, the flag would stay false and the ticks would serve no more requests.
    ready = false;
    auto Finished = [this] { SLOT_QvProcessHasFinished(); };
    // Without a hook the command is traced but not run, and ready is true again on return. A hook
    // has to call Finished even when the command fails, and while this object still exists, as the
    // lambda holds a bare this.
    if (clockProgrammingHook)
        clockProgrammingHook(Program, Arguments, Finished);
    else
        Finished();
}

void CLASS_MISC_REQUESTS_HANDLER::SLOT_QvProcessHasFinished()
{
    ready = true;
}

#include "moc_MISC_RequestsHandler.cpp"
