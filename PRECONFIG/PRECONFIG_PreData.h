#ifndef PRECONFIG_PREDATA_H
#define PRECONFIG_PREDATA_H

// The pre-matrix: what every screen asks of the processing cells (outputs,
// layers, areas) and how its layer units are spread over the scalers and
// cell pipes. Plain values, copied whole by the allocation.
//
// Scaler s belongs to cell s / 8; pipe p to cell p / 8. A layer of n scalers
// is the run n, n - 1, ..., 1 of unit entries; an entry is a head when it is
// the first one or its predecessor is not greater. A screen pipe n is stored
// as n + 1 in a scaler's pipeUse.

#include <QBitArray>
#include <QVector>

#include <array>

constexpr int PREDATA_PIPES_PER_SCALER = 8;
constexpr int PREDATA_PIPES_PER_CELL = 8;

struct TPreDataScaler
{
    std::array<int, PREDATA_PIPES_PER_SCALER> pipeUse{}; // 0, or screen pipe + 1
    std::array<int, PREDATA_PIPES_PER_SCALER> pipeIndex{}; // global index of the cell's pipe j
    int screen = 0;
    int unit = 0;
    bool inUse = false;
};

struct TPreDataCell
{
    int reserved = 0;
    bool present = false;
    bool blocked = false;
};

struct TPreDataPipe
{
    bool present = false;
    bool used = false;
};

struct TPreDataScreen
{
    // Inputs (screen load)
    QVector<int> outputPipes; // per output: pipes it needs
    QVector<int> outputAreas; // per output: its area (0..23)
    QVector<int> layerScalers; // per layer: scalers it needs
    QVector<int> layerCutAndFill; // per layer: 0 or 1
    QVector<QBitArray> layerAreas;
    QBitArray screenAreas;
    int mode = 0; // ENUM_SCREEN_MODE: 0 DISABLED, 1 FREESTYLE, 2 STACKED
    int mixingMode = 0; // ENUM_MIXING_MODE
    bool isSeamless = false;
    bool paired = false; // every unit takes a scaler pair
    bool excluded = false; // perspective: takes nothing here
    bool isUsingGhost = false;
    // Derived by each fit
    QVector<int> units;
    QVector<QBitArray> unitAreas;
    QVector<bool> unitPaired;
    bool noBackgroundPipes = false;
    int pipeCount = 0;
    QVector<int> areaPipes; // per area: pipes of that area
    QVector<int> allUnits; // every layer unit, paired ones doubled
    QVector<QBitArray> allUnitAreas;
    QVector<bool> allUnitCutAndFill;
    QVector<QBitArray> reservedAreas;
    QVector<int> freeLayers; // capacity results, per layer capability 1..2
    QVector<int> freePairedLayers;
    int freePipes = 0;
    // Working copies of the 2D allocation
    int workPipeCount = 0;
    int workUnitCount = 0;
    QVector<int> workUnits;
    int layerErrorCount = 0;
    int outputErrorCount = 0;
};

struct TPreData
{
    QVector<TPreDataScreen> screens;
    QVector<TPreDataScaler> scalers;
    QVector<TPreDataCell> cells;
    QVector<TPreDataPipe> pipes; // 8 per cell
    QVector<int> pipeOrder; // order in which background pipes are taken
    int pipeCapacity = 0;
    int pipesClaimed = 0;
};

#endif
