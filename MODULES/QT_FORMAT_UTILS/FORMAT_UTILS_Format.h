#ifndef FORMAT_UTILS_FORMAT_H
#define FORMAT_UTILS_FORMAT_H

// The video format record, its enumerations, the normalised frame rates and
// the rate, aspect-ratio, clock, bandwidth and integer helpers.
//
// Units: pixel clocks in Hz, vertical frequencies in mHz (the field rate of an
// interlaced or segmented-frame timing), line frequencies in Hz, aspect ratios
// as ratio x 1000.

#include <QString>
#include <QtGlobal>

// Where a timing comes from (values of ENUM_FORMAT_STD).
enum _FORMAT_STANDARD : int
{
    FORMAT_STANDARD_SMPTE = 0,
    FORMAT_STANDARD_DMT = 1,
    FORMAT_STANDARD_CEA861 = 2,
    FORMAT_STANDARD_CVT = 3,
    FORMAT_STANDARD_GTF = 4,
    FORMAT_STANDARD_COMMON = 5,
    FORMAT_STANDARD_UNKNOWN = 6, // DisplayPort-box composite formats, DisplayID timings
};

// Kind of format (values of ENUM_FORMAT_KIND).
enum _FORMAT_TYPE : int
{
    FORMAT_TYPE_SDTV = 0,
    FORMAT_TYPE_EDTV = 1,
    FORMAT_TYPE_HDTV = 2,
    FORMAT_TYPE_UHDTV = 3,
    FORMAT_TYPE_COMPUTER = 4,
};

// Picture aspect ratio. 8 is "none of these" (ratio value 0).
enum _FORMAT_ASP_RATIO : int
{
    FORMAT_ASP_RATIO_5_4 = 0,
    FORMAT_ASP_RATIO_4_3 = 1,
    FORMAT_ASP_RATIO_16_10 = 2,
    FORMAT_ASP_RATIO_15_9 = 3,
    FORMAT_ASP_RATIO_16_9 = 4,
    FORMAT_ASP_RATIO_256_135 = 5,
    FORMAT_ASP_RATIO_21_9 = 6,
    FORMAT_ASP_RATIO_64_27 = 7,
    FORMAT_ASP_RATIO_NONE = 8,
};

// Scan type (values of ENUM_FORMAT_SCAN_TYPE); every value but 0 is interlaced.
enum _FORMAT_SCAN_TYPE : int
{
    FORMAT_SCAN_TYPE_PROGRESSIVE = 0,
    FORMAT_SCAN_TYPE_INTERLACED_TOP_FIRST = 1,
    FORMAT_SCAN_TYPE_INTERLACED_BOTTOM_FIRST = 2,
    FORMAT_SCAN_TYPE_SEGMENTED_FRAME = 3,
};

// Normalised frame rates, in increasing order; 19 is "none".
enum _FORMAT_FIELDRATE : int
{
    FORMAT_FIELDRATE_23_976 = 0,
    FORMAT_FIELDRATE_24 = 1,
    FORMAT_FIELDRATE_25 = 2,
    FORMAT_FIELDRATE_29_97 = 3,
    FORMAT_FIELDRATE_30 = 4,
    FORMAT_FIELDRATE_47_952 = 5,
    FORMAT_FIELDRATE_48 = 6,
    FORMAT_FIELDRATE_50 = 7,
    FORMAT_FIELDRATE_59_94 = 8,
    FORMAT_FIELDRATE_60 = 9,
    FORMAT_FIELDRATE_72 = 10,
    FORMAT_FIELDRATE_75 = 11,
    FORMAT_FIELDRATE_85 = 12,
    FORMAT_FIELDRATE_95_9 = 13,
    FORMAT_FIELDRATE_96 = 14,
    FORMAT_FIELDRATE_100 = 15,
    FORMAT_FIELDRATE_119_88 = 16,
    FORMAT_FIELDRATE_120 = 17,
    FORMAT_FIELDRATE_144 = 18,
    FORMAT_FIELDRATE_NONE = 19,
};

// Video interfaces, each known by its bandwidth limit (bit/s).
enum _INTERFACE_TYPE : int
{
    INTERFACE_TYPE_0 = 0, //  8,160,000,000
    INTERFACE_TYPE_1 = 1, // 14,400,000,000
    INTERFACE_TYPE_2 = 2, // 42,600,000,000
    INTERFACE_TYPE_3 = 3, // 17,280,000,000, colour format 3 refused
    INTERFACE_TYPE_4 = 4, // 25,920,000,000
    INTERFACE_TYPE_5 = 5, // 25,920,000,000
    INTERFACE_TYPE_6 = 6, // 77,370,000,000
    INTERFACE_TYPE_7 = 7, //  3,960,000,000
};

// Colour formats, known by the samples they carry per pixel.
enum _COLORFORMAT_TYPE : int
{
    COLORFORMAT_TYPE_0 = 0, // 3 samples per pixel
    COLORFORMAT_TYPE_1 = 1, // 3 samples per pixel
    COLORFORMAT_TYPE_2 = 2, // 2 samples per pixel
    COLORFORMAT_TYPE_3 = 3, // 1.5 samples per pixel
};

