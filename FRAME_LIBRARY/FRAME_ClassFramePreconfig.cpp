/*
 * Turns changes of the still slots' format variables into two validated sets of per-slot results,
 * one pending and one applied. Signal handlers, connected through queued connections, copy new
 * values into the slot records or the format capacities, set a dirty flag and start one shared
 * single-shot timer. When it expires, the pending pass and then the applied pass run for whichever
 * flags are set and publish capability, status and error variables. An apply request copies the
 * pending result to the configuration variables and a recall copies the other way; each then
 * raises an update flag that brings the values back in through a handler. No pass runs before the
 * start-up synchronisation has finished.
 */
#include "FRAME_ClassFramePreconfig.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

namespace
{
constexpr int STATUS_DISABLE = 0;
constexpr int STATUS_USED = 2;
constexpr int HIGHEST_FIELD_RATE = 16; // 144HZ, the last value of ENUM_OFIELDRATE_NAME

// Reads one slot's element of a variable indexed by still slot; the slot number is the only index.
int Signed(CLASS_VARS_SIGNED<int> *Var, int Slot)
{
    return Var->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Slot});
}

void SetSigned(CLASS_VARS_SIGNED<int> *Var, int Slot, int Value)
{
    Var->SetVarSigned(VAR_EVT_SRC_INTERNAL, Value, {Slot});
}

// A missing synchronisation object counts as not finished, so passes keep waiting instead of
// running on start-up values.
bool SynchroFinished()
{
    return SynchroFinishedObj != nullptr && SynchroFinishedObj->SyncroIsFinished();
}
}

// The handlers are connected before the records are filled. This works because queued calls are
// delivered from the event loop, after the constructor has returned.
CLASS_FRAME_PRECONFIG::CLASS_FRAME_PRECONFIG(QObject *Parent) : QObject(Parent), Timer(this)
{
    Timer.setObjectName(QStringLiteral("TIMER_FRAME_PRECONFIG_MANAGER"));
    Timer.setInterval(250);
    // Single-shot, so the timer stays idle until a handler marks new work; TimerEvent restarts it
    // itself only while waiting for the synchronisation.
    Timer.setSingleShot(true);
    connect(&Timer, &QTimer::timeout, this, &CLASS_FRAME_PRECONFIG::TimerEvent, Qt::QueuedConnection);

    connect(xSTILL_SLOT_STATUS_AVAILABLE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_FRAME_PRECONFIG::SLOT_AvailableHasChanged, Qt::QueuedConnection);
    connect(xSTILL_SLOT_CONFIG_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_FRAME_PRECONFIG::SLOT_ConfigUpdate, Qt::QueuedConnection);
    connect(xSTILL_SLOT_PRECONFIG_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_FRAME_PRECONFIG::SLOT_PreConfigUpdate, Qt::QueuedConnection);
    connect(xSTILL_SLOT_PRECONFIG_APPLY_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_FRAME_PRECONFIG::SLOT_PreConfigApply, Qt::QueuedConnection);
    connect(xSTILL_SLOT_PRECONFIG_RECALL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_FRAME_PRECONFIG::SLOT_PreConfigRecall, Qt::QueuedConnection);
    connect(xCUSTOM_FORMAT_WAS_SETTED_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_FRAME_PRECONFIG::SLOT_CustomFormatIsValid, Qt::QueuedConnection);
    connect(xCUSTOM_FORMAT_CAPABILITY_STATUS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_FRAME_PRECONFIG::SLOT_CustomFormatUpdateValidity, Qt::QueuedConnection);
    connect(xINT_FRM_RATE_STATUS_RATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_FRAME_PRECONFIG::SLOT_IntFrameRateMasterChanged, Qt::QueuedConnection);

    unsigned int const Rate = xINT_FRM_RATE_STATUS_RATE_Desc->LinearGetVarUnsigned(VAR_EVT_SRC_INTERNAL, 0);
    // The list comes from the validity variable itself, and its order fixes the meaning of each
    // position in FormatCapacity and of each bit in PendingFormatValidity. The three must stay
    // aligned.
    FormatValues = xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_VALIDITY_Desc->GetEnumInList(ENUM_OFORMAT_NAME_Desc);
    // UpdateFormatCapacity assigns by position and does not grow the list, so one entry per format
    // has to exist before it is called.
    for (int Count = 0; Count < FormatValues.size(); ++Count)
        FormatCapacity.append(0);
    UpdateFormatCapacity(static_cast<int>(Rate));

    // Records are appended in the order of the still index. The handlers and passes use a slot
    // number both as list position and as bit number, so that order has to match the slot numbers.
    for (int Slot : IDX_STILL_Desc->GetDimInList(DIM_STILL_Desc))
    {
        std::vector<int> const Index{Slot};
        // Records start from the variables' default values, not their current ones; current values
        // come in later through the update handlers. No dirty flag is set here.
        T_STILL_SLOT_PRECONFIG Record;
        Record.Available = xSTILL_SLOT_STATUS_AVAILABLE_Desc->GetBoolDefaultValue(Index);
        Record.Slot = Slot;
        Record.PendingFormat = xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc->GetVarSignedDefaultValue(Index);
        Record.PendingCapability = xSTILL_SLOT_PRECONFIG_CAPABILITY_Desc->GetVarSignedDefaultValue(Index);
        Record.PendingFormatValidity = QBitArray(FormatValues.size(), false);
        Record.PendingStatus = xSTILL_SLOT_PRECONFIG_STATUS_GLOBAL_Desc->GetVarSignedDefaultValue(Index);
        Record.PendingStatusCapability = xSTILL_SLOT_PRECONFIG_STATUS_CAPABILITY_Desc->GetVarSignedDefaultValue(Index);
        Record.AppliedFormat = xSTILL_SLOT_CONFIG_HELPER_FORMAT_Desc->GetVarSignedDefaultValue(Index);
        Record.AppliedCapability = xSTILL_SLOT_CONFIG_CAPABILITY_Desc->GetVarSignedDefaultValue(Index);
        Record.AppliedStatus = xSTILL_SLOT_CONFIG_STATUS_GLOBAL_Desc->GetVarSignedDefaultValue(Index);
        Record.AppliedStatusCapability = xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc->GetVarSignedDefaultValue(Index);
        SlotRecords.append(Record);
    }
}

