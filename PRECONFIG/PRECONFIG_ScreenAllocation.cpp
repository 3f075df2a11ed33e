/*
 * Works out whether the demands of the screens fit the scalers and pipes of the cells, and how
 * much spare capacity remains. A fit runs in two stages: ComputeScreen turns each screen's outputs
 * and layers into pipe counts and unit runs, then an algorithm from AlgoList places them.
 * ProcessScreen repeats that fit with imaginary extra layers or pipes to measure what is free,
 * then fits the real demand again and adjusts the scalers. Everything works on the shared PreData,
 * which each successful fit replaces, so the last fit decides what callers find there.
 */
#include "PRECONFIG_ScreenAllocation.h"

#include "PRECONFIG_Class2DAlgo.h"

#include <algorithm>

namespace
{
// ENUM_SCREEN_MODE
constexpr int ModeDisabled = 0;
constexpr int ModeStacked = 2;
constexpr int MaxScreenPipes = 32;
// Probe limits of the spare-capacity measurement.
constexpr int LayerProbeUnits = 24;
constexpr int PairedProbeUnits = 12;

int ScalersPerCell(CLASS_SCREEN_ALLOCATION::T_SIZES const &Sizes)
{
    // Never below 1, because FreeScalers divides by it.
    return Sizes.Cells > 0 ? std::max(1, Sizes.Scalers / Sizes.Cells) : 1;
}

// Every scaler free, fed by the pipes of its own cell.
QVector<TPreDataScaler> FreeScalers(CLASS_SCREEN_ALLOCATION::T_SIZES const &Sizes)
{
    QVector<TPreDataScaler> Scalers(std::max(Sizes.Scalers, 0));
    int const PerCell = ScalersPerCell(Sizes);
    // With 8 scalers per cell, scaler 10 belongs to cell 1, so its entry j = 3 is global pipe 11.
    for (int Scaler = 0; Scaler < Scalers.size(); ++Scaler)
        for (int j = 0; j < PREDATA_PIPES_PER_SCALER; ++j)
            Scalers[Scaler].pipeIndex[j] = PREDATA_PIPES_PER_CELL * (Scaler / PerCell) + j;
    return Scalers;
}
}

CLASS_SCREEN_ALLOCATION::CLASS_SCREEN_ALLOCATION(T_SIZES const &Sizes) : Dimensions(Sizes)
{
    // The list owns its algorithms; the destructor deletes them.
    AlgoList.append(new CLASS_ZOVOZ_RIDUVU_2D_ALGO(nullptr));
    ResetPreData(QVector<bool>(Dimensions.Cells, false), 2, 64);
}

CLASS_SCREEN_ALLOCATION::~CLASS_SCREEN_ALLOCATION()
{
    qDeleteAll(AlgoList);
}

// Rebuilds PreData from nothing, so the screen inputs must be loaded again afterwards. Cells
// beyond the end of CellPresent count as absent. For two cells the pipe order starts 15, 14, 7, 6,
// 13, 12, 5, 4.
void CLASS_SCREEN_ALLOCATION::ResetPreData(QVector<bool> const &CellPresent, int CapabilitySlots, int PipeCapacity)
{
    PreData = TPreData();
    for (int Cell = 0; Cell < Dimensions.Cells; ++Cell)
    {
        TPreDataCell C;
        C.present = CellPresent.value(Cell, false);
        PreData.cells.append(C);
        TPreDataPipe Pipe;
        Pipe.present = C.present;
        for (int p = 0; p < PREDATA_PIPES_PER_CELL; ++p)
            PreData.pipes.append(Pipe);
    }
    PreData.scalers = FreeScalers(Dimensions);
    TPreDataScreen Screen;
    Screen.freeLayers = QVector<int>(std::max(CapabilitySlots, 0), 0);
    Screen.freePairedLayers = Screen.freeLayers;
    PreData.screens = QVector<TPreDataScreen>(Dimensions.Screens, Screen);
    PreData.pipeCapacity = PipeCapacity;
    // Two pipes from the top of each cell, last cell first, then the next two.
    for (int p = 0; p < PREDATA_PIPES_PER_CELL / 2; ++p)
        for (int Cell = Dimensions.Cells - 1; Cell >= 0; --Cell)
            PreData.pipeOrder << Cell * PREDATA_PIPES_PER_CELL + PREDATA_PIPES_PER_CELL - 1 - 2 * p
                              << Cell * PREDATA_PIPES_PER_CELL + PREDATA_PIPES_PER_CELL - 2 - 2 * p;
}

