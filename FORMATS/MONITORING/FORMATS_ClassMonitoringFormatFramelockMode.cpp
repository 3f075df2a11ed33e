/*
 * Keeps, for each monitoring output, a bit list of the format names that can run at the internal
 * rate, and applies the commanded name from it. Changes of the rate, configuration, group settings
 * or custom slots update the lists first; ApplyFormat then tests the commanded name against the
 * stored list, resolves it to a record, re-times that and publishes it through the base. The order
 * matters, because ApplyFormat relies on the stored bit and does not repeat the full check.
 */
#include "FORMATS/MONITORING/FORMATS_ClassMonitoringFormatFramelockMode.h"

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

#include <QVector>

#define FRAMELOCK_MODE_LOCATION TRACE_LOCATION("FORMATS/MONITORING/FORMATS_ClassMonitoringFormatFramelockMode")

namespace
{
T_FORMAT_MODE_SIDE const &Side()
{
    return FormatMode_MonitoringSide();
}
} // namespace

CLASS_MONITORING_FORMAT_FRAMELOCK_MODE::CLASS_MONITORING_FORMAT_FRAMELOCK_MODE(QObject *Parent)
    : CLASS_MONITORING_FORMAT_ABSTRACT_MODE(Parent)
{
    // The base connects the signals both monitoring modes share; the rate status is added here
    // because these lists depend on the internal rate.
    connect(xINT_FRM_RATE_STATUS_RATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_MONITORING_FORMAT_FRAMELOCK_MODE::SLOT_UpdateInternalFormatValidityRequest, Qt::QueuedConnection);
    // Must come before the loop below: ApplyFormat reads the stored lists, and a stale one would
    // turn a good command into the default format.
    UpdateInternalFormatListValidity();
    int const Outputs = Side().Index->GetNumberOfItems();
    for (int Output = 0; Output < Outputs; ++Output)
        if (FormatMode_Get(Side().CmdMode, Output) == FORMAT_MODE_FRAMELOCK)
            ApplyFormat(Output);
}

CLASS_MONITORING_FORMAT_FRAMELOCK_MODE::~CLASS_MONITORING_FORMAT_FRAMELOCK_MODE() = default;

void CLASS_MONITORING_FORMAT_FRAMELOCK_MODE::SLOT_UpdateInternalFormatValidityRequest(CLASS_VARS *, QStringList const &,
                                                                                      int, QVariant const &)
{
    UpdateInternalFormatListValidity();
    // The dimension's numbers are not assumed to be linear indices, so each is translated first;
    // one that fails is traced and skipped while the others go on. UpdateFormat applies only where
    // a framelock request is pending, so a rate change alone refreshes the lists without applying
    // every output again.
    for (int Number = DIM_MOC_OUTPUT_Desc->GetMinValue(); Number <= DIM_MOC_OUTPUT_Desc->GetMaxValue(); ++Number)
    {
        bool Ok = false;
        int const Output = Side().Update->GetLinearIndex({Number}, &Ok);
        if (!Ok)
        {
            QvTracesLevelError(
                FRAMELOCK_MODE_LOCATION + "Can't retrieve linear index for moc output: " + QString::number(Number), 0);
            continue;
        }
        UpdateFormat(Output);
    }
}

void CLASS_MONITORING_FORMAT_FRAMELOCK_MODE::UpdateInternalFormatListValidity()
{
    // Read once, so that the lists of all outputs are judged against the same rate.
    T_FORMAT_INTERNAL_RATE const Internal = FormatMode_InternalRate();
    unsigned int const Rate = Internal.Rate;
    int const RateName = Internal.Name;
    int const Outputs = Side().Index->GetNumberOfItems();
    QVector<int> PlugTypes;
    for (int Output = 0; Output < Outputs; ++Output)
        PlugTypes.append(FormatMode_PlugType(Side(), Output, false));
    // The lists are all computed before the first is written, so publishing one cannot influence
    // the computing of another.
    QVector<QBitArray> Lists;
    for (int Output = 0; Output < Outputs; ++Output)
    {
        QBitArray List = ENUM_OFORMAT_NAME_Desc->GetAllFalseBitArray();
        // A rate without a name (-1) or a grouped output keeps its list all false, and a command
        // on it then ends in the default format.
        if (RateName != -1 && FormatMode_Get(Side().Global, Output) != FORMAT_OUTPUT_GROUPED)
            for (int Format = 0; Format < List.size(); ++Format)
                List.setBit(Format, IsFormatValid(Format, RateName, Rate, Output, PlugTypes.at(Output)));
        Lists.append(List);
    }
    for (int Output = 0; Output < Outputs; ++Output)
        FormatMode_SetList(Side().InternalFormatValidity, Lists.at(Output), Output);
}

bool CLASS_MONITORING_FORMAT_FRAMELOCK_MODE::IsFormatValid(int Format, int RateName, unsigned int Rate, int Output,
                                                           int PlugType) const
{
    T_FORMAT_SRC_TYPE Source = FORMAT_SRC_NONE;
    _FORMAT_PARAMETERS const Record = FormatHlp_GetOutputFormatParameter(
        Format, RateName, FormatHlp_OutputPlugTypeUseCeaFormat(PlugType), &Source, false);
    // The source is tested first because the resolver returns a record even for a name it cannot
    // resolve; without this test the rate's default format would make such a name look valid. The
    // frequency and layout tests then run only on a real match.
    return Source != FORMAT_SRC_NONE && FormatMode_FrequencyMatches(Record, Source, Rate) &&
           CheckFormatValidity(Record, Output, PlugType) == FORMAT_CHECK_VALID;
}

