/*
 * Answers questions about a colour space and maps it to a related one, by lookup in one constant
 * table indexed by the numeric value of the space. Property tests go through Has and conversions
 * through Force, and both check the value with Known before they touch the table. Only the label
 * changes here; no pixel is converted. A value outside the table counts as YUV with no other
 * property, and the Force functions hand it back unchanged.
 */
#include "UTILS_ColorSpace.h"

namespace
{
// Single bits combined in SpaceRow::Flags. The eight of them fill the byte, so a ninth property
// needs a wider type here, in SpaceRow and in Has.
enum : unsigned char
{
    YUV = 0x01,
    REDUCED = 0x02,
    S444 = 0x04,
    S422 = 0x08,
    S420 = 0x10,
    BT709 = 0x20,
    BT601 = 0x40,
    BT2020 = 0x80,
};

// Positions in SpaceRow::Force. The rows are filled by position, so a new entry or a changed order
// must be carried through every row.
enum
{
    FORCE_FULL,
    FORCE_REDUCED,
    FORCE_RGB,
    FORCE_YUV,
    FORCE_420,
    FORCE_422,
    FORCE_444,
    FORCE_709,
    FORCE_2020,
    FORCE_COUNT
};

// A row's number must equal the numeric value of its space, and each conversion result is itself a
// row number. Example: row 8 holds 12 at FORCE_420 and row 12 holds 8 at FORCE_422, so the
// sampling changes while scale and matrix stay.
struct SpaceRow
{
    unsigned char Flags;
    unsigned char RgbFull;
    unsigned char RgbReduced;
    unsigned char Force[FORCE_COUNT];
};

// One row per value: properties, corresponding RGB (full, reduced), then the
// result of each conversion in the order of the FORCE_ indexes.
SpaceRow const Rows[LIB_SIG_COLOR_SPACE_NUMBER] = {
    /*  0 */ {S444, 0, 1, {0, 1, 0, 7, 0, 0, 0, 0, 0}},
    /*  1 */ {REDUCED | S444, 0, 1, {0, 1, 1, 7, 1, 1, 1, 1, 1}},
    /*  2 */ {S444 | BT709, 2, 3, {2, 3, 2, 5, 2, 2, 2, 2, 17}},
    /*  3 */ {REDUCED | S444 | BT709, 2, 3, {2, 3, 3, 5, 3, 3, 3, 3, 18}},
    /*  4 */ {YUV | S444 | BT709, 2, 3, {4, 5, 2, 4, 12, 8, 4, 4, 19}},
    /*  5 */ {YUV | REDUCED | S444 | BT709, 2, 3, {4, 5, 3, 5, 13, 9, 5, 5, 20}},
    /*  6 */ {YUV | S444 | BT601, 0, 1, {6, 7, 0, 6, 14, 10, 6, 4, 19}},
    /*  7 */ {YUV | REDUCED | S444 | BT601, 0, 1, {6, 7, 1, 7, 15, 11, 7, 5, 20}},
    /*  8 */ {YUV | S422 | BT709, 2, 3, {8, 9, 2, 8, 12, 8, 4, 8, 21}},
    /*  9 */ {YUV | REDUCED | S422 | BT709, 2, 3, {8, 9, 3, 9, 13, 9, 5, 9, 22}},
    /* 10 */ {YUV | S422 | BT601, 0, 1, {10, 11, 0, 10, 14, 10, 6, 8, 21}},
    /* 11 */ {YUV | REDUCED | S422 | BT601, 0, 1, {10, 11, 1, 11, 15, 11, 7, 9, 22}},
    /* 12 */ {YUV | S420 | BT709, 2, 3, {12, 13, 2, 12, 12, 8, 4, 12, 23}},
    /* 13 */ {YUV | REDUCED | S420 | BT709, 2, 3, {12, 13, 3, 13, 13, 9, 5, 13, 24}},
    /* 14 */ {YUV | S420 | BT601, 0, 1, {14, 15, 0, 14, 14, 10, 6, 12, 23}},
    /* 15 */ {YUV | REDUCED | S420 | BT601, 0, 1, {14, 15, 1, 15, 15, 11, 7, 13, 24}},
    /* 16 */ {YUV | REDUCED | S444 | BT709, 2, 3, {4, 16, 3, 16, 13, 9, 5, 16, 16}},
    /* 17 */ {S444 | BT2020, 17, 18, {17, 18, 17, 20, 17, 17, 17, 2, 17}},
    /* 18 */ {REDUCED | S444 | BT2020, 17, 18, {17, 18, 18, 20, 18, 18, 18, 3, 18}},
    /* 19 */ {YUV | S444 | BT2020, 17, 18, {19, 20, 17, 19, 23, 21, 19, 4, 19}},
    /* 20 */ {YUV | REDUCED | S444 | BT2020, 17, 18, {19, 20, 18, 20, 24, 22, 20, 5, 20}},
    /* 21 */ {YUV | S422 | BT2020, 17, 18, {21, 22, 17, 21, 23, 21, 19, 8, 21}},
    /* 22 */ {YUV | REDUCED | S422 | BT2020, 17, 18, {21, 22, 18, 22, 24, 22, 20, 9, 22}},
    /* 23 */ {YUV | S420 | BT2020, 17, 18, {23, 24, 17, 23, 23, 21, 19, 12, 23}},
    /* 24 */ {YUV | REDUCED | S420 | BT2020, 17, 18, {23, 24, 18, 24, 24, 22, 20, 13, 24}},
};

bool Known(T_LIB_SIG_COLOR_SPACE Space)
{
    return int(Space) >= 0 && int(Space) < LIB_SIG_COLOR_SPACE_NUMBER;
}

bool Has(T_LIB_SIG_COLOR_SPACE Space, unsigned char Flag)
{
    return Known(Space) && (Rows[int(Space)].Flags & Flag) != 0;
}

T_LIB_SIG_COLOR_SPACE Force(T_LIB_SIG_COLOR_SPACE Space, int Which)
{
    return Known(Space) ? T_LIB_SIG_COLOR_SPACE(Rows[int(Space)].Force[Which]) : Space;
}
}

