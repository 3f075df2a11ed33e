#ifndef PRECONFIG_CLASSMOCPRECONFIG_H
#define PRECONFIG_CLASSMOCPRECONFIG_H

// Pre-configuration of the two monitoring outputs: pending
// (xMONITORING_PRECONFIG_) and applied (xMONITORING_CONFIG_) sets, their
// apply, recall and reload, and their validation on its own debounce timer
// once the start-up synchronisation has finished. Driven by variables only.

#include "PRECONFIG_ClassTimer.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;

struct TMocData
{
    int Capability = 0; // ENUM_OUTPUT_CAPABILITIES: 0 OFF, 1 DUAL, 2 4K
    int PlugMode = 0; // ENUM_OUTPUT_PLUG_MODE
    int DpBoxMode = 0; // ENUM_DP_BOX_MODE
    int Group = 0; // ENUM_OUTPUT_GROUP
    bool InhibitDuplicated = false;
    int StatusGlobal = 0; // ENUM_OUTPUT_STATUS
    int StatusCapability = 0;
    int StatusPlugMode = 0;
    int StatusOutputRef = 0; // ENUM_MOC_OUTPUT: the output whose picture this one shows
    int StatusDpBoxMode = 0;
    int StatusGroup = 0;
};

struct TMocEntry
{
    bool Available = false;
    int OutputIndex = 0;
    TMocData Pending;
    TMocData Applied;
};

class CLASS_MOC_PRECONFIG : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_MOC_PRECONFIG(QObject *Parent = nullptr);
    ~CLASS_MOC_PRECONFIG() override;

    void TimerEvent();
    void SetPlugModeValidity(int PlugType, int Output);

    void SLOT_AvailableHasChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_UpdatePlugType(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_ConfigUpdate(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_PreConfigUpdate(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_PreConfigApply(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_PreConfigRecall(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);

    TMocEntry const *GetEntry(int Position) const { return Entries.at(Position); }
    TMocEntry *GetEntry(int Position) { return Entries[Position]; }
    int GetEntryCount() const { return Entries.size(); }
    bool IsPreconfigInError() const { return PreconfigInError; }
    bool IsConfigInError() const { return ConfigInError; }
    CLASS_PRECONFIG_TIMER const &GetTimer() const { return Timer; }

private:
    void LaunchTimer();
    void Reload(TMocData TMocEntry::*Set, bool Applied);
    // Effective values of one set; Used marks the outputs that show a picture
    // of their own.
    void Validate(TMocEntry *Entry, TMocData TMocEntry::*Set, bool Applied, QBitArray &Used);
    // Writes the statuses of one set to its variables; false, traced, when
    // an output has no linear index.
    bool PublishStatuses(bool Applied);
    bool PendingPass();
    bool AppliedPass();

    QList<TMocEntry *> Entries;
    bool PreconfigInError = false;
    bool ConfigInError = false;
    bool PendingDirty = false;
    bool AppliedDirty = false;
    CLASS_PRECONFIG_TIMER Timer;
};

#endif
