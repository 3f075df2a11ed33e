/*
 * Computes the blending band, curve and black level of each output edge and writes them to the
 * soft-edge status variables. Queued change handlers only set bits in OutputToUpdate and arm
 * UpdateTimer; UpdateEvent later clears each bit and calls ComputeOutput. The screen's canvas mode
 * then decides the data source: a copy of the output's free settings, or the settings of the grid
 * line under each edge. Screen placement is read from ScreenAuxSelectCache, which
 * OutputSelectChanged keeps current. The variables written by a pass are not among those the
 * handlers listen to, so a pass does not trigger another one.
 */
#include "SCREEN_ClassSoftedgeManager.h"

#include "SCREEN_Helpers.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"

#include <vector>

namespace
{
QStringList const &Source = VAR_EVT_SRC_INTERNAL;

typedef CLASS_VARS_SIGNED<int> T_SIGNED;

// ENUM_SCREEN_CANVAS_MODE
constexpr int CanvasGrid = 0;
// Any canvas mode other than these two leaves the output's status as it is.
constexpr int CanvasFree = 1;
// ENUM_OUTPUT_STATUS
constexpr int StatusGrouped = 3;
// On a grid canvas ComputeOutput skips outputs in either of these states. The edges of a group's
// slices are written while its base output is computed.
constexpr int StatusCloned = 5;
// ENUM_OUTPUT_PLUG_MODE
constexpr int PlugGroup = 0;
// Any other plug mode is logged and then computed as a 1 x 1 group.
constexpr int PlugDpBox = 1;
// ENUM_DP_BOX_MODE
constexpr int DpBox1x4 = 3;
// ENUM_SOFTEDGE_AREA
constexpr int AreaLeft = 0;
constexpr int AreaRight = 1;
constexpr int AreaTop = 2;
constexpr int AreaBottom = 3;
// ENUM_GRID_DIMENSION
constexpr int DimensionRow = 0;
// The dimension is the third index of the line settings and also selects the spacing: top and
// bottom edges lie on row lines, left and right edges on column lines.
constexpr int DimensionColumn = 1;

// The per-area status values after the curve enable, in copy order: curve
// type and gamma, then (after the points) the black level.
struct T_STATUS_ROW
{
    T_SIGNED *Status;
    T_SIGNED *Free;
};

// The settings of one family of grid lines (the screen grid or an output
// group's slice grid) and the spacings that give their band widths.
struct T_LINE_FAMILY
{
    // Its linear index for {owner, line, dimension} is reused for Type, Gamma and the four Black
    // entries, so all of them must keep the same index layout.
    CLASS_VARS_BOOL *Enable;
    T_SIGNED *Type;
    T_SIGNED *Gamma;
    // Its linear index is reused for PointY, so both need the same layout.
    T_SIGNED *PointX;
    T_SIGNED *PointY;
    // Order is offset, red, green, blue. ComputeLineSoftedgeArea pairs the entries by position
    // with the status variables, so a change of order must be made in both places.
    T_SIGNED *Black[4];
    // Spacings are indexed by {owner, line} alone; the dimension only chooses between this one and
    // ColumnSpacing.
    T_SIGNED *RowSpacing;
    T_SIGNED *ColumnSpacing;
};

// Turns an index list into the position used by the Linear... accessors. The result may be used
// only when Ok comes back true.
int Linear(CLASS_VARS const *Var, std::vector<int> const &Index, bool &Ok)
{
    // Ok is shared by successive lookups in the callers, so it is cleared here to keep an earlier
    // success from hiding a failure.
    Ok = false;
    return Var->GetLinearIndex(Index, &Ok);
}

// One edge of Output from line Line of the family owned by Owner (a screen or
// a group's base output): the band is as wide as the covering on that line,
// the curve and black level are the line's settings.
void ComputeLineSoftedgeArea(T_LINE_FAMILY const &Family, int Owner, int Output, int Line, int Area, int Dimension)
{
    bool Ok = false;
    // This position addresses every per-area status variable below, not just the size. Both
    // positions are looked up before the first write, so a failure of either leaves the edge
    // untouched.
    int const Status = Linear(xSOFTEDGE_AREA_SIZE_Desc, {Output, Area}, Ok);
    if (!Ok)
        return;
    int const Setting = Linear(Family.Enable, {Owner, Line, Dimension}, Ok);
    if (!Ok)
        return;
    T_SIGNED *const SpacingVar = Dimension == DimensionRow ? Family.RowSpacing : Family.ColumnSpacing;
    // The spacing is read by index list because it has no dimension index, so the position in
    // Setting does not fit it.
    int const Spacing = SpacingVar->GetVarSigned(Source, {Owner, Line});
    // A negative spacing is an overlap and its amount is the band width: -200 gives 200. With 0 or
    // a gap of 50 there is nothing to blend and the width is 0.
    xSOFTEDGE_AREA_SIZE_Desc->LinearSetVarSigned(Source, Spacing <= 0 ? -Spacing : 0, Status);
    xSOFTEDGE_CURVE_ENABLE_Desc->LinearSetBool(Source, Family.Enable->LinearGetBool(Source, Setting), Status);
    xSOFTEDGE_CURVE_TYPE_Desc->LinearSetVarSigned(Source, Family.Type->LinearGetVarSigned(Source, Setting), Status);
    xSOFTEDGE_CURVE_GAMMA_Desc->LinearSetVarSigned(Source, Family.Gamma->LinearGetVarSigned(Source, Setting), Status);
    // Curve points have one index more than the other settings, so source and status positions are
    // looked up again for each point; X and Y then share them.
    for (int Point = ENUM_SOFTEDGE_POINT_Desc->GetMin(); Point <= ENUM_SOFTEDGE_POINT_Desc->GetMax(); ++Point)
    {
        int const SettingPoint = Linear(Family.PointX, {Owner, Line, Dimension, Point}, Ok);
        if (!Ok)
            return;
        int const StatusPoint = Linear(xSOFTEDGE_CURVE_POINT_X_Desc, {Output, Area, Point}, Ok);
        if (!Ok)
            return;
        xSOFTEDGE_CURVE_POINT_X_Desc->LinearSetVarSigned(
            Source, Family.PointX->LinearGetVarSigned(Source, SettingPoint), StatusPoint);
        xSOFTEDGE_CURVE_POINT_Y_Desc->LinearSetVarSigned(
            Source, Family.PointY->LinearGetVarSigned(Source, SettingPoint), StatusPoint);
    }
    // Same order as T_LINE_FAMILY::Black. The black levels are per edge, so they use the positions
    // found before the point loop.
    T_SIGNED *const Black[4] = {xSOFTEDGE_BLACK_OFFSET_Desc, xSOFTEDGE_BLACK_R_LEVEL_Desc, xSOFTEDGE_BLACK_G_LEVEL_Desc,
                                xSOFTEDGE_BLACK_B_LEVEL_Desc};
    for (int i = 0; i < 4; ++i)
        Black[i]->LinearSetVarSigned(Source, Family.Black[i]->LinearGetVarSigned(Source, Setting), Status);
}

// Settings indexed by screen. Row lines take the vertical spacing and column lines the horizontal
// one; swapping the last two entries would give top and bottom edges the band width of left and
// right ones.
T_LINE_FAMILY GridFamily()
{
    return {xSOFTEDGE_GRID_CURVE_ENABLE_Desc,
            xSOFTEDGE_GRID_CURVE_TYPE_Desc,
            xSOFTEDGE_GRID_CURVE_GAMMA_Desc,
            xSOFTEDGE_GRID_CURVE_POINT_X_Desc,
            xSOFTEDGE_GRID_CURVE_POINT_Y_Desc,
            {xSOFTEDGE_GRID_BLACK_OFFSET_Desc, xSOFTEDGE_GRID_BLACK_R_LEVEL_Desc, xSOFTEDGE_GRID_BLACK_G_LEVEL_Desc,
             xSOFTEDGE_GRID_BLACK_B_LEVEL_Desc},
            xSCREEN_GRID_STATUS_SPACING_V_Desc,
            xSCREEN_GRID_STATUS_SPACING_H_Desc};
}

// The same layout as GridFamily, but the owner index is a group's base output instead of a screen.
// This lets one routine serve both kinds of line.
T_LINE_FAMILY SliceFamily()
{
    return {xSOFTEDGE_SLICE_CURVE_ENABLE_Desc,
            xSOFTEDGE_SLICE_CURVE_TYPE_Desc,
            xSOFTEDGE_SLICE_CURVE_GAMMA_Desc,
            xSOFTEDGE_SLICE_CURVE_POINT_X_Desc,
            xSOFTEDGE_SLICE_CURVE_POINT_Y_Desc,
            {xSOFTEDGE_SLICE_BLACK_OFFSET_Desc, xSOFTEDGE_SLICE_BLACK_R_LEVEL_Desc, xSOFTEDGE_SLICE_BLACK_G_LEVEL_Desc,
             xSOFTEDGE_SLICE_BLACK_B_LEVEL_Desc},
            xOUT_SLICE_GRID_STATUS_SPACING_V_Desc,
            xOUT_SLICE_GRID_STATUS_SPACING_H_Desc};
}

// An edge on a line of the screen's grid.
void ComputeGridSoftedgeArea(int Screen, int Output, int Line, int Area, int Dimension)
{
    ComputeLineSoftedgeArea(GridFamily(), Screen, Output, Line, Area, Dimension);
}

// An edge between two slices of the group whose base output is BaseOutput.
void ComputeSliceSoftedgeArea(int BaseOutput, int Output, int Line, int Area, int Dimension)
{
    ComputeLineSoftedgeArea(SliceFamily(), BaseOutput, Output, Line, Area, Dimension);
}

// The output's free settings, area by area.
void CopyFreeSettings(int Output)
{
    // Head and Tail are separate so that the curve points can be written between them, which keeps
    // the copy order of size, enable, type, gamma, points, black level.
    T_STATUS_ROW const Head[] = {{xSOFTEDGE_CURVE_TYPE_Desc, xSOFTEDGE_FREE_CURVE_TYPE_Desc},
                                 {xSOFTEDGE_CURVE_GAMMA_Desc, xSOFTEDGE_FREE_CURVE_GAMMA_Desc}};
    T_STATUS_ROW const Tail[] = {{xSOFTEDGE_BLACK_OFFSET_Desc, xSOFTEDGE_FREE_BLACK_OFFSET_Desc},
                                 {xSOFTEDGE_BLACK_R_LEVEL_Desc, xSOFTEDGE_FREE_BLACK_R_LEVEL_Desc},
                                 {xSOFTEDGE_BLACK_G_LEVEL_Desc, xSOFTEDGE_FREE_BLACK_G_LEVEL_Desc},
                                 {xSOFTEDGE_BLACK_B_LEVEL_Desc, xSOFTEDGE_FREE_BLACK_B_LEVEL_Desc}};
    // Status and free variable are addressed with the same linear index, which holds only while
    // both have the same index layout.
    auto Copy = [](T_STATUS_ROW const &Row, int Index) {
        Row.Status->LinearSetVarSigned(Source, Row.Free->LinearGetVarSignedValue(Source, Index), Index);
    };
    // The areas are taken from the index description rather than from the Area constants, so this
    // copy does not depend on their values.
    for (int Area : IDX_SOFTEDGE_AREA_Desc->GetDimInList(DIM_SOFTEDGE_AREA_Desc))
    {
        bool Ok = false;
        int const Index = Linear(xSOFTEDGE_AREA_SIZE_Desc, {Output, Area}, Ok);
        // An area without a valid index is passed over and the remaining areas are still copied.
        if (!Ok)
            continue;
        Copy({xSOFTEDGE_AREA_SIZE_Desc, xSOFTEDGE_FREE_AREA_SIZE_Desc}, Index);
        // The enable is a boolean variable, so it cannot go through Copy, which handles signed
        // pairs.
        xSOFTEDGE_CURVE_ENABLE_Desc->LinearSetBool(
            Source, xSOFTEDGE_FREE_CURVE_ENABLE_Desc->LinearGetBoolValue(Source, Index), Index);
        for (T_STATUS_ROW const &Row : Head)
            Copy(Row, Index);
        for (int Point : IDX_SOFTEDGE_AREA_CURVE_POINT_Desc->GetDimInList(DIM_SOFTEDGE_POINT_Desc))
        {
            int const PointIndex = Linear(xSOFTEDGE_CURVE_POINT_X_Desc, {Output, Area, Point}, Ok);
            if (!Ok)
                continue;
            Copy({xSOFTEDGE_CURVE_POINT_X_Desc, xSOFTEDGE_FREE_CURVE_POINT_X_Desc}, PointIndex);
            Copy({xSOFTEDGE_CURVE_POINT_Y_Desc, xSOFTEDGE_FREE_CURVE_POINT_Y_Desc}, PointIndex);
        }
        for (T_STATUS_ROW const &Row : Tail)
            Copy(Row, Index);
    }
}

// Every area of the output back to its defaults.
void ResetStatus(int Output)
{
    // The common base class lets boolean and signed variables be reset in one loop. The curve
    // points are missing from the list because they need a point index and are reset separately
    // below.
    CLASS_VARS *const AreaVars[] = {xSOFTEDGE_AREA_SIZE_Desc,     xSOFTEDGE_CURVE_ENABLE_Desc,
                                    xSOFTEDGE_CURVE_TYPE_Desc,    xSOFTEDGE_CURVE_GAMMA_Desc,
                                    xSOFTEDGE_BLACK_OFFSET_Desc,  xSOFTEDGE_BLACK_R_LEVEL_Desc,
                                    xSOFTEDGE_BLACK_G_LEVEL_Desc, xSOFTEDGE_BLACK_B_LEVEL_Desc};
    bool Ok = false;
    for (int Area : xSOFTEDGE_AREA_SIZE_Desc->GetDimInList(DIM_SOFTEDGE_AREA_Desc))
    {
        int const Index = Linear(xSOFTEDGE_AREA_SIZE_Desc, {Output, Area}, Ok);
        if (!Ok)
            continue;
        for (CLASS_VARS *Var : AreaVars)
            Var->LinearResetIndex(Source, Index);
    }
    // X and Y of a point are reset with one position, looked up on the Y variable.
    for (int Point = ENUM_SOFTEDGE_POINT_Desc->GetMin(); Point <= ENUM_SOFTEDGE_POINT_Desc->GetMax(); ++Point)
        for (int Area : xSOFTEDGE_CURVE_POINT_Y_Desc->GetDimInList(DIM_SOFTEDGE_AREA_Desc))
        {
            int const Index = Linear(xSOFTEDGE_CURVE_POINT_Y_Desc, {Output, Area, Point}, Ok);
            if (!Ok)
                continue;
            xSOFTEDGE_CURVE_POINT_X_Desc->LinearResetIndex(Source, Index);
            xSOFTEDGE_CURVE_POINT_Y_Desc->LinearResetIndex(Source, Index);
        }
}
}

