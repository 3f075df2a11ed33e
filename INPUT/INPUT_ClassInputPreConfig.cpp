/*
 * Decides, input by input, whether a requested format, rate, group and plug type can be processed,
 * and publishes the verdict. Each record holds a pending set, which is being edited, and an
 * applied set, which is in force. Slots copy variables into the records and request an evaluation;
 * a single-shot timer gathers the requests and runs EvaluatePending before EvaluateApplied. Apply
 * writes the pending set to the applied variables and Recall does the reverse, each ending by
 * raising an update flag whose slot reloads the records. The measure throughout is a capacity in
 * units, of which 1 or 2 are acceptable.
 */
#include "INPUT_ClassInputPreConfig.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "INPUT/INPUT_FormatTables.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cea861.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cvt.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Dmt.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <algorithm>

// A macro, so that __LINE__ gives the line of the caller and not that of the helper.
#define PRECONFIG_LOCATION(Function) Location(Function, __LINE__)

namespace
{
QStringList const &Src()
{
    return VAR_EVT_SRC_INTERNAL;
}

QString Location(char const *Function, int Line)
{
    return QStringLiteral("INPUT/INPUT_ClassInputPreConfig ") + QLatin1String(Function) + "() Line " +
           QString::number(Line) + " ";
}

constexpr int GROUP_COUNT = 8; // ENUM_INPUT_GROUP
constexpr int STATUS_DISABLE = 0; // ENUM_INPUT_STATUS
constexpr int STATUS_USED = 2;
constexpr int STATUS_GROUPED = 3;
constexpr int BOARD_FE_IP_SDI = 21; // ENUM_CARD_FEBE_TYPE
constexpr int PLUG_SDI = 2; // ENUM_IN_PLUG_TYPE
constexpr int PLUG_SFP = 3;
constexpr int PLUG_SDVOE = 5;
// Both limits are inclusive: a format at exactly 600000000 Hz or 145000 mHz passes, as only larger
// values are refused.
constexpr quint64 MAX_PIXEL_CLOCK = 600000000; // Hz
constexpr quint32 MAX_RATE = 145000; // mHz
constexpr int COMMON_PROJECTOR_FIRST = 106; // "PROJECTOR 1200p" rows of the COMMON table
constexpr int COMMON_PROJECTOR_LAST = 108;
constexpr int MAX_SDVOE_WIDTH = 4096;
// Auto-detect.
constexpr int IFORMAT_UNKNOWN = 2;
constexpr int IFORMAT_CUSTOM = 85;
constexpr int OFORMAT_HDTV_1080P = 14;
constexpr int OFORMAT_CINEMA_4K = 18;
constexpr int OFORMAT_COMPUTER_1080P = 43;
constexpr int RATE_ABOVE_60HZ = 10; // ENUM_OFIELDRATE_NAME 72HZ
constexpr int DMT_1080P60 = 71;
constexpr int CEA_1080P60 = 31;
constexpr int CEA_4096_2160P60 = 156;

bool Acceptable(int Units)
{
    // 0 units marks a format that is refused or could not be resolved, and 3 or more is too
    // costly; both fail here.
    return Units == 1 || Units == 2;
}

// Linear index of [Input] on Var; traced under Function and Line when it
// cannot be formed (the location text is made on that path only).
bool Linearise(CLASS_VARS *Var, int Input, char const *Function, int Line, int *Linear)
{
    // Checked before the index is used, because the failure trace further down also calls GetName
    // on it.
    if (Var->GetIndex() == nullptr)
    {
        QvTracesLevelError(Location(Function, Line) + "Unable to linearise because the var doesn't have a index", 0);
        return false;
    }
    // The output is written even when Ok comes back false, so callers may use it only after a true
    // return.
    bool Ok = false;
    *Linear = Var->GetLinearIndex({Input}, &Ok);
    if (!Ok)
        QvTracesLevelError(Location(Function, Line) + "Unable to linearise " + Var->GetIndex()->GetName(), 0);
    return Ok;
}
#define LINEARISE(Var, Input, Function, Linear) Linearise(Var, Input, Function, __LINE__, Linear)

// The plug type an input is evaluated with: the IP plug type on an IP board
// (where it also becomes the status), else the plug's own type.
int EvaluatedPlugType(int Input, int IpPlugType, int *StatusIpPlugType)
{
    // Four consecutive inputs share one board entry, and two such entries share the first index.
    // Input 13 gives {13 / 8 + 1, (13 / 4) % 2}, that is {2, 1}.
    int const Board = xCARD_FEBE_TYPE_Desc->GetVarSignedValue(Src(), {Input / 8 + 1, (Input / 4) % 2});
    if (Board == BOARD_FE_IP_SDI)
    {
        *StatusIpPlugType = IpPlugType;
        return IpPlugType;
    }
    // StatusIpPlugType is not touched on this path, so the record keeps the IP plug type it
    // reported before.
    return xIN_PLUG_TYPE_Desc->GetVarSignedValue(Src(), {Input, 0});
}

bool IsProjectorRow(_FORMAT_PARAMETERS const &P)
{
    // A row number means something only within its own table, so the standard is tested along with
    // the range. Rows 106 and 108 themselves are included.
    return P.FORMAT_STANDARD == FORMAT_STANDARD_COMMON && P.FORMAT_INDEX >= COMMON_PROJECTOR_FIRST &&
           P.FORMAT_INDEX <= COMMON_PROJECTOR_LAST;
}

// What the plug accepts of a format: SDI and SFP take SMPTE rows and the
// projector rows only; the others refuse the projector rows, SDVOE also
// anything wider than 4096 pixels.
int PlugRules(_FORMAT_PARAMETERS const &P, int PlugType, int Units)
{
    if (PlugType == PLUG_SDI || PlugType == PLUG_SFP)
        return P.FORMAT_STANDARD == FORMAT_STANDARD_SMPTE || IsProjectorRow(P) ? Units : 0;
    // A width of 4096 passes and 4097 does not. The units come back unchanged or as 0: these rules
    // can refuse a format but never change its cost.
    if (PlugType == PLUG_SDVOE && P.H_ACTIVE_PIXEL_PER_LINE > MAX_SDVOE_WIDTH)
        return 0;
    return IsProjectorRow(P) ? 0 : Units;
}

// Marks the inputs a group starting at Input spans, up to the last input.
void Cover(QBitArray &Covered, int Input, int Group)
{
    // Clipped to the number of inputs because setBit needs a valid position. With 10 inputs, input
    // 8 in group 3 would span 8 to 11, and only 8 and 9 are marked.
    int const End = std::min(Input + PreConfig_GetGroupCapability(Group), Covered.size());
    for (int Member = Input; Member < End; ++Member)
        Covered.setBit(Member);
}

// The values of Enum that Var takes, below Count, ascending.
std::vector<int> EnumValues(CLASS_VARS *Var, CLASS_VARS_ENUM const *Enum, int Count)
{
    // The range filter below matters to AcceptableBits, which uses the values as positions in an
    // array of Count bits.
    QList<int> Values = Var->GetEnumInList(Enum);
    std::sort(Values.begin(), Values.end());
    std::vector<int> Kept;
    for (int Value : Values)
        if (Value >= 0 && Value < Count)
            Kept.push_back(Value);
    return Kept;
}

// Bits of Count, set for the Values whose units are acceptable.
template <typename UNITS> QBitArray AcceptableBits(std::vector<int> const &Values, int Count, UNITS const &Units)
{
    // Bits of values that are not in the list stay clear and so read as not acceptable. Units is
    // called once per listed value, so the cost grows with the list.
    QBitArray Bits(Count);
    for (int Value : Values)
        Bits.setBit(Value, Acceptable(Units(Value)));
    return Bits;
}

int Default(CLASS_VARS *Var, int Linear)
{
    return Var->LinearGetDefaultValue(Linear).toInt();
}

bool CompleteSignal(int Index)
{
    return xSIG_SCAN_COMPLETE_Desc->LinearGetBoolValue(Src(), Index) &&
           xSIG_SCAN_PRESENT_Desc->LinearGetBoolValue(Src(), Index) &&
           xSIG_SCAN_VALID_Desc->LinearGetBoolValue(Src(), Index);
}

// The custom output format slot named and sized as the signal: its
// ENUM_OFORMAT_NAME value, -1 when none.
int CustomProposal(int Plug)
{
    int const Width = xSIG_FORMAT_WIDTH_Desc->LinearGetVarSignedValue(Src(), Plug);
    int const Height = xSIG_FORMAT_HEIGHT_Desc->LinearGetVarSignedValue(Src(), Plug);
    QString Name;
    xSIG_CURRENT_FORMAT_NAME_Desc->LinearGetStringValue(Src(), Plug, Name);
    for (int Slot = ENUM_OUTPUT_CUSTOM_FORMAT_SLOT_Desc->GetMin();
         Slot <= ENUM_OUTPUT_CUSTOM_FORMAT_SLOT_Desc->GetMax(); ++Slot)
    {
        std::vector<int> const Index{Slot};
        // Size is compared before the names, so a slot with the right name but another size is not
        // proposed. The first matching slot in ascending order wins.
        if (xCUSTOM_FORMAT_HUTIL_Desc->GetVarSignedValue(Src(), Index) != Width ||
            xCUSTOM_FORMAT_VUTIL_Desc->GetVarSignedValue(Src(), Index) != Height)
            continue;
        if (xCUSTOM_FORMAT_BASENAME_Desc->GetStringValue(Src(), Index) == Name ||
            xCUSTOM_FORMAT_USERNAME_Desc->GetStringValue(Src(), Index) == Name)
            return TranslateEnumCustomFormatSlotToEnumOFormatName(Slot);
    }
    return -1;
}

// A proposal from the measured size and rate, by the units a CVT timing of
// that size needs at the internal rate; -1 when none.
int TimingProposal(int Plug, int RateName)
{
    // The signal is costed as a progressive CVT timing with reduced blanking, whatever its scan
    // type, and that cost decides which standard format stands in for it.
    T_CVT_CONFIG_DATA Config;
    Config.H_ACTIVE = quint16(xSIG_FORMAT_WIDTH_Desc->LinearGetVarSignedValue(Src(), Plug));
    Config.V_ACTIVE = quint16(xSIG_FORMAT_HEIGHT_Desc->LinearGetVarSignedValue(Src(), Plug));
    Config.RATE = xSIG_FREQ_FIELD_Desc->LinearGetVarUnsignedValue(Src(), Plug);
    Config.MARGIN = 0;
    Config.REDUCED_BLK = CVT_BLANKING_REDUCED_V1;
    Config.INTERLACED = 0;
    Config.EXACT_RATE = 1;
    Config.RB_H_BLANK = 80;
    _FORMAT_PARAMETERS Timing;
    CVTGetFormatParameters(&Config, &Timing);
    // The internal rate, not the signal's, prices both the signal and the substitute rows, so
    // their units are comparable.
    int const Rate = int(xINT_FRM_RATE_STATUS_RATE_Desc->LinearGetVarUnsignedValue(Src(), 0));
    auto Fits = [Rate](_FORMAT_PARAMETERS const &Row) {
        return Acceptable(FormatHlp_CalculateFormatCapacity(Row, Rate, 1, 1));
    };
    int const Units = FormatHlp_CalculateFormatCapacity(Timing, Rate, 1, 1);
    if (Units == 1)
        return OFORMAT_COMPUTER_1080P;
    if (Units != 2)
        return -1;
    // At two units the rate decides. Rate names below 10 lead to the 4096-wide format, the others
    // to a 1080p one, with the computer row tried before the HDTV row. A substitute is proposed
    // only if its own row costs 1 or 2 units at the internal rate.
    if (RateName < RATE_ABOVE_60HZ)
        return Fits(CEA861GetFormatParameters(_CEA861_FORMAT_LIST(CEA_4096_2160P60))) ? OFORMAT_CINEMA_4K : -1;
    if (Fits(*DMTGetFormatParameters(_DMT_FORMAT_LIST(DMT_1080P60))))
        return OFORMAT_COMPUTER_1080P;
    return Fits(CEA861GetFormatParameters(_CEA861_FORMAT_LIST(CEA_1080P60))) ? OFORMAT_HDTV_1080P : -1;
}
}

