#ifndef FORMAT_UTILS_GTF_H
#define FORMAT_UTILS_GTF_H

// VESA GTF timings with the default parameters, in integer arithmetic, the
// GTF signature test and the completion of a measured timing.

#include "FORMAT_UTILS_Format.h"

struct T_GTF_CONFIG_DATA
{
    quint16 H_ACTIVE = 0; // pixels
    quint16 V_ACTIVE = 0; // lines of the frame
    quint32 RATE = 0; // frame rate in mHz; the field rate of an interlaced timing is twice this
    quint16 MARGIN = 0; // per side, in thousandths of the active size (18 = 1.8 %)
    quint8 INTERLACED = 0;
};

// Fills every field of Format. Returns 1 when the width, height or rate is 0
// (Format untouched) or when the width was rounded to a multiple of 8, else 0.
quint8 GTFGetFormatParameters(T_GTF_CONFIG_DATA const &Config, _FORMAT_PARAMETERS &Format);
// Whether a timing carries the GTF signature (V+ H-, vertical sync 3, progressive).
bool GTFFormatIsCompatible(_FORMAT_PARAMETERS const &Format);
// Completes a measured timing (total lines, both frequencies, vertical sync) as a
// GTF timing of the given aspect ratio, in place; returns GTFFormatIsCompatible.
bool GTFSearchForFormat(_FORMAT_PARAMETERS &Format, _FORMAT_ASP_RATIO Ratio);

#endif