CLASS_SOFTEDGE_MANAGER::CLASS_SOFTEDGE_MANAGER(QObject *Parent) : QObject(Parent), UpdateTimer(this)
{
    // Output numbers are later used directly as positions in this list, so entries have to be
    // appended in enum order without gaps. The defaults stand until OutputSelectChanged delivers
    // real selections.
    for (int o = ENUM_OUTPUT_Desc->GetMin(); o <= ENUM_OUTPUT_Desc->GetMax(); ++o)
        ScreenAuxSelectCache.append(xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc->GetVarSignedDefaultValue({o}));
    // Every output starts marked, so the first pass that runs covers them all, even those for
    // which no change arrives.
    OutputToUpdate = QBitArray(ENUM_OUTPUT_Desc->GetCount(), true);

    typedef CLASS_SOFTEDGE_MANAGER C;
    // Handlers are passed as member pointers, the form of connect that accepts plain methods; the
    // class declares neither Q_OBJECT nor slots. All of them must therefore keep this one
    // signature.
    typedef void (C::*T_HANDLER)(CLASS_VARS *, QStringList const &, int, QVariant const &);
    struct T_CONNECTION
    {
        CLASS_VARS *Var;
        T_HANDLER Handler;
    };
    T_CONNECTION const Connections[] = {
        {xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc, &C::OutputSelectChanged},
        {xSOFTEDGE_FREE_AREA_SIZE_Desc, &C::OutputSoftegeCanvasAreaHasChanged},
        {xSOFTEDGE_FREE_CURVE_ENABLE_Desc, &C::OutputSoftegeCanvasAreaHasChanged},
        {xSOFTEDGE_FREE_CURVE_TYPE_Desc, &C::OutputSoftegeCanvasAreaHasChanged},
        {xSOFTEDGE_FREE_CURVE_GAMMA_Desc, &C::OutputSoftegeCanvasAreaHasChanged},
        {xSOFTEDGE_FREE_BLACK_OFFSET_Desc, &C::OutputSoftegeCanvasAreaHasChanged},
        {xSOFTEDGE_FREE_BLACK_R_LEVEL_Desc, &C::OutputSoftegeCanvasAreaHasChanged},
        {xSOFTEDGE_FREE_BLACK_G_LEVEL_Desc, &C::OutputSoftegeCanvasAreaHasChanged},
        {xSOFTEDGE_FREE_BLACK_B_LEVEL_Desc, &C::OutputSoftegeCanvasAreaHasChanged},
        {xSOFTEDGE_FREE_CURVE_POINT_X_Desc, &C::OutputSoftegeCanvasAreaCurvePointHasChanged},
        {xSOFTEDGE_FREE_CURVE_POINT_Y_Desc, &C::OutputSoftegeCanvasAreaCurvePointHasChanged},
        {xSCREEN_GRID_STATUS_SPACING_H_Desc, &C::OutputSoftegeGridCoveringHasChanged},
        {xSCREEN_GRID_STATUS_SPACING_V_Desc, &C::OutputSoftegeGridCoveringHasChanged},
        {xSOFTEDGE_GRID_CURVE_ENABLE_Desc, &C::OutputSoftegeGridAreaHasChanged},
        {xSOFTEDGE_GRID_CURVE_TYPE_Desc, &C::OutputSoftegeGridAreaHasChanged},
        {xSOFTEDGE_GRID_CURVE_GAMMA_Desc, &C::OutputSoftegeGridAreaHasChanged},
        {xSOFTEDGE_GRID_BLACK_OFFSET_Desc, &C::OutputSoftegeGridAreaHasChanged},
        {xSOFTEDGE_GRID_BLACK_R_LEVEL_Desc, &C::OutputSoftegeGridAreaHasChanged},
        {xSOFTEDGE_GRID_BLACK_G_LEVEL_Desc, &C::OutputSoftegeGridAreaHasChanged},
        {xSOFTEDGE_GRID_BLACK_B_LEVEL_Desc, &C::OutputSoftegeGridAreaHasChanged},
        {xSOFTEDGE_GRID_CURVE_POINT_X_Desc, &C::OutputSoftegeGridAreaCurvePointHasChanged},
        {xSOFTEDGE_GRID_CURVE_POINT_Y_Desc, &C::OutputSoftegeGridAreaCurvePointHasChanged},
        {xSCREEN_GRID_STATUS_OUT_POS_H_Desc, &C::OutputSoftegeGridOutputHasChanged},
        {xSCREEN_GRID_STATUS_OUT_POS_V_Desc, &C::OutputSoftegeGridOutputHasChanged},
        {xOUT_SLICE_GRID_STATUS_SPACING_H_Desc, &C::OutputSliceSoftegeGridCoveringHasChanged},
        {xOUT_SLICE_GRID_STATUS_SPACING_V_Desc, &C::OutputSliceSoftegeGridCoveringHasChanged},
        {xSOFTEDGE_SLICE_CURVE_ENABLE_Desc, &C::OutputSoftedgeSliceAreaHasChanged},
        {xSOFTEDGE_SLICE_CURVE_TYPE_Desc, &C::OutputSoftedgeSliceAreaHasChanged},
        {xSOFTEDGE_SLICE_CURVE_GAMMA_Desc, &C::OutputSoftedgeSliceAreaHasChanged},
        {xSOFTEDGE_SLICE_BLACK_OFFSET_Desc, &C::OutputSoftedgeSliceAreaHasChanged},
        {xSOFTEDGE_SLICE_BLACK_R_LEVEL_Desc, &C::OutputSoftedgeSliceAreaHasChanged},
        {xSOFTEDGE_SLICE_BLACK_G_LEVEL_Desc, &C::OutputSoftedgeSliceAreaHasChanged},
        {xSOFTEDGE_SLICE_BLACK_B_LEVEL_Desc, &C::OutputSoftedgeSliceAreaHasChanged},
        {xSOFTEDGE_SLICE_CURVE_POINT_X_Desc, &C::OutputSliceSoftegeCanvasAreaCurvePointHasChanged},
        {xSOFTEDGE_SLICE_CURVE_POINT_Y_Desc, &C::OutputSliceSoftegeCanvasAreaCurvePointHasChanged},
        {xOUT_SLICE_GRID_STATUS_OUT_POS_H_Desc, &C::OutputSliceSoftegeGridOutputHasChanged},
        {xOUT_SLICE_GRID_STATUS_OUT_POS_V_Desc, &C::OutputSliceSoftegeGridOutputHasChanged},
        {xOUT_AOI_STATUS_DP_BOX_MODE_Desc, &C::OutputSliceSoftegeGridOutputHasChanged},
        {xOUT_AOI_STATUS_GROUP_Desc, &C::OutputSliceSoftegeGridOutputHasChanged},
        {xSCREEN_CANVAS_MODE_Desc, &C::ScreenModeChanged}};
    // Queued delivery runs the handlers from the event loop, after the code that changed the
    // variable has returned. A burst of changes sets the same bits repeatedly and costs one
    // computation per output in the next pass.
    for (T_CONNECTION const &Connection : Connections)
        connect(Connection.Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, Connection.Handler, Qt::QueuedConnection);

    connect(&UpdateTimer, &QTimer::timeout, this, &C::UpdateEvent, Qt::QueuedConnection);
    ScreenHlp_DebounceStart(UpdateTimer);
}

