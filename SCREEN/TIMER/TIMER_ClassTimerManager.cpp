/*
 * Keeps one timer object per timer index and publishes its value, colours, status and thumbnail.
 * Changes of the control variables arrive as queued slots that alter the objects; a periodic tick
 * then refreshes each object, compares it with what was last published and writes only on a
 * difference. Status does not pass through the tick: the request slots write it directly, and the
 * end of a countdown reaches it by a queued signal. An entry of the list is null when its type is
 * unknown, so code that takes one must check it.
 */
#include "TIMER_ClassTimerManager.h"

#include "TIMER_ClassCountdownTimer.h"
#include "TIMER_ClassCurrentTimeTimer.h"
#include "TIMER_ClassStopwatchTimer.h"

#include "FRAME_LIBRARY/FRAME_Helpers.h"
#include "SCREEN/SCREEN_Clock.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

// Both folders are relative to the working directory and end in a slash, because file names are
// appended to them directly.
QString const CLASS_TIMER_MANAGER::ThumbnailFolder =
    QStringLiteral("QV_APPS/") + "webapp-bundle/dist/storage/" + "tmp_ram/" + "TimerThumbnails/";
QString const CLASS_TIMER_MANAGER::MediaFolder =
    QStringLiteral("QV_APPS/") + "webapp-bundle/dist/server/assets/media/snapshots/" + "timers/";

namespace
{
QStringList const &Sources = VAR_EVT_SRC_INTERNAL;
constexpr int TickMs = 200;

// ENUM_TIMER_TYPE
enum
{
    CURRENTTIME = 0,
    COUNTDOWN = 1,
    STOPWATCH = 2
};
// ENUM_TIMER_STATUS
enum
{
    IDLE = 0,
    RUNNING = 1,
    PAUSED = 2,
    ELAPSED = 3
};

// Each part is cut to its low 8 bits and written as two lower-case hex digits, in the order alpha,
// red, green, blue: 255, 16, 0 and 128 give "ff100080". The fixed width keeps the text at eight
// characters, and TimerEvent compares it as text with the published one.
QString ColorText(int Timer, CLASS_VARS_SIGNED<int> *Alpha, CLASS_VARS_SIGNED<int> *Red, CLASS_VARS_SIGNED<int> *Green,
                  CLASS_VARS_SIGNED<int> *Blue)
{
    QString Text;
    for (CLASS_VARS_SIGNED<int> *Part : {Alpha, Red, Green, Blue})
        Text += QStringLiteral("%1").arg(Part->LinearGetVarSignedValue(Sources, Timer) & 0xFF, 2, 16, QLatin1Char('0'));
    return Text;
}

int TimerCount()
{
    return IDX_TIMER_Desc->GetNumberOfItems();
}

// A time of day is at most 86399999 ms and not negative, so the conversion to unsigned keeps its
// value.
unsigned int DisplayMs(CLASS_ABSTRACT_TIMER const *Timer)
{
    return static_cast<unsigned int>(Timer->GetTimeValueToDisplay().msecsSinceStartOfDay());
}
}

QString TIMER_BuildBackgroundColorText(int Timer)
{
    return ColorText(Timer, xTIMER_BACKGROUND_ALPHA_Desc, xTIMER_BACKGROUND_COLOR_R_Desc,
                     xTIMER_BACKGROUND_COLOR_G_Desc, xTIMER_BACKGROUND_COLOR_B_Desc);
}

QString TIMER_BuildTextColorText(int Timer)
{
    return ColorText(Timer, xTIMER_TEXT_ALPHA_Desc, xTIMER_TEXT_COLOR_R_Desc, xTIMER_TEXT_COLOR_G_Desc,
                     xTIMER_TEXT_COLOR_B_Desc);
}

