/*
 * Keeps a pending and an applied set of settings for each output, derives from each set the
 * statuses the output can really take, and publishes them as variables. The slots arrive through
 * the event loop, load commands or availability and mark sets dirty; they do not run the
 * validation themselves. TimerProcess() runs the dirty passes: a pass resets the statuses, spreads
 * outputs over their companions in ascending order, then pairs clones and publishes output by
 * output. Apply writes the settled pending values to the applied variables, recall copies applied
 * values back, and both end by raising an update trigger. List position, linear index and output
 * number are used interchangeably, so they have to match.
 */
#include "PRECONFIG_ClassOutputPreconfig.h"

#include "PRECONFIG_Common.h"
#include "PRECONFIG_OutputFormatCapacity.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <algorithm>

#define OUT_LOCATION TRACE_LOCATION("PRECONFIG/PRECONFIG_ClassOutputPreconfig")
// The passes trace under the name of the step that runs them.
#define PROCESS_LOCATION \
    (QStringLiteral("PRECONFIG/PRECONFIG_ClassOutputPreconfig OutputProcess() Line ") + QString::number(__LINE__) + " ")

namespace
{
QStringList const &Src = VAR_EVT_SRC_INTERNAL;
// Source given to the writes of the AOI statuses and of the plug LED colour; the other writes here
// go out under Src.
QStringList const &Hardware = VAR_EVT_SRC_COM_INTERN;

// ENUM_OUTPUT_MODE
constexpr int ModeScreen = 0;
constexpr int ModeAux = 1;
// ENUM_OUTPUT_FORMAT_MODE
constexpr int FormatModeFramelock = 0;
constexpr int FormatModeMaster = 1;
// ENUM_OUTPUT_GROUP
constexpr int Group1x1 = 0;
constexpr int Group2x1 = 1;
constexpr int Group1x2 = 2;
constexpr int Group2x2 = 3;
constexpr int Group3x1 = 4;
constexpr int Group1x3 = 5;
constexpr int Group4x1 = 6;
constexpr int Group1x4 = 7;
// ENUM_OUTPUT_CAPABILITIES
constexpr int Capability5k = 4;
constexpr int Capability6 = 6;
constexpr int Capability8k = 8;
// ENUM_SCREENAUX_SELECT: the first auxiliary screen, A1.
constexpr int FirstAuxSelect = 25;
// ENUM_LED_COLOR
constexpr int LedOff = 0;
constexpr int LedRed = 1;
// An output can extend only over the higher positions of its own block of four: position 0 has
// four outputs to use, position 3 only itself.
constexpr int BlockSize = 4;

int PositionOf(int Output)
{
    return Output % BlockSize;
}

// Companions a span of half-output units asks for, within the block.
int Companions(int Span, int Position)
{
    // One output is worth two units, so spans 1 and 2 ask for nobody, 3 and 4 for one companion, 8
    // for (8 - 1) / 2 = 3. The clamp then keeps the result inside the block: span 8 at position 2
    // gets min(3, 1) = 1.
    int const Asked = Span >= 1 ? (Span - 1) / 2 : 0;
    return std::min(Asked, BlockSize - 1 - Position);
}

// Number of outputs a group covers. The column and row counts are needed for the call but not
// used, and Count starts at 1 so that a group counts as a single output unless the helper says
// otherwise.
int GroupOutputs(int Group)
{
    int Count = 1;
    int Columns = 1;
    int Rows = 1;
    FormatHlp_GetGroupOutputLayout(Group, Count, Columns, Rows);
    return Count;
}

// A rotated output needs twice its capability: admitted when that fits.
bool RotationAdmitted(int Position, int Capability)
{
    // Capability counts half outputs, so twice the capability fits when the capability itself is
    // at most the number of outputs left in the block. Capability 2 is admitted at position 2 (2
    // <= 2) and refused at position 3 (2 > 1); 0, a refused format, is never admitted.
    return Capability >= 1 && Capability <= BlockSize - Position;
}

// Bits outside the array are dropped without a trace, so callers can pass enum values, group
// numbers or output numbers without checking them against the array size first.
void SetBit(QBitArray &Bits, int Bit, bool Value)
{
    if (Bit >= 0 && Bit < Bits.size())
        Bits.setBit(Bit, Value);
}

// A bit outside the array reads as false, which lets a clone source number coming straight from a
// variable be tested before its range is known.
bool TestBit(QBitArray const &Bits, int Bit)
{
    return Bit >= 0 && Bit < Bits.size() && Bits.testBit(Bit);
}

// A missing enum counts as empty, which gives validity arrays of size 0; SetBit() then ignores
// whatever is written to them.
int EnumCount(CLASS_VARS_ENUM const *Enum)
{
    return Enum != nullptr ? Enum->GetCount() : 0;
}

// What a clone and its source must share: the commands in a pending pass,
// the statuses that the spread settled in an applied one.
struct T_CLONE_SHAPE
{
    int Mode;
    int PlugMode;
    int Group;
    int DpBoxMode;
    int RotationEnable;
};

// Picks the fields ClonePairs() compares. Rotation is a bool in the commands and an int in the
// statuses, so it is brought to 0 or 1 here to make both kinds of pass compare alike.
T_CLONE_SHAPE CloneShape(TOutputData const &D, bool Applied)
{
    if (Applied)
        return {D.StatusMode, D.StatusPlugMode, D.StatusGroup, D.StatusDpBoxMode, D.StatusRotationEnable};
    return {D.Mode, D.PlugMode, D.Group, D.DpBoxMode, D.RotationEnable ? 1 : 0};
}

// The TOutputData fields compared by IsOutputConfigHasChanged.
int TOutputData::*const ComparedFields[] = {
    &TOutputData::AreaSelect,           &TOutputData::StatusAuxCapability,   &TOutputData::StatusGlobal,
    &TOutputData::StatusOutputRef,      &TOutputData::StatusScreenAuxSelect, &TOutputData::StatusPlugMode,
    &TOutputData::StatusMode,           &TOutputData::StatusCapability,      &TOutputData::StatusDpBoxMode,
    &TOutputData::StatusRotationEnable, &TOutputData::StatusGroup,           &TOutputData::StatusHelperFormatMode,
    &TOutputData::StatusHelperFormat,   &TOutputData::StatusHelperRate};
}

