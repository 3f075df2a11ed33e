/*
 * Saves and recalls master presets, which hold references rather than layer data: for each
 * selected screen, a slot keeps the number of a preset memory, and the preset monitor moves the
 * actual content. A slot is either plain, pointing at numbered preset memories, or shadow,
 * pointing at memories derived from the slot and screen; its shadow flag decides which set of
 * variables a recall reads. Both operations also record which screens and which slot were last
 * loaded on program or preview. Status changes of the screen groups are followed to withdraw that
 * record once it no longer holds.
 */
#include "PRESET_ClassMasterPresetMonitor.h"

#include "PRESET_ClassPresetMonitor.h"
#include "PRESET_Helpers.h"
#include "PRESET_Model.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_StoreGroup.h"

// The constructor does not set this, so it stays null until other code assigns it.
CLASS_MASTER_PRESET_MONITOR *MasterPresetMonitorObj = nullptr;

namespace
{
QStringList const &Source = VAR_EVT_SRC_INTERNAL;

#define MASTER_LOCATION TRACE_LOCATION("PRESET/PRESET_ClassMasterPresetMonitor")

// ENUM_MASTER_MEM_SAVE_MODE
enum
{
    // The save checks the mode as a range from the first to the last of these, so the values must
    // stay contiguous.
    SAVE_FROM_PGM = 0,
    SAVE_FROM_PRW = 1,
    USE_EXISTING_MEMORIES = 2,
    SAVE_FROM_PGM_SHADOW = 3,
    SAVE_FROM_PRW_SHADOW = 4
};

// Besides being passed on as the preset mode, these serve as linear indexes into the two status
// variables that report what is loaded.
enum
{
    PROGRAM = 0,
    PREVIEW = 1
};

// Shadow slot of master slot Slot and screen Screen.
int ShadowSlot(int Slot, int Screen)
{
    // Gives each slot its own block of numbers, one per screen. If there were 10 screens, slot 2
    // and screen 3 would give 10 * 2 + 3 = 23, and slot 3 would start 10 higher.
    return ENUM_SCREENAUX_Desc->GetCount() * Slot + Screen;
}
}

CLASS_MASTER_PRESET_MONITOR::CLASS_MASTER_PRESET_MONITOR(CLASS_PRESET_MONITOR *Monitor, QObject *Parent)
    : QObject(Parent), PresetMonitor(Monitor)
{
    connect(xMASTERMEM_SAVE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_MASTER_PRESET_MONITOR::Slot_SaveMasterPresetRequest, Qt::QueuedConnection);
    connect(xMASTERMEM_RECALL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_MASTER_PRESET_MONITOR::Slot_RecallMasterPresetRequest, Qt::QueuedConnection);
    connect(xMASTERMEM_BANK_ERASE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_MASTER_PRESET_MONITOR::Slot_ResetMasterPresetRequest, Qt::QueuedConnection);
    connect(xMASTERMEM_BANK_ERASE_ALL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_MASTER_PRESET_MONITOR::Slot_DeleteAllMasterPresetRequest, Qt::QueuedConnection);
    // The starting statuses are read before the connection below is made, so the first event is
    // compared with a real previous status.
    for (int Group = DIM_SCREENAUXGROUP_Desc->GetMinValue(); Group <= DIM_SCREENAUXGROUP_Desc->GetMaxValue(); ++Group)
        GroupStatus.append(
            PresetHelpers_GetPresetStatusSimplified(xSCREENAUXGROUP_STATUS_Desc->GetVarSigned(Source, {Group})));
    connect(
        xSCREENAUXGROUP_STATUS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
        [this](CLASS_VARS *, QStringList const &, int Group, QVariant const &Value) {
            GroupStatusChanged(Group, Value.toInt());
        },
        Qt::QueuedConnection);
}

