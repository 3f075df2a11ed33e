/*
 * Keeps a pending and an applied configuration for each monitoring output, checks both by the same
 * rules and publishes the resulting statuses. Update requests reload settings into memory; these
 * requests, like plug and availability changes, mark passes as due and start one timer. When it
 * fires, the pending pass runs before the applied pass. Apply copies the checked pending statuses
 * into the applied settings, recall copies the applied settings back, and each ends by raising the
 * update request that makes this class reload. An error found by the last pending pass blocks an
 * apply.
 */
#include "PRECONFIG_ClassMocPreConfig.h"

#include "PRECONFIG_Common.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#define MOC_LOCATION \
    (QStringLiteral("PRECONFIG/PRECONFIG_ClassMocPreConfig TimerEvent() Line ") + QString::number(__LINE__) + " ")

namespace
{
QStringList const &Src = VAR_EVT_SRC_INTERNAL;
constexpr int TimerIntervalMs = 250;
// ENUM_OUTPUT_CAPABILITIES
constexpr int CapabilityDual = 1;
constexpr int Capability4k = 2;

// A mirrored field of TMocData and its pending and applied variables.
struct T_MOC_FIELD
{
    CLASS_VARS *Pending;
    CLASS_VARS *Applied;
    // Exactly one of Int and Bool is set in a row: Assign picks the type by Int and Reload by
    // Bool, so a row with both or neither would be treated differently by the two.
    int TMocData::*Int;
    bool TMocData::*Bool;
};

// Drives the constructor's defaults and Reload. SLOT_PreConfigApply and SLOT_PreConfigRecall name
// their variables one by one, so a new row here needs its own lines there.
QVector<T_MOC_FIELD> Commands()
{
    return {
        {xMONITORING_PRECONFIG_CAPABILITY_Desc, xMONITORING_CONFIG_CAPABILITY_Desc, &TMocData::Capability, nullptr},
        {xMONITORING_PRECONFIG_PLUG_MODE_Desc, xMONITORING_CONFIG_PLUG_MODE_Desc, &TMocData::PlugMode, nullptr},
        {xMONITORING_PRECONFIG_DP_BOX_MODE_Desc, xMONITORING_CONFIG_DP_BOX_MODE_Desc, &TMocData::DpBoxMode, nullptr},
        {xMONITORING_PRECONFIG_GROUP_Desc, xMONITORING_CONFIG_GROUP_Desc, &TMocData::Group, nullptr},
        {xMONITORING_PRECONFIG_INHIBIT_DUPLICATED_Desc, xMONITORING_CONFIG_INHIBIT_DUPLICATED_Desc, nullptr,
         &TMocData::InhibitDuplicated},
    };
}

// A status field of TMocData and its pending and applied variables.
struct T_MOC_STATUS
{
    CLASS_VARS_SIGNED<int> *Pending;
    CLASS_VARS_SIGNED<int> *Applied;
    int TMocData::*Field;
};

// In publication order.
QVector<T_MOC_STATUS> Statuses()
{
    return {
        {xMONITORING_PRECONFIG_STATUS_CAPABILITY_Desc, xMONITORING_CONFIG_STATUS_CAPABILITY_Desc,
         &TMocData::StatusCapability},
        {xMONITORING_PRECONFIG_STATUS_GLOBAL_Desc, xMONITORING_CONFIG_STATUS_GLOBAL_Desc, &TMocData::StatusGlobal},
        {xMONITORING_PRECONFIG_STATUS_OUTPUT_REF_Desc, xMONITORING_CONFIG_STATUS_OUTPUT_REF_Desc,
         &TMocData::StatusOutputRef},
        {xMONITORING_PRECONFIG_STATUS_PLUG_MODE_Desc, xMONITORING_CONFIG_STATUS_PLUG_MODE_Desc,
         &TMocData::StatusPlugMode},
        {xMONITORING_PRECONFIG_STATUS_DP_BOX_MODE_Desc, xMONITORING_CONFIG_STATUS_DP_BOX_MODE_Desc,
         &TMocData::StatusDpBoxMode},
        {xMONITORING_PRECONFIG_STATUS_GROUP_Desc, xMONITORING_CONFIG_STATUS_GROUP_Desc, &TMocData::StatusGroup},
    };
}

// Whether a status field means something in the set's plug mode: the DP-box
// mode in DPBOX only, the group in GROUP only.
bool InPlugMode(TMocData const &Data, int TMocData::*Field)
{
    if (Field == &TMocData::StatusDpBoxMode)
        return Data.StatusPlugMode == PRECONFIG_PLUG_MODE_DPBOX;
    if (Field == &TMocData::StatusGroup)
        return Data.StatusPlugMode == PRECONFIG_PLUG_MODE_GROUP;
    return true;
}

void Assign(TMocData &Data, T_MOC_FIELD const &Field, QVariant const &Value)
{
    if (Field.Int != nullptr)
        Data.*Field.Int = Value.toInt();
    else
        Data.*Field.Bool = Value.toBool();
}

bool Linearise(TMocEntry const *Entry, int *LinearIndex)
{
    bool Ok = false;
    *LinearIndex = IDX_MOC_OUTPUT_Desc->GetLinearIndex({Entry->OutputIndex}, &Ok);
    return Ok;
}
}

