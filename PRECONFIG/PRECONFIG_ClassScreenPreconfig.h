#ifndef PRECONFIG_CLASSSCREENPRECONFIG_H
#define PRECONFIG_CLASSSCREENPRECONFIG_H

// Pre-configuration of the 24 screens: in-memory copies of the pending
// (xPRESCREEN_) and applied (xCONFIGSCREEN_) settings, the request slots of
// the cycle (pending update, apply, applied update, recall), and the
// processing pass that loads every screen into the pre-matrix, fits it into
// the processing cells and publishes the screen, layer, scaler, pipe and
// output statuses, and, for the applied set, the bridge variables.

#include "PRECONFIG_ScreenAllocation.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>

class CLASS_OUT_PRECONFIG;
class CLASS_VARS;
struct TOutputData;

struct TScreenData
{
    int Mode = 0; // ENUM_SCREEN_MODE: 0 DISABLED, 1 FREESTYLE, 2 STACKED
    int MixingMode = 0; // ENUM_MIXING_MODE
    QVector<int> LayerCapabilities; // layers 1..128 (ENUM_LAYER_CAPABILITIES)
    QVector<int> LayerCutAndFill;
    int IsPerspective = 0;
    int StatusMode = 0; // what the last pass of the set worked with
    int StatusMixingMode = 0;
    int StatusIsSeamless = 0;
    int StatusIsPerspective = 0;
};

struct TScreenEntry
{
    int Screen = 0;
    TScreenData Pending;
    TScreenData Applied;
};

class CLASS_SCREEN_PRECONFIG : public QObject, public CLASS_SCREEN_ALLOCATION
{
    Q_OBJECT
public:
    CLASS_SCREEN_PRECONFIG(CLASS_OUT_PRECONFIG *OutputPreconfig, QObject *Parent = nullptr);
    ~CLASS_SCREEN_PRECONFIG() override;

    // Re-reads the pending mode, mixing mode and perspective of every screen.
    void PreConfigUpdate();
    // One processing tick; a pass that stopped asks for another.
    void TimerProcess();
    // The pending pass, then the applied pass, of the sets that are dirty;
    // false when a pass stopped on an index that cannot be linearised.
    bool ScreenProcess();
    // Rebuilds the pre-matrix: cells as present, everything free and empty.
    void ConfigCleanAll();
    // Fills the inputs of one screen of the pre-matrix from the pending (or
    // applied) settings and output records.
    void PreConfigLoadScreen(int Screen, bool Pending);
    // Publish the pending statuses, the applied statuses and the bridge.
    void PreconfigWrite();
    void ConfigWrite();
    void PreconfigSetScrambleState(bool State);

    TScreenEntry const *GetScreenEntry(int Position) const { return ScreenList.at(Position); }
    int GetScreenCount() const { return ScreenList.size(); }
    bool IsPreconfigInError() const { return PreconfigInError; }
    bool IsConfigInError() const { return ConfigInError; }
    bool IsPendingDirty() const { return PendingDirty; }
    bool IsAppliedDirty() const { return AppliedDirty; }
    bool IsPreconfigChanged() const { return PreconfigChanged; }

    void SLOT_OutputconfigHasChanged(bool Pending);
    void SLOT_ConfigUpdate(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_PreConfigApply(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_PreConfigRecall(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);

signals:
    void SIGNAL_NeedUpdate();

private:
    // Re-reads the mode, mixing mode and perspective of one set of every
    // screen; false, traced under Function's name, at a screen without a
    // linear index (the screens before it keep what was read).
    bool ReloadModes(bool Applied, char const *Function);
    // The pre-matrix rebuilt from one set and fitted: ProcessScreen's result.
    bool FitSet(bool Pending);
    // What a pass does after an output's status rule and its published
    // screen selection and auxiliary layers.
    typedef std::function<void(int Output, int LinearIndex, TOutputData const &Record, bool Advanced)> T_OUTPUT_TAIL;
    // The status rule of every output of one set and its publication, then
    // Tail; false, traced, at an output without a linear index.
    bool PublishOutputs(bool Pending, T_OUTPUT_TAIL const &Tail);
    // The mode statuses of every screen of one set, then Tail (when given),
    // which may stop the walk; false, traced, at a screen without a linear
    // index, and when Tail stops it.
    bool PublishScreens(bool Pending, std::function<bool(TScreenEntry const *)> const &Tail);
    bool PendingPass();
    bool AppliedPass();
    // Mode fields of both halves and of the pre-matrix, then the screen load.
    void LoadScreens(bool Pending);
    TOutputData *OutputData(int Output, bool Pending) const;
    void OutputStatusRule(int Output, bool Pending);
    void PublishAuxLayers(int Output, int LinearIndex, bool Pending, bool Advanced);
    // Whether a screen's pending statuses differ from its applied ones;
    // false in *Ok when a screen-layer index cannot be linearised.
    bool ScreenDiffers(TScreenEntry const *Entry, bool *Ok) const;

    QList<TScreenEntry *> ScreenList;
    bool PreconfigInError = false;
    bool ConfigInError = false;
    bool PendingDirty = false;
    bool AppliedDirty = false;
    bool PreconfigChanged = false;
    CLASS_OUT_PRECONFIG *OutputPreconfig = nullptr;
};

#endif