CLASS_TIMER_MANAGER::CLASS_TIMER_MANAGER(QObject *Parent) : QObject(Parent), TimerModule(this)
{
    // Folder and links are made before the timers, because creating a timer already requests its
    // thumbnail. Entry 0 of the result is the folder, the rest are the links.
    std::vector<bool> const Made = MakeStartFiles();
    if (!Made[0])
        QvTracesLevelError(TRACE_LOCATION("TIMER/TIMER_ClassTimerManager") +
                               "Failed to create directory for the timer thumbnail, path :" + ThumbnailFolder,
                           0);

    // An unknown type appends null rather than nothing, so that the position in the list stays
    // equal to the timer index.
    for (int Timer = 0; Timer < TimerCount(); ++Timer)
        TimerList.append(CreateNewTimer(Timer));

    for (size_t Step = 1; Step < Made.size(); ++Step)
        if (!Made[Step])
            QvTracesLevelError(TRACE_LOCATION("TIMER/TIMER_ClassTimerManager") + "Couldn't link image", 0);

    // The queued connection makes a slot run later from the event loop, not inside the write that
    // changed the variable.
    auto Watch = [this](CLASS_VARS *Var,
                        void (CLASS_TIMER_MANAGER::*Slot)(CLASS_VARS *, QStringList const &, int, QVariant const &)) {
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, Slot, Qt::QueuedConnection);
    };
    Watch(xTIMER_CURRENTTIME_TIME_OFFSET_Desc, &CLASS_TIMER_MANAGER::SLOT_CurrentTimeOffsetChangedRequest);
    Watch(xTIMER_START_Desc, &CLASS_TIMER_MANAGER::SLOT_ChangeStateRequest);
    Watch(xTIMER_STOP_Desc, &CLASS_TIMER_MANAGER::SLOT_ChangeStateRequest);
    Watch(xTIMER_RESET_Desc, &CLASS_TIMER_MANAGER::SLOT_ChangeStateRequest);
    Watch(xTIMER_COUNTDOWN_DURATION_Desc, &CLASS_TIMER_MANAGER::SLOT_CountdownDurationChangedRequest);
    Watch(xTIMER_TYPE_Desc, &CLASS_TIMER_MANAGER::SLOT_TypeChangedRequest);
    // These two variables change neither the value nor the colours held by the timer object, so
    // the tick would see no difference; their slot requests the thumbnail itself.
    Watch(xTIMER_CURRENT_TIME_MODE_Desc, &CLASS_TIMER_MANAGER::SLOT_ForceRedrawThumbnailRequest);
    Watch(xTIMER_UNIT_MODE_Desc, &CLASS_TIMER_MANAGER::SLOT_ForceRedrawThumbnailRequest);
    Watch(xSNAPSHOT_GLOBAL_INHIBIT_Desc, &CLASS_TIMER_MANAGER::SLOT_TimerSnapshotInhibitRequest);
    for (CLASS_VARS *Var : {xTIMER_BACKGROUND_ALPHA_Desc, xTIMER_BACKGROUND_COLOR_R_Desc,
                            xTIMER_BACKGROUND_COLOR_G_Desc, xTIMER_BACKGROUND_COLOR_B_Desc})
        Watch(Var, &CLASS_TIMER_MANAGER::SLOT_TimerBackgroundColorChanged);
    for (CLASS_VARS *Var :
         {xTIMER_TEXT_ALPHA_Desc, xTIMER_TEXT_COLOR_R_Desc, xTIMER_TEXT_COLOR_G_Desc, xTIMER_TEXT_COLOR_B_Desc})
        Watch(Var, &CLASS_TIMER_MANAGER::SLOT_TimerTextColorChanged);

    TimerModule.setObjectName(QStringLiteral("TIMER_TIMER_MODULE"));
    TimerModule.setInterval(SCREEN_ClockInterval(TickMs));
    TimerModule.setSingleShot(false);
    connect(&TimerModule, &QTimer::timeout, this, &CLASS_TIMER_MANAGER::TimerEvent);
    TimerModule.start();
    // Starting the clock after the timer is early enough, as a timeout is delivered only once
    // control is back in the event loop.
    ElapsedClock.start();
}

CLASS_TIMER_MANAGER::~CLASS_TIMER_MANAGER()
{
    // The timers are also children of this object. Deleting one here removes it from its parent,
    // so QObject's destructor does not delete it a second time; null entries are harmless to
    // delete.
    for (CLASS_ABSTRACT_TIMER *Timer : TimerList)
        delete Timer;
    TimerList.clear();
}

