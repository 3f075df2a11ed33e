/*
 * Collects change signals into one delayed pass over the output and screen pre-configurations.
 * Either object's request starts the timer; when it fires after synchronisation, both are
 * processed, outputs before screens.
 */
#include "PRECONFIG_ClassManagerPreconfig.h"

#include "PRECONFIG_ClassOutputPreconfig.h"
#include "PRECONFIG_ClassScreenPreconfig.h"
#include "PRECONFIG_Common.h"

#include "catalogue/CATALOGUE_External.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"

namespace
{
constexpr int TimerIntervalMs = 250;
}

CLASS_MANAGER_PRECONFIG::CLASS_MANAGER_PRECONFIG(QObject *Parent)
    : QObject(Parent), PreconfigTimer(QStringLiteral("TIMER_PRECONFIG"), TimerIntervalMs)
{
    connect(&PreconfigTimer, &CLASS_PRECONFIG_TIMER::timeout, this, &CLASS_MANAGER_PRECONFIG::TimerEvent,
            Qt::QueuedConnection);
    OutputPreconfig = new CLASS_OUT_PRECONFIG(nullptr);
    // The screen object receives the output object, which therefore has to exist first.
    ScreenPreconfig = new CLASS_SCREEN_PRECONFIG(OutputPreconfig, nullptr);
    connect(xPRECONFIG_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_MANAGER_PRECONFIG::SLOT_UpdatePreconfig, Qt::QueuedConnection);
    connect(OutputPreconfig, &CLASS_OUT_PRECONFIG::SIGNAL_NeedUpdate, this, &CLASS_MANAGER_PRECONFIG::SLOT_LaunchTimer,
            Qt::QueuedConnection);
    connect(ScreenPreconfig, &CLASS_SCREEN_PRECONFIG::SIGNAL_NeedUpdate, this,
            &CLASS_MANAGER_PRECONFIG::SLOT_LaunchTimer, Qt::QueuedConnection);
}

// The pre-configuration objects live for the whole process.
CLASS_MANAGER_PRECONFIG::~CLASS_MANAGER_PRECONFIG() = default;

void CLASS_MANAGER_PRECONFIG::SLOT_UpdatePreconfig(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant isARequest)
{
    if (isARequest == QVariant(false))
        return;
    OutputPreconfig->PreConfigUpdate();
    ScreenPreconfig->PreConfigUpdate();
}

void CLASS_MANAGER_PRECONFIG::SLOT_LaunchTimer()
{
    // A running timer is left alone: requests made during the wait share its pass and do not
    // postpone it.
    if (!PreconfigTimer.isActive())
        PreconfigTimer.start();
}

void CLASS_MANAGER_PRECONFIG::TimerEvent()
{
    // Before synchronisation ends nothing is processed; the pass is put off to another timer run,
    // not dropped.
    if (!PRECONFIG_SynchroFinished())
    {
        PreconfigTimer.start();
        return;
    }
    OutputPreconfig->TimerProcess();
    ScreenPreconfig->TimerProcess();
}

#include "moc_PRECONFIG_ClassManagerPreconfig.cpp"
