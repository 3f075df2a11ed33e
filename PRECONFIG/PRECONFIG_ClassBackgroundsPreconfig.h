#ifndef PRECONFIG_CLASSBACKGROUNDSPRECONFIG_H
#define PRECONFIG_CLASSBACKGROUNDSPRECONFIG_H

// Native background sets: inputs and stills declared native of an output
// become layer sources that the output's native sets may use, and every
// choice of a screen's native sets is marked valid or not against the
// applied output configuration. A full pass runs at construction and after
// each apply of the input, output or still-slot configuration; one entry is
// re-evaluated when its layer source changes.

#include <QBitArray>
#include <QList>
#include <QObject>
#include <QVariant>

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

class CLASS_BACKGROUNDS_PRECONFIG : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_BACKGROUNDS_PRECONFIG(QObject *Parent = nullptr);
    ~CLASS_BACKGROUNDS_PRECONFIG() override;

    // Rebuilds the live-input sources (bits 1 to 32) of every output.
    void ParseInputs();
    // Rebuilds the still sources (bits 33 to 80) of every output.
    void ParseStills();
    // Evaluates every (screen, native set, output) entry.
    void UpdateNativeSetScreenOutputValid();

public slots:
    void SLOT_NativeSetChanged(CLASS_VARS *pDesc, T_VAR_EVT_SRC src_event, SDWord linearIndex, QVariant value);
    void SLOT_PreconfigChangedInput(CLASS_VARS *pDesc, T_VAR_EVT_SRC src_event, SDWord linearIndex, QVariant value);
    void SLOT_PreconfigChangedStill(CLASS_VARS *pDesc, T_VAR_EVT_SRC src_event, SDWord linearIndex, QVariant value);

private:
    // Clears the bits First..Last of every output, leaving the rest.
    void ClearSources(int First, int Last);
    // Publishes the sources of the outputs named now or by the previous pass
    // of the same kind, then remembers the outputs named now.
    void PublishSources(QBitArray const &Named, QBitArray &PreviouslyNamed);

    QList<QBitArray> OutputSources; // entry N: output N, one bit per ENUM_INPUTLAYER value
    QBitArray InputNamedOutputs; // outputs named by the last input pass
    QBitArray StillNamedOutputs; // outputs named by the last still pass
};

// Evaluates and writes one entry of the native-set validity: whether layer
// source Source (ENUM_INPUTLAYER) chosen for Output in native set NativeSet
// of Screen can be shown.
void UpdateNativeSetEntryValid(int Screen, int NativeSet, int Output, int Source);

#endif