// Null stands for two cases, an index outside the list and an entry whose type was unknown, and
// callers treat both alike.
CLASS_ABSTRACT_TIMER *CLASS_TIMER_MANAGER::Entry(int Timer) const
{
    return Timer >= 0 && Timer < TimerList.size() ? TimerList.at(Timer) : nullptr;
}

qint64 CLASS_TIMER_MANAGER::Now() const
{
    return SCREEN_ClockNow(ElapsedClock);
}

void CLASS_TIMER_MANAGER::SetStatus(int Timer, int Status)
{
    xTIMER_STATUS_Desc->LinearSetVarSigned(Sources, Status, Timer);
}

std::vector<bool> CLASS_TIMER_MANAGER::MakeStartFiles()
{
    // mkpath also reports success when the folder already exists, so a repeated start is not an
    // error.
    std::vector<bool> Made{QDir(QDir::currentPath()).mkpath(ThumbnailFolder)};
    // Until a timer's first picture, its link shows the web application's own.
    QString const Session = QDir::currentPath() + QLatin1Char('/');
    // Changing the entries of a folder takes both write and search permission. Without them the
    // existing link is not accepted as it stands, and the result of FrameHlp_ReplaceLink decides.
    bool const Writable = ::access(QFile::encodeName(Session + ThumbnailFolder).constData(), W_OK | X_OK) == 0;
    for (int Timer : IDX_TIMER_Desc->GetDimInList(DIM_TIMER_Desc))
    {
        QString const Label = ENUM_TIMER_SOURCE_Desc->GetLiteralValue(Timer);
        QString const Link = Session + ThumbnailFolder + Label + ".png";
        QString const Target = Session + MediaFolder + Label + ".png";
        // Removing and making again a link that already names Target would
        // leave it as it is; in a folder the process may change, it is kept.
        Made.push_back((Writable && FrameHlp_LinkNames(Link, Target)) || FrameHlp_ReplaceLink(Target, Link));
    }
    return Made;
}

// Builds the object from the current variables, publishes a first value and requests a thumbnail,
// but leaves storing the pointer to the caller. For an unknown type it returns null before
// anything is published.
CLASS_ABSTRACT_TIMER *CLASS_TIMER_MANAGER::CreateNewTimer(int Timer)
{
    QString const Background = TIMER_BuildBackgroundColorText(Timer);
    QString const Text = TIMER_BuildTextColorText(Timer);
    int const Type = xTIMER_TYPE_Desc->LinearGetVarSigned(Sources, Timer);
    CLASS_ABSTRACT_TIMER *Object = nullptr;
    switch (Type)
    {
    case CURRENTTIME:
        Object = new CLASS_CURRENTTIME_TIMER(xTIMER_CURRENTTIME_TIME_OFFSET_Desc->LinearGetVarSigned(Sources, Timer),
                                             Timer, Background, Text, this);
        break;
    case COUNTDOWN:
    {
        auto *Countdown = new CLASS_COUNTDOWN_TIMER(
            xTIMER_COUNTDOWN_DURATION_Desc->InternalGet(Sources, Timer, QString()), Timer, Background, Text, this);
        // The countdown emits this signal in the middle of its own refresh. Queued, the status
        // change waits until the refresh and the rest of the tick are done.
        connect(Countdown, &CLASS_COUNTDOWN_TIMER::SIGNAL_TimerEnded, this, &CLASS_TIMER_MANAGER::SLOT_CountdownEnded,
                Qt::QueuedConnection);
        Object = Countdown;
        break;
    }
    case STOPWATCH:
        Object = new CLASS_STOPWATCH_TIMER(Timer, Background, Text, this);
        break;
    default:
        QvTracesLevelError(TRACE_LOCATION("TIMER/TIMER_ClassTimerManager") + "Unknow type " + QString::number(Type) +
                               " for timer " + QString::number(Timer),
                           0);
        return nullptr;
    }
    // No refresh has run on the new object, so its time is still null and 0 is published; the next
    // tick brings the real value, such as the full duration of a countdown.
    nTIMER_VALUE_Desc->LinearSetVarUnsigned(Sources, DisplayMs(Object), Timer);
    CreateThumbnail(Timer);
    return Object;
}

