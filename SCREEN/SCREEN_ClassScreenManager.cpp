/*
 * Turns the requested layout of screens, outputs and slices into positions, sizes and status
 * variables. Queued variable signals set bits in three bit arrays and arm a shared timer; its
 * timeout runs UpdateEvent, which computes the marked screens first, then the marked configuration
 * and slices of each output. The screen and output computations both go on into the slice
 * computation, so slice placement follows changes made above it. ScreenAuxSelectCache, refreshed
 * by OutputSelectChanged, tells the handlers and the slice computation which screen an output is
 * on. Positions are compared before they are written, and a difference raises the output's update
 * request after the writes. Default slice positions and the preset's unmodified flag are written
 * directly by their handlers, outside the timed pass.
 */
#include "SCREEN_ClassScreenManager.h"

#include "SCREEN_Helpers.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"

#include <vector>

#define SCREEN_LOCATION TRACE_LOCATION("SCREEN/SCREEN_ClassScreenManager")

namespace
{
// Source passed with every read and write made in this module, through the Get and Set overloads
// below or directly.
QStringList const &Source = VAR_EVT_SRC_INTERNAL;

typedef CLASS_VARS_SIGNED<int> T_SIGNED;
typedef CLASS_VARS_UNSIGNED<unsigned int> T_UNSIGNED;

// ENUM_SCREEN_CANVAS_MODE
constexpr int CanvasGrid = 0;
constexpr int CanvasFree = 1;
// ENUM_OUTPUT_AOI_GROUP_MODE
constexpr int SliceCustom = 1;
// ENUM_SCREEN_SIZE_MODE
constexpr int SizeCustom = 1;
// Full scale of a relative position: 0 is the near edge, 100000 the far edge.
constexpr unsigned int Relative = 100000;

// The Get and Set overloads let the signed and unsigned variables share one notation; the pointer
// type selects the accessor, and Index lists the dimensions in the order the variable declares
// them.
int Get(T_SIGNED *Var, std::vector<int> const &Index)
{
    return Var->GetVarSigned(Source, Index);
}

unsigned int Get(T_UNSIGNED *Var, std::vector<int> const &Index)
{
    return Var->GetVarUnsigned(Source, Index);
}

void Set(T_SIGNED *Var, int Value, std::vector<int> const &Index)
{
    Var->SetVarSigned(Source, Value, Index);
}

void Set(T_UNSIGNED *Var, unsigned int Value, std::vector<int> const &Index)
{
    Var->SetVarUnsigned(Source, Value, Index);
}

// Relative position of a slice of Size at Offset in a canvas of Max: the
// quotient plus 1 (so that it converts back to Offset), 100000 at the far
// edge.
unsigned int RelativePosition(int Offset, int Size, int Max)
{
    // The caller must ensure Max > Size, or this divides by zero or by a wrapped value, and Offset
    // must not be negative. The 64-bit product avoids overflow for large offsets. With Max - Size
    // = 1920 and Offset 1 the quotient is 52, which would convert back to 0 (52 * 1920 / 100000
    // truncated); 53 converts back to 1.
    quint64 const Quotient = quint64(Offset) * Relative / quint64(Max - Size);
    return Quotient == Relative ? Relative : static_cast<unsigned int>(Quotient + 1);
}

// Evenly spread relative position of line Line among Count lines.
unsigned int DefaultPosition(int Line, int Count)
{
    int const Steps = Count > 1 ? Count - 1 : 1;
    int const Quotient = Line * int(Relative) / Steps;
    return Quotient == int(Relative) ? Relative : static_cast<unsigned int>(Quotient + 1);
}

// One column or row of a grid: the members placed in it and its size.
struct T_LINE
{
    // One bit per output in a screen grid, one bit per slice in an output's grid.
    QBitArray Members;
    // Largest member size in pixels along the axis; 0 means that no member supplied one, and the
    // axis passes then use a fallback size.
    int Size = 0;
};

// The variables of one direction of an output's slice grid.
struct T_SLICE_AXIS
{
    // Relative position of each slice, the one value here whose change makes the pass report true;
    // the status and cell variables are written without being compared.
    T_UNSIGNED *CustomPos;
    // Fallback size for a line whose members give none.
    T_SIGNED *SliceMaxSize;
    T_SIGNED *Spacing;
    T_SIGNED *StatusSpacing;
    T_SIGNED *AoiSize;
    T_SIGNED *CellPos;
    T_SIGNED *CellSize;
    // Selects the index order of the cell variables, which are addressed by output, row, column: a
    // line is the last index when it is a column and the middle one when it is a row.
    bool Columns;
};

// Places the columns (rows) of an output's slice grid: the first at 0, each
// further one after the previous and its spacing, never left of 0; slices
// past the first get the relative position of their column (row).
bool SliceAxisPass(int Output, T_SLICE_AXIS const &Axis, std::vector<T_LINE> &Lines, int LineCount, int Others,
                   int Count, int Max)
{
    // Lines must hold at least LineCount entries, and at least one. Others is the number of lines
    // in the crossing direction, since each cell of a line carries its own copy of position and
    // size. Sizes of 0 in Lines are replaced in place.
    bool Changed = false;
    auto Cell = [&](int Line, int Other) {
        return Axis.Columns ? std::vector<int>{Output, Other, Line} : std::vector<int>{Output, Line, Other};
    };
    for (int s = 0; s < Count; ++s)
        if (Lines.front().Members.testBit(s) && Get(Axis.CustomPos, {Output, s}) != 0)
        {
            Set(Axis.CustomPos, 0, {Output, s});
            Changed = true;
        }
    if (Lines.front().Size == 0)
        Lines.front().Size = Get(Axis.SliceMaxSize, {Output});
    for (int Other = 0; Other < Others; ++Other)
    {
        Set(Axis.CellPos, 0, Cell(0, Other));
        Set(Axis.CellSize, Lines.front().Size, Cell(0, Other));
    }
    int Pos = Lines.front().Size;
    int k = ENUM_GRID_SLICE_SPACING_Desc->GetMin();
    for (int Line = 1; Line < LineCount; ++Line, ++k)
    {
        int const Gap = Get(Axis.Spacing, {Output, k});
        Set(Axis.StatusSpacing, Gap, {Output, k});
        // A negative spacing overlaps the lines: after a first column of 1920, a gap of -100 puts
        // the second at 1820. A gap of -2000 would give -80 and is held at 0, which also keeps the
        // offset valid for RelativePosition.
        Pos = Pos + Gap < 0 ? 0 : Pos + Gap;
        for (int s = 0; s < Count; ++s)
        {
            if (!Lines.at(Line).Members.testBit(s))
                continue;
            // The slice's own size counts, not that of the line, so slices in one column can need
            // different values for the same pixel. With Max 3840 and Pos 1920, a slice of 1920
            // gets 100000 and one of 960 gets 66667.
            int const Size = Get(Axis.AoiSize, {Output, s});
            // A slice that fills the whole canvas has no room to move and would make the divisor
            // zero or negative; its position is left as it is.
            if (Max - Size <= 0)
                continue;
            unsigned int const Position = RelativePosition(Pos, Size, Max);
            if (Get(Axis.CustomPos, {Output, s}) != Position)
            {
                Set(Axis.CustomPos, Position, {Output, s});
                Changed = true;
            }
        }
        // An empty line still takes up space, so the lines after it are pushed on by the fallback
        // size.
        if (Lines.at(Line).Size == 0)
            Lines.at(Line).Size = Get(Axis.SliceMaxSize, {Output});
        for (int Other = 0; Other < Others; ++Other)
        {
            Set(Axis.CellPos, Pos, Cell(Line, Other));
            Set(Axis.CellSize, Lines.at(Line).Size, Cell(Line, Other));
        }
        Pos += Lines.at(Line).Size;
    }
    return Changed;
}

// The variables of one direction of a screen grid.
struct T_GRID_AXIS
{
    // Holds one more entry than there are lines in use: one before each line and one after the
    // last.
    T_SIGNED *Spacing;
    T_SIGNED *StatusSpacing;
    // Position of an output on its screen in pixels, indexed by output alone because an output
    // belongs to one screen at a time.
    T_SIGNED *AoiPos;
    T_SIGNED *CellPos;
    T_SIGNED *CellSize;
    // Size given to a line without a sized member, one value per screen.
    T_SIGNED *EmptySize;
    bool Columns;
};

// Places the columns (rows) 0 to Last of a screen grid, spacing k before
// line k, and returns the extent with a trailing spacing that is not negative.
int GridAxisPass(int Screen, T_GRID_AXIS const &Axis, std::vector<T_LINE> const &Lines, int Last, int OtherLast,
                 QBitArray &Changed)
{
    // Cells are addressed by screen, row, column, so a column goes last and a row in the middle.
    auto Cell = [&](int Line, int Other) {
        return Axis.Columns ? std::vector<int>{Screen, Other, Line} : std::vector<int>{Screen, Line, Other};
    };
    int Position = 0;
    int k = ENUM_GRID_SPACING_Desc->GetMin();
    // Last is an index and is included, so Last = 1 places two lines. For sizes 1920 and 1920 with
    // spacings 0, -100 and 50, the lines start at 0 and 1820, Position ends at 3740 and the
    // returned extent is 3790.
    for (int Line = ENUM_GRID_DIMENSION_LENGTH_Desc->GetMin(); Line <= Last; ++Line, ++k)
    {
        int const Gap = Get(Axis.Spacing, {Screen, k});
        Set(Axis.StatusSpacing, Gap, {Screen, k});
        int const Start = Position + Gap >= 0 ? Position + Gap : 0;
        QBitArray const &Members = Lines.at(Line).Members;
        for (int o = 0; o < Members.size(); ++o)
            if (Members.testBit(o) && Get(Axis.AoiPos, {o}) != Start)
            {
                Set(Axis.AoiPos, Start, {o});
                Changed.setBit(o);
            }
        for (int Other = 0; Other <= OtherLast; ++Other)
            Set(Axis.CellPos, Start, Cell(Line, Other));
        int const Size = Lines.at(Line).Size != 0 ? Lines.at(Line).Size : Get(Axis.EmptySize, {Screen});
        for (int Other = 0; Other <= OtherLast; ++Other)
            Set(Axis.CellSize, Size, Cell(Line, Other));
        Position = Start + Size;
    }
    // The spacing after the last line is published even when negative; it just does not shrink the
    // extent.
    Set(Axis.StatusSpacing, Get(Axis.Spacing, {Screen, Last + 1}), {Screen, Last + 1});
    int const Trailing = Get(Axis.StatusSpacing, {Screen, Last + 1});
    return Trailing >= 0 ? Position + Trailing : Position;
}
}

