#include "PRECONFIG_ClassScreenPreconfig.h"

#include "PRECONFIG_ClassOutputPreconfig.h"
#include "PRECONFIG_ClassTimer.h"
#include "PRECONFIG_Common.h"
#include "PRECONFIG_ScreenWriteHelpers.h"

#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"

namespace
{
// ENUM_SCREEN_MODE
constexpr int ModeDisabled = 0;
constexpr int ModeFreestyle = 1;
constexpr int ModeStacked = 2;
// ENUM_MIXING_MODE
constexpr int MixingSplit = 1;
constexpr int MixingWithGhost = 2;
constexpr int MixingSplitIncreased = 3;
constexpr int MixingSplitWithGhost = 4;
// ENUM_OUTPUT_MODE
constexpr int OutputModeAux = 1;
// ENUM_SCREENAUX_SELECT: the last screen, S24.
constexpr int LastScreenSelect = 24;
constexpr int BridgeDelayMs = 500;

CLASS_SCREEN_ALLOCATION::T_SIZES CatalogueSizes()
{
    CLASS_SCREEN_ALLOCATION::T_SIZES Sizes;
    Sizes.Screens = ENUM_SCREEN_Desc->GetCount();
    Sizes.Scalers = ENUM_SEAMLESS_Desc->GetCount();
    Sizes.Cells = ENUM_PROCESSING_CELL_Desc->GetCount();
    Sizes.Layers = ENUM_LAYER_Desc->GetCount();
    Sizes.Areas = xPREOUTPUT_AREA_SELECT_Desc->GetMaxValue().toInt() + 1;
    return Sizes;
}

// A screen field and the pending and applied variables it mirrors.
struct T_SCREEN_FIELD
{
    CLASS_VARS *Pending;
    CLASS_VARS *Applied;
    int TScreenData::*Field;
};

// The pair of one per-layer setting that a copy reads and writes.
template <typename VAR> struct T_LAYER_COPY
{
    T_LAYER_COPY(VAR *Pending, VAR *Applied, bool ToApplied)
        : From(ToApplied ? Pending : Applied), To(ToApplied ? Applied : Pending)
    {
    }
    VAR *const From;
    VAR *const To;
};

// Copies the layers 1..last of a screen from one set into the other (apply:
// pending to applied, recall: back); per layer the capability, the cut and
// fill capability and the area selection, in that order. A layer where each
// side holds its one default, the same on both sides, is left out: its copy
// would write back what is there (the copies are quiet, see
// VarsCallBackExtern_QuietInternalCopy); the stores tell the other layers.
class T_LAYER_COPIES
{
public:
    explicit T_LAYER_COPIES(bool ToApplied)
        : Capabilities(xPRESCREEN_LAYER_CAPABILITIES_Desc, xCONFIGSCREEN_LAYER_CAPABILITIES_Desc, ToApplied),
          CutAndFill(xPRESCREEN_LAYER_CUTNFILL_CAPABILITY_Desc, xCONFIGSCREEN_LAYER_CUTNFILL_CAPABILITY_Desc,
                     ToApplied),
          Areas(xPRESCREEN_LAYER_AREA_SELECT_Desc, xCONFIGSCREEN_LAYER_AREA_SELECT_Desc, ToApplied)
    {
        CLASS_VARS *const Pairs[][2] = {
            {Capabilities.From, Capabilities.To}, {CutAndFill.From, CutAndFill.To}, {Areas.From, Areas.To}};
        std::vector<bool> Wanted(size_t(IDX_SCREEN_LAYER_Desc->GetNumberOfItems()), false);
        QList<int> Away;
        for (auto const &Pair : Pairs)
        {
            if (Pair[0]->LinearGetDefaultValue(0) != Pair[1]->LinearGetDefaultValue(0))
                return;
            for (CLASS_VARS *Var : Pair)
            {
                if (!VarsCallBackExtern_PositionsAwayFromDefault(Var, Away))
                    return;
                for (int Position : qAsConst(Away))
                    if (Position >= 0 && size_t(Position) < Wanted.size())
                        Wanted[size_t(Position)] = true;
            }
        }
        Layers = std::move(Wanted);
        Selected = true;
    }