CLASS_FRAME_PRECONFIG::~CLASS_FRAME_PRECONFIG()
{
    Timer.stop();
}

// A frame takes Capacity consecutive slots starting at Slot, all on one card. With capacity 2,
// slot 22 fits (22 + 2 = 24), slot 23 does not (23 + 2 = 25), and slot 24 fits again as position 0
// of the next card. Capacity 0 marks an unusable format and fits nowhere.
bool CLASS_FRAME_PRECONFIG::FormatFitsSlot(int Capacity, int Slot)
{
    return Capacity > 0 && Capacity <= MAX_FRAME_SLOTS && Slot % SLOTS_PER_CARD + Capacity <= SLOTS_PER_CARD;
}

// Gives 0, which fits no slot, when the format has no custom format slot; otherwise the capability
// already published for that custom format.
int CLASS_FRAME_PRECONFIG::CustomCapacity(int Format) const
{
    int const Custom = FormatHlp_ConvertEnumOFormatNameToEnumOutputCustomFormatSlot(Format);
    if (Custom < 0)
        return 0;
    return xCUSTOM_FORMAT_CAPABILITY_STATUS_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, Custom);
}

// Recomputes every capacity, so it must run again whenever the frame rate changes. It only fills
// the list; callers after construction mark the pending side dirty themselves.
void CLASS_FRAME_PRECONFIG::UpdateFormatCapacity(int FrameRate)
{
    for (int Position = 0; Position < FormatValues.size(); ++Position)
    {
        int const Format = FormatValues.at(Position);
        T_FORMAT_SRC_TYPE Kind = FORMAT_SRC_NONE;
        _FORMAT_PARAMETERS Timing;
        // Looks for a field rate at which the format exists, from the highest down, and stops at
        // the first hit. Timing and Kind therefore describe the highest rate found, and Kind stays
        // FORMAT_SRC_NONE if none of them matches.
        for (int Rate = HIGHEST_FIELD_RATE; Rate >= 0; --Rate)
        {
            Timing = FormatHlp_GetOutputFormatParameter(Format, Rate, true, &Kind, false);
            if (Kind != FORMAT_SRC_NONE)
                break;
        }
        if (Kind == FORMAT_SRC_NONE)
            FormatCapacity[Position] = 0;
        else if (Kind == FORMAT_SRC_CUSTOM)
            FormatCapacity[Position] = CustomCapacity(Format);
        else
            FormatCapacity[Position] = FormatHlp_CalculateFormatCapacity(Timing, FrameRate, 1, 1);
    }
}

