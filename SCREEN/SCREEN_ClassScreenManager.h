#ifndef SCREEN_CLASSSCREENMANAGER_H
#define SCREEN_CLASSSCREENMANAGER_H

// Geometry status of the 48 screens and the 24 outputs: screen sizes from
// free or grid canvases with the grid status, output positions on their
// screen, the output screen configuration (pitch ratios and rotation) and the
// placement of every output's slices. Changes mark screens and outputs; one
// debounced update pass recomputes them once the start-up synchronisation has
// finished. Also mirrors the unmodified request of a screen preset.

#include <QBitArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <functional>

class CLASS_VARS;

class CLASS_SCREEN_MANAGER : public QObject
{
public:
    enum T_COMPUTATION
    {
        COMPUTE_SCREEN_AUX,
        COMPUTE_OUTPUT_SCREEN_CFG,
        COMPUTE_OUTPUT_SLICE
    };

    explicit CLASS_SCREEN_MANAGER(QObject *Parent = nullptr);

    void GridUpdate(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void CanvasUpdate(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void ScreenModeChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void OutputParametersChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void OutputGroupModeChanged(CLASS_VARS const *Var, QStringList const &Sources, int LinearIndex,
                                QVariant const &Value);
    void OutputSelectChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_UpdateCfgRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SliceUpdate(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SliceParametersChanged(CLASS_VARS const *Var, QStringList const &Sources, int LinearIndex,
                                QVariant const &Value);
    void SLOT_PresetUnmodified(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);

    void UpdateEvent();

    void ComputeScreenAux(int Screen);
    void ComputeOutputSliceConfig(int Output);
    void ComputeOutputScreenConfig(int Output);
    void SetDefaultGridPos(int LinearIndex);

    QList<int> const &GetScreenAuxSelectCache() const { return ScreenAuxSelectCache; }
    QBitArray const &GetScreenAuxToUpdate() const { return ScreenAuxToUpdate; }
    QBitArray const &GetOutputScreenCfgToUpdate() const { return OutputScreenCfgToUpdate; }
    QBitArray const &GetOutputSliceToUpdate() const { return OutputSliceToUpdate; }
    QTimer const &GetUpdateTimer() const { return UpdateTimer; }
    bool IsStartupConfigPending() const { return StartupConfigPending; }
    // Told of every computation of an update pass just before it runs.
    void SetComputeObserver(std::function<void(T_COMPUTATION, int)> const &Observer) { ComputeObserver = Observer; }

private:
    void Mark(QBitArray &Bits, int Bit);

    QList<int> ScreenAuxSelectCache;
    QBitArray ScreenAuxToUpdate;
    QBitArray OutputScreenCfgToUpdate;
    QBitArray OutputSliceToUpdate;
    QTimer UpdateTimer;
    bool StartupConfigPending = true;
    std::function<void(T_COMPUTATION, int)> ComputeObserver;
};

#endif
