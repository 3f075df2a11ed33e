#ifndef PRECONFIG_CLASSOUTPUTPRECONFIG_H
#define PRECONFIG_CLASSOUTPUTPRECONFIG_H

// Pre-configuration of the 24 outputs: in-memory copies of the pending
// (xPREOUTPUT_) and applied (xCONFIGOUTPUT_) commands and of their validated
// results, the request slots of the cycle (pending update, apply, applied
// update, recall), the validation pass that publishes the output statuses,
// and read access to the sets for the screen pre-configuration.

#include <QBitArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

// One set of an output: the commands (fields Mode to HelperRate), the
// effective values that validation settles (Status...), and working data.
struct TOutputData
{
    int Mode = 0; // ENUM_OUTPUT_MODE: 0 SCREEN, 1 AUX
    int PlugMode = 0; // ENUM_OUTPUT_PLUG_MODE: 0 GROUP, 1 DPBOX
    int Capability = 0; // ENUM_OUTPUT_CAPABILITIES
    int AuxCapability = 0;
    int ScreenAuxSelect = 0; // ENUM_SCREENAUX_SELECT
    int DpBoxMode = 0; // ENUM_DP_BOX_MODE: 0 none, 1 4X1, 2 2X2, 3 1X4
    bool RotationEnable = false;
    int Group = 0; // ENUM_OUTPUT_GROUP
    int AreaSelect = 0; // ENUM_SCREEN_AREA
    bool InhibitDuplicated = false;
    bool CloneEnable = false;
    int CloneSource = 0; // ENUM_OUTPUT
    int HelperFormatMode = 0; // ENUM_OUTPUT_FORMAT_MODE: 0 FRAMELOCK, 1 MASTER
    int HelperFormat = 0; // ENUM_OFORMAT_NAME
    QBitArray HelperFormatValidity;
    int HelperRate = 0; // ENUM_OFIELDRATE_NAME
    QBitArray HelperRateValidity;
    int StatusMode = 0;
    int StatusPlugMode = 0;
    int StatusCapability = 0;
    int StatusAuxCapability = 0;
    int StatusGlobal = 0; // ENUM_OUTPUT_STATUS
    int StatusOutputRef = 0;
    int StatusScreenAuxSelect = 0;
    int StatusDpBoxMode = 0;
    int StatusRotationEnable = 0; // 0 or 1
    int StatusGroup = 0;
    int StatusHelperFormatMode = 0;
    int StatusHelperFormat = 0;
    int StatusHelperRate = 0;
    QBitArray CloneValidity; // bit j: output j may be this output's clone source
    int GroupedCount = 0; // following outputs this output marks GROUPED
};

struct TOutputEntry
{
    bool Available = false;
    bool HelperError = false; // the pending format needs no usable capacity
    int OutputIndex = 0;
    TOutputData Pending;
    TOutputData Applied;
};

class CLASS_OUT_PRECONFIG : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_OUT_PRECONFIG(QObject *Parent = nullptr);
    ~CLASS_OUT_PRECONFIG() override;

    // Sets by list position (the output number); the position is not checked.
    TOutputData const *GetOutputPreconfigData(int Position) const { return &OutputList.at(Position)->Pending; }
    TOutputData *GetOutputPreconfigData(int Position) { return &OutputList[Position]->Pending; }
    TOutputData const *GetOutputConfigData(int Position) const { return &OutputList.at(Position)->Applied; }
    TOutputData *GetOutputConfigData(int Position) { return &OutputList[Position]->Applied; }
    TOutputEntry const *GetOutputEntry(int Position) const { return OutputList.at(Position); }
    int GetOutputCount() const { return OutputList.size(); }
    bool IsOutputPreconfigInError() const { return PreconfigInError; }
    bool IsOutputConfigInError() const { return ConfigInError; }
    bool IsPendingDirty() const { return PendingDirty; }
    bool IsAppliedDirty() const { return AppliedDirty; }
    // True when an output's applied set differs from its pending set in the
    // fields the screens and the hardware depend on.
    bool IsOutputConfigHasChanged() const;

    // Re-reads the pending commands of every output and asks for a pass.
    void PreConfigUpdate();
    // One processing tick: the validation pass; a failed pass asks for another.
    void TimerProcess();
    // Validates the dirty sets and publishes their statuses; false when an
    // output number has no linear index.
    bool OutputProcess();
    // Publishes the plug modes an output offers.
    void SetPlugModeValidity(int PlugType, int Output);

    void SLOT_AvailableFirstInit(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_UpdatePlugType(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_ConfigUpdate(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_PreConfigApply(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_PreConfigRecall(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_UpdateVirRate(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_CustomFormatIsValid(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);

signals:
    void SIGNAL_StatusConfig(Bool isPreconfig);
    void SIGNAL_NeedUpdate();

private:
    // A mirrored command or status: its pending and applied variables and
    // the field of TOutputData (an int or a bool one).
    struct T_FIELD
    {
        CLASS_VARS *Pending;
        CLASS_VARS *Applied;
        int TOutputData::*Int;
        bool TOutputData::*Bool;
        bool Stored; // read as the stored value, without the read hooks
    };
    static void Assign(TOutputData &Data, T_FIELD const &Field, QVariant const &Value);

    bool Linearise(TOutputEntry const *Entry, int *LinearIndex) const;
    void MarkDirty(bool Pending, bool Applied);
    // Stage 1 of a set: each output its own reference, an output present
    // available.
    void StartPass(TOutputData TOutputEntry::*Set);
    // Stage 3 of a set and its publication, output by output; false, traced,
    // at an output without a linear index.
    bool PairAndPublish(bool Applied);
    bool PendingPass();
    bool AppliedPass();
    void EvaluateFormats(TOutputEntry *Entry, int PlugType);
    // Stage 2, steps 2 to 8, of one entry of a set (Pending or Applied).
    void Spread(int Position, TOutputData TOutputEntry::*Set, bool Applied);
    // Stage 3, steps 2 to 4: clone pairs and clone source of one entry.
    bool ClonePairs(int Position, TOutputData TOutputEntry::*Set, bool Applied, bool *Active);
    void PublishPending(TOutputEntry const *Entry, int LinearIndex, bool Active);
    void PublishApplied(TOutputEntry const *Entry, int LinearIndex);

    QList<TOutputEntry *> OutputList;
    bool PreconfigInError = false;
    bool ConfigInError = false;
    bool PendingDirty = false;
    bool AppliedDirty = false;
    QVector<T_FIELD> Commands; // in the order of the pending update
    QVector<int> AppliedOrder; // positions in Commands, in the order of the applied update
};

#endif
