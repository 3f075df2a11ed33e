#include "VARS_IF_ClassSignalSynchroMocFinish.h"

#include "SYNCHRO_StartupSteps.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Flags.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QMap>

#include <algorithm>

CLASS_SIGNAL_SYNCHRO_MOC_FINISH *SynchroFinishedObj = nullptr;

#define SYNC_LOCATION(Function)                                                                                       \
    (QStringLiteral("VARS_IF/VARS_IF_ClassSignalSynchroMocFinish " Function "() Line ") + QString::number(__LINE__) + \
     " ")

namespace
{
QList<CLASS_VARS *> const *ExternalList = nullptr;
QList<CLASS_VARS *> const *InternalList = nullptr;
constexpr int TickMs = 50;
constexpr qint64 ReadyTimeoutMs = 60000;
constexpr unsigned int TickBudget = 100;

// A request written true (nothing when its catalogue kind is not built).
void SetTrue(CLASS_VARS *Var, T_VARS_INDEX_VALUES const &Index = {})
{
    VarsHelpers_SetIfAny(Var, VAR_EVT_SRC_INTERNAL, true, Index);
}

// Values of the enumeration of a variable's first dimension of that name.
QList<int> EnumRange(CLASS_VARS *Var, int Position)
{
    CLASS_VARS_INDEX const *Index = Var != nullptr ? Var->GetIndex() : nullptr;
    if (Index == nullptr || Index->GetNumberOfDimensions() <= Position)
        return {};
    return Var->GetDimInList(Index->GetDim(Position));
}
}

T_SYNCHRO_PRESET_RECALLS &SYNCHRO_PresetRecalls()
{
    static T_SYNCHRO_PRESET_RECALLS Recalls;
    return Recalls;
}

void SYNCHRO_SetVarLists(QList<CLASS_VARS *> const *External, QList<CLASS_VARS *> const *Internal)
{
    ExternalList = External;
    InternalList = Internal;
}

CLASS_SIGNAL_SYNCHRO_MOC_FINISH::CLASS_SIGNAL_SYNCHRO_MOC_FINISH(QObject *Parent) : QObject(Parent)
{
    if (nPRECONFIG_BRIDGE_DONE_Desc != nullptr)
        UpdateConfigConnection = connect(nPRECONFIG_BRIDGE_DONE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
                                         &CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SLOT_UpdateConfigDone, Qt::QueuedConnection);
}

void CLASS_SIGNAL_SYNCHRO_MOC_FINISH::NoteStartupScreens()
{
    StartupNoted = true;
    StartupScreenMode = VarsHelpers_GetOr(xSTARTUP_MEM_SCREEN_MODE_Desc, VAR_EVT_SRC_INTERNAL, {}, 0).toInt();
    StartupStatuses.clear();
    if (CLASS_VARS *Status = xSCREENAUXGROUP_STATUS_Desc)
        for (int Group : EnumRange(Status, 0))
            StartupStatuses.append(Status->Get(VAR_EVT_SRC_INTERNAL, {Group}));
}

void CLASS_SIGNAL_SYNCHRO_MOC_FINISH::InitSynchro()
{
    NoteStartupScreens();
    CanSendToMoc = false;
    InProgress = false;
    VarPosition = 0;
    ItemPosition = 0;
    State = 0;
    if (ExternalList != nullptr)
        for (CLASS_VARS *Var : *ExternalList)
            if (Var != nullptr && VarsHelpers_IsMoc(Var) &&
                (Var->GetFlags() & (VAR_FLAG_WRITE_INTERNAL | VAR_FLAG_WRITE_EXTERN)) != 0 && Var->HasADefaultValue() &&
                Var->GetVarName() != QLatin1String("xDIESE"))
                SynchroList.append(Var);
    if (InternalList != nullptr)
        for (CLASS_VARS *Var : *InternalList)
            if (Var != nullptr && VarsHelpers_IsMoc(Var) && (Var->GetFlags() & VAR_FLAG_WRITE_INTERNAL) != 0 &&
                Var->HasADefaultValue() && Var->GetVarName() != QLatin1String("nVARSCOM_FLOWCTRL_REQ"))
                SynchroList.append(Var);
    SynchroTimer.setObjectName(QStringLiteral("TIMER_VAR_SYNC"));
    SynchroTimer.setSingleShot(true);
    ReadyStopwatch.restart();
    connect(&SynchroTimer, &QTimer::timeout, this, &CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SLOT_BackgroundSynchroManager,
            Qt::QueuedConnection);
    if (nVARSYNC_MOC_END_SENDVARS_Desc != nullptr)
        connect(nVARSYNC_MOC_END_SENDVARS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
                &CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SLOT_MocVarSendEnded, Qt::QueuedConnection);
    if (nVARSYNC_MOC_READY_Desc != nullptr)
        connect(nVARSYNC_MOC_READY_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
                &CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SLOT_MocIsReadyRequest, Qt::QueuedConnection);
    SynchroTimer.start();
    QTimer::singleShot(500, Qt::PreciseTimer, this, [this]() { DeclareFinished(); });
}