// Recomputes the derived data from the screen inputs, so calls don't build on one another. Screens
// go in ascending order because a stacked screen reads the one before it. ProbeScreen and
// ReducedScreen are compared with screen indexes, so passing the number of screens selects none
// and gives a plain fit. After a failure PreData holds a half-computed state, and a plain fit is
// needed before its results are used.
bool CLASS_SCREEN_ALLOCATION::PreMatrixTryFit(int ProbeScreen, int ExtraPipes, int ExtraLayers, int ExtraLayerScalers,
                                              bool DoubleSmallLayers, int ReducedScreen, int RemovedPipes,
                                              int RemovedLayers)
{
    PreData.scalers = FreeScalers(Dimensions);
    PreData.pipesClaimed = 0;
    for (int Cell = 0; Cell < PreData.cells.size(); ++Cell)
    {
        PreData.cells[Cell].reserved = 0;
        PreData.cells[Cell].blocked = false;
        for (int p = Cell * PREDATA_PIPES_PER_CELL;
             p < std::min<int>((Cell + 1) * PREDATA_PIPES_PER_CELL, PreData.pipes.size()); ++p)
            PreData.pipes[p].used = false;
    }
    for (int Screen = 0; Screen < PreData.screens.size(); ++Screen)
    {
        // Reset here because ComputeScreen returns early for a disabled screen, before it sets
        // this flag.
        PreData.screens[Screen].paired = false;
        if (!ComputeScreen(Screen, ProbeScreen, ExtraPipes, ExtraLayers, ExtraLayerScalers, DoubleSmallLayers,
                           ReducedScreen, RemovedPipes, RemovedLayers))
            return false;
    }
    return DetermineScalerConfiguration();
}

