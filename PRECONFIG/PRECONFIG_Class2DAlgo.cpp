/*
 * Assigns the pipes of each screen to scalers for its stacked units, working on the request held
 * in Work. NewRequest makes up to two whole attempts; each takes the screens in turn, reserves
 * background pipes, then places the pipes area by area or unit by unit, switching to the other
 * order if the first fails. Place asks four searches in falling preference, and only a successful
 * one writes. A scaler's pipeUse entries hold the pipe number plus one, 0 meaning free, while the
 * used flag of a pipe marks it as taken.
 */
#include "PRECONFIG_Class2DAlgo.h"

#include <algorithm>

// One global table, shared by all instances: PreMatrix2DRiduvu2Attrib has it rebuilt before each
// screen, as earlier screens change which cells are occupied, and PreMatrix2DRiduvuFindFreeFree
// reads it.
int PreMatrix2DRiduvuScalerMapping[PREMATRIX_MAPPING_SIZE] = {};

namespace
{
constexpr int MaxUnitsPerScreen = 24;
constexpr int MaxPipesPerScaler = 4;
constexpr int BlockSize = 4;

// A unit that needs several scalers is listed as a falling run, and only its first entry is
// placed. In {3, 2, 1, 1} units 0 and 3 are heads: entries 1 and 2 are each smaller than the one
// before.
bool IsHead(QVector<int> const &Units, int Unit)
{
    return Unit == 0 || Units.at(Unit - 1) <= Units.at(Unit);
}

bool Covers(QVector<QBitArray> const &Areas, int Unit, int Area)
{
    if (Unit < 0 || Unit >= Areas.size())
        return false;
    QBitArray const &Bits = Areas.at(Unit);
    return Area >= 0 && Area < Bits.size() && Bits.testBit(Area);
}

int PipeCount(TPreDataScaler const &Scaler)
{
    int Count = 0;
    for (int Use : Scaler.pipeUse)
        Count += Use != 0 ? 1 : 0;
    return Count;
}

// The run of Span scalers from Scaler stays inside one block of four.
bool InBlock(int Scaler, int Span)
{
    // With Span 2, scaler 2 gives 2 + 1 = 3 and fits, while scaler 3 gives 4 and would cross into
    // the next block.
    return (Scaler % BlockSize) + Span - 1 <= BlockSize - 1;
}
}

CLASS_ABSTRACT_2D_ALGO::CLASS_ABSTRACT_2D_ALGO(QObject *Parent) : QObject(Parent) {}

CLASS_ABSTRACT_2D_ALGO::~CLASS_ABSTRACT_2D_ALGO() = default;

CLASS_ZOVOZ_RIDUVU_2D_ALGO::CLASS_ZOVOZ_RIDUVU_2D_ALGO(QObject *Parent) : CLASS_ABSTRACT_2D_ALGO(Parent) {}

CLASS_ZOVOZ_RIDUVU_2D_ALGO::~CLASS_ZOVOZ_RIDUVU_2D_ALGO() = default;

bool CLASS_ZOVOZ_RIDUVU_2D_ALGO::NewRequest(TPreData Request)
{
    Work = std::move(Request);
    QVector<TPreDataScaler> const Scalers = Work.scalers;
    QVector<TPreDataCell> const Cells = Work.cells;
    // The second attempt starts from the request's pipes too: the marks and
    // reservations of the first would refuse pipes it never needs.
    QVector<TPreDataPipe> const Pipes = Work.pipes;
    PreMatrix2DResetScreenNScalers();
    Work.scalers = Scalers;
    Work.cells = Cells;
    if (PreMatrix2DRiduvu2Attrib(false))
        return true;
    PreMatrix2DResetScreenNScalers();
    Work.scalers = Scalers;
    Work.cells = Cells;
    Work.pipes = Pipes;
    return PreMatrix2DRiduvu2Attrib(true);
}

