/*
 * Runs the outputs that follow the internal frame rate, deciding which internal formats fit that
 * rate and publishing the commanded one. The validity lists must be refreshed before a format is
 * applied, because ApplyFormat trusts the published list instead of testing the record again.
 * Changes of the rate, the capability, the group settings or a custom slot therefore update the
 * lists first and apply afterwards. The pending choice becomes the command in UpdateFormat, while
 * the other paths reapply the command already stored. Values live in the variables of the output
 * side.
 */
#include "FORMATS/OUTPUT/FORMATS_ClassOutputFormatVirMode.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "FORMATS/OUTPUT/FORMATS_FormatModeCommon.h"

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"

#define VIR_MODE_LOCATION TRACE_LOCATION("FORMATS/OUTPUT/FORMATS_ClassOutputFormatVirMode")

namespace
{
T_FORMAT_MODE_SIDE const &Side()
{
    return FormatMode_OutputSide();
}

// Outputs that are grouped or duplicated get an all-false list and no format of their own from
// this mode.
bool IsHandled(int Output)
{
    int const Global = FormatMode_Get(Side().Global, Output);
    return Global != FORMAT_OUTPUT_GROUPED && Global != FORMAT_OUTPUT_DUPLICATED;
}
} // namespace

CLASS_OUTPUT_FORMAT_VIR_MODE::CLASS_OUTPUT_FORMAT_VIR_MODE(QObject *Parent) : CLASS_OUTPUT_FORMAT_ABSTRACT_MODE(Parent)
{
    // The base constructor connects the notifications of the outputs; the internal rate is one
    // shared variable that this mode adds.
    connect(xINT_FRM_RATE_STATUS_RATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_OUTPUT_FORMAT_VIR_MODE::SLOT_UpdateVirFormatValidityRequest, Qt::QueuedConnection);
    // Must precede the loop below: ApplyFormat looks the commanded format up in these lists and
    // would otherwise judge it by stale ones.
    UpdateAllInternalFormatListValidity();
    int const Outputs = ENUM_OUTPUT_Desc->GetCount();
    // Reapplies the stored commands without touching the pending choices. Publication calls the
    // virtual UpdateVarModeFormatParameters, which during this constructor resolves to the version
    // of this class.
    for (int Output = 0; Output < Outputs; ++Output)
        if (FormatMode_Get(Side().CmdMode, Output) == FORMAT_MODE_FRAMELOCK)
            ApplyFormat(Output);
}

CLASS_OUTPUT_FORMAT_VIR_MODE::~CLASS_OUTPUT_FORMAT_VIR_MODE() = default;

void CLASS_OUTPUT_FORMAT_VIR_MODE::SLOT_UpdateVirFormatValidityRequest(CLASS_VARS *, QStringList const &, int,
                                                                       QVariant const &)
{
    // The lists of all outputs are renewed at the new rate before the first UpdateFormat reads
    // one.
    UpdateAllInternalFormatListValidity();
    for (int Number = DIM_OUTPUT_Desc->GetMinValue(); Number <= DIM_OUTPUT_Desc->GetMaxValue(); ++Number)
    {
        bool Ok = false;
        // The dimension counts output numbers while the variables are addressed by linear index,
        // so each number is converted; one that does not convert is traced and skipped.
        int const Output = Side().Update->GetLinearIndex({Number}, &Ok);
        if (!Ok)
        {
            QvTracesLevelError(VIR_MODE_LOCATION + "Can't retrieve linear index for output: " + QString::number(Number),
                               0);
            continue;
        }
        // Takes the pending internal format as the command, but only on outputs whose pending mode
        // is framelock.
        UpdateFormat(Output);
    }
}

void CLASS_OUTPUT_FORMAT_VIR_MODE::UpdateAllInternalFormatListValidity()
{
    // One reading of the rate serves every output, so the lists agree with each other even if the
    // variable changes meanwhile.
    T_FORMAT_INTERNAL_RATE const Internal = FormatMode_InternalRate();
    int const Outputs = ENUM_OUTPUT_Desc->GetCount();
    for (int Output = 0; Output < Outputs; ++Output)
        UpdateInternalFormatListValidity(Output, Internal.Rate, Internal.Name);
}

