#ifndef SCREEN_FIXTURE_H
#define SCREEN_FIXTURE_H

// The whole catalogue built in the test process (no banks), the trace module
// writing to a temporary folder, and small helpers for the manager tests.

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <vector>

class CLASS_VARS;

namespace ScreenFixture
{
// Builds the catalogue and starts the traces, once per test program.
void Catalogue();
// Trace messages (the text after "[M]") written since the last call.
QStringList TakeErrors();
QStringList TakeInfos();
// Runs the queued handlers until nothing is left.
void Settle();
// Writes a value with a source every variable of its kind accepts (start-up
// for external variables, factory for internal ones).
void Set(CLASS_VARS *Var, std::vector<int> const &Index, QVariant const &Value);
QVariant Get(CLASS_VARS *Var, std::vector<int> const &Index);
// Puts every variable of the list back to its defaults.
void Reset(QList<CLASS_VARS *> const &Vars);
}

// Records the change signals of variables as they are emitted.
class CHANGE_RECORDER
{
public:
    explicit CHANGE_RECORDER(QList<CLASS_VARS *> const &Vars);
    ~CHANGE_RECORDER();
    struct CHANGE
    {
        CLASS_VARS *Var;
        int LinearIndex;
        QVariant Value;
    };
    QList<CHANGE> Changes;
    // Values recorded for one variable, in order, as text.
    QStringList Values(CLASS_VARS *Var, int LinearIndex = -1) const;

private:
    QList<QMetaObject::Connection> Connections;
};

#endif