void CLASS_MASTER_PRESET_MONITOR::Slot_SaveMasterPresetRequest(CLASS_VARS *varDesc, QStringList const &,
                                                               int linearIndex, QVariant const &isARequest)
{
    // What it changes reaches the disk as a whole.
    VARSMEMFAT_STORE_GROUP const StoreGroup;
    if (!isARequest.toBool())
        return;
    QList<int> Index;
    varDesc->GetIndexInList(linearIndex, Index);
    // A missing index becomes -1 and goes on to the lookup below, which reports failure through
    // Ok, instead of reading past the list.
    int const Slot = Index.value(0, -1);
    bool Ok = false;
    int const SlotIndex = IDX_MASTERMEM_BANK_SLOT_Desc->GetLinearIndex({Slot}, &Ok);
    if (!Ok)
    {
        QvTracesLevelError(MASTER_LOCATION + "Unable to linearise the Master Preset Bank Slot Index", 0);
        return;
    }
    int SaveMode = xMASTERMEM_SAVE_MODE_Desc->GetVarSigned(Source, {});
    if (SaveMode < SAVE_FROM_PGM || SaveMode > SAVE_FROM_PRW_SHADOW)
    {
        QvTracesLevelError(MASTER_LOCATION + "MasterPreset save mode not handle", 0);
        // An unknown mode falls back to the one that stores only references, so no preset memory
        // is overwritten.
        SaveMode = USE_EXISTING_MEMORIES;
    }
    // Mode 4, for example, gives Shadow and StoresLive true with PREVIEW; mode 2 gives both false,
    // and the PROGRAM it falls to is then not used. Shadow implies StoresLive, as a shadow memory
    // has no content except what is saved into it.
    bool const Shadow = SaveMode == SAVE_FROM_PGM_SHADOW || SaveMode == SAVE_FROM_PRW_SHADOW;
    bool const StoresLive = SaveMode != USE_EXISTING_MEMORIES;
    int const Mode = SaveMode == SAVE_FROM_PRW || SaveMode == SAVE_FROM_PRW_SHADOW ? PREVIEW : PROGRAM;

    QBitArray const Screens = xMASTERMEM_FILTER_SCREEN_Desc->GetBoolArrayValue(Source, {});
    QBitArray const Categories = xMASTERMEM_FILTER_CATEGORY_Desc->GetBoolArrayValue(Source, {});
    QBitArray const Layers = xMASTERMEM_FILTER_LAYER_Desc->GetBoolArrayValue(Source, {});
    // This flag selects the variables that a recall reads. Those of the other kind keep what an
    // earlier save left in them.
    xMASTERMEM_BANK_SHADOW_Desc->LinearSetBool(Source, Shadow, SlotIndex);

    for (int Screen = DIM_SCREENAUX_Desc->GetMinValue(); Screen <= DIM_SCREENAUX_Desc->GetMaxValue(); ++Screen)
    {
        if (!PresetModel_Bit(Screens, Screen))
            continue;
        int const SlotScreen = IDX_MASTERMEM_BANK_SLOT_SCREEN_Desc->GetLinearIndex({Slot, Screen}, &Ok);
        if (!Ok)
        {
            QvTracesLevelError(MASTER_LOCATION + "Unable to linearise the Master Preset Mem Slot Screen index", 0);
            return;
        }
        if (Shadow)
        {
            // The number is computed, not chosen, so a shadow save leaves the numbered preset
            // memories alone. It is stored all the same, because the recall reads it from the
            // variable rather than computing it again.
            int const Stored = ShadowSlot(Slot, Screen);
            xMASTERMEM_BANK_SHADOW_SCREEN_PEMEM_Desc->LinearSetVarSigned(Source, Stored, SlotScreen);
            PresetMonitor->SavePresetToBankShadow(Screen, Mode, Stored, Categories, Layers);
            continue;
        }
        int const Stored = xMASTERMEM_SCREEN_PEMEM_Desc->GetVarSignedValue(Source, {Screen});
        // Only the number is kept. If that preset memory is saved again later, recalling this
        // master slot brings the newer content.
        xMASTERMEM_BANK_SCREEN_PEMEM_Desc->LinearSetVarSigned(Source, Stored, SlotScreen);
        if (StoresLive)
            PresetMonitor->SavePresetToBank(Screen, Mode, Stored, Categories, Layers);
    }

    (Shadow ? xMASTERMEM_BANK_SHADOW_FILTER_SCREEN_Desc : xMASTERMEM_BANK_FILTER_SCREEN_Desc)
        ->LinearSetBoolArray(Source, Screens, SlotIndex);
    // A save from live leaves the slot equal to what is on that output, so it is reported as
    // loaded there. Storing references alone says nothing about the live content, so the report
    // stays.
    if (StoresLive)
    {
        xMASTER_PRESET_STATUS_SCREENAUX_Desc->LinearSetBoolArray(Source, Screens, Mode);
        xMASTER_PRESET_LAST_LOADED_Desc->LinearSetVarUnsigned(Source, static_cast<unsigned int>(Slot), Mode);
    }
    // Recall and single erase ignore a slot until this is true.
    xMASTERMEM_BANK_WAS_SETTED_Desc->LinearSetBool(Source, true, SlotIndex);
}