    void Copy(int Screen) const
    {
        int const LastLayer = ENUM_LAYER_Desc->GetMax();
        QBitArray Area;
        for (int Layer = 1; Layer <= LastLayer; ++Layer)
        {
            int Index = 0;
            if (!PRECONFIG_Linear(IDX_SCREEN_LAYER_Desc, {Screen, Layer}, &Index))
                continue;
            if (Selected && (size_t(Index) >= Layers.size() || !Layers[size_t(Index)]))
                continue;
            Capabilities.To->LinearSetVarSigned(PRECONFIG_SRC,
                                                Capabilities.From->LinearGetVarSigned(PRECONFIG_SRC, Index), Index);
            CutAndFill.To->LinearSetBool(PRECONFIG_SRC, CutAndFill.From->LinearGetBool(PRECONFIG_SRC, Index), Index);
            Areas.From->LinearGetBoolArray(PRECONFIG_SRC, Index, Area);
            Areas.To->LinearSetBoolArray(PRECONFIG_SRC, Area, Index);
        }
    }

private:
    T_LAYER_COPY<CLASS_VARS_SIGNED<int>> const Capabilities;
    T_LAYER_COPY<CLASS_VARS_BOOL> const CutAndFill;
    T_LAYER_COPY<CLASS_VARS_BOOL_ARRAY> const Areas;
    // The positions of IDX_SCREEN_LAYER to copy when Selected, else all.
    bool Selected = false;
    std::vector<bool> Layers;
};
}

CLASS_SCREEN_PRECONFIG::CLASS_SCREEN_PRECONFIG(CLASS_OUT_PRECONFIG *Output, QObject *Parent)
    : QObject(Parent), CLASS_SCREEN_ALLOCATION(CatalogueSizes()), OutputPreconfig(Output)
{
    connect(OutputPreconfig, &CLASS_OUT_PRECONFIG::SIGNAL_StatusConfig, this,
            &CLASS_SCREEN_PRECONFIG::SLOT_OutputconfigHasChanged, Qt::DirectConnection);
    connect(xCONFIGCONFIG_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_SCREEN_PRECONFIG::SLOT_ConfigUpdate, Qt::QueuedConnection);
    connect(xPRECONFIG_APPLY_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_SCREEN_PRECONFIG::SLOT_PreConfigApply, Qt::QueuedConnection);
    connect(xPRECONFIG_RECALL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_SCREEN_PRECONFIG::SLOT_PreConfigRecall, Qt::QueuedConnection);
    connect(
        xPRECONFIG_UNSCRAMBLED_RESULT_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
        [this](CLASS_VARS *, QStringList const &, int, QVariant const &Value) {
            PreconfigSetScrambleState(!Value.toBool());
        },
        Qt::QueuedConnection);

    T_SCREEN_FIELD const Fields[] = {
        {xPRESCREEN_MODE_Desc, xCONFIGSCREEN_MODE_Desc, &TScreenData::Mode},
        {xPRESCREEN_MIXING_MODE_Desc, xCONFIGSCREEN_MIXING_MODE_Desc, &TScreenData::MixingMode},
        {xPRESCREEN_IS_PERSPECTIVE_Desc, xCONFIGSCREEN_IS_PERSPECTIVE_Desc, &TScreenData::IsPerspective},
        {xPRESCREEN_STATUS_MODE_Desc, xCONFIGSCREEN_STATUS_MODE_Desc, &TScreenData::StatusMode},
        {xPRESCREEN_STATUS_MIXING_MODE_Desc, xCONFIGSCREEN_STATUS_MIXING_MODE_Desc, &TScreenData::StatusMixingMode},
        {xPRESCREEN_STATUS_IS_PERSPECTIVE_Desc, xCONFIGSCREEN_STATUS_IS_PERSPECTIVE_Desc,
         &TScreenData::StatusIsPerspective},
        {xPRESCREEN_STATUS_IS_SEAMLESS_Desc, xCONFIGSCREEN_STATUS_IS_SEAMLESS_Desc, &TScreenData::StatusIsSeamless},
    };
    int const LastLayer = ENUM_LAYER_Desc->GetMax();
    for (int Screen : xPRESCREEN_MODE_Desc->GetDimInList(DIM_SCREEN_Desc))
    {
        auto *Entry = new TScreenEntry;
        Entry->Screen = Screen;
        for (T_SCREEN_FIELD const &Field : Fields)
        {
            Entry->Pending.*Field.Field = Field.Pending->GetDefaultValue({Screen}).toInt();
            Entry->Applied.*Field.Field = Field.Applied->GetDefaultValue({Screen}).toInt();
        }
        for (TScreenData *Data : {&Entry->Pending, &Entry->Applied})
        {
            Data->LayerCapabilities.reserve(LastLayer);
            Data->LayerCutAndFill.reserve(LastLayer);
        }
        for (int Layer = 1; Layer <= LastLayer; ++Layer)
        {
            Entry->Pending.LayerCapabilities
                << xPRESCREEN_LAYER_CAPABILITIES_Desc->GetVarSignedDefaultValue({Screen, Layer});
            Entry->Applied.LayerCapabilities
                << xCONFIGSCREEN_LAYER_CAPABILITIES_Desc->GetVarSignedDefaultValue({Screen, Layer});
            Entry->Pending.LayerCutAndFill
                << int(xPRESCREEN_LAYER_CUTNFILL_CAPABILITY_Desc->GetBoolDefaultValue({Screen, Layer}));
            Entry->Applied.LayerCutAndFill
                << int(xCONFIGSCREEN_LAYER_CUTNFILL_CAPABILITY_Desc->GetBoolDefaultValue({Screen, Layer}));
        }
        ScreenList.append(Entry);
    }
}

