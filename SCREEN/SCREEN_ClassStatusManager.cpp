/*
 * Derives on-air information from the screens' layer sources and drives the GPO states and plug
 * LEDs. ReadScreens takes a snapshot of the program and preview sources of each screen in use;
 * SLOT_IsOnProgramOrPreview turns it into the flags of inputs and stills and passes it on to Tally
 * for the GPOs in tally mode. Outside tally mode a GPO follows its command variable instead. The
 * plug LEDs are independent of this: Blink shows a temporary colour and a timer sets the final
 * one.
 */
#include "SCREEN_ClassStatusManager.h"

#include "SCREEN_Clock.h"
#include "SCREEN_GroupStatus.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"

namespace
{
QStringList const &Read = VAR_EVT_SRC_INTERNAL;
// Results are written under a different source list than the one used for most reads.
QStringList const &Write = VAR_EVT_SRC_COM_INTERN;

constexpr int GpoModeTally = 1;
constexpr int BlinkMs = 5000;
// ENUM_LED_COLOR
constexpr int LedOff = 0;
constexpr int LedRed = 1;
constexpr int LedGreen = 2;
constexpr int LedOrangeBlink = 3;
// Tally lists are tested against "LIVE_1" to "LIVE_24" only.
constexpr int TallyLastLive = 24;

// Sources count from 1 and list bits from 0: source 1 tests bit 0, source 24 tests bit 23. Source
// 0 and anything above 24 give false, and a short list is never read past its end.
bool IsTallySource(int Source, QBitArray const &List)
{
    return Source >= 1 && Source <= TallyLastLive && Source - 1 < List.size() && List.testBit(Source - 1);
}
}

CLASS_STATUS_MANAGER::CLASS_STATUS_MANAGER(QObject *Parent)
    : QObject(Parent), InputPlugBlinking(ENUM_INPUT_Desc->GetCount()), OutputPlugBlinking(ENUM_OUTPUT_Desc->GetCount())
{
    // Announces the GPIO lines as available before any handler is connected.
    GPIOInit();

    connect(xGPIO_OUT_CMD_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_STATUS_MANAGER::SLOT_InputTallyGPOCmd2State, Qt::QueuedConnection);
    connect(xGPIO_OUT_MODE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_STATUS_MANAGER::SLOT_InputTallySetGPOMode, Qt::QueuedConnection);
    connect(xGPIO_OUT_TALLY_INPUT_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_STATUS_MANAGER::SLOT_InputTallyListTriggerChanged, Qt::QueuedConnection);
    // The slot takes no arguments; Qt lets a receiver drop those of the signal. It recomputes
    // everything, so it does not matter which layer or screen changed.
    connect(xPE_INPUTNUM_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_STATUS_MANAGER::SLOT_IsOnProgramOrPreview, Qt::QueuedConnection);
    connect(xSCREENAUXGROUP_STATUS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_STATUS_MANAGER::SLOT_IsOnProgramOrPreview, Qt::QueuedConnection);
    // At start-up the recalled layers and statuses are on air while no layer
    // source or group status changes: the flags are computed from them once
    // the first applied configuration has reached the screens (their layer
    // counts and use). A start-up cut after it recomputes them as any status
    // change does.
    connect(
        nPRECONFIG_BRIDGE_DONE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
        [this](CLASS_VARS *, QStringList const &, int, QVariant const &Value) {
            if (Value.toBool())
                SLOT_IsOnProgramOrPreview();
        },
        Qt::QueuedConnection);
    connect(
        xIN_PLUG_BLINK_LED_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
        [this](CLASS_VARS *, QStringList const &, int Plug, QVariant const &Value) {
            // Only a change to true starts a blink; the end of it is decided by the timer in
            // Blink, not by this variable going back to false.
            if (Value.toBool())
                Blink(InputPlugBlinking, xIN_PLUG_LED_COLOR_STATUS_Desc, Plug, false);
        },
        Qt::QueuedConnection);
    connect(
        xOUT_PLUG_BLINK_LED_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
        [this](CLASS_VARS *, QStringList const &, int Plug, QVariant const &Value) {
            if (Value.toBool())
                Blink(OutputPlugBlinking, xOUT_PLUG_LED_COLOR_STATUS_Desc, Plug, true);
        },
        Qt::QueuedConnection);
}

void CLASS_STATUS_MANAGER::GPIOInit()
{
    for (int Gpo : xGPIO_OUT_AVAILABLE_Desc->GetDimInList(DIM_GPO_Desc))
        xGPIO_OUT_AVAILABLE_Desc->SetBool(Write, true, {Gpo});
    for (int Gpi : xGPIO_IN_AVAILABLE_Desc->GetDimInList(DIM_GPI_Desc))
        xGPIO_IN_AVAILABLE_Desc->SetBool(Write, true, {Gpi});
}