QBitArray PreConfig_GetGroupCapabilityByIndex(int input)
{
    QBitArray Bits(GROUP_COUNT);
    // A negative input would give a negative remainder and index outside the table. The result
    // then has all groups cleared, so no group is allowed.
    if (input < 0)
    {
        QvTracesLevelError(PRECONFIG_LOCATION("PreConfig_GetGroupCapabilityByIndex") +
                               "Input index not handled: " + QString::number(input),
                           0);
        return Bits;
    }
    // Rows are the position within a block of four inputs, columns the group. A group is allowed
    // when its span fits into the rest of the block. Input 6 sits at position 2, so groups 0, 1
    // and 2 with spans 1, 2 and 2 fit, while group 4 with span 3 would reach input 8 in the next
    // block.
    static int const Allowed[4][GROUP_COUNT] = {
        {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 1, 1, 0, 0}, {1, 1, 1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}};
    for (int Group = 0; Group < GROUP_COUNT; ++Group)
        Bits.setBit(Group, Allowed[input % 4][Group] != 0);
    return Bits;
}

int PreConfig_GetGroupCapability(int groupType)
{
    // Number of inputs a group occupies, its first one included. It must agree with the table of
    // allowed groups above: a longer span here would let a group run past its block of four.
    static int const Span[GROUP_COUNT] = {1, 2, 2, 4, 3, 3, 4, 4};
    if (groupType >= 0 && groupType < GROUP_COUNT)
        return Span[groupType];
    QvTracesLevelError(PRECONFIG_LOCATION("PreConfig_GetGroupCapability") +
                           "Failed to get group capability for group type: " + QString::number(groupType),
                       0);
    // One input, so that Cover still marks the input itself.
    return 1;
}

