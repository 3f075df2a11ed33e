#ifndef PRECONFIG_SCREENLAYERS_H
#define PRECONFIG_SCREENLAYERS_H

// The layers a screen shows (external) and runs (internal), expanded from its
// layer units by the layout of its mixing mode. Row 0 stands for the native
// background and is never filled; rows past the table are not stored while
// the counters keep counting.

#include "PRECONFIG_PreData.h"

struct T_LAYER_ROW
{
    int capability = 0;
    bool cutAndFill = false;
    bool added = false;
    QBitArray areas;
    int mapping = 255; // the paired layer of the other table, 255 for none
};

struct T_SCREEN_LAYERS
{
    QVector<T_LAYER_ROW> external;
    QVector<T_LAYER_ROW> internal;
    int externalCount = 0;
    int internalCount = 0;
};

// External layers of the pending status: Rows rows starting empty.
T_SCREEN_LAYERS PRECONFIG_PendingLayers(TPreDataScreen const &Screen, int Rows, int CapabilityMax, int Areas);
// External and internal layers of the applied status, Rows rows each whose
// areas start with area 0 alone, with their mapping.
T_SCREEN_LAYERS PRECONFIG_AppliedLayers(TPreDataScreen const &Screen, int Rows, int CapabilityMax, int Areas);
// The unit capability a scaler serves: entry `unit` of its screen's
// allUnits, 0 when there is no such screen or entry.
int PRECONFIG_UnitCapability(TPreData const &Data, TPreDataScaler const &Scaler);

#endif