void CLASS_TIMER_MANAGER::TimerEvent()
{
    // Both times are read once per tick, so that all timers are refreshed for the same instant.
    QTime const TimeOfDay = QTime::currentTime();
    qint64 const Current = Now();
    for (int Timer = 0; Timer < TimerCount(); ++Timer)
    {
        CLASS_ABSTRACT_TIMER *Object = Entry(Timer);
        if (Object == nullptr)
            continue;
        Object->RefreshTimerValue(Current, TimeOfDay);
        unsigned int const Value = DisplayMs(Object);
        unsigned int const Published = nTIMER_VALUE_Desc->InternalGetValue(Sources, Timer, QString());
        // Values are compared in whole seconds: going from 5300 to 5900 ms publishes nothing, as
        // both give 5, while 6000 ms does. A new colour is published even within the same second.
        if (Value / 1000 == Published / 1000 &&
            Object->GetBackgroundColor() == nTIMER_BACKGROUND_COLOR_Desc->LinearGetString(Sources, Timer) &&
            Object->GetTextColor() == nTIMER_TEXT_COLOR_Desc->LinearGetString(Sources, Timer))
            continue;
        nTIMER_BACKGROUND_COLOR_Desc->LinearSetString(Sources, Object->GetBackgroundColor(), Timer);
        nTIMER_TEXT_COLOR_Desc->LinearSetString(Sources, Object->GetTextColor(), Timer);
        nTIMER_VALUE_Desc->LinearSetVarUnsigned(Sources, Value, Timer);
        CreateThumbnail(Timer);
    }
}

void CLASS_TIMER_MANAGER::SLOT_ChangeStateRequest(CLASS_VARS *varDesc, QStringList const &, int linearIndex,
                                                  QVariant const &newValue)
{
    CLASS_ABSTRACT_TIMER *Object = Entry(linearIndex);
    // Only a true value is a request, so setting the variable back to false has no effect.
    if (!newValue.toBool() || Object == nullptr)
        return;
    QTime const TimeOfDay = QTime::currentTime();
    qint64 const Current = Now();
    int Status = IDLE;
    if (varDesc == xTIMER_START_Desc)
    {
        Object->StartTimer(Current, TimeOfDay);
        Status = RUNNING;
    }
    else if (varDesc == xTIMER_STOP_Desc)
    {
        Object->SuspendTimer(Current, TimeOfDay);
        Status = PAUSED;
    }
    else
    {
        // Reset is the only other variable connected to this slot; Status keeps its initial IDLE.
        Object->ResetTimer(Current, TimeOfDay);
    }
    SetStatus(linearIndex, Status);
}

void CLASS_TIMER_MANAGER::SLOT_CountdownDurationChangedRequest(CLASS_VARS *, QStringList const &, int linearIndex,
                                                               QVariant const &newValue)
{
    // A duration set while the timer has another type is not lost: CreateNewTimer reads the
    // variable when the type becomes COUNTDOWN.
    if (xTIMER_TYPE_Desc->LinearGetVarSigned(Sources, linearIndex) != COUNTDOWN)
        return;
    // The cast checks the object itself, as the type variable may already have changed while the
    // slot that replaces the object is still queued.
    auto *Countdown = qobject_cast<CLASS_COUNTDOWN_TIMER *>(Entry(linearIndex));
    if (Countdown == nullptr)
    {
        QvTracesLevelError(TRACE_LOCATION("TIMER/TIMER_ClassTimerManager") +
                               "Timer is indicated as COUNTDOWN but is not ; index " + QString::number(linearIndex),
                           0);
        return;
    }
    // Read before the new duration is set, because that stops the countdown. A running one then
    // starts again with the whole new duration: setting 60 after 25 seconds shows 60, not 35.
    bool const Running = Countdown->IsTimerRunning();
    Countdown->SetCountdownDuration(newValue.toInt());
    if (Running)
    {
        qint64 const Current = Now();
        Countdown->StartTimer(Current, QTime::currentTime());
    }
}