CLASS_OUT_PRECONFIG::CLASS_OUT_PRECONFIG(QObject *Parent) : QObject(Parent)
{
    // The connections are queued, so a slot runs later from the event loop and not inside the
    // write that changed the variable. Apply and recall count on this when they write many
    // variables and raise their trigger last.
    connect(xOUT_STATUS_AVAILABLE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_OUT_PRECONFIG::SLOT_AvailableFirstInit, Qt::QueuedConnection);
    connect(xOUT_PLUG_TYPE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_OUT_PRECONFIG::SLOT_UpdatePlugType,
            Qt::QueuedConnection);
    connect(xCONFIGCONFIG_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_OUT_PRECONFIG::SLOT_ConfigUpdate,
            Qt::QueuedConnection);
    connect(xPRECONFIG_APPLY_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_OUT_PRECONFIG::SLOT_PreConfigApply,
            Qt::QueuedConnection);
    connect(xPRECONFIG_RECALL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_OUT_PRECONFIG::SLOT_PreConfigRecall,
            Qt::QueuedConnection);
    connect(xINT_FRM_RATE_STATUS_RATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_OUT_PRECONFIG::SLOT_UpdateVirRate, Qt::QueuedConnection);
    connect(xCUSTOM_FORMAT_WAS_SETTED_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_OUT_PRECONFIG::SLOT_CustomFormatIsValid, Qt::QueuedConnection);

    // Each row ties a pending and an applied variable to one member, through either the int or the
    // bool pointer, with the other null; the last flag selects the stored-value read. Row
    // positions matter, since AppliedOrder refers to them by number: inserting or moving a row
    // means renumbering that list.
    Commands = {
        {xPREOUTPUT_HELPER_FORMAT_MODE_Desc, xCONFIGOUTPUT_HELPER_FORMAT_MODE_Desc, &TOutputData::HelperFormatMode,
         nullptr, false},
        {xPREOUTPUT_HELPER_FORMAT_Desc, xCONFIGOUTPUT_HELPER_FORMAT_Desc, &TOutputData::HelperFormat, nullptr, false},
        {xPREOUTPUT_HELPER_RATE_Desc, xCONFIGOUTPUT_HELPER_RATE_Desc, &TOutputData::HelperRate, nullptr, false},
        {xPREOUTPUT_MODE_Desc, xCONFIGOUTPUT_MODE_Desc, &TOutputData::Mode, nullptr, false},
        {xPREOUTPUT_PLUG_MODE_Desc, xCONFIGOUTPUT_PLUG_MODE_Desc, &TOutputData::PlugMode, nullptr, false},
        {xPREOUTPUT_CAPABILITY_Desc, xCONFIGOUTPUT_CAPABILITY_Desc, &TOutputData::Capability, nullptr, false},
        {xPREOUTPUT_AUX_CAPABILITY_Desc, xCONFIGOUTPUT_AUX_CAPABILITY_Desc, &TOutputData::AuxCapability, nullptr,
         false},
        {xPREOUTPUT_SCREENAUX_SELECT_Desc, xCONFIGOUTPUT_SCREENAUX_SELECT_Desc, &TOutputData::ScreenAuxSelect, nullptr,
         false},
        {xPREOUTPUT_DP_BOX_MODE_Desc, xCONFIGOUTPUT_DP_BOX_MODE_Desc, &TOutputData::DpBoxMode, nullptr, false},
        {xPREOUTPUT_ROTATION_ENABLE_Desc, xCONFIGOUTPUT_ROTATION_ENABLE_Desc, nullptr, &TOutputData::RotationEnable,
         false},
        {xPREOUTPUT_GROUP_Desc, xCONFIGOUTPUT_GROUP_Desc, &TOutputData::Group, nullptr, false},
        {xPREOUTPUT_AREA_SELECT_Desc, xCONFIGOUTPUT_AREA_SELECT_Desc, &TOutputData::AreaSelect, nullptr, false},
        {xPREOUTPUT_INHIBIT_DUPLICATED_Desc, xCONFIGOUTPUT_INHIBIT_DUPLICATED_Desc, nullptr,
         &TOutputData::InhibitDuplicated, true},
        {xPREOUTPUT_CLONE_SOURCE_Desc, xCONFIGOUTPUT_CLONE_SOURCE_Desc, &TOutputData::CloneSource, nullptr, false},
        {xPREOUTPUT_CLONE_ENABLE_Desc, xCONFIGOUTPUT_CLONE_ENABLE_Desc, nullptr, &TOutputData::CloneEnable, true},
    };
    // Mode ... AreaSelect, InhibitDuplicated, CloneEnable, CloneSource, then the format.
    AppliedOrder = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 13, 0, 1, 2};

    // Used only in this constructor, to load the default statuses into both sets. Afterwards the
    // publish methods write the status variables by name, so a new status has to be added there as
    // well as here.
    QVector<T_FIELD> const Statuses = {
        {xPREOUTPUT_STATUS_MODE_Desc, xCONFIGOUTPUT_STATUS_MODE_Desc, &TOutputData::StatusMode, nullptr, false},
        {xPREOUTPUT_STATUS_PLUG_MODE_Desc, xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc, &TOutputData::StatusPlugMode, nullptr,
         false},
        {xPREOUTPUT_STATUS_CAPABILITY_Desc, xCONFIGOUTPUT_STATUS_CAPABILITY_Desc, &TOutputData::StatusCapability,
         nullptr, false},
        {xPREOUTPUT_STATUS_AUX_CAPABILITY_Desc, xCONFIGOUTPUT_STATUS_AUX_CAPABILITY_Desc,
         &TOutputData::StatusAuxCapability, nullptr, false},
        {xPREOUTPUT_STATUS_GLOBAL_Desc, xCONFIGOUTPUT_STATUS_GLOBAL_Desc, &TOutputData::StatusGlobal, nullptr, false},
        {xPREOUTPUT_STATUS_OUTPUT_REF_Desc, xCONFIGOUTPUT_STATUS_OUTPUT_REF_Desc, &TOutputData::StatusOutputRef,
         nullptr, false},
        {xPREOUTPUT_STATUS_SCREENAUX_SELECT_Desc, xCONFIGOUTPUT_STATUS_SCREENAUX_SELECT_Desc,
         &TOutputData::StatusScreenAuxSelect, nullptr, false},
        {xPREOUTPUT_STATUS_DP_BOX_MODE_Desc, xCONFIGOUTPUT_STATUS_DP_BOX_MODE_Desc, &TOutputData::StatusDpBoxMode,
         nullptr, false},
        {xPREOUTPUT_STATUS_GROUP_Desc, xCONFIGOUTPUT_STATUS_GROUP_Desc, &TOutputData::StatusGroup, nullptr, false},
        {xPREOUTPUT_STATUS_HELPER_FORMAT_MODE_Desc, xCONFIGOUTPUT_STATUS_HELPER_FORMAT_MODE_Desc,
         &TOutputData::StatusHelperFormatMode, nullptr, false},
        {xPREOUTPUT_STATUS_HELPER_FORMAT_Desc, xCONFIGOUTPUT_STATUS_HELPER_FORMAT_Desc,
         &TOutputData::StatusHelperFormat, nullptr, false},
        {xPREOUTPUT_STATUS_HELPER_RATE_Desc, xCONFIGOUTPUT_STATUS_HELPER_RATE_Desc, &TOutputData::StatusHelperRate,
         nullptr, false},
        {xPREOUTPUT_STATUS_ROTATION_ENABLE_Desc, xCONFIGOUTPUT_STATUS_ROTATION_ENABLE_Desc,
         &TOutputData::StatusRotationEnable, nullptr, false},
    };

    int const Formats = EnumCount(ENUM_OFORMAT_NAME_Desc);
    int const Rates = EnumCount(ENUM_OFIELDRATE_NAME_Desc);
    QBitArray const NoCapability = ENUM_OUTPUT_CAPABILITIES_Desc->GetAllFalseBitArray();
    QBitArray const NoGroup = ENUM_OUTPUT_GROUP_Desc->GetAllFalseBitArray();
    // Entries are appended in the order of the dimension list. Later code indexes OutputList with
    // linear indexes and with clone source numbers, so this order must put output n at position n.
    for (int Output : xOUT_STATUS_AVAILABLE_Desc->GetDimInList(DIM_OUTPUT_Desc))
    {
        std::vector<int> const At{Output};
        auto *Entry = new TOutputEntry;
        Entry->Available = xOUT_STATUS_AVAILABLE_Desc->GetBool(Src, At);
        Entry->OutputIndex = Output;
        // The cast gives both list elements the same type: Commands is a non-const member here and
        // Statuses a const local, and the braced list cannot be deduced from two different pointer
        // types.
        for (QVector<T_FIELD> const *Table : {static_cast<QVector<T_FIELD> const *>(&Commands), &Statuses})
            for (T_FIELD const &Field : *Table)
            {
                Assign(Entry->Pending, Field, Field.Pending->GetDefaultValue(At));
                Assign(Entry->Applied, Field, Field.Applied->GetDefaultValue(At));
            }
        // Clone validity is a bit array, which the int and bool members of a table row cannot
        // carry, so it is loaded separately.
        Entry->Pending.CloneValidity = xPREOUTPUT_CLONE_VALIDITY_Desc->GetBoolArrayDefaultValue(At);
        Entry->Applied.CloneValidity = xCONFIGOUTPUT_CLONE_VALIDITY_Desc->GetBoolArrayDefaultValue(At);
        for (TOutputData *Set : {&Entry->Pending, &Entry->Applied})
        {
            // Sized by the enums with all bits false: no format or rate is offered until a pending
            // pass has evaluated it.
            Set->HelperFormatValidity = QBitArray(Formats);
            Set->HelperRateValidity = QBitArray(Rates);
        }

        // What the output's position in its block of four allows.
        int const Position = PositionOf(Output);
        QBitArray Capabilities = NoCapability;
        SetBit(Capabilities, 1, true);
        SetBit(Capabilities, 2, true);
        QBitArray AuxCapabilities = NoCapability;
        // Auxiliary capabilities are even numbers of half outputs, two for each output left in the
        // block. Position 0 admits 2, 4, 6 and 8, position 1 stops at 6, and position 3 admits
        // only 2.
        for (int Value = 2; Value <= 2 * (BlockSize - Position); Value += 2)
            SetBit(AuxCapabilities, Value, true);
        QBitArray Groups = NoGroup;
        // A group is offered when all its outputs fit from this position to the end of the block.
        // At position 2 two outputs are left, so 2x1 passes (2 <= 2) while 3x1 does not (3 > 2).
        for (int Group = 0; Group < Groups.size(); ++Group)
            SetBit(Groups, Group, GroupOutputs(Group) <= BlockSize - Position);
        // These arrays depend on the position alone, so they are written once here, identically
        // for both sets, and the passes do not touch them again. PublishPending() tests the
        // placement of groups and auxiliary capabilities separately; the two sets of limits have
        // to stay in step.
        xPREOUTPUT_STATUS_CAPABILITY_VALIDITY_Desc->SetBoolArray(Src, Capabilities, At);
        xCONFIGOUTPUT_STATUS_CAPABILITY_VALIDITY_Desc->SetBoolArray(Src, Capabilities, At);
        xPREOUTPUT_STATUS_AUX_CAPABILITY_VALIDITY_Desc->SetBoolArray(Src, AuxCapabilities, At);
        xCONFIGOUTPUT_STATUS_AUX_CAPABILITY_VALIDITY_Desc->SetBoolArray(Src, AuxCapabilities, At);
        xPREOUTPUT_STATUS_GROUP_VALIDITY_Desc->SetBoolArray(Src, Groups, At);
        xCONFIGOUTPUT_STATUS_GROUP_VALIDITY_Desc->SetBoolArray(Src, Groups, At);
        OutputList.append(Entry);
    }
}

