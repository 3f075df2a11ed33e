/*
 * Supplies the arithmetic that the format tables and timing calculations share: aspect ratios,
 * normalised rates, clocks, bandwidth checks and scaled integer products. The enumerations index
 * constant arrays here, so array order and enumeration order must change together. The functions
 * keep no state of their own and work on their arguments or on the record passed in.
 * FormatUtilsBuildTable turns generated rows into the records that the lookups hand out.
 */
#include "FORMAT_UTILS_Format.h"

#include "FORMAT_UTILS_TableRows.h"
#include "QT_TRACES/TRACES_Interface.h"

namespace
{
struct ASPECT_RATIO_ENTRY
{
    quint16 Numerator;
    quint16 Denominator;
    quint16 Value; // ratio x 1000, as stored (1334 and 2334, not 1333 and 2333)
};

// Indexed by _FORMAT_ASP_RATIO. The last entry stands for "none" and must stay last, because the
// searches stop before it and AspectEntry falls back to it.
ASPECT_RATIO_ENTRY const AspectRatios[] = {
    {5, 4, 1250},     {4, 3, 1334},  {16, 10, 1600}, {15, 9, 1667}, {16, 9, 1778},
    {256, 135, 1896}, {21, 9, 2334}, {64, 27, 2370}, {1, 1, 0},
};
constexpr int AspectRatioCount = int(sizeof(AspectRatios) / sizeof(AspectRatios[0]));

// Rates of _FORMAT_FIELDRATE 0 to 18, in mHz.
quint32 const FieldRates[] = {23976, 24000, 25000, 29970, 30000, 47952,  48000,  50000,  59940, 60000,
                              72000, 75000, 85000, 95900, 96000, 100000, 119880, 120000, 144000};
constexpr int FieldRateCount = int(sizeof(FieldRates) / sizeof(FieldRates[0]));

// Bandwidth limit of each _INTERFACE_TYPE, in bit/s.
quint64 const InterfaceLimits[] = {8160000000ULL,  14400000000ULL, 42600000000ULL, 17280000000ULL,
                                   25920000000ULL, 25920000000ULL, 77370000000ULL, 3960000000ULL};
constexpr int InterfaceCount = int(sizeof(InterfaceLimits) / sizeof(InterfaceLimits[0]));

ASPECT_RATIO_ENTRY const &AspectEntry(_FORMAT_ASP_RATIO Ratio)
{
    int const index = int(Ratio);
    return AspectRatios[(index >= 0 && index < AspectRatioCount) ? index : AspectRatioCount - 1];
}
} // namespace

quint16 FormatGetAspectRatioNumerator(_FORMAT_ASP_RATIO Ratio)
{
    return AspectEntry(Ratio).Numerator;
}

quint16 FormatGetAspectRatioDenominator(_FORMAT_ASP_RATIO Ratio)
{
    return AspectEntry(Ratio).Denominator;
}

quint16 FormatGetAspectRatioValue(_FORMAT_ASP_RATIO Ratio)
{
    return AspectEntry(Ratio).Value;
}

// The first match wins in both modes. Exact mode derives the height from the width, rounded down:
// 1366 x 9 / 16 = 768.375 gives 768, so 1366x768 counts as 16:9.
_FORMAT_ASP_RATIO FormatGetAspectRatio(quint16 Width, quint16 Height, bool Exact)
{
    if (Exact)
    {
        for (int v = 0; v < FORMAT_ASP_RATIO_NONE; ++v)
        {
            quint32 const h = quint32(Width) * AspectRatios[v].Denominator / AspectRatios[v].Numerator;
            if (h == Height)
                return _FORMAT_ASP_RATIO(v);
        }
        return FORMAT_ASP_RATIO_NONE;
    }
    // Rounded ratio x 1000, matched within 25 either way: 2560x1080 gives 2370, which is 64:27.
    // The bands of 21:9 and 64:27 overlap from 2345 to 2359, where 21:9 wins by coming first. A
    // height of 0 gives ratio 0, which lies in no band.
    quint32 const ratio = Height == 0 ? 0 : (quint32(Width) * 1000 + Height / 2) / Height;
    for (int v = 0; v < FORMAT_ASP_RATIO_NONE; ++v)
    {
        quint32 const value = AspectRatios[v].Value;
        if (value - 25 <= ratio && ratio <= value + 25)
            return _FORMAT_ASP_RATIO(v);
    }
    return FORMAT_ASP_RATIO_NONE;
}

