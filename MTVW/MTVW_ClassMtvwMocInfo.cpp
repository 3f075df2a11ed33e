/*
 * Change notices only adjust small state, set a source bit or the availability flag, and start the
 * timer; the tick then reads the current variables and writes the results, so several changes in
 * one window cost one pass. The widget counters decide on which output a source is shown, and the
 * 4K state decides whether the two pipes serve two outputs or join for one. Nothing here is
 * locked, so the notices have to arrive through queued connections, in the thread of this object.
 */
#include "MTVW_ClassMtvwMocInfo.h"

#include "MTVW_StatusHelper.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"

#include <vector>

CLASS_MTVW_MOC_INFO *MtvwMonitorObj = nullptr;

namespace
{
QStringList const &Src = VAR_EVT_SRC_INTERNAL;

constexpr int RequestIntervalMs = 10;
// ENUM_OUTPUT_CAPABILITIES
constexpr int Capability4k = 2;
// ENUM_SCREEN_MODE
constexpr int ScreenFreestyle = 1;
// ENUM_MTVW_SOURCE
constexpr int SourceNone = 0;
// The timer sources 105 to 108 have to match the table in MTVW_StatusHelper.cpp, where inputs end
// at 104 and timers at 108.
constexpr int FirstTimer = 105;
constexpr int LastTimer = 108;
// ENUM_SCREENAUX: the first auxiliary screen.
constexpr int FirstAux = 24;
// Mode indexes 0 to 23 are screens with a preview and a program, and FirstAux takes over at 24, so
// the two loops over xSCREEN_STATUS_MODE_Desc do not overlap.
constexpr int ScreenCount = 24;

// The monitoring variables of one screen picture or one input picture; the
// pipe variables take the pipe after Prefix.
struct T_TARGET
{
    CLASS_VARS_SIGNED<int> *SizeH;
    CLASS_VARS_SIGNED<int> *SizeV;
    CLASS_VARS_BOOL *Enable;
    CLASS_VARS_SIGNED<int> *PosH;
    CLASS_VARS_SIGNED<int> *PosV;
    // Index of the picture without its pipe: {screen, 1} for a preview, {screen, 0} for a program
    // or auxiliary screen, {input} for an input.
    std::vector<int> Prefix;
};

// Index is a copy, so the same prefix serves both pipes: {5, 1} gives {5, 1, 0} for pipe 0 and {5,
// 1, 1} for pipe 1.
std::vector<int> WithPipe(std::vector<int> Index, int Pipe)
{
    Index.push_back(Pipe);
    return Index;
}

// A translated value outside the array is dropped here, because QBitArray::setBit needs a valid
// position.
void SetBit(QBitArray &Bits, int Bit, bool Value)
{
    if (Bit >= 0 && Bit < Bits.size())
        Bits.setBit(Bit, Value);
}
}

CLASS_MTVW_MOC_INFO::CLASS_MTVW_MOC_INFO(QObject *Parent)
    : QObject(Parent), RequestTimer(QStringLiteral("TIMER_MTVW_REQUESTS"), RequestIntervalMs, this),
      PendingSources(ENUM_MTVW_SOURCE_Desc->GetCount())
{
    for (QVector<int> &Counts : Shown)
        Counts.fill(0, PendingSources.size());

    // The work runs inside the timeout emission. The variable notices below are queued instead, so
    // writing a variable does not enter these slots from within the writer's call.
    connect(&RequestTimer, &CLASS_PRECONFIG_TIMER::timeout, this, &CLASS_MTVW_MOC_INFO::RequestsTimerEvent,
            Qt::DirectConnection);
    connect(xMONITORING_CONFIG_STATUS_CAPABILITY_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_MTVW_MOC_INFO::SLOT_CapabilitieChangedRequest, Qt::QueuedConnection);
    connect(nMONITORING_PIPE_OFFSET_H_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_MTVW_MOC_INFO::SLOT_PipeOffsetChanged, Qt::QueuedConnection);
    for (CLASS_VARS *Var :
         {static_cast<CLASS_VARS *>(nMTVW_SOURCE_SIZE_H_Desc), static_cast<CLASS_VARS *>(nMTVW_SOURCE_SIZE_V_Desc),
          static_cast<CLASS_VARS *>(nMTVW_SOURCE_POS_H_Desc), static_cast<CLASS_VARS *>(nMTVW_SOURCE_POS_V_Desc)})
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_MTVW_MOC_INFO::SLOT_WidgetChangedRequest,
                Qt::QueuedConnection);
    connect(this, &CLASS_MTVW_MOC_INFO::SIGNAL_EnableSource, this, &CLASS_MTVW_MOC_INFO::SLOT_EnableSource,
            Qt::QueuedConnection);
    for (CLASS_VARS *Var :
         {static_cast<CLASS_VARS *>(xSCREEN_STATUS_MODE_Desc), static_cast<CLASS_VARS *>(xIN_AVAILABLE_Desc),
          static_cast<CLASS_VARS *>(xSTILL_SLOT_STATUS_AVAILABLE_Desc)})
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_MTVW_MOC_INFO::SLOT_RequestUpdateSourceAvailable,
                Qt::QueuedConnection);
    if (SynchroFinishedObj != nullptr)
        connect(SynchroFinishedObj, &CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SIGNAL_SynchroFinish, this,
                &CLASS_MTVW_MOC_INFO::SLOT_SynchroFinished, Qt::QueuedConnection);
}

