#ifndef DECISION_HELPERS_H
#define DECISION_HELPERS_H

// Reads of the catalogue variables and signal spies, shared by the LUT decision tests.

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"

#include <QBitArray>
#include <QList>
#include <QPair>
#include <QSignalSpy>

namespace DecisionTest
{
inline int Signed(CLASS_VARS_SIGNED<int> *Var, int Index)
{
    return Var->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Index);
}

inline bool Boolean(CLASS_VARS_BOOL *Var, int Index)
{
    return Var->LinearGetBool(VAR_EVT_SRC_INTERNAL, Index);
}

inline QList<int> SetBits(QBitArray const &Bits)
{
    QList<int> Result;
    for (int n = 0; n < Bits.size(); ++n)
        if (Bits.testBit(n))
            Result << n;
    return Result;
}

inline QList<int> SetBits(CLASS_VARS_BOOL_ARRAY *Var, int Index)
{
    QBitArray Bits;
    Var->LinearGetBoolArray(VAR_EVT_SRC_INTERNAL, Index, Bits);
    return SetBits(Bits);
}

inline QBitArray Bits(int Size, QList<int> const &Set)
{
    QBitArray Result(Size);
    for (int n : Set)
        Result.setBit(n);
    return Result;
}

inline QList<int> Range(int First, int Last)
{
    QList<int> Result;
    for (int n = First; n <= Last; ++n)
        Result << n;
    return Result;
}

typedef QList<QPair<int, bool>> USES;

// The use signals caught so far as (slot, used); the spy is emptied.
inline USES Uses(QSignalSpy &Spy)
{
    USES Result;
    for (QList<QVariant> const &Call : Spy)
        Result << qMakePair(Call.at(0).toInt(), Call.at(1).toBool());
    Spy.clear();
    return Result;
}
} // namespace DecisionTest

#endif