void CLASS_STATUS_MANAGER::SLOT_InputTallyGPOCmd2State(CLASS_VARS *, QStringList const &, int Gpo,
                                                       QVariant const &Value)
{
    // In other modes the command does not touch the state, but it is not lost:
    // SLOT_InputTallySetGPOMode reads the command variable again when the mode changes. Command,
    // mode and state share the GPO as linear index.
    if (xGPIO_OUT_MODE_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_COM_INTERN, Gpo) == 0)
        xGPIO_OUT_STATE_Desc->LinearSetBool(Write, Value.toBool(), Gpo);
}

void CLASS_STATUS_MANAGER::SLOT_InputTallySetGPOMode(CLASS_VARS *, QStringList const &, int Gpo, QVariant const &Value)
{
    if (Value.toInt() == GpoModeTally)
    {
        // The state is computed at once, since the mode change alone brings no layer or status
        // event that would do it.
        Gpo_IsOnProgramOrPreviewTaked(Gpo);
        return;
    }
    bool const Command = xGPIO_OUT_CMD_Desc->LinearGetBoolValue(VAR_EVT_SRC_COM_INTERN, Gpo);
    xGPIO_OUT_STATE_Desc->LinearSetBool(Write, Command, Gpo);
}

void CLASS_STATUS_MANAGER::SLOT_InputTallyListTriggerChanged(CLASS_VARS *Var, QStringList const &, int LinearIndex,
                                                             QVariant const &)
{
    // The list is indexed by {GPO, screen}. Only the GPO matters here, because its state combines
    // all screens.
    std::vector<int> Index;
    Var->GetIndexInList(LinearIndex, Index);
    if (Index.empty())
        return;
    if (xGPIO_OUT_MODE_Desc->GetVarSignedValue(Read, {Index.front()}) == GpoModeTally)
        Gpo_IsOnProgramOrPreviewTaked(Index.front());
}

QVector<CLASS_STATUS_MANAGER::T_SCREEN_VIEW> CLASS_STATUS_MANAGER::ReadScreens()
{
    QVector<T_SCREEN_VIEW> Screens;
    int const FirstLayer = DIM_LAYER_Desc->GetMinValue();
    int const Layers = DIM_LAYER_Desc->GetNumberOfValues();
    for (int Screen = DIM_SCREENAUX_Desc->GetMinValue(); Screen <= DIM_SCREENAUX_Desc->GetMaxValue(); ++Screen)
    {
        // Screens out of use or without layers are left out, so their remaining sources set
        // neither flags nor tallies.
        if (!xSCREENAUXGROUP_STATUS_IS_USED_Desc->GetBool(Read, {Screen}) ||
            xSCREEN_STATUS_LAYER_COUNT_Desc->GetVarSigned(Read, {Screen}) <= 0)
            continue;
        int const Status = xSCREENAUXGROUP_STATUS_Desc->GetVarSigned(Read, {Screen});
        int const Up = xSCREENAUXGROUP_PRESET_UP_Desc->GetVarSigned(Read, {Screen});
        int const Down = xSCREENAUXGROUP_PRESET_DOWN_Desc->GetVarSigned(Read, {Screen});
        // The status tells which of the two presets is on air. With up = 1 and down = 2, an
        // up-side status gives program 1 and preview 2, any other the reverse. A status of 2 or
        // more counts as a transition.
        T_SCREEN_VIEW View{Screen,
                           SCREEN_StatusIsUpSide(Status) ? Up : Down,
                           SCREEN_StatusIsUpSide(Status) ? Down : Up,
                           Status >= 2,
                           {},
                           {}};
        // The pairs hold pointers into the local View, so both source lists must be filled before
        // View is appended to the result.
        for (auto Buffer :
             {std::make_pair(View.Program, &View.ProgramSources), std::make_pair(View.Preview, &View.PreviewSources)})
        {
            bool Ok = false;
            int const Base = xPE_INPUTNUM_Desc->GetLinearIndex({Screen, Buffer.first, FirstLayer}, &Ok);
            Buffer.second->resize(Layers);
            // Layers are read at consecutive positions from the first one, which requires the
            // layer to be the last index of the variable. If the lookup failed, all layers read as
            // 0, meaning no source.
            for (int Layer = 0; Layer < Layers; ++Layer)
                (*Buffer.second)[Layer] = Ok ? xPE_INPUTNUM_Desc->LinearGetVarSigned(Read, Base + Layer) : 0;
        }
        Screens.append(View);
    }
    return Screens;
}

// On when an input of the GPO's list for a screen is on that screen's program;
// during a transition also on its preview, on layers whose program source is
// not one of the tallied inputs.
void CLASS_STATUS_MANAGER::Tally(int Gpo, QVector<T_SCREEN_VIEW> const &Screens)
{
    bool On = false;
    for (T_SCREEN_VIEW const &View : Screens)
    {
        QBitArray const List = xGPIO_OUT_TALLY_INPUT_Desc->GetBoolArrayValue(Read, {Gpo, View.Screen});
        // An empty list cannot match, so the layers of this screen need no check.
        if (CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(List))
            continue;
        for (int Layer = 0; Layer < View.ProgramSources.size() && !On; ++Layer)
        {
            int const ProgramSource = View.ProgramSources.at(Layer);
            // A program source from 1 to 24 decides the layer alone. With only input 3 in the list
            // and 3 on preview during a transition, a layer with program source 5 stays off, while
            // one with program source 0 turns the GPO on.
            if (ProgramSource >= 1 && ProgramSource <= TallyLastLive)
                On = IsTallySource(ProgramSource, List);
            else
                On = View.InTransition && IsTallySource(View.PreviewSources.at(Layer), List);
        }
        if (On)
            break;
    }
    // Written in every case, so a GPO whose inputs have left the air is switched off.
    xGPIO_OUT_STATE_Desc->SetBool(Write, On, {Gpo});
}