// Settings of one output (or of a group, by its base output): the output is
// marked when it shows a screen.
void CLASS_SOFTEDGE_MANAGER::MarkOutputOf(CLASS_VARS *Var, int LinearIndex)
{
    // The first index of all variables routed here is an output number. Marking a group's base
    // output is enough for slice settings, since ComputeOutput handles every slice from the base.
    std::vector<int> Index;
    Var->GetIndexInList(LinearIndex, Index);
    // QList::value gives 0 for a position outside the list, so the test also rejects bad output
    // numbers before setBit. An output without a screen needs no mark now: OutputSelectChanged
    // marks it once it is placed on one.
    if (Index.empty() || ScreenAuxSelectCache.value(Index.front()) == 0)
        return;
    OutputToUpdate.setBit(Index.front());
    ScreenHlp_DebounceArm(UpdateTimer);
}

// Settings of a whole screen: every output the cache places on it.
void CLASS_SOFTEDGE_MANAGER::MarkScreen(int Screen)
{
    // The cached selection is not a screen number itself and must be translated before the
    // comparison. Both sizes are checked because the list and the bit array are filled separately.
    for (int o = 0; o < ScreenAuxSelectCache.size() && o < OutputToUpdate.size(); ++o)
        if (TranslateEnumScreenAuxSelectToEnumScreenAux(ScreenAuxSelectCache.at(o)) == Screen)
            OutputToUpdate.setBit(o);
    ScreenHlp_DebounceArm(UpdateTimer);
}

