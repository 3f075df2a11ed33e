#include "SCREEN_ClassControlManager.h"

#include "SCREEN_Clock.h"
#include "SCREEN_GroupStatus.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"

namespace
{
QStringList const &Read = VAR_EVT_SRC_INTERNAL;
QStringList const &Write = VAR_EVT_SRC_COM_INTERN;

// ENUM_SCREENGROUP_STATUS
enum
{
    AT_DOWN = 0,
    AT_UP = 1,
    EFFECT_FROM_DOWN = 2,
    EFFECT_FROM_UP = 3,
    COPY_FROM_DOWN = 4,
    COPY_FROM_UP = 5
};
// ENUM_TAKE
enum
{
    TAKE_OFF = 0,
    TAKE_TO_UP = 1,
    TAKE_TO_DOWN = 2
};

CLASS_VARS_SIGNED<int> *SignedVar(CLASS_VARS *Var)
{
    return static_cast<CLASS_VARS_SIGNED<int> *>(Var);
}

// The layer parameters a copy moves, in copy order (xSCREEN_PRESET_ID apart).
QList<CLASS_VARS *> const &LayerParameters()
{
    static QList<CLASS_VARS *> const List{xPE_INPUTNUM_Desc,
                                          xPE_COLOR_RED_Desc,
                                          xPE_COLOR_BLUE_Desc,
                                          xPE_COLOR_GREEN_Desc,
                                          xPE_ASPECT_OVERRIDE_Desc,
                                          xPE_EFFECT_FLAGS_Desc,
                                          xPE_ANCHOR_Desc,
                                          xPE_OPACITY_Desc,
                                          xPE_POSH_Desc,
                                          xPE_POSV_Desc,
                                          xPE_POSZ_Desc,
                                          xPE_SIZEH_Desc,
                                          xPE_SIZEV_Desc,
                                          xPE_ROTH_Desc,
                                          xPE_ROTV_Desc,
                                          xPE_ROTZ_Desc,
                                          xPE_CROP_TOP_Desc,
                                          xPE_CROP_BOTTOM_Desc,
                                          xPE_CROP_LEFT_Desc,
                                          xPE_CROP_RIGHT_Desc,
                                          xPE_MASK_TYPE_Desc,
                                          xPE_MASK_CURVE_Desc,
                                          xPE_MASK_INPUTNUM_Desc,
                                          xPE_MASK_EFFECT_FLAGS_Desc,
                                          xPE_MASK_CROP_TOP_Desc,
                                          xPE_MASK_CROP_BOTTOM_Desc,
                                          xPE_MASK_CROP_LEFT_Desc,
                                          xPE_MASK_CROP_RIGHT_Desc,
                                          xPE_BORDER_EDGE_FLAGS_Desc,
                                          xPE_BORDER_EDGE_RADIUS_Desc,
                                          xPE_BORDER_EDGE_COLOR_RED_Desc,
                                          xPE_BORDER_EDGE_COLOR_GREEN_Desc,
                                          xPE_BORDER_EDGE_COLOR_BLUE_Desc,
                                          xPE_BORDER_EDGE_OPACITY_Desc,
                                          xPE_BORDER_EDGE_SIZE_H_Desc,
                                          xPE_BORDER_EDGE_SIZE_V_Desc,
                                          xPE_BORDER_SHADOW_FLAGS_Desc,
                                          xPE_BORDER_SHADOW_RADIUS_Desc,
                                          xPE_BORDER_SHADOW_COLOR_RED_Desc,
                                          xPE_BORDER_SHADOW_COLOR_GREEN_Desc,
                                          xPE_BORDER_SHADOW_COLOR_BLUE_Desc,
                                          xPE_BORDER_SHADOW_POS_H_Desc,
                                          xPE_BORDER_SHADOW_POS_V_Desc,
                                          xPE_TRANSITION_FLAGS_Desc,
                                          xPE_OPENING_TRANSITION_Desc,
                                          xPE_OPENING_TRANSITION_WAY_Desc,
                                          xPE_CLOSING_TRANSITION_Desc,
                                          xPE_CLOSING_TRANSITION_WAY_Desc,
                                          xPE_FLYING_TYPE_Desc,
                                          xPE_BEZIER_PT1_POSH_Desc,
                                          xPE_BEZIER_PT1_POSV_Desc,
                                          xPE_BEZIER_PT1_POSZ_Desc,
                                          xPE_BEZIER_PT2_POSH_Desc,
                                          xPE_BEZIER_PT2_POSV_Desc,
                                          xPE_BEZIER_PT2_POSZ_Desc,
                                          xPE_OPENING_START_OFFSET_Desc,
                                          xPE_OPENING_END_OFFSET_Desc,
                                          xPE_CLOSING_START_OFFSET_Desc,
                                          xPE_CLOSING_END_OFFSET_Desc,
                                          xPE_OPENING_CLOSING_RATIO_Desc,
                                          xPE_TBAR_TYPE_Desc,
                                          xPE_TBAR_BEZIER_PT1_Desc,
                                          xPE_TBAR_BEZIER_PT2_Desc};
    return List;
}
}

