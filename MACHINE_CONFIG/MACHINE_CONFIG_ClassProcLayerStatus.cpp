/*
 * Works out, for each layer of each screen, whether its source fits the available capacity, in
 * both the down and the up preset, and writes the result to two status variables. Ordinary screens
 * judge each layer by itself against its own capability. Auxiliary screens share one pool of
 * layers, so they are recomputed as a whole. Changes of content, capability, preset or layer count
 * refresh the screen concerned through queued slots, while changes of an input's or still's
 * capability start a short timer that refreshes everything.
 */
#include "MACHINE_CONFIG_ClassProcLayerStatus.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <vector>

namespace
{
enum : int
{
    STATUS_OFF = 0,
    STATUS_OPEN = 1,
    STATUS_PREEMPTED = 6,
    STATUS_OUT_OF_CAPACITY = 8,
};

constexpr int FirstAuxScreen = 24; // DIM_SCREENAUX: S1 to S24, then A1 to A24

int Read(CLASS_VARS_SIGNED<int> *Var, std::vector<int> const &Index)
{
    return Var->GetVarSigned(VAR_EVT_SRC_INTERNAL, Index);
}

// The capability a layer source (ENUM_INPUTLAYER) needs; screens count as a
// source on auxiliary screens only.
int SourceNeed(int Source, bool AuxScreen)
{
    // Each translation gives a negative result when the source is not of its kind, so the kinds
    // are tried in turn.
    int const Input = TranslateEnumInputLayerToEnumInput(Source);
    if (Input >= 0)
        return Read(xIN_CONFIG_STATUS_CAPABILITY_Desc, {Input});
    int const Still = TranslateEnumInputLayerToEnumStill(Source);
    if (Still >= 0)
        return Read(xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc, {Still});
    if (AuxScreen)
    {
        int const Screen = TranslateEnumInputLayerToEnumScreen(Source);
        if (Screen >= 0)
            return Read(xCONFIGSCREEN_STATUS_OUTPUT_CAPABILITIES_Desc, {Screen});
    }
    // Anything else needs no capacity and so never runs out of it; on ordinary screens this
    // includes a screen used as source.
    return 0;
}

// Statuses of layers 0 to Count + 1 of an auxiliary screen in one preset:
// a source takes as many layers as it needs, the first OPEN, the others
// PREEMPTED; one that no longer fits is OUT_OF_CAPACITY.
std::vector<int> AuxStatuses(int Screen, CLASS_VARS_SIGNED<int> *PresetSelector, int Count)
{
    std::vector<int> Statuses;
    Statuses.reserve(Count + 2);
    int Layer = DIM_LAYER_Desc->GetMinValue();
    for (;;)
    {
        int const Preset = Read(PresetSelector, {Screen});
        int const Need = SourceNeed(Read(xPE_INPUTNUM_Desc, {Screen, Preset, Layer}), true);
        int Last = Layer;
        // Count + 1 - Layer is the number of layers left up to Count. With Count 4 and needs of 2,
        // 4, 1 and 1 at layers 0, 2, 3 and 4, the statuses are OPEN, PREEMPTED, OUT_OF_CAPACITY,
        // OPEN, OPEN. Layer 5 has nothing left, so any source there is OUT_OF_CAPACITY.
        if (Count + 1 - Layer < Need)
            Statuses.push_back(STATUS_OUT_OF_CAPACITY);
        else
        {
            Statuses.push_back(STATUS_OPEN);
            for (int Extra = 1; Extra < Need; ++Extra)
                Statuses.push_back(STATUS_PREEMPTED);
            // A source that fits ends at Count at the latest, so the walk always reaches layer
            // Count + 1 before it stops. A source that does not fit uses up only its own layer,
            // and the next layer is judged afresh.
            if (Need > 1)
                Last = Layer + Need - 1;
        }
        if (Last > Count)
            break;
        Layer = Last + 1;
    }
    return Statuses;
}
}

CLASS_PROC_LAYER_STATUS::CLASS_PROC_LAYER_STATUS(QObject *Parent) : QObject(Parent), Timer(new QTimer(this))
{
    Timer->setObjectName(QStringLiteral("TIMER_CLASS_PROC_LAYER_STATUS"));
    // Capability changes can come in bursts; the single shot gathers those within 20 ms into one
    // full refresh.
    Timer->setInterval(20);
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, &CLASS_PROC_LAYER_STATUS::RefreshAllScreen, Qt::QueuedConnection);
    connect(xPE_INPUTNUM_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_PROC_LAYER_STATUS::LayerContentChangedRequest, Qt::QueuedConnection);
    connect(xSCREENLAYER_STATUS_CAPABILITY_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_PROC_LAYER_STATUS::LayerCapabilityChangedRequest, Qt::QueuedConnection);
    for (CLASS_VARS *Var : std::initializer_list<CLASS_VARS *>{
             xSCREENAUXGROUP_PRESET_DOWN_Desc, xSCREENAUXGROUP_PRESET_UP_Desc, xSCREEN_STATUS_LAYER_COUNT_Desc})
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_PROC_LAYER_STATUS::PresetUpDownChangedRequest,
                Qt::QueuedConnection);
    for (CLASS_VARS *Var : std::initializer_list<CLASS_VARS *>{xIN_CONFIG_STATUS_CAPABILITY_Desc,
                                                               xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc})
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_PROC_LAYER_STATUS::StillInputConfigChangedRequest,
                Qt::QueuedConnection);
}