// Gives the units a format costs on a plug, or 0 when it cannot be used: it resolves the timing,
// costs it for the group's layout, then applies the clock, rate and plug limits. processingRate is
// a field rate enumeration value, not a rate in mHz, and is converted only for the costing.
// Comparing it with the format's own rate relies on that enumeration growing with the rate.
int PreConfig_GetFormatCapability(int formatName, int rateName, int processingRate, int groupType, int plugType)
{
    T_FORMAT_SRC_TYPE Source = FORMAT_SRC_NONE;
    _FORMAT_PARAMETERS const P = FormatHlp_GetOutputFormatParameter(
        formatName, rateName, FormatHlp_InputPlugTypeUseCeaFormat(plugType), &Source, false);
    int Count = 1, Columns = 1, Rows = 1;
    FormatHlp_GetGroupInputLayout(groupType, Count, Columns, Rows);
    int Units = 0;
    if (Source != FORMAT_SRC_NONE)
    {
        // Costed at the higher of its own rate and the processing rate.
        int const Own = Source == FORMAT_SRC_CUSTOM
                            ? int(FormatGetRoundedNormalizedRate(P.VERTICAL_FREQ))
                            : int(FormatHlp_ConvertEnumFieldRateNameToFormatFieldrate(rateName));
        // A 50 Hz format processed at 60 Hz is costed at 60 Hz, while a 120 Hz format keeps its
        // own 120 Hz.
        if (Own < processingRate)
            Units = FormatHlp_CalculateFormatCapacity(
                P, int(FormatFieldRateName2Value(_FORMAT_FIELDRATE(processingRate))), Count, Columns);
        else
            Units = FormatHlp_CalculateFormatCapacity(P, int(P.VERTICAL_FREQ), Count, Columns);
    }
    // These limits hold whatever the units say: a format at 148000 mHz is refused even if it costs
    // a single unit.
    if (P.PIXEL_CLK > MAX_PIXEL_CLOCK || P.VERTICAL_FREQ > MAX_RATE)
        Units = 0;
    return PlugRules(P, plugType, Units);
}