CLASS_SCREEN_PRECONFIG::~CLASS_SCREEN_PRECONFIG()
{
    qDeleteAll(ScreenList);
}

bool CLASS_SCREEN_PRECONFIG::ReloadModes(bool Applied, char const *Function)
{
    CLASS_VARS_SIGNED<int> *const Mode = Applied ? xCONFIGSCREEN_MODE_Desc : xPRESCREEN_MODE_Desc;
    CLASS_VARS_SIGNED<int> *const MixingMode = Applied ? xCONFIGSCREEN_MIXING_MODE_Desc : xPRESCREEN_MIXING_MODE_Desc;
    CLASS_VARS_BOOL *const IsPerspective = Applied ? xCONFIGSCREEN_IS_PERSPECTIVE_Desc : xPRESCREEN_IS_PERSPECTIVE_Desc;
    for (TScreenEntry *Entry : ScreenList)
    {
        int Index = 0;
        if (!PRECONFIG_Linear(IDX_SCREEN_Desc, {Entry->Screen}, &Index))
        {
            QvTracesLevelError(SCREEN_STEP_LOCATION(Function) + "Unable to linearise the screen index", 0);
            return false;
        }
        TScreenData &D = Applied ? Entry->Applied : Entry->Pending;
        D.Mode = Mode->LinearGetVarSigned(PRECONFIG_SRC, Index);
        D.MixingMode = MixingMode->LinearGetVarSigned(PRECONFIG_SRC, Index);
        D.IsPerspective = IsPerspective->LinearGetBool(PRECONFIG_SRC, Index) ? 1 : 0;
    }
    return true;
}

void CLASS_SCREEN_PRECONFIG::PreConfigUpdate()
{
    if (!ReloadModes(false, "PreConfigUpdate"))
        return;
    PendingDirty = true;
    emit SIGNAL_NeedUpdate();
}

void CLASS_SCREEN_PRECONFIG::SLOT_ConfigUpdate(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (!Value.toBool() || !ReloadModes(true, "SLOT_ConfigUpdate"))
        return;
    AppliedDirty = true;
    emit SIGNAL_NeedUpdate();
}

void CLASS_SCREEN_PRECONFIG::SLOT_PreConfigApply(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (!Value.toBool() || PreconfigInError)
        return;
    T_LAYER_COPIES const Layers(true);
    for (TScreenEntry const *Entry : ScreenList)
    {
        int Index = 0;
        if (!PRECONFIG_Linear(IDX_SCREEN_Desc, {Entry->Screen}, &Index))
        {
            QvTracesLevelError(SCREEN_LOCATION + "Unable to linearise the screen index", 0);
            return;
        }
        TScreenData const &P = Entry->Pending;
        xCONFIGSCREEN_MODE_Desc->LinearSetVarSigned(PRECONFIG_SRC, P.StatusMode, Index);
        xCONFIGSCREEN_MIXING_MODE_Desc->LinearSetVarSigned(PRECONFIG_SRC, P.StatusMixingMode, Index);
        xCONFIGSCREEN_IS_PERSPECTIVE_Desc->LinearSetBool(PRECONFIG_SRC, P.IsPerspective != 0, Index);
        xCONFIGSCREEN_AREA_SELECTION_Desc->SetBoolArray(
            PRECONFIG_SRC, xPRESCREEN_AREA_SELECTION_Desc->GetBoolArray(PRECONFIG_SRC, {Index}), {Index});
        Layers.Copy(Entry->Screen);
    }
    xCONFIGCONFIG_UPDATE_Desc->SetBool(PRECONFIG_SRC, true, {});
}

