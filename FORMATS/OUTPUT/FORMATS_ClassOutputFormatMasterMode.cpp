/*
 * Decides which format name and field rate pairs an output can generate by itself, and supplies
 * the output-specific parts of the master mode template. The list methods read an output's
 * settings once and pass a test to PublishMasterList, which needs a verdict per entry. Each
 * verdict comes from IsFormatValid, which looks the record up, tests the capacity and then runs
 * the base class check. Values live in the variables of the output side, not in the object.
 */
#include "FORMATS/OUTPUT/FORMATS_ClassOutputFormatMasterMode.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "FORMATS/OUTPUT/FORMATS_FormatModeCommon.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"

#define MASTER_MODE_LOCATION TRACE_LOCATION("FORMATS/OUTPUT/FORMATS_ClassOutputFormatMasterMode")

namespace
{
// The rate-list floor that lies beyond the normalised rates: no floor.
constexpr _FORMAT_FIELDRATE NoFloor = _FORMAT_FIELDRATE(20);

// Short name for the output side, whose table is shared with the other output modes.
T_FORMAT_MODE_SIDE const &Side()
{
    return FormatMode_OutputSide();
}

// A grouped or duplicated output is left out of this mode: ApplyFormat returns at once for it, and
// custom slot changes skip it.
bool IsHandled(int Output)
{
    int const Global = FormatMode_Get(Side().Global, Output);
    return Global != FORMAT_OUTPUT_GROUPED && Global != FORMAT_OUTPUT_DUPLICATED;
}
} // namespace

CLASS_OUTPUT_FORMAT_MASTER_MODE::CLASS_OUTPUT_FORMAT_MASTER_MODE(QObject *Parent)
    : CLASS_FORMAT_MASTER_MODE(FormatMode_OutputSide(), Parent)
{
    typedef CLASS_OUTPUT_FORMAT_MASTER_MODE M;
    // The pairing is crossed: valid rates depend on the pending format name and valid names on the
    // pending rate, so a change of one calls for the list of the other.
    ConnectQueued<M>(xOUT_MASTER_FORMAT_Desc, &M::SLOT_UpdateMasterRateValidityRequest);
    ConnectQueued<M>(xOUT_MASTER_RATE_Desc, &M::SLOT_UpdateVirFormatValidityRequest);
    ConnectQueued<M>(xINT_FRM_RATE_STATUS_RATE_Desc, &M::SLOT_UpdateVirFormatValidityRequest);
    // The command variables were recalled from the memory bank: apply them.
    int const Outputs = Side().Index->GetNumberOfItems();
    // Runs after the connections, so a change made from here on is notified too.
    for (int Output = 0; Output < Outputs; ++Output)
        FormatMode_RefreshMaster(*this, Side(), Output);
}

CLASS_OUTPUT_FORMAT_MASTER_MODE::~CLASS_OUTPUT_FORMAT_MASTER_MODE() = default;

void CLASS_OUTPUT_FORMAT_MASTER_MODE::UpdateMasterFormatListValidity(int Output)
{
    int const PlugType = FormatMode_PlugType(Side(), Output, false);
    int const Rate = FormatMode_Get(Side().MasterRate, Output);
    int const Group = FormatMode_Get(Side().Group, Output);
    int const PlugMode = FormatMode_Get(Side().PlugMode, Output);
    int const Capability = FormatMode_Get(Side().Capability, Output);
    // The internal rate serves as floor, so a slower format must still fit the capacity at the
    // internal rate.
    _FORMAT_FIELDRATE const Floor = FormatMode_InternalRate().Normalized;
    PublishMasterList(false, Output, IsHandled(Output), [&](int Format) {
        return IsFormatValid(Format, Rate, Output, PlugType, Floor, Group, PlugMode, Capability);
    });
}