// Marks the output only if the cache places it on that screen. Grid positions exist for every
// {screen, output} pair, and a position on another screen has no effect on this output's edges.
void CLASS_SOFTEDGE_MANAGER::MarkOnScreen(int Screen, int Output)
{
    if (Output >= 0 && Output < OutputToUpdate.size() &&
        TranslateEnumScreenAuxSelectToEnumScreenAux(ScreenAuxSelectCache.value(Output)) == Screen)
        OutputToUpdate.setBit(Output);
    ScreenHlp_DebounceArm(UpdateTimer);
}

void CLASS_SOFTEDGE_MANAGER::OutputSelectChanged(CLASS_VARS *, QStringList const &, int Output, QVariant const &Value)
{
    // The number indexes both the cache and the bit array, so a bad one is dropped here.
    if (Output < 0 || Output >= ScreenAuxSelectCache.size())
        return;
    // The cache must be updated before the pass runs, as ComputeOutput takes the selection from it
    // and not from the variable. Selection 0 is stored too, which stops later setting changes from
    // marking the output.
    ScreenAuxSelectCache[Output] = static_cast<int>(Value.toUInt());
    OutputToUpdate.setBit(Output);
    ScreenHlp_DebounceArm(UpdateTimer);
}

void CLASS_SOFTEDGE_MANAGER::OutputSoftegeCanvasAreaHasChanged(CLASS_VARS *Var, QStringList const &, int LinearIndex,
                                                               QVariant const &)
{
    MarkOutputOf(Var, LinearIndex);
}

