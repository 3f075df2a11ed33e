/*
 * Scales waits and elapsed time by one shared factor, or replaces both with a manual time that the
 * caller moves. While a manual time is set, single shots are queued here instead of going to Qt
 * timers, and they run only from within SCREEN_ClockRunDue.
 */
#include "SCREEN_Clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace
{
int ReadScale()
{
    bool Ok = false;
    int const Value = qEnvironmentVariableIntValue("DRX_TIME_SCALE", &Ok);
    return Ok && Value >= 1 && Value <= 1000 ? Value : 1;
}

// The environment is read at the first call, even when that call comes from SCREEN_ClockSetScale,
// which then overwrites the value.
int &Scale()
{
    static int Value = ReadScale();
    return Value;
}

qint64 const *ManualNow = nullptr;

struct T_MANUAL_WAIT
{
    qint64 End;
    quint64 Order;
    QPointer<QObject> Receiver;
    std::function<void()> Fn;
};
std::vector<T_MANUAL_WAIT> ManualWaits;
quint64 ManualOrder = 0;
}

void SCREEN_ClockSetScale(int NewScale)
{
    Scale() = qBound(1, NewScale, 1000);
}

int SCREEN_ClockInterval(int Ms)
{
    // Division alone could turn a short wait into none: at scale 100, 250 ms gives 2, and 50 ms
    // gives 1 rather than 0.
    return Ms <= 0 ? 0 : qMax(1, Ms / Scale());
}

qint64 SCREEN_ClockNow(QElapsedTimer const &Clock)
{
    if (ManualNow != nullptr)
        return *ManualNow;
    return Clock.isValid() ? Clock.elapsed() * Scale() : 0;
}

void SCREEN_ClockSetManualNow(qint64 const *Now)
{
    ManualNow = Now;
    if (Now == nullptr)
        ManualWaits.clear();
}

void SCREEN_ClockSingleShot(int Ms, QObject *Receiver, std::function<void()> Fn)
{
    if (ManualNow == nullptr)
    {
        QTimer::singleShot(SCREEN_ClockInterval(Ms), Qt::CoarseTimer, Receiver, std::move(Fn));
        return;
    }
    ManualWaits.push_back(T_MANUAL_WAIT{*ManualNow + qMax(0, Ms), ManualOrder++, Receiver, std::move(Fn)});
}

void SCREEN_ClockRunDue()
{
    // A wait may start another: taken one at a time.
    while (ManualNow != nullptr)
    {
        auto const Due = std::min_element(ManualWaits.begin(), ManualWaits.end(),
                                          [](T_MANUAL_WAIT const &A, T_MANUAL_WAIT const &B) {
                                              // Waits with the same end run in the order they were
                                              // requested.
                                              return A.End != B.End ? A.End < B.End : A.Order < B.Order;
                                          });
        if (Due == ManualWaits.end() || Due->End > *ManualNow)
            return;
        // Copied and erased before Fn runs, since Fn may add a wait and so invalidate the
        // iterator.
        T_MANUAL_WAIT const Wait = *Due;
        ManualWaits.erase(Due);
        if (Wait.Receiver != nullptr)
            Wait.Fn();
    }
}