CLASS_INPUT_PRECONFIG::CLASS_INPUT_PRECONFIG(QObject *parent) : QObject(parent)
{
    timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("TIMER_INPUT_PRECONFIG_MANAGER"));
    timer->setInterval(250);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &CLASS_INPUT_PRECONFIG::TimerEvent, Qt::QueuedConnection);
    auto Watch = [this](CLASS_VARS *Var,
                        void (CLASS_INPUT_PRECONFIG::*Slot)(CLASS_VARS *, const QStringList &, int, const QVariant &)) {
        // Queued, so a slot runs from the event loop after the code that set the variable has
        // returned. A slot that raises an update flag therefore finishes before the slot watching
        // that flag starts.
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, Slot, Qt::QueuedConnection);
    };
    // EvaluatePending and EvaluateApplied write none of the variables watched here, which keeps
    // one evaluation from triggering the next. A variable added to the list needs the same check.
    Watch(xIN_AVAILABLE_Desc, &CLASS_INPUT_PRECONFIG::SLOT_AvailableHasChanged);
    Watch(xIN_CONFIG_UPDATE_Desc, &CLASS_INPUT_PRECONFIG::SLOT_ConfigUpdate);
    Watch(xIN_PRECONFIG_UPDATE_Desc, &CLASS_INPUT_PRECONFIG::SLOT_PreConfigUpdate);
    Watch(xIN_PRECONFIG_APPLY_Desc, &CLASS_INPUT_PRECONFIG::SLOT_PreConfigApply);
    Watch(xIN_PRECONFIG_RECALL_Desc, &CLASS_INPUT_PRECONFIG::SLOT_PreConfigRecall);
    Watch(xIN_PRECONFIG_AUTODETECT_Desc, &CLASS_INPUT_PRECONFIG::SLOT_PreConfigAutoDetect);
    Watch(xINT_FRM_RATE_STATUS_RATE_Desc, &CLASS_INPUT_PRECONFIG::SLOT_UpdateVirRate);
    Watch(xCUSTOM_FORMAT_WAS_SETTED_Desc, &CLASS_INPUT_PRECONFIG::SLOT_CustomFormatIsValid);

    // Records are appended in ascending input order. Both evaluations rely on this, since the
    // first input of a group must be handled before the members it covers.
    for (int Input = ENUM_INPUT_Desc->GetMin(); Input <= ENUM_INPUT_Desc->GetMax(); ++Input)
    {
        auto *R = new T_INPUT_PRECONFIG;
        R->input = Input;
        R->available = xIN_AVAILABLE_Desc->GetBool(Src(), {Input});
        T_CONFIG_SET &P = R->pending;
        // Records start from the defaults of the variables, not from their current values, which
        // come in when an update flag is raised and its slot reads them. Input is used directly as
        // the linear position here.
        P.helperFormat = Default(xIN_PRECONFIG_HELPER_FORMAT_Desc, Input);
        P.formatValidity = QBitArray(ENUM_OFORMAT_NAME_Desc->GetCount());
        P.helperRate = Default(xIN_PRECONFIG_HELPER_RATE_Desc, Input);
        P.rateValidity = QBitArray(ENUM_OFIELDRATE_NAME_Desc->GetCount());
        P.capability = Default(xIN_PRECONFIG_CAPABILITY_Desc, Input);
        P.group = Default(xIN_PRECONFIG_GROUP_Desc, Input);
        // Depends only on the input's position, so it is filled once and then serves as the
        // reference for checking the requested group.
        P.groupValidity = PreConfig_GetGroupCapabilityByIndex(Input);
        P.ipPlugType = P.statusIpPlugType = Default(xIN_PRECONFIG_IP_PLUG_TYPE_Desc, Input);
        P.statusGlobal = Default(xIN_PRECONFIG_STATUS_GLOBAL_Desc, Input);
        P.statusCapability = Default(xIN_PRECONFIG_STATUS_CAPABILITY_Desc, Input);
        P.statusGroup = Default(xIN_PRECONFIG_STATUS_GROUP_Desc, Input);
        // The applied set gets no validity arrays, because EvaluateApplied neither tests nor
        // publishes them.
        T_CONFIG_SET &A = R->applied;
        A.helperFormat = Default(xIN_CONFIG_HELPER_FORMAT_Desc, Input);
        A.helperRate = Default(xIN_CONFIG_HELPER_RATE_Desc, Input);
        A.capability = Default(xIN_CONFIG_CAPABILITY_Desc, Input);
        A.group = Default(xIN_CONFIG_GROUP_Desc, Input);
        A.ipPlugType = A.statusIpPlugType = Default(xIN_CONFIG_IP_PLUG_TYPE_Desc, Input);
        A.statusGlobal = Default(xIN_CONFIG_STATUS_GLOBAL_Desc, Input);
        A.statusCapability = Default(xIN_CONFIG_STATUS_CAPABILITY_Desc, Input);
        A.statusGroup = Default(xIN_CONFIG_STATUS_GROUP_Desc, Input);
        records.append(R);
    }
}

CLASS_INPUT_PRECONFIG::~CLASS_INPUT_PRECONFIG()
{
    // The list holds plain pointers created in the constructor, so clearing it alone would not
    // free the records.
    qDeleteAll(records);
    records.clear();
    // The timer is also a child of this object. Deleting it here removes it from the parent's
    // children, so it is not deleted a second time.
    delete timer;
    timer = nullptr;
}

void CLASS_INPUT_PRECONFIG::RequestEvaluation(bool pendingSet, bool appliedSet)
{
    // Requests add up: a call that passes false does not cancel an earlier true. Each evaluation
    // clears its own flag when it starts.
    pendingRequest = pendingRequest || pendingSet;
    appliedRequest = appliedRequest || appliedSet;
    // A running timer is not restarted. A burst of changes thus ends in one evaluation, about 250
    // ms after the first of them, and a steady stream of changes cannot keep postponing it.
    if (!timer->isActive())
        timer->start();
}

void CLASS_INPUT_PRECONFIG::SLOT_AvailableHasChanged(CLASS_VARS *, const QStringList &, int index,
                                                     const QVariant &value)
{
    if (index >= 0 && index < records.size())
        records.at(index)->available = value.toBool();
    // Availability affects the status in both sets. The internal rate and the custom formats,
    // handled below, lead to a new evaluation of the pending set only.
    RequestEvaluation(true, true);
}

void CLASS_INPUT_PRECONFIG::SLOT_UpdateVirRate(CLASS_VARS *, const QStringList &, int, const QVariant &)
{
    RequestEvaluation(true, false);
}

void CLASS_INPUT_PRECONFIG::SLOT_CustomFormatIsValid(CLASS_VARS *, const QStringList &, int, const QVariant &)
{
    RequestEvaluation(true, false);
}