bool FormatIsInterlaced(_FORMAT_SCAN_TYPE ScanType)
{
    return ScanType != FORMAT_SCAN_TYPE_PROGRESSIVE;
}

// Leaves totals, rates, vertical sync and polarities alone, since GTFSearchForFormat works from
// these measured values after the call.
void FormatSetComputedProgressive(_FORMAT_PARAMETERS &Format)
{
    Format.V_BACK_PORCH_EVEN = 0;
    Format.V_ACTIVE_LINES_EVEN = 0;
    Format.V_FRONT_PORCH_EVEN = 0;
    Format.BROAD_PULSE_START = 0;
    Format.BROAD_PULSE_SIZE = 0;
    Format.FIELD_ODD_START = 0;
    Format.FIELD_EVEN_START = 0;
    Format.FORMAT_TYPE = FORMAT_TYPE_COMPUTER;
    Format.SCAN_TYPE = FORMAT_SCAN_TYPE_PROGRESSIVE;
    Format.SYNC_TRI_LEVEL = 0;
    Format.RESERVED = 0;
    Format.PIXEL_REPEAT_COEFF = 1;
    Format.VIC = 0;
}

// Total lines are those of the frame while the rate is that of the field, hence the halving: 2200
// x 1125 at 60000 mHz is 148,500,000 Hz progressive and 74,250,000 Hz interlaced.
quint64 FormatComputeFreqPixel(quint32 VerticalFreq, quint16 TotalLines, quint16 TotalPixelsPerLine,
                               _FORMAT_SCAN_TYPE ScanType)
{
    quint64 const clock = quint64(TotalPixelsPerLine) * TotalLines * VerticalFreq / 1000;
    return FormatIsInterlaced(ScanType) ? clock / 2 : clock;
}

quint32 FormatComputeFreqLine(quint32 VerticalFreq, quint16 TotalLines, _FORMAT_SCAN_TYPE ScanType)
{
    quint32 const line = quint32(TotalLines) * VerticalFreq / 1000;
    return FormatIsInterlaced(ScanType) ? line / 2 : line;
}

// Neighbouring rates are split at their midpoint, which itself goes to the upper one: 59969 gives
// 59.94 and 59970 gives 60. Anything below the first rate gives 23.976, and from 132000 up the
// result is 144.
_FORMAT_FIELDRATE FormatGetClosestNormalizeRate(quint32 Rate)
{
    for (int i = 0; i < FieldRateCount - 1; ++i)
    {
        if (FieldRates[i] > Rate)
            return _FORMAT_FIELDRATE(i);
        if (Rate < (FieldRates[i] + FieldRates[i + 1]) / 2)
            return _FORMAT_FIELDRATE(i);
    }
    return FORMAT_FIELDRATE_144;
}

// Unlike the closest-rate search, this one can answer "none". A rate is taken up to 10 % above
// nominal, provided it is also below 97 % of the next rate or below the midpoint between the two.
// 70000 is over 66000, the limit of 60 Hz, but under 72750, so it becomes 72. The midpoint matters
// for close pairs: 73000 is above 72750 yet below 73500, and stays 72.
_FORMAT_FIELDRATE FormatGetRoundedNormalizedRate(quint32 Rate)
{
    double const x = Rate;
    for (int i = 0; i < FieldRateCount - 1; ++i)
    {
        if (x < FieldRates[i] * 1.1 && (x < FieldRates[i + 1] * 0.97 || Rate < (FieldRates[i] + FieldRates[i + 1]) / 2))
            return _FORMAT_FIELDRATE(i);
    }
    return Rate < 158400 ? FORMAT_FIELDRATE_144 : FORMAT_FIELDRATE_NONE;
}