CLASS_OUT_PRECONFIG::~CLASS_OUT_PRECONFIG()
{
    // The entries are created with new in the constructor and belong to the list, which does not
    // free them by itself.
    qDeleteAll(OutputList);
}

void CLASS_OUT_PRECONFIG::Assign(TOutputData &Data, T_FIELD const &Field, QVariant const &Value)
{
    // The bool pointer is used without a test once the int pointer is null, so a row must carry
    // one of the two. A value that does not convert becomes 0 through toInt().
    if (Field.Int != nullptr)
        Data.*Field.Int = Value.toInt();
    else
        Data.*Field.Bool = Value.toBool();
}

bool CLASS_OUT_PRECONFIG::Linearise(TOutputEntry const *Entry, int *LinearIndex) const
{
    // The index is written even when the conversion fails, so callers may use it only after a true
    // result.
    bool Ok = false;
    *LinearIndex = IDX_OUTPUT_Desc->GetLinearIndex({Entry->OutputIndex}, &Ok);
    return Ok;
}

void CLASS_OUT_PRECONFIG::MarkDirty(bool Pending, bool Applied)
{
    // Requests add up: a false argument never withdraws a request made earlier, and only the
    // matching pass clears its flag. The signal merely announces that there is work; the passes
    // run from TimerProcess().
    PendingDirty = PendingDirty || Pending;
    AppliedDirty = AppliedDirty || Applied;
    emit SIGNAL_NeedUpdate();
}

bool CLASS_OUT_PRECONFIG::IsOutputConfigHasChanged() const
{
    // Compares mostly settled statuses, not commands, so a pending command that validation turns
    // into what already runs does not count as a change. The answer is therefore only as fresh as
    // the last passes. The area and the clone settings are compared directly.
    for (TOutputEntry const *Entry : OutputList)
    {
        TOutputData const &A = Entry->Applied;
        TOutputData const &P = Entry->Pending;
        for (int TOutputData::*Field : ComparedFields)
            if (A.*Field != P.*Field)
                return true;
        if (A.CloneEnable != P.CloneEnable || A.CloneSource != P.CloneSource || A.CloneValidity != P.CloneValidity)
            return true;
    }
    return false;
}

// The plug type is a property of the connector, not of a set, so the pending and applied sides get
// the same list of plug modes.
void CLASS_OUT_PRECONFIG::SetPlugModeValidity(int PlugType, int Output)
{
    QBitArray const Valid = PRECONFIG_PlugModeValidity(PlugType);
    xPREOUTPUT_STATUS_PLUG_MODE_VALIDITY_Desc->SetBoolArray(Src, Valid, {Output});
    xCONFIGOUTPUT_STATUS_PLUG_MODE_VALIDITY_Desc->SetBoolArray(Src, Valid, {Output});
}

void CLASS_OUT_PRECONFIG::PreConfigUpdate()
{
    for (TOutputEntry *Entry : OutputList)
    {
        int Index = 0;
        if (!Linearise(Entry, &Index))
        {
            QvTracesLevelError(OUT_LOCATION + "Unable to linearise the output index", 0);
            return;
        }
        // Rows flagged as stored go through LinearGetValue() and the others through LinearGet();
        // SLOT_ConfigUpdate() follows the same flag for the applied variables, so both sets are
        // read alike.
        for (T_FIELD const &Field : Commands)
            Assign(Entry->Pending, Field,
                   Field.Stored ? Field.Pending->LinearGetValue(Src, Index, QString())
                                : Field.Pending->LinearGet(Src, Index));
    }
    MarkDirty(true, false);
}

void CLASS_OUT_PRECONFIG::TimerProcess()
{
    if (!OutputProcess())
        emit SIGNAL_NeedUpdate();
}

void CLASS_OUT_PRECONFIG::SLOT_AvailableFirstInit(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                  QVariant const &Value)
{
    // The linear index is used directly as a list position, so one outside the list is ignored
    // before anything is touched.
    if (LinearIndex < 0 || LinearIndex >= OutputList.size())
        return;
    TOutputEntry *Entry = OutputList[LinearIndex];
    Entry->Available = Value.toBool();
    // Leaves the disabled state in both sets at once when the output appears, ahead of the next
    // pass. An output that already has another status keeps it until StartPass() resets it.
    if (Entry->Available && Entry->Applied.StatusGlobal == PRECONFIG_STATUS_DISABLE)
    {
        Entry->Pending.StatusGlobal = PRECONFIG_STATUS_AVAILABLE;
        Entry->Applied.StatusGlobal = PRECONFIG_STATUS_AVAILABLE;
    }
    // Availability can arrive without any plug type event, so the plug mode validity is rebuilt
    // from the current plug type here too.
    SetPlugModeValidity(xOUT_PLUG_TYPE_Desc->GetVarSigned(Src, {Entry->OutputIndex, 0}), Entry->OutputIndex);
    MarkDirty(true, true);
}

void CLASS_OUT_PRECONFIG::SLOT_UpdatePlugType(CLASS_VARS *Var, QStringList const &, int LinearIndex,
                                              QVariant const &Value)
{
    QList<int> Index;
    // The linear index runs over all dimensions of the plug type variable, whose first one is the
    // output, so it has to be unfolded before the output number can be used. An empty result means
    // there is no output to update.
    Var->GetIndexInList(LinearIndex, Index);
    if (Index.isEmpty())
        return;
    SetPlugModeValidity(Value.toInt(), Index.first());
    MarkDirty(true, true);
}