// Rebuilds the work fields from the request fields, which stay untouched so that this can run
// again for the second attempt. An excluded screen gets no units and no pipes, which makes the
// attribution skip it.
void CLASS_ZOVOZ_RIDUVU_2D_ALGO::PreMatrix2DResetScreenNScalers()
{
    for (TPreDataScreen &Screen : Work.screens)
    {
        if (Screen.excluded)
        {
            Screen.workPipeCount = 0;
            Screen.workUnitCount = 0;
            Screen.workUnits.clear();
        }
        else
        {
            Screen.workPipeCount = Screen.pipeCount;
            Screen.workUnitCount = Screen.units.size();
            Screen.workUnits = Screen.units;
        }
    }
}

int CLASS_ZOVOZ_RIDUVU_2D_ALGO::ScalersPerCell() const
{
    int const Cells = Work.cells.size();
    // Whole division, 24 scalers in 6 cells giving 4. The floor of 1 keeps later divisions and
    // remainders by this value defined for an empty list or for more cells than scalers.
    int const PerCell = Cells > 0 ? Work.scalers.size() / Cells : Work.scalers.size();
    return PerCell > 0 ? PerCell : 1;
}

bool CLASS_ZOVOZ_RIDUVU_2D_ALGO::PreMatrix2DRiduvu2Attrib(bool AreaFirst)
{
    QVector<int> Order;
    // Paired screens first, the others after, each group in index order: plain, paired, plain
    // gives 1, 0, 2.
    for (int Pass = 0; Pass < 2; ++Pass)
        for (int Screen = 0; Screen < Work.screens.size(); ++Screen)
            if (Work.screens.at(Screen).paired == (Pass == 0))
                Order.append(Screen);

    for (int Screen : Order)
    {
        PreMatrix2DRiduvuEtablishScalerSearchMapping(!Work.screens.at(Screen).paired);
        TPreDataScreen const &S = Work.screens.at(Screen);
        if (S.workUnitCount > MaxUnitsPerScreen)
            return false;
        if (S.workUnitCount > 0 && S.workPipeCount == 0)
            return false;
        if (S.workPipeCount <= 0)
            continue;
        int const Units = std::min(S.workUnitCount, S.workUnits.size());
        int const Areas = S.areaPipes.size();
        // Each head needs at least one area that it covers and that has pipes; otherwise nothing
        // can feed it and the attempt fails before this screen is placed.
        for (int Unit = 0; Unit < Units; ++Unit)
        {
            if (!IsHead(S.workUnits, Unit))
                continue;
            bool Fed = false;
            for (int Area = 0; Area < Areas && !Fed; ++Area)
                Fed = S.areaPipes.at(Area) > 0 && Covers(S.unitAreas, Unit, Area);
            if (!Fed)
                return false;
        }
        if (!S.noBackgroundPipes)
        {
            // Areas covered by no unit take their pipes here, before placement, so Place finds
            // them already used.
            for (int Area = 0; Area < Areas; ++Area)
            {
                int const Count = Work.screens.at(Screen).areaPipes.at(Area);
                if (Count == 0)
                    continue;
                bool Covered = false;
                for (int Unit = 0; Unit < Units && !Covered; ++Unit)
                    Covered = Covers(Work.screens.at(Screen).unitAreas, Unit, Area);
                if (!Covered && !PreMatrix2DReserveMePipe(Count))
                    return false;
            }
        }
        bool const Placed = AreaFirst ? AreaFirstPass(Screen) : UnitFirstPass(Screen);
        if (!Placed)
        {
            // Frees only what scalers of this screen hold; the background reservations above stay,
            // as they are not made again for the other pass.
            PreMatrix2DRiduvuCleanScreen(Screen);
            if (!(AreaFirst ? UnitFirstPass(Screen) : AreaFirstPass(Screen)))
                return false;
        }
    }
    return true;
}