void CLASS_SIGNAL_SYNCHRO_MOC_FINISH::DeclareFinished()
{
    Finished = true;
    CanSendToMoc = true;
    VarCommandAfterSync();
    emit SIGNAL_SynchroFinish();
    // What the requests set off runs before any client's later request.
    SYNCHRO_StartupSteps().Done(QStringLiteral("synchronisation"));
}

void CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SetSyncroStatut(bool IsFinished)
{
    if (IsFinished)
        DeclareFinished();
    else
        Finished = false;
}

void CLASS_SIGNAL_SYNCHRO_MOC_FINISH::StopSynchro()
{
    if (nVARSYNC_MOC_READY_Desc != nullptr)
        disconnect(nVARSYNC_MOC_READY_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, nullptr);
    if (nVARSYNC_MOC_END_SENDVARS_Desc != nullptr)
        disconnect(nVARSYNC_MOC_END_SENDVARS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, nullptr);
    disconnect(&SynchroTimer, &QTimer::timeout, this, nullptr);
    SynchroTimer.stop();
}

void CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SLOT_BackgroundSynchroManager()
{
    switch (State)
    {
    case 0:
        if (nVARSYNC_MOC_READY_Desc != nullptr)
            nVARSYNC_MOC_READY_Desc->LinearSet(VAR_EVT_SRC_COM_INTERN, true, 0);
        if (ReadyStopwatch.elapsed() > ReadyTimeoutMs)
        {
            QvTracesLevelError(
                SYNC_LOCATION("SLOT_BackgroundSynchroManager") + "Timeout, Moc ready signal not received.", 0);
            SetTrue(nVARSYNC_SYNC_REQUEST_Desc);
            DeclareFinished();
            ReadyStopwatch.restart();
        }
        SynchroTimer.start(TickMs);
        break;
    case 1:
        SetTrue(nVARSYNC_TRV_QT_READY_Desc);
        SetTrue(nVARSYNC_MOC_START_SENDVARS_Desc);
        State = 2;
        SynchroTimer.start(TickMs);
        break;
    case 3:
    {
        unsigned int Budget = 0;
        while (VarPosition < SynchroList.size())
        {
            if (!SendVarsDieseInt(SynchroList.at(VarPosition), &ItemPosition, &Budget))
            {
                SynchroTimer.start(TickMs);
                return;
            }
            ItemPosition = 0;
            ++VarPosition;
        }
        State = 4;
        DeclareFinished();
        SetTrue(nVARSYNC_TRV_QT_END_SENDVARS_Desc);
        InProgress = false;
        break;
    }
    case 4:
        break;
    default:
        SynchroTimer.start(TickMs);
        break;
    }
}

void CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SLOT_MocIsReadyRequest(CLASS_VARS *, QStringList const &, int, QVariant const &)
{
    if (InProgress)
        return;
    CanSendToMoc = false;
    InProgress = true;
    State = 1;
    if (!SynchroTimer.isActive())
        SynchroTimer.start(0);
}

void CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SLOT_MocVarSendEnded(CLASS_VARS *, QStringList const &, int, QVariant const &)
{
    if (State != 2)
    {
        QvTracesLevelError(
            SYNC_LOCATION("SLOT_MocVarSendEnded") + "SYNC_DBG: Moc unexpectedly send VARSYNC_MOC_END_SENDVARS.", 0);
        return;
    }
    VarPosition = 0;
    ItemPosition = 0;
    CanSendToMoc = true;
    State = 3;
}

bool CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SendVarsDieseInt(CLASS_VARS *Variable, int *Position, unsigned int *Budget)
{
    if (Variable == nullptr)
        return true;
    int const Count = Variable->GetItemCount();
    if ((Variable->GetFlags() & VAR_FLAG_EVERY_INDEX) != 0)
    {
        while (*Position < Count)
        {
            Variable->LinearGet(VAR_EVT_SRC_DIESE_INTERN, (*Position)++, QString());
            if (++*Budget > TickBudget - 1)
                return false;
        }
        return true;
    }
    // Items equal to their default cost nothing: only stored entries are visited.
    QList<int> Differing = Variable->GetAllLinearIndexDifferentsFromDefault(QString());
    std::sort(Differing.begin(), Differing.end());
    for (int Item : Differing)
    {
        if (Item < *Position || Item >= Count)
            continue;
        *Position = Item + 1;
        Variable->LinearGet(VAR_EVT_SRC_DIESE_INTERN, Item, QString());
        if (++*Budget > TickBudget - 1)
            return false;
    }
    *Position = Count;
    return true;
}

