#include "SYNCHRO_StartupSteps.h"

#include "QT_TRACES/TRACES_Interface.h"

#define STEPS_LOCATION(Function) \
    (QStringLiteral("VARS_IF/SYNCHRO/SYNCHRO_StartupSteps " Function "() Line ") + QString::number(__LINE__) + " ")

CLASS_STARTUP_STEPS::CLASS_STARTUP_STEPS(QObject *Parent) : QObject(Parent)
{
    Bound.setObjectName(QStringLiteral("TIMER_STARTUP_STEPS"));
    Bound.setSingleShot(true);
    Bound.setInterval(TimeoutMs);
    connect(&Bound, &QTimer::timeout, this, &CLASS_STARTUP_STEPS::Expire);
}

int CLASS_STARTUP_STEPS::Register(QString const &Name)
{
    Names.append(Name);
    Open.append(!Fired);
    return Names.size() - 1;
}

void CLASS_STARTUP_STEPS::Done(int Step)
{
    if (Step < 0 || Step >= Open.size() || !Open.at(Step))
        return;
    Open[Step] = false;
    if (!ReadyAction || Open.contains(true) || Settling)
        return;
    // What the steps queued (a cut's request, and what that sets off) runs
    // first: a zero timer fires once the posted events are all handled.
    Settling = true;
    QTimer::singleShot(0, this, [this] {
        Settling = false;
        FireIfDone();
    });
}

void CLASS_STARTUP_STEPS::WhenReady(std::function<void()> Ready)
{
    if (Fired)
    {
        if (Ready)
            Ready();
        return;
    }
    ReadyAction = std::move(Ready);
    Bound.start();
    FireIfDone();
}

QStringList CLASS_STARTUP_STEPS::OpenSteps() const
{
    QStringList Steps;
    for (int Step = 0; Step < Open.size(); ++Step)
        if (Open.at(Step))
            Steps << Names.at(Step);
    return Steps;
}

void CLASS_STARTUP_STEPS::Expire()
{
    if (Fired || !ReadyAction)
        return;
    QvTracesLevelError(STEPS_LOCATION("Expire") + "Start-up steps still running after " + QString::number(TimeoutMs) +
                           " ms: " + OpenSteps().join(", ") + "; the device is ready all the same.",
                       0);
    for (bool &StepOpen : Open)
        StepOpen = false;
    FireIfDone();
}

void CLASS_STARTUP_STEPS::FireIfDone()
{
    if (Fired || !ReadyAction || Open.contains(true))
        return;
    Fired = true;
    Bound.stop();
    QvTracesLevelInfo(STEPS_LOCATION("FireIfDone") + "Start-up ended: the device is ready", 0);
    std::function<void()> const Ready = std::move(ReadyAction);
    ReadyAction = nullptr;
    Ready();
}

CLASS_STARTUP_STEPS &SYNCHRO_StartupSteps()
{
    // Never destroyed: its timer must not outlive the application's thread data.
    static CLASS_STARTUP_STEPS *const Steps = new CLASS_STARTUP_STEPS(nullptr);
    return *Steps;
}

#include "moc_SYNCHRO_StartupSteps.cpp"