void CLASS_STATUS_MANAGER::Gpo_IsOnProgramOrPreviewTaked(int Gpo)
{
    Tally(Gpo, ReadScreens());
}

void CLASS_STATUS_MANAGER::SLOT_IsOnProgramOrPreview()
{
    // The loop below only ever writes true, so flags of sources no longer in use have to be
    // cleared first.
    xIN_IS_ON_PROGRAM_Desc->ResetVar(Write);
    xIN_IS_ON_PREVIEW_Desc->ResetVar(Write);
    xSTILL_SLOT_IS_ON_PROGRAM_Desc->ResetVar(Write);
    xSTILL_SLOT_IS_ON_PREVIEW_Desc->ResetVar(Write);

    // Each flag is written true the first time a source sets it; later writes
    // of the pass would change nothing.
    CLASS_VARS_BOOL *const Flags[4] = {xIN_IS_ON_PROGRAM_Desc, xIN_IS_ON_PREVIEW_Desc, xSTILL_SLOT_IS_ON_PROGRAM_Desc,
                                       xSTILL_SLOT_IS_ON_PREVIEW_Desc};
    // Same order as Flags, and each array is sized for the items of its flag variable; Kind
    // indexes both.
    QBitArray Written[4] = {QBitArray(ENUM_INPUT_Desc->GetCount()), QBitArray(ENUM_INPUT_Desc->GetCount()),
                            QBitArray(DIM_STILL_Desc->GetNumberOfValues()),
                            QBitArray(DIM_STILL_Desc->GetNumberOfValues())};
    QVector<T_SCREEN_VIEW> const Screens = ReadScreens();
    for (T_SCREEN_VIEW const &View : Screens)
        for (int Preset = DIM_PRESET_Desc->GetMinValue(); Preset <= DIM_PRESET_Desc->GetMaxValue(); ++Preset)
        {
            // A buffer that is both program and preview counts as program.
            bool const OnProgram = Preset == View.Program;
            // Presets that are neither program nor preview of this screen are not looked at.
            if (!OnProgram && Preset != View.Preview)
                continue;
            for (int Source : OnProgram ? View.ProgramSources : View.PreviewSources)
            {
                if (Source == 0)
                    continue;
                // Kind is 0 for program and 1 for preview; stills add 2. A still on preview
                // therefore ends at 3, the last entry of Flags.
                int Kind = OnProgram ? 0 : 1;
                int Item = TranslateEnumInputLayerToEnumInput(Source);
                if (Item == -1)
                {
                    Kind += 2;
                    Item = TranslateEnumInputLayerToEnumStill(Source);
                }
                // Drops sources that are neither input nor still, and items already flagged
                // through another layer or screen.
                if (Item < 0 || Item >= Written[Kind].size() || Written[Kind].testBit(Item))
                    continue;
                Written[Kind].setBit(Item);
                Flags[Kind]->SetBool(Write, true, {Item});
            }
        }

    // The tallies use the snapshot the flags were computed from, so both describe the same moment
    // and the screens are read once.
    for (int Gpo : xGPIO_OUT_AVAILABLE_Desc->GetDimInList(DIM_GPO_Desc))
        if (xGPIO_OUT_MODE_Desc->GetVarSignedValue(VAR_EVT_SRC_COM_INTERN, {Gpo}) == GpoModeTally)
            Tally(Gpo, Screens);
}

void CLASS_STATUS_MANAGER::Blink(QBitArray &Blinking, CLASS_VARS_SIGNED<int> *Colour, int Plug, bool Output)
{
    // A request during a running blink is ignored, so each plug has at most one timer pending.
    if (Plug < 0 || Plug >= Blinking.size() || Blinking.testBit(Plug))
        return;
    Blinking.setBit(Plug);
    Colour->LinearSetVarSigned(Write, LedOrangeBlink, Plug);
    // Blinking is captured by reference and used when the timer fires, so it must be a member of
    // this object and not a local of the caller.
    SCREEN_ClockSingleShot(BlinkMs, this, [this, &Blinking, Colour, Plug, Output] {
        int End = LedGreen;
        // The selection is read when the blink ends, so a change made meanwhile counts: an output
        // on a screen turns red, one without goes off. Inputs turn green.
        if (Output)
            End = xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc->LinearGetVarSigned(Read, Plug) != 0 ? LedRed : LedOff;
        Colour->LinearSetVarSigned(Write, End, Plug);
        // Only now can the plug blink again.
        Blinking.clearBit(Plug);
    });
}