quint32 FormatFieldRateName2Value(_FORMAT_FIELDRATE FieldRate)
{
    int const index = int(FieldRate);
    return (index >= 0 && index < FieldRateCount) ? FieldRates[index] : 0;
}

// The clock is built from the line frequency after rounding down, so it is a whole multiple of the
// line length. 2200 x 1125 at 59940 mHz gives 67432 Hz and 148,350,400 Hz, where
// FormatComputeFreqPixel gives 148,351,500.
void FormatAdaptParamsToRealFreqV(_FORMAT_PARAMETERS &Format, quint32 VerticalFreq)
{
    Format.VERTICAL_FREQ = VerticalFreq;
    quint32 line = quint32(Format.TOTAL_LINES) * VerticalFreq / 1000;
    if (Format.SCAN_TYPE != FORMAT_SCAN_TYPE_PROGRESSIVE)
        line /= 2;
    Format.HORIZONTAL_FREQ = line;
    Format.PIXEL_CLK = quint32(Format.TOTAL_PIXELS_PER_LINE) * line;
}

// Both rates are stored as given without being checked against each other; the clock follows the
// line frequency alone.
void FormatAdaptParamsToRealFreqHV(_FORMAT_PARAMETERS &Format, quint32 HorizontalFreq, quint32 VerticalFreq)
{
    Format.VERTICAL_FREQ = VerticalFreq;
    Format.HORIZONTAL_FREQ = HorizontalFreq;
    Format.PIXEL_CLK = quint32(Format.TOTAL_PIXELS_PER_LINE) * HorizontalFreq;
}

bool FormatPassInInterface(_FORMAT_PARAMETERS const &Format, _INTERFACE_TYPE Interface, quint32 ColorDepth,
                           _COLORFORMAT_TYPE ColorFormat)
{
    quint64 bandwidth = 0;
    switch (ColorFormat)
    {
    case COLORFORMAT_TYPE_0:
    case COLORFORMAT_TYPE_1:
        // Three samples of 8 bits at 148,500,000 Hz need 3,564,000,000 bit/s, which fits
        // INTERFACE_TYPE_7; at 10 bits the need is 4,455,000,000 and it does not.
        bandwidth = quint64(quint32(3 * ColorDepth)) * Format.PIXEL_CLK;
        break;
    case COLORFORMAT_TYPE_2:
        bandwidth = quint64(quint32(2 * ColorDepth)) * Format.PIXEL_CLK;
        break;
    case COLORFORMAT_TYPE_3:
        bandwidth = quint64(double(ColorDepth) * 1.5 * double(Format.PIXEL_CLK));
        break;
    default:
        QvTracesLevelError(TRACE_LOCATION("MODULES/QT_FORMAT_UTILS/FORMAT_UTILS_Format") + "Unknown Color Format",
                           TRACES_MESSAGE_TYPE_MESSAGE);
        break;
    }
    int const index = int(Interface);
    if (index < 0 || index >= InterfaceCount)
        return false;
    // This pair is refused whatever the bandwidth.
    if (Interface == INTERFACE_TYPE_3 && ColorFormat == COLORFORMAT_TYPE_3)
        return false;
    return bandwidth <= InterfaceLimits[index];
}

bool UtilsInRangeU(quint32 Value, quint32 Minimum, quint32 Maximum)
{
    return Minimum <= Value && Value <= Maximum;
}

bool UtilsInRangeS(qint32 Value, qint32 Minimum, qint32 Maximum)
{
    return Minimum <= Value && Value <= Maximum;
}

quint64 UtilsQWordCrossProduct(quint32 A, quint32 B, quint32 D)
{
    return D == 0 ? 0 : quint64(A) * B / D;
}

// Adding half the divisor rounds to nearest; a divisor of 0 gives 0.
quint64 UtilsQWordCrossProductRounded(quint32 A, quint32 B, quint32 D)
{
    return D == 0 ? 0 : (quint64(A) * B + D / 2) / D;
}