// Fills the cache, connects the handlers and marks the initial work before the debounce timer
// starts.
CLASS_SCREEN_MANAGER::CLASS_SCREEN_MANAGER(QObject *Parent) : QObject(Parent), UpdateTimer(this)
{
    for (int o = ENUM_OUTPUT_Desc->GetMin(); o <= ENUM_OUTPUT_Desc->GetMax(); ++o)
        ScreenAuxSelectCache.append(xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc->GetVarSignedDefaultValue({o}));

    typedef CLASS_SCREEN_MANAGER C;
    // Handler is a template parameter because some handlers take CLASS_VARS const * and so have a
    // different member pointer type. The queued connection makes them run from the event loop,
    // after the code that wrote the variable has moved on.
    auto Connect = [this](CLASS_VARS *Var, auto Handler) {
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, Handler, Qt::QueuedConnection);
    };
    Connect(xSCREEN_GRID_UPDATE_Desc, &C::GridUpdate);
    Connect(xSCREEN_FREE_UPDATE_Desc, &C::CanvasUpdate);
    Connect(xSCREEN_CANVAS_MODE_Desc, &C::ScreenModeChanged);
    Connect(xOUT_AOI_STATUS_PITCHED_SIZE_H_Desc, &C::OutputParametersChanged);
    Connect(xOUT_AOI_STATUS_PITCHED_SIZE_V_Desc, &C::OutputParametersChanged);
    Connect(xOUT_STATUS_FORMAT_Desc, &C::OutputParametersChanged);
    Connect(xCONFIGOUTPUT_STATUS_DP_BOX_MODE_Desc, &C::OutputGroupModeChanged);
    Connect(xCONFIGOUTPUT_STATUS_GROUP_Desc, &C::OutputGroupModeChanged);
    Connect(xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc, &C::OutputGroupModeChanged);
    Connect(xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc, &C::OutputSelectChanged);
    Connect(xOUT_SCREEN_CFG_UPDATE_Desc, &C::SLOT_UpdateCfgRequest);
    Connect(xOUT_SLICE_FREE_UPDATE_Desc, &C::SliceUpdate);
    Connect(xOUT_SLICE_GRID_UPDATE_Desc, &C::SliceUpdate);
    Connect(xOUT_SLICE_AOI_STATUS_SIZE_H_Desc, &C::SliceParametersChanged);
    Connect(xOUT_SLICE_AOI_STATUS_SIZE_V_Desc, &C::SliceParametersChanged);
    connect(
        xCONFIGCONFIG_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
        [this](CLASS_VARS *, QStringList const &, int, QVariant const &Value) {
            // The first false value ends the start-up phase for good, as nothing sets the flag
            // again. Until then OutputGroupModeChanged leaves the slice positions alone instead of
            // replacing them with defaults.
            if (!Value.toBool())
                StartupConfigPending = false;
        },
        Qt::QueuedConnection);

    // All screens and output configurations start marked so that the first pass computes
    // everything. The slice marks can start clear, since both of those computations also compute
    // slices.
    ScreenAuxToUpdate = QBitArray(DIM_SCREENAUX_Desc->GetNumberOfValues(), true);
    OutputScreenCfgToUpdate = QBitArray(DIM_OUTPUT_Desc->GetNumberOfValues(), true);
    OutputSliceToUpdate = QBitArray(DIM_OUTPUT_Desc->GetNumberOfValues(), false);

    connect(&UpdateTimer, &QTimer::timeout, this, &C::UpdateEvent, Qt::QueuedConnection);
    ScreenHlp_DebounceStart(UpdateTimer);

    Connect(xSCREEN_PRESET_SET_UNMODIFIED_Desc, &C::SLOT_PresetUnmodified);
}