CLASS_MOC_PRECONFIG::CLASS_MOC_PRECONFIG(QObject *Parent)
    : QObject(Parent), Timer(QStringLiteral("TIMER_MOC_PRECONFIG_MANAGER"), TimerIntervalMs)
{
    connect(&Timer, &CLASS_PRECONFIG_TIMER::timeout, this, &CLASS_MOC_PRECONFIG::TimerEvent, Qt::QueuedConnection);
    connect(xMONITORING_STATUS_AVAILABLE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_MOC_PRECONFIG::SLOT_AvailableHasChanged, Qt::QueuedConnection);
    connect(xMONITORING_PLUG_TYPE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_MOC_PRECONFIG::SLOT_UpdatePlugType, Qt::QueuedConnection);
    connect(xMONITORING_CONFIG_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_MOC_PRECONFIG::SLOT_ConfigUpdate, Qt::QueuedConnection);
    connect(xMONITORING_PRECONFIG_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_MOC_PRECONFIG::SLOT_PreConfigUpdate, Qt::QueuedConnection);
    connect(xMONITORING_PRECONFIG_APPLY_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_MOC_PRECONFIG::SLOT_PreConfigApply, Qt::QueuedConnection);
    connect(xMONITORING_PRECONFIG_RECALL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_MOC_PRECONFIG::SLOT_PreConfigRecall, Qt::QueuedConnection);

    QVector<T_MOC_FIELD> const Fields = Commands();
    QVector<T_MOC_STATUS> const StatusFields = Statuses();
    // A monitoring output never groups.
    QBitArray Groups = ENUM_OUTPUT_GROUP_Desc->GetAllFalseBitArray();
    // Only bit 0 is allowed, the group that Validate falls back to. The check covers an empty
    // array, on which setBit(0) is invalid.
    if (!Groups.isEmpty())
        Groups.setBit(0);
    // Both sets start from default values; the stored settings are only read when an update
    // request arrives. Availability is the exception and is read here.
    for (int Output : xMONITORING_STATUS_AVAILABLE_Desc->GetDimInList(DIM_MOC_OUTPUT_Desc))
    {
        std::vector<int> const At{Output};
        auto *Entry = new TMocEntry;
        Entry->Available = xMONITORING_STATUS_AVAILABLE_Desc->GetBool(Src, At);
        Entry->OutputIndex = Output;
        for (T_MOC_FIELD const &Field : Fields)
        {
            Assign(Entry->Pending, Field, Field.Pending->GetDefaultValue(At));
            Assign(Entry->Applied, Field, Field.Applied->GetDefaultValue(At));
        }
        for (T_MOC_STATUS const &Status : StatusFields)
        {
            Entry->Pending.*Status.Field = Status.Pending->GetDefaultValue(At).toInt();
            Entry->Applied.*Status.Field = Status.Applied->GetDefaultValue(At).toInt();
        }
        xMONITORING_PRECONFIG_STATUS_GROUP_VALIDITY_Desc->SetBoolArray(Src, Groups, At);
        xMONITORING_CONFIG_STATUS_GROUP_VALIDITY_Desc->SetBoolArray(Src, Groups, At);
        // The position in this list has to match the linear index of the availability variable,
        // because SLOT_AvailableHasChanged uses one as the other.
        Entries.append(Entry);
    }
}

