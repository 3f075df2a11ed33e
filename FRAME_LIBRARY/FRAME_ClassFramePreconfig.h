#ifndef FRAME_CLASSFRAMEPRECONFIG_H
#define FRAME_CLASSFRAMEPRECONFIG_H

// Pending and applied format configuration of the 48 still slots: the number
// of consecutive slots a frame of each output format needs at the internal
// frame rate, the formats each slot can take, which slots are used, and the
// apply and recall requests between the two configurations. Main thread.

#include <QBitArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariant>

class CLASS_VARS;

class CLASS_FRAME_PRECONFIG : public QObject
{
public:
    struct T_STILL_SLOT_PRECONFIG
    {
        bool Available = false;
        int Slot = 0;
        int PendingFormat = 0;
        int PendingCapability = 0;
        QBitArray PendingFormatValidity;
        int PendingStatus = 0;
        int PendingStatusCapability = 0;
        int AppliedFormat = 0;
        int AppliedCapability = 0;
        int AppliedStatus = 0;
        int AppliedStatusCapability = 0;
    };

    // Slots of one frame card; a frame never spans two cards.
    static constexpr int SLOTS_PER_CARD = 24;
    static constexpr int MAX_FRAME_SLOTS = 2;

    explicit CLASS_FRAME_PRECONFIG(QObject *Parent = nullptr);
    ~CLASS_FRAME_PRECONFIG() override;

    void TimerEvent();
    // Capacity of every output format at a master frame rate in mHz.
    void UpdateFormatCapacity(int FrameRate);
    // A format of that capacity fits at that slot.
    static bool FormatFitsSlot(int Capacity, int Slot);

    void SLOT_AvailableHasChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_PreConfigUpdate(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_ConfigUpdate(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_PreConfigApply(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_PreConfigRecall(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_CustomFormatIsValid(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_CustomFormatUpdateValidity(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                         QVariant const &Value);
    void SLOT_IntFrameRateMasterChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant Value);

    QList<T_STILL_SLOT_PRECONFIG> const &GetSlotRecords() const { return SlotRecords; }
    QList<int> const &GetFormatCapacity() const { return FormatCapacity; }
    QTimer const &GetTimer() const { return Timer; }
    bool PendingIsDirty() const { return PendingDirty; }
    bool AppliedIsDirty() const { return AppliedDirty; }

private:
    void StartTimer();
    void PendingPass();
    void AppliedPass();
    int CustomCapacity(int Format) const;

    QList<T_STILL_SLOT_PRECONFIG> SlotRecords;
    bool PendingError = false;
    bool AppliedError = false;
    bool PendingDirty = false;
    bool AppliedDirty = false;
    // The first expiry after the synchronisation has let the recall and
    // update it requests arrive.
    bool AfterSynchro = false;
    QList<int> FormatCapacity;
    QList<int> FormatValues;
    QTimer Timer;
};

#endif
