#ifndef FORMATS_HELPERS_H
#define FORMATS_HELPERS_H

// Format helpers: output format names and field-rate names resolved into
// timing records (table rows, CVT on a row's active size, custom slots,
// templates, EDID bank slots, DP-box composites), display names, field-rate
// conversions, record-field conversions, CEA-861 plug types, group, DP-box,
// input and auxiliary layouts, and processing capacity. Free functions over
// constant tables; records are returned by value.

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"

#include <QPair>
#include <QString>

// Where a resolved output format comes from.
enum T_FORMAT_SRC_TYPE : int
{
    FORMAT_SRC_SMPTE = 0,
    FORMAT_SRC_DMT = 1,
    FORMAT_SRC_DMT_CVT = 2,
    FORMAT_SRC_DMT_CVT_RB = 3,
    FORMAT_SRC_COMMON = 4,
    FORMAT_SRC_COMMON_CVT = 5,
    FORMAT_SRC_COMMON_CVT_RB = 6,
    FORMAT_SRC_CEA861 = 7,
    FORMAT_SRC_CEA861_CVT = 8,
    FORMAT_SRC_CEA861_CVT_RB = 9,
    FORMAT_SRC_CUSTOM = 10,
    FORMAT_SRC_NONE = 11, // the default format of the rate is used
};

// Result of a format check against the frame lock; 5 to 8 are further
// frame-rate failures (5 and 7 too low, 6 and 8 too high).
enum T_FORMAT_VALIDITY_STATUS : int
{
    FORMAT_VALIDITY_OK = 0,
    FORMAT_VALIDITY_FREQ_PIXEL_TOO_LOW = 1,
    FORMAT_VALIDITY_FREQ_PIXEL_TOO_HIGH = 2,
    FORMAT_VALIDITY_FREQ_FRAME_TOO_LOW = 3,
    FORMAT_VALIDITY_FREQ_FRAME_TOO_HIGH = 4,
};

// Format info: the source kind (T_FORMAT_SRC_TYPE) first, then the table row
// (kinds 0 to 9), the custom slot (kind 10, and kind 11 of a custom name; -1
// out of range) or 0.
typedef QPair<int, int> T_FORMAT_INFO;

// Capacity constants.
constexpr double FORMATS_PROCESSING_CLOCK = 312500000.0; // Hz
constexpr int FORMATS_PROCESSING_LINE_COST = 108; // pixels per line
constexpr int FORMATS_UNIT_MAX_WIDTH = 4096; // pixels per processing unit
constexpr quint64 FORMATS_UNIT_MAX_PIXEL_CLOCK = 300000000; // Hz per output unit

// Resolution of output formats (ENUM_OFORMAT_NAME) at field-rate names (ENUM_OFIELDRATE_NAME).
T_FORMAT_INFO FormatHlp_GetFormatInfo(int FormatName, int FieldRateName, bool UseCea);
_FORMAT_PARAMETERS FormatHlp_GetOutputFormatParameter(int FormatName, int FieldRateName, bool UseCea,
                                                      T_FORMAT_SRC_TYPE *Source, bool Prefer720p);
_FORMAT_PARAMETERS FormatHlp_GetDefaultFormatParameters(int FieldRateName, bool Prefer720p);
// Custom output format slot 0 to 15; *Valid false (and SMPTE 1080p 60 Hz) when it holds no format.
_FORMAT_PARAMETERS FormatHlp_GetCustomFormatParameters(int Slot, bool *Valid);
// Custom-format template (ENUM_TEMPLATE_FORMAT); *Valid false (and SMPTE 1080p 60 Hz) when unknown.
_FORMAT_PARAMETERS FormatHlp_GetTemplateFormatParameters(int Template, bool *Valid);
// Preferred format of the EDID in a bank slot (ENUM_EDID_BANK_SLOT); *Valid
// false (and SMPTE 1080p 60 Hz) when the slot holds no usable one.
_FORMAT_PARAMETERS FormatHlp_GetEdidFormatParameters(int Slot, bool *Valid);
// The timing an output sends to a DP box (ENUM_DP_BOX_MODE) in place of Format:
// a composite, a SMPTE or COMMON row, or Format itself.
_FORMAT_PARAMETERS DpboxGetFormatParameters(_FORMAT_PARAMETERS const &Format, int DpBoxMode);
// "<name or WxH> <Hz>[.<hundredths>]Hz".
QString FormatHlp_CreateBasename(_FORMAT_PARAMETERS const &Format, bool BySize);

// Field-rate names, normalised rates and custom slots.
_FORMAT_FIELDRATE FormatHlp_ConvertEnumFieldRateNameToFormatFieldrate(int FieldRateName);
int FormatHlp_ConvertFormatFieldrateToEnumFieldRateName(_FORMAT_FIELDRATE FieldRate);
int FormatHlp_ConvertEnumOFormatNameToEnumOutputCustomFormatSlot(int FormatName);

// Record fields into catalogue enumerations.
int FormatHlp_ConvertQtFormatUtilFormatTypeToEnumFormatKind(_FORMAT_TYPE Type);
int FormatHlp_ConvertQtFormatUtilFormatStandardToEnumFormatStd(_FORMAT_STANDARD Standard);
int FormatHlp_ConvertQtFormatUtilScanTypeToEnumScanType(_FORMAT_SCAN_TYPE ScanType);
int FormatHlp_ConvertQtFormatUtilAspRatioToEnumAspectRatio(_FORMAT_ASP_RATIO Ratio);
int FormatHlp_ConvertFormatValidityStatusToEnumOutputFormatFramelockStatus(T_FORMAT_VALIDITY_STATUS Status);

// Whether a plug type (ENUM_OUTPUT_PLUG_TYPE, ENUM_IN_PLUG_TYPE) uses CEA-861 formats.
bool FormatHlp_OutputPlugTypeUseCeaFormat(int PlugType);
bool FormatHlp_InputPlugTypeUseCeaFormat(int PlugType);

// Layouts: count, columns and rows (1, 1, 1 and an error trace for an unknown mode).
void FormatHlp_GetGroupOutputLayout(int GroupMode, int &Count, int &Columns, int &Rows);
void FormatHlp_GetGroupInputLayout(int GroupMode, int &Count, int &Columns, int &Rows);
void FormatHlp_GetDPBoxOutputLayout(int DpBoxMode, int &Count, int &Columns, int &Rows);
// Auxiliary outputs of an auxiliary capability 1 to 8 (0 and an error trace otherwise).
void FormatHlp_GetAuxLayout(int Capability, int &Count);

// Processing units a format needs at a reference frame rate (mHz) on a group
// of Count outputs in Columns columns, and the pixels per line one unit
// processes in that case (the budget; -108 when degenerate).
qint64 FormatHlp_CalculateFormatBudget(_FORMAT_PARAMETERS const &Format, int RefRate, int Count, int Columns);
int FormatHlp_CalculateFormatCapacity(_FORMAT_PARAMETERS const &Format, int RefRate, int Count, int Columns);
bool FormatHlp_VerifyFormatCapacityToPass(_FORMAT_PARAMETERS const &Format, unsigned int MaxUnits, int RefRate,
                                          int Count, int Columns);
// Output units a pixel clock (Hz) and active width need.
unsigned int FormatHlp_GetOutputCapability(quint64 PixelClock, quint32 Width);

#endif