bool CLASS_ZOVOZ_RIDUVU_2D_ALGO::AreaFirstPass(int Screen)
{
    TPreDataScreen const &S = Work.screens.at(Screen);
    int const Units = std::min(S.workUnitCount, S.workUnits.size());
    // Pipe numbers run on from area to area: counts {2, 1} give pipes 0 and 1 to area 0 and pipe 2
    // to area 1, and an uncovered area still uses up its numbers.
    int First = 0;
    for (int Area = 0; Area < S.areaPipes.size(); ++Area)
    {
        int const Count = std::max(S.areaPipes.at(Area), 0);
        for (int Pipe = First; Pipe < First + Count; ++Pipe)
            for (int Unit = 0; Unit < Units; ++Unit)
                if (IsHead(S.workUnits, Unit) && Covers(S.unitAreas, Unit, Area) && !Place(Pipe, Screen, Unit, Area))
                    return false;
        First += Count;
    }
    return true;
}

// Asks for the same placements as AreaFirstPass, but unit by unit; First restarts for each unit so
// that pipe numbers agree between the passes. The order matters because every placement limits the
// choice for the next ones.
bool CLASS_ZOVOZ_RIDUVU_2D_ALGO::UnitFirstPass(int Screen)
{
    TPreDataScreen const &S = Work.screens.at(Screen);
    int const Units = std::min(S.workUnitCount, S.workUnits.size());
    for (int Unit = 0; Unit < Units; ++Unit)
    {
        if (!IsHead(S.workUnits, Unit))
            continue;
        int First = 0;
        for (int Area = 0; Area < S.areaPipes.size(); ++Area)
        {
            int const Count = std::max(S.areaPipes.at(Area), 0);
            if (Covers(S.unitAreas, Unit, Area))
                for (int Pipe = First; Pipe < First + Count; ++Pipe)
                    if (!Place(Pipe, Screen, Unit, Area))
                        return false;
            First += Count;
        }
    }
    return true;
}

bool CLASS_ZOVOZ_RIDUVU_2D_ALGO::Place(int Pipe, int Screen, int Unit, int Area)
{
    TPreDataScreen const &S = Work.screens.at(Screen);
    int const Count = S.workUnits.at(Unit);
    // Nearest lower unit covering the same area, or -1 for the bottom one; with -1 the first two
    // searches find nothing.
    int Previous = -1;
    for (int Below = Unit - 1; Below >= 0 && Previous < 0; --Below)
        if (Covers(S.unitAreas, Below, Area))
            Previous = Below;
    // Order of preference: a scaler of this unit above the previous unit, a free run above the
    // previous unit, a free pipe entry on a scaler of this unit, then a free run found through the
    // search table. A search that fails writes nothing, so the next one starts from unchanged
    // state.
    return PreMatrix2DRiduvuFindScalerFromPipe(Pipe, Screen, Unit, Count, Previous) ||
           PreMatrix2DRiduvuFindFreeFromPipe(Pipe, Screen, Unit, Count, Previous) ||
           PreMatrix2DRiduvuFindFreeFromUsedScaler(Pipe, Screen, Unit, Count) ||
           PreMatrix2DRiduvuFindFreeFree(Pipe, Screen, Unit, Count);
}

// Finds the entry on which the previous unit carries this pipe, below Scaler in the same cell.
// Only the nearest user of an entry counts: if that is another unit or pipe, the entry is given
// up, as something else lies in between.
int CLASS_ZOVOZ_RIDUVU_2D_ALGO::PipeOverPrevious(int Scaler, int Pipe, int Screen, int Previous) const
{
    if (Previous < 0)
        return -1;
    int const First = Scaler - Scaler % ScalersPerCell();
    for (int j = 0; j < PREDATA_PIPES_PER_SCALER; ++j)
    {
        for (int Below = Scaler - 1; Below >= First; --Below)
        {
            TPreDataScaler const &B = Work.scalers.at(Below);
            if (!B.inUse || B.pipeUse[j] == 0)
                continue;
            if (B.screen == Screen && B.unit == Previous && B.pipeUse[j] == Pipe + 1)
                return j;
            break;
        }
    }
    return -1;
}