void CLASS_PROC_LAYER_STATUS::RefreshScreenLayer(int Screen, int Layer)
{
    // On an auxiliary screen a source's need shifts the layers after it, so one changed layer can
    // alter the status of others.
    if (Screen >= FirstAuxScreen)
        RefreshAuxScreenLayerStatut(Screen);
    else
        RefreshLayerStatut(Layer, Screen);
}

void CLASS_PROC_LAYER_STATUS::LayerContentChangedRequest(CLASS_VARS *, T_VAR_EVT_SRC const &, int LinearIndex,
                                                         QVariant const &)
{
    std::vector<int> Index; // screen, preset, layer
    IDX_SCREENAUX_PRESET_LAYER_Desc->GetIndexInList(LinearIndex, Index);
    // The preset in Index[1] is not needed: the refresh reads the presets now selected as down and
    // up. An index that does not decode into three parts is ignored.
    if (Index.size() == 3)
        RefreshScreenLayer(Index[0], Index[2]);
}

void CLASS_PROC_LAYER_STATUS::LayerCapabilityChangedRequest(CLASS_VARS *, T_VAR_EVT_SRC const &, int LinearIndex,
                                                            QVariant const &)
{
    std::vector<int> Index; // screen, layer
    IDX_SCREENAUX_LAYER_Desc->GetIndexInList(LinearIndex, Index);
    if (Index.size() == 2)
        RefreshScreenLayer(Index[0], Index[1]);
}

// A preset selector or layer-count change refreshes layers 0 to 127 of a
// screen (the last layer is left to the full refresh).
void CLASS_PROC_LAYER_STATUS::PresetUpDownChangedRequest(CLASS_VARS *, T_VAR_EVT_SRC const &, int LinearIndex,
                                                         QVariant const &)
{
    std::vector<int> Index;
    IDX_SCREENAUX_Desc->GetIndexInList(LinearIndex, Index);
    if (Index.empty())
        return;
    int const Screen = Index[0];
    if (Screen >= FirstAuxScreen)
    {
        RefreshAuxScreenLayerStatut(Screen);
        return;
    }
    for (int Layer = DIM_LAYER_Desc->GetMinValue(); Layer < DIM_LAYER_Desc->GetMaxValue(); ++Layer)
        RefreshLayerStatut(Layer, Screen);
}

void CLASS_PROC_LAYER_STATUS::StillInputConfigChangedRequest(CLASS_VARS *, T_VAR_EVT_SRC const &, int, QVariant const &)
{
    // A running timer is not restarted, so steady changes can't keep postponing the refresh.
    if (!Timer->isActive())
        Timer->start();
}

// Takes the layer before the screen, the reverse of RefreshScreenLayer; both are int, so swapped
// arguments would compile.
void CLASS_PROC_LAYER_STATUS::RefreshLayerStatut(int Layer, int Screen)
{
    int const Capability = Read(xSCREENLAYER_STATUS_CAPABILITY_Desc, {Screen, Layer});
    int Statuses[2] = {STATUS_OFF, STATUS_OFF};
    // A layer without capability reports OFF on both sides, whatever its source needs.
    if (Capability != 0)
    {
        CLASS_VARS_SIGNED<int> *const Selectors[2] = {xSCREENAUXGROUP_PRESET_DOWN_Desc, xSCREENAUXGROUP_PRESET_UP_Desc};
        for (int Side = 0; Side < 2; ++Side)
        {
            int const Preset = Read(Selectors[Side], {Screen});
            int const Need = SourceNeed(Read(xPE_INPUTNUM_Desc, {Screen, Preset, Layer}), false);
            // A source that fits also reports OFF here, not OPEN: need 2 against capability 1
            // gives OUT_OF_CAPACITY, against capability 2 OFF.
            Statuses[Side] = Need > Capability ? STATUS_OUT_OF_CAPACITY : STATUS_OFF;
        }
    }
    xSCREENLAYER_STATUS_LAYER_DOWN_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, Statuses[0], {Screen, Layer});
    xSCREENLAYER_STATUS_LAYER_UP_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, Statuses[1], {Screen, Layer});
}

void CLASS_PROC_LAYER_STATUS::RefreshAuxScreenLayerStatut(int Screen)
{
    // Read once and used for both presets and the loop, so that both lists hold the Count + 2
    // entries indexed below.
    int const Count = Read(xSCREEN_STATUS_LAYER_COUNT_Desc, {Screen});
    std::vector<int> const Down = AuxStatuses(Screen, xSCREENAUXGROUP_PRESET_DOWN_Desc, Count);
    std::vector<int> const Up = AuxStatuses(Screen, xSCREENAUXGROUP_PRESET_UP_Desc, Count);
    for (int Layer = 0; Layer <= Count + 1; ++Layer)
    {
        xSCREENLAYER_STATUS_LAYER_DOWN_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, Down[Layer], {Screen, Layer});
        xSCREENLAYER_STATUS_LAYER_UP_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, Up[Layer], {Screen, Layer});
    }
}

void CLASS_PROC_LAYER_STATUS::RefreshAllScreen()
{
    // Covers everything because a changed input or still does not tell which layers show it. Both
    // upper bounds are inclusive, and one call handles all layers of an auxiliary screen.
    for (int Screen = DIM_SCREENAUX_Desc->GetMinValue(); Screen <= DIM_SCREENAUX_Desc->GetMaxValue(); ++Screen)
    {
        if (Screen >= FirstAuxScreen)
            RefreshAuxScreenLayerStatut(Screen);
        else
            for (int Layer = DIM_LAYER_Desc->GetMinValue(); Layer <= DIM_LAYER_Desc->GetMaxValue(); ++Layer)
                RefreshLayerStatut(Layer, Screen);
    }
}

#include "moc_MACHINE_CONFIG_ClassProcLayerStatus.cpp"