CLASS_MOC_PRECONFIG::~CLASS_MOC_PRECONFIG()
{
    qDeleteAll(Entries);
}

void CLASS_MOC_PRECONFIG::LaunchTimer()
{
    if (!Timer.isActive())
        Timer.start();
}

void CLASS_MOC_PRECONFIG::SetPlugModeValidity(int PlugType, int Output)
{
    QBitArray const Valid = PRECONFIG_PlugModeValidity(PlugType);
    xMONITORING_PRECONFIG_STATUS_PLUG_MODE_VALIDITY_Desc->SetBoolArray(Src, Valid, {Output});
    xMONITORING_CONFIG_PLUG_MODE_VALIDITY_Desc->SetBoolArray(Src, Valid, {Output});
}

void CLASS_MOC_PRECONFIG::SLOT_AvailableHasChanged(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                   QVariant const &Value)
{
    if (LinearIndex < 0 || LinearIndex >= Entries.size())
        return;
    TMocEntry *Entry = Entries[LinearIndex];
    Entry->Available = Value.toBool();
    SetPlugModeValidity(xMONITORING_PLUG_TYPE_Desc->GetVarSigned(Src, {Entry->OutputIndex, 0}), Entry->OutputIndex);
    // Availability enters the check of both sets, so both need a new pass.
    PendingDirty = true;
    AppliedDirty = true;
    LaunchTimer();
}

void CLASS_MOC_PRECONFIG::SLOT_UpdatePlugType(CLASS_VARS *Var, QStringList const &, int LinearIndex,
                                              QVariant const &Value)
{
    QList<int> Index;
    Var->GetIndexInList(LinearIndex, Index);
    if (Index.isEmpty())
        return;
    SetPlugModeValidity(Value.toInt(), Index.first());
    PendingDirty = true;
    AppliedDirty = true;
    LaunchTimer();
}

// Refills the command fields of one set in all entries. Set chooses the memory and Applied the
// variables, so callers must pass them in agreement. Status fields keep their old values until the
// next pass runs Validate.
void CLASS_MOC_PRECONFIG::Reload(TMocData TMocEntry::*Set, bool Applied)
{
    QVector<T_MOC_FIELD> const Fields = Commands();
    for (TMocEntry *Entry : Entries)
    {
        std::vector<int> const At{Entry->OutputIndex};
        for (T_MOC_FIELD const &Field : Fields)
        {
            // The casts below rely on the table: a row with Bool must hold CLASS_VARS_BOOL
            // variables, and a row with Int CLASS_VARS_SIGNED<int> ones.
            CLASS_VARS *Var = Applied ? Field.Applied : Field.Pending;
            // The inhibit flag is read as stored, without the read hooks.
            QVariant const Value = Field.Bool != nullptr
                                       ? static_cast<CLASS_VARS_BOOL *>(Var)->GetBoolValue(Src, At)
                                       : QVariant(static_cast<CLASS_VARS_SIGNED<int> *>(Var)->GetVarSigned(Src, At));
            Assign(Entry->*Set, Field, Value);
        }
    }
}

void CLASS_MOC_PRECONFIG::SLOT_PreConfigUpdate(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    Reload(&TMocEntry::Pending, false);
    PendingDirty = true;
    LaunchTimer();
}

void CLASS_MOC_PRECONFIG::SLOT_ConfigUpdate(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    Reload(&TMocEntry::Applied, true);
    AppliedDirty = true;
    LaunchTimer();
}