void CLASS_INPUT_PRECONFIG::SLOT_PreConfigUpdate(CLASS_VARS *, const QStringList &, int, const QVariant &value)
{
    // The variable acts as a trigger, so its return to false is ignored.
    if (!value.toBool())
        return;
    for (T_INPUT_PRECONFIG *R : records)
    {
        int Linear = 0;
        if (!LINEARISE(xIN_PRECONFIG_HELPER_FORMAT_Desc, R->input, "SLOT_PreConfigUpdate", &Linear))
            return;
        // The capability is not read, because EvaluatePending computes it. One linear index serves
        // all four variables, so they must be indexed alike.
        R->pending.helperFormat = xIN_PRECONFIG_HELPER_FORMAT_Desc->LinearGetVarSignedValue(Src(), Linear);
        R->pending.helperRate = xIN_PRECONFIG_HELPER_RATE_Desc->LinearGetVarSignedValue(Src(), Linear);
        R->pending.group = xIN_PRECONFIG_GROUP_Desc->LinearGetVarSignedValue(Src(), Linear);
        R->pending.ipPlugType = xIN_PRECONFIG_IP_PLUG_TYPE_Desc->LinearGetVarSignedValue(Src(), Linear);
    }
    RequestEvaluation(true, false);
}

void CLASS_INPUT_PRECONFIG::SLOT_ConfigUpdate(CLASS_VARS *, const QStringList &, int, const QVariant &value)
{
    if (!value.toBool())
        return;
    for (T_INPUT_PRECONFIG *R : records)
    {
        int Linear = 0;
        if (!LINEARISE(xIN_CONFIG_CAPABILITY_Desc, R->input, "SLOT_ConfigUpdate", &Linear))
            return;
        // Here the capability is read, since EvaluateApplied judges the stored value instead of
        // computing it again.
        R->applied.capability = xIN_CONFIG_CAPABILITY_Desc->LinearGetVarSigned(Src(), Linear);
        R->applied.helperFormat = xIN_CONFIG_HELPER_FORMAT_Desc->LinearGetVarSigned(Src(), Linear);
        R->applied.helperRate = xIN_CONFIG_HELPER_RATE_Desc->LinearGetVarSigned(Src(), Linear);
        R->applied.group = xIN_CONFIG_GROUP_Desc->LinearGetVarSigned(Src(), Linear);
        R->applied.ipPlugType = xIN_CONFIG_IP_PLUG_TYPE_Desc->LinearGetVarSigned(Src(), Linear);
    }
    RequestEvaluation(false, true);
}

void CLASS_INPUT_PRECONFIG::SLOT_PreConfigApply(CLASS_VARS *, const QStringList &, int, const QVariant &value)
{
    // pendingError is the outcome of the last pending evaluation. While it is set, nothing is
    // written, so a configuration known to be refused does not reach the applied variables.
    if (!value.toBool() || pendingError)
        return;
    for (T_INPUT_PRECONFIG *R : records)
    {
        int Linear = 0;
        if (!LINEARISE(xIN_CONFIG_CAPABILITY_Desc, R->input, "SLOT_PreConfigApply", &Linear))
            return;
        // Capability and group come from the status fields, which hold what the last evaluation
        // settled on; the other three are passed on as requested.
        xIN_CONFIG_CAPABILITY_Desc->LinearSetVarSigned(Src(), R->pending.statusCapability, Linear);
        xIN_CONFIG_GROUP_Desc->LinearSetVarSigned(Src(), R->pending.statusGroup, Linear);
        xIN_CONFIG_HELPER_FORMAT_Desc->LinearSetVarSigned(Src(), R->pending.helperFormat, Linear);
        xIN_CONFIG_HELPER_RATE_Desc->LinearSetVarSigned(Src(), R->pending.helperRate, Linear);
        xIN_CONFIG_IP_PLUG_TYPE_Desc->LinearSetVarSigned(Src(), R->pending.ipPlugType, Linear);
    }
    // Raised after the loop, so that SLOT_ConfigUpdate finds the variables of every input already
    // written. An early return above leaves it unraised.
    xIN_CONFIG_UPDATE_Desc->LinearSetBool(Src(), true, 0);
}

void CLASS_INPUT_PRECONFIG::SLOT_PreConfigRecall(CLASS_VARS *, const QStringList &, int, const QVariant &value)
{
    if (!value.toBool())
        return;
    struct T_PAIR
    {
        CLASS_VARS_SIGNED<int> *Applied;
        CLASS_VARS_SIGNED<int> *Pending;
    };
    // Each entry names the source and then the destination. A setting added to both sets needs an
    // entry here, or a recall would leave its pending value as it was.
    T_PAIR const Pairs[] = {{xIN_CONFIG_CAPABILITY_Desc, xIN_PRECONFIG_CAPABILITY_Desc},
                            {xIN_CONFIG_HELPER_FORMAT_Desc, xIN_PRECONFIG_HELPER_FORMAT_Desc},
                            {xIN_CONFIG_HELPER_RATE_Desc, xIN_PRECONFIG_HELPER_RATE_Desc},
                            {xIN_CONFIG_GROUP_Desc, xIN_PRECONFIG_GROUP_Desc},
                            {xIN_CONFIG_IP_PLUG_TYPE_Desc, xIN_PRECONFIG_IP_PLUG_TYPE_Desc}};
    for (T_INPUT_PRECONFIG *R : records)
    {
        int Linear = 0;
        if (!LINEARISE(xIN_PRECONFIG_CAPABILITY_Desc, R->input, "SLOT_PreConfigRecall", &Linear))
            return;
        for (T_PAIR const &Pair : Pairs)
            Pair.Pending->LinearSetVarSigned(Src(), Pair.Applied->LinearGetVarSigned(Src(), Linear), Linear);
    }
    // The copied values reach the records through SLOT_PreConfigUpdate, which then requests the
    // evaluation.
    xIN_PRECONFIG_UPDATE_Desc->LinearSetBool(Src(), true, 0);
}

