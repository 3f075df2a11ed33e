#ifndef PRECONFIG_OUTPUTFORMATCAPACITY_H
#define PRECONFIG_OUTPUTFORMATCAPACITY_H

// Format check of the output pre-configuration: the processing units an
// output format needs under an output's settings. 1 or 2 units are usable,
// 0 means the format cannot be output this way, 3 and more is too much for
// one output.

#include "FORMATS/FORMATS_Helpers.h"

// Limits of the signal an output sends.
constexpr quint64 PRECONFIG_MAX_PIXEL_CLOCK = 600000000; // Hz
constexpr quint32 PRECONFIG_MAX_VERTICAL_FREQ = 145000; // mHz
// Tolerance of the frame-lock match of a strict check.
constexpr qint64 PRECONFIG_FRAMELOCK_TOLERANCE = 10; // mHz

// FormatName of ENUM_OFORMAT_NAME at FieldRateName of ENUM_OFIELDRATE_NAME,
// on a Group (ENUM_OUTPUT_GROUP) or a DP box (PlugMode 1, DpBoxMode of
// ENUM_DP_BOX_MODE), on a plug of PlugType (ENUM_OUTPUT_PLUG_TYPE), with the
// internal frame rate FrameLockRate (mHz); StrictRate asks the format's own
// rate to match the frame lock.
int OutputFormatCapacity(int FormatName, int FieldRateName, int Group, int PlugMode, int DpBoxMode, int PlugType,
                         unsigned int FrameLockRate, bool StrictRate);

// The same check on a resolved format: Base as FormatHlp_GetOutputFormatParameter
// gives it for FieldRateName, with its Source.
int OutputFormatCapacityOf(_FORMAT_PARAMETERS const &Base, T_FORMAT_SRC_TYPE Source, int FieldRateName, int Group,
                           int PlugMode, int DpBoxMode, int PlugType, unsigned int FrameLockRate, bool StrictRate);

#endif
