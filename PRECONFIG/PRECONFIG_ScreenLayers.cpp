/*
 * Expands the layer units of a screen into numbered rows, once for the pending status (external
 * rows) and once for the applied status (external and internal rows linked by mapping). Both
 * functions start from blank tables, walk allUnits by position and choose one of four layouts from
 * isSeamless and isUsingGhost. The builder numbers, stores and links the rows, so the layout code
 * only decides sizes and flags. A last lookup gives the unit size behind a scaler.
 */
#include "PRECONFIG_ScreenLayers.h"

#include <algorithm>

namespace
{
// A unit opens a new group unless it is strictly smaller than the unit before it. For units 3, 2,
// 1, 2 the heads are positions 0 and 3; for 2, 2 both are heads.
bool IsHead(QVector<int> const &Units, int Unit)
{
    return Unit == 0 || Units.at(Unit - 1) <= Units.at(Unit);
}

int RoundUpEven(int Value)
{
    return Value % 2 != 0 ? Value + 1 : Value;
}

// Appends rows to the two tables; a row past a table is counted, not stored.
class T_BUILDER
{
public:
    explicit T_BUILDER(T_SCREEN_LAYERS &Layers) : Layers(Layers) {}

    int External(int Capability, bool CutAndFill, bool Added, QBitArray const &Areas)
    {
        // Counting before storing makes the first row number 1, which leaves row 0 untouched. With
        // a table of 3 rows, numbers 1 and 2 are stored and number 3 is only counted.
        int const Number = ++Layers.externalCount;
        if (Number < Layers.external.size())
            Fill(Layers.external[Number], Capability, CutAndFill, Added, Areas);
        return Number;
    }
    int Internal(int Capability, bool CutAndFill, QBitArray const &Areas)
    {
        int const Number = ++Layers.internalCount;
        if (Number < Layers.internal.size())
            Fill(Layers.internal[Number], Capability, CutAndFill, false, Areas);
        return Number;
    }
    void Pair(int ExternalCapability, bool ExternalCutAndFill, bool Added, int InternalCapability,
              bool InternalCutAndFill, QBitArray const &Areas)
    {
        int const Ext = External(ExternalCapability, ExternalCutAndFill, Added, Areas);
        int const Int = Internal(InternalCapability, InternalCutAndFill, Areas);
        // Each side is checked on its own, because the two counters can differ. A stored row may
        // therefore map to a number past the end of the other table.
        if (Ext < Layers.external.size())
            Layers.external[Ext].mapping = Int;
        if (Int < Layers.internal.size())
            Layers.internal[Int].mapping = Ext;
    }

private:
    static void Fill(T_LAYER_ROW &Row, int Capability, bool CutAndFill, bool Added, QBitArray const &Areas)
    {
        Row.capability = Capability;
        Row.cutAndFill = CutAndFill;
        Row.added = Added;
        Row.areas = Areas;
    }
    T_SCREEN_LAYERS &Layers;
};

struct T_UNIT
{
    int Size;
    bool CutAndFill;
    QBitArray Areas;
    bool Head;
};

T_UNIT UnitAt(TPreDataScreen const &Screen, int Position)
{
    // The flag and area lists may be shorter than allUnits: a missing flag reads as false, a
    // missing area entry as an empty bit array.
    return {Screen.allUnits.at(Position), Screen.allUnitCutAndFill.value(Position, false),
            Screen.allUnitAreas.value(Position), IsHead(Screen.allUnits, Position)};
}

T_SCREEN_LAYERS Tables(int Rows, QBitArray const &Areas)
{
    T_LAYER_ROW Row;
    Row.areas = Areas;
    T_SCREEN_LAYERS Layers;
    Layers.external = QVector<T_LAYER_ROW>(std::max(Rows, 0), Row);
    Layers.internal = Layers.external;
    return Layers;
}
}