void CLASS_OUT_PRECONFIG::SLOT_UpdateVirRate(CLASS_VARS *, QStringList const &, int, QVariant const &)
{
    // The internal rate enters only into the format evaluation, which belongs to the pending pass;
    // applied outputs carry a capability already settled, so the applied set stays as it is.
    MarkDirty(true, false);
}

void CLASS_OUT_PRECONFIG::SLOT_CustomFormatIsValid(CLASS_VARS *, QStringList const &, int, QVariant const &)
{
    // A custom format changes what the format evaluation may return, and only the pending pass
    // evaluates formats.
    MarkDirty(true, false);
}

void CLASS_OUT_PRECONFIG::SLOT_ConfigUpdate(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    // The variable acts as a trigger: writing false to it does nothing.
    if (!Value.toBool())
        return;
    for (TOutputEntry *Entry : OutputList)
    {
        int Index = 0;
        if (!Linearise(Entry, &Index))
        {
            QvTracesLevelError(OUT_LOCATION + "Unable to linearise the output index", 0);
            continue;
        }
        TOutputData &A = Entry->Applied;
        TOutputData const &P = Entry->Pending;
        // Must be worked out before the loop below overwrites the applied commands. It compares
        // the format that ran until now with the pending one, and so decides whether the output
        // format variables have to be driven again.
        bool const FormatChanged = A.HelperFormat != P.HelperFormat || A.HelperFormatMode != P.HelperFormatMode ||
                                   A.HelperRate != P.HelperRate;
        for (int Position : AppliedOrder)
        {
            T_FIELD const &Field = Commands.at(Position);
            Assign(A, Field,
                   Field.Stored ? Field.Applied->LinearGetValue(Src, Index, QString())
                                : Field.Applied->LinearGet(Src, Index));
        }
        if (!FormatChanged)
            continue;
        // Mode first, then format, then the update flag, so that the flag is raised once the
        // values it announces are in place. The rate is written in master mode only; in framelock
        // mode the output follows the internal rate.
        xOUT_FORMAT_MODE_Desc->LinearSetVarSigned(Src, A.HelperFormatMode, Index);
        if (A.HelperFormatMode == FormatModeMaster)
        {
            xOUT_MASTER_FORMAT_Desc->LinearSetVarSigned(Src, A.HelperFormat, Index);
            xOUT_MASTER_RATE_Desc->LinearSetVarSigned(Src, A.HelperRate, Index);
        }
        else if (A.HelperFormatMode == FormatModeFramelock)
        {
            xOUT_INTERNAL_FORMAT_Desc->LinearSetVarSigned(Src, A.HelperFormat, Index);
        }
        else
        {
            QvTracesLevelError(OUT_LOCATION + "Output format mode not handled : " + QString::number(A.HelperFormatMode),
                               0);
        }
        xOUT_FORMAT_UPDATE_Desc->LinearSetBool(Src, true, Index);
    }
    // Only the applied commands were reloaded, so a pending pass is not asked for.
    MarkDirty(false, true);
}

void CLASS_OUT_PRECONFIG::SLOT_PreConfigApply(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    // The error flag is the verdict of the last pending pass, so a pending set found in error
    // cannot reach the applied variables.
    if (!Value.toBool() || PreconfigInError)
        return;
    for (TOutputEntry const *Entry : OutputList)
    {
        int Index = 0;
        if (!Linearise(Entry, &Index))
        {
            QvTracesLevelError(OUT_LOCATION + "Unable to linearise the output index", 0);
            return;
        }
        // Mostly the settled statuses are written, not the raw commands, so what validation
        // corrected becomes the applied command. A rotation refused at position 3, for example,
        // arrives as false.
        TOutputData const &P = Entry->Pending;
        xCONFIGOUTPUT_MODE_Desc->LinearSetVarSigned(Src, P.StatusMode, Index);
        xCONFIGOUTPUT_PLUG_MODE_Desc->LinearSetVarSigned(Src, P.StatusPlugMode, Index);
        xCONFIGOUTPUT_CAPABILITY_Desc->LinearSetVarSigned(Src, P.StatusCapability, Index);
        xCONFIGOUTPUT_AUX_CAPABILITY_Desc->LinearSetVarSigned(Src, P.StatusAuxCapability, Index);
        // The command is used here because the status may have been set to 0 for a companion or a
        // clone; the user's selection thus survives and returns when the output stands alone
        // again.
        xCONFIGOUTPUT_SCREENAUX_SELECT_Desc->LinearSetVarSigned(Src, P.ScreenAuxSelect, Index);
        // The command never carries the "no box" status; 4X1 stands in for it. This does no harm,
        // as Spread() sets the status back to none whenever the plug mode is not the DP-box one.
        xCONFIGOUTPUT_DP_BOX_MODE_Desc->LinearSetVarSigned(
            Src, P.StatusDpBoxMode != PRECONFIG_DP_BOX_NONE ? P.StatusDpBoxMode : PRECONFIG_DP_BOX_4X1, Index);
        xCONFIGOUTPUT_ROTATION_ENABLE_Desc->LinearSetBool(Src, P.StatusRotationEnable != 0, Index);
        xCONFIGOUTPUT_GROUP_Desc->LinearSetVarSigned(Src, P.StatusGroup, Index);
        // This setting has no member in the output data, so it is copied from variable to
        // variable.
        xCONFIGOUTPUT_AUX_ADVANCED_Desc->LinearSetBool(Src, xPREOUTPUT_AUX_ADVANCED_Desc->LinearGetBool(Src, Index),
                                                       Index);
        xCONFIGOUTPUT_INHIBIT_DUPLICATED_Desc->LinearSetBool(Src, P.InhibitDuplicated, Index);
        xCONFIGOUTPUT_CLONE_ENABLE_Desc->LinearSetBool(Src, P.CloneEnable, Index);
        xCONFIGOUTPUT_CLONE_SOURCE_Desc->LinearSetVarSigned(Src, P.CloneSource, Index);
        xCONFIGOUTPUT_HELPER_FORMAT_MODE_Desc->LinearSetVarSigned(Src, P.StatusHelperFormatMode, Index);
        xCONFIGOUTPUT_HELPER_FORMAT_Desc->LinearSetVarSigned(Src, P.StatusHelperFormat, Index);
        xCONFIGOUTPUT_HELPER_RATE_Desc->LinearSetVarSigned(Src, P.StatusHelperRate, Index);
        // Read from the variable because ClonePairs() replaces the area in memory with that of the
        // clone source. Taking the member would make the borrowed area the output's own setting.
        xCONFIGOUTPUT_AREA_SELECT_Desc->LinearSetVarSigned(
            Src, xPREOUTPUT_AREA_SELECT_Desc->LinearGetVarSigned(Src, Index), Index);
    }
    // Raised after the last output, so that SLOT_ConfigUpdate() finds a complete set. Returning
    // early above leaves it unraised.
    xCONFIGCONFIG_UPDATE_Desc->SetBool(Src, true, {});
}