void CLASS_SCREEN_MANAGER::Mark(QBitArray &Bits, int Bit)
{
    // A bit out of range is dropped, but the timer is armed all the same; the pass then simply
    // finds no extra work.
    if (Bit >= 0 && Bit < Bits.size())
        Bits.setBit(Bit);
    ScreenHlp_DebounceArm(UpdateTimer);
}

void CLASS_SCREEN_MANAGER::GridUpdate(CLASS_VARS *, QStringList const &, int Screen, QVariant const &Value)
{
    // The variable acts as a request: only true marks the screen, and its return to false is
    // ignored.
    if (Value.toBool())
        Mark(ScreenAuxToUpdate, Screen);
}

void CLASS_SCREEN_MANAGER::CanvasUpdate(CLASS_VARS *, QStringList const &, int Screen, QVariant const &Value)
{
    if (Value.toBool())
        Mark(ScreenAuxToUpdate, Screen);
}

void CLASS_SCREEN_MANAGER::ScreenModeChanged(CLASS_VARS *, QStringList const &, int Screen, QVariant const &)
{
    Mark(ScreenAuxToUpdate, Screen);
}

void CLASS_SCREEN_MANAGER::OutputParametersChanged(CLASS_VARS *, QStringList const &, int Output, QVariant const &)
{
    // The cache holds 0 for no screen and the screen number plus 1 otherwise, so a selection of 5
    // marks screen 4. An output outside the list reads as 0 and marks nothing.
    int const Selection = ScreenAuxSelectCache.value(Output);
    if (Selection != 0)
        Mark(ScreenAuxToUpdate, Selection - 1);
}

