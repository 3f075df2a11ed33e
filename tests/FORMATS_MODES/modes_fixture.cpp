/*
 * Gives the format tests a known catalogue, ways to write and read its variables, a recorder of
 * their changes and ready-made timing records. Fresh comes first, Put then sets the state a check
 * reads, and Drain delivers what those writes queued. A Recorder sees only changes signalled after
 * it is built, so build it once the starting state is in place.
 */
#include "modes_fixture.h"

#include "mc_fixture.h"

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Flags.h"

#include <QCoreApplication>

// The first Drain delivers what building the catalogue queued before the reset, so late handlers
// cannot alter the defaults; the second does the same for the reset itself.
void ModesTest::Fresh()
{
    McFixture_Catalogue();
    Drain();
    McFixture_Reset();
    Drain();
}

void ModesTest::Put(CLASS_VARS *Var, QVariant const &Value, std::vector<int> const &Index)
{
    unsigned int const Flags = Var->GetFlags();
    QStringList const &Sources = (Flags & VAR_FLAG_WRITE_COM_INTERN) != 0 ? VAR_EVT_SRC_COM_INTERN
                                 : (Flags & VAR_FLAG_WRITE_INTERNAL) != 0 ? VAR_EVT_SRC_INTERNAL
                                                                          : VAR_EVT_SRC_EXTERN;
    Var->Set(Sources, Value, Index);
}

QVariant ModesTest::Get(CLASS_VARS *Var, std::vector<int> const &Index)
{
    return McFixture_Get(Var, Index);
}

void ModesTest::Drain()
{
    for (int Round = 0; Round < 20; ++Round)
        QCoreApplication::sendPostedEvents();
}

QBitArray ModesTest::Bits(int Size, QList<int> const &Set)
{
    QBitArray B(Size);
    for (int Bit : Set)
        B.setBit(Bit);
    return B;
}

QList<int> ModesTest::SetBits(QBitArray const &Bits)
{
    // Scanning upwards gives ascending order whatever the order given to Bits: {5, 2, 5} comes
    // back as {2, 5}.
    QList<int> Set;
    for (int Bit = 0; Bit < Bits.size(); ++Bit)
        if (Bits.testBit(Bit))
            Set.append(Bit);
    return Set;
}

ModesTest::Recorder::Recorder(QList<CLASS_VARS *> const &Vars)
{
    // The direct connection appends during the emitting call, so Changes keeps the order of the
    // signals without a Drain.
    for (CLASS_VARS *Var : Vars)
        connect(
            Var, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            [this](CLASS_VARS *V, QStringList const &, int Index, QVariant const &Value) {
                Changes.append({V, Index, Value});
            },
            Qt::DirectConnection);
}

int ModesTest::Recorder::Count(CLASS_VARS *Var, int Index) const
{
    int N = 0;
    for (Change const &C : Changes)
        N += C.Var == Var && C.Index == Index ? 1 : 0;
    return N;
}

QStringList ModesTest::Recorder::Names(int Index) const
{
    QStringList List;
    for (Change const &C : Changes)
        if (C.Index == Index)
            List.append(C.Var->GetVarName());
    return List;
}

_FORMAT_PARAMETERS ModesTest::Record(quint64 Clock, quint32 Rate, int TotalLines, int Width)
{
    _FORMAT_PARAMETERS F;
    // The figures are not derived from each other, so a test can push one past its limit alone.
    // The defaults do agree: 2200 x 1125 x 60 gives 148500000.
    F.PIXEL_CLK = Clock;
    F.VERTICAL_FREQ = Rate;
    F.TOTAL_LINES = quint16(TotalLines);
    F.TOTAL_PIXELS_PER_LINE = quint16(Width + 280);
    F.H_ACTIVE_PIXEL_PER_LINE = quint16(Width);
    // 1125 total lines give 1080 active; totals of 45 or less are kept whole, so the subtraction
    // cannot reach zero or wrap.
    F.V_ACTIVE_LINES_ODD = quint16(TotalLines > 45 ? TotalLines - 45 : TotalLines);
    F.FORMAT_STANDARD = FORMAT_STANDARD_SMPTE;
    F.FORMAT_INDEX = 33;
    F.FORMAT_TYPE = FORMAT_TYPE_HDTV;
    F.PIXEL_REPEAT_COEFF = 1;
    return F;
}

_FORMAT_PARAMETERS ModesTest::WithStandard(_FORMAT_PARAMETERS F, int Standard, int Row, int Type)
{
    F.FORMAT_STANDARD = _FORMAT_STANDARD(Standard);
    F.FORMAT_INDEX = quint8(Row);
    F.FORMAT_TYPE = _FORMAT_TYPE(Type);
    return F;
}

void ModesTest::SetCustomSlot(int Slot, quint32 Rate)
{
    Put(xCUSTOM_FORMAT_HTOTAL_Desc, 2200, {Slot});
    Put(xCUSTOM_FORMAT_VTOTAL_Desc, 1125, {Slot});
    Put(xCUSTOM_FORMAT_HUTIL_Desc, 1920, {Slot});
    Put(xCUSTOM_FORMAT_VUTIL_Desc, 1080, {Slot});
    Put(xCUSTOM_FORMAT_RATE_Desc, Rate, {Slot});
    // Written last, so a handler reacting to the flag finds the five timing values already set.
    Put(xCUSTOM_FORMAT_WAS_SETTED_Desc, true, {Slot});
}

void ModesTest::ClearCustomSlot(int Slot)
{
    Put(xCUSTOM_FORMAT_WAS_SETTED_Desc, false, {Slot});
}