// Derives one screen's pipes, then its pairing, then its units; the order matters because pairing
// depends on the pipe count and halves the units. False means that a limit was exceeded, and the
// whole fit is then given up.
bool CLASS_SCREEN_ALLOCATION::ComputeScreen(int Screen, int ProbeScreen, int ExtraPipes, int ExtraLayers,
                                            int ExtraLayerScalers, bool DoubleSmallLayers, int ReducedScreen,
                                            int RemovedPipes, int RemovedLayers)
{
    if (Screen < 0 || Screen >= PreData.screens.size())
        return false;
    TPreDataScreen &S = PreData.screens[Screen];
    int const L = Dimensions.Layers;
    S.pipeCount = 0;
    S.units.clear();
    S.unitAreas.clear();
    S.allUnits.clear();
    S.allUnitAreas.clear();
    S.allUnitCutAndFill.clear();
    S.unitPaired.clear();
    S.areaPipes = QVector<int>(Dimensions.Areas, 0);
    S.noBackgroundPipes = false;
    // A disabled screen leaves with its lists empty and claims no pipes.
    if (S.mode == ModeDisabled)
        return true;

    // Pipes
    bool const Stacked = S.mode == ModeStacked;
    TPreDataScreen *Before = Screen > 0 ? &PreData.screens[Screen - 1] : nullptr;
    if (Stacked)
    {
        if (Before != nullptr)
        {
            // A stacked screen shares the pipes of the screen before it, including pipes a probe
            // added there; its own outputs are not counted.
            S.pipeCount = Before->pipeCount;
            S.areaPipes = Before->areaPipes;
        }
    }
    else
    {
        for (int Output = 0; Output < S.outputPipes.size(); ++Output)
        {
            int const Area = S.outputAreas.value(Output, 0);
            for (int Pipe = 0; Pipe < S.outputPipes.at(Output); ++Pipe)
            {
                // The 33rd pipe makes the fit fail.
                if (S.pipeCount == MaxScreenPipes)
                    return false;
                ++S.pipeCount;
                if (Area >= 0 && Area < S.areaPipes.size())
                    ++S.areaPipes[Area];
            }
        }
    }
    if (Screen == ReducedScreen)
    {
        // Removing more pipes than there are fails instead of leaving a negative count.
        if (S.pipeCount < RemovedPipes)
            return false;
        S.pipeCount -= RemovedPipes;
    }
    if (Screen == ProbeScreen)
    {
        S.pipeCount += ExtraPipes;
        if (!S.areaPipes.isEmpty())
            S.areaPipes[0] += ExtraPipes;
    }

    // Stacking: the units of the screen below move up to this one.
    if (Stacked && Before != nullptr && S.excluded == Before->excluded)
    {
        // The units are moved, not copied, so that they are placed once. In a stack of three, the
        // top screen ends up with the units of all three, lowest screen first. The lower screen
        // keeps its allUnits, whose length PreConfigFixScalerLayer later uses to split them again.
        S.units = Before->units;
        S.unitAreas = Before->unitAreas;
        S.unitPaired = Before->unitPaired;
        Before->units.clear();
        Before->unitAreas.clear();
        Before->noBackgroundPipes = true;
    }

    // Pairing
    bool const ProbeLayers = Screen == ProbeScreen && ExtraLayers > 0;
    // A probe layer can take scaler pairs only when it needs 2 or 4 scalers.
    bool const ProbePairable = ExtraLayerScalers == 2 || ExtraLayerScalers == 4;
    // Pairing starts at five pipes and holds for the whole screen, so a single unsuitable layer
    // cancels it. Six pipes with layers of 2 and 4 scalers are paired; adding a layer of 3 makes
    // the screen unpaired.
    S.paired = S.pipeCount > 4;
    if (S.layerScalers.isEmpty() && !(ProbeLayers && ProbePairable))
        S.paired = false;
    if (ProbeLayers && !ProbePairable)
        S.paired = false;
    for (int Layer = 0; Layer < S.layerScalers.size(); ++Layer)
    {
        int const Scalers = S.layerScalers.at(Layer);
        // A layer of 2 scalers with cut-and-fill can't be paired, while one of 4 can.
        if (!(Scalers == 4 || (Scalers == 2 && S.layerCutAndFill.value(Layer, 0) == 0)))
            S.paired = false;
    }

    // Layer units
    int const FirstRemoved = Screen == ReducedScreen ? S.layerScalers.size() - RemovedLayers : S.layerScalers.size();
    for (int Layer = 0; Layer < S.layerScalers.size(); ++Layer)
    {
        int n = S.layerScalers.at(Layer);
        // A unit of a paired screen stands for two scalers, so a layer of 4 becomes the run 2, 1.
        if (S.paired)
            n = (n + 1) / 2;
        if (n <= 0)
            continue;
        if (S.units.size() >= L)
            return false;
        QBitArray const Areas = S.layerAreas.value(Layer);
        bool const CutAndFill = S.layerCutAndFill.value(Layer, 0) != 0;
        // Counting down gives the descending run that marks a layer's extent: 3 scalers give 3, 2,
        // 1, and the next layer shows by not being smaller than its predecessor.
        for (int t = n; t >= 1; --t)
        {
            if (S.allUnits.size() >= L)
                return false;
            // Layers taken away by a reduction are the last ones; they are left out of units but
            // still recorded in allUnits.
            if (Layer < FirstRemoved)
            {
                S.units.append(t);
                S.unitAreas.append(Areas);
                S.unitPaired.append(S.paired);
            }
            // Paired units are doubled here, so the run 2, 1 is recorded as 4, 2.
            S.allUnits.append(S.paired ? 2 * t : t);
            S.allUnitAreas.append(Areas);
            // Only the head of the run carries the cut-and-fill mark.
            S.allUnitCutAndFill.append(t == n && CutAndFill);
            // More units of this layer are still to come, so a full list already means failure.
            if (t > 1 && S.units.size() >= L)
                return false;
        }
    }

    // Probe layers
    if (Screen == ProbeScreen)
    {
        QBitArray Areas = S.screenAreas;
        // Without screen areas the array still needs its full size, because bit 0 may be set
        // below.
        if (Areas.isEmpty())
            Areas = QBitArray(Dimensions.Areas);
        if (ExtraLayers > 0)
        {
            // A screen without pipes gets one in area 0 for the probe, so that its extra layers
            // have a pipe to work with.
            if (S.pipeCount == 0)
            {
                S.pipeCount = 1;
                if (!S.areaPipes.isEmpty())
                    S.areaPipes[0] = 1;
                Areas.setBit(0);
            }
            int m = S.paired ? (ExtraLayerScalers + 1) / 2 : ExtraLayerScalers;
            // Doubling applies to runs of 1 or 2: on an unpaired screen size 2 becomes 4, 3, 2, 1,
            // while on a paired one it is first halved to 1 and then becomes 2, 1.
            if (DoubleSmallLayers && m < 3)
                m *= 2;
            for (int Extra = 0; Extra < ExtraLayers; ++Extra)
                for (int t = m; t >= 1; --t)
                {
                    if (S.units.size() >= L)
                        return false;
                    S.units.append(t);
                    S.unitAreas.append(Areas);
                    S.unitPaired.append(S.paired);
                }
        }
        else if (S.units.isEmpty() && Screen + 1 < PreData.screens.size() &&
                 PreData.screens.at(Screen + 1).mode != ModeStacked)
        {
            // A probed screen without units gets a single one in area 0 when no extra layers are
            // asked for. The last screen, and one with a stacked screen after it, get none.
            QBitArray First(Areas.size());
            First.setBit(0);
            S.units.append(1);
            S.unitAreas.append(First);
            S.unitPaired.append(S.paired);
        }
    }

    // Its pipes were already claimed by the screen it is stacked on; adding them again would count
    // them twice.
    if (Stacked)
        return true;
    // The sum runs over the screens so far: with a capacity of 64, three screens of 24 pipes fail
    // at the third, with 72.
    PreData.pipesClaimed += S.pipeCount;
    return PreData.pipesClaimed <= PreData.pipeCapacity;
}