void CLASS_SCREEN_PRECONFIG::SLOT_PreConfigRecall(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    T_LAYER_COPIES const Layers(false);
    for (TScreenEntry const *Entry : ScreenList)
    {
        int Index = 0;
        if (!PRECONFIG_Linear(IDX_SCREEN_Desc, {Entry->Screen}, &Index))
        {
            QvTracesLevelError(SCREEN_LOCATION + "Unable to linearise the screen index", 0);
            return;
        }
        PRECONFIG_CopyValues(PRECONFIG_SRC,
                             {{xPRESCREEN_MODE_Desc, xCONFIGSCREEN_MODE_Desc},
                              {xPRESCREEN_MIXING_MODE_Desc, xCONFIGSCREEN_MIXING_MODE_Desc},
                              {xPRESCREEN_IS_PERSPECTIVE_Desc, xCONFIGSCREEN_IS_PERSPECTIVE_Desc}},
                             Index);
        xPRESCREEN_AREA_SELECTION_Desc->SetBoolArray(
            PRECONFIG_SRC, xCONFIGSCREEN_AREA_SELECTION_Desc->GetBoolArray(PRECONFIG_SRC, {Index}), {Index});
        Layers.Copy(Entry->Screen);
    }
    xPRECONFIG_UPDATE_Desc->SetBool(PRECONFIG_SRC, true, {});
}

void CLASS_SCREEN_PRECONFIG::SLOT_OutputconfigHasChanged(bool Pending)
{
    bool &Dirty = Pending ? PendingDirty : AppliedDirty;
    if (Dirty)
        return;
    Dirty = true;
    emit SIGNAL_NeedUpdate();
}

void CLASS_SCREEN_PRECONFIG::PreconfigSetScrambleState(bool State)
{
    ScrambleState = State;
    PendingDirty = true;
    emit SIGNAL_NeedUpdate();
}

void CLASS_SCREEN_PRECONFIG::TimerProcess()
{
    if (!ScreenProcess())
        emit SIGNAL_NeedUpdate();
}

void CLASS_SCREEN_PRECONFIG::ConfigCleanAll()
{
    QVector<bool> Present;
    for (int Cell = 0; Cell < ENUM_PROCESSING_CELL_Desc->GetCount(); ++Cell)
        Present << xCARD_STATUS_Desc->GetBoolValue(PRECONFIG_SRC, {Cell + PRECONFIG_FIRST_PROCESSING_CARD});
    ResetPreData(Present, DIM_LAYER_CAPABILITIES_Desc->GetMaxValue() - DIM_LAYER_CAPABILITIES_Desc->GetMinValue() + 1,
                 ENUM_PIPE_SELECT_Desc->GetMax());
}

