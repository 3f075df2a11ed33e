// Publication of the pending (PreconfigWrite) and applied (ConfigWrite)
// screen, layer, scaler, pipe and cell statuses and of the screen bridge.

#include "PRECONFIG_ClassOutputPreconfig.h"
#include "PRECONFIG_ClassScreenPreconfig.h"
#include "PRECONFIG_ScreenLayers.h"
#include "PRECONFIG_ScreenWriteHelpers.h"

#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"

namespace
{
// ENUM_SCREEN_MODE
constexpr int ModeFreestyle = 1;
// Tested in ConfigWrite, where a stacked screen hands the bridge an output count of 0.
constexpr int ModeStacked = 2;
// ENUM_SCREENAUX_SELECT: the first auxiliary screen, A1.
constexpr int FirstAuxSelect = 25;
// Fixed number of pipe indices written on each pass, whatever the size of the pre-matrix; indices
// past its pipe list are written as unused.
constexpr int PublishedPipes = 32;

// The status variables of the scalers, pipes and cells of one set.
struct T_SCALER_VARS
{
    // True when the processing cell that holds the scaler is present, whether or not the scaler is
    // in use.
    CLASS_VARS_BOOL *Available;
    CLASS_VARS_BOOL *Enable;
    CLASS_VARS_SIGNED<int> *Screen;
    CLASS_VARS_SIGNED<int> *Layer;
    CLASS_VARS_SIGNED<int> *Capabilities;
    // One variable per pipe slot of a scaler; element j receives pipeUse[j], so the order of the
    // array is the order of the slots.
    CLASS_VARS_SIGNED<int> *Pipes[PREDATA_PIPES_PER_SCALER];
    CLASS_VARS_BOOL *PipeUsed;
    // Indexed by processing cell, not by scaler, and fed from the blocked flag of the cell.
    CLASS_VARS_BOOL *CellPerspective;
};

T_SCALER_VARS PendingScalerVars()
{
    // The initialisers are matched to the fields by position. Several neighbours share the type
    // CLASS_VARS_SIGNED<int> *, so swapping two of them, such as screen and layer, would still
    // compile and would publish values under the wrong status.
    return {xPRESCALER_STATUS_AVAILABLE_Desc,
            xPRESCALER_STATUS_ENABLE_Desc,
            xPRESCALER_STATUS_SCREEN_Desc,
            xPRESCALER_STATUS_LAYER_Desc,
            xPRESCALER_STATUS_LAYER_CAPABILITIES_Desc,
            {xPRESCALER_STATUS_PIPE_1_Desc, xPRESCALER_STATUS_PIPE_2_Desc, xPRESCALER_STATUS_PIPE_3_Desc,
             xPRESCALER_STATUS_PIPE_4_Desc, xPRESCALER_STATUS_PIPE_5_Desc, xPRESCALER_STATUS_PIPE_6_Desc,
             xPRESCALER_STATUS_PIPE_7_Desc, xPRESCALER_STATUS_PIPE_8_Desc},
            xPRESCALER_STATUS_PIPE_USED_Desc,
            xPREPROCESSING_CELL_STATUS_IS_PERSPECTIVE_Desc};
}

T_SCALER_VARS AppliedScalerVars()
{
    // Must keep the same positional order as PendingScalerVars, because WriteScalers treats both
    // sets alike through the field names.
    return {xCONFIGSCALER_STATUS_AVAILABLE_Desc,
            xCONFIGSCALER_STATUS_ENABLE_Desc,
            xCONFIGSCALER_STATUS_SCREEN_Desc,
            xCONFIGSCALER_STATUS_LAYER_Desc,
            xCONFIGSCALER_STATUS_LAYER_CAPABILITIES_Desc,
            {xCONFIGSCALER_STATUS_PIPE_1_Desc, xCONFIGSCALER_STATUS_PIPE_2_Desc, xCONFIGSCALER_STATUS_PIPE_3_Desc,
             xCONFIGSCALER_STATUS_PIPE_4_Desc, xCONFIGSCALER_STATUS_PIPE_5_Desc, xCONFIGSCALER_STATUS_PIPE_6_Desc,
             xCONFIGSCALER_STATUS_PIPE_7_Desc, xCONFIGSCALER_STATUS_PIPE_8_Desc},
            xCONFIGSCALER_STATUS_PIPE_USED_Desc,
            xCONFIGPROCESSING_CELL_STATUS_IS_PERSPECTIVE_Desc};
}

// The per-layer status variables of one set.
struct T_LAYER_VARS
{
    CLASS_VARS_SIGNED<int> *Capabilities;
    CLASS_VARS_BOOL *CutAndFill;
    CLASS_VARS_BOOL *Added;
    // Written through the {Screen, Layer} pair, while the three fields above take the linear index
    // of that same pair.
    CLASS_VARS_BOOL_ARRAY *AreaSelect;
};

// Bit a set when area a (0 .. LastArea) has pipes.
QBitArray CoveredAreas(QVector<int> const &AreaPipes, int LastArea)
{
    // One bit per area from 0 to LastArea inclusive, hence the + 1. With LastArea 3 and area pipes
    // {2, 0, 1}, the mask is 1, 0, 1, 0: value() supplies 0 for the missing fourth entry.
    QBitArray Mask(LastArea + 1);
    for (int Area = 0; Area <= LastArea; ++Area)
        Mask.setBit(Area, AreaPipes.value(Area, 0) > 0);
    return Mask;
}

// The area validity of a screen with its bits 0 .. LastArea rewritten.
QBitArray AreaValidity(CLASS_VARS_BOOL_ARRAY *Var, int Screen, QVector<int> const &AreaPipes, int LastArea)
{
    // Starts from the value currently published, so bits above LastArea survive the rewrite. The
    // caller stores the result; nothing is written here.
    QBitArray Bits = Var->GetBoolArray(PRECONFIG_SRC, {Screen});
    // The second bound is needed because setBit must not be given an index beyond the array, and
    // the published array may be shorter than LastArea + 1.
    for (int Area = 0; Area <= LastArea && Area < Bits.size(); ++Area)
        Bits.setBit(Area, AreaPipes.value(Area, 0) > 0);
    return Bits;
}

QBitArray Masked(QBitArray const &Mask, QBitArray const &Areas, int Size)
{
    // The operands may differ in length: QBitArray's & gives a result as long as the longer one
    // and treats the missing bits as 0. A 4-bit mask against 8 areas therefore clears areas 4 to
    // 7. The resize then brings the result to the published width, adding clear bits or cutting
    // the excess.
    QBitArray Result = Mask & Areas;
    Result.resize(Size);
    return Result;
}

void WriteLayerRow(T_LAYER_VARS const &Vars, int Screen, int Layer, int LinearIndex, T_LAYER_ROW const &Row,
                   QBitArray const &Mask, QBitArray const &Empty)
{
    // LinearIndex must be the linear form of {Screen, Layer}, since the area selection below is
    // addressed by the pair and has to land on the same layer.
    Vars.Capabilities->LinearSetVarSigned(PRECONFIG_SRC, Row.capability, LinearIndex);
    Vars.CutAndFill->LinearSetBool(PRECONFIG_SRC, Row.cutAndFill, LinearIndex);
    Vars.Added->LinearSetBool(PRECONFIG_SRC, Row.added, LinearIndex);
    // A row of capability 0 publishes no areas at all, even if its area bits are set. Other rows
    // keep just the areas that have pipes on this screen.
    Vars.AreaSelect->SetBoolArray(PRECONFIG_SRC, Row.capability != 0 ? Masked(Mask, Row.areas, Empty.size()) : Empty,
                                  {Screen, Layer});
}
}