void CLASS_OUT_PRECONFIG::SLOT_PreConfigRecall(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    // Applied into pending, in copy order; the last four are read as stored values.
    struct T_COPY
    {
        CLASS_VARS *Applied;
        CLASS_VARS *Pending;
        bool Stored;
    };
    // Clone validity is copied along with the commands. The mode is not listed because it is
    // copied separately, ahead of this table.
    T_COPY const Copies[] = {
        {xCONFIGOUTPUT_PLUG_MODE_Desc, xPREOUTPUT_PLUG_MODE_Desc, false},
        {xCONFIGOUTPUT_CAPABILITY_Desc, xPREOUTPUT_CAPABILITY_Desc, false},
        {xCONFIGOUTPUT_AUX_CAPABILITY_Desc, xPREOUTPUT_AUX_CAPABILITY_Desc, false},
        {xCONFIGOUTPUT_SCREENAUX_SELECT_Desc, xPREOUTPUT_SCREENAUX_SELECT_Desc, false},
        {xCONFIGOUTPUT_DP_BOX_MODE_Desc, xPREOUTPUT_DP_BOX_MODE_Desc, false},
        {xCONFIGOUTPUT_ROTATION_ENABLE_Desc, xPREOUTPUT_ROTATION_ENABLE_Desc, false},
        {xCONFIGOUTPUT_GROUP_Desc, xPREOUTPUT_GROUP_Desc, false},
        {xCONFIGOUTPUT_HELPER_FORMAT_Desc, xPREOUTPUT_HELPER_FORMAT_Desc, false},
        {xCONFIGOUTPUT_HELPER_FORMAT_MODE_Desc, xPREOUTPUT_HELPER_FORMAT_MODE_Desc, false},
        {xCONFIGOUTPUT_HELPER_RATE_Desc, xPREOUTPUT_HELPER_RATE_Desc, false},
        {xCONFIGOUTPUT_AUX_ADVANCED_Desc, xPREOUTPUT_AUX_ADVANCED_Desc, false},
        {xCONFIGOUTPUT_INHIBIT_DUPLICATED_Desc, xPREOUTPUT_INHIBIT_DUPLICATED_Desc, true},
        {xCONFIGOUTPUT_AREA_SELECT_Desc, xPREOUTPUT_AREA_SELECT_Desc, false},
        {xCONFIGOUTPUT_CLONE_SOURCE_Desc, xPREOUTPUT_CLONE_SOURCE_Desc, true},
        {xCONFIGOUTPUT_CLONE_ENABLE_Desc, xPREOUTPUT_CLONE_ENABLE_Desc, true},
        {xCONFIGOUTPUT_CLONE_VALIDITY_Desc, xPREOUTPUT_CLONE_VALIDITY_Desc, true},
    };
    for (TOutputEntry const *Entry : OutputList)
    {
        int Index = 0;
        if (!Linearise(Entry, &Index))
        {
            QvTracesLevelError(OUT_LOCATION + "Unable to linearise the output index", 0);
            return;
        }
        xPREOUTPUT_MODE_Desc->LinearSetVarSigned(Src, xCONFIGOUTPUT_MODE_Desc->LinearGetVarSigned(Src, Index), Index);
        // Only a DisplayPort plug keeps the DP-box plug mode.
        if (xOUT_PLUG_TYPE_Desc->GetVarSigned(Src, {Entry->OutputIndex, 0}) != PRECONFIG_PLUG_DISPLAY_PORT)
            xCONFIGOUTPUT_PLUG_MODE_Desc->LinearSetVarSigned(Src, PRECONFIG_PLUG_MODE_GROUP, Index);
        // Has to follow the plug mode correction above: the plug mode row reads the applied
        // variable, so pending receives the corrected mode and not a DP-box mode the plug cannot
        // carry.
        for (T_COPY const &Copy : Copies)
            Copy.Pending->LinearSet(Src,
                                    Copy.Stored ? Copy.Applied->LinearGetValue(Src, Index, QString())
                                                : Copy.Applied->LinearGet(Src, Index),
                                    Index);
    }
    xPRECONFIG_UPDATE_Desc->SetBool(Src, true, {});
}

// ---------------------------------------------------------------------------
// Validation

bool CLASS_OUT_PRECONFIG::OutputProcess()
{
    // Each pass runs only when its set is dirty, and a failed pending pass keeps the applied one
    // from running in the same call.
    if (PendingDirty && !PendingPass())
        return false;
    if (AppliedDirty && !AppliedPass())
        return false;
    return true;
}

void CLASS_OUT_PRECONFIG::EvaluateFormats(TOutputEntry *Entry, int PlugType)
{
    TOutputData &P = Entry->Pending;
    // Validity lists are checked without a DP-box mode of their own: one past
    // the last mode, which DpboxGetFormatParameters treats like 4X1.
    int const AnyDpBoxMode = EnumCount(ENUM_DP_BOX_MODE_Desc);
    unsigned int const Rate = xINT_FRM_RATE_STATUS_RATE_Desc->LinearGetVarUnsignedValue(Src, 0);
    if (P.HelperFormatMode == FormatModeMaster)
    {
        // Each format is tried with the current rate, and below each rate with the current format,
        // so a valid bit means valid with the other choice unchanged. Needs of 1 and 2 are
        // accepted; 0 is a refusal and 3 or more exceeds what a screen output offers.
        for (int Format : xPREOUTPUT_HELPER_FORMAT_VALIDITY_Desc->GetEnumInList(ENUM_OFORMAT_NAME_Desc))
        {
            int const Need =
                OutputFormatCapacity(Format, P.HelperRate, P.Group, P.PlugMode, AnyDpBoxMode, PlugType, Rate, false);
            SetBit(P.HelperFormatValidity, Format, Need == 1 || Need == 2);
        }
        for (int FieldRate : xPREOUTPUT_HELPER_RATE_VALIDITY_Desc->GetEnumInList(ENUM_OFIELDRATE_NAME_Desc))
        {
            int const Need = OutputFormatCapacity(P.HelperFormat, FieldRate, P.Group, P.PlugMode, AnyDpBoxMode,
                                                  PlugType, Rate, false);
            SetBit(P.HelperRateValidity, FieldRate, Need == 1 || Need == 2);
        }
        // Unlike the lists above, the capability of the selected format takes the output's real
        // DP-box mode into account.
        P.Capability =
            OutputFormatCapacity(P.HelperFormat, P.HelperRate, P.Group, P.PlugMode, P.DpBoxMode, PlugType, Rate, false);
    }
    else if (P.HelperFormatMode == FormatModeFramelock)
    {
        // In framelock mode the selected rate is ignored: the internal rate is rounded to a field
        // rate name, and formats are tried against that one.
        int const LockName = FormatHlp_ConvertFormatFieldrateToEnumFieldRateName(FormatGetRoundedNormalizedRate(Rate));
        for (int Format : xPREOUTPUT_HELPER_FORMAT_VALIDITY_Desc->GetEnumInList(ENUM_OFORMAT_NAME_Desc))
        {
            int const Need =
                OutputFormatCapacity(Format, LockName, P.Group, P.PlugMode, AnyDpBoxMode, PlugType, Rate, true);
            SetBit(P.HelperFormatValidity, Format, Need == 1 || Need == 2);
        }
        // Clears all rates before setting the locked one, so a rate left over from master mode or
        // from an earlier internal rate is no longer offered.
        P.HelperRateValidity = QBitArray(P.HelperRateValidity.size());
        SetBit(P.HelperRateValidity, LockName, true);
        P.Capability =
            OutputFormatCapacity(P.HelperFormat, LockName, P.Group, P.PlugMode, P.DpBoxMode, PlugType, Rate, false);
    }
}