void CLASS_SOFTEDGE_MANAGER::OutputSoftegeCanvasAreaCurvePointHasChanged(CLASS_VARS *Var, QStringList const &,
                                                                         int LinearIndex, QVariant const &)
{
    MarkOutputOf(Var, LinearIndex);
}

void CLASS_SOFTEDGE_MANAGER::OutputSliceSoftegeGridCoveringHasChanged(CLASS_VARS *Var, QStringList const &,
                                                                      int LinearIndex, QVariant const &)
{
    MarkOutputOf(Var, LinearIndex);
}

void CLASS_SOFTEDGE_MANAGER::OutputSoftedgeSliceAreaHasChanged(CLASS_VARS *Var, QStringList const &, int LinearIndex,
                                                               QVariant const &)
{
    MarkOutputOf(Var, LinearIndex);
}

void CLASS_SOFTEDGE_MANAGER::OutputSliceSoftegeCanvasAreaCurvePointHasChanged(CLASS_VARS *Var, QStringList const &,
                                                                              int LinearIndex, QVariant const &)
{
    MarkOutputOf(Var, LinearIndex);
}

// Also receives changes of the group and of the DP box mode. Those too have an output as first
// index, so the same marking applies.
void CLASS_SOFTEDGE_MANAGER::OutputSliceSoftegeGridOutputHasChanged(CLASS_VARS *Var, QStringList const &,
                                                                    int LinearIndex, QVariant const &)
{
    MarkOutputOf(Var, LinearIndex);
}