void CLASS_SCREEN_PRECONFIG::PreConfigLoadScreen(int Screen, bool Pending)
{
    if (Screen < 0 || Screen >= PreData.screens.size())
        return;
    TPreDataScreen &S = PreData.screens[Screen];
    S.paired = false;
    switch (S.mixingMode)
    {
    case MixingSplit:
    case MixingSplitWithGhost:
        S.isSeamless = false;
        S.isUsingGhost = true;
        break;
    case MixingWithGhost:
        S.isSeamless = true;
        S.isUsingGhost = true;
        break;
    case MixingSplitIncreased:
        S.isSeamless = false;
        S.isUsingGhost = false;
        break;
    default:
        S.isSeamless = true;
        S.isUsingGhost = false;
        break;
    }

    if (S.mode == ModeStacked && Screen == ENUM_SCREEN_Desc->GetMin())
        S.mode = ModeDisabled;
    if (S.mode == ModeStacked)
    {
        TPreDataScreen const &Before = PreData.screens.at(Screen - 1);
        S.outputPipes = Before.outputPipes;
        S.outputAreas = Before.outputAreas;
        if (Before.mode == ModeDisabled)
            S.mode = ModeDisabled;
    }
    else if (S.mode == ModeFreestyle)
    {
        int const LastOutput = std::min(ENUM_OUTPUT_Desc->GetMax(), OutputPreconfig->GetOutputCount() - 1);
        for (int Output = 0; Output <= LastOutput; ++Output)
        {
            TOutputData const *R = OutputData(Output, Pending);
            if (R->StatusScreenAuxSelect == Screen + 1 && PRECONFIG_IsActive(R->StatusGlobal) &&
                R->StatusCapability != 0)
            {
                S.outputPipes.append(R->StatusCapability);
                S.outputAreas.append(R->AreaSelect);
            }
        }
    }
    else
    {
        S.outputPipes.clear();
        S.layerScalers.clear();
        return;
    }

    CLASS_VARS_SIGNED<int> *Capabilities =
        Pending ? xPRESCREEN_LAYER_CAPABILITIES_Desc : xCONFIGSCREEN_LAYER_CAPABILITIES_Desc;
    CLASS_VARS_BOOL *CutAndFill =
        Pending ? xPRESCREEN_LAYER_CUTNFILL_CAPABILITY_Desc : xCONFIGSCREEN_LAYER_CUTNFILL_CAPABILITY_Desc;
    CLASS_VARS_BOOL_ARRAY *Areas = Pending ? xPRESCREEN_LAYER_AREA_SELECT_Desc : xCONFIGSCREEN_LAYER_AREA_SELECT_Desc;
    int const LastLayer = ENUM_LAYER_Desc->GetMax();
    for (int Layer = 1; Layer <= LastLayer; ++Layer)
    {
        std::vector<int> const At{Screen, Layer};
        int Capability = Capabilities->GetVarSigned(PRECONFIG_SRC, At);
        if (Capability == 0)
            break;
        bool const Cut = CutAndFill->GetBool(PRECONFIG_SRC, At);
        S.layerCutAndFill.append(Cut ? 1 : 0);
        S.layerAreas.append(Areas->GetBoolArray(PRECONFIG_SRC, At));
        if (Cut)
            Capability = std::min(Capability, 2) * 2;
        S.layerScalers.append(Capability);
    }
    S.screenAreas = (Pending ? xPRESCREEN_AREA_SELECTION_Desc : xCONFIGSCREEN_AREA_SELECTION_Desc)
                        ->GetBoolArray(PRECONFIG_SRC, {Screen});
}

// ---------------------------------------------------------------------------
// Processing

TOutputData *CLASS_SCREEN_PRECONFIG::OutputData(int Output, bool Pending) const
{
    if (Output < 0 || Output >= OutputPreconfig->GetOutputCount())
        return nullptr;
    return Pending ? OutputPreconfig->GetOutputPreconfigData(Output) : OutputPreconfig->GetOutputConfigData(Output);
}

bool CLASS_SCREEN_PRECONFIG::ScreenProcess()
{
    if (PendingDirty && !PendingPass())
        return false;
    if (AppliedDirty)
        return AppliedPass();
    return true;
}

void CLASS_SCREEN_PRECONFIG::LoadScreens(bool Pending)
{
    for (TScreenEntry *Entry : ScreenList)
    {
        TScreenData &D = Pending ? Entry->Pending : Entry->Applied;
        D.StatusMode = D.Mode;
        D.StatusMixingMode = D.MixingMode;
        D.StatusIsPerspective = D.IsPerspective;
        if (Entry->Screen < 0 || Entry->Screen >= PreData.screens.size())
            continue;
        TPreDataScreen &S = PreData.screens[Entry->Screen];
        S.mode = D.Mode;
        S.mixingMode = D.MixingMode;
        S.excluded = D.IsPerspective != 0;
        PreConfigLoadScreen(Entry->Screen, Pending);
    }
}

