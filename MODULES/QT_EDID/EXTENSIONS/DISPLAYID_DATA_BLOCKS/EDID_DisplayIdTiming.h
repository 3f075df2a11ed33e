#ifndef EDID_DISPLAYIDTIMING_H
#define EDID_DISPLAYIDTIMING_H

// Pieces shared by the DisplayID timing blocks: the aspect code table and the
// conversion of a detailed timing into a format record.

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"

namespace DisplayIdTiming
{
// Aspect ratio value for the DisplayID code 1:1, which has no named value.
int const ASPECT_1_1 = 9;

// _FORMAT_ASP_RATIO value (or ASPECT_1_1) of a DisplayID aspect code; 8 when
// the code is not in the table.
int AspectFromCode(unsigned int Code);
// DisplayID aspect code of an aspect ratio value; 8 when it has none.
unsigned int CodeFromAspect(int Aspect);
// The named ratio whose exact pair gives Height from Width, else 8.
int ExactAspect(quint16 Width, quint16 Height);
// Height from a width and an aspect ratio value through its exact pair
// (the width for 1:1, 0 for a value without a pair).
quint32 HeightFromAspect(quint32 Width, int Aspect);

struct DetailedTiming
{
    quint64 pixelClock; // Hz
    quint32 hActive, hSync, hFrontPorch, hBackPorch;
    quint32 vActive, vSync, vFrontPorch, vBackPorch;
    quint8 hSyncPositive, vSyncPositive, interlaced;
    int aspectRatio;
};

// Totals of a timing; false when one of them is 0 (no rate can be derived).
bool Totals(DetailedTiming const &Timing, quint32 &HTotal, quint32 &VTotal);
// Writes the timing fields of a record; the name, table row and VIC stay.
void FillFormat(DetailedTiming const &Timing, quint32 FrameRate, _FORMAT_PARAMETERS *Format);
// The same at the exact frame rate of an integer clock: clock x 1000 over the
// frame's pixel count, in 64 bits. Nothing is written when a total is 0.
void FillFormatAtExactRate(DetailedTiming const &Timing, _FORMAT_PARAMETERS *Format);
}

#endif