void CLASS_SCREEN_MANAGER::OutputGroupModeChanged(CLASS_VARS const *, QStringList const &, int Output, QVariant const &)
{
    // A new output mode changes the number of slices and their arrangement, so the positions go
    // back to an even grid. They are written now, while the slice computation waits for the pass
    // and then reads the new values.
    if (!StartupConfigPending)
        SetDefaultGridPos(Output);
    if (ScreenAuxSelectCache.value(Output) != 0)
        Mark(OutputSliceToUpdate, Output);
}

// Marks the screen the output leaves and the one it joins.
void CLASS_SCREEN_MANAGER::OutputSelectChanged(CLASS_VARS *, QStringList const &, int Output, QVariant const &Value)
{
    if (Output < 0 || Output >= ScreenAuxSelectCache.size())
        return;
    // The old selection has to be read before the cache is overwritten, as the signal carries only
    // the new one. Going from 3 to 5 marks screens 2 and 4, so the old screen closes the gap and
    // the new one makes room.
    int const Old = ScreenAuxSelectCache.at(Output);
    if (Old != 0 && Old - 1 < ScreenAuxToUpdate.size())
        ScreenAuxToUpdate.setBit(Old - 1);
    ScreenAuxSelectCache[Output] = static_cast<int>(Value.toUInt());
    int const New = ScreenAuxSelectCache.at(Output);
    if (New > 0 && New - 1 < ScreenAuxToUpdate.size())
        ScreenAuxToUpdate.setBit(New - 1);
    ScreenHlp_DebounceArm(UpdateTimer);
}

void CLASS_SCREEN_MANAGER::SLOT_UpdateCfgRequest(CLASS_VARS *, QStringList const &, int Output, QVariant const &Value)
{
    if (Value.toBool())
        Mark(OutputScreenCfgToUpdate, Output);
}

void CLASS_SCREEN_MANAGER::SliceUpdate(CLASS_VARS *, QStringList const &, int Output, QVariant const &Value)
{
    if (Value.toBool())
        Mark(OutputSliceToUpdate, Output);
}

void CLASS_SCREEN_MANAGER::SliceParametersChanged(CLASS_VARS const *Var, QStringList const &, int LinearIndex,
                                                  QVariant const &)
{
    // The linear index covers output and slice together; the first element of the split index is
    // the output, and all its slices are recomputed because a size change moves its neighbours.
    std::vector<int> Index;
    Var->GetIndexInList(LinearIndex, Index);
    if (!Index.empty())
        Mark(OutputSliceToUpdate, Index.front());
}

// The screen side of a preset's unmodified request. Written as the module's
// own internal source: the status variable accepts no other.
void CLASS_SCREEN_MANAGER::SLOT_PresetUnmodified(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                 QVariant const &Value)
{
    // The linear index is passed on unchanged, so the request and status variables must have the
    // same index layout.
    xSCREEN_PRESET_STATUS_UNMODIFIED_Desc->LinearSetBool(Source, Value.toBool(), LinearIndex, QString());
}