void CLASS_SIGNAL_SYNCHRO_MOC_FINISH::VarCommandAfterSync()
{
    for (CLASS_VARS *Request : std::initializer_list<CLASS_VARS *>{xIN_PRECONFIG_RECALL_Desc, xIN_CONFIG_UPDATE_Desc,
                                                                   xPRECONFIG_RECALL_Desc, xCONFIGCONFIG_UPDATE_Desc})
        SetTrue(Request);
    CLASS_VARS *SliceAoi = xOUT_SLICE_AOI_UPDATE_Desc;
    CLASS_VARS *SliceUpdate = xOUT_SLICE_UPDATE_Desc;
    CLASS_VARS *ScreenUpdate = xOUT_AOI_SCREEN_UPDATE_Desc;
    QList<int> const Outputs = EnumRange(SliceAoi != nullptr ? SliceAoi : SliceUpdate, 0);
    QList<int> const Slices = EnumRange(SliceAoi, 1);
    for (int Output : Outputs)
    {
        for (int Slice : Slices)
            SetTrue(SliceAoi, {Output, Slice});
        SetTrue(SliceUpdate, {Output});
        SetTrue(ScreenUpdate, {Output});
    }
    for (CLASS_VARS *Request :
         std::initializer_list<CLASS_VARS *>{xMONITORING_PRECONFIG_RECALL_Desc, xMONITORING_CONFIG_UPDATE_Desc,
                                             xSTILL_SLOT_PRECONFIG_RECALL_Desc, xSTILL_SLOT_CONFIG_UPDATE_Desc})
        SetTrue(Request);
    // The start-up multiviewer presets, as stored, never rescaled.
    T_SYNCHRO_PRESET_RECALLS const &Recalls = SYNCHRO_PresetRecalls();
    if (Recalls.MtvwPreset && xSTARTUP_MEM_MTVW_MODE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}) == 1)
        for (int Output = 0; Output < 2; ++Output)
            Recalls.MtvwPreset(Output, xSTARTUP_MEM_MTVW_PRESET_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Output}));
    SetTrue(xTEMP_REFRESH_Desc);
    SetTrue(xFRONTPANEL_ENABLE_COM_Desc);
}

void CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SLOT_UpdateConfigDone(CLASS_VARS *, QStringList const &, int,
                                                            QVariant const &Value)
{
    if (!Value.toBool())
        return;
    // The device answers its clients before the bridge ends: what they
    // changed meanwhile (the mode, a take) is theirs, not the start-up's.
    if (!StartupNoted)
        NoteStartupScreens();
    int const Mode = StartupScreenMode;
    if (Mode == 2)
    {
        CLASS_VARS *Status = xSCREENAUXGROUP_STATUS_Desc;
        QList<int> const Groups = EnumRange(Status, 0);
        for (int i = 0; i < Groups.size() && i < StartupStatuses.size(); ++i)
        {
            int const Group = Groups.at(i);
            QVariant const &Recalled = StartupStatuses.at(i);
            if (Recalled != Status->GetDefaultValue({Group}) && Status->Get(VAR_EVT_SRC_INTERNAL, {Group}) == Recalled)
                SetTrue(xSCREENAUXGROUP_TAKE_CUT_Desc, {Group});
        }
    }
    else if (Mode == 1)
    {
        // The start-up master preset into program, then into preview, as stored.
        int const Slot = VarsHelpers_GetOr(xSTARTUP_MEM_SCREEN_MASTERMEM_Desc, VAR_EVT_SRC_INTERNAL, {}, 0).toInt();
        if (CLASS_VARS *Recall = xMASTERMEM_RECALL_Desc)
        {
            bool ProgramOk = false;
            bool PreviewOk = false;
            int const Program = Recall->GetLinearIndex({Slot, 0}, &ProgramOk);
            int const Preview = Recall->GetLinearIndex({Slot, 1}, &PreviewOk);
            T_SYNCHRO_PRESET_RECALLS const &Recalls = SYNCHRO_PresetRecalls();
            if (Recalls.MasterPreset)
            {
                if (ProgramOk)
                    Recalls.MasterPreset(Program);
                if (PreviewOk)
                    Recalls.MasterPreset(Preview);
            }
        }
    }
    disconnect(UpdateConfigConnection);
    SYNCHRO_StartupSteps().Done(QStringLiteral("configuration bridge"));
}

#include "moc_VARS_IF_ClassSignalSynchroMocFinish.cpp"