// Dividing first keeps the steps in 32 bits where A x B would not fit: 2,475,000 x 60000 / 1000
// becomes 2475 x 60000 = 148,500,000. The second term restores what the remainder of A
// contributes.
quint32 UtilsAccurateCrossProduct(quint32 A, quint32 B, quint32 D)
{
    if (D == 0)
        return 0;
    return (A / D) * B + ((A % D) * B) / D;
}

// Wraps modulo 256: 3 - 5 gives 254.
quint8 UtilSubstractByteModulo(quint8 A, quint8 B)
{
    return quint8(A - B);
}

// Copies field by field, so a field added to both structures must be added here too or it keeps
// its default. Row bytes are cast straight to the enumerations and must hold their numeric values.
std::vector<_FORMAT_PARAMETERS> FormatUtilsBuildTable(FORMAT_UTILS_ROW const *Rows, int Count, char const *Names)
{
    std::vector<_FORMAT_PARAMETERS> table(static_cast<size_t>(Count));
    for (int i = 0; i < Count; ++i)
    {
        FORMAT_UTILS_ROW const &r = Rows[i];
        _FORMAT_PARAMETERS &f = table[size_t(i)];
        f.PIXEL_CLK = r.PIXEL_CLK;
        f.VERTICAL_FREQ = r.VERTICAL_FREQ;
        f.HORIZONTAL_FREQ = r.HORIZONTAL_FREQ;
        f.TOTAL_PIXELS_PER_LINE = r.TOTAL_PIXELS_PER_LINE;
        f.TOTAL_LINES = r.TOTAL_LINES;
        f.NAME = QString::fromLatin1(Names + r.NAME);
        f.V_SYNC = r.V_SYNC;
        f.V_BACK_PORCH_ODD = r.V_BACK_PORCH_ODD;
        f.V_ACTIVE_LINES_ODD = r.V_ACTIVE_LINES_ODD;
        f.V_FRONT_PORCH_ODD = r.V_FRONT_PORCH_ODD;
        f.V_BACK_PORCH_EVEN = r.V_BACK_PORCH_EVEN;
        f.V_ACTIVE_LINES_EVEN = r.V_ACTIVE_LINES_EVEN;
        f.V_FRONT_PORCH_EVEN = r.V_FRONT_PORCH_EVEN;
        f.H_SYNC = r.H_SYNC;
        f.H_BACK_PORCH = r.H_BACK_PORCH;
        f.H_ACTIVE_PIXEL_PER_LINE = r.H_ACTIVE_PIXEL_PER_LINE;
        f.H_FRONT_PORCH = r.H_FRONT_PORCH;
        f.BROAD_PULSE_START = r.BROAD_PULSE_START;
        f.BROAD_PULSE_SIZE = r.BROAD_PULSE_SIZE;
        f.FIELD_ODD_START = r.FIELD_ODD_START;
        f.FIELD_EVEN_START = r.FIELD_EVEN_START;
        f.FORMAT_INDEX = r.FORMAT_INDEX;
        f.FORMAT_STANDARD = _FORMAT_STANDARD(r.FORMAT_STANDARD);
        f.FORMAT_TYPE = _FORMAT_TYPE(r.FORMAT_TYPE);
        f.ASPECT_RATIO = _FORMAT_ASP_RATIO(r.ASPECT_RATIO);
        f.SCAN_TYPE = _FORMAT_SCAN_TYPE(r.SCAN_TYPE);
        f.SYNC_TRI_LEVEL = r.SYNC_TRI_LEVEL;
        f.V_SYNC_POL = r.V_SYNC_POL;
        f.H_SYNC_POL = r.H_SYNC_POL;
        f.RESERVED = r.RESERVED;
        f.PIXEL_REPEAT_COEFF = r.PIXEL_REPEAT_COEFF;
        f.VIC = r.VIC;
    }
    return table;
}
