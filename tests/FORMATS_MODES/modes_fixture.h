#ifndef MODES_FIXTURE_H
#define MODES_FIXTURE_H

// In-process helpers of the format-mode and output-format tests: status
// writes with a source the variable accepts, delivery of queued changes, a
// record of the changes a variable signals, and independently computed
// timing and bandwidth figures.

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"

#include <QBitArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <vector>

Q_DECLARE_METATYPE(_FORMAT_PARAMETERS)

namespace ModesTest
{
// The catalogue (external and internal, with callbacks) at its defaults.
void Fresh();
// Writes a value as the managers that own the variable would: ["COM INTERN"]
// when its flags accept it, else ["INTERNAL"], else as a client (["EXTERN"]).
void Put(CLASS_VARS *Var, QVariant const &Value, std::vector<int> const &Index = {});
QVariant Get(CLASS_VARS *Var, std::vector<int> const &Index = {});
// Delivers every queued change, also those the handlers queue in turn.
void Drain();
// Bit array with the given bits set.
QBitArray Bits(int Size, QList<int> const &Set);
QList<int> SetBits(QBitArray const &Bits);

// Every change signalled by some variables while it lives, in order.
class Recorder : public QObject
{
public:
    explicit Recorder(QList<CLASS_VARS *> const &Vars);
    struct Change
    {
        CLASS_VARS *Var;
        int Index;
        QVariant Value;
    };
    QList<Change> Changes;
    int Count(CLASS_VARS *Var, int Index) const;
    // Names of the variables changed at Index, in order.
    QStringList Names(int Index) const;
};

// A custom output format slot holding 1920x1080 in 2200x1125 at Rate (mHz), or emptied.
void SetCustomSlot(int Slot, quint32 Rate);
void ClearCustomSlot(int Slot);

// A 1080p 60 Hz record (SMPTE row 33) with the fields the checks look at replaced.
_FORMAT_PARAMETERS Record(quint64 Clock = 148500000, quint32 Rate = 60000, int TotalLines = 1125, int Width = 1920);
_FORMAT_PARAMETERS WithStandard(_FORMAT_PARAMETERS F, int Standard, int Row, int Type = 2);
}

#endif