void CLASS_INPUT_PRECONFIG::SLOT_PreConfigAutoDetect(CLASS_VARS *, const QStringList &, int index,
                                                     const QVariant &value)
{
    if (!value.toBool())
        return;
    bool Ok = false;
    // Signal variables are indexed by plug and preconfiguration variables by input, so both Plug
    // and index are used below. Only the input's plug 0 is looked at.
    int const Plug = IDX_INPUT_PLUG_Desc->GetLinearIndex({index, 0}, &Ok);
    if (!Ok)
    {
        QvTracesLevelError(PRECONFIG_LOCATION("SLOT_PreConfigAutoDetect") + "Unable to linearise the input index", 0);
        return;
    }
    if (CompleteSignal(Plug))
    {
        int const Format = xSIG_CURRENT_FORMAT_Desc->LinearGetVarSignedValue(Src(), Plug);
        int const Rate = FormatHlp_ConvertFormatFieldrateToEnumFieldRateName(
            FormatGetClosestNormalizeRate(xSIG_FREQ_FIELD_Desc->LinearGetVarUnsignedValue(Src(), Plug)));
        // -1 stands for no proposal. Format values below IFORMAT_UNKNOWN, such as the one for no
        // signal, and values beyond the table leave it unchanged.
        int Proposal = -1;
        if (Format == IFORMAT_UNKNOWN)
            Proposal = TimingProposal(Plug, Rate);
        else if (Format > IFORMAT_UNKNOWN && Format < INPUT_IFORMAT_COUNT)
        {
            // A direct table entry comes first, then, for a custom format, the slot with the
            // signal's name and size. What remains gets a substitute chosen by its cost.
            int const Output = T_IFORMAT_NAME_TO_OFORMAT_NAME[Format];
            if (Output != INPUT_NO_OFORMAT)
                Proposal = Output;
            else if (Format == IFORMAT_CUSTOM)
                Proposal = CustomProposal(Plug);
            else
                Proposal = TimingProposal(Plug, Rate);
        }
        // Only format and rate are proposed; group and plug type keep their values. Without a
        // proposal the format and rate variables are not touched either.
        if (Proposal >= 0)
        {
            xIN_PRECONFIG_HELPER_FORMAT_Desc->LinearSetVarSigned(Src(), Proposal, index);
            xIN_PRECONFIG_HELPER_RATE_Desc->LinearSetVarSigned(Src(), Rate, index);
        }
    }
    // Raised with or without a proposal, so the pending variables are read again and evaluated in
    // both cases.
    xIN_PRECONFIG_UPDATE_Desc->LinearSetBool(Src(), true, 0);
}

void CLASS_INPUT_PRECONFIG::TimerEvent()
{
    // When the pending results could not be published, the applied request stays set and is served
    // at a later timeout.
    if (pendingRequest && !EvaluatePending())
        return;
    if (appliedRequest)
        EvaluateApplied();
}