void CLASS_SCREEN_PRECONFIG::OutputStatusRule(int Output, bool Pending)
{
    TOutputData *R = OutputData(Output, Pending);
    if (R == nullptr)
        return;
    int const Select = R->StatusScreenAuxSelect;
    switch (R->StatusGlobal)
    {
    case PRECONFIG_STATUS_DISABLE:
        R->StatusScreenAuxSelect = 0;
        break;
    case PRECONFIG_STATUS_GROUPED:
        if (TOutputData const *Reference = OutputData(R->StatusOutputRef, Pending))
            R->StatusScreenAuxSelect = Reference->StatusScreenAuxSelect;
        break;
    case PRECONFIG_STATUS_AVAILABLE:
        if (Select == 0)
            break;
        if (Select > LastScreenSelect)
        {
            R->StatusGlobal = PRECONFIG_STATUS_USED;
            break;
        }
        {
            int const Screen = TranslateEnumScreenAuxSelectToEnumScreenAux(Select);
            int const Mode =
                Screen >= 0 && Screen < PreData.screens.size() ? PreData.screens.at(Screen).mode : ModeDisabled;
            if (Mode == ModeDisabled || Mode == ModeStacked)
                R->StatusScreenAuxSelect = 0;
            else
                R->StatusGlobal = PRECONFIG_STATUS_USED;
        }
        break;
    default:
        break;
    }
}

void CLASS_SCREEN_PRECONFIG::PublishAuxLayers(int Output, int LinearIndex, bool Pending, bool Advanced)
{
    TOutputData const *R = OutputData(Output, Pending);
    CLASS_VARS_SIGNED<int> *CountVar =
        Pending ? xPREOUTPUT_STATUS_AUX_LAYER_COUNT_Desc : xCONFIGOUTPUT_STATUS_AUX_LAYER_COUNT_Desc;
    CLASS_VARS_SIGNED<int> *Layers =
        Pending ? xPREOUTPUT_STATUS_AUX_LAYER_CAPABILITIES_Desc : xCONFIGOUTPUT_STATUS_AUX_LAYER_CAPABILITIES_Desc;
    int Count = 0;
    int Capability = 0;
    if (R != nullptr && R->StatusMode == OutputModeAux)
    {
        Count = Advanced ? std::max(R->StatusAuxCapability, 0) : 1;
        Capability = Advanced ? 1 : R->StatusAuxCapability;
    }
    CountVar->LinearSetVarSigned(PRECONFIG_SRC, Count, LinearIndex);
    for (int Layer = 1; Layer <= Count; ++Layer)
        Layers->SetVarSigned(PRECONFIG_SRC, Capability, {Output, Layer});
    Layers->ResetIndex(PRECONFIG_SRC, {Output, 0});
    for (int Layer = Count + 1; Layer < ENUM_LAYER_Desc->GetCount(); ++Layer)
        Layers->ResetIndex(PRECONFIG_SRC, {Output, Layer});
}

bool CLASS_SCREEN_PRECONFIG::ScreenDiffers(TScreenEntry const *Entry, bool *Ok) const
{
    *Ok = true;
    TScreenData const &P = Entry->Pending;
    TScreenData const &A = Entry->Applied;
    int const Screen = Entry->Screen;
    bool Differs = A.StatusMode != P.StatusMode || A.StatusMixingMode != P.StatusMixingMode ||
                   A.StatusIsPerspective != P.StatusIsPerspective;
    if (!Differs)
        Differs = xPRESCREEN_STATUS_AREA_VALIDITY_Desc->GetBoolArray(PRECONFIG_SRC, {Screen}) !=
                  xCONFIGSCREEN_STATUS_AREA_VALIDITY_Desc->GetBoolArray(PRECONFIG_SRC, {Screen});
    int const LastLayer = ENUM_LAYER_Desc->GetMax();
    for (int Layer = 1; Layer <= LastLayer; ++Layer)
    {
        int Index = 0;
        if (!PRECONFIG_Linear(IDX_SCREEN_LAYER_Desc, {Screen, Layer}, &Index))
        {
            QvTracesLevelError(PROCESS_LOCATION + "Unable to linearise the ScreenLayer index", 0);
            *Ok = false;
            return Differs;
        }
        if (xPRESCREEN_STATUS_LAYER_CAPABILITIES_Desc->LinearGetVarSigned(PRECONFIG_SRC, Index) !=
                xCONFIGSCREEN_STATUS_LAYER_CAPABILITIES_Desc->LinearGetVarSigned(PRECONFIG_SRC, Index) ||
            xPRESCREEN_STATUS_CUTNFILL_CAPABILITY_Desc->LinearGetBool(PRECONFIG_SRC, Index) !=
                xCONFIGSCREEN_STATUS_CUTNFILL_CAPABILITY_Desc->LinearGetBool(PRECONFIG_SRC, Index) ||
            xPRESCREEN_STATUS_LAYER_AREA_SELECT_Desc->GetBoolArray(PRECONFIG_SRC, {Screen, Layer}) !=
                xCONFIGSCREEN_STATUS_LAYER_AREA_SELECT_Desc->GetBoolArray(PRECONFIG_SRC, {Screen, Layer}))
            return true;
    }
    return Differs;
}