void CLASS_SCREEN_MANAGER::UpdateEvent()
{
    // Before the synchronisation is done the pass leaves without touching the marks, so the
    // pending work is kept for a later timeout.
    if (!ScreenHlp_DebounceSyncDone(UpdateTimer))
        return;
    auto Due = [](QBitArray &Bits, int Bit) {
        if (!Bits.testBit(Bit))
            return false;
        // The bit is cleared before the computation runs, so a mark set in the meantime survives
        // for the next pass.
        Bits.clearBit(Bit);
        return true;
    };
    // Screens go first. The order within an output matters less, because its configuration step
    // computes the slices too and a slice mark then repeats that work.
    for (int s = DIM_SCREENAUX_Desc->GetMinValue(); s <= DIM_SCREENAUX_Desc->GetMaxValue(); ++s)
        if (Due(ScreenAuxToUpdate, s))
        {
            if (ComputeObserver)
                ComputeObserver(COMPUTE_SCREEN_AUX, s);
            ComputeScreenAux(s);
        }
    for (int o = DIM_OUTPUT_Desc->GetMinValue(); o <= DIM_OUTPUT_Desc->GetMaxValue(); ++o)
    {
        if (Due(OutputScreenCfgToUpdate, o))
        {
            if (ComputeObserver)
                ComputeObserver(COMPUTE_OUTPUT_SCREEN_CFG, o);
            ComputeOutputScreenConfig(o);
        }
        if (Due(OutputSliceToUpdate, o))
        {
            if (ComputeObserver)
                ComputeObserver(COMPUTE_OUTPUT_SLICE, o);
            ComputeOutputSliceConfig(o);
        }
    }
}

// Handles the free and grid canvases; with another mode the sizes and output positions stay as
// they are, and only the slices are computed. Changed collects the outputs whose pixel position
// was rewritten on either axis.
void CLASS_SCREEN_MANAGER::ComputeScreenAux(int Screen)
{
    int const Canvas = xSCREEN_CANVAS_MODE_Desc->LinearGetVarSigned(Source, Screen, QString());
    int const Outputs = ENUM_OUTPUT_Desc->GetCount();
    QBitArray Changed(Outputs);
    QBitArray OnScreen(Outputs);
    // Membership is read from the variable itself, whereas the slice computation below relies on
    // the cache.
    for (int o = 0; o < Outputs; ++o)
        OnScreen.setBit(
            o, TranslateEnumScreenAuxSelectToEnumScreenAux(Get(xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc, {o})) == Screen);

    if (Canvas == CanvasFree)
    {
        // A free canvas takes its size and mode straight from the request; the grid branch derives
        // the size from the lines instead.
        Set(xSCREEN_SIZE_CUSTOM_H_Desc, Get(xSCREEN_FREE_SIZE_CUSTOM_H_Desc, {Screen}), {Screen});
        Set(xSCREEN_SIZE_CUSTOM_V_Desc, Get(xSCREEN_FREE_SIZE_CUSTOM_V_Desc, {Screen}), {Screen});
        Set(xSCREEN_SIZE_MODE_Desc, Get(xSCREEN_FREE_SIZE_MODE_Desc, {Screen}), {Screen});
        for (int o = 0; o < Outputs; ++o)
        {
            if (!OnScreen.testBit(o))
                continue;
            int const H = Get(xSCREEN_FREE_OUT_POS_H_Desc, {Screen, o});
            if (H != Get(xOUT_AOI_SCREEN_POS_H_Desc, {o}))
            {
                Set(xOUT_AOI_SCREEN_POS_H_Desc, H, {o});
                Changed.setBit(o);
            }
            int const V = Get(xSCREEN_FREE_OUT_POS_V_Desc, {Screen, o});
            if (V != Get(xOUT_AOI_SCREEN_POS_V_Desc, {o}))
            {
                Set(xOUT_AOI_SCREEN_POS_V_Desc, V, {o});
                Changed.setBit(o);
            }
        }
    }
    else if (Canvas == CanvasGrid)
    {
        // The grid size variables hold the last index rather than a count: a value of 2 means
        // columns 0, 1 and 2.
        int const LastColumn = Get(xSCREEN_GRID_SIZE_H_Desc, {Screen});
        int const LastRow = Get(xSCREEN_GRID_SIZE_V_Desc, {Screen});
        Set(xSCREEN_GRID_STATUS_SIZE_H_Desc, LastColumn, {Screen});
        Set(xSCREEN_GRID_STATUS_SIZE_V_Desc, LastRow, {Screen});
        int const LineCount = ENUM_GRID_DIMENSION_LENGTH_Desc->GetCount();
        std::vector<T_LINE> Columns(LineCount, T_LINE{QBitArray(Outputs), 0});
        std::vector<T_LINE> Rows(LineCount, T_LINE{QBitArray(Outputs), 0});
        for (int o = 0; o < Outputs; ++o)
        {
            if (!OnScreen.testBit(o))
                continue;
            int const Column = Get(xSCREEN_GRID_OUT_POS_H_Desc, {Screen, o});
            int const Row = Get(xSCREEN_GRID_OUT_POS_V_Desc, {Screen, o});
            // An output placed outside the current grid takes no part: it keeps its position, adds
            // no size to a line and gets no status position.
            if (Column > LastColumn || Row > LastRow || Column < 0 || Row < 0)
                continue;
            Columns.at(Column).Members.setBit(o);
            Rows.at(Row).Members.setBit(o);
            Set(xSCREEN_GRID_STATUS_OUT_POS_H_Desc, Column, {Screen, o});
            Set(xSCREEN_GRID_STATUS_OUT_POS_V_Desc, Row, {Screen, o});
            // The widest output sets the column width and the tallest the row height: outputs of
            // 1920 and 1280 in one column make it 1920 wide.
            Columns.at(Column).Size = qMax(Columns.at(Column).Size, Get(xOUT_AOI_STATUS_PITCHED_SIZE_H_Desc, {o}));
            Rows.at(Row).Size = qMax(Rows.at(Row).Size, Get(xOUT_AOI_STATUS_PITCHED_SIZE_V_Desc, {o}));
        }
        T_GRID_AXIS const Horizontal{xSCREEN_GRID_SPACING_H_Desc,
                                     xSCREEN_GRID_STATUS_SPACING_H_Desc,
                                     xOUT_AOI_SCREEN_POS_H_Desc,
                                     xSCREEN_GRID_STATUS_CELL_POS_H_Desc,
                                     xSCREEN_GRID_STATUS_CELL_SIZE_H_Desc,
                                     xSCREEN_GRID_CELL_SIZE_H_Desc,
                                     true};
        T_GRID_AXIS const Vertical{xSCREEN_GRID_SPACING_V_Desc,
                                   xSCREEN_GRID_STATUS_SPACING_V_Desc,
                                   xOUT_AOI_SCREEN_POS_V_Desc,
                                   xSCREEN_GRID_STATUS_CELL_POS_V_Desc,
                                   xSCREEN_GRID_STATUS_CELL_SIZE_V_Desc,
                                   xSCREEN_GRID_CELL_SIZE_V_Desc,
                                   false};
        // Each pass walks its own lines and takes the last index of the other direction to fill
        // the crossing cells, hence the swapped arguments.
        int const Width = GridAxisPass(Screen, Horizontal, Columns, LastColumn, LastRow, Changed);
        int const Height = GridAxisPass(Screen, Vertical, Rows, LastRow, LastColumn, Changed);
        Set(xSCREEN_SIZE_CUSTOM_H_Desc, Width, {Screen});
        Set(xSCREEN_SIZE_CUSTOM_V_Desc, Height, {Screen});
        // The width and height just computed are stored as custom sizes, so the mode must be
        // custom for them to match it.
        Set(xSCREEN_SIZE_MODE_Desc, SizeCustom, {Screen});
    }

    // The slices of every output, then the update request of the moved ones.
    for (int o = 0; o < Outputs; ++o)
    {
        // Outputs on other screens are included because one that has just left this screen is no
        // longer in OnScreen, and its slice mode still has to go back to 0.
        ComputeOutputSliceConfig(o);
        if (Changed.testBit(o))
            xOUT_AOI_SCREEN_UPDATE_Desc->SetBool(Source, true, {o});
    }
}