void CLASS_OUTPUT_FORMAT_VIR_MODE::UpdateInternalFormatListValidity(int Output, unsigned int Rate, int RateName)
{
    // Starts from all false, so an output that is not handled publishes an empty choice instead of
    // keeping an old list.
    QBitArray List = ENUM_OFORMAT_NAME_Desc->GetAllFalseBitArray();
    if (IsHandled(Output))
    {
        // These values are the same for each format of the list, so they are read once before the
        // loop.
        int const PlugType = FormatMode_PlugType(Side(), Output, false);
        int const Group = FormatMode_Get(Side().Group, Output);
        int const PlugMode = FormatMode_Get(Side().PlugMode, Output);
        int const Capability = FormatMode_Get(Side().Capability, Output);
        for (int Format = 0; Format < List.size(); ++Format)
            List.setBit(Format, IsFormatValid(Format, RateName, Rate, Output, PlugType, Group, PlugMode, Capability));
    }
    FormatMode_SetList(Side().InternalFormatValidity, List, Output);
}

bool CLASS_OUTPUT_FORMAT_VIR_MODE::IsFormatValid(int Format, int RateName, unsigned int Rate, int Output, int PlugType,
                                                 int Group, int PlugMode, int Capability) const
{
    T_FORMAT_SRC_TYPE Source = FORMAT_SRC_NONE;
    _FORMAT_PARAMETERS const Record = FormatHlp_GetOutputFormatParameter(
        Format, RateName, FormatHlp_OutputPlugTypeUseCeaFormat(PlugType), &Source, false);
    // The frequency test compares the record with the real rate in mHz, not with its rounded name:
    // a custom record at 59940 is refused at a rate of 60000, 60 away where 10 is the limit.
    if (Source == FORMAT_SRC_NONE || !FormatMode_FrequencyMatches(Record, Source, Rate))
        return false;
    // The capacity is tested at the internal rate itself, which is the rate the output will run
    // at; a capability of 0 fails here for every format.
    if (!FormatMode_CapacityPasses(Record, Capability, Group, PlugMode, int(Rate)))
        return false;
    return CheckFormatValidity(Record, Output, PlugType) == FORMAT_CHECK_VALID;
}

void CLASS_OUTPUT_FORMAT_VIR_MODE::ApplyFormat(int Output)
{
    if (!IsHandled(Output))
        return;
    int const Format = FormatMode_Get(Side().CmdInternalFormat, Output);
    T_FORMAT_INTERNAL_RATE const Internal = FormatMode_InternalRate();
    unsigned int const Rate = Internal.Rate;
    int const RateName = Internal.Name;
    int const PlugType = FormatMode_PlugType(Side(), Output, true);
    // Stays true until the validity, the parameters and the status name are written, so a reader
    // can tell a half-written configuration from a finished one.
    FormatMode_SetBool(Side().ConfigInProgress, true, Output);
    QBitArray const List = FormatMode_GetList(Side().InternalFormatValidity, Output);
    bool const Prefer720p = FormatMode_Get(Side().Group, Output) != 0;
    bool Valid = false;
    _FORMAT_PARAMETERS Record;
    // The bounds come first because the commanded format is a plain integer and testBit needs an
    // index inside the list.
    if (Format >= 0 && Format < List.size() && List.testBit(Format))
    {
        bool const UseCea = FormatHlp_OutputPlugTypeUseCeaFormat(PlugType);
        T_FORMAT_SRC_TYPE Source = FORMAT_SRC_NONE;
        // The lookup states the 720p preference of a grouped output, where IsFormatValid passes
        // false.
        Record = FormatHlp_GetOutputFormatParameter(Format, RateName, UseCea, &Source, Prefer720p);
        if (Source == FORMAT_SRC_NONE)
            QvTracesLevelError(VIR_MODE_LOCATION + "Format is not valid, but var FORMAT_VALIDITY say it is", 0);
        else
        {
            Valid = true;
            // The CEA timing found by rate name is adapted to the exact internal rate; without
            // this step it would keep the record's nominal frequency.
            if (UseCea)
                FormatAdaptParamsToRealFreqV(Record, Rate);
        }
    }
    else
        Record = FormatHlp_GetDefaultFormatParameters(RateName, Prefer720p);
    // The validity tells whether the command itself is running; when it is not, the status name
    // published below is the default one.
    FormatMode_Set(Side().CmdValidity, Valid ? FORMAT_CMD_VALID : FORMAT_CMD_INVALID, Output);
    UpdateVarFormatParameters(Record, Valid ? Format : FORMAT_NAME_DEFAULT, Output);
    FormatMode_SetBool(Side().ConfigInProgress, false, Output);
}