// One video timing. A value-initialised record (_FORMAT_PARAMETERS{}) has every
// numeric field 0 and an empty name: the "not found" record of the lookups.
struct _FORMAT_PARAMETERS
{
    quint64 PIXEL_CLK = 0; // Hz
    quint32 VERTICAL_FREQ = 0; // mHz; field (segment) rate when interlaced
    quint32 HORIZONTAL_FREQ = 0; // Hz
    quint16 TOTAL_PIXELS_PER_LINE = 0;
    quint16 TOTAL_LINES = 0; // whole frame
    QString NAME;
    quint8 V_SYNC = 0;
    quint16 V_BACK_PORCH_ODD = 0;
    quint16 V_ACTIVE_LINES_ODD = 0;
    quint16 V_FRONT_PORCH_ODD = 0;
    quint16 V_BACK_PORCH_EVEN = 0; // 0 when progressive
    quint16 V_ACTIVE_LINES_EVEN = 0; // 0 when progressive
    quint16 V_FRONT_PORCH_EVEN = 0; // 0 when progressive
    quint16 H_SYNC = 0;
    quint16 H_BACK_PORCH = 0;
    quint16 H_ACTIVE_PIXEL_PER_LINE = 0;
    quint16 H_FRONT_PORCH = 0;
    quint16 BROAD_PULSE_START = 0; // pixels; 0 when none
    quint16 BROAD_PULSE_SIZE = 0; // pixels; 0 when none
    quint16 FIELD_ODD_START = 0; // line counted from 1; 0 when progressive
    quint16 FIELD_EVEN_START = 0; // line counted from 1; 0 when progressive
    quint8 FORMAT_INDEX = 0; // row in its own table; 255 for computed timings
    _FORMAT_STANDARD FORMAT_STANDARD = FORMAT_STANDARD_SMPTE;
    _FORMAT_TYPE FORMAT_TYPE = FORMAT_TYPE_SDTV;
    _FORMAT_ASP_RATIO ASPECT_RATIO = FORMAT_ASP_RATIO_5_4;
    _FORMAT_SCAN_TYPE SCAN_TYPE = FORMAT_SCAN_TYPE_PROGRESSIVE;
    quint8 SYNC_TRI_LEVEL = 0; // 0 or 1
    quint8 V_SYNC_POL = 0; // 1 positive
    quint8 H_SYNC_POL = 0; // 1 positive
    quint8 RESERVED = 0; // carried, never read
    quint8 PIXEL_REPEAT_COEFF = 0; // 1 = every pixel sent once
    quint16 VIC = 0; // CEA-861 video identification code; 0 for none
};

// Format index of a record that no table holds.
constexpr quint8 FORMAT_INDEX_COMPUTED = 255;

// Aspect ratios.
quint16 FormatGetAspectRatioNumerator(_FORMAT_ASP_RATIO Ratio);
quint16 FormatGetAspectRatioDenominator(_FORMAT_ASP_RATIO Ratio);
quint16 FormatGetAspectRatioValue(_FORMAT_ASP_RATIO Ratio);
_FORMAT_ASP_RATIO FormatGetAspectRatio(quint16 Width, quint16 Height, bool Exact);

// Scan and clocks.
bool FormatIsInterlaced(_FORMAT_SCAN_TYPE ScanType);
quint64 FormatComputeFreqPixel(quint32 VerticalFreq, quint16 TotalLines, quint16 TotalPixelsPerLine,
                               _FORMAT_SCAN_TYPE ScanType);
quint32 FormatComputeFreqLine(quint32 VerticalFreq, quint16 TotalLines, _FORMAT_SCAN_TYPE ScanType);
// What the searches of a CVT or GTF timing in a measured record take for
// granted: a progressive computer format without an even field, broad pulse,
// field starts, tri-level sync, pixel repetition or video code.
void FormatSetComputedProgressive(_FORMAT_PARAMETERS &Format);

// Normalised rates.
_FORMAT_FIELDRATE FormatGetClosestNormalizeRate(quint32 Rate);
_FORMAT_FIELDRATE FormatGetRoundedNormalizedRate(quint32 Rate);
quint32 FormatFieldRateName2Value(_FORMAT_FIELDRATE FieldRate);

// Re-timing of a record to real rates; totals, syncs and porches stay.
void FormatAdaptParamsToRealFreqV(_FORMAT_PARAMETERS &Format, quint32 VerticalFreq);
void FormatAdaptParamsToRealFreqHV(_FORMAT_PARAMETERS &Format, quint32 HorizontalFreq, quint32 VerticalFreq);

// Whether a format fits the bandwidth of an interface at a colour depth (bits per sample).
bool FormatPassInInterface(_FORMAT_PARAMETERS const &Format, _INTERFACE_TYPE Interface, quint32 ColorDepth,
                           _COLORFORMAT_TYPE ColorFormat);

// Integer helpers.
bool UtilsInRangeU(quint32 Value, quint32 Minimum, quint32 Maximum);
bool UtilsInRangeS(qint32 Value, qint32 Minimum, qint32 Maximum);
quint64 UtilsQWordCrossProduct(quint32 A, quint32 B, quint32 D);
quint64 UtilsQWordCrossProductRounded(quint32 A, quint32 B, quint32 D);
quint32 UtilsAccurateCrossProduct(quint32 A, quint32 B, quint32 D);
quint8 UtilSubstractByteModulo(quint8 A, quint8 B);

#endif