void CLASS_SCREEN_MANAGER::ComputeOutputSliceConfig(int Output)
{
    int const Selection = ScreenAuxSelectCache.value(Output);
    if (Selection == 0)
    {
        // An output without a screen gets slice mode 0. Returning when it already has it keeps
        // repeated passes from raising an update request each time.
        if (Get(xOUT_SLICE_MODE_Desc, {Output}) == 0)
            return;
        Set(xOUT_SLICE_MODE_Desc, 0, {Output});
        xOUT_SLICE_UPDATE_Desc->SetBool(Source, true, {Output});
        return;
    }
    int const Canvas = Get(xSCREEN_CANVAS_MODE_Desc, {TranslateEnumScreenAuxSelectToEnumScreenAux(Selection)});
    int Count = 1;
    int Columns = 1;
    int Rows = 1;
    // An unhandled output mode is only logged; the computation goes on with the values held in
    // Count, Columns and Rows.
    if (!ScreenHlp_OutputLayout(Output, xOUT_AOI_STATUS_DP_BOX_MODE_Desc, xOUT_AOI_STATUS_GROUP_Desc, Count, Columns,
                                Rows))
        QvTracesLevelError(SCREEN_LOCATION + "OutputMode not handle", 0);

    bool Changed = false;
    if (Canvas == CanvasFree)
    {
        int const FreeMode = Get(xOUT_SLICE_FREE_MODE_Desc, {Output});
        for (int s = 0; s < Count; ++s)
        {
            bool Ok = false;
            // The index itself is not used; the call checks that this output and slice pair exists
            // before the variables are read with it.
            IDX_OUTPUT_SLICE_Desc->GetLinearIndex({Output, s}, &Ok);
            if (!Ok)
            {
                QvTracesLevelError(SCREEN_LOCATION + "Can't retrieve linear index for output: " +
                                       QString::number(Output) + " and slice : " + QString::number(s),
                                   0);
                return;
            }
            if (Get(xOUT_SLICE_MODE_Desc, {Output}) != FreeMode)
            {
                Set(xOUT_SLICE_MODE_Desc, FreeMode, {Output});
                Changed = true;
            }
            // Each pair is the active variable first, then the requested one; the pitch table in
            // ComputeOutputScreenConfig has the opposite order.
            T_UNSIGNED *const Positions[2][2] = {{xOUT_SLICE_CUSTOM_POS_H_Desc, xOUT_SLICE_FREE_CUSTOM_POS_H_Desc},
                                                 {xOUT_SLICE_CUSTOM_POS_V_Desc, xOUT_SLICE_FREE_CUSTOM_POS_V_Desc}};
            for (auto const &Pair : Positions)
            {
                unsigned int const Wanted = Get(Pair[1], {Output, s});
                if (Get(Pair[0], {Output, s}) != Wanted)
                {
                    Set(Pair[0], Wanted, {Output, s});
                    Changed = true;
                }
            }
        }
    }
    else if (Canvas == CanvasGrid)
    {
        // Published as last indexes, like the screen grid sizes: two columns give 1.
        Set(xOUT_SLICE_GRID_STATUS_SIZE_H_Desc, Columns - 1, {Output});
        Set(xOUT_SLICE_GRID_STATUS_SIZE_V_Desc, Rows - 1, {Output});
        int const LineCount = ENUM_GRID_SLICE_DIMENSION_LENGTH_Desc->GetCount();
        int const Slices = ENUM_OUTPUT_SLICE_Desc->GetCount();
        std::vector<T_LINE> ColumnLines(LineCount, T_LINE{QBitArray(Slices), 0});
        std::vector<T_LINE> RowLines(LineCount, T_LINE{QBitArray(Slices), 0});
        for (int s = ENUM_OUTPUT_SLICE_Desc->GetMin(); s < Count; ++s)
        {
            bool Ok = false;
            IDX_OUTPUT_SLICE_Desc->GetLinearIndex({Output, s}, &Ok);
            if (!Ok)
            {
                QvTracesLevelError(
                    SCREEN_LOCATION + "Can't retrieve linear index for output: " + QString::number(Output), 0);
                return;
            }
            int const Column = Get(xOUT_SLICE_GRID_OUT_POS_H_Desc, {Output, s});
            int const Row = Get(xOUT_SLICE_GRID_OUT_POS_V_Desc, {Output, s});
            // Positions are checked against the current layout, and also against the line and
            // slice counts because they index the vectors and bit arrays below. A skipped slice
            // keeps its custom position.
            if (Column >= Columns || Row >= Rows || Column < 0 || Row < 0 || Column >= LineCount || Row >= LineCount ||
                s >= Slices)
                continue;
            ColumnLines.at(Column).Members.setBit(s);
            RowLines.at(Row).Members.setBit(s);
            Set(xOUT_SLICE_GRID_STATUS_OUT_POS_H_Desc, Column, {Output, s});
            Set(xOUT_SLICE_GRID_STATUS_OUT_POS_V_Desc, Row, {Output, s});
            ColumnLines.at(Column).Size =
                qMax(ColumnLines.at(Column).Size, Get(xOUT_SLICE_AOI_STATUS_SIZE_H_Desc, {Output, s}));
            RowLines.at(Row).Size = qMax(RowLines.at(Row).Size, Get(xOUT_SLICE_AOI_STATUS_SIZE_V_Desc, {Output, s}));
            // Grid positions are applied through the custom position variables, so the mode turns
            // custom as soon as one slice is placed.
            if (Get(xOUT_SLICE_MODE_Desc, {Output}) != SliceCustom)
            {
                Set(xOUT_SLICE_MODE_Desc, SliceCustom, {Output});
                Changed = true;
            }
        }
        int const MaxW = Get(xOUT_AOI_STATUS_MAX_SIZE_H_Desc, {Output});
        int const MaxH = Get(xOUT_AOI_STATUS_MAX_SIZE_V_Desc, {Output});
        T_SLICE_AXIS const Horizontal{xOUT_SLICE_CUSTOM_POS_H_Desc,
                                      xOUT_AOI_STATUS_SLICE_MAX_SIZE_H_Desc,
                                      xOUT_SLICE_GRID_SPACING_H_Desc,
                                      xOUT_SLICE_GRID_STATUS_SPACING_H_Desc,
                                      xOUT_SLICE_AOI_STATUS_SIZE_H_Desc,
                                      xOUT_SLICE_GRID_STATUS_CELL_POS_H_Desc,
                                      xOUT_SLICE_GRID_STATUS_CELL_SIZE_H_Desc,
                                      true};
        T_SLICE_AXIS const Vertical{xOUT_SLICE_CUSTOM_POS_V_Desc,
                                    xOUT_AOI_STATUS_SLICE_MAX_SIZE_V_Desc,
                                    xOUT_SLICE_GRID_SPACING_V_Desc,
                                    xOUT_SLICE_GRID_STATUS_SPACING_V_Desc,
                                    xOUT_SLICE_AOI_STATUS_SIZE_V_Desc,
                                    xOUT_SLICE_GRID_STATUS_CELL_POS_V_Desc,
                                    xOUT_SLICE_GRID_STATUS_CELL_SIZE_V_Desc,
                                    false};
        // Both passes must run whatever the first returns, since each also writes the status of
        // its axis; a short-circuiting || would skip the vertical one after a horizontal change.
        Changed |= SliceAxisPass(Output, Horizontal, ColumnLines, Columns, Rows, Count, MaxW);
        Changed |= SliceAxisPass(Output, Vertical, RowLines, Rows, Columns, Count, MaxH);
    }

    Set(xOUT_SCREEN_CFG_CANVAS_MODE_Desc, Canvas, {Output});
    // Raised once, after all positions and the canvas mode are written; status values alone do not
    // trigger it.
    if (Changed)
        xOUT_SLICE_UPDATE_Desc->SetBool(Source, true, {Output});
}

