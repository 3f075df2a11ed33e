#ifndef MACHINE_CONFIG_CLASSPROCLAYERSTATUS_H
#define MACHINE_CONFIG_CLASSPROCLAYERSTATUS_H

// Status of every layer of every screen and auxiliary screen in its down and
// up presets: the capability a layer's source needs against what the layer
// offers (screens), or the layers a source occupies (auxiliary screens).

#include "QT_UTILS/UTILS_VarEvtSrc.h"

#include <QObject>
#include <QTimer>
#include <QVariant>

class CLASS_VARS;

class CLASS_PROC_LAYER_STATUS : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_PROC_LAYER_STATUS(QObject *Parent = nullptr);

    void RefreshAllScreen();
    void RefreshLayerStatut(int Layer, int Screen);
    void RefreshAuxScreenLayerStatut(int Screen);

    void LayerContentChangedRequest(CLASS_VARS *Var, T_VAR_EVT_SRC const &Sources, int LinearIndex,
                                    QVariant const &Value);
    void LayerCapabilityChangedRequest(CLASS_VARS *Var, T_VAR_EVT_SRC const &Sources, int LinearIndex,
                                       QVariant const &Value);
    void PresetUpDownChangedRequest(CLASS_VARS *Var, T_VAR_EVT_SRC const &Sources, int LinearIndex,
                                    QVariant const &Value);
    void StillInputConfigChangedRequest(CLASS_VARS *Var, T_VAR_EVT_SRC const &Sources, int LinearIndex,
                                        QVariant const &Value);

    QTimer const &RefreshTimer() const { return *Timer; }

private:
    void RefreshScreenLayer(int Screen, int Layer);

    QTimer *Timer;
};

#endif