bool CLASS_ZOVOZ_RIDUVU_2D_ALGO::RunFits(int Scaler, int Count, int Step, bool Companion) const
{
    int const Last = Scaler + Step * (Count - 1) + (Companion ? 1 : 0);
    return Scaler >= 0 && Count > 0 && Last < Work.scalers.size();
}

// Gives Count units one scaler each. For a paired run of 2 from scaler 4 and unit 3, scalers 4 and
// 6 take units 3 and 4 with the pipe, and companions 5 and 7 are only marked in use for the same
// units. Scaler indexes are not checked here, so the caller has to have tested the run. Without
// Assign the pipe is added to scalers that already belong to the unit.
void CLASS_ZOVOZ_RIDUVU_2D_ALGO::WriteRun(int Scaler, int Count, int Step, int Pipe, int PipeEntry, int Screen,
                                          int Unit, bool Assign, bool Companion)
{
    for (int t = 0, At = Scaler; t < Count; ++t, At += Step)
    {
        TPreDataScaler &X = Work.scalers[At];
        if (Assign)
        {
            X.inUse = true;
            X.screen = Screen;
            X.unit = Unit + t;
        }
        X.pipeUse[PipeEntry] = Pipe + 1;
        int const Global = X.pipeIndex[PipeEntry];
        if (Global >= 0 && Global < Work.pipes.size())
            Work.pipes[Global].used = true;
        if (Companion)
        {
            TPreDataScaler &Mate = Work.scalers[At + 1];
            Mate.inUse = true;
            Mate.screen = Screen;
            Mate.unit = Unit + t;
        }
    }
}

bool CLASS_ZOVOZ_RIDUVU_2D_ALGO::PreMatrix2DRiduvuFindScalerFromPipe(int Pipe, int Screen, int Unit, int Count,
                                                                     int Previous)
{
    bool const Paired = Work.screens.at(Screen).unitPaired.value(Unit, false);
    int const Step = Paired ? 2 : 1;
    int const PerCell = ScalersPerCell();
    for (int i = 0; i < Work.scalers.size(); ++i)
    {
        // The first scaler of a cell has nothing below it in the cell, so PipeOverPrevious could
        // not succeed.
        if (i % PerCell == 0 || !InBlock(i, Count))
            continue;
        TPreDataScaler const &X = Work.scalers.at(i);
        if (!X.inUse || X.screen != Screen || X.unit != Unit || PipeCount(X) > MaxPipesPerScaler - 1)
            continue;
        int const j = PipeOverPrevious(i, Pipe, Screen, Previous);
        if (j < 0 || !RunFits(i, Count, Step, false))
            continue;
        WriteRun(i, Count, Step, Pipe, j, Screen, Unit, true, false);
        return true;
    }
    return false;
}

bool CLASS_ZOVOZ_RIDUVU_2D_ALGO::PreMatrix2DRiduvuFindFreeFromPipe(int Pipe, int Screen, int Unit, int Count,
                                                                   int Previous)
{
    bool const Paired = Work.screens.at(Screen).unitPaired.value(Unit, false);
    int const Span = Paired ? Count * 2 : Count;
    int const PerCell = ScalersPerCell();
    for (int i = 0; i < Work.scalers.size(); ++i)
    {
        if (i % PerCell == 0 || !InBlock(i, Span) || i + Span > Work.scalers.size())
            continue;
        bool Free = true;
        for (int x = i; x < i + Span && Free; ++x)
            Free = !Work.scalers.at(x).inUse;
        if (!Free)
            continue;
        // The pipe is shared with the unit below, which already holds it, so no test for a free
        // entry follows.
        int const j = PipeOverPrevious(i, Pipe, Screen, Previous);
        if (j < 0)
            continue;
        WriteRun(i, Count, Paired ? 2 : 1, Pipe, j, Screen, Unit, true, Paired);
        return true;
    }
    return false;
}