// A running timer is left alone, so a burst of changes ends in one expiry 250 ms after the first.
// Restarting it each time would let steady changes postpone the passes.
void CLASS_FRAME_PRECONFIG::StartTimer()
{
    if (!Timer.isActive())
        Timer.start();
}

// Availability decides which slots take part in both configurations, so both passes are requested.
void CLASS_FRAME_PRECONFIG::SLOT_AvailableHasChanged(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                     QVariant const &Value)
{
    if (LinearIndex < 0 || LinearIndex >= SlotRecords.size())
        return;
    SlotRecords[LinearIndex].Available = Value.toBool();
    PendingDirty = true;
    AppliedDirty = true;
    StartTimer();
}

// Only the formats are read back: PendingPass derives the capability from the format, so a
// capability written from elsewhere has no influence on it. A false value is the flag being
// cleared and is ignored.
void CLASS_FRAME_PRECONFIG::SLOT_PreConfigUpdate(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    for (T_STILL_SLOT_PRECONFIG &Record : SlotRecords)
        Record.PendingFormat = Signed(xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc, Record.Slot);
    PendingDirty = true;
    StartTimer();
}

// Unlike the pending side, the capability is read along with the format, because AppliedPass
// checks the stored capability and does not recompute it from the format.
void CLASS_FRAME_PRECONFIG::SLOT_ConfigUpdate(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    for (T_STILL_SLOT_PRECONFIG &Record : SlotRecords)
    {
        Record.AppliedCapability = Signed(xSTILL_SLOT_CONFIG_CAPABILITY_Desc, Record.Slot);
        Record.AppliedFormat = Signed(xSTILL_SLOT_CONFIG_HELPER_FORMAT_Desc, Record.Slot);
    }
    AppliedDirty = true;
    StartTimer();
}

// An apply copies what the last pending pass validated: formats asked for
// since then are validated first, so a capability is never applied with a
// format it was not computed for. Before the start-up synchronisation has
// finished no pass runs, and such an apply is ignored.
void CLASS_FRAME_PRECONFIG::SLOT_PreConfigApply(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    // Running the pass here instead of waiting for the timer refreshes PendingError and the
    // capabilities used below. It also clears PendingDirty, so a later expiry does not repeat the
    // work.
    if (PendingDirty)
    {
        if (!SynchroFinished())
            return;
        PendingPass();
    }
    // One available slot with an unusable format blocks the apply for all slots, so the
    // configuration is never changed in part.
    if (PendingError)
        return;
    for (T_STILL_SLOT_PRECONFIG const &Record : SlotRecords)
    {
        SetSigned(xSTILL_SLOT_CONFIG_CAPABILITY_Desc, Record.Slot, Record.PendingStatusCapability);
        SetSigned(xSTILL_SLOT_CONFIG_HELPER_FORMAT_Desc, Record.Slot, Record.PendingFormat);
    }
    // Raised after all slots are written, since SLOT_ConfigUpdate reads every slot back on this
    // flag and then requests the applied pass.
    xSTILL_SLOT_CONFIG_UPDATE_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {});
}

// The pending records are not touched here. They follow once the update flag, raised after the
// last slot is written, reaches SLOT_PreConfigUpdate.
void CLASS_FRAME_PRECONFIG::SLOT_PreConfigRecall(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    for (T_STILL_SLOT_PRECONFIG const &Record : SlotRecords)
    {
        SetSigned(xSTILL_SLOT_PRECONFIG_CAPABILITY_Desc, Record.Slot,
                  Signed(xSTILL_SLOT_CONFIG_CAPABILITY_Desc, Record.Slot));
        SetSigned(xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc, Record.Slot,
                  Signed(xSTILL_SLOT_CONFIG_HELPER_FORMAT_Desc, Record.Slot));
    }
    xSTILL_SLOT_PRECONFIG_UPDATE_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {});
}

