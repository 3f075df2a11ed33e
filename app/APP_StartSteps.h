#ifndef APP_START_STEPS_H
#define APP_START_STEPS_H

// The start-up as one ordered table: each step names what it needs (started
// by a step before it) and what it starts, runs its work, and may open
// waits that its work leaves to the event loop: the device is ready once the
// table has run and every wait has ended (SYNCHRO_StartupSteps).

#include "VARS_IF/SYNCHRO/SYNCHRO_StartupSteps.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// What a step's work returns to let the start go on; any other value ends
// the start with that exit code.
inline constexpr int APP_STEP_GO_ON = -1000;

struct T_START_STEP
{
    QString Name;
    QStringList Needs;
    QStringList Starts;
    std::function<int()> Run;
    // Opened before Run; the manager doing the work ends each by its name.
    QStringList Waits = {};
};

// A step's work that always lets the start go on.
template <typename F> std::function<int()> APP_GoOn(F Work)
{
    return [Work] {
        Work();
        return APP_STEP_GO_ON;
    };
}

// The wait the runner holds while the table runs, so that the ready flag,
// wherever a step arms it, waits for the whole table.
inline constexpr char APP_TABLE_WAIT[] = "start-up table";

// Why Steps cannot run in their order: a need that no earlier step starts,
// something started twice, a wait opened twice, a step without a name or
// work; empty when they can.
QString APP_StartStepsFault(std::vector<T_START_STEP> const &Steps);

// Runs Steps in order, each once, until one ends the start: its exit code,
// or APP_STEP_GO_ON once every step has run. Each step's waits are opened in
// Waits before its work, the whole table's one (APP_TABLE_WAIT) before the
// first step and ended after the last. The names of the steps run are
// appended to Ran when given. Steps that cannot run in their order (see
// APP_StartStepsFault) run none, open nothing and end with
// APP_EXIT_REFUSED, the fault on the standard error.
int APP_RunStartSteps(std::vector<T_START_STEP> const &Steps, QStringList *Ran = nullptr,
                      CLASS_STARTUP_STEPS &Waits = SYNCHRO_StartupSteps());

#endif
