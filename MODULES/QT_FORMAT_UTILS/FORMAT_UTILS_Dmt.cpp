/*
 * Looks up DMT timings by row or by DMT ID and turns a row back into its ID. The record table and
 * the ID map are each built once from the generated rows and only read afterwards, so returned row
 * pointers hold until static destruction. The map's values index the table, which ties both to one
 * row order.
 */
#include "FORMAT_UTILS_Dmt.h"

#include "FORMAT_UTILS_TableRows.h"

#include <QHash>

namespace
{
std::vector<_FORMAT_PARAMETERS> const &DmtTable()
{
    static std::vector<_FORMAT_PARAMETERS> const table =
        FormatUtilsBuildTable(FormatUtilsDmtRows, DMT_FORMAT_COUNT, FormatUtilsNames);
    return table;
}

// DMT ID -> row.
QHash<int, int> const &DmtCodeIdMap()
{
    static QHash<int, int> const map = [] {
        QHash<int, int> m;
        m.reserve(DMT_FORMAT_COUNT);
        for (int row = 0; row < DMT_FORMAT_COUNT; ++row)
            m.insert(FormatUtilsDmtCodeIds[row], row);
        return m;
    }();
    return map;
}

// Both are complete before main runs; first use from another static initialiser builds them earlier.
bool const DmtBuilt = (DmtCodeIdMap(), DmtTable(), true);
} // namespace

_FORMAT_PARAMETERS const *DMTGetFormatParameters(_DMT_FORMAT_LIST Format)
{
    return &DmtTable()[size_t(Format)];
}

_FORMAT_PARAMETERS DMTGetFormatParametersWithCodeId(quint16 CodeId, bool *Found)
{
    QHash<int, int> const &map = DmtCodeIdMap();
    auto const it = map.constFind(CodeId);
    if (it == map.constEnd())
    {
        *Found = false;
        return _FORMAT_PARAMETERS{};
    }
    *Found = true;
    return DmtTable()[size_t(it.value())];
}

// Only ID to row is hashed, so this scans the map's values. Past the last row it gives -1; a row
// the map lacks, such as a negative one, gives 0.
int DMTGetCodeIdFromFormatIndex(int Format)
{
    if (Format > DMT_FORMAT_COUNT - 1)
        return -1;
    QHash<int, int> const &map = DmtCodeIdMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
    {
        if (it.value() == Format)
            return it.key();
    }
    return 0;
}