CLASS_MTVW_MOC_INFO::~CLASS_MTVW_MOC_INFO() = default;

int CLASS_MTVW_MOC_INFO::ShownCount(int Output, int Source) const
{
    QVector<int> const &Counts = Shown[Output != 0 ? 1 : 0];
    return Source >= 0 && Source < Counts.size() ? Counts.at(Source) : 0;
}

void CLASS_MTVW_MOC_INFO::StartTimer()
{
    // A running timer is left alone: restarting it on each request would let a steady stream of
    // changes postpone the tick without end.
    if (!RequestTimer.isActive())
        RequestTimer.start();
}

void CLASS_MTVW_MOC_INFO::AllPending()
{
    PendingSources = ENUM_MTVW_SOURCE_Desc->GetAllTrueBitArray();
    StartTimer();
}

void CLASS_MTVW_MOC_INFO::SLOT_EnableSource(SDWord sourceIndex, SDWord outputIndex, Bool enable)
{
    if (sourceIndex <= SourceNone || sourceIndex >= PendingSources.size())
        return;
    int &Count = Shown[outputIndex != 0 ? 1 : 0][sourceIndex];
    // A disable with no matching enable leaves the count at 0; a negative count would swallow the
    // next enable. Going from 2 to 1 keeps the source shown but still marks it, which only repeats
    // the same placement.
    if (enable)
        ++Count;
    else if (Count > 0)
        --Count;
    PendingSources.setBit(sourceIndex);
    StartTimer();
}

void CLASS_MTVW_MOC_INFO::SLOT_WidgetChangedRequest(CLASS_VARS *pDesc, T_VAR_EVT_SRC, SDWord linearIndex, QVariant)
{
    std::vector<int> Index;
    pDesc->GetIndexInList(linearIndex, Index);
    // The index list is {output, source}; a shorter list gives -1 and ends in the trace below.
    int const Source = Index.size() >= 2 ? Index[1] : -1;
    if (Source < 0 || Source >= PendingSources.size())
    {
        QvTracesLevelError(TRACE_LOCATION("MTVW/MTVW_ClassMtvwMocInfo") +
                               "Cannot update moc info : Index out of bound : " + QString::number(Source),
                           0);
        return;
    }
    PendingSources.setBit(Source);
    StartTimer();
}

// Both capabilities are read again instead of using the signal's value, and output 0 wins if both
// report 4K. When neither does, Output4k keeps its old value, which the placement code reads only
// while Mode4k is set.
void CLASS_MTVW_MOC_INFO::SLOT_CapabilitieChangedRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant)
{
    if (xMONITORING_CONFIG_STATUS_CAPABILITY_Desc->GetVarSignedValue(Src, {0}) == Capability4k)
    {
        Mode4k = true;
        Output4k = 0;
    }
    else if (xMONITORING_CONFIG_STATUS_CAPABILITY_Desc->GetVarSignedValue(Src, {1}) == Capability4k)
    {
        Mode4k = true;
        Output4k = 1;
    }
    else
        Mode4k = false;
    AllPending();
}

void CLASS_MTVW_MOC_INFO::SLOT_PipeOffsetChanged(CLASS_VARS *, T_VAR_EVT_SRC, SDWord linearIndex, QVariant)
{
    // Placement uses only the offset at index 1, and only in 4K mode, so other offset changes need
    // no new placement.
    if (linearIndex == 1 && Mode4k)
        AllPending();
}

