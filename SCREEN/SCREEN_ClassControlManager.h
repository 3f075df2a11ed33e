#ifndef SCREEN_CLASSCONTROLMANAGER_H
#define SCREEN_CLASSCONTROLMANAGER_H

// Take control of the 48 screen auxiliary groups: take, take up, take down,
// cut, T-bar, step back and copy from main. Publishes the group status (which
// live preset buffer is on program), the T-bar status and the take direction.

#include <QBitArray>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariant>

class CLASS_VARS;

class CLASS_CONTROL_MANAGER : public QObject
{
public:
    explicit CLASS_CONTROL_MANAGER(QObject *Parent = nullptr);

    void SLOT_ScreenAuxGroupStatusIsUsedOrNot(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                              QVariant const &Value);
    void SLOT_TakeCutChangeValue(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_TBarChangeVlaue(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_StepBackChangeValue(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_TakeIsUp(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_TakeIsDown(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_Take(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_PresetCopyFromMain(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);

    void TimerEvent();
    void TakeWithToggleOff(int Group);
    // Copies one layer of one screen from one live preset buffer to another.
    void CopyPresetVarsToPreview(int Screen, int SourcePreset, int Layer, int DestinationPreset);

    QTimer const &GetPauseTakeTimer() const { return PauseTakeTimer; }
    QBitArray const &GetPendingTakes() const { return PendingTakes; }

private:
    // Copy step of the layer sweep, for preset pass P and layer L.
    template <typename STEP> void LayerSweep(int Group, STEP const &Step);
    void StartPause(int Group, CLASS_VARS *TimeVar);
    int Status(int Group);
    int PresetVar(CLASS_VARS *Var, int Group);
    void SetStatusAndTBar(int Group, int TBar, int Status);

    int TBarMax = 0;
    int TBarMin = 0;
    QTimer PauseTakeTimer;
    QBitArray PendingTakes;
};

#endif
