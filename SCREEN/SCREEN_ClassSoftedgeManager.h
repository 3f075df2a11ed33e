#ifndef SCREEN_CLASSSOFTEDGEMANAGER_H
#define SCREEN_CLASSSOFTEDGEMANAGER_H

// Soft-edge status of the 24 outputs: for each edge the blending band, its
// curve and its black level, copied from the output's free settings on a
// free canvas, or taken from the spacing and the settings of the grid line the
// edge lies on (screen grid or the output group's slice grid) on a grid
// canvas. Changes mark outputs; one debounced update pass recomputes them once
// the start-up synchronisation has finished.

#include <QBitArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <functional>

class CLASS_VARS;

class CLASS_SOFTEDGE_MANAGER : public QObject
{
public:
    explicit CLASS_SOFTEDGE_MANAGER(QObject *Parent = nullptr);

    void OutputSelectChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void OutputSoftegeCanvasAreaHasChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                           QVariant const &Value);
    void OutputSoftegeCanvasAreaCurvePointHasChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                                     QVariant const &Value);
    void OutputSoftegeGridCoveringHasChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                             QVariant const &Value);
    void OutputSoftegeGridAreaHasChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                         QVariant const &Value);
    void OutputSoftegeGridAreaCurvePointHasChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                                   QVariant const &Value);
    void OutputSoftegeGridOutputHasChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                           QVariant const &Value);
    void OutputSliceSoftegeGridCoveringHasChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                                  QVariant const &Value);
    void OutputSoftedgeSliceAreaHasChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                           QVariant const &Value);
    void OutputSliceSoftegeCanvasAreaCurvePointHasChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                                          QVariant const &Value);
    void OutputSliceSoftegeGridOutputHasChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                                QVariant const &Value);
    void ScreenModeChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);

    void UpdateEvent();
    void ComputeOutput(int Output);

    QList<int> const &GetScreenAuxSelectCache() const { return ScreenAuxSelectCache; }
    QBitArray const &GetOutputToUpdate() const { return OutputToUpdate; }
    QTimer const &GetUpdateTimer() const { return UpdateTimer; }
    // Told of every output computation of an update pass just before it runs.
    void SetComputeObserver(std::function<void(int)> const &Observer) { ComputeObserver = Observer; }

private:
    void MarkOutputOf(CLASS_VARS *Var, int LinearIndex);
    void MarkScreen(int Screen);
    void MarkOnScreen(int Screen, int Output);

    QList<int> ScreenAuxSelectCache;
    QBitArray OutputToUpdate;
    QTimer UpdateTimer;
    std::function<void(int)> ComputeObserver;
};

#endif