// Scalers, pipes and cells of the pre-matrix into one set's statuses; false
// when an index cannot be linearised. Bridge: the applied scaler bridge too.
static bool WriteScalers(TPreData const &Data, T_SCALER_VARS const &Vars, bool Bridge, char const *Function)
{
    // Kept in slot order so that the bridge loop can use the same j as pipeUse. The array is built
    // even when Bridge is false, but is not written through in that case.
    CLASS_VARS_SIGNED<int> *const BridgePipes[PREDATA_PIPES_PER_SCALER] = {
        nPRECONFIG_SEAMLESS_PIPE1_Desc, nPRECONFIG_SEAMLESS_PIPE2_Desc, nPRECONFIG_SEAMLESS_PIPE3_Desc,
        nPRECONFIG_SEAMLESS_PIPE4_Desc, nPRECONFIG_SEAMLESS_PIPE5_Desc, nPRECONFIG_SEAMLESS_PIPE6_Desc,
        nPRECONFIG_SEAMLESS_PIPE7_Desc, nPRECONFIG_SEAMLESS_PIPE8_Desc};
    // Bounded by both the enumeration and the pre-matrix, so at() below stays in range. Seamless
    // indices beyond the smaller count are not touched and keep their previous statuses.
    int const Scalers = std::min(ENUM_SEAMLESS_Desc->GetCount(), Data.scalers.size());
    // Scalers are taken as laid out in equal consecutive runs, one run per cell. With 48 scalers
    // and 12 cells PerCell is 4, so scaler 13 belongs to cell 3. The floor of 1 prevents a
    // division by zero below when there are fewer scalers than cells.
    int const PerCell = Data.cells.isEmpty() ? 1 : std::max(1, Data.scalers.size() / Data.cells.size());
    for (int Scaler = 0; Scaler < Scalers; ++Scaler)
    {
        int Index = 0;
        if (!PRECONFIG_Linear(IDX_SEAMLESS_Desc, {Scaler}, &Index))
        {
            QvTracesLevelError(SCREEN_STEP_LOCATION(Function) + "Unable to linearise the seamless index", 0);
            // Scalers already written keep their new values; the remaining scalers, the pipes and
            // the cells are left as they were.
            return false;
        }
        TPreDataScaler const &S = Data.scalers.at(Scaler);
        int const Capability = PRECONFIG_UnitCapability(Data, S);
        int const Cell = Scaler / PerCell;
        // The range test comes first because the division may yield a cell past the list, and with
        // no cells at all every scaler is published as unavailable.
        Vars.Available->LinearSetBool(PRECONFIG_SRC, Cell < Data.cells.size() && Data.cells.at(Cell).present, Index);
        Vars.Enable->LinearSetBool(PRECONFIG_SRC, S.inUse, Index);
        Vars.Screen->LinearSetVarSigned(PRECONFIG_SRC, S.screen, Index);
        Vars.Layer->LinearSetVarSigned(PRECONFIG_SRC, S.unit, Index);
        Vars.Capabilities->LinearSetVarSigned(PRECONFIG_SRC, Capability, Index);
        for (int j = 0; j < PREDATA_PIPES_PER_SCALER; ++j)
            Vars.Pipes[j]->LinearSetVarSigned(PRECONFIG_SRC, S.pipeUse[j], Index);
        // The pending set stops here for each scaler, so a pending pass leaves the bridge
        // untouched.
        if (!Bridge)
            continue;
        // The bridge variable is a signed integer, so the flag is converted to 1 or 0.
        nPRECONFIG_SEAMLESS_ENABLE_Desc->LinearSetVarSigned(PRECONFIG_SRC, S.inUse ? 1 : 0, Index);
        nPRECONFIG_SEAMLESS_IS_GHOSTED_Desc->LinearSetVarSigned(PRECONFIG_SRC, 0, Index);
        nPRECONFIG_SEAMLESS_CAPABILITY_Desc->LinearSetVarSigned(PRECONFIG_SRC, Capability, Index);
        nPRECONFIG_SEAMLESS_SCREEN_Desc->LinearSetVarSigned(PRECONFIG_SRC, S.screen, Index);
        nPRECONFIG_SEAMLESS_LAYER_Desc->LinearSetVarSigned(PRECONFIG_SRC, S.unit, Index);
        for (int j = 0; j < PREDATA_PIPES_PER_SCALER; ++j)
            BridgePipes[j]->LinearSetVarSigned(PRECONFIG_SRC, S.pipeUse[j], Index);
    }
    // Runs over the fixed count rather than Data.pipes.size(), so a pipe absent from the
    // pre-matrix is actively reset to unused instead of keeping an old value.
    for (int Pipe = 0; Pipe < PublishedPipes; ++Pipe)
    {
        int Index = 0;
        if (!PRECONFIG_Linear(IDX_PIPE_Desc, {Pipe}, &Index))
        {
            QvTracesLevelError(SCREEN_STEP_LOCATION(Function) + "Unable to linearise the pipe index", 0);
            return false;
        }
        Vars.PipeUsed->LinearSetBool(PRECONFIG_SRC, Pipe < Data.pipes.size() && Data.pipes.at(Pipe).used, Index);
    }
    // Covers the whole enumeration for the same reason: a cell missing from the pre-matrix is
    // written as false.
    for (int Cell = 0; Cell < ENUM_PROCESSING_CELL_Desc->GetCount(); ++Cell)
        Vars.CellPerspective->SetBool(PRECONFIG_SRC, Cell < Data.cells.size() && Data.cells.at(Cell).blocked, {Cell});
    return true;
}