// Turns the commands of one output into statuses and claims its companions. It has to run in
// ascending position over a freshly reset set: an output marks higher positions as taken, and
// their own turn then ends at the activity test. Commands stay untouched, corrections go into the
// statuses.
void CLASS_OUT_PRECONFIG::Spread(int Position, TOutputData TOutputEntry::*Set, bool Applied)
{
    TOutputEntry *Entry = OutputList[Position];
    TOutputData &D = Entry->*Set;
    // Reset ahead of the early return, so a companion does not keep the group size it had in a
    // previous pass.
    D.GroupedCount = 0;
    D.StatusMode = D.Mode;
    D.StatusPlugMode = D.PlugMode;
    D.StatusRotationEnable = D.RotationEnable ? 1 : 0;
    D.StatusGroup = D.Group;
    D.StatusCapability = D.Capability;
    D.StatusAuxCapability = D.AuxCapability;
    D.StatusDpBoxMode = D.DpBoxMode;
    D.StatusHelperFormatMode = D.HelperFormatMode;
    D.StatusHelperFormat = D.HelperFormat;
    D.StatusHelperRate = D.HelperRate;
    // A companion of an earlier output, or an output that is not there.
    if (!PRECONFIG_IsActive(D.StatusGlobal))
    {
        if (!Applied)
            D.StatusRotationEnable = 0;
        return;
    }

    // Assigned only for active outputs: done before the test above, it would overwrite the 0 that
    // an earlier output has just given to its companion.
    D.StatusScreenAuxSelect = D.ScreenAuxSelect;
    if (!Applied)
    {
        // The pending pass has already corrected the plug mode and group themselves, so only the
        // DP-box status is left to clear here. The applied branches below make the same
        // corrections on the statuses and leave the commands alone.
        if (D.PlugMode != PRECONFIG_PLUG_MODE_DPBOX)
            D.StatusDpBoxMode = PRECONFIG_DP_BOX_NONE;
    }
    else if (D.Mode == ModeAux ||
             (D.PlugMode == PRECONFIG_PLUG_MODE_DPBOX &&
              xOUT_PLUG_TYPE_Desc->GetVarSignedValue(Src, {Entry->OutputIndex, 0}) != PRECONFIG_PLUG_DISPLAY_PORT))
    {
        // An auxiliary output is brought to a plain 1x1 group as a matter of course; only a DP-box
        // plug mode on a plug that is not DisplayPort counts as an error.
        if (D.Mode != ModeAux)
            ConfigInError = true;
        D.StatusPlugMode = PRECONFIG_PLUG_MODE_GROUP;
        D.StatusGroup = Group1x1;
        D.StatusDpBoxMode = PRECONFIG_DP_BOX_NONE;
    }
    else if (D.PlugMode != PRECONFIG_PLUG_MODE_DPBOX)
    {
        D.StatusDpBoxMode = PRECONFIG_DP_BOX_NONE;
    }

    int const BlockPosition = PositionOf(Entry->OutputIndex);
    // Both spans are in half outputs. A group span of 2 is the output alone and applies to
    // auxiliary and DP-box outputs, which cannot be grouped.
    int GroupSpan = 2;
    int CapacitySpan = 0;
    if (D.Mode == ModeAux)
    {
        // An auxiliary output selects auxiliary screens only.
        if (D.StatusScreenAuxSelect < FirstAuxSelect)
            D.StatusScreenAuxSelect = 0;
        D.StatusGroup = Group1x1;
        D.StatusDpBoxMode = PRECONFIG_DP_BOX_NONE;
        D.StatusRotationEnable = 0;
        CapacitySpan = D.AuxCapability;
    }
    else
    {
        if (D.StatusDpBoxMode != PRECONFIG_DP_BOX_NONE)
        {
            if (D.StatusDpBoxMode == PRECONFIG_DP_BOX_4X1)
                D.StatusCapability = 2;
            D.StatusGroup = Group1x1;
        }
        else
        {
            // A 2x2 group gives 2 * 4 = 8 units, hence three companions at position 0.
            GroupSpan = 2 * GroupOutputs(D.Group);
        }
        // A screen output selects screens only.
        if (D.StatusScreenAuxSelect >= FirstAuxSelect)
            D.StatusScreenAuxSelect = 0;
        // Tested after the DP-box branch, because 4X1 may have just forced the capability to 2. A
        // rotation that does not fit is dropped from the status while the command remains.
        if (!RotationAdmitted(BlockPosition, D.StatusCapability))
            D.StatusRotationEnable = 0;
        // Rotation doubles the span: capability 2 becomes 4 units and takes one companion.
        // Capability 1 would only reach 2 units, still the output alone, so it is left as it is.
        CapacitySpan = D.StatusCapability;
        if (D.StatusRotationEnable != 0 && D.StatusCapability > 1)
            CapacitySpan *= 2;
    }
    // Spans of at most 2 units stay within the output, so nobody is claimed and the grouped count
    // remains 0.
    if (GroupSpan <= 2 && CapacitySpan < 3)
        return;

    // Number of entries after this one. It keeps the claims inside the list when the last block
    // has fewer than four outputs.
    int const Last = OutputList.size() - 1 - Position;
    // Outputs used up by capacity. Behind an auxiliary output they repeat its picture unless they
    // inhibit that; behind a screen output they are disabled.
    for (int k = std::min(Companions(CapacitySpan, BlockPosition), Last); k >= 1; --k)
    {
        TOutputData &Companion = OutputList[Position + k]->*Set;
        if (D.Mode == ModeAux && !Companion.InhibitDuplicated)
        {
            Companion.StatusGlobal = PRECONFIG_STATUS_DUPLICATED;
            Companion.StatusOutputRef = Entry->OutputIndex;
        }
        else
        {
            Companion.StatusGlobal = PRECONFIG_STATUS_DISABLE;
        }
        Companion.StatusScreenAuxSelect = 0;
    }
    // Comes after the capacity loop so that an output claimed by both ends as grouped. A 2x1 group
    // at position 0 with a rotated capability of 2 first disables output 1, then marks it grouped.
    // The count is kept for ClonePairs().
    D.GroupedCount = std::min(Companions(GroupSpan, BlockPosition), Last);
    for (int k = D.GroupedCount; k >= 1; --k)
    {
        TOutputData &Companion = OutputList[Position + k]->*Set;
        Companion.StatusGlobal = PRECONFIG_STATUS_GROUPED;
        Companion.StatusOutputRef = Entry->OutputIndex;
    }
}

// Works out which outputs could be each other's clone source, then settles this output if it is a
// clone. It must run in ascending position after all spreads: each call fills the bits between
// this output and the later ones in both directions, so the bits towards earlier outputs are
// already there when its own source is tested. False means that the requested source is not
// allowed.
bool CLASS_OUT_PRECONFIG::ClonePairs(int Position, TOutputData TOutputEntry::*Set, bool Applied, bool *Active)
{
    TOutputEntry *Entry = OutputList[Position];
    TOutputData &I = Entry->*Set;
    *Active = PRECONFIG_IsActive(I.StatusGlobal);
    bool const Eligible = *Active && I.StatusMode == ModeScreen;
    bool const SourceAble = Eligible && !I.CloneEnable;
    T_CLONE_SHAPE const ShapeI = CloneShape(I, Applied);
    for (int j = Position + 1; j < OutputList.size(); ++j)
    {
        TOutputEntry *Other = OutputList[j];
        TOutputData &J = Other->*Set;
        T_CLONE_SHAPE const ShapeJ = CloneShape(J, Applied);
        // Both must be screens of the same plug mode, capability and rotation, and then of the
        // same group or the same DP-box mode, depending on the plug mode. The later output must
        // also still be available, which rules out companions.
        bool const Compatible =
            ShapeJ.Mode == ModeScreen && J.StatusGlobal == PRECONFIG_STATUS_AVAILABLE &&
            ShapeI.PlugMode == ShapeJ.PlugMode &&
            ((ShapeI.PlugMode == PRECONFIG_PLUG_MODE_GROUP && ShapeI.Group == ShapeJ.Group) ||
             (ShapeI.PlugMode == PRECONFIG_PLUG_MODE_DPBOX && ShapeI.DpBoxMode == ShapeJ.DpBoxMode)) &&
            I.StatusCapability == J.StatusCapability && ShapeI.RotationEnable == ShapeJ.RotationEnable;
        // An output that is a clone itself cannot serve as a source, so chains cannot form: if
        // output 0 clones output 1, output 2 gets no bit for output 0 but may get one for output
        // 1.
        SetBit(J.CloneValidity, Entry->OutputIndex, Compatible && SourceAble);
        SetBit(I.CloneValidity, Other->OutputIndex, Compatible && Eligible && !J.CloneEnable);
    }

    if (!Eligible || !I.CloneEnable)
        return true;
    int const Source = I.CloneSource;
    // The range test protects the list access below, as the validity array may be longer than the
    // list. On refusal the statuses keep what the spread gave them and the caller raises the error
    // flag.
    if (!TestBit(I.CloneValidity, Source) || Source < 0 || Source >= OutputList.size())
        return false;
    I.StatusGlobal = PRECONFIG_STATUS_CLONED;
    I.StatusOutputRef = Source;
    int const Area = (OutputList[Source]->*Set).AreaSelect;
    // Counts down to 0 to include the clone itself. A cloned 2x1 group at position 2 has a grouped
    // count of 1, so outputs 3 and 2 both lose their own selection and take the area of the
    // source.
    for (int k = std::min(I.GroupedCount, OutputList.size() - 1 - Position); k >= 0; --k)
    {
        TOutputData &Companion = OutputList[Position + k]->*Set;
        Companion.StatusScreenAuxSelect = 0;
        Companion.AreaSelect = Area;
    }
    return true;
}

