/*
 * Computes how many processing units an output format needs, then forces the result to 0 for each
 * rule the format breaks. OutputFormatCapacity resolves the format from its enum values and hands
 * it to OutputFormatCapacityOf, which does the checks. The capacity is worked out on the format as
 * sent, which a DP box may alter, while the rate match and the plug rules look at the base format.
 * No state is kept between calls.
 */
#include "PRECONFIG_OutputFormatCapacity.h"

#include "FORMATS/FORMATS_HelperTables.h"

namespace
{
// ENUM_OUTPUT_PLUG_MODE
constexpr int PlugModeDpBox = 1;
// ENUM_OUTPUT_PLUG_TYPE
constexpr int PlugSdi = 2;
constexpr int PlugSfp = 3;
constexpr int PlugSdvoe = 5;
// COMMON rows "PROJECTOR 1200p" at 50, 59.94 and 60 Hz.
constexpr int ProjectorFirstRow = 106;
constexpr int ProjectorLastRow = 108;
constexpr int SdvoeMaxWidth = 4096;

bool IsProjector(_FORMAT_PARAMETERS const &Format)
{
    return Format.FORMAT_STANDARD == FORMAT_STANDARD_COMMON && Format.FORMAT_INDEX >= ProjectorFirstRow &&
           Format.FORMAT_INDEX <= ProjectorLastRow;
}

// The formats a DP box carries as a composite.
bool IsDpBoxBase(_FORMAT_PARAMETERS const &Format)
{
    for (FORMATS_DPBOX_SOURCE const &Source : FormatsDpboxSources)
        if (Format.FORMAT_STANDARD == Source.Standard && Format.FORMAT_INDEX == Source.Row)
            return true;
    return false;
}
}

int OutputFormatCapacityOf(_FORMAT_PARAMETERS const &Base, T_FORMAT_SRC_TYPE Source, int FieldRateName, int Group,
                           int PlugMode, int DpBoxMode, int PlugType, unsigned int FrameLockRate, bool StrictRate)
{
    // A DP box keeps this single-output layout; a group replaces both values below.
    int Count = 1;
    int Columns = 1;
    _FORMAT_PARAMETERS Work = Base;
    if (PlugMode == PlugModeDpBox)
    {
        Work = DpboxGetFormatParameters(Base, DpBoxMode);
    }
    else
    {
        int Rows = 1;
        FormatHlp_GetGroupOutputLayout(Group, Count, Columns, Rows);
    }

    int Result = 0;
    // A format without a source skips the calculation and stays at 0.
    if (Source != FORMAT_SRC_NONE)
    {
        _FORMAT_FIELDRATE const LockRate = FormatGetRoundedNormalizedRate(FrameLockRate);
        _FORMAT_FIELDRATE const OwnRate = Source == FORMAT_SRC_CUSTOM
                                              ? FormatGetRoundedNormalizedRate(Work.VERTICAL_FREQ)
                                              : FormatHlp_ConvertEnumFieldRateNameToFormatFieldrate(FieldRateName);
        // The frame lock is the reference only when its rounded rate compares greater than the
        // format's own; otherwise the format's exact frequency is used.
        int const RefRate = LockRate > OwnRate ? int(FrameLockRate) : int(Work.VERTICAL_FREQ);
        Result = FormatHlp_CalculateFormatCapacity(Work, RefRate, Count, Columns);
    }

    // The limits themselves are allowed: a pixel clock of exactly 600000000 passes.
    if (Work.PIXEL_CLK > PRECONFIG_MAX_PIXEL_CLOCK || Work.VERTICAL_FREQ > PRECONFIG_MAX_VERTICAL_FREQ)
        Result = 0;

    // Computer formats of the tables follow the frame lock by re-timing.
    if (StrictRate && FrameLockRate > 0 && (Source == FORMAT_SRC_CUSTOM || Base.FORMAT_TYPE != FORMAT_TYPE_COMPUTER))
    {
        // Signed 64-bit values let the gap go negative: 59995 against a lock of 60000 gives -5 and
        // passes, 59940 gives -60 and is refused.
        qint64 const Gap = qint64(Base.VERTICAL_FREQ) - qint64(FrameLockRate);
        if (Gap < -PRECONFIG_FRAMELOCK_TOLERANCE || Gap > PRECONFIG_FRAMELOCK_TOLERANCE)
            Result = 0;
    }

    if (PlugType == PlugSdi || PlugType == PlugSfp)
    {
        // SDI and SFP plugs take SMPTE formats plus the three projector rows, which the branch
        // below refuses on the other plug types.
        if (Base.FORMAT_STANDARD != FORMAT_STANDARD_SMPTE && !IsProjector(Base))
            Result = 0;
    }
    else if (IsProjector(Base) || (PlugType == PlugSdvoe && Base.H_ACTIVE_PIXEL_PER_LINE > SdvoeMaxWidth))
    {
        // On an SDVoE plug an active width of 4096 still passes and 4097 does not.
        Result = 0;
    }
    if (PlugMode == PlugModeDpBox && !IsDpBoxBase(Base))
        Result = 0;
    return Result;
}

int OutputFormatCapacity(int FormatName, int FieldRateName, int Group, int PlugMode, int DpBoxMode, int PlugType,
                         unsigned int FrameLockRate, bool StrictRate)
{
    // The lookup fills this in through the pointer; it must reach the check together with Base.
    T_FORMAT_SRC_TYPE Source = FORMAT_SRC_NONE;
    _FORMAT_PARAMETERS const Base = FormatHlp_GetOutputFormatParameter(
        FormatName, FieldRateName, FormatHlp_OutputPlugTypeUseCeaFormat(PlugType), &Source, false);
    return OutputFormatCapacityOf(Base, Source, FieldRateName, Group, PlugMode, DpBoxMode, PlugType, FrameLockRate,
                                  StrictRate);
}