void CLASS_SCREEN_PRECONFIG::PreconfigWrite()
{
    // Highest selectable area, used as an inclusive bound for the mask and the validity bits.
    int const LastArea = xPREOUTPUT_AREA_SELECT_Desc->GetMaxValue().toInt();
    // All bits clear. It serves both as the value for layers without capability and, through its
    // size, as the width of the published area arrays.
    QBitArray const Empty(ENUM_SCREEN_AREA_Desc->GetCount());
    int const Layers = ENUM_LAYER_Desc->GetCount();
    T_LAYER_VARS const LayerVars{xPRESCREEN_STATUS_LAYER_CAPABILITIES_Desc, xPRESCREEN_STATUS_CUTNFILL_CAPABILITY_Desc,
                                 xPRESCREEN_STATUS_LAYER_ADDED_Desc, xPRESCREEN_STATUS_LAYER_AREA_SELECT_Desc};
    // PreData holds one set at a time, so it must still contain the fitted pending set when this
    // runs; rebuilding it from the applied set first would publish applied results as pending
    // statuses.
    for (int Screen : xPRESCREEN_MODE_Desc->GetDimInList(DIM_SCREEN_Desc))
    {
        int Index = 0;
        // The size test protects the at() below. Either failure ends the whole publication:
        // earlier screens keep their new statuses, while later screens and the scalers are not
        // reached.
        if (!PRECONFIG_Linear(IDX_SCREEN_Desc, {Screen}, &Index) || Screen >= PreData.screens.size())
        {
            QvTracesLevelError(SCREEN_LOCATION + "Unable to linearise the screen index", 0);
            return;
        }
        TPreDataScreen const &T = PreData.screens.at(Screen);
        QBitArray const Mask = CoveredAreas(T.areaPipes, LastArea);
        xPRESCREEN_STATUS_OUTPUT_COUNT_Desc->LinearSetVarSigned(PRECONFIG_SRC, T.outputPipes.size(), Index);
        // Capabilities count from 1 and the free lists from 0, so capability j reads entry j - 1.
        // An entry outside the list reads as 0.
        for (int j = DIM_LAYER_CAPABILITIES_Desc->GetMinValue(); j <= DIM_LAYER_CAPABILITIES_Desc->GetMaxValue(); ++j)
        {
            // While the pending set is in error the remaining resources are all published as 0,
            // whatever the pre-matrix holds. The error counts further down do the opposite and are
            // 0 unless there is an error.
            xPRESCREEN_STATUS_LAYER_REMAINS_Desc->SetVarSigned(
                PRECONFIG_SRC, PreconfigInError ? 0 : T.freeLayers.value(j - 1, 0), {Screen, j});
            xPRESCREEN_STATUS_LAYER_CUTNFILL_REMAINS_Desc->SetVarSigned(
                PRECONFIG_SRC, PreconfigInError ? 0 : T.freePairedLayers.value(j - 1, 0), {Screen, j});
        }
        xPRESCREEN_STATUS_OUTPUT_CAPABILITIES_REMAINS_Desc->LinearSetVarSigned(
            PRECONFIG_SRC, PreconfigInError ? 0 : T.freePipes, Index);
        // Twice the layer count is passed here, against once in ConfigWrite, but the loop below
        // publishes just the first Layers rows. The table must hold at least that many, as at()
        // does not tolerate a short list.
        T_SCREEN_LAYERS const Table =
            PRECONFIG_PendingLayers(T, 2 * Layers, ENUM_LAYER_CAPABILITIES_Desc->GetMax(), Empty.size());
        for (int Layer = 0; Layer < Layers; ++Layer)
        {
            int LayerIndex = 0;
            if (!PRECONFIG_Linear(IDX_SCREEN_LAYER_Desc, {Screen, Layer}, &LayerIndex))
            {
                QvTracesLevelError(SCREEN_LOCATION + "Unable to linearise the ScreenLayer index", 0);
                return;
            }
            WriteLayerRow(LayerVars, Screen, Layer, LayerIndex, Table.external.at(Layer), Mask, Empty);
        }
        // With 2 layer errors recorded for the screen, 2 is published while PreconfigInError is
        // set and 0 once it is cleared, so an old count cannot remain visible.
        xPRESCREEN_STATUS_LAYER_ERRORS_Desc->LinearSetVarSigned(PRECONFIG_SRC, PreconfigInError ? T.layerErrorCount : 0,
                                                                Index);
        xPRESCREEN_STATUS_OUTPUT_ERRORS_Desc->LinearSetVarSigned(PRECONFIG_SRC,
                                                                 PreconfigInError ? T.outputErrorCount : 0, Index);
        xPRESCREEN_STATUS_IS_4KPURPLE_Desc->LinearSetBool(PRECONFIG_SRC, T.paired, Index);
        xPRESCREEN_STATUS_LAYER_COUNT_Desc->LinearSetVarSigned(PRECONFIG_SRC, Table.externalCount, Index);
        xPRESCREEN_STATUS_OUTPUT_CAPABILITIES_Desc->LinearSetVarSigned(PRECONFIG_SRC, T.pipeCount, Index);
        // The variable is read, modified and written back, which keeps its bits above LastArea.
        xPRESCREEN_STATUS_AREA_VALIDITY_Desc->SetBoolArray(
            PRECONFIG_SRC, AreaValidity(xPRESCREEN_STATUS_AREA_VALIDITY_Desc, Screen, T.areaPipes, LastArea), {Screen});
    }
    // Comes last, after the screens, and passes false so that the bridge keeps describing the
    // applied set.
    WriteScalers(PreData, PendingScalerVars(), false, "PreconfigWrite");
}