void CLASS_MASTER_PRESET_MONITOR::Slot_RecallMasterPresetRequest(CLASS_VARS *, QStringList const &, int linearIndex,
                                                                 QVariant const &isARequest)
{
    // What it changes reaches the disk as a whole.
    VARSMEMFAT_STORE_GROUP const StoreGroup;
    // The false leaves rescaling to the preset monitor; direct callers of the method can forbid
    // it.
    if (isARequest.toBool())
        LoadMasterPresetFromBank(linearIndex, false);
}

bool CLASS_MASTER_PRESET_MONITOR::LoadMasterPresetFromBank(int LinearIndex, bool NoRescale)
{
    QList<int> Index;
    // LinearIndex counts in the recall variable, whose indices are slot, then mode. Out of range
    // it leaves Index empty, so Slot becomes -1 and the call ends in the trace below.
    if (LinearIndex >= 0 && LinearIndex < xMASTERMEM_RECALL_Desc->GetItemCount())
        xMASTERMEM_RECALL_Desc->GetIndexInList(LinearIndex, Index);
    int const Slot = Index.value(0, -1);
    int const Mode = Index.value(1, -1);
    bool Ok = false;
    int const SlotIndex = IDX_MASTERMEM_BANK_SLOT_Desc->GetLinearIndex({Slot}, &Ok);
    if (!Ok)
    {
        QvTracesLevelError(MASTER_LOCATION + "Unable to linearise the Master Preset Mem Slot index", 0);
        return false;
    }
    // An unused slot is an ordinary refusal and leaves no error trace.
    if (!xMASTERMEM_BANK_WAS_SETTED_Desc->LinearGetBool(Source, SlotIndex))
        return false;
    xMASTERMEM_RECALLING_Desc->LinearSetBool(Source, true, LinearIndex);

    bool const Shadow = xMASTERMEM_BANK_SHADOW_Desc->LinearGetBoolValue(Source, SlotIndex);
    // The AND drops bits beyond the known screens and reads a shorter stored array as zeros past
    // its end. The result also becomes the reported list of loaded screens.
    QBitArray const Screens = ENUM_SCREENAUX_Desc->GetAllTrueBitArray() &
                              (Shadow ? xMASTERMEM_BANK_SHADOW_FILTER_SCREEN_Desc : xMASTERMEM_BANK_FILTER_SCREEN_Desc)
                                  ->LinearGetBoolArrayValue(Source, SlotIndex);
    for (int Screen = DIM_SCREENAUX_Desc->GetMinValue(); Screen <= DIM_SCREENAUX_Desc->GetMaxValue(); ++Screen)
    {
        if (!PresetModel_Bit(Screens, Screen))
            continue;
        CLASS_VARS_SIGNED<int> *Number =
            Shadow ? xMASTERMEM_BANK_SHADOW_SCREEN_PEMEM_Desc : xMASTERMEM_BANK_SCREEN_PEMEM_Desc;
        int const Stored = Number->GetVarSigned(Source, {Slot, Screen});
        // The number, its index and the two filters below must all come from the same side, plain
        // or shadow, since equal numbers on the two sides mean different memories.
        CLASS_VARS_INDEX const *StoredIndex = Shadow ? IDX_PEMEM_SHADOW_BANK_SLOT_Desc : IDX_PEMEM_BANK_SLOT_Desc;
        // Checked before use, because StoredSlot is the linear index for reading both filters.
        int const StoredSlot = StoredIndex->GetLinearIndex({Stored}, &Ok);
        if (!Ok)
        {
            QvTracesLevelError(MASTER_LOCATION + (Shadow ? "Unable to linearise the Preset Mem Shadow Slot index"
                                                         : "Unable to linearise the Preset Mem Slot index"),
                               0);
            return false;
        }
        // Categories and layers come from the preset memory itself, not from the master filters,
        // so each screen is recalled with what its memory was saved with.
        if (Shadow)
            PresetMonitor->RecallPresetFromBankShadow(
                Screen, Mode, Stored,
                xPEMEM_SHADOW_BANK_FILTER_CATEGORY_Desc->LinearGetBoolArrayValue(Source, StoredSlot),
                xPEMEM_SHADOW_BANK_FILTER_LAYER_Desc->LinearGetBoolArrayValue(Source, StoredSlot), NoRescale);
        else
            PresetMonitor->RecallPresetFromBank(
                Screen, Mode, Stored, xPEMEM_BANK_FILTER_CATEGORY_Desc->LinearGetBoolArrayValue(Source, StoredSlot),
                xPEMEM_BANK_FILTER_LAYER_Desc->LinearGetBoolArrayValue(Source, StoredSlot), NoRescale);
    }

    // GroupStatusChanged uses the PROGRAM entry of this array to decide whether a take concerns
    // the loaded master preset.
    xMASTER_PRESET_STATUS_SCREENAUX_Desc->LinearSetBoolArray(Source, Screens, Mode);
    xMASTER_PRESET_LAST_LOADED_Desc->LinearSetVarUnsigned(Source, static_cast<unsigned int>(Slot), Mode);
    xMASTERMEM_RECALLING_Desc->LinearSetBool(Source, false, LinearIndex);
    // One update request covers all recalled screens, raised after the last of them.
    xSCREENAUXGROUP_UPDATE_ALL_Desc->SetBool(Source, true, {});
    return true;
}

