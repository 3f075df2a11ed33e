#include "FORMAT_UTILS_Cea861.h"

#include "FORMAT_UTILS_TableRows.h"

namespace
{
std::vector<_FORMAT_PARAMETERS> const &Cea861Table()
{
    static std::vector<_FORMAT_PARAMETERS> const table =
        FormatUtilsBuildTable(FormatUtilsCea861Rows, CEA861_FORMAT_COUNT, FormatUtilsNames);
    return table;
}

bool const Cea861Built = (Cea861Table(), true);
} // namespace

_FORMAT_PARAMETERS const &CEA861GetFormatParameters(_CEA861_FORMAT_LIST Format)
{
    return Cea861Table()[size_t(Format)];
}

_FORMAT_PARAMETERS CEA861GetFormatParametersWithVIC(unsigned short Vic, bool *Found)
{
    *Found = false;
    if (Vic == 0 || (Vic >= 128 && Vic <= 192))
        return _FORMAT_PARAMETERS{};
    // Rows follow the VICs: VIC v (1 to 127) has no row before v, VIC 193 starts at row 200.
    int const start = Vic <= 127 ? int(Vic) : int(Vic) + 7;
    std::vector<_FORMAT_PARAMETERS> const &table = Cea861Table();
    for (int row = start; row < CEA861_FORMAT_COUNT; ++row)
    {
        if (table[size_t(row)].VIC == Vic)
        {
            *Found = true;
            return table[size_t(row)];
        }
    }
    return _FORMAT_PARAMETERS{};
}