bool SigColorHlp_SpaceIsYuv(T_LIB_SIG_COLOR_SPACE Space)
{
    // An unknown value passes this test, while the other property tests below answer false for it.
    return !Known(Space) || Has(Space, YUV);
}
bool SigColorHlp_SpaceIsReducedScale(T_LIB_SIG_COLOR_SPACE Space)
{
    return Has(Space, REDUCED);
}
bool SigColorHlp_SpaceIs444(T_LIB_SIG_COLOR_SPACE Space)
{
    // True for the RGB rows as well, since they carry S444.
    return Has(Space, S444);
}
bool SigColorHlp_SpaceIs422(T_LIB_SIG_COLOR_SPACE Space)
{
    return Has(Space, S422);
}
bool SigColorHlp_SpaceIs420(T_LIB_SIG_COLOR_SPACE Space)
{
    return Has(Space, S420);
}
// Rows 0 and 1 carry none of the three matrix flags, so a known space can fail this test and the
// next two.
bool SigColorHlp_SpaceIsITU_BT_709(T_LIB_SIG_COLOR_SPACE Space)
{
    return Has(Space, BT709);
}
bool SigColorHlp_SpaceIsITU_BT_601(T_LIB_SIG_COLOR_SPACE Space)
{
    return Has(Space, BT601);
}
bool SigColorHlp_SpaceIsITU_BT_2020(T_LIB_SIG_COLOR_SPACE Space)
{
    return Has(Space, BT2020);
}

T_LIB_SIG_COLOR_SPACE SigColorHlp_GetCorrespondingRGB(T_LIB_SIG_COLOR_SPACE Space, bool FullScale)
{
    if (!Known(Space))
        return FullScale ? LIB_SIG_COLOR_SPACE_RGB_FULL : LIB_SIG_COLOR_SPACE_RGB_REDUCED;
    SpaceRow const &Row = Rows[int(Space)];
    return T_LIB_SIG_COLOR_SPACE(FullScale ? Row.RgbFull : Row.RgbReduced);
}

T_LIB_SIG_COLOR_SPACE SigColorHlp_ForceFullScale(T_LIB_SIG_COLOR_SPACE Space)
{
    return Force(Space, FORCE_FULL);
}
// Does not always undo ForceFullScale: 16 goes to 4, and 4 comes back as 5.
T_LIB_SIG_COLOR_SPACE SigColorHlp_ForceReducedScale(T_LIB_SIG_COLOR_SPACE Space)
{
    return Force(Space, FORCE_REDUCED);
}
T_LIB_SIG_COLOR_SPACE SigColorHlp_ForceRGB(T_LIB_SIG_COLOR_SPACE Space)
{
    return Force(Space, FORCE_RGB);
}
// An RGB space, full or reduced, becomes reduced 4:4:4 YUV: 2 and 3 both give 5. A YUV space is
// returned as it is.
T_LIB_SIG_COLOR_SPACE SigColorHlp_ForceYUV(T_LIB_SIG_COLOR_SPACE Space)
{
    return Force(Space, FORCE_YUV);
}
// RGB spaces come back unchanged from this and the next two functions.
T_LIB_SIG_COLOR_SPACE SigColorHlp_Force420(T_LIB_SIG_COLOR_SPACE Space)
{
    return Force(Space, FORCE_420);
}
T_LIB_SIG_COLOR_SPACE SigColorHlp_Force422(T_LIB_SIG_COLOR_SPACE Space)
{
    return Force(Space, FORCE_422);
}
T_LIB_SIG_COLOR_SPACE SigColorHlp_Force444(T_LIB_SIG_COLOR_SPACE Space)
{
    return Force(Space, FORCE_444);
}
// Rows 0 and 1 stay as they are, while a BT.601 YUV space moves to its BT.709 counterpart: 10
// gives 8.
T_LIB_SIG_COLOR_SPACE SigColorHlp_Force709(T_LIB_SIG_COLOR_SPACE Space)
{
    return Force(Space, FORCE_709);
}
T_LIB_SIG_COLOR_SPACE SigColorHlp_Force2020(T_LIB_SIG_COLOR_SPACE Space)
{
    return Force(Space, FORCE_2020);
}