void CLASS_MONITORING_FORMAT_FRAMELOCK_MODE::ApplyFormat(int Output)
{
    int const Format = FormatMode_Get(Side().CmdInternalFormat, Output);
    T_FORMAT_INTERNAL_RATE const Internal = FormatMode_InternalRate();
    unsigned int const Rate = Internal.Rate;
    int const RateName = Internal.Name;
    // Raised before the first write and lowered after the last, so the flag brackets the validity,
    // the name and the parameters as one change.
    FormatMode_SetBool(Side().ConfigInProgress, true, Output);
    QBitArray const List = FormatMode_GetList(Side().InternalFormatValidity, Output);
    bool Valid = false;
    _FORMAT_PARAMETERS Record;
    // The range test protects testBit: a command of -1, or one equal to the list size, goes to the
    // default format just like a name whose bit is clear.
    if (Format >= 0 && Format < List.size() && List.testBit(Format))
    {
        int const PlugType = FormatMode_PlugType(Side(), Output, true);
        T_FORMAT_SRC_TYPE Source = FORMAT_SRC_NONE;
        Record = FormatHlp_GetOutputFormatParameter(Format, RateName, FormatHlp_OutputPlugTypeUseCeaFormat(PlugType),
                                                    &Source, false);
        // The bit may be older than this lookup. Valid then stays false, and the record the
        // resolver returned is published under the default name with the command marked invalid.
        if (Source == FORMAT_SRC_NONE)
            QvTracesLevelError(FRAMELOCK_MODE_LOCATION + "Format is not valid, but var FORMAT_VALIDITY say it is", 0);
        else
        {
            Valid = true;
            // The name stands for a nominal rate, so the record is adapted to the internal rate
            // itself before it is published. The default format of the other branch is not
            // adapted.
            FormatAdaptParamsToRealFreqV(Record, Rate);
        }
    }
    else
        Record = FormatHlp_GetDefaultFormatParameters(RateName, false);
    FormatMode_Set(Side().CmdValidity, Valid ? FORMAT_CMD_VALID : FORMAT_CMD_INVALID, Output);
    UpdateVarFormatParameters(Record, Valid ? Format : FORMAT_NAME_DEFAULT, Output);
    FormatMode_SetBool(Side().ConfigInProgress, false, Output);
}

void CLASS_MONITORING_FORMAT_FRAMELOCK_MODE::SLOT_ConfigurationChangedRequest(CLASS_VARS *, QStringList const &,
                                                                              int Output, QVariant const &)
{
    // Refreshes the lists of all outputs although one changed, but applies only the changed one,
    // and only when its capability is not 0.
    UpdateInternalFormatListValidity();
    if (FormatMode_Get(Side().CmdMode, Output) == FORMAT_MODE_FRAMELOCK &&
        FormatMode_Get(Side().Capability, Output) != 0)
        ApplyFormat(Output);
}

void CLASS_MONITORING_FORMAT_FRAMELOCK_MODE::SLOT_CustomSlotValidityChangedRequest(CLASS_VARS *, QStringList const &,
                                                                                   int Slot, QVariant const &Value)
{
    // Read once and shared by the callback below, so every output is tested against the same rate.
    T_FORMAT_INTERNAL_RATE const Internal = FormatMode_InternalRate();
    FormatMode_CustomSlotChanged(
        Side(), FORMAT_MODE_FRAMELOCK, Slot, Value.toBool(), FRAMELOCK_MODE_LOCATION, [](int) { return true; },
        [&](int Output, int Format) {
            return IsFormatValid(Format, Internal.Name, Internal.Rate, Output,
                                 FormatMode_PlugType(Side(), Output, false));
        },
        [this](int Output) { ApplyFormat(Output); });
}

// Applies on the mode alone, without the capability test of SLOT_ConfigurationChangedRequest.
void CLASS_MONITORING_FORMAT_FRAMELOCK_MODE::SLOT_GroupSettingChanged(CLASS_VARS *, QStringList const &, int Output,
                                                                      QVariant const &)
{
    UpdateInternalFormatListValidity();
    if (FormatMode_Get(Side().CmdMode, Output) == FORMAT_MODE_FRAMELOCK)
        ApplyFormat(Output);
}

void CLASS_MONITORING_FORMAT_FRAMELOCK_MODE::UpdateFormat(int Output)
{
    // The master mode object gets the same update signal; testing the mode of the pending request
    // keeps the two from both applying it.
    if (FormatMode_TakePendingOfMode(Side(), Output, FORMAT_MODE_FRAMELOCK))
        ApplyFormat(Output);
}

void CLASS_MONITORING_FORMAT_FRAMELOCK_MODE::UpdateVarModeFormatParameters(int Output) const
{
    FormatMode_SetGeneration(Side(), Output, FORMAT_MODE_FRAMELOCK);
}