CLASS_CONTROL_MANAGER::CLASS_CONTROL_MANAGER(QObject *Parent)
    : QObject(Parent), TBarMax(xSCREENAUXGROUP_TBAR_Desc->GetVarSignedMaxValue()),
      TBarMin(xSCREENAUXGROUP_TBAR_Desc->GetVarSignedMinValue()), PauseTakeTimer(this),
      PendingTakes(DIM_SCREENAUXGROUP_Desc->GetNumberOfValues())
{
    PauseTakeTimer.setObjectName(QStringLiteral("TIMER_PAUSE_TAKE_BUTTON"));
    PauseTakeTimer.setSingleShot(true);

    connect(&PauseTakeTimer, &QTimer::timeout, this, &CLASS_CONTROL_MANAGER::TimerEvent, Qt::QueuedConnection);
    connect(xSCREEN_STATUS_MODE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_CONTROL_MANAGER::SLOT_ScreenAuxGroupStatusIsUsedOrNot, Qt::QueuedConnection);
    connect(xSCREENAUXGROUP_TAKE_CUT_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_CONTROL_MANAGER::SLOT_TakeCutChangeValue, Qt::QueuedConnection);
    connect(xSCREENAUXGROUP_TBAR_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_CONTROL_MANAGER::SLOT_TBarChangeVlaue, Qt::QueuedConnection);
    connect(xSCREENAUXGROUP_PRESET_STEPBACK_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_CONTROL_MANAGER::SLOT_StepBackChangeValue, Qt::QueuedConnection);
    connect(xSCREENAUXGROUP_TAKE_UP_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_CONTROL_MANAGER::SLOT_TakeIsUp, Qt::QueuedConnection);
    connect(xSCREENAUXGROUP_TAKE_DOWN_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_CONTROL_MANAGER::SLOT_TakeIsDown, Qt::QueuedConnection);
    connect(xSCREENAUXGROUP_TAKE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_CONTROL_MANAGER::SLOT_Take,
            Qt::QueuedConnection);
    connect(xSCREENAUXGROUP_PRESET_COPY_FROM_MAIN_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_CONTROL_MANAGER::SLOT_PresetCopyFromMain, Qt::QueuedConnection);
}

int CLASS_CONTROL_MANAGER::Status(int Group)
{
    return xSCREENAUXGROUP_STATUS_Desc->GetVarSigned(Read, {Group});
}

int CLASS_CONTROL_MANAGER::PresetVar(CLASS_VARS *Var, int Group)
{
    return SignedVar(Var)->GetVarSigned(Read, {Group});
}

void CLASS_CONTROL_MANAGER::SetStatusAndTBar(int Group, int TBar, int NewStatus)
{
    xSCREENAUXGROUP_STATUS_TBAR_Desc->SetVarSigned(Write, TBar, {Group});
    xSCREENAUXGROUP_STATUS_Desc->SetVarSigned(Write, NewStatus, {Group});
}

void CLASS_CONTROL_MANAGER::StartPause(int Group, CLASS_VARS *TimeVar)
{
    PauseTakeTimer.start(SCREEN_ClockInterval(PresetVar(TimeVar, Group) * 100));
}

// Preset passes 0 and 1 (buffer 2 is not visited), layers 0 to 128; a layer
// other than 0 without capability is skipped.
template <typename STEP> void CLASS_CONTROL_MANAGER::LayerSweep(int Group, STEP const &Step)
{
    for (int Preset = DIM_PRESET_Desc->GetMinValue(); Preset < DIM_PRESET_Desc->GetMaxValue(); ++Preset)
        for (int Layer = DIM_LAYER_Desc->GetMinValue(); Layer <= DIM_LAYER_Desc->GetMaxValue(); ++Layer)
        {
            if (Layer != 0 && xSCREENLAYER_STATUS_CAPABILITY_Desc->GetVarSigned(Read, {Group, Layer}) == 0)
                continue;
            Step(Preset, Layer);
        }
}