bool CLASS_SCREEN_PRECONFIG::FitSet(bool Pending)
{
    ConfigCleanAll();
    LoadScreens(Pending);
    int const N = Sizes().Screens;
    bool const Fits = PreMatrixTryFit(N, 0, 0, 0, false, N, 0, 0);
    return ProcessScreen(Fits, Pending);
}

bool CLASS_SCREEN_PRECONFIG::PublishOutputs(bool Pending, T_OUTPUT_TAIL const &Tail)
{
    CLASS_VARS_BOOL *const AuxAdvanced = Pending ? xPREOUTPUT_AUX_ADVANCED_Desc : xCONFIGOUTPUT_AUX_ADVANCED_Desc;
    CLASS_VARS_SIGNED<int> *const Select =
        Pending ? xPREOUTPUT_STATUS_SCREENAUX_SELECT_Desc : xCONFIGOUTPUT_STATUS_SCREENAUX_SELECT_Desc;
    for (int Output : xOUT_STATUS_AVAILABLE_Desc->GetDimInList(DIM_OUTPUT_Desc))
    {
        int Index = 0;
        if (!PRECONFIG_Linear(IDX_OUTPUT_Desc, {Output}, &Index))
        {
            QvTracesLevelError(PROCESS_LOCATION + "Unable to linearise the output index", 0);
            return false;
        }
        OutputStatusRule(Output, Pending);
        TOutputData const *R = OutputData(Output, Pending);
        if (R == nullptr)
            continue;
        bool const Advanced = AuxAdvanced->LinearGetBool(PRECONFIG_SRC, Index);
        Select->LinearSetVarSigned(PRECONFIG_SRC, R->StatusScreenAuxSelect, Index);
        PublishAuxLayers(Output, Index, Pending, Advanced);
        Tail(Output, Index, *R, Advanced);
    }
    return true;
}

bool CLASS_SCREEN_PRECONFIG::PublishScreens(bool Pending, std::function<bool(TScreenEntry const *)> const &Tail)
{
    CLASS_VARS_SIGNED<int> *const Mode = Pending ? xPRESCREEN_STATUS_MODE_Desc : xCONFIGSCREEN_STATUS_MODE_Desc;
    CLASS_VARS_SIGNED<int> *const MixingMode =
        Pending ? xPRESCREEN_STATUS_MIXING_MODE_Desc : xCONFIGSCREEN_STATUS_MIXING_MODE_Desc;
    CLASS_VARS_BOOL *const IsPerspective =
        Pending ? xPRESCREEN_STATUS_IS_PERSPECTIVE_Desc : xCONFIGSCREEN_STATUS_IS_PERSPECTIVE_Desc;
    for (TScreenEntry const *Entry : ScreenList)
    {
        int Index = 0;
        if (!PRECONFIG_Linear(IDX_SCREEN_Desc, {Entry->Screen}, &Index))
        {
            QvTracesLevelError(PROCESS_LOCATION + "Unable to linearise the screen index", 0);
            return false;
        }
        TScreenData const &D = Pending ? Entry->Pending : Entry->Applied;
        Mode->LinearSetVarSigned(PRECONFIG_SRC, D.StatusMode, Index);
        MixingMode->LinearSetVarSigned(PRECONFIG_SRC, D.StatusMixingMode, Index);
        IsPerspective->LinearSetBool(PRECONFIG_SRC, D.StatusIsPerspective != 0, Index);
        if (Tail && !Tail(Entry))
            return false;
    }
    return true;
}