void CLASS_MTVW_MOC_INFO::SLOT_RequestUpdateSourceAvailable(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant)
{
    // Changes before the end of synchronisation can be dropped, since SLOT_SynchroFinished
    // requests a full list that reads the current values.
    if (SynchroFinishedObj == nullptr || !SynchroFinishedObj->SyncroIsFinished())
        return;
    AvailabilityPending = true;
    StartTimer();
}

void CLASS_MTVW_MOC_INFO::SLOT_SynchroFinished()
{
    AvailabilityPending = true;
    StartTimer();
}

void CLASS_MTVW_MOC_INFO::RequestsTimerEvent()
{
    for (int Source = 0; Source < PendingSources.size(); ++Source)
    {
        if (!PendingSources.testBit(Source))
            continue;
        InformMocContentResize(Source);
        PendingSources.clearBit(Source);
    }
    if (AvailabilityPending)
    {
        // Cleared before the update, so a request raised while the list is being written stays set
        // for a later tick.
        AvailabilityPending = false;
        UpdateSourceAvailableList();
    }
}

void CLASS_MTVW_MOC_INFO::InformMocContentResize(int source)
{
    // In 4K mode only the 4K output counts, so On0 and On1 cannot both be true and the common-size
    // branch below runs only outside that mode.
    bool const On0 = ShownCount(0, source) > 0 && (!Mode4k || Output4k == 0);
    bool const On1 = ShownCount(1, source) > 0 && (!Mode4k || Output4k == 1);
    // These zeros are also what gets written for a source shown on no output: size 0 and position
    // 0, with both pipes disabled.
    int SizeH = 0;
    int SizeV = 0;
    int X0 = 0;
    int Y0 = 0;
    int X1 = 0;
    int Y1 = 0;
    if (On0)
    {
        SizeH = nMTVW_SOURCE_SIZE_H_Desc->GetVarSignedValue(Src, {0, source});
        SizeV = nMTVW_SOURCE_SIZE_V_Desc->GetVarSignedValue(Src, {0, source});
        X0 = nMTVW_SOURCE_POS_H_Desc->GetVarSignedValue(Src, {0, source});
        Y0 = nMTVW_SOURCE_POS_V_Desc->GetVarSignedValue(Src, {0, source});
    }
    if (On1)
    {
        int const SizeH1 = nMTVW_SOURCE_SIZE_H_Desc->GetVarSignedValue(Src, {1, source});
        int const SizeV1 = nMTVW_SOURCE_SIZE_V_Desc->GetVarSignedValue(Src, {1, source});
        X1 = nMTVW_SOURCE_POS_H_Desc->GetVarSignedValue(Src, {1, source});
        Y1 = nMTVW_SOURCE_POS_V_Desc->GetVarSignedValue(Src, {1, source});
        if (!On0)
        {
            SizeH = SizeH1;
            SizeV = SizeV1;
        }
        else
        {
            // One size for both outputs, centred in the larger widget.
            if (SizeH1 < SizeH)
            {
                // Each axis is settled alone. With 960x360 on output 0 and 640x540 on output 1 the
                // size becomes 640x360, X0 moves by (960 - 640) / 2 = 160 and Y1 by (540 - 360) /
                // 2 = 90. The shift has to come before SizeH is overwritten, as it needs the old
                // value.
                X0 += (SizeH - SizeH1) / 2;
                SizeH = SizeH1;
            }
            else
                X1 += (SizeH1 - SizeH) / 2;
            if (SizeV1 < SizeV)
            {
                Y0 += (SizeV - SizeV1) / 2;
                SizeV = SizeV1;
            }
            else
                Y1 += (SizeV1 - SizeV) / 2;
        }
    }

    T_TARGET Target;
    switch (MtvwHlp_GetWidgetType(source))
    {
    case MTVW_WIDGET_TYPE_PROGRAM:
    case MTVW_WIDGET_TYPE_PREVIEW:
    case MTVW_WIDGET_TYPE_AUX:
        Target = {nSCREEN_MONITORING_SIZE_H_Desc,
                  nSCREEN_MONITORING_SIZE_V_Desc,
                  nSCREEN_MONITORING_ENABLE_Desc,
                  nSCREEN_MONITORING_POS_H_Desc,
                  nSCREEN_MONITORING_POS_V_Desc,
                  {TranslateEnumMtvwSourceIntoScreenEnum(source),
                   MtvwHlp_GetWidgetType(source) == MTVW_WIDGET_TYPE_PREVIEW ? 1 : 0}};
        break;
    case MTVW_WIDGET_TYPE_INPUT:
        Target = {nINPUT_MONITORING_SIZE_H_Desc, nINPUT_MONITORING_SIZE_V_Desc,
                  nINPUT_MONITORING_ENABLE_Desc, nINPUT_MONITORING_POS_H_Desc,
                  nINPUT_MONITORING_POS_V_Desc,  {TranslateEnumMtvwSourceIntoInputEnum(source)}};
        break;
    // Still, timer, none and unknown sources have no monitoring variables here, so nothing is
    // written and the unset Target is not used.
    default:
        return;
    }

    // The size has no pipe index: one value feeds both pipes, hence the common size worked out
    // above.
    Target.SizeH->SetVarSigned(Src, SizeH, Target.Prefix);
    Target.SizeV->SetVarSigned(Src, SizeV, Target.Prefix);
    std::vector<int> const Pipe0 = WithPipe(Target.Prefix, 0);
    std::vector<int> const Pipe1 = WithPipe(Target.Prefix, 1);
    if (!Mode4k)
    {
        Target.Enable->SetBool(Src, On0, Pipe0);
        Target.Enable->SetBool(Src, On1, Pipe1);
        Target.PosH->SetVarSigned(Src, X0, Pipe0);
        Target.PosV->SetVarSigned(Src, Y0, Pipe0);
        Target.PosH->SetVarSigned(Src, X1, Pipe1);
        Target.PosV->SetVarSigned(Src, Y1, Pipe1);
        return;
    }
    bool const Enable = Output4k == 0 ? On0 : On1;
    int const X = Output4k == 0 ? X0 : X1;
    int const Y = Output4k == 0 ? Y0 : Y1;
    Target.Enable->SetBool(Src, Enable, Pipe0);
    Target.Enable->SetBool(Src, Enable, Pipe1);
    Target.PosH->SetVarSigned(Src, X, Pipe0);
    // Pipe 1 starts at its offset, so its position is relative to that: with X 2000 and an offset
    // of 1920, pipe 0 gets 2000 and pipe 1 gets 80. A picture that starts left of the offset gets
    // a negative value on pipe 1, for example 100 - 1920 = -1820.
    Target.PosH->SetVarSigned(Src, X - nMONITORING_PIPE_OFFSET_H_Desc->GetVarSigned(Src, {1}), Pipe1);
    Target.PosV->SetVarSigned(Src, Y, Pipe0);
    Target.PosV->SetVarSigned(Src, Y, Pipe1);
}