void CLASS_FRAME_PRECONFIG::SLOT_CustomFormatIsValid(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                     QVariant const &Value)
{
    // LinearIndex is a custom format slot, not a still slot; it is translated to an output format
    // and then to its position. Formats absent from the list are ignored.
    int const Position = FormatValues.indexOf(TranslateEnumCustomFormatSlotToEnumOFormatName(LinearIndex));
    if (Position < 0)
        return;
    // A custom format that is no longer set gets capacity 0, which makes the next pending pass
    // refuse it on every available slot.
    FormatCapacity[Position] =
        Value.toBool()
            ? xCUSTOM_FORMAT_CAPABILITY_STATUS_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, LinearIndex)
            : 0;
    PendingDirty = true;
    StartTimer();
}

void CLASS_FRAME_PRECONFIG::SLOT_CustomFormatUpdateValidity(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                            QVariant const &Value)
{
    int const Position = FormatValues.indexOf(TranslateEnumCustomFormatSlotToEnumOFormatName(LinearIndex));
    // The capability of a custom format that is not set is ignored. Nothing is lost, because
    // SLOT_CustomFormatIsValid reads the current capability when the format becomes set.
    if (Position < 0 || !xCUSTOM_FORMAT_WAS_SETTED_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, LinearIndex))
        return;
    FormatCapacity[Position] = Value.toInt();
    PendingDirty = true;
    StartTimer();
}

// Capacities depend on the frame rate, so formats that fitted a slot may stop fitting it. Only the
// pending side is checked again; the applied capabilities stay as they were stored.
void CLASS_FRAME_PRECONFIG::SLOT_IntFrameRateMasterChanged(CLASS_VARS *, QStringList const &, int, QVariant Value)
{
    UpdateFormatCapacity(Value.toInt());
    PendingDirty = true;
    StartTimer();
}

void CLASS_FRAME_PRECONFIG::TimerEvent()
{
    // The dirty flags are kept while waiting, and the timer tries again every 250 ms.
    if (!SynchroFinished())
    {
        Timer.start();
        return;
    }
    // The synchronisation posts its recall and update requests as it ends:
    // passes run once they are in, or a late applied pass would clear a
    // pending change made meanwhile.
    if (!AfterSynchro)
    {
        AfterSynchro = true;
        // The queued call lands behind the events already posted to this object, so those handlers
        // run first. AfterSynchro stays true, which makes this detour happen only once.
        QMetaObject::invokeMethod(this, &CLASS_FRAME_PRECONFIG::TimerEvent, Qt::QueuedConnection);
        return;
    }
    if (PendingDirty)
        PendingPass();
    if (AppliedDirty)
        AppliedPass();
}

