#ifndef PRECONFIG_SCREENALLOCATION_H
#define PRECONFIG_SCREENALLOCATION_H

// Fitting the loaded screens into the processing cells: per screen the pipes
// and layer units it needs, the pipe total, the 2D allocation, the spare
// capacity of a pending set (probe fits), the renumbering of cell pipes
// (scramble) and the hand-back of stacked screens' scalers. Touches no
// variable: the sizes come from the constructor.

#include "PRECONFIG_PreData.h"

#include <QList>

class CLASS_ABSTRACT_2D_ALGO;

class CLASS_SCREEN_ALLOCATION
{
public:
    struct T_SIZES
    {
        int Screens = 24;
        int Scalers = 32;
        int Cells = 4;
        int Layers = 129; // layer units a screen may hold
        int Areas = 24;
    };

    explicit CLASS_SCREEN_ALLOCATION(T_SIZES const &Sizes);
    virtual ~CLASS_SCREEN_ALLOCATION();
    CLASS_SCREEN_ALLOCATION(CLASS_SCREEN_ALLOCATION const &) = delete;
    CLASS_SCREEN_ALLOCATION &operator=(CLASS_SCREEN_ALLOCATION const &) = delete;

    // A fresh pre-matrix: cells (present as given) with 8 pipes each, free
    // scalers, empty screens with CapabilitySlots free-layer counters.
    void ResetPreData(QVector<bool> const &CellPresent, int CapabilitySlots, int PipeCapacity);

    // Probe parameters: ProbeScreen gets ExtraPipes on area 0 and
    // ExtraLayers test layers of ExtraLayerScalers scalers (small ones doubled
    // when DoubleSmallLayers); ReducedScreen loses RemovedPipes and its last
    // RemovedLayers layers. The screen count names no screen.
    bool PreMatrixTryFit(int ProbeScreen, int ExtraPipes, int ExtraLayers, int ExtraLayerScalers,
                         bool DoubleSmallLayers, int ReducedScreen, int RemovedPipes, int RemovedLayers);
    bool ComputeScreen(int Screen, int ProbeScreen, int ExtraPipes, int ExtraLayers, int ExtraLayerScalers,
                       bool DoubleSmallLayers, int ReducedScreen, int RemovedPipes, int RemovedLayers);
    bool DetermineScalerConfiguration();
    // After the plain fit of a pass: measures the spare capacity (pending),
    // fits again, scrambles (applied, or when asked) and unwinds stacking.
    bool ProcessScreen(bool Fitted, bool Pending);
    void PreConfigFixScalerLayer(int Screen);
    void PreConfigScrambleScalers(int First, int Last);
    void PreConfigScrambleMe();
    // Bits 0..30 of an area bit array as a non-negative integer.
    int AreaBitArayToSDWord(QBitArray const &Bits) const;

    T_SIZES const &Sizes() const { return Dimensions; }

    TPreData PreData;
    QList<CLASS_ABSTRACT_2D_ALGO *> AlgoList;
    bool ScrambleState = false;

private:
    int MeasureLayers(int Screen, int Size, bool DoubleSmall, int Limit);
    T_SIZES Dimensions;
};

#endif