// Must cover the whole list before the first spread, since a reset made output by output would
// erase the claims of earlier outputs. An output that is not available keeps its global status and
// only gets its reference back to itself.
void CLASS_OUT_PRECONFIG::StartPass(TOutputData TOutputEntry::*Set)
{
    for (TOutputEntry *Entry : OutputList)
    {
        TOutputData &D = Entry->*Set;
        D.StatusOutputRef = Entry->OutputIndex;
        if (Entry->Available)
            D.StatusGlobal = PRECONFIG_STATUS_AVAILABLE;
    }
}

bool CLASS_OUT_PRECONFIG::PairAndPublish(bool Applied)
{
    TOutputData TOutputEntry::*const Set = Applied ? &TOutputEntry::Applied : &TOutputEntry::Pending;
    for (int Position = 0; Position < OutputList.size(); ++Position)
    {
        TOutputEntry const *Entry = OutputList[Position];
        int Index = 0;
        if (!Linearise(Entry, &Index))
        {
            QvTracesLevelError(PROCESS_LOCATION + "Unable to linearise the output index", 0);
            return false;
        }
        bool Active = false;
        // Publishing can follow at once for each output: its clone bits are complete after this
        // call, and the companions the call changes have higher positions and are published later.
        // A refused clone marks the whole set as in error, and the loop goes on.
        if (!ClonePairs(Position, Set, Applied, &Active))
            (Applied ? ConfigInError : PreconfigInError) = true;
        if (Applied)
            PublishApplied(Entry, Index);
        else
            PublishPending(Entry, Index, Active);
    }
    return true;
}

bool CLASS_OUT_PRECONFIG::PendingPass()
{
    PendingDirty = false;
    // Within a pass the flag is only ever raised: by a plug mode the plug cannot carry, a refused
    // clone, a bad placement or a format error.
    PreconfigInError = false;
    StartPass(&TOutputEntry::Pending);
    for (int Position = 0; Position < OutputList.size(); ++Position)
    {
        TOutputEntry *Entry = OutputList[Position];
        if (Entry->Available)
        {
            TOutputData &P = Entry->Pending;
            Entry->HelperError = false;
            // The capability is a result here, not an input. Starting from 0 makes a format mode
            // that EvaluateFormats() does not handle count as refused.
            P.Capability = 0;
            int const PlugType = xOUT_PLUG_TYPE_Desc->GetVarSignedValue(Src, {Entry->OutputIndex, 0});
            // The corrections change the pending commands in memory and have to precede the format
            // evaluation, which uses plug mode and group. An auxiliary output is corrected
            // silently, a DP-box mode without a DisplayPort plug is reported.
            if (P.Mode == ModeAux)
            {
                P.PlugMode = PRECONFIG_PLUG_MODE_GROUP;
                P.Group = Group1x1;
            }
            else if (PlugType != PRECONFIG_PLUG_DISPLAY_PORT && P.PlugMode == PRECONFIG_PLUG_MODE_DPBOX)
            {
                PreconfigInError = true;
                P.PlugMode = PRECONFIG_PLUG_MODE_GROUP;
                P.Group = Group1x1;
            }
            EvaluateFormats(Entry, PlugType);
            // Same rule as for the validity lists: 1 and 2 are usable, anything else makes the
            // selected format an error.
            Entry->HelperError = P.Capability == 0 || P.Capability >= 3;
        }
        // Called for absent outputs too, since it also copies their commands into the statuses.
        Spread(Position, &TOutputEntry::Pending, false);
    }
    // A separate loop, because pairing compares statuses that are final only once each output has
    // been spread.
    if (!PairAndPublish(false))
        return false;
    // True announces the pending set, false, in AppliedPass(), the applied one.
    emit SIGNAL_StatusConfig(true);
    return true;
}