bool CLASS_ZOVOZ_RIDUVU_2D_ALGO::PreMatrix2DRiduvuFindFreeFromUsedScaler(int Pipe, int Screen, int Unit, int Count)
{
    bool const Paired = Work.screens.at(Screen).unitPaired.value(Unit, false);
    int const Step = Paired ? 2 : 1;
    for (int i = 0; i < Work.scalers.size(); ++i)
    {
        TPreDataScaler const &X = Work.scalers.at(i);
        if (!X.inUse || X.screen != Screen || X.unit != Unit || !RunFits(i, Count, Step, false))
            continue;
        for (int j = 0; j < PREDATA_PIPES_PER_SCALER; ++j)
        {
            if (!PreMatrix2DIsScalerPipeIsFree(i, j))
                continue;
            // Assign is false as the run already belongs to this unit; only the pipe entry is new.
            WriteRun(i, Count, Step, Pipe, j, Screen, Unit, false, false);
            return true;
        }
    }
    return false;
}

bool CLASS_ZOVOZ_RIDUVU_2D_ALGO::PreMatrix2DRiduvuFindFreeFree(int Pipe, int Screen, int Unit, int Count)
{
    bool const Paired = Work.screens.at(Screen).unitPaired.value(Unit, false);
    int const Span = Paired ? Count * 2 : Count;
    int const PerCell = ScalersPerCell();
    int const Candidates = std::min<int>(Work.scalers.size(), PREMATRIX_MAPPING_SIZE);
    for (int Entry = 0; Entry < Candidates; ++Entry)
    {
        int const x = PreMatrix2DRiduvuScalerMapping[Entry];
        if (x < 0 || x + Span > Work.scalers.size() || Work.scalers.at(x).inUse || !InBlock(x, Span))
            continue;
        int const Cell = x / PerCell;
        if (Cell >= Work.cells.size() || !Work.cells.at(Cell).present || Work.cells.at(Cell).blocked)
            continue;
        bool Free = true;
        for (int y = x + 1; y < x + Span && Free; ++y)
            Free = !Work.scalers.at(y).inUse;
        if (!Free)
            continue;
        for (int j = 0; j < PREDATA_PIPES_PER_SCALER; ++j)
        {
            if (!PreMatrix2DIsScalerPipeIsFree(x, j))
                continue;
            WriteRun(x, Count, Paired ? 2 : 1, Pipe, j, Screen, Unit, true, Paired);
            return true;
        }
    }
    return false;
}

// An entry is shared by the whole cell, so one user among its scalers makes it busy for all of
// them. The global flag is tested as well: a pipe reserved for the background is held by no scaler
// but has used set.
bool CLASS_ZOVOZ_RIDUVU_2D_ALGO::PreMatrix2DIsScalerPipeIsFree(int Scaler, int Pipe) const
{
    if (Scaler < 0 || Scaler >= Work.scalers.size() || Pipe < 0 || Pipe >= PREDATA_PIPES_PER_SCALER)
        return false;
    TPreDataScaler const &X = Work.scalers.at(Scaler);
    if (X.inUse && PipeCount(X) > MaxPipesPerScaler - 1)
        return false;
    int const PerCell = ScalersPerCell();
    int const First = Scaler - Scaler % PerCell;
    int const End = std::min<int>(First + PerCell, Work.scalers.size());
    for (int Other = First; Other < End; ++Other)
    {
        TPreDataScaler const &O = Work.scalers.at(Other);
        if (O.inUse && O.pipeUse[Pipe] != 0)
            return false;
    }
    int const Global = Work.scalers.at(First).pipeIndex[Pipe];
    return Global >= 0 && Global < Work.pipes.size() && !Work.pipes.at(Global).used;
}