// The first index is a screen here, not an output. A grid line can border several outputs, so the
// whole screen is marked.
void CLASS_SOFTEDGE_MANAGER::OutputSoftegeGridCoveringHasChanged(CLASS_VARS *Var, QStringList const &, int LinearIndex,
                                                                 QVariant const &)
{
    std::vector<int> Index;
    Var->GetIndexInList(LinearIndex, Index);
    if (!Index.empty())
        MarkScreen(Index.front());
}

void CLASS_SOFTEDGE_MANAGER::OutputSoftegeGridAreaHasChanged(CLASS_VARS *Var, QStringList const &, int LinearIndex,
                                                             QVariant const &Value)
{
    // The sources are ignored by the called handler, so an empty list is passed.
    OutputSoftegeGridCoveringHasChanged(Var, {}, LinearIndex, Value);
}

void CLASS_SOFTEDGE_MANAGER::OutputSoftegeGridAreaCurvePointHasChanged(CLASS_VARS *Var, QStringList const &,
                                                                       int LinearIndex, QVariant const &Value)
{
    OutputSoftegeGridCoveringHasChanged(Var, {}, LinearIndex, Value);
}

void CLASS_SOFTEDGE_MANAGER::OutputSoftegeGridOutputHasChanged(CLASS_VARS *Var, QStringList const &, int LinearIndex,
                                                               QVariant const &)
{
    std::vector<int> Index;
    Var->GetIndexInList(LinearIndex, Index);
    // The index is {screen, output}; with fewer than two entries there is no output to mark.
    if (Index.size() >= 2)
        MarkOnScreen(Index.at(0), Index.at(1));
}