T_SCREEN_LAYERS PRECONFIG_PendingLayers(TPreDataScreen const &Screen, int Rows, int CapabilityMax, int Areas)
{
    T_SCREEN_LAYERS Layers = Tables(Rows, QBitArray(Areas));
    // The pending status has external rows only, so the internal table stays empty and its count
    // 0.
    Layers.internal.clear();
    T_BUILDER Build(Layers);
    for (int Position = 0; Position < Screen.allUnits.size(); ++Position)
    {
        T_UNIT const U = UnitAt(Screen, Position);
        if (Screen.isSeamless && Screen.isUsingGhost)
        {
            Build.External(U.Size, false, !U.Head, U.Areas);
        }
        else if (Screen.isSeamless)
        {
            // Units after the head add no row here. A cut and fill head of 5 shows as 5 >> 1 = 2.
            if (U.Head)
                Build.External(U.CutAndFill ? U.Size >> 1 : U.Size, U.CutAndFill, false, U.Areas);
        }
        else if (!U.Head || U.Size <= 0)
        {
            continue;
        }
        else if (Screen.isUsingGhost)
        {
            // The limit is applied after rounding, so rounding up cannot exceed it, and halving
            // comes last. A paired cut and fill unit of 3 becomes 4, then 2, if CapabilityMax is
            // at least 4.
            int Size = Screen.paired ? RoundUpEven(U.Size) : U.Size;
            Size = std::min(Size, CapabilityMax);
            if (U.CutAndFill)
                Size >>= 1;
            Build.External(Size, U.CutAndFill, false, U.Areas);
            Build.External(Size, U.CutAndFill, true, U.Areas);
        }
        else
        {
            Build.External(std::min(2 * U.Size, CapabilityMax), false, false, U.Areas);
        }
    }
    return Layers;
}

T_SCREEN_LAYERS PRECONFIG_AppliedLayers(TPreDataScreen const &Screen, int Rows, int CapabilityMax, int Areas)
{
    QBitArray First(Areas);
    // An array of no bits has no bit 0 to set.
    if (Areas > 0)
        First.setBit(0);
    T_SCREEN_LAYERS Layers = Tables(Rows, First);
    T_BUILDER Build(Layers);
    int const Step = Screen.paired ? 2 : 1;
    for (int Position = 0; Position < Screen.allUnits.size(); ++Position)
    {
        T_UNIT const U = UnitAt(Screen, Position);
        if (Screen.isSeamless && Screen.isUsingGhost)
        {
            Build.Pair(U.Size, false, !U.Head, U.Size, false, U.Areas);
        }
        else if (Screen.isSeamless)
        {
            // The internal layer keeps the full size while the external one is halved for cut and
            // fill. Units after the head run internally without an external row, so their mapping
            // stays 255.
            if (U.Head)
                Build.Pair(U.CutAndFill ? U.Size >> 1 : U.Size, U.CutAndFill, false, U.Size, U.CutAndFill, U.Areas);
            else
                Build.Internal(U.Size, false, U.Areas);
        }
        else if (!U.Head || U.Size <= 0)
        {
            continue;
        }
        else if (Screen.isUsingGhost)
        {
            // Each sweep counts down from the unit size, and only its first row is paired with an
            // external layer; the second sweep's is marked added. A unit of 3 gives internal rows
            // 3, 2, 1 per sweep, or 4, 2 when paired, if the limit allows.
            for (int Sweep = 0; Sweep < 2; ++Sweep)
                for (int r = U.Size; r > 0; r -= Step)
                {
                    int const Size = std::min(Screen.paired ? RoundUpEven(r) : r, CapabilityMax);
                    if (r == U.Size)
                        Build.Pair(U.CutAndFill ? Size >> 1 : Size, U.CutAndFill, Sweep == 1, Size, U.CutAndFill,
                                   U.Areas);
                    else
                        Build.Internal(Size, false, U.Areas);
                }
        }
        else
        {
            // Doubled sizes come first, then the plain sizes in the loop below. A unit of 3, not
            // paired and under the limit, gives internal rows 6, 4, 2, 3, 2, 1 and a single
            // external row of 6.
            for (int r = U.Size; r > 0; r -= Step)
            {
                int const Size = std::min(2 * r, CapabilityMax);
                if (r == U.Size)
                    Build.Pair(Size, false, false, Size, false, U.Areas);
                else
                    Build.Internal(Size, false, U.Areas);
            }
            for (int r = U.Size; r > 0; r -= Step)
                Build.Internal(std::min(Screen.paired ? RoundUpEven(r) : r, CapabilityMax), false, U.Areas);
        }
    }
    return Layers;
}

int PRECONFIG_UnitCapability(TPreData const &Data, TPreDataScaler const &Scaler)
{
    if (Scaler.screen < 0 || Scaler.screen >= Data.screens.size())
        return 0;
    return Data.screens.at(Scaler.screen).allUnits.value(Scaler.unit, 0);
}
