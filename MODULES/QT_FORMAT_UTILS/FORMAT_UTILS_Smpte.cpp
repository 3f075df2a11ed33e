/*
 * Holds the SMPTE timings and finds the row nearest to a measured pair of line and vertical
 * frequencies. The table is built once, during static initialisation or on an earlier first use,
 * and only read afterwards.
 */
#include "FORMAT_UTILS_Smpte.h"

#include "FORMAT_UTILS_TableRows.h"

namespace
{
std::vector<_FORMAT_PARAMETERS> const &SmpteTable()
{
    static std::vector<_FORMAT_PARAMETERS> const table =
        FormatUtilsBuildTable(FormatUtilsSmpteRows, SMPTE_FORMAT_COUNT, FormatUtilsNames);
    return table;
}

bool const SmpteBuilt = (SmpteTable(), true);

quint32 Distance(quint32 A, quint32 B)
{
    return A > B ? A - B : B - A;
}
} // namespace

_FORMAT_PARAMETERS const *SMPTEGetFormatParameters(_SMPTE_FORMAT_LIST Format)
{
    return &SmpteTable()[size_t(Format)];
}

// The nearest row is written to Format even when the result is false, except when a rate below 15
// returns early; that check keeps the subtractions at the end from wrapping.
bool SMPTEFormatIsCompatible(quint32 HorizontalFreq, quint32 VerticalFreq, _SMPTE_FORMAT_LIST *Format)
{
    if (HorizontalFreq < 15 || VerticalFreq < 15)
        return false;
    std::vector<_FORMAT_PARAMETERS> const &table = SmpteTable();
    quint32 best = 0xFFFFFFFFu;
    int bestRow = 0;
    for (int row = 0; row < SMPTE_FORMAT_COUNT; ++row)
    {
        _FORMAT_PARAMETERS const &f = table[size_t(row)];
        // Modulo 2^32 on purpose: the nearest row of extreme rates is that of the wrapped sums.
        quint32 const distance =
            Distance(f.HORIZONTAL_FREQ, HorizontalFreq) + 100u * Distance(f.VERTICAL_FREQ, VerticalFreq);
        // Equal distances go to the later row.
        if (distance <= best)
        {
            best = distance;
            bestRow = row;
        }
    }
    if (Format)
        *Format = _SMPTE_FORMAT_LIST(bestRow);
    _FORMAT_PARAMETERS const &f = table[size_t(bestRow)];
    // A tolerance of 15 mHz still separates 23976 from 24000.
    return UtilsInRangeU(f.VERTICAL_FREQ, VerticalFreq - 15, VerticalFreq + 15) &&
           UtilsInRangeU(f.HORIZONTAL_FREQ, HorizontalFreq - 15, HorizontalFreq + 15);
}