void CLASS_OUTPUT_FORMAT_MASTER_MODE::UpdateMasterRateListValidity(int Output)
{
    int const Format = FormatMode_Get(Side().MasterFormat, Output);
    int const PlugType = FormatMode_PlugType(Side(), Output, false);
    int const Capability = FormatMode_Get(Side().Capability, Output);
    // The capacity test gets no floor and group 0, whatever the output's real group is;
    // CheckFormatValidity still reads the real layout from the variables.
    PublishMasterList(true, Output, IsHandled(Output), [&](int Rate) {
        return IsFormatValid(Format, Rate, Output, PlugType, NoFloor, 0, FORMAT_PLUG_MODE_GROUP, Capability);
    });
}

bool CLASS_OUTPUT_FORMAT_MASTER_MODE::IsFormatValid(int Format, int Rate, int Output, int PlugType,
                                                    _FORMAT_FIELDRATE Floor, int Group, int PlugMode,
                                                    int Capability) const
{
    T_FORMAT_SRC_TYPE Kind = FORMAT_SRC_NONE;
    _FORMAT_PARAMETERS const Record =
        FormatHlp_GetOutputFormatParameter(Format, Rate, FormatHlp_OutputPlugTypeUseCeaFormat(PlugType), &Kind, false);
    if (Kind == FORMAT_SRC_NONE)
        return false;
    // A custom record brings its own rate in its vertical frequency, so Rate served only to look
    // it up; for other sources the rate name decides.
    _FORMAT_FIELDRATE const Own = Kind == FORMAT_SRC_CUSTOM ? FormatGetRoundedNormalizedRate(Record.VERTICAL_FREQ)
                                                            : FormatHlp_ConvertEnumFieldRateNameToFormatFieldrate(Rate);
    // The comparison is between enumerators, not frequencies. With NoFloor, an own rate whose
    // enumerator is below 20 gives way to it, and the rate tested is what the conversion returns
    // for 20.
    quint32 const CheckRate = FormatFieldRateName2Value(int(Own) >= int(Floor) ? Own : Floor);
    if (!FormatMode_CapacityPasses(Record, Capability, Group, PlugMode, int(CheckRate)))
        return false;
    // Comes last because it reads several variables again, while the tests above work on values
    // the caller passed in.
    return CheckFormatValidity(Record, Output, PlugType) == FORMAT_CHECK_VALID;
}

void CLASS_OUTPUT_FORMAT_MASTER_MODE::ApplyFormat(int Output)
{
    if (!IsHandled(Output))
        return;
    // The lambda supplies the fallback record and ignores the arguments it gets: the default
    // format at the default rate, with the 720p preference set when the output's group is not 0.
    ApplyMasterCommand(Output, [&](_FORMAT_PARAMETERS const &, int) {
        return FormatHlp_GetDefaultFormatParameters(FORMAT_RATE_DEFAULT, FormatMode_Get(Side().Group, Output) != 0);
    });
}

void CLASS_OUTPUT_FORMAT_MASTER_MODE::SLOT_CapabilityChangedRequest(CLASS_VARS *, QStringList const &, int Output,
                                                                    QVariant const &Value)
{
    FormatMode_RefreshMaster(*this, Side(), Output, Value.toInt() != 0);
}

void CLASS_OUTPUT_FORMAT_MASTER_MODE::SLOT_CustomSlotValidityChangedRequest(CLASS_VARS *, QStringList const &, int Slot,
                                                                            QVariant const &Value)
{
    // Read once, so every output is judged against the same internal rate during the loop.
    T_FORMAT_INTERNAL_RATE const Internal = FormatMode_InternalRate();
    FormatMode_CustomSlotChanged(
        Side(), FORMAT_MODE_MASTER, Slot, Value.toBool(), MASTER_MODE_LOCATION, IsHandled,
        [&](int Output, int Format) {
            // For a custom record IsFormatValid takes the rate from the record, so the internal
            // rate name only serves the lookup.
            return IsFormatValid(Format, Internal.Name, Output, FormatMode_PlugType(Side(), Output, false),
                                 Internal.Normalized, FormatMode_Get(Side().Group, Output),
                                 FormatMode_Get(Side().PlugMode, Output), FormatMode_Get(Side().Capability, Output));
        },
        [this](int Output) { ApplyFormat(Output); });
}
