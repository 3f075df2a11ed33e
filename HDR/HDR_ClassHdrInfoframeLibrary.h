#ifndef HDR_CLASSHDRINFOFRAMELIBRARY_H
#define HDR_CLASSHDRINFOFRAMELIBRARY_H

// The HDR infoframe library: 104 HDR static metadata records in persistent
// bank variables (100 user slots, 4 default slots). A slot is captured from
// an input, edited and validated, or erased; each output plug applies the
// slot it chooses, and the library counts the plugs that use each slot.

#include "QT_UTILS/UTILS_VarEvtSrc.h"

#include <QList>
#include <QObject>
#include <QVariant>

class CLASS_VARS;
typedef int SDWord;

namespace LUT
{
class CLASS_HDR_INFOFRAME_LIBRARY : public QObject
{
    Q_OBJECT
public:
    // One field of the HDR static metadata: in the bank, on an input plug, on an output plug.
    struct T_FIELD
    {
        CLASS_VARS *Bank;
        CLASS_VARS *Input;
        CLASS_VARS *Output;
    };
    // The thirteen fields in record order.
    static QList<T_FIELD> Fields();

    explicit CLASS_HDR_INFOFRAME_LIBRARY(QObject *parent = nullptr);
    ~CLASS_HDR_INFOFRAME_LIBRARY() override;

    // Applies the plug's chosen slot to it (nothing before the start-up synchronisation ends).
    void UpdateOutputInfoframe(int output, int plug);
    // Every output plug, then the "used" flag of every slot no plug takes.
    void SynchroFinished();

    int GetAppliedSlot(int output) const { return appliedSlots.value(output, -1); }
    int GetUseCount(int slot) const { return useCounts.value(slot, -1); }

public slots:
    void SLOT_LoadFromInputRequest(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                   QVariant newValue);
    void SLOT_EraseOne(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex, QVariant newValue);
    void SLOT_EraseAll(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex, QVariant newValue);
    void SLOT_OutPlugInfoframeSettingChangedRequest(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                                    QVariant newValue);
    void SLOT_UpdateFromLibRequest(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex,
                                   QVariant newValue);

private:
    void EraseSlot(int linearIndex);
    // Takes the output off its applied slot, writing the slot's "used" flag false at count 0.
    void ReleaseApplied(int output);

    QList<int> appliedSlots;
    QList<int> useCounts;
};
} // namespace LUT

#endif
