#ifndef EDID_DETAILEDTIMING_H
#define EDID_DETAILEDTIMING_H

// One decoded 18-byte detailed timing descriptor, shared by the base block and
// the CTA-861 extension, with its codec and the display name of a format.

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"

#include <QString>

struct _DETAILED_TIMING
{
    unsigned short hImageSize = 0; // mm
    unsigned short hBorder = 0; // pixels
    unsigned short vImageSize = 0; // mm
    unsigned short vBorder = 0; // lines
    bool interlaced = false;
    unsigned short hBlanking = 0; // pixels
    unsigned short vBlanking = 0; // lines
    _FORMAT_PARAMETERS format;
    int stereo = 0; // flags bit 0 as bit 0, flags bits 6-5 as bits 2-1
    int syncType = 0; // flags bits 4-3
};

// Decodes the 18 bytes at d. The format gets no name, standard "UNKNOWN" (no
// table row), row index 255 and VIC 0.
_DETAILED_TIMING EdidHelpers_DecodeDetailedTiming(unsigned char const *d);
// Encodes a timing into the 18 bytes at d; blanking is rebuilt from porches
// and sync, every value is cut to its field width.
void EdidHelpers_EncodeDetailedTiming(_DETAILED_TIMING const &timing, unsigned char *d);

// "<active pixels>x<active lines> <Hz>[.<hundredths>]Hz", e.g. "1920x1080 59.94Hz".
QString EdidHelpers_GetFormatNameString(_FORMAT_PARAMETERS const &format);

#endif