// Works in two passes: the first judges the records and fills in their status, the second
// publishes them and compares them with the applied set. It returns false only when an index
// cannot be formed, and then the error and change flags are not written.
bool CLASS_INPUT_PRECONFIG::EvaluatePending()
{
    pendingRequest = false;
    pendingError = false;
    QBitArray Covered(ENUM_INPUT_Desc->GetCount());
    int const ProcessingRate =
        int(FormatGetRoundedNormalizedRate(xINT_FRM_RATE_STATUS_RATE_Desc->LinearGetVarUnsignedValue(Src(), 0)));
    int const Formats = ENUM_OFORMAT_NAME_Desc->GetCount();
    int const Rates = ENUM_OFIELDRATE_NAME_Desc->GetCount();
    if (formatValues.empty() && rateValues.empty())
    {
        // The enumerations are read-only once the catalogue is built.
        formatValues = EnumValues(xIN_PRECONFIG_HELPER_FORMAT_VALIDITY_Desc, ENUM_OFORMAT_NAME_Desc, Formats);
        rateValues = EnumValues(xIN_PRECONFIG_HELPER_RATE_VALIDITY_Desc, ENUM_OFIELDRATE_NAME_Desc, Rates);
    }
    // Within this pass nothing the units depend on is written: records that
    // share the helper rate, group and plug type share the format validity,
    // those that also share the helper format the rate validity and units.
    struct T_FORMATS_SEEN
    {
        int Rate, Group, Plug;
        QBitArray Validity;
    };
    struct T_RATES_SEEN
    {
        int Format, Rate, Group, Plug;
        QBitArray Validity;
        int Units;
    };
    std::vector<T_FORMATS_SEEN> FormatsSeen;
    std::vector<T_RATES_SEEN> RatesSeen;
    for (T_INPUT_PRECONFIG *R : records)
    {
        T_CONFIG_SET &P = R->pending;
        // An unavailable input, or one with an invalid group, leaves the loop with this status
        // while its status capability and group keep the values of an earlier evaluation.
        P.statusGlobal = STATUS_DISABLE;
        if (!R->available)
            continue;
        // The range is tested before the bit because testBit needs a valid position. An input
        // refused here covers nothing, so the inputs after it are judged as if it had no group.
        if (P.group < 0 || P.group >= P.groupValidity.size() || !P.groupValidity.testBit(P.group))
        {
            pendingError = true;
            continue;
        }
        P.capability = 0;
        int const Plug = EvaluatedPlugType(R->input, P.ipPlugType, &P.statusIpPlugType);
        // With eight inputs set alike on the same plug type, the first one adds an entry to each
        // list and the other seven reuse it instead of costing the whole enumerations again.
        auto FormatsHit = std::find_if(FormatsSeen.begin(), FormatsSeen.end(), [&](T_FORMATS_SEEN const &E) {
            return E.Rate == P.helperRate && E.Group == P.group && E.Plug == Plug;
        });
        if (FormatsHit == FormatsSeen.end())
            FormatsHit = FormatsSeen.insert(
                FormatsSeen.end(), {P.helperRate, P.group, Plug, AcceptableBits(formatValues, Formats, [&](int Format) {
                                        return PreConfig_GetFormatCapability(Format, P.helperRate, ProcessingRate,
                                                                             P.group, Plug);
                                    })});
        P.formatValidity = FormatsHit->Validity;
        auto RatesHit = std::find_if(RatesSeen.begin(), RatesSeen.end(), [&](T_RATES_SEEN const &E) {
            return E.Format == P.helperFormat && E.Rate == P.helperRate && E.Group == P.group && E.Plug == Plug;
        });
        if (RatesHit == RatesSeen.end())
            RatesHit = RatesSeen.insert(
                RatesSeen.end(),
                {P.helperFormat, P.helperRate, P.group, Plug,
                 // A candidate rate in place of the processing rate.
                 AcceptableBits(rateValues, Rates,
                                [&](int Rate) {
                                    return PreConfig_GetFormatCapability(
                                        P.helperFormat, P.helperRate,
                                        int(FormatHlp_ConvertEnumFieldRateNameToFormatFieldrate(Rate)), P.group, Plug);
                                }),
                 PreConfig_GetFormatCapability(P.helperFormat, P.helperRate, ProcessingRate, P.group, Plug)});
        P.rateValidity = RatesHit->Validity;
        int const Units = RatesHit->Units;
        // Stored before the acceptance test, so a refused cost such as 4 units is published along
        // with the error.
        P.capability = P.statusCapability = Units;
        P.statusGroup = P.group;
        if (!Acceptable(Units))
        {
            pendingError = true;
            continue;
        }
        // Only an input that is not yet covered starts a group. With input 0 in group 3, bits 0 to
        // 3 are set, input 0 becomes used and inputs 1 to 3 become grouped. Those members must
        // still pass the tests above with their own format and group.
        if (!Covered.testBit(R->input))
        {
            Cover(Covered, R->input, P.group);
            P.statusGlobal = STATUS_USED;
        }
        else
            P.statusGlobal = STATUS_GROUPED;
    }

    bool Changed = false;
    for (T_INPUT_PRECONFIG *R : records)
    {
        int Linear = 0;
        if (!LINEARISE(xIN_PRECONFIG_STATUS_CAPABILITY_Desc, R->input, "TimerEvent", &Linear))
            return false;
        T_CONFIG_SET const &P = R->pending;
        xIN_PRECONFIG_STATUS_CAPABILITY_Desc->LinearSetVarSigned(Src(), P.statusCapability, Linear);
        xIN_PRECONFIG_STATUS_GLOBAL_Desc->LinearSetVarSigned(Src(), P.statusGlobal, Linear);
        xIN_PRECONFIG_STATUS_GROUP_Desc->LinearSetVarSigned(Src(), P.statusGroup, Linear);
        // The computed cost also replaces the requested capability. That variable is not watched,
        // so writing it does not start another evaluation.
        xIN_PRECONFIG_CAPABILITY_Desc->LinearSetVarSigned(Src(), P.statusCapability, Linear);
        xIN_PRECONFIG_HELPER_FORMAT_VALIDITY_Desc->LinearSetBoolArray(Src(), P.formatValidity, Linear);
        xIN_PRECONFIG_HELPER_RATE_VALIDITY_Desc->LinearSetBoolArray(Src(), P.rateValidity, Linear);
        xIN_PRECONFIG_STATUS_GROUP_VALIDITY_Desc->LinearSetBoolArray(Src(), P.groupValidity, Linear);
        xIN_PRECONFIG_STATUS_IP_PLUG_TYPE_Desc->LinearSetVarSigned(Src(), P.statusIpPlugType, Linear);
        T_CONFIG_SET const &A = R->applied;
        // One differing input is enough, and the flag then stays true. The applied status compared
        // here dates from the previous EvaluateApplied, which runs after this method.
        Changed = Changed || A.capability != P.capability || A.helperRate != P.helperRate ||
                  A.helperFormat != P.helperFormat || A.group != P.group || A.statusGlobal != P.statusGlobal ||
                  A.statusIpPlugType != P.statusIpPlugType;
    }
    xIN_PRECONFIG_STATUS_ERROR_Desc->LinearSetBool(Src(), pendingError, 0);
    xIN_PRECONFIG_STATUS_CONFIG_CHANGED_Desc->LinearSetBool(Src(), Changed, 0);
    return true;
}

