#ifndef INPUT_CLASSINPUTSETTING_H
#define INPUT_CLASSINPUTSETTING_H

// The 38 picture settings of every input plug and the 200 setting memories:
// an input whose source is detected takes the memory that fits it best, a
// source without memory gets a free one once a setting leaves its default,
// memory changes reach every input that uses the memory, and inputs are
// reset on request or when their signal goes away.

#include "QT_UTILS/UTILS_VarEvtSrc.h"

#include <QObject>
#include <QVariant>

#include <functional>

class CLASS_VARS;
typedef int SDWord;

// Whether the identity of memory Slot (1 to 200) meets every mandatory
// condition for the current source of the input plug.
bool DoesSlotFitMandatories(int Slot, int InputPlugIndex);
// Whether one of the input plug's 38 live settings differs from its default.
bool DoesInputSettingDifferFromDefault(int InputPlugIndex);

class CLASS_INPUT_SETTING : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_INPUT_SETTING(QObject *Parent = nullptr);

    // Applies a changed memory (linear index) to the inputs with a valid
    // signal that use it: Apply(input plug), then their update notification.
    static void PropagateNewMemSettingToInput(int SettingsMemoryIndex, std::function<void(int)> const &Apply);
    // Decides again which memory the input plug uses after its signal changed.
    void InputSignalChanged(int InputPlugIndex);
    // The 38 live settings of the input plug back to their defaults.
    static void ResetInputSetting(int InputPlugIndex);

    // Detaches the input plug, then loads the best fitting memory, or saves
    // non-default settings into a free one.
    void FindSlotForInput(int InputPlugIndex);
    // Saves the settings of an input plug with a valid signal, no memory and
    // a setting away from its default into a free memory.
    void AttributeFreeSlot(int InputPlugIndex);
    // The memory to save into, invalidated first when it held one.
    int GetFreeSlot();
    void SaveInputToMem(int InputPlugIndex, int Slot);
    void LoadMemToInput(int Slot, int InputPlugIndex);

    // The last use stamp handed out.
    quint32 AgeLastUsed() const { return ageLastUsed; }

public slots:
    void SLOT_ChangeMemSourceRequest(CLASS_VARS *pDesc, T_VAR_EVT_SRC, SDWord inputPlugIndex, QVariant);
    void SLOT_ResetInputRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord inputPlugIndex, QVariant isRequest);
    void SLOT_MemInvalidRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord settingsMemoryIndex, QVariant isValid);
    void SLOT_DeleteAllMemoryRequest(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord, QVariant isRequest);

private:
    quint32 ageLastUsed = 0;
};

#endif
