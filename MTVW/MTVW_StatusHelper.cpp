/*
 * Classifies a source value by scanning a table of range ends, which therefore have to stay in
 * ascending order.
 */
#include "MTVW_StatusHelper.h"

#include "QT_TRACES/TRACES_Interface.h"

namespace
{
// Last value of each range of sources, in ascending order, with its type.
struct T_RANGE
{
    int Last;
    int Type;
};
constexpr T_RANGE Ranges[] = {
    {0, MTVW_WIDGET_TYPE_NONE},    {24, MTVW_WIDGET_TYPE_PROGRAM}, {48, MTVW_WIDGET_TYPE_PREVIEW},
    {72, MTVW_WIDGET_TYPE_AUX},    {104, MTVW_WIDGET_TYPE_INPUT},  {108, MTVW_WIDGET_TYPE_TIMER},
    {156, MTVW_WIDGET_TYPE_STILL},
};
}

int MtvwHlp_GetWidgetType(int source)
{
    // The first end not below the value wins: 49 passes 0, 24 and 48 and stops at 72, an auxiliary
    // screen.
    for (T_RANGE const &Range : Ranges)
        if (source <= Range.Last)
            return Range.Type;
    QvTracesLevelError(TRACE_LOCATION("MTVW/MTVW_StatusHelper") + "Index error", 0);
    return MTVW_WIDGET_TYPE_ERROR;
}