// Judges the set in force by its stored capability, and for each input that starts a group also
// works out the format's timing and publishes it for the inputs of that group.
void CLASS_INPUT_PRECONFIG::EvaluateApplied()
{
    appliedRequest = false;
    appliedError = false;
    QBitArray Covered(ENUM_INPUT_Desc->GetCount());
    int const RateName = FormatHlp_ConvertFormatFieldrateToEnumFieldRateName(
        FormatGetRoundedNormalizedRate(xINT_FRM_RATE_STATUS_RATE_Desc->LinearGetVarUnsignedValue(Src(), 0)));
    for (T_INPUT_PRECONFIG *R : records)
    {
        T_CONFIG_SET &A = R->applied;
        A.statusGlobal = STATUS_DISABLE;
        A.statusCapability = A.capability;
        A.statusGroup = A.group;
        if (!R->available)
            continue;
        if (!Acceptable(A.capability))
        {
            appliedError = true;
            continue;
        }
        // A member of an earlier group stops here and publishes no timing, because the first input
        // of the group writes it on the member's behalf.
        if (Covered.testBit(R->input))
        {
            A.statusGlobal = STATUS_GROUPED;
            continue;
        }
        Cover(Covered, R->input, A.group);
        A.statusGlobal = STATUS_USED;
        int const Plug = EvaluatedPlugType(R->input, A.ipPlugType, &A.statusIpPlugType);
        T_FORMAT_SRC_TYPE Source = FORMAT_SRC_NONE;
        // The higher of the two rate names is used, so a format requested at a lower rate is
        // resolved at the internal rate. This relies on the rate names growing with the rate.
        _FORMAT_PARAMETERS const P =
            FormatHlp_GetOutputFormatParameter(A.helperFormat, std::max(A.helperRate, RateName),
                                               FormatHlp_InputPlugTypeUseCeaFormat(Plug), &Source, false);
        int Count = 1, Columns = 1, Rows = 1;
        FormatHlp_GetGroupInputLayout(A.statusGroup, Count, Columns, Rows);
        int Units =
            Source == FORMAT_SRC_NONE ? 0 : FormatHlp_CalculateFormatCapacity(P, int(P.VERTICAL_FREQ), Count, Columns);
        if (P.VERTICAL_FREQ > MAX_RATE)
            Units = 0;
        Units = PlugRules(P, Plug, Units);
        // This only withholds the timing. The input stays marked as used and appliedError is not
        // raised, as both follow the stored capability.
        if (!Acceptable(Units))
            continue;
        bool Ok = false;
        int const First = nIN_PRECONFIG_FORMAT_PARAM_PIXEL_CLK_Desc->GetLinearIndex({R->input}, &Ok);
        if (!Ok)
            continue;
        // One record per input of the group, up to the last input.
        int const End = std::min(First + Count, nIN_PRECONFIG_FORMAT_PARAM_PIXEL_CLK_Desc->GetItemCount());
        for (int K = First; K < End; ++K)
        {
            nIN_PRECONFIG_FORMAT_PARAM_PIXEL_CLK_Desc->LinearSetVarUnsigned(Src(), quint32(P.PIXEL_CLK), K);
            nIN_PRECONFIG_FORMAT_PARAM_VERTICAL_FREQ_Desc->LinearSetVarUnsigned(Src(), P.VERTICAL_FREQ, K);
            nIN_PRECONFIG_FORMAT_PARAM_TOTAL_PIXELS_PER_LINE_Desc->LinearSetVarSigned(Src(), P.TOTAL_PIXELS_PER_LINE,
                                                                                      K);
            nIN_PRECONFIG_FORMAT_PARAM_V_ACTIVE_LINES_ODD_Desc->LinearSetVarSigned(Src(), P.V_ACTIVE_LINES_ODD, K);
            nIN_PRECONFIG_FORMAT_PARAM_V_ACTIVE_LINES_EVEN_Desc->LinearSetVarSigned(Src(), P.V_ACTIVE_LINES_EVEN, K);
            nIN_PRECONFIG_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc->LinearSetVarSigned(Src(),
                                                                                        P.H_ACTIVE_PIXEL_PER_LINE, K);
            nIN_PRECONFIG_FORMAT_PARAM_FORMAT_TYPE_Desc->LinearSetVarSigned(
                Src(), FormatHlp_ConvertQtFormatUtilFormatTypeToEnumFormatKind(P.FORMAT_TYPE), K);
            nIN_PRECONFIG_FORMAT_PARAM_ASPECT_RATIO_Desc->LinearSetVarSigned(
                Src(), FormatHlp_ConvertQtFormatUtilAspRatioToEnumAspectRatio(P.ASPECT_RATIO), K);
            nIN_PRECONFIG_FORMAT_PARAM_SCAN_TYPE_Desc->LinearSetVarSigned(
                Src(), FormatHlp_ConvertQtFormatUtilScanTypeToEnumScanType(P.SCAN_TYPE), K);
            // Raised last, once the values it announces have been written for this input.
            nIN_PRECONFIG_FORMAT_PARAM_UPDATE_Desc->LinearSetBool(Src(), true, K);
        }
    }

    for (T_INPUT_PRECONFIG *R : records)
    {
        // Publishing waits until all records are settled. An index that cannot be formed ends it
        // here, before the two flags below are written.
        int Linear = 0;
        if (!LINEARISE(xIN_CONFIG_STATUS_CAPABILITY_Desc, R->input, "TimerEvent", &Linear))
            return;
        T_CONFIG_SET const &A = R->applied;
        xIN_CONFIG_STATUS_CAPABILITY_Desc->LinearSetVarSigned(Src(), A.statusCapability, Linear);
        xIN_CONFIG_STATUS_GLOBAL_Desc->LinearSetVarSigned(Src(), A.statusGlobal, Linear);
        xIN_CONFIG_STATUS_GROUP_Desc->LinearSetVarSigned(Src(), A.statusGroup, Linear);
        xIN_CONFIG_STATUS_IP_PLUG_TYPE_Desc->LinearSetVarSigned(Src(), A.statusIpPlugType, Linear);
    }
    // When both evaluations run in the same timeout, this comes after the value written by
    // EvaluatePending and is the one that remains.
    xIN_PRECONFIG_STATUS_CONFIG_CHANGED_Desc->LinearSetBool(Src(), false, 0);
    xIN_CONFIG_STATUS_ERROR_Desc->LinearSetBool(Src(), appliedError, 0);
}

#include "moc_INPUT_ClassInputPreConfig.cpp"