// The canvas mode has the screen as its only index, so the linear index can be used as the screen
// number directly.
void CLASS_SOFTEDGE_MANAGER::ScreenModeChanged(CLASS_VARS *, QStringList const &, int Screen, QVariant const &)
{
    MarkScreen(Screen);
}

void CLASS_SOFTEDGE_MANAGER::UpdateEvent()
{
    // Returning here keeps all bits set, so nothing marked before the synchronisation is lost.
    if (!ScreenHlp_DebounceSyncDone(UpdateTimer))
        return;
    for (int o = ENUM_OUTPUT_Desc->GetMin(); o <= ENUM_OUTPUT_Desc->GetMax() && o < OutputToUpdate.size(); ++o)
    {
        if (!OutputToUpdate.testBit(o))
            continue;
        // Cleared before the computation, so that a mark set while it runs survives for the next
        // pass.
        OutputToUpdate.clearBit(o);
        if (ComputeObserver)
            ComputeObserver(o);
        ComputeOutput(o);
    }
}

void CLASS_SOFTEDGE_MANAGER::ComputeOutput(int Output)
{
    // An output number outside the cache also yields 0 and ends the computation, which protects
    // direct callers of this public method.
    int const Selection = ScreenAuxSelectCache.value(Output);
    if (Selection == 0)
        return;
    int const Screen = TranslateEnumScreenAuxSelectToEnumScreenAux(Selection);
    int const Canvas = xSCREEN_CANVAS_MODE_Desc->GetVarSigned(Source, {Screen});
    // Tested before the grouped and cloned states: on a free canvas each output copies its own
    // settings, whatever its role in a group.
    if (Canvas == CanvasFree)
    {
        CopyFreeSettings(Output);
        return;
    }
    if (Canvas != CanvasGrid)
        return;
    int const Status = xOUT_AOI_STATUS_GLOBAL_Desc->GetVarSignedValue(Source, {Output});
    // Computing a grouped output by itself would overwrite the slice edges that its base output
    // has written as Output + i.
    if (Status == StatusGrouped || Status == StatusCloned)
        return;

    // A 1 x 1 layout is the starting point and stays in force when the plug mode below is not a
    // group.
    int Count = 1;
    int Columns = 1;
    int Rows = 1;
    int const Plug = xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc->GetVarSigned(Source, {Output});
    if (Plug == PlugDpBox)
    {
        if (xOUT_AOI_STATUS_DP_BOX_MODE_Desc->GetVarSigned(Source, {Output}) == DpBox1x4)
        {
            // Old values from another mode would otherwise remain in the status.
            ResetStatus(Output);
            return;
        }
        // The whole box is one cell of the screen grid.
        int const Row = xSCREEN_GRID_STATUS_OUT_POS_V_Desc->GetVarSigned(Source, {Screen, Output});
        int const Column = xSCREEN_GRID_STATUS_OUT_POS_H_Desc->GetVarSigned(Source, {Screen, Output});
        ComputeGridSoftedgeArea(Screen, Output, Row, AreaTop, DimensionRow);
        ComputeGridSoftedgeArea(Screen, Output, Row + 1, AreaBottom, DimensionRow);
        ComputeGridSoftedgeArea(Screen, Output, Column + 1, AreaRight, DimensionColumn);
        ComputeGridSoftedgeArea(Screen, Output, Column, AreaLeft, DimensionColumn);
        return;
    }
    if (Plug == PlugGroup)
        FormatHlp_GetGroupOutputLayout(xOUT_AOI_STATUS_GROUP_Desc->GetVarSigned(Source, {Output}), Count, Columns,
                                       Rows);
    else
        QvTracesLevelError(TRACE_LOCATION("SCREEN/SCREEN_ClassSoftedgeManager") + "OutputMode not handled", 0);

    // Slice i of the group is output Output + i; the group's outer edges lie
    // on the screen grid at the base output's cell, its inner edges on the
    // group's slice grid.
    auto GridColumn = [&]() { return xSCREEN_GRID_STATUS_OUT_POS_H_Desc->GetVarSigned(Source, {Screen, Output}); };
    // Both lambdas read the position of the base output, not of the slice, and are called only for
    // slices that have an outer edge.
    auto GridRow = [&]() { return xSCREEN_GRID_STATUS_OUT_POS_V_Desc->GetVarSigned(Source, {Screen, Output}); };
    for (int i = 0; i < Count; ++i)
    {
        int const SliceColumn = xOUT_SLICE_GRID_STATUS_OUT_POS_H_Desc->GetVarSigned(Source, {Output, i});
        int const SliceRow = xOUT_SLICE_GRID_STATUS_OUT_POS_V_Desc->GetVarSigned(Source, {Output, i});
        int const Target = Output + i;
        if (SliceColumn == 0)
            ComputeGridSoftedgeArea(Screen, Target, GridColumn(), AreaLeft, DimensionColumn);
        else
            ComputeSliceSoftedgeArea(Output, Target, SliceColumn - 1, AreaLeft, DimensionColumn);
        // With a single column this holds together with SliceColumn == 0, so both side edges come
        // from the screen grid.
        if (SliceColumn == Columns - 1)
            ComputeGridSoftedgeArea(Screen, Target, GridColumn() + 1, AreaRight, DimensionColumn);
        else
            ComputeSliceSoftedgeArea(Output, Target, SliceColumn, AreaRight, DimensionColumn);
        // Rows follow the same numbering, with row 0 at the top: inner line SliceRow - 1 is above
        // the slice and line SliceRow below it.
        if (SliceRow == 0)
            ComputeGridSoftedgeArea(Screen, Target, GridRow(), AreaTop, DimensionRow);
        else
            ComputeSliceSoftedgeArea(Output, Target, SliceRow - 1, AreaTop, DimensionRow);
        if (SliceRow == Rows - 1)
            ComputeGridSoftedgeArea(Screen, Target, GridRow() + 1, AreaBottom, DimensionRow);
        else
            ComputeSliceSoftedgeArea(Output, Target, SliceRow, AreaBottom, DimensionRow);
    }
}
