#include "UTILS_AfterStart.h"

#include <QCoreApplication>
#include <QTimer>

#include <mutex>
#include <vector>

namespace
{
struct T_KEPT
{
    std::mutex Lock;
    bool Starting = false;
    std::vector<std::function<void()>> Work;
};

T_KEPT &Kept()
{
    static T_KEPT Instance;
    return Instance;
}
}

void UTILS_BeginAfterStart()
{
    std::lock_guard<std::mutex> Locker(Kept().Lock);
    Kept().Starting = true;
}

void UTILS_AfterStart(std::function<void()> Work)
{
    {
        std::lock_guard<std::mutex> Locker(Kept().Lock);
        if (Kept().Starting)
        {
            Kept().Work.push_back(std::move(Work));
            return;
        }
    }
    Work();
}

void UTILS_EndAfterStart(int DelayMs)
{
    {
        std::lock_guard<std::mutex> Locker(Kept().Lock);
        Kept().Starting = false;
    }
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
    std::vector<std::function<void()>> Work;
    {
        std::lock_guard<std::mutex> Locker(Kept().Lock);
        Work.swap(Kept().Work);
    }
    for (std::function<void()> &Item : Work)
        Item();
}