void CLASS_MOC_PRECONFIG::SLOT_PreConfigApply(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    // PreconfigInError is the outcome of the last pending pass, not of a check made now; a
    // configuration that failed there is not applied.
    if (!Value.toBool() || PreconfigInError)
        return;
    for (TMocEntry const *Entry : Entries)
    {
        std::vector<int> const At{Entry->OutputIndex};
        // The Status values are applied, not the commands, so the outputs get what the pass
        // checked, corrections included. The inhibit flag has no status field and is copied as it
        // is.
        TMocData const &P = Entry->Pending;
        xMONITORING_CONFIG_CAPABILITY_Desc->SetVarSigned(Src, P.StatusCapability, At);
        xMONITORING_CONFIG_PLUG_MODE_Desc->SetVarSigned(Src, P.StatusPlugMode, At);
        // Validate sets NONE whenever the plug mode of an available output is not DPBOX; the
        // setting then receives 4X1, so NONE is not written to it here.
        xMONITORING_CONFIG_DP_BOX_MODE_Desc->SetVarSigned(
            Src, P.StatusDpBoxMode != PRECONFIG_DP_BOX_NONE ? P.StatusDpBoxMode : PRECONFIG_DP_BOX_4X1, At);
        xMONITORING_CONFIG_GROUP_Desc->SetVarSigned(Src, P.StatusGroup, At);
        xMONITORING_CONFIG_INHIBIT_DUPLICATED_Desc->SetBool(Src, P.InhibitDuplicated, At);
    }
    // Raised after all outputs are written, since SLOT_ConfigUpdate reloads every entry at once.
    xMONITORING_CONFIG_UPDATE_Desc->SetBool(Src, true, {});
}

void CLASS_MOC_PRECONFIG::SLOT_PreConfigRecall(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    for (TMocEntry const *Entry : Entries)
    {
        std::vector<int> const At{Entry->OutputIndex};
        xMONITORING_PRECONFIG_CAPABILITY_Desc->SetVarSigned(
            Src, xMONITORING_CONFIG_CAPABILITY_Desc->GetVarSigned(Src, At), At);
        // Only a DisplayPort plug keeps the DP-box plug mode.
        if (xMONITORING_PLUG_TYPE_Desc->GetVarSigned(Src, {Entry->OutputIndex, 0}) != PRECONFIG_PLUG_DISPLAY_PORT)
            xMONITORING_CONFIG_PLUG_MODE_Desc->SetVarSigned(Src, PRECONFIG_PLUG_MODE_GROUP, At);
        // Read after the correction above, so on another plug the pending mode becomes GROUP as
        // well; the other order would copy back a DPBOX mode that Validate rejects.
        xMONITORING_PRECONFIG_PLUG_MODE_Desc->SetVarSigned(
            Src, xMONITORING_CONFIG_PLUG_MODE_Desc->GetVarSigned(Src, At), At);
        xMONITORING_PRECONFIG_DP_BOX_MODE_Desc->SetVarSigned(
            Src, xMONITORING_CONFIG_DP_BOX_MODE_Desc->GetVarSigned(Src, At), At);
        xMONITORING_PRECONFIG_GROUP_Desc->SetVarSigned(Src, xMONITORING_CONFIG_GROUP_Desc->GetVarSigned(Src, At), At);
        xMONITORING_PRECONFIG_INHIBIT_DUPLICATED_Desc->SetBool(
            Src, xMONITORING_CONFIG_INHIBIT_DUPLICATED_Desc->GetBoolValue(Src, At), At);
    }
    xMONITORING_PRECONFIG_UPDATE_Desc->SetBool(Src, true, {});
}

