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

bool CLASS_STARTUP_STEPS::Open(QString const &Name)
{
    if (Fired || Names.contains(Name))
    {
        QvTracesLevelError(STEPS_LOCATION("Open") + "Start-up wait \"" + Name + "\" opened " +
                               (Fired ? "once the device was ready" : "twice") + ": it holds nothing.",
                           0);
        return false;
    }
    Names.append(Name);
    Opened.append(true);
    return true;
}

void CLASS_STARTUP_STEPS::Done(QString const &Name)
{
    int const Step = Names.indexOf(Name);
    if (Step < 0)
    {
        if (!Names.isEmpty())
            QvTracesLevelError(
                STEPS_LOCATION("Done") + "Start-up wait \"" + Name + "\" ended, but no start-up step opened it.", 0);
        return;
    }
    if (!Opened.at(Step))
        return;
    Opened[Step] = false;
    if (!ReadyAction || Opened.contains(true) || Settling)
        return;
    // What the waits queued (a cut's request, and what that sets off) runs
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
    for (int Step = 0; Step < Opened.size(); ++Step)
        if (Opened.at(Step))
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
    for (bool &StepOpen : Opened)
        StepOpen = false;
    FireIfDone();
}

void CLASS_STARTUP_STEPS::FireIfDone()
{
    if (Fired || !ReadyAction || Opened.contains(true))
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