void CLASS_SCREEN_PRECONFIG::ConfigWrite()
{
    int const LastArea = xPREOUTPUT_AREA_SELECT_Desc->GetMaxValue().toInt();
    QBitArray const Empty(ENUM_SCREEN_AREA_Desc->GetCount());
    int const Layers = ENUM_LAYER_Desc->GetCount();
    // Inclusive: the bridge has its own layer range, and layers above this one have no bridge
    // index.
    int const LastBridgeLayer = DIM_LAYERSONDREL_Desc->GetMaxValue();
    T_LAYER_VARS const LayerVars{xCONFIGSCREEN_STATUS_LAYER_CAPABILITIES_Desc,
                                 xCONFIGSCREEN_STATUS_CUTNFILL_CAPABILITY_Desc, xCONFIGSCREEN_STATUS_LAYER_ADDED_Desc,
                                 xCONFIGSCREEN_STATUS_LAYER_AREA_SELECT_Desc};
    // Expects the applied set in PreData. Within a screen, the configuration statuses are written
    // first, then the bridge, then the hardware statuses, some of which are read back from the
    // first group.
    for (int Screen : xCONFIGSCREEN_STATUS_OUTPUT_COUNT_Desc->GetDimInList(DIM_SCREEN_Desc))
    {
        int Index = 0;
        if (!PRECONFIG_Linear(IDX_SCREEN_Desc, {Screen}, &Index) || Screen >= PreData.screens.size())
        {
            QvTracesLevelError(SCREEN_LOCATION + "Unable to linearise the screen index", 0);
            return;
        }
        TPreDataScreen const &T = PreData.screens.at(Screen);
        QBitArray const Mask = CoveredAreas(T.areaPipes, LastArea);
        T_SCREEN_LAYERS const Table =
            PRECONFIG_AppliedLayers(T, Layers, ENUM_LAYER_CAPABILITIES_Desc->GetMax(), Empty.size());
        int const Outputs = T.outputPipes.size();
        bool const Stacked = T.mode == ModeStacked;
        xCONFIGSCREEN_STATUS_OUTPUT_COUNT_Desc->LinearSetVarSigned(PRECONFIG_SRC, Outputs, Index);
        xCONFIGSCREEN_STATUS_IS_4KPURPLE_Desc->LinearSetBool(PRECONFIG_SRC, T.paired, Index);
        for (int Layer = 0; Layer < Layers; ++Layer)
        {
            int LayerIndex = 0;
            if (!PRECONFIG_Linear(IDX_SCREEN_LAYER_Desc, {Screen, Layer}, &LayerIndex))
            {
                QvTracesLevelError(SCREEN_LOCATION + "Unable to linearise the ScreenLayer index", 0);
                return;
            }
            // Ext is the row under the external layer number and Int the row under the internal
            // one. The same Layer indexes both, so the two rows need not describe the same layer;
            // the mapping fields link them.
            T_LAYER_ROW const &Ext = Table.external.at(Layer);
            T_LAYER_ROW const &Int = Table.internal.at(Layer);
            WriteLayerRow(LayerVars, Screen, Layer, LayerIndex, Ext, Mask, Empty);
            // Masked in every case, without the capability test that WriteLayerRow applies to its
            // own area selection.
            xSCREENLAYER_STATUS_AREA_SELECT_Desc->LinearSetBoolArray(PRECONFIG_SRC,
                                                                     Masked(Mask, Ext.areas, Empty.size()), LayerIndex);
            // Skips the bridge part alone; the configuration statuses of this layer have already
            // been written above.
            if (Layer > LastBridgeLayer)
                continue;
            int BridgeIndex = 0;
            if (!PRECONFIG_Linear(IDX_SCREEN_LAYERSONDREL_Desc, {Screen, Layer}, &BridgeIndex))
            {
                QvTracesLevelError(SCREEN_LOCATION + "Unable to linearise the ScreenLayerSondrel index", 0);
                return;
            }
            nPRECONFIG_SCREEN_LAYER_CAPABILITY_EXT_Desc->LinearSetVarSigned(PRECONFIG_SRC, Ext.capability, BridgeIndex);
            nPRECONFIG_SCREEN_LAYER_CAPABILITY_INT_Desc->LinearSetVarSigned(PRECONFIG_SRC, Int.capability, BridgeIndex);
            nPRECONFIG_SCREEN_LAYER_CUTNFILL_EXT_Desc->LinearSetBool(PRECONFIG_SRC, Ext.cutAndFill, BridgeIndex);
            nPRECONFIG_SCREEN_LAYER_CUTNFILL_INT_Desc->LinearSetBool(PRECONFIG_SRC, Int.cutAndFill, BridgeIndex);
            nPRECONFIG_SCREEN_LAYER_MAPPING_EXT_TO_INT_Desc->LinearSetVarSigned(PRECONFIG_SRC, Ext.mapping,
                                                                                BridgeIndex);
            nPRECONFIG_SCREEN_LAYER_MAPPING_INT_TO_EXT_Desc->LinearSetVarSigned(PRECONFIG_SRC, Int.mapping,
                                                                                BridgeIndex);
            // The bitfield comes from the internal row, unlike the area statuses above, and is
            // packed into one integer for the bridge.
            nPRECONFIG_SCREEN_LAYER_AREAS_BITFIELD_Desc->LinearSetVarSigned(
                PRECONFIG_SRC, AreaBitArayToSDWord(Masked(Mask, Int.areas, Empty.size())), BridgeIndex);
        }
        xCONFIGSCREEN_STATUS_LAYER_COUNT_Desc->LinearSetVarSigned(PRECONFIG_SRC, Table.externalCount, Index);
        xCONFIGSCREEN_STATUS_OUTPUT_CAPABILITIES_Desc->LinearSetVarSigned(PRECONFIG_SRC, T.pipeCount, Index);
        // Computed once from the configuration variable and stored in both places, so the two
        // validity arrays receive the same bits.
        QBitArray const Validity = AreaValidity(xCONFIGSCREEN_STATUS_AREA_VALIDITY_Desc, Screen, T.areaPipes, LastArea);
        xCONFIGSCREEN_STATUS_AREA_VALIDITY_Desc->SetBoolArray(PRECONFIG_SRC, Validity, {Screen});
        xSCREEN_STATUS_AREA_VALIDITY_Desc->LinearSetBoolArray(PRECONFIG_SRC, Validity, Index);

        // A stacked screen reports 0 outputs to the bridge whatever it has: with 3 outputs the
        // bridge gets 0 while the output count statuses get 3. Flags are passed as 1 or 0 because
        // the helper takes pairs of a variable and an integer.
        PRECONFIG_WriteBridge(
            {
                {nPRECONFIG_SCREEN_MODE_Desc, T.mode},
                {nPRECONFIG_SCREEN_MIXING_Desc, T.mixingMode},
                {nPRECONFIG_SCREEN_IS_SEAMLESS_Desc, T.isSeamless ? 1 : 0},
                {nPRECONFIG_SCREEN_IS_4K_PURPLE_Desc, T.paired ? 1 : 0},
                {nPRECONFIG_SCREEN_IS_USING_GHOST_Desc, T.isUsingGhost ? 1 : 0},
                {nPRECONFIG_SCREEN_IS_PERSPECTIVE_Desc, T.excluded ? 1 : 0},
                {nPRECONFIG_SCREEN_IS_STACKED_Desc, Stacked ? 1 : 0},
                {nPRECONFIG_SCREEN_LAYER_COUNT_EXT_Desc, Table.externalCount},
                {nPRECONFIG_SCREEN_LAYER_COUNT_INT_Desc, Table.internalCount},
                {nPRECONFIG_SCREEN_OUTPUT_COUNT_Desc, Stacked ? 0 : Outputs},
                {nPRECONFIG_SCREEN_CAPABILITIES_COUNT_Desc, T.workPipeCount},
            },
            Index);

        // A screen without pipes is shown as mode 0, disabled, even when its configured mode is 1
        // or 2. The bridge above still receives the configured mode.
        xSCREEN_STATUS_MODE_Desc->LinearSetVarSigned(PRECONFIG_HARDWARE, T.pipeCount != 0 ? T.mode : 0, Index);
        xSCREEN_STATUS_MIXING_MODE_Desc->LinearSetVarSigned(PRECONFIG_HARDWARE, T.mixingMode, Index);
        xSCREEN_STATUS_IS_SEAMLESS_Desc->LinearSetBool(PRECONFIG_HARDWARE, T.isSeamless, Index);
        xSCREEN_STATUS_IS_4KPURPLE_Desc->LinearSetBool(PRECONFIG_HARDWARE, T.paired, Index);
        xSCREEN_STATUS_IS_PERSPECTIVE_Desc->LinearSetBool(PRECONFIG_HARDWARE, T.excluded, Index);
        xSCREEN_STATUS_IS_AUX_ADVANCED_Desc->LinearSetBool(PRECONFIG_HARDWARE, true, Index);
        xSCREEN_STATUS_LAYER_COUNT_Desc->LinearSetVarSigned(PRECONFIG_HARDWARE, Table.externalCount, Index);
        xSCREEN_STATUS_OUTPUT_COUNT_Desc->LinearSetVarSigned(PRECONFIG_HARDWARE, Outputs, Index);
        xSCREEN_STATUS_CAPABILITIES_COUNT_Desc->LinearSetVarSigned(PRECONFIG_HARDWARE, Outputs, Index);

        // Needs the first layer loop to have run, since it copies the capabilities written there
        // by WriteLayerRow, reading them under the same source. An index failure would already
        // have ended the method in that loop, so the continue here has little left to catch.
        for (int Layer = 0; Layer < Layers; ++Layer)
        {
            int LayerIndex = 0;
            if (!PRECONFIG_Linear(IDX_SCREEN_LAYER_Desc, {Screen, Layer}, &LayerIndex))
                continue;
            xSCREENLAYER_STATUS_CAPABILITY_Desc->SetVarSigned(
                PRECONFIG_HARDWARE,
                xCONFIGSCREEN_STATUS_LAYER_CAPABILITIES_Desc->LinearGetVarSignedValue(PRECONFIG_SRC, LayerIndex),
                {Screen, Layer});
            xSCREENLAYER_STATUS_CUTNFILL_CAPABILITY_Desc->SetBool(
                PRECONFIG_HARDWARE,
                xCONFIGSCREEN_STATUS_CUTNFILL_CAPABILITY_Desc->LinearGetBoolValue(PRECONFIG_SRC, LayerIndex),
                {Screen, Layer});
        }
    }

    // Auxiliary screens: those an applied output shows, then the others.
    int const Screens = ENUM_SCREEN_Desc->GetCount();
    // One bit per auxiliary screen, numbered from the first one after the ordinary screens; bit 0
    // is the screen whose number equals Screens. The lower limit of 0 avoids a negative size.
    QBitArray Seen(std::max(ENUM_SCREENAUX_Desc->GetCount() - Screens, 0));
    for (int Output : xOUT_STATUS_AVAILABLE_Desc->GetDimInList(DIM_OUTPUT_Desc))
    {
        // The availability variable may list more outputs than there are records, and those are
        // skipped before the record is fetched.
        if (Output >= OutputPreconfig->GetOutputCount())
            continue;
        TOutputData const *R = OutputPreconfig->GetOutputConfigData(Output);
        // Lower selections are not auxiliary screens and have nothing to publish here.
        if (R->StatusScreenAuxSelect < FirstAuxSelect)
            continue;
        // The selection and the auxiliary screen are two different enumerations, so the value has
        // to be translated before it can be used as a screen number.
        int const Aux = TranslateEnumScreenAuxSelectToEnumScreenAux(R->StatusScreenAuxSelect);
        int AuxIndex = 0;
        if (!PRECONFIG_Linear(IDX_SCREENAUX_Desc, {Aux}, &AuxIndex))
        {
            QvTracesLevelError(SCREEN_LOCATION + "Unable to linearise the ScreenAux index", 0);
            return;
        }
        // An auxiliary screen shown by an output is published as freestyle with one output and one
        // layer. These are plain assignments: if two outputs show the same screen, the counts stay
        // at 1 and the capability of the later output wins.
        xSCREEN_STATUS_MODE_Desc->LinearSetVarSigned(PRECONFIG_HARDWARE, ModeFreestyle, AuxIndex);
        xSCREENLAYER_STATUS_CAPABILITY_Desc->SetVarSigned(PRECONFIG_HARDWARE, R->StatusAuxCapability, {Aux, 1});
        xSCREEN_STATUS_CAPABILITIES_COUNT_Desc->LinearSetVarSigned(PRECONFIG_HARDWARE, 1, AuxIndex);
        xSCREEN_STATUS_OUTPUT_COUNT_Desc->LinearSetVarSigned(PRECONFIG_HARDWARE, 1, AuxIndex);
        xSCREEN_STATUS_LAYER_COUNT_Desc->LinearSetVarSigned(PRECONFIG_HARDWARE, 1, AuxIndex);
        // The range test guards setBit; a number outside the range is published above but not
        // remembered.
        if (Aux - Screens >= 0 && Aux - Screens < Seen.size())
            Seen.setBit(Aux - Screens);
    }
    // Resets the screens no output selected, so that one which has just been released does not
    // keep its former mode and counts. testBit stays in range because Seen has exactly one bit for
    // each pass of this loop.
    for (int Aux = Screens; Aux < ENUM_SCREENAUX_Desc->GetCount(); ++Aux)
    {
        if (Seen.testBit(Aux - Screens))
            continue;
        int AuxIndex = 0;
        if (!PRECONFIG_Linear(IDX_SCREENAUX_Desc, {Aux}, &AuxIndex))
        {
            QvTracesLevelError(SCREEN_LOCATION + "Unable to linearise the ScreenAux index", 0);
            return;
        }
        for (CLASS_VARS_SIGNED<int> *Var : {xSCREEN_STATUS_MODE_Desc, xSCREEN_STATUS_CAPABILITIES_COUNT_Desc,
                                            xSCREEN_STATUS_OUTPUT_COUNT_Desc, xSCREEN_STATUS_LAYER_COUNT_Desc})
            Var->LinearSetVarSigned(PRECONFIG_HARDWARE, 0, AuxIndex);
        // Clears the same layer, 1, that the loop over the outputs fills.
        xSCREENLAYER_STATUS_CAPABILITY_Desc->SetVarSigned(PRECONFIG_HARDWARE, 0, {Aux, 1});
    }
    // Reached when no index above failed to linearise; passing true also refreshes the scaler part
    // of the bridge.
    WriteScalers(PreData, AppliedScalerVars(), true, "ConfigWrite");
}