// Turns one set's commands into statuses. Used carries the outputs already taken from entry to
// entry, so a pass checks its entries in list order with one array. With output 0 at 4K and output
// 1 at DUAL, both available, output 0 takes bits 0 and 1; output 1 then finds its bit taken and
// becomes duplicated, or disabled when duplicates are inhibited, with reference 0.
void CLASS_MOC_PRECONFIG::Validate(TMocEntry *Entry, TMocData TMocEntry::*Set, bool Applied, QBitArray &Used)
{
    TMocData &D = Entry->*Set;
    int const Output = Entry->OutputIndex;
    // Each pass starts again from the commands, which are left unaltered here, so a correction
    // vanishes once its cause is gone.
    D.StatusCapability = D.Capability;
    D.StatusPlugMode = D.PlugMode;
    D.StatusDpBoxMode = D.DpBoxMode;
    D.StatusGroup = D.Group;
    D.StatusOutputRef = Output;
    // An unavailable output takes no place in Used and raises no error, whatever its settings.
    if (!Entry->Available)
    {
        D.StatusGlobal = PRECONFIG_STATUS_DISABLE;
        return;
    }
    std::vector<int> const Plug{Output, 0};
    int const PlugType = Applied ? xMONITORING_PLUG_TYPE_Desc->GetVarSigned(Src, Plug)
                                 : xMONITORING_PLUG_TYPE_Desc->GetVarSignedValue(Src, Plug);
    // DPBOX on any other plug is an error, yet the statuses fall back to GROUP with group 0 and no
    // DP box, and the capability checks below still run.
    if (PlugType != PRECONFIG_PLUG_DISPLAY_PORT && D.StatusPlugMode == PRECONFIG_PLUG_MODE_DPBOX)
    {
        (Applied ? ConfigInError : PreconfigInError) = true;
        D.StatusPlugMode = PRECONFIG_PLUG_MODE_GROUP;
        D.StatusGroup = 0;
        D.StatusDpBoxMode = PRECONFIG_DP_BOX_NONE;
    }
    else if (D.StatusPlugMode != PRECONFIG_PLUG_MODE_DPBOX)
    {
        D.StatusDpBoxMode = PRECONFIG_DP_BOX_NONE;
    }
    D.StatusGlobal = PRECONFIG_STATUS_AVAILABLE;

    // The first output of a pair takes "4K", the second "DUAL" at most.
    int const Limit = Output % 2 == 0 ? Capability4k : CapabilityDual;
    // 4K is 2 and DUAL is 1: at output 1 the limit is 1, so a 4K request there is disabled with an
    // error. Returning here leaves Used alone, so the output takes no place from another.
    if (D.Capability > Limit)
    {
        D.StatusGlobal = PRECONFIG_STATUS_DISABLE;
        (Applied ? ConfigInError : PreconfigInError) = true;
        return;
    }
    bool const Taken = Output >= 0 && Output < Used.size() && Used.testBit(Output);
    if (D.Capability == Capability4k && !Taken)
    {
        Used.setBit(Output);
        if (Output + 1 < Used.size())
            Used.setBit(Output + 1);
        D.StatusGlobal = PRECONFIG_STATUS_USED;
    }
    else if (D.Capability == CapabilityDual && !Taken)
    {
        if (Output >= 0 && Output < Used.size())
            Used.setBit(Output);
        D.StatusGlobal = PRECONFIG_STATUS_USED;
    }
    else
    {
        // No picture of its own: the output shows the first one's.
        D.StatusGlobal = D.InhibitDuplicated ? PRECONFIG_STATUS_DISABLE : PRECONFIG_STATUS_DUPLICATED;
        // The else branch also takes capabilities below DUAL, not just a taken output. Output 1
        // then refers to output 0; any other keeps the reference to itself set above.
        if (Output == 1)
            D.StatusOutputRef = 0;
    }
}