void CLASS_TIMER_MANAGER::SLOT_CurrentTimeOffsetChangedRequest(CLASS_VARS *, QStringList const &, int linearIndex,
                                                               QVariant const &newValue)
{
    if (xTIMER_TYPE_Desc->LinearGetVarSigned(Sources, linearIndex) != CURRENTTIME)
        return;
    // CLASS_CURRENTTIME_TIMER has no Q_OBJECT macro, so qobject_cast cannot be used for it as it
    // is for the countdown.
    auto *Clock = dynamic_cast<CLASS_CURRENTTIME_TIMER *>(Entry(linearIndex));
    if (Clock == nullptr)
    {
        QvTracesLevelError(TRACE_LOCATION("TIMER/TIMER_ClassTimerManager") +
                               "Timer is indicated as CURRENTTIMER but is not ; index " + QString::number(linearIndex),
                           0);
        return;
    }
    Clock->SetDiffSystemTime(newValue.toInt());
}

void CLASS_TIMER_MANAGER::SLOT_TypeChangedRequest(CLASS_VARS *, QStringList const &, int linearIndex, QVariant const &)
{
    // The index is checked here instead of through Entry, since a null entry must pass: a timer
    // left without an object by an unknown type gets one when a known type is set.
    if (linearIndex < 0 || linearIndex >= TimerList.size())
        return;
    delete TimerList.at(linearIndex);
    // Cleared at once, so that Entry cannot hand out the deleted object while the status is
    // written and the new one is built.
    TimerList[linearIndex] = nullptr;
    SetStatus(linearIndex, IDLE);
    TimerList[linearIndex] = CreateNewTimer(linearIndex);
}

void CLASS_TIMER_MANAGER::SLOT_TimerBackgroundColorChanged(CLASS_VARS *, QStringList const &, int linearIndex,
                                                           QVariant const &)
{
    // Only the object takes the new text. The next tick finds it different from the published one
    // and writes it, so several parts changed between two ticks lead to one publication.
    if (CLASS_ABSTRACT_TIMER *Object = Entry(linearIndex))
        Object->SetTimerBackgroundColor(TIMER_BuildBackgroundColorText(linearIndex));
}

void CLASS_TIMER_MANAGER::SLOT_TimerTextColorChanged(CLASS_VARS *, QStringList const &, int linearIndex,
                                                     QVariant const &)
{
    if (CLASS_ABSTRACT_TIMER *Object = Entry(linearIndex))
        Object->SetTimerTextColor(TIMER_BuildTextColorText(linearIndex));
}

void CLASS_TIMER_MANAGER::SLOT_CountdownEnded(int id)
{
    // The countdown has already stopped itself and set its value to zero; only the status is left
    // to publish.
    SetStatus(id, ELAPSED);
}

void CLASS_TIMER_MANAGER::SLOT_ForceRedrawThumbnailRequest(CLASS_VARS *, QStringList const &, int linearIndex,
                                                           QVariant const &)
{
    CreateThumbnail(linearIndex);
}

void CLASS_TIMER_MANAGER::SLOT_TimerSnapshotInhibitRequest(CLASS_VARS *, QStringList const &, int,
                                                           QVariant const &newValue)
{
    // Lifting the inhibition draws nothing by itself: a thumbnail skipped meanwhile is made up for
    // at the timer's next published change or redraw request.
    ThumbnailInhibit = newValue.toBool();
}

void CLASS_TIMER_MANAGER::CreateThumbnail(int Timer)
{
    if (ThumbnailInhibit)
        return;
    // Same folder and label as the links made at start, but without the ".png" ending.
    QString const Base = ThumbnailFolder + ENUM_TIMER_SOURCE_Desc->GetLiteralValue(Timer);
    FrameHlp_CreateTimerCroppedThumbnail(Base, Timer, [] {});
}

// Compiled here, not with the library's other meta-objects: only programs that
// use the class link it.
#include "moc_TIMER_ClassTimerManager.cpp"
