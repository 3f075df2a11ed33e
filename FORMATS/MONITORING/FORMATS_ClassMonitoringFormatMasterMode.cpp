/*
 * Validates and applies a commanded pair of format name and rate name on the monitoring outputs.
 * The two lists depend on each other's pending choice: formats are judged at the pending rate,
 * rates for the pending format. The template base supplies the list loop and the command sequence
 * and calls back into this class, while the check and the publishing come from the monitoring
 * base.
 */
#include "FORMATS/MONITORING/FORMATS_ClassMonitoringFormatMasterMode.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "FORMATS/OUTPUT/FORMATS_FormatModeCommon.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"

#define MONITORING_MASTER_LOCATION TRACE_LOCATION("FORMATS/MONITORING/FORMATS_ClassMonitoringFormatMasterMode")

namespace
{
T_FORMAT_MODE_SIDE const &Side()
{
    return FormatMode_MonitoringSide();
}

// Stricter than the framelock lists, which leave out only grouped outputs: here a duplicated
// output gets empty lists too.
bool IsUsed(int Output)
{
    return FormatMode_Get(Side().Global, Output) == FORMAT_OUTPUT_USED;
}
} // namespace

CLASS_MONITORING_FORMAT_MASTER_MODE::CLASS_MONITORING_FORMAT_MASTER_MODE(QObject *Parent)
    : CLASS_FORMAT_MASTER_MODE(FormatMode_MonitoringSide(), Parent)
{
    typedef CLASS_MONITORING_FORMAT_MASTER_MODE M;
    // The connections cross over: a new pending format refreshes the rate list of its output, a
    // new pending rate refreshes the format lists.
    ConnectQueued<M>(xMONITORING_MASTER_FORMAT_Desc, &M::SLOT_UpdateMasterRateValidityRequest);
    ConnectQueued<M>(xMONITORING_MASTER_RATE_Desc, &M::SLOT_UpdateVirFormatValidityRequest);
    int const Outputs = Side().Index->GetNumberOfItems();
    // The signals report later changes only, so each output is brought up to date once here.
    for (int Output = 0; Output < Outputs; ++Output)
        FormatMode_RefreshMaster(*this, Side(), Output);
}

CLASS_MONITORING_FORMAT_MASTER_MODE::~CLASS_MONITORING_FORMAT_MASTER_MODE() = default;

void CLASS_MONITORING_FORMAT_MASTER_MODE::UpdateMasterFormatListValidity(int Output)
{
    int const PlugType = FormatMode_PlugType(Side(), Output, false);
    int const Rate = FormatMode_Get(Side().MasterRate, Output);
    // With a pending rate of 3, bit 7 holds the result of IsFormatValid(7, 3). An output not in
    // use gets all bits false without a single call.
    PublishMasterList(false, Output, IsUsed(Output),
                      [&](int Format) { return IsFormatValid(Format, Rate, Output, PlugType); });
}

void CLASS_MONITORING_FORMAT_MASTER_MODE::UpdateMasterRateListValidity(int Output)
{
    int const Format = FormatMode_Get(Side().MasterFormat, Output);
    int const PlugType = FormatMode_PlugType(Side(), Output, false);
    // The mirror of the format list: with format 7 pending, bit 3 is IsFormatValid(7, 3), so both
    // lists agree on the pending pair.
    PublishMasterList(true, Output, IsUsed(Output),
                      [&](int Rate) { return IsFormatValid(Format, Rate, Output, PlugType); });
}

bool CLASS_MONITORING_FORMAT_MASTER_MODE::IsFormatValid(int Format, int Rate, int Output, int PlugType) const
{
    T_FORMAT_SRC_TYPE Kind = FORMAT_SRC_NONE;
    _FORMAT_PARAMETERS const Record =
        FormatHlp_GetOutputFormatParameter(Format, Rate, FormatHlp_OutputPlugTypeUseCeaFormat(PlugType), &Kind, false);
    // An unresolved pair still yields a record, so the source must be tested as well as the check.
    // No frequency is compared, as the rate is chosen by name here and not measured.
    return Kind != FORMAT_SRC_NONE && CheckFormatValidity(Record, Output, PlugType) == FORMAT_CHECK_VALID;
}

void CLASS_MONITORING_FORMAT_MASTER_MODE::ApplyFormat(int Output)
{
    // A pair without a row still runs the record it resolved to when that passes the check.
    ApplyMasterCommand(Output, [&](_FORMAT_PARAMETERS const &Record, int PlugType) {
        // Runs after ApplyMasterCommand has marked the command invalid. A pair with a row has just
        // failed this same check and so gets the default format, at the default rate and not the
        // commanded one.
        return CheckFormatValidity(Record, Output, PlugType) == FORMAT_CHECK_VALID
                   ? Record
                   : FormatHlp_GetDefaultFormatParameters(FORMAT_RATE_DEFAULT, false);
    });
}

void CLASS_MONITORING_FORMAT_MASTER_MODE::SLOT_ConfigurationChangedRequest(CLASS_VARS *, QStringList const &,
                                                                           int Output, QVariant const &)
{
    UpdateMasterFormatListValidity(Output);
    UpdateMasterRateListValidity(Output);
    int const Capability = FormatMode_Get(Side().Capability, Output);
    // Both lists are refreshed at any capability, but the command is applied again only at 1 or 2;
    // at 0 the published format stays as it is.
    if (FormatMode_Get(Side().CmdMode, Output) == FORMAT_MODE_MASTER && (Capability == 1 || Capability == 2))
        ApplyFormat(Output);
}

void CLASS_MONITORING_FORMAT_MASTER_MODE::SLOT_CustomSlotValidityChangedRequest(CLASS_VARS *, QStringList const &,
                                                                                int Slot, QVariant const &Value)
{
    FormatMode_CustomSlotChanged(
        Side(), FORMAT_MODE_MASTER, Slot, Value.toBool(), MONITORING_MASTER_LOCATION, [](int) { return true; },
        [&](int Output, int Format) {
            // The slot's format is tested at rate name 0, not at the output's pending master rate.
            return IsFormatValid(Format, 0, Output, FormatMode_PlugType(Side(), Output, false));
        },
        [this](int Output) { ApplyFormat(Output); });
}
