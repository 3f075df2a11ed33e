#ifndef DECISION_HELPERS_H
#define DECISION_HELPERS_H

// Reads of the catalogue variables, signal spies and the manager harness,
// shared by the LUT decision tests.

#include "hdr_fixture.h"

#include "HDR/HDR_ClassAbstractHdrLutManager.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_External.h"

#include <QBitArray>
#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QSignalSpy>

#include <memory>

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
// One manager of the real catalogue, driven through its variables; PLACE is
// the input, output or still slot a test looks at unless it names another.
template <class MANAGER, int PLACE> struct T_DECISION_HARNESS
{
    std::unique_ptr<MANAGER> Manager;

    LUT::CLASS_ABSTRACT_HDR_LUT_MANAGER::T_LUT_SLOT_INFO Record(int Place = PLACE) const
    {
        return Manager->GetCurrentLutSlotInfo().at(Place);
    }
    void Drop() { QCoreApplication::removePostedEvents(Manager.get()); }
    // Delivers the queued changes of the variables to the manager, and those they cause.
    void Deliver()
    {
        for (int Round = 0; Round < 4; ++Round)
            QCoreApplication::sendPostedEvents(Manager.get());
    }
    void Decide(int Place = PLACE)
    {
        Drop();
        Manager->NewSlotParam(Place);
    }
    static void SetConv(int Slot, int InCs, int OutCs, int InHdr, int OutHdr, bool Valid = true)
    {
        HdrTest::Write(xLUT_CONV_IN_COLORSPACE_Desc, InCs, Slot);
        HdrTest::Write(xLUT_CONV_OUT_COLORSPACE_Desc, OutCs, Slot);
        HdrTest::Write(xLUT_CONV_IN_HDR_TYPE_Desc, InHdr, Slot);
        HdrTest::Write(xLUT_CONV_OUT_HDR_TYPE_Desc, OutHdr, Slot);
        HdrTest::Write(xLUT_CONV_HASHNAME_Desc, "conv-" + QString::number(Slot), Slot);
        HdrTest::Write(xLUT_CONV_IS_VALID_Desc, Valid, Slot);
    }
    static void SetCorr(int Slot, int Cs, bool Valid = true)
    {
        HdrTest::Write(xLUT_CORR_COLORSPACE_Desc, Cs, Slot);
        HdrTest::Write(xLUT_CORR_HASHNAME_Desc, "corr-" + QString::number(Slot), Slot);
        HdrTest::Write(xLUT_CORR_IS_VALID_Desc, Valid, Slot);
    }
};
} // namespace DecisionTest

#endif
