#include "FORMAT_UTILS_Common.h"

#include "FORMAT_UTILS_TableRows.h"

namespace
{
std::vector<_FORMAT_PARAMETERS> const &CommonTable()
{
    static std::vector<_FORMAT_PARAMETERS> const table =
        FormatUtilsBuildTable(FormatUtilsCommonRows, COM_FRMT_COUNT, FormatUtilsNames);
    return table;
}

bool const CommonBuilt = (CommonTable(), true);
} // namespace

_FORMAT_PARAMETERS const *CommonGetFormatParameters(_COM_FRMT_LIST Format)
{
    return &CommonTable()[size_t(Format)];
}
