#include "SCREEN_Clock.h"

#include <QElapsedTimer>

namespace
{
int ReadScale()
{
    bool Ok = false;
    int const Value = qEnvironmentVariableIntValue("DRX_TIME_SCALE", &Ok);
    return Ok && Value >= 1 && Value <= 1000 ? Value : 1;
}

int &Scale()
{
    static int Value = ReadScale();
    return Value;
}

qint64 const *ManualNow = nullptr;
}

int SCREEN_ClockScale()
{
    return Scale();
}

void SCREEN_ClockSetScale(int NewScale)
{
    Scale() = qBound(1, NewScale, 1000);
}

int SCREEN_ClockInterval(int Ms)
{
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
}