bool CLASS_SCREEN_ALLOCATION::DetermineScalerConfiguration()
{
    // The algorithms are tried in list order and the first to succeed supplies the whole new
    // PreData; if none does, PreData is not replaced.
    for (CLASS_ABSTRACT_2D_ALGO *Algo : AlgoList)
    {
        if (Algo->NewRequest(PreData))
        {
            PreData = Algo->GetResult();
            return true;
        }
    }
    return false;
}

// Adds one more layer at a time until the fit fails and returns the last count that fitted: a
// failure at 4 gives 3. The result is capped at Limit - 1, which is why callers pass one more than
// the largest count they want. PreData is left as the last probe made it.
int CLASS_SCREEN_ALLOCATION::MeasureLayers(int Screen, int Size, bool DoubleSmall, int Limit)
{
    int const N = Dimensions.Screens;
    int Last = 0;
    for (int j = 1; j <= Limit; ++j)
    {
        Last = j;
        if (!PreMatrixTryFit(Screen, 0, j, Size, DoubleSmall, N, 0, 0))
            break;
    }
    return Last - 1;
}

// Without a previous successful fit nothing is touched. Pending asks for the spare-capacity
// measurement; otherwise the free counts are written as 0.
bool CLASS_SCREEN_ALLOCATION::ProcessScreen(bool Fitted, bool Pending)
{
    if (!Fitted)
        return false;
    int const N = Dimensions.Screens;
    for (int Screen = 0; Screen < PreData.screens.size(); ++Screen)
    {
        int Free[2] = {0, 0};
        int FreePaired[2] = {0, 0};
        int FreePipes = 0;
        int const Mode = PreData.screens.at(Screen).mode;
        if (Pending && Mode != ModeDisabled)
        {
            // The limits are 25 and 13 here, so at most 24 layers of one scaler or 12 of two are
            // reported.
            for (int Size = 1; Size <= 2; ++Size)
                Free[Size - 1] = MeasureLayers(Screen, Size, false, LayerProbeUnits / Size + 1);
            for (int Size = 1; Size <= 2; ++Size)
                FreePaired[Size - 1] = MeasureLayers(Screen, Size, true, PairedProbeUnits / Size + 1);
            // A stacked screen has no pipes of its own to extend, so its free pipes stay 0.
            if (Mode != ModeStacked)
                while (FreePipes < MaxScreenPipes && PreMatrixTryFit(Screen, FreePipes + 1, 0, 0, false, N, 0, 0))
                    ++FreePipes;
        }
        // The reference is taken only after the probes: each successful one assigns a new PreData,
        // which could leave an earlier reference dangling.
        TPreDataScreen &S = PreData.screens[Screen];
        for (int Size = 0; Size < 2; ++Size)
        {
            if (Size < S.freeLayers.size())
                S.freeLayers[Size] = Free[Size];
            if (Size < S.freePairedLayers.size())
                S.freePairedLayers[Size] = FreePaired[Size];
        }
        S.freePipes = FreePipes;
    }
    // The probes left their trial demand in PreData; this plain fit puts the real allocation back
    // before the scalers are adjusted.
    bool const Result = PreMatrixTryFit(N, 0, 0, 0, false, N, 0, 0);
    if (!Pending || ScrambleState)
        PreConfigScrambleMe();
    // Ascending order is required, since each call strips its own units from the front of the
    // shared run.
    for (int Screen = 0; Screen < PreData.screens.size(); ++Screen)
        PreConfigFixScalerLayer(Screen);
    return Result;
}

