/*
 * Holds start-up work in one shared store and releases it by a timer or at quit, or at once
 * without an application.
 */
#include "UTILS_AfterStart.h"

#include <QCoreApplication>
#include <QTimer>

#include "UTILS_KeptWork.h"

namespace
{
CLASS_UTILS_KEPT_WORK &Kept()
{
    static CLASS_UTILS_KEPT_WORK Instance;
    return Instance;
}
}

void UTILS_BeginAfterStart()
{
    Kept().Begin();
}

void UTILS_AfterStart(std::function<void()> Work)
{
    Kept().KeepOrRun(std::move(Work));
}

void UTILS_EndAfterStart(int DelayMs)
{
    // Closed first, so work handed over from now on runs at once instead of joining what was kept.
    Kept().End();
    QCoreApplication *const Application = QCoreApplication::instance();
    if (Application == nullptr)
    {
        UTILS_RunAfterStart();
        return;
    }
    QTimer::singleShot(DelayMs, Application, &UTILS_RunAfterStart);
    QObject::connect(Application, &QCoreApplication::aboutToQuit, Application, &UTILS_RunAfterStart);
}

void UTILS_RunAfterStart()
{
    UTILS_RunKept(Kept().Take());
}
