#ifndef INPUT_SIGNAL_INFO_H
#define INPUT_SIGNAL_INFO_H

// The timing of a format as the name guessing reads it: shared by the input
// tests and the input bench.

#include "INPUT/INPUT_ClassInputName.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"

// The timing of F with a format kind.
inline CLASS_INPUT_NAME::T_INPUT_SIGNAL_INFO InputFixture_Info(_FORMAT_PARAMETERS const &F, int Kind)
{
    CLASS_INPUT_NAME::T_INPUT_SIGNAL_INFO I;
    I.verticalFreq = F.VERTICAL_FREQ;
    I.horizontalFreq = F.HORIZONTAL_FREQ;
    I.totalPixelsPerLine = F.TOTAL_PIXELS_PER_LINE;
    I.totalLines = F.TOTAL_LINES;
    I.vSync = F.V_SYNC;
    I.activeLines = F.V_ACTIVE_LINES_ODD;
    I.hSync = F.H_SYNC;
    I.activePixelsPerLine = F.H_ACTIVE_PIXEL_PER_LINE;
    I.scanType = int(F.SCAN_TYPE);
    I.formatType = Kind;
    I.vSyncPol = F.V_SYNC_POL != 0;
    I.hSyncPol = F.H_SYNC_POL != 0;
    I.pixelRepeatCoeff = F.PIXEL_REPEAT_COEFF;
    return I;
}

#endif