void CLASS_OUTPUT_FORMAT_VIR_MODE::SLOT_CapabilityChangedRequest(CLASS_VARS *, QStringList const &, int Output,
                                                                 QVariant const &Value)
{
    T_FORMAT_INTERNAL_RATE const Internal = FormatMode_InternalRate();
    // The list is rebuilt even for a capability of 0, which turns all its entries false.
    UpdateInternalFormatListValidity(Output, Internal.Rate, Internal.Name);
    // Value is the capability at the time of the notification. At 0 nothing is applied, so the
    // parameters published last stay in place.
    if (FormatMode_Get(Side().CmdMode, Output) == FORMAT_MODE_FRAMELOCK && Value.toInt() != 0)
        ApplyFormat(Output);
}

void CLASS_OUTPUT_FORMAT_VIR_MODE::SLOT_CustomSlotValidityChangedRequest(CLASS_VARS *, QStringList const &, int Slot,
                                                                         QVariant const &Value)
{
    T_FORMAT_INTERNAL_RATE const Internal = FormatMode_InternalRate();
    FormatMode_CustomSlotChanged(
        Side(), FORMAT_MODE_FRAMELOCK, Slot, Value.toBool(), VIR_MODE_LOCATION, IsHandled,
        [&](int Output, int Format) {
            // Tested at the exact rate as well as its name, since a custom record must match the
            // internal rate within the tolerance of FormatMode_FrequencyMatches.
            return IsFormatValid(Format, Internal.Name, Internal.Rate, Output,
                                 FormatMode_PlugType(Side(), Output, false), FormatMode_Get(Side().Group, Output),
                                 FormatMode_Get(Side().PlugMode, Output), FormatMode_Get(Side().Capability, Output));
        },
        [this](int Output) { ApplyFormat(Output); });
}

void CLASS_OUTPUT_FORMAT_VIR_MODE::SLOT_GroupSettingChanged(CLASS_VARS *, QStringList const &, int Output,
                                                            QVariant const &)
{
    T_FORMAT_INTERNAL_RATE const Internal = FormatMode_InternalRate();
    // Group and plug mode enter the capacity test, so the list has to follow them before the
    // command is applied again.
    UpdateInternalFormatListValidity(Output, Internal.Rate, Internal.Name);
    if (FormatMode_Get(Side().CmdMode, Output) == FORMAT_MODE_FRAMELOCK)
        ApplyFormat(Output);
}

void CLASS_OUTPUT_FORMAT_VIR_MODE::UpdateFormat(int Output)
{
    // The pending choice is copied to the command variables before ApplyFormat reads them; in
    // another mode nothing is copied or applied.
    if (FormatMode_TakePendingOfMode(Side(), Output, FORMAT_MODE_FRAMELOCK))
        ApplyFormat(Output);
}

void CLASS_OUTPUT_FORMAT_VIR_MODE::UpdateVarModeFormatParameters(int Output) const
{
    // Called by PublishFormat for each output that carries the picture, so they all get the same
    // mode and reference.
    FormatMode_SetGeneration(Side(), Output, FORMAT_MODE_FRAMELOCK);
}