void CLASS_SCREEN_MANAGER::ComputeOutputScreenConfig(int Output)
{
    bool Ok = false;
    IDX_OUTPUT_Desc->GetLinearIndex({Output}, &Ok);
    if (!Ok)
    {
        QvTracesLevelError(SCREEN_LOCATION + "Can't retrieve linear index for output: " + QString::number(Output), 0);
        return;
    }
    bool Changed = false;
    // Each pair is the requested ratio first, then the active one that is compared and
    // overwritten.
    T_SIGNED *const Pitches[2][2] = {{xOUT_SCREEN_CFG_PITCH_RATIO_H_Desc, xOUT_AOI_SCREEN_PITCH_RATIO_H_Desc},
                                     {xOUT_SCREEN_CFG_PITCH_RATIO_V_Desc, xOUT_AOI_SCREEN_PITCH_RATIO_V_Desc}};
    for (auto const &Pair : Pitches)
    {
        int const Wanted = Get(Pair[0], {Output});
        if (Wanted != Get(Pair[1], {Output}))
        {
            Set(Pair[1], Wanted, {Output});
            Changed = true;
        }
    }
    int const Rotation = Get(xOUT_SCREEN_CFG_ROTATION_Desc, {Output});
    if (Rotation != Get(xOUT_AOI_SCREEN_ROTATION_Desc, {Output}))
    {
        Set(xOUT_AOI_SCREEN_ROTATION_Desc, Rotation, {Output});
        Changed = true;
    }
    // Runs even when pitch and rotation are unchanged, and before the request, so the slices are
    // up to date when the screen update is raised.
    ComputeOutputSliceConfig(Output);
    if (Changed)
        xOUT_AOI_SCREEN_UPDATE_Desc->SetBool(Source, true, {Output});
}