void CLASS_MASTER_PRESET_MONITOR::Slot_ResetMasterPresetRequest(CLASS_VARS *, QStringList const &, int linearIndex,
                                                                QVariant const &isARequest)
{
    // What it changes reaches the disk as a whole.
    VARSMEMFAT_STORE_GROUP const StoreGroup;
    if (!isARequest.toBool())
        return;
    // Linear indexes start at 0 and slots at 1, so index 0 erases slot 1.
    int const Slot = linearIndex + 1;
    if (!xMASTERMEM_BANK_WAS_SETTED_Desc->GetBool(Source, {Slot}))
        return;
    for (int Screen = DIM_SCREENAUX_Desc->GetMinValue(); Screen <= DIM_SCREENAUX_Desc->GetMaxValue(); ++Screen)
    {
        // Both kinds of reference are cleared whatever the shadow flag says, as an earlier save of
        // the other kind may have left its own. The preset memories they point to are not touched.
        xMASTERMEM_BANK_SCREEN_PEMEM_Desc->ResetIndex(Source, {Slot, Screen});
        xMASTERMEM_BANK_SHADOW_SCREEN_PEMEM_Desc->ResetIndex(Source, {Slot, Screen});
    }
    // The casts give the braced list a single element type; the variables are of different
    // classes, and the loop could not deduce one without them.
    for (CLASS_VARS *Var : {static_cast<CLASS_VARS *>(xMASTERMEM_BANK_FILTER_SCREEN_Desc),
                            static_cast<CLASS_VARS *>(xMASTERMEM_BANK_SHADOW_Desc),
                            static_cast<CLASS_VARS *>(xMASTERMEM_BANK_SHADOW_FILTER_SCREEN_Desc),
                            static_cast<CLASS_VARS *>(xMASTERMEM_BANK_LABEL_Desc)})
        Var->ResetIndex(Source, {Slot});
    // Cleared last, after the fields it vouches for.
    xMASTERMEM_BANK_WAS_SETTED_Desc->SetBool(Source, false, {Slot});
}