void CLASS_CONTROL_MANAGER::SLOT_Take(CLASS_VARS *, QStringList const &, int Group, QVariant const &)
{
    PendingTakes.setBit(Group);
    if (!PauseTakeTimer.isActive())
        StartPause(Group, xSCREENAUXGROUP_TAKE_DOWN_TIME_Desc);
}

void CLASS_CONTROL_MANAGER::SLOT_TakeIsUp(CLASS_VARS *, QStringList const &, int Group, QVariant const &)
{
    if (Status(Group) == AT_UP)
        return;
    xSCREENAUXGROUP_STATUS_TAKE_Desc->SetVarSigned(Write, TAKE_TO_UP, {Group});
    xSCREENAUXGROUP_STATUS_Desc->SetVarSigned(Write, EFFECT_FROM_DOWN, {Group});
    PendingTakes.setBit(Group);
    PauseTakeTimer.stop();
    StartPause(Group, xSCREENAUXGROUP_TAKE_UP_TIME_Desc);
}

void CLASS_CONTROL_MANAGER::SLOT_TakeIsDown(CLASS_VARS *, QStringList const &, int Group, QVariant const &)
{
    if (Status(Group) == AT_DOWN)
        return;
    xSCREENAUXGROUP_STATUS_TAKE_Desc->SetVarSigned(Write, TAKE_TO_DOWN, {Group});
    xSCREENAUXGROUP_STATUS_Desc->SetVarSigned(Write, EFFECT_FROM_UP, {Group});
    PendingTakes.setBit(Group);
    PauseTakeTimer.stop();
    StartPause(Group, xSCREENAUXGROUP_TAKE_DOWN_TIME_Desc);
}

void CLASS_CONTROL_MANAGER::TimerEvent()
{
    for (int Group = 0; Group < PendingTakes.size(); ++Group)
    {
        if (!PendingTakes.testBit(Group))
            continue;
        if (xSCREENAUXGROUP_PRESET_COPY_MODE_Desc->GetBool(Read, {Group}))
            TakeWithToggleOff(Group);
        else if (SCREEN_StatusIsUpSide(Status(Group)))
            SetStatusAndTBar(Group, TBarMin, AT_DOWN);
        else
            SetStatusAndTBar(Group, TBarMax, AT_UP);
        xSCREENAUXGROUP_STATUS_TAKE_Desc->SetVarSigned(Write, TAKE_OFF, {Group});
        PendingTakes.clearBit(Group);
    }
}

void CLASS_CONTROL_MANAGER::SLOT_TakeCutChangeValue(CLASS_VARS *, QStringList const &, int Group, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    if (xSCREENAUXGROUP_PRESET_COPY_MODE_Desc->GetBool(Read, {Group}))
        TakeWithToggleOff(Group);
    else if (xSCREENAUXGROUP_STATUS_TBAR_Desc->GetVarSigned(Read, {Group}) == TBarMin)
        SetStatusAndTBar(Group, TBarMax, AT_UP);
    else
        SetStatusAndTBar(Group, TBarMin, AT_DOWN);
}

void CLASS_CONTROL_MANAGER::SLOT_TBarChangeVlaue(CLASS_VARS *, QStringList const &, int Group, QVariant const &Value)
{
    int const Position = Value.toInt();
    if (Position != TBarMin && Position != TBarMax)
        return;
    if (xSCREENAUXGROUP_PRESET_COPY_MODE_Desc->GetBool(Read, {Group}))
        TakeWithToggleOff(Group);
    else if (SCREEN_StatusIsUpSide(Status(Group)))
    {
        if (Position == TBarMin)
            SetStatusAndTBar(Group, Position, AT_DOWN);
    }
    else if (Position == TBarMax)
        SetStatusAndTBar(Group, Position, AT_UP);
}