void CLASS_OUT_PRECONFIG::PublishPending(TOutputEntry const *Entry, int Index, bool Active)
{
    TOutputData const &P = Entry->Pending;
    // The capability follows from the format, so the command variable is written back with the
    // derived value. This and the six writes below are made for inactive outputs as well.
    xPREOUTPUT_CAPABILITY_Desc->LinearSetVarSigned(Src, P.StatusCapability, Index);
    xPREOUTPUT_HELPER_FORMAT_VALIDITY_Desc->LinearSetBoolArray(Src, P.HelperFormatValidity, Index);
    xPREOUTPUT_HELPER_RATE_VALIDITY_Desc->LinearSetBoolArray(Src, P.HelperRateValidity, Index);
    xPREOUTPUT_CLONE_VALIDITY_Desc->LinearSetBoolArray(Src, P.CloneValidity, Index);
    xPREOUTPUT_STATUS_HELPER_ERROR_Desc->LinearSetBool(Src, Entry->HelperError, Index);
    xPREOUTPUT_STATUS_AREA_SELECT_Desc->LinearSetVarSigned(Src, P.AreaSelect, Index);
    xPREOUTPUT_STATUS_OUTPUT_REF_Desc->LinearSetVarSigned(Src, P.StatusOutputRef, Index);
    if (!Active)
    {
        // Companions and absent outputs show what runs.
        PRECONFIG_CopyValues(Src,
                             {{xPREOUTPUT_STATUS_MODE_Desc, xCONFIGOUTPUT_STATUS_MODE_Desc},
                              {xPREOUTPUT_STATUS_CAPABILITY_Desc, xCONFIGOUTPUT_STATUS_CAPABILITY_Desc},
                              {xPREOUTPUT_STATUS_AUX_CAPABILITY_Desc, xCONFIGOUTPUT_STATUS_AUX_CAPABILITY_Desc},
                              {xPREOUTPUT_STATUS_DP_BOX_MODE_Desc, xCONFIGOUTPUT_STATUS_DP_BOX_MODE_Desc},
                              {xPREOUTPUT_STATUS_ROTATION_ENABLE_Desc, xCONFIGOUTPUT_STATUS_ROTATION_ENABLE_Desc},
                              {xPREOUTPUT_STATUS_GROUP_Desc, xCONFIGOUTPUT_STATUS_GROUP_Desc},
                              {xPREOUTPUT_STATUS_PLUG_MODE_Desc, xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc}},
                             Index);
        return;
    }

    xPREOUTPUT_STATUS_MODE_Desc->LinearSetVarSigned(Src, P.StatusMode, Index);
    // A refused capacity (0) leaves the capability last accepted.
    xPREOUTPUT_STATUS_CAPABILITY_Desc->LinearSetVarSigned(
        Src,
        P.StatusCapability != 0 ? P.StatusCapability : xPREOUTPUT_CAPABILITY_Desc->LinearGetVarSignedValue(Src, Index),
        Index);
    xPREOUTPUT_STATUS_AUX_CAPABILITY_Desc->LinearSetVarSigned(Src, P.StatusAuxCapability, Index);
    // Plug mode decides which of DP-box mode and group has a meaning. The other one shows the
    // applied status, so it does not look like a pending change.
    xPREOUTPUT_STATUS_DP_BOX_MODE_Desc->LinearSetVarSigned(
        Src,
        P.StatusPlugMode == PRECONFIG_PLUG_MODE_DPBOX
            ? P.StatusDpBoxMode
            : xCONFIGOUTPUT_STATUS_DP_BOX_MODE_Desc->LinearGetVarSigned(Src, Index),
        Index);
    xPREOUTPUT_STATUS_GROUP_Desc->LinearSetVarSigned(
        Src,
        P.StatusPlugMode == PRECONFIG_PLUG_MODE_GROUP ? P.StatusGroup
                                                      : xCONFIGOUTPUT_STATUS_GROUP_Desc->LinearGetVarSigned(Src, Index),
        Index);
    xPREOUTPUT_STATUS_ROTATION_ENABLE_Desc->LinearSetBool(Src, P.StatusRotationEnable != 0, Index);
    xPREOUTPUT_STATUS_PLUG_MODE_Desc->LinearSetVarSigned(Src, P.StatusPlugMode, Index);
    xPREOUTPUT_STATUS_HELPER_FORMAT_Desc->LinearSetVarSigned(Src, P.StatusHelperFormat, Index);
    xPREOUTPUT_STATUS_HELPER_FORMAT_MODE_Desc->LinearSetVarSigned(Src, P.StatusHelperFormatMode, Index);
    xPREOUTPUT_STATUS_HELPER_RATE_Desc->LinearSetVarSigned(Src, P.StatusHelperRate, Index);

    // Placement: what the output's position in its block cannot take.
    int const BlockPosition = PositionOf(Entry->OutputIndex);
    bool Misplaced = false;
    // Refers to the command, as Spread() has already taken the refused rotation out of the status.
    // Position 3 has no neighbour to lend the second half, and a rotation equal to the applied one
    // is not reported.
    if (P.RotationEnable != Entry->Applied.RotationEnable && P.Capability >= 2 && BlockPosition == 3)
        Misplaced = true;
    // Groups of four need the whole block, pairs one further output, groups of three two more:
    // hence position 0, positions 0 to 2, and positions 0 and 1.
    if ((P.Group == Group2x2 || P.Group == Group4x1 || P.Group == Group1x4) && BlockPosition != 0)
        Misplaced = true;
    if ((P.Group == Group2x1 || P.Group == Group1x2) && BlockPosition == 3)
        Misplaced = true;
    if ((P.Group == Group3x1 || P.Group == Group1x3) && BlockPosition >= 2)
        Misplaced = true;
    // Auxiliary capabilities 4, 6 and 8 take two, three and four outputs, which gives the same
    // limits as for the groups. The screen capability is not looked at.
    if (P.Mode == ModeAux && ((P.AuxCapability == Capability5k && BlockPosition == 3) ||
                              (P.AuxCapability == Capability6 && BlockPosition >= 2) ||
                              (P.AuxCapability == Capability8k && BlockPosition != 0)))
        Misplaced = true;
    // Keeps an error raised earlier in the pass, by another output or by a clone. Inactive outputs
    // have returned before this point, so their commands cannot put the set in error here.
    PreconfigInError = PreconfigInError || Misplaced || Entry->HelperError;
}

bool CLASS_OUT_PRECONFIG::AppliedPass()
{
    AppliedDirty = false;
    ConfigInError = false;
    StartPass(&TOutputEntry::Applied);
    // No format evaluation precedes the spread here: the applied capability is taken as commanded.
    for (int Position = 0; Position < OutputList.size(); ++Position)
        Spread(Position, &TOutputEntry::Applied, true);
    if (!PairAndPublish(true))
        return false;
    // Written after all outputs, when the flag has its final value for the pass.
    xCONFIGCONFIG_STATUS_CONFIG_ERROR_Desc->SetBool(Src, ConfigInError, {});
    emit SIGNAL_StatusConfig(false);
    return true;
}

void CLASS_OUT_PRECONFIG::PublishApplied(TOutputEntry const *Entry, int Index)
{
    TOutputData const &A = Entry->Applied;
    // The applied side shows one capability for both kinds of output, so an auxiliary one reports
    // its auxiliary value here and to the AOI status.
    int const Capability = A.StatusMode == ModeAux ? A.StatusAuxCapability : A.StatusCapability;
    xCONFIGOUTPUT_STATUS_MODE_Desc->LinearSetVarSigned(Src, A.StatusMode, Index);
    xCONFIGOUTPUT_STATUS_OUTPUT_REF_Desc->LinearSetVarSigned(Src, A.StatusOutputRef, Index);
    xCONFIGOUTPUT_STATUS_CAPABILITY_Desc->LinearSetVarSigned(Src, Capability, Index);
    xOUT_AOI_STATUS_CAPABILITY_Desc->LinearSetVarSigned(Hardware, Capability, Index);
    xCONFIGOUTPUT_STATUS_AREA_SELECT_Desc->LinearSetVarSigned(Src, A.AreaSelect, Index);
    xOUT_AOI_STATUS_DP_BOX_MODE_Desc->LinearSetVarSigned(Hardware, A.StatusDpBoxMode, Index);
    xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc->LinearSetVarSigned(Hardware, A.StatusScreenAuxSelect, Index);
    // Lit for an output with a selection or with cloning enabled; a clone needs the second test
    // because its selection was set to 0. The LED variable is also indexed by plug, so it is
    // addressed by output and 0 and not by the linear index.
    xOUT_PLUG_LED_COLOR_STATUS_Desc->SetVarSigned(
        Hardware, A.StatusScreenAuxSelect != 0 || A.CloneEnable ? LedRed : LedOff, {Entry->OutputIndex, 0});
    xCONFIGOUTPUT_STATUS_AUX_CAPABILITY_Desc->LinearSetVarSigned(Src, A.StatusAuxCapability, Index);
    // The configuration status shows 4X1 in place of none, as the command does, while the AOI
    // status above receives the value unchanged.
    xCONFIGOUTPUT_STATUS_DP_BOX_MODE_Desc->LinearSetVarSigned(
        Src, A.StatusDpBoxMode != PRECONFIG_DP_BOX_NONE ? A.StatusDpBoxMode : PRECONFIG_DP_BOX_4X1, Index);
    xCONFIGOUTPUT_STATUS_ROTATION_ENABLE_Desc->LinearSetBool(Src, A.StatusRotationEnable != 0, Index);
    xCONFIGOUTPUT_STATUS_GROUP_Desc->LinearSetVarSigned(Src, A.StatusGroup, Index);
    xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc->LinearSetVarSigned(Src, A.StatusPlugMode, Index);
    xCONFIGOUTPUT_STATUS_HELPER_FORMAT_Desc->LinearSetVarSigned(Src, A.StatusHelperFormat, Index);
    xCONFIGOUTPUT_STATUS_HELPER_FORMAT_MODE_Desc->LinearSetVarSigned(Src, A.StatusHelperFormatMode, Index);
    xCONFIGOUTPUT_STATUS_HELPER_RATE_Desc->LinearSetVarSigned(Src, A.StatusHelperRate, Index);
    xCONFIGOUTPUT_CLONE_VALIDITY_Desc->LinearSetBoolArray(Src, A.CloneValidity, Index);
}

#include "moc_PRECONFIG_ClassOutputPreconfig.cpp"
