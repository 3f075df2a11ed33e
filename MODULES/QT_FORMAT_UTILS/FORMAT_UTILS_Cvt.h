#ifndef FORMAT_UTILS_CVT_H
#define FORMAT_UTILS_CVT_H

// VESA CVT timings computed in integer ns, Hz and mHz, signature tests and
// the rebuilding of a CVT timing from measured values.

#include "FORMAT_UTILS_Format.h"

// Blanking kinds of T_CVT_CONFIG_DATA::REDUCED_BLK; values above 3 act as 3.
enum : quint32
{
    CVT_BLANKING_STANDARD = 0,
    CVT_BLANKING_REDUCED_V1 = 1,
    CVT_BLANKING_REDUCED_V2 = 2,
    CVT_BLANKING_REDUCED_CUSTOM = 3, // horizontal blank from RB_H_BLANK
};

struct T_CVT_CONFIG_DATA
{
    quint16 H_ACTIVE = 0; // pixels
    quint16 V_ACTIVE = 0; // lines of the frame
    quint32 RATE = 0; // mHz; an interlaced request doubles it as its field rate
    quint16 MARGIN = 0; // per side, in thousandths of the active size
    quint32 REDUCED_BLK = CVT_BLANKING_STANDARD;
    quint8 INTERLACED = 0;
    quint8 EXACT_RATE = 0; // clock from the requested rate instead of stepped
    quint16 RB_H_BLANK = 0; // pixels, kind 3 only (callers pass 80)
};

// Fills every field of *Format. Returns true when the width, height or rate is
// 0 (*Format untouched) or when kinds 0 and 1 rounded the width down to a
// multiple of 8; false otherwise.
bool CVTGetFormatParameters(T_CVT_CONFIG_DATA const *Config, _FORMAT_PARAMETERS *Format);
// Whether a timing may be a CVT timing (polarities, vertical sync 4 to 8, progressive).
bool CVTFormatIsCompatible(_FORMAT_PARAMETERS const *Format);
// Whether a timing may be a reduced-blanking CVT timing.
bool CVTFormatIsReduced(_FORMAT_PARAMETERS const *Format);
// The blanking kind of a timing, 0 to 3 as in REDUCED_BLK.
quint32 CVTFormatReducedType(_FORMAT_PARAMETERS const *Format);
// Rebuilds the active size, porches, syncs, clock and name of a CVT timing from
// its totals, rates, vertical sync and polarities, in place; returns
// CVTFormatIsCompatible of the result (false and untouched for a reduced
// signature with a vertical sync of 8).
bool CVTSearchForFormat(_FORMAT_PARAMETERS *Format);

#endif