void CLASS_MASTER_PRESET_MONITOR::Slot_DeleteAllMasterPresetRequest(CLASS_VARS *, QStringList const &, int,
                                                                    QVariant const &isARequest)
{
    // What it changes reaches the disk as a whole.
    VARSMEMFAT_STORE_GROUP const StoreGroup;
    if (!isARequest.toBool())
        return;
    // Resets whole variables, so used and unused slots alike. The save settings and the preset
    // memories themselves stay.
    for (CLASS_VARS *Var : {static_cast<CLASS_VARS *>(xMASTERMEM_BANK_SCREEN_PEMEM_Desc),
                            static_cast<CLASS_VARS *>(xMASTERMEM_BANK_FILTER_SCREEN_Desc),
                            static_cast<CLASS_VARS *>(xMASTERMEM_BANK_LABEL_Desc),
                            static_cast<CLASS_VARS *>(xMASTERMEM_BANK_WAS_SETTED_Desc),
                            static_cast<CLASS_VARS *>(xMASTERMEM_BANK_SHADOW_Desc),
                            static_cast<CLASS_VARS *>(xMASTERMEM_BANK_SHADOW_SCREEN_PEMEM_Desc),
                            static_cast<CLASS_VARS *>(xMASTERMEM_BANK_SHADOW_FILTER_SCREEN_Desc)})
        Var->ResetVar(Source);
}

// A take that swaps program and preview on the group whose number is that of
// a screen of the master preset on program withdraws the report of it.
void CLASS_MASTER_PRESET_MONITOR::GroupStatusChanged(int Group, int Status)
{
    // Group comes from the event as a linear index and is used below as a position in GroupStatus,
    // so it is checked first.
    if (Group < 0 || Group >= GroupStatus.size())
        return;
    int const Simplified = PresetHelpers_GetPresetStatusSimplified(Status);
    QBitArray const OnProgram = xMASTER_PRESET_STATUS_SCREENAUX_Desc->LinearGetBoolArrayValue(Source, PROGRAM);
    // Statuses that simplify to the same value count as no change, so a raw status change alone
    // does not withdraw the report.
    if (PresetModel_Bit(OnProgram, Group) && Simplified != GroupStatus.at(Group))
    {
        // With copy mode on, only the program entry is reset and the preview report stays. With it
        // off, the whole variable is reset, preview included.
        if (xSCREENAUXGROUP_PRESET_COPY_MODE_Desc->GetBoolValue(Source, {Group}))
            xMASTER_PRESET_LAST_LOADED_Desc->LinearResetIndex(Source, PROGRAM);
        else
            xMASTER_PRESET_LAST_LOADED_Desc->ResetVar(Source);
    }
    // Updated on every accepted event, even when the group is not on program; otherwise a later
    // event would be compared with an outdated status and look like a swap.
    GroupStatus[Group] = Simplified;
}

#include "moc_PRESET_ClassMasterPresetMonitor.cpp"
