#ifndef APP_START_STEPS_H
#define APP_START_STEPS_H

// The start-up as one ordered table: each step names what it needs (started
// by a step before it) and what it starts, and runs its work.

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
};

// A step's work that always lets the start go on.
template <typename F> std::function<int()> APP_GoOn(F Work)
{
    return [Work] {
        Work();
        return APP_STEP_GO_ON;
    };
}

// Why Steps cannot run in their order: a need that no earlier step starts,
// something started twice, a step without a name or work; empty when they can.
QString APP_StartStepsFault(std::vector<T_START_STEP> const &Steps);

// Runs Steps in order, each once, until one ends the start: its exit code,
// or APP_STEP_GO_ON once every step has run. The names of the steps run are
// appended to Ran when given. Steps that cannot run in their order (see
// APP_StartStepsFault) run none and end with APP_EXIT_REFUSED, the fault on
// the standard error.
int APP_RunStartSteps(std::vector<T_START_STEP> const &Steps, QStringList *Ran = nullptr);

#endif