void CLASS_CONTROL_MANAGER::TakeWithToggleOff(int Group)
{
    int const Down = PresetVar(xSCREENAUXGROUP_PRESET_DOWN_Desc, Group);
    int const Up = PresetVar(xSCREENAUXGROUP_PRESET_UP_Desc, Group);
    int const Previous = PresetVar(xSCREENAUXGROUP_PRESET_PREVIOUS_Desc, Group);
    xSCREENAUXGROUP_STATUS_Desc->SetVarSigned(
        Write, SCREEN_StatusIsUpSide(Status(Group)) ? COPY_FROM_UP : COPY_FROM_DOWN, {Group});
    LayerSweep(Group, [&](int Preset, int Layer) {
        int const Program = SCREEN_StatusIsUpSide(Status(Group)) ? Up : Down;
        CopyPresetVarsToPreview(Group, Preset, Layer, Program);
        CopyPresetVarsToPreview(Group, Program, Layer, Previous);
    });
    xSCREENAUXGROUP_STATUS_Desc->SetVarSigned(Write, SCREEN_StatusIsUpSide(Status(Group)) ? AT_DOWN : AT_UP, {Group});
}

void CLASS_CONTROL_MANAGER::SLOT_StepBackChangeValue(CLASS_VARS *, QStringList const &, int Group, QVariant const &)
{
    int const Up = PresetVar(xSCREENAUXGROUP_PRESET_UP_Desc, Group);
    int const Down = PresetVar(xSCREENAUXGROUP_PRESET_DOWN_Desc, Group);
    int const Previous = PresetVar(xSCREENAUXGROUP_PRESET_PREVIOUS_Desc, Group);
    LayerSweep(Group, [&](int Preset, int Layer) {
        bool const CopyMode = xSCREENAUXGROUP_PRESET_COPY_MODE_Desc->GetBool(Read, {Group});
        int const Preview = SCREEN_StatusIsUpSide(Status(Group)) ? Down : Up;
        CopyPresetVarsToPreview(Group, CopyMode ? Previous : Preset, Layer, Preview);
    });
}

void CLASS_CONTROL_MANAGER::SLOT_PresetCopyFromMain(CLASS_VARS *, QStringList const &, int Group, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    int const Up = PresetVar(xSCREENAUXGROUP_PRESET_UP_Desc, Group);
    int const Down = PresetVar(xSCREENAUXGROUP_PRESET_DOWN_Desc, Group);
    LayerSweep(Group, [&](int Preset, int Layer) {
        int const Preview = SCREEN_StatusIsUpSide(Status(Group)) ? Down : Up;
        CopyPresetVarsToPreview(Group, Preset, Layer, Preview);
    });
}

void CLASS_CONTROL_MANAGER::SLOT_ScreenAuxGroupStatusIsUsedOrNot(CLASS_VARS *, QStringList const &, int,
                                                                 QVariant const &)
{
    int const First = DIM_SCREENAUXGROUP_Desc->GetMinValue();
    int const Last = DIM_SCREENAUXGROUP_Desc->GetMaxValue();
    QBitArray Used(Last - First + 1);
    for (int Screen = First; Screen <= Last; ++Screen)
    {
        if (xSCREEN_STATUS_MODE_Desc->GetVarSigned(Read, {Screen}) == 0)
            continue;
        int const Group = xSCREEN_STATUS_SCREENGROUP_Desc->GetVarSigned(Read, {Screen});
        if (Group >= First && Group <= Last)
            Used.setBit(Group - First);
    }
    for (int Group = First; Group <= Last; ++Group)
        xSCREENAUXGROUP_STATUS_IS_USED_Desc->SetBool(Write, Used.testBit(Group - First), {Group});
}

void CLASS_CONTROL_MANAGER::CopyPresetVarsToPreview(int Screen, int SourcePreset, int Layer, int DestinationPreset)
{
    bool Ok = false;
    int const From = xPE_INPUTNUM_Desc->GetLinearIndex({Screen, SourcePreset, Layer}, &Ok);
    if (!Ok)
    {
        QvTracesLevelError(
            TRACE_LOCATION("SCREEN/SCREEN_ClassControlManager") + "Unable to linearise Screen Preset Layer index", 0);
        return;
    }
    int const To = xPE_INPUTNUM_Desc->GetLinearIndex({Screen, DestinationPreset, Layer}, &Ok);
    if (!Ok)
    {
        QvTracesLevelError(
            TRACE_LOCATION("SCREEN/SCREEN_ClassControlManager") + "Unable to linearise Screen Preset Layer index", 0);
        return;
    }
    xSCREEN_PRESET_ID_Desc->SetVarUnsigned(
        Write, xSCREEN_PRESET_ID_Desc->GetVarUnsignedValue(Read, {Screen, SourcePreset}), {Screen, DestinationPreset});
    for (CLASS_VARS *Var : LayerParameters())
        Var->LinearSet(Write, Var->LinearGet(Read, From), To);
}
