#ifndef PRESET_CLASSLAYERMONITOR_H
#define PRESET_CLASSLAYERMONITOR_H

// Layer memories: 50 slots that each keep one layer of a live preset (the
// families of the categories chosen per screen, the source screen's size and
// the layer's capability). Serves the save, recall, erase and erase-all
// requests; a recall may rescale positions and sizes to the destination
// screen. Everything it knows is in variables.

#include <QObject>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;

class CLASS_LAYER_MONITOR : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_LAYER_MONITOR(QObject *Parent = nullptr);

public slots:
    void Slot_SaveScreenLayerRequest(CLASS_VARS *pDesc, QStringList const &Sources, int linearIndex,
                                     QVariant const &value);
    void Slot_RecallScreenLayerRequest(CLASS_VARS *pDesc, QStringList const &Sources, int linearIndex,
                                       QVariant const &value);
    void Slot_ResetScreenLayerRequest(CLASS_VARS *pDesc, QStringList const &Sources, int linearIndex,
                                      QVariant const &value);
    void Slot_DeleteAllScreenLayerRequest(CLASS_VARS *pDesc, QStringList const &Sources, int linearIndex,
                                          QVariant const &value);
};

#endif