// Validates the requested formats and then publishes all slots in a second loop. Slots are visited
// in ascending order, and the first one to claim a range wins. With capacity 2 on slots 0, 1 and
// 2, slot 0 takes 0 and 1, slot 1 stays disabled, and slot 2 takes 2 and 3.
void CLASS_FRAME_PRECONFIG::PendingPass()
{
    PendingDirty = false;
    PendingError = false;
    QBitArray Occupied(SlotRecords.size(), false);
    for (T_STILL_SLOT_PRECONFIG &Record : SlotRecords)
    {
        Record.PendingStatus = STATUS_DISABLE;
        // An unavailable slot raises no error and claims no range. Its status is published as
        // disabled, while its validity bits and capabilities keep their last values.
        if (!Record.Available)
            continue;
        for (int Position = 0; Position < FormatValues.size(); ++Position)
            Record.PendingFormatValidity.setBit(Position, FormatFitsSlot(FormatCapacity.at(Position), Record.Slot));
        int const Position = FormatValues.indexOf(Record.PendingFormat);
        // Position is -1 for a format outside the list and must be tested before it is used as a
        // bit number.
        if (Position >= 0 && Record.PendingFormatValidity.testBit(Position))
        {
            int const Capacity = FormatCapacity.at(Position);
            Record.PendingCapability = Capacity;
            Record.PendingStatusCapability = Capacity;
            // A slot covered by an earlier frame keeps its capability and raises no error; only
            // its status stays disabled. Testing the first slot is enough, since in ascending
            // order nothing beyond it can be claimed unless it is claimed too.
            if (!Occupied.testBit(Record.Slot))
            {
                // The end of the range is exclusive. The fit test above keeps it within the card.
                Occupied.fill(true, Record.Slot, Record.Slot + Capacity);
                Record.PendingStatus = STATUS_USED;
            }
        }
        else
        {
            Record.PendingCapability = 0;
            Record.PendingStatusCapability = 0;
            PendingError = true;
        }
    }
    bool Changed = false;
    for (T_STILL_SLOT_PRECONFIG const &Record : SlotRecords)
    {
        SetSigned(xSTILL_SLOT_PRECONFIG_CAPABILITY_Desc, Record.Slot, Record.PendingStatusCapability);
        SetSigned(xSTILL_SLOT_PRECONFIG_STATUS_CAPABILITY_Desc, Record.Slot, Record.PendingStatusCapability);
        SetSigned(xSTILL_SLOT_PRECONFIG_STATUS_GLOBAL_Desc, Record.Slot, Record.PendingStatus);
        xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_VALIDITY_Desc->SetBoolArray(VAR_EVT_SRC_INTERNAL,
                                                                        Record.PendingFormatValidity, {Record.Slot});
        // Compares with the applied side as left by its last pass or update, so one differing slot
        // is enough to report a change.
        if (Record.AppliedCapability != Record.PendingCapability || Record.AppliedStatus != Record.PendingStatus ||
            Record.AppliedFormat != Record.PendingFormat)
            Changed = true;
    }
    xSTILL_SLOT_PRECONFIG_STATUS_ERROR_Desc->SetBool(VAR_EVT_SRC_INTERNAL, PendingError, {});
    xSTILL_SLOT_PRECONFIG_STATUS_CONFIG_CHANGED_Desc->SetBool(VAR_EVT_SRC_INTERNAL, Changed, {});
}

// Checks the stored capabilities with the same card limits and first-come rule as the pending
// pass, but without looking at formats.
void CLASS_FRAME_PRECONFIG::AppliedPass()
{
    AppliedDirty = false;
    AppliedError = false;
    QBitArray Occupied(SlotRecords.size(), false);
    for (T_STILL_SLOT_PRECONFIG &Record : SlotRecords)
    {
        Record.AppliedStatus = STATUS_DISABLE;
        // The capability is published as stored, even for a slot that is unavailable or fails the
        // check below.
        Record.AppliedStatusCapability = Record.AppliedCapability;
        if (!Record.Available)
            continue;
        int const Capacity = Record.AppliedCapability;
        // The negation of the FormatFitsSlot test. An available slot with capability 0 therefore
        // counts as an error, and a failing slot claims no range.
        if (Capacity <= 0 || Capacity > MAX_FRAME_SLOTS || Record.Slot % SLOTS_PER_CARD + Capacity > SLOTS_PER_CARD)
            AppliedError = true;
        else if (!Occupied.testBit(Record.Slot))
        {
            Occupied.fill(true, Record.Slot, Record.Slot + Capacity);
            Record.AppliedStatus = STATUS_USED;
        }
    }
    for (T_STILL_SLOT_PRECONFIG const &Record : SlotRecords)
    {
        SetSigned(xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc, Record.Slot, Record.AppliedStatusCapability);
        SetSigned(xSTILL_SLOT_CONFIG_STATUS_GLOBAL_Desc, Record.Slot, Record.AppliedStatus);
    }
    xSTILL_SLOT_PRECONFIG_STATUS_CONFIG_CHANGED_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {});
    xSTILL_SLOT_CONFIG_STATUS_ERROR_Desc->SetBool(VAR_EVT_SRC_INTERNAL, AppliedError, {});
}
