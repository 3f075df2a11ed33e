/*
 * Provides the aspect ratio and format arithmetic shared by the timing blocks. Two tables drive
 * the aspect functions: one pairs aspect values with descriptor codes, the other gives exact
 * proportions for computing a height or recognising a size. The format functions turn a detailed
 * timing into a complete format record, with the frame rate either given or derived from the pixel
 * clock.
 */
#include "EDID_DisplayIdTiming.h"

namespace
{
struct AspectCode
{
    int aspect;
    unsigned int code;
};
// In ascending aspect value order; codes are unique.
AspectCode const AspectCodes[] = {{0, 1}, {1, 2}, {2, 5}, {3, 3}, {4, 4}, {5, 7}, {7, 6}, {8, 8}, {9, 0}};

// The position in AspectPairs is the aspect value itself, so entries must not be reordered.
struct AspectPair
{
    quint32 n;
    quint32 d;
};
// Exact width:height pairs of the named ratios 0 to 7.
AspectPair const AspectPairs[] = {{5, 4}, {4, 3}, {16, 10}, {15, 9}, {16, 9}, {256, 135}, {21, 9}, {64, 27}};
}

namespace DisplayIdTiming
{
int AspectFromCode(unsigned int Code)
{
    for (AspectCode const &a : AspectCodes)
        if (a.code == Code)
            return a.aspect;
    return FORMAT_ASP_RATIO_NONE;
}

unsigned int CodeFromAspect(int Aspect)
{
    for (AspectCode const &a : AspectCodes)
        if (a.aspect == Aspect)
            return a.code;
    // Aspect 6 has no table entry and so gets 8, the same code as aspect 8.
    return 8;
}

// Compares the height with the rounded-down height of each ratio, and the first match wins. 1366 x
// 768 gives 4, because 1366 * 9 / 16 is 768.375 and is cut to 768.
int ExactAspect(quint16 Width, quint16 Height)
{
    for (int i = 0; i < 8; ++i)
        if (Height == static_cast<quint32>(Width) * AspectPairs[i].d / AspectPairs[i].n)
            return i;
    return FORMAT_ASP_RATIO_NONE;
}

quint32 HeightFromAspect(quint32 Width, int Aspect)
{
    // Tested before the range check because 1:1 has no entry in AspectPairs.
    if (Aspect == ASPECT_1_1)
        return Width;
    // A height of 0 tells the caller that the aspect names no proportion.
    if (Aspect < 0 || Aspect > 7)
        return 0;
    return static_cast<quint32>(static_cast<quint64>(Width) * AspectPairs[Aspect].d / AspectPairs[Aspect].n);
}

// Writes both totals even when it returns false, which means at least one is zero and must not be
// used as a divisor.
bool Totals(DetailedTiming const &Timing, quint32 &HTotal, quint32 &VTotal)
{
    HTotal = Timing.hSync + Timing.hActive + Timing.hFrontPorch + Timing.hBackPorch;
    VTotal = Timing.vActive + Timing.vSync + Timing.vFrontPorch + Timing.vBackPorch;
    return HTotal != 0 && VTotal != 0;
}

// FrameRate is in thousandths of a hertz, and Format must not be null.
void FillFormat(DetailedTiming const &Timing, quint32 FrameRate, _FORMAT_PARAMETERS *Format)
{
    quint32 hTotal = 0;
    quint32 vTotal = 0;
    Totals(Timing, hTotal, vTotal);
    Format->PIXEL_CLK = Timing.pixelClock;
    Format->VERTICAL_FREQ = FrameRate;
    // 1125 total lines at 60000 give 67500 Hz. The product is widened to 64 bits before the
    // division.
    Format->HORIZONTAL_FREQ = static_cast<quint32>(static_cast<quint64>(vTotal) * FrameRate / 1000);
    Format->TOTAL_PIXELS_PER_LINE = static_cast<quint16>(hTotal);
    Format->TOTAL_LINES = static_cast<quint16>(vTotal);
    Format->H_ACTIVE_PIXEL_PER_LINE = static_cast<quint16>(Timing.hActive);
    Format->H_FRONT_PORCH = static_cast<quint16>(Timing.hFrontPorch);
    Format->H_BACK_PORCH = static_cast<quint16>(Timing.hBackPorch);
    Format->H_SYNC = static_cast<quint16>(Timing.hSync);
    Format->H_SYNC_POL = Timing.hSyncPositive & 1;
    // The vertical timing goes into the ODD fields for interlaced timings too, while the EVEN ones
    // are set to zero.
    Format->V_ACTIVE_LINES_ODD = static_cast<quint16>(Timing.vActive);
    Format->V_FRONT_PORCH_ODD = static_cast<quint16>(Timing.vFrontPorch);
    Format->V_BACK_PORCH_ODD = static_cast<quint16>(Timing.vBackPorch);
    Format->V_SYNC = static_cast<quint8>(Timing.vSync);
    Format->V_SYNC_POL = Timing.vSyncPositive & 1;
    Format->V_BACK_PORCH_EVEN = 0;
    Format->V_ACTIVE_LINES_EVEN = 0;
    Format->V_FRONT_PORCH_EVEN = 0;
    Format->BROAD_PULSE_START = 0;
    Format->BROAD_PULSE_SIZE = 0;
    Format->FIELD_ODD_START = 0;
    Format->FIELD_EVEN_START = 0;
    Format->FORMAT_STANDARD = FORMAT_STANDARD_UNKNOWN;
    Format->FORMAT_TYPE = FORMAT_TYPE_COMPUTER;
    Format->ASPECT_RATIO = static_cast<_FORMAT_ASP_RATIO>(Timing.aspectRatio);
    Format->SCAN_TYPE = static_cast<_FORMAT_SCAN_TYPE>(Timing.interlaced & 1);
    Format->SYNC_TRI_LEVEL = 0;
    Format->RESERVED = 0;
    Format->PIXEL_REPEAT_COEFF = 1;
}

void FillFormatAtExactRate(DetailedTiming const &Timing, _FORMAT_PARAMETERS *Format)
{
    quint32 HTotal = 0;
    quint32 VTotal = 0;
    // Zero totals would make the division below fail, so Format is left unchanged.
    if (!Totals(Timing, HTotal, VTotal))
        return;
    // The factor 1000 gives the rate in the unit FillFormat expects; the fraction is dropped.
    quint32 const Rate = static_cast<quint32>(Timing.pixelClock * 1000u / (static_cast<quint64>(HTotal) * VTotal));
    FillFormat(Timing, Rate, Format);
}
}