bool CLASS_SCREEN_PRECONFIG::PendingPass()
{
    PendingDirty = false;
    PreconfigInError = false;
    PreconfigChanged = false;
    PreconfigInError = !FitSet(true);
    PreconfigWrite();

    bool const OutputsPublished = PublishOutputs(true, [this](int, int Index, TOutputData const &R, bool) {
        if (!xOUT_STATUS_AVAILABLE_Desc->LinearGetBool(PRECONFIG_SRC, Index))
            return;
        xPREOUTPUT_STATUS_GLOBAL_Desc->LinearSetVarSigned(PRECONFIG_SRC, R.StatusGlobal, Index);
        if (R.StatusGlobal != xCONFIGOUTPUT_STATUS_GLOBAL_Desc->LinearGetVarSigned(PRECONFIG_SRC, Index))
            PreconfigChanged = true;
    });
    if (!OutputsPublished)
        return false;
    bool const ScreensPublished = PublishScreens(true, [this](TScreenEntry const *Entry) {
        bool Ok = true;
        if (ScreenDiffers(Entry, &Ok))
            PreconfigChanged = true;
        return Ok;
    });
    if (!ScreensPublished)
        return false;
    xPRECONFIG_STATUS_CONFIG_ERROR_Desc->SetBool(PRECONFIG_SRC,
                                                 PreconfigInError || OutputPreconfig->IsOutputPreconfigInError(), {});
    xPRECONFIG_STATUS_CONFIG_CHANGED_Desc->SetBool(PRECONFIG_SRC,
                                                   PreconfigChanged || OutputPreconfig->IsOutputConfigHasChanged(), {});
    return true;
}

bool CLASS_SCREEN_PRECONFIG::AppliedPass()
{
    AppliedDirty = false;
    ConfigInError = false;
    bool const Ok = FitSet(false);
    ConfigInError = !Ok;
    if (Ok)
        ConfigWrite();

    bool const OutputsPublished = PublishOutputs(false, [](int Output, int Index, TOutputData const &R, bool Advanced) {
        PRECONFIG_WriteBridge(
            {
                {nPRECONFIG_OUTPUT_GLOBAL_STATUS_Desc, R.StatusGlobal},
                {nPRECONFIG_OUTPUT_SCREEN_AUX_MODE_Desc, R.StatusMode},
                {nPRECONFIG_OUTPUT_DP_BOX_MODE_Desc, R.StatusDpBoxMode},
                {nPRECONFIG_OUTPUT_GROUP_Desc, R.StatusGroup},
                {nPRECONFIG_OUTPUT_CAPABILITY_Desc, R.StatusMode == 0 ? R.StatusCapability : R.StatusAuxCapability},
                {nPRECONFIG_OUTPUT_SCREEN_AUX_SELECT_Desc, R.StatusScreenAuxSelect},
                {nPRECONFIG_OUTPUT_ROTATION_ENABLE_Desc, R.StatusRotationEnable},
                {nPRECONFIG_OUTPUT_AUX_ADVANCED_Desc, Advanced ? 1 : 0},
                {nPRECONFIG_OUTPUT_REF_Desc, R.StatusOutputRef},
                {nPRECONFIG_OUTPUT_AREA_SELECT_Desc, R.AreaSelect},
            },
            Index);
        if (xOUT_STATUS_AVAILABLE_Desc->LinearGetBool(PRECONFIG_SRC, Index))
        {
            xCONFIGOUTPUT_STATUS_GLOBAL_Desc->LinearSetVarSigned(PRECONFIG_SRC, R.StatusGlobal, Index);
            xOUT_AOI_STATUS_GLOBAL_Desc->SetVarSigned(PRECONFIG_HARDWARE, R.StatusGlobal, {Output});
        }
    });
    if (!OutputsPublished || !PublishScreens(false, nullptr))
        return false;
    xCONFIGCONFIG_STATUS_CONFIG_ERROR_Desc->SetBool(PRECONFIG_SRC,
                                                    ConfigInError || OutputPreconfig->IsOutputConfigInError(), {});
    PreconfigChanged = false;
    xPRECONFIG_STATUS_CONFIG_CHANGED_Desc->SetBool(PRECONFIG_SRC, false, {});
    nPRECONFIG_BRIDGE_UPDATE_Desc->SetBool(PRECONFIG_SRC, true, {});
    PRECONFIG_SingleShot(BridgeDelayMs, this,
                         []() { nPRECONFIG_BRIDGE_DONE_Desc->LinearSetBool(PRECONFIG_HARDWARE, true, 0); });
    return true;
}

#include "moc_PRECONFIG_ClassScreenPreconfig.cpp"