// Resets the grid and free positions together, whichever canvas the screen uses, so a later change
// of canvas mode also starts from an even layout.
void CLASS_SCREEN_MANAGER::SetDefaultGridPos(int LinearIndex)
{
    int Count = 1;
    int Columns = 1;
    int Rows = 1;
    if (!ScreenHlp_OutputLayout(LinearIndex, xCONFIGOUTPUT_STATUS_DP_BOX_MODE_Desc, xCONFIGOUTPUT_STATUS_GROUP_Desc,
                                Count, Columns, Rows))
        QvTracesLevelError(SCREEN_LOCATION + "OutputMode not handle", 0);
    std::vector<int> Index;
    IDX_OUTPUT_Desc->GetIndexInList(LinearIndex, Index);
    if (Index.empty())
        return;
    int const Output = Index.front();
    for (int Row = 0; Row < Rows; ++Row)
        for (int Column = 0; Column < Columns; ++Column)
        {
            // Slices are numbered row by row: with two columns, row 1 and column 0 give slice 2.
            std::vector<int> const Slice{Output, Row * Columns + Column};
            Set(xOUT_SLICE_GRID_OUT_POS_H_Desc, Column, Slice);
            Set(xOUT_SLICE_GRID_OUT_POS_V_Desc, Row, Slice);
            // In a layout of two columns and two rows, slice 3 gets column 1 and row 1 in the grid
            // and 100000 on both axes in the free layout, while slice 0 gets 1 on both.
            Set(xOUT_SLICE_FREE_CUSTOM_POS_H_Desc, DefaultPosition(Column, Columns), Slice);
            Set(xOUT_SLICE_FREE_CUSTOM_POS_V_Desc, DefaultPosition(Row, Rows), Slice);
        }
    // The horizontal variable's list of spacing indexes serves both directions, so the two
    // variables must share that dimension.
    for (int k : xOUT_SLICE_GRID_SPACING_H_Desc->GetDimInList(DIM_SLICE_GRID_SPACING_Desc))
    {
        Set(xOUT_SLICE_GRID_SPACING_H_Desc, 0, {Output, k});
        Set(xOUT_SLICE_GRID_SPACING_V_Desc, 0, {Output, k});
    }
}