// Writes one set's statuses to its variables. On a failure it stops at that entry, with the
// earlier ones already written, and the false return keeps the caller from finishing its pass.
bool CLASS_MOC_PRECONFIG::PublishStatuses(bool Applied)
{
    QVector<T_MOC_STATUS> const Fields = Statuses();
    for (TMocEntry const *Entry : Entries)
    {
        int Index = 0;
        if (!Linearise(Entry, &Index))
        {
            QvTracesLevelError(MOC_LOCATION + "Unable to linearise the moc index", 0);
            return false;
        }
        TMocData const &D = Applied ? Entry->Applied : Entry->Pending;
        for (T_MOC_STATUS const &Status : Fields)
        {
            // A field outside the plug mode shows the applied status.
            int const Value =
                InPlugMode(D, Status.Field) ? D.*Status.Field : Status.Applied->LinearGetVarSigned(Src, Index);
            (Applied ? Status.Applied : Status.Pending)->LinearSetVarSigned(Src, Value, Index);
        }
    }
    return true;
}

bool CLASS_MOC_PRECONFIG::PendingPass()
{
    PendingDirty = false;
    // Validate can only raise this flag, so each pass has to reset it first. The result outlives
    // the pass for SLOT_PreConfigApply.
    PreconfigInError = false;
    QBitArray Used(DIM_MOC_OUTPUT_Desc->GetNumberOfValues());
    for (TMocEntry *Entry : Entries)
        Validate(Entry, &TMocEntry::Pending, false, Used);
    if (!PublishStatuses(false))
        return false;

    bool Changed = false;
    for (TMocEntry const *Entry : Entries)
    {
        TMocData const &P = Entry->Pending;
        TMocData const &A = Entry->Applied;
        // The DP-box mode and the group count only when the applied plug mode uses them: with
        // GROUP applied, a differing DP-box mode alone is no change. The inhibit flag counts only
        // through its effect on StatusGlobal. The applied side is taken as it stands in memory,
        // not read from the variables.
        Changed = Changed || A.Capability != P.Capability || A.StatusPlugMode != P.StatusPlugMode ||
                  (A.StatusPlugMode == PRECONFIG_PLUG_MODE_DPBOX && A.StatusDpBoxMode != P.StatusDpBoxMode) ||
                  (A.StatusPlugMode == PRECONFIG_PLUG_MODE_GROUP && A.StatusGroup != P.StatusGroup) ||
                  A.StatusGlobal != P.StatusGlobal;
    }
    xMONITORING_PRECONFIG_STATUS_ERROR_Desc->SetBool(Src, PreconfigInError, {});
    xMONITORING_PRECONFIG_STATUS_CONFIG_CHANGED_Desc->SetBool(Src, Changed, {});
    return true;
}

bool CLASS_MOC_PRECONFIG::AppliedPass()
{
    AppliedDirty = false;
    ConfigInError = false;
    QBitArray Used(DIM_MOC_OUTPUT_Desc->GetNumberOfValues());
    for (TMocEntry *Entry : Entries)
        Validate(Entry, &TMocEntry::Applied, true, Used);
    // When both passes are due in one timer event, this write comes after the one in PendingPass,
    // and false is what remains.
    xMONITORING_PRECONFIG_STATUS_CONFIG_CHANGED_Desc->SetBool(Src, false, {});
    xMONITORING_CONFIG_STATUS_ERROR_Desc->SetBool(Src, ConfigInError, {});
    if (!PublishStatuses(true))
        return false;
    // The second monitoring output is off while the first one is in "4K".
    bool const SecondEnabled = Entries.isEmpty() || Entries.first()->Applied.Capability != Capability4k;
    xMONITORING_STATUS_ENABLE_Desc->SetBool(VAR_EVT_SRC_COM_INTERN, SecondEnabled, {1});
    return true;
}

void CLASS_MOC_PRECONFIG::TimerEvent()
{
    if (!PRECONFIG_SynchroFinished())
    {
        // The dirty flags stay set, so the work is still due when the timer fires again.
        Timer.start();
        return;
    }
    // A failed pending pass ends the event here; AppliedDirty keeps its value, so an applied pass
    // that is due waits for the next timer event.
    if (PendingDirty && !PendingPass())
        return;
    if (AppliedDirty)
        AppliedPass();
}

#include "moc_PRECONFIG_ClassMocPreConfig.cpp"
