#ifndef MTVW_STATUSHELPER_H
#define MTVW_STATUSHELPER_H

// Kinds of multiviewer sources (ENUM_MTVW_SOURCE).

enum T_MTVW_WIDGET_TYPE : int
{
    MTVW_WIDGET_TYPE_AUX = 0,
    MTVW_WIDGET_TYPE_STILL = 1,
    MTVW_WIDGET_TYPE_INPUT = 2,
    MTVW_WIDGET_TYPE_PROGRAM = 3,
    MTVW_WIDGET_TYPE_PREVIEW = 4,
    MTVW_WIDGET_TYPE_NONE = 5,
    MTVW_WIDGET_TYPE_TIMER = 6,
    MTVW_WIDGET_TYPE_ERROR = 7,
};

// The widget type of a source value; a value above the last source is an
// index error (traced) and gives MTVW_WIDGET_TYPE_ERROR, zero and negative
// values give MTVW_WIDGET_TYPE_NONE.
int MtvwHlp_GetWidgetType(int source);

#endif