void CLASS_ZOVOZ_RIDUVU_2D_ALGO::PreMatrix2DRiduvuEtablishScalerSearchMapping(bool Identity)
{
    int const Scalers = std::min<int>(Work.scalers.size(), PREMATRIX_MAPPING_SIZE);
    if (Identity)
    {
        for (int i = 0; i < Scalers; ++i)
            PreMatrix2DRiduvuScalerMapping[i] = i;
        return;
    }
    int const PerCell = ScalersPerCell();
    int const Cells = (Scalers + PerCell - 1) / PerCell;
    QVector<bool> Occupied(Cells, false);
    for (int x = 0; x < Scalers; ++x)
        if (Work.scalers.at(x).inUse)
            Occupied[x / PerCell] = true;
    int Entry = 0;
    // Empty cells come first, so a paired screen tries cells with no scaler in use before it
    // shares one. With 12 scalers, 4 per cell and cell 0 occupied, the order is 4 to 11, then 0 to
    // 3.
    for (bool Taken : {false, true})
        for (int Cell = 0; Cell < Cells; ++Cell)
            if (Occupied.at(Cell) == Taken)
                for (int x = Cell * PerCell; x < std::min(Scalers, (Cell + 1) * PerCell); ++x)
                    PreMatrix2DRiduvuScalerMapping[Entry++] = x;
}

// Takes pipes in the order of pipeOrder. When too few are left, those already marked stay marked;
// the attempt then fails, and NewRequest restores the pipe list before the second one.
bool CLASS_ZOVOZ_RIDUVU_2D_ALGO::PreMatrix2DReserveMePipe(int Count)
{
    if (Count == 0)
        return true;
    int Taken = 0;
    for (int Pipe : Work.pipeOrder)
    {
        if (Pipe < 0 || Pipe >= Work.pipes.size())
            continue;
        TPreDataPipe &P = Work.pipes[Pipe];
        if (!P.present || P.used)
            continue;
        P.used = true;
        if (++Taken >= Count)
            return true;
    }
    return false;
}

void CLASS_ZOVOZ_RIDUVU_2D_ALGO::PreMatrix2DRiduvuCleanScreen(int Screen)
{
    for (TPreDataScaler &X : Work.scalers)
    {
        if (!X.inUse || X.screen != Screen)
            continue;
        // The screen and unit fields keep their old values, so they mean something only while
        // inUse is set; the searches test it first.
        X.inUse = false;
        for (int j = 0; j < PREDATA_PIPES_PER_SCALER; ++j)
        {
            if (X.pipeUse[j] <= 0)
                continue;
            int const Global = X.pipeIndex[j];
            if (Global >= 0 && Global < Work.pipes.size())
                Work.pipes[Global].used = false;
            X.pipeUse[j] = 0;
        }
    }
}

int CLASS_ZOVOZ_RIDUVU_2D_ALGO::PreMatrix2DGetScalerPipeUsedCount(int Scaler) const
{
    if (Scaler < 0 || Scaler >= Work.scalers.size() || !Work.scalers.at(Scaler).inUse)
        return 0;
    return PipeCount(Work.scalers.at(Scaler));
}

// Looks downward within the cell, starting just below Scaler. Found is overwritten at each step,
// so it is the wanted scaler only when the result is true; on false it holds the lowest one
// visited, or is untouched if there was none.
bool CLASS_ZOVOZ_RIDUVU_2D_ALGO::PreMatrix2DRiduvuFindLastScalerOnPipe(TPreDataScaler *Found, int Scaler,
                                                                       int Pipe) const
{
    if (Scaler < 0 || Scaler >= Work.scalers.size() || Pipe < 0 || Pipe >= PREDATA_PIPES_PER_SCALER)
        return false;
    int const First = Scaler - Scaler % ScalersPerCell();
    for (int Below = Scaler - 1; Below >= First; --Below)
    {
        TPreDataScaler const &B = Work.scalers.at(Below);
        if (Found != nullptr)
            *Found = B;
        if (B.inUse && B.pipeUse[Pipe] != 0)
            return true;
    }
    return false;
}

#include "moc_PRECONFIG_Class2DAlgo.cpp"
