#ifndef PC_FIXTURE_H
#define PC_FIXTURE_H

// The catalogue built in the test process (no banks), the trace module
// writing to a temporary folder, the manual clock of the debounce timers, and
// small helpers for the pre-configuration tests.

#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"

#include <QList>
#include <QStringList>
#include <QVariant>

#include <vector>

class CLASS_VARS;

namespace PcFixture
{
// Builds the catalogue, starts the traces and turns the manual clock on,
// once per test program.
void Catalogue();
// Error trace messages (the text after "[M]") written since the last call.
QStringList TakeErrors();
// Info trace texts (after the type mark) starting with Prefix, written since the last call.
QStringList TakeInfos(QString const &Prefix);
// Runs the queued handlers until nothing is left.
void Settle();
// Writes a value with a source every external variable accepts.
void Set(CLASS_VARS *Var, std::vector<int> const &Index, QVariant const &Value);
// Writes a value as the pre-configuration does ("INTERNAL").
void SetInternal(CLASS_VARS *Var, std::vector<int> const &Index, QVariant const &Value);
QVariant Get(CLASS_VARS *Var, std::vector<int> const &Index = {});
// Every external variable back to its default; queued handlers run.
void ResetAll();
// Makes the outputs available on plugs of PlugType (ENUM_OUTPUT_PLUG_TYPE).
void Outputs(QList<int> const &Outputs, int PlugType);
// Bits of a bit-array value, as the list of set positions.
QList<int> Bits(QVariant const &Value);
}

// A start-up synchronisation that has not finished, installed as the
// device's while the object lives.
struct SYNCHRO_GUARD
{
    SYNCHRO_GUARD() { SynchroFinishedObj = &Synchro; }
    ~SYNCHRO_GUARD() { SynchroFinishedObj = nullptr; }
    CLASS_SIGNAL_SYNCHRO_MOC_FINISH Synchro;
};

// Counts the change signals of one variable at one linear index (-1: any).
class CHANGE_COUNTER
{
public:
    CHANGE_COUNTER(CLASS_VARS *Var, int LinearIndex = -1);
    ~CHANGE_COUNTER();
    int Count = 0;
    QVariant Last;

private:
    QMetaObject::Connection Connection;
};

#endif