// Gives scalers back to a screen whose units were moved up a stack. They are found under the next
// screen that kept its units, where the lowest screen's come first. With 3 units on screen 0 and 2
// on screen 1, both stacked under screen 2, unit 4 first becomes unit 1 of screen 2, and the call
// for screen 1 then assigns it to screen 1.
void CLASS_SCREEN_ALLOCATION::PreConfigFixScalerLayer(int Screen)
{
    if (Screen < 0 || Screen >= PreData.screens.size() || !PreData.screens.at(Screen).noBackgroundPipes)
        return;
    int Target = -1;
    for (int Later = Screen + 1; Later < PreData.screens.size() && Target < 0; ++Later)
        if (!PreData.screens.at(Later).noBackgroundPipes)
            Target = Later;
    if (Target < 0)
        return;
    // Taken from allUnits because units was emptied when the stack was built.
    int const Count = PreData.screens.at(Screen).allUnits.size();
    for (TPreDataScaler &X : PreData.scalers)
    {
        if (X.screen != Target)
            continue;
        if (X.unit < Count)
            X.screen = Screen;
        else
            X.unit -= Count;
    }
}

// Moves the pipe uses of a range of scalers to other positions, spreading each scaler over the
// pairs 0-1, 2-3, 4-5 and 6-7. Map is shared by the range, so scalers that used the same position
// still share one afterwards. A first scaler using positions 0 to 3 ends up on 0, 2, 4 and 6; a
// fifth use finds every pair taken and goes to 1.
void CLASS_SCREEN_ALLOCATION::PreConfigScrambleScalers(int First, int Last)
{
    static int const Order[PREDATA_PIPES_PER_CELL] = {0, 2, 4, 6, 1, 3, 5, 7};
    int Map[PREDATA_PIPES_PER_CELL];
    std::fill(std::begin(Map), std::end(Map), -1);
    bool Given[PREDATA_PIPES_PER_CELL] = {};
    int GivenCount = 0;
    for (int x = std::max(First, 0); x <= Last && x < PreData.scalers.size(); ++x)
    {
        TPreDataScaler &X = PreData.scalers[x];
        // The old uses are copied first, because the new ones are written into the same array.
        std::array<int, PREDATA_PIPES_PER_SCALER> const Old = X.pipeUse;
        X.pipeUse.fill(0);
        bool Pairs[PREDATA_PIPES_PER_CELL / 2] = {};
        for (int j = 0; j < PREDATA_PIPES_PER_SCALER; ++j)
        {
            int const Value = Old[j];
            if (Value == 0)
                continue;
            int q = Map[j];
            if (q < 0)
            {
                if (GivenCount >= PREDATA_PIPES_PER_CELL)
                    continue;
                // The test on q lets the first suitable candidate win, as later ones no longer
                // match.
                for (int Candidate : Order)
                    if (q < 0 && !Pairs[Candidate / 2] && !Given[Candidate])
                        q = Candidate;
                // No free pipe in an untaken pair: the pair rule gives way so
                // that the scaler keeps every pipe it feeds.
                for (int Candidate : Order)
                    if (q < 0 && !Given[Candidate])
                        q = Candidate;
                Map[j] = q;
                Given[q] = true;
                ++GivenCount;
            }
            X.pipeUse[q] = Value;
            // Marked for reused mappings too, so the scaler's next new position avoids this pair.
            Pairs[q / 2] = true;
        }
    }
}

void CLASS_SCREEN_ALLOCATION::PreConfigScrambleMe()
{
    int const PerCell = ScalersPerCell(Dimensions);
    // Each cell is scrambled by itself with a fresh map; the last index passed is inclusive.
    for (int Cell = 0; Cell < Dimensions.Cells; ++Cell)
        PreConfigScrambleScalers(Cell * PerCell, Cell * PerCell + PerCell - 1);
}

int CLASS_SCREEN_ALLOCATION::AreaBitArayToSDWord(QBitArray const &Bits) const
{
    // Stopping at 31 bits keeps the sign bit clear, so the result is never negative; higher areas
    // are dropped. Bits 0 and 3 give 9, and an empty array gives 0.
    int const Count = std::min(Bits.size(), 31);
    int Value = 0;
    for (int Bit = 0; Bit < Count; ++Bit)
        if (Bits.testBit(Bit))
            Value |= 1 << Bit;
    return Value;
}