void CLASS_MTVW_MOC_INFO::UpdateSourceAvailableList()
{
    // All bits start false, so a source that no step below sets is published as unavailable.
    QBitArray Available(ENUM_MTVW_SOURCE_Desc->GetCount());
    SetBit(Available, SourceNone, true);
    for (int Timer = FirstTimer; Timer <= LastTimer; ++Timer)
        SetBit(Available, Timer, true);
    for (int Input = 0; Input < IDX_INPUT_Desc->GetNumberOfItems(); ++Input)
        SetBit(Available, TranslateInputEnumIntoMtvwSourceEnum(Input), xIN_AVAILABLE_Desc->GetBool(Src, {Input}));
    for (int Still = DIM_STILL_Desc->GetMinValue(); Still <= DIM_STILL_Desc->GetMaxValue(); ++Still)
        SetBit(Available, TranslateEnumStillIntoStillSourceEnum(Still),
               xSTILL_SLOT_STATUS_AVAILABLE_Desc->GetBool(Src, {Still}));
    for (int Screen = 0; Screen < ScreenCount; ++Screen)
    {
        bool const Freestyle = xSCREEN_STATUS_MODE_Desc->GetVarSignedValue(Src, {Screen}) == ScreenFreestyle;
        SetBit(Available, TranslateEnumScreenIntoPreviewSourceEnum(Screen), Freestyle);
        SetBit(Available, TranslateEnumScreenIntoProgramSourceEnum(Screen), Freestyle);
    }
    for (int Aux = FirstAux; Aux <= ENUM_SCREENAUX_Desc->GetMax(); ++Aux)
        SetBit(Available, TranslateEnumScreenAuxIntoAuxSourceEnum(Aux),
               xSCREEN_STATUS_MODE_Desc->GetVarSignedValue(Src, {Aux}) == ScreenFreestyle);
    xMTVW_WIDGET_STATUS_SOURCE_AVAILABLE_Desc->SetBoolArray(Src, Available, {0});
    xMTVW_WIDGET_STATUS_SOURCE_AVAILABLE_Desc->SetBoolArray(Src, Available, {1});
}

#include "moc_MTVW_ClassMtvwMocInfo.cpp"
