/*
 * Copies live screen presets into stored slots and back, with one save routine and one recall
 * routine serving both the bank and the shadow bank through a descriptor of each store's
 * variables. Requests arrive queued: the save and recall slots decode the coordinates, fetch the
 * filters and call the bank entry points, while the two erase slots reset the bank directly.
 * Values travel layer by layer and family by family, and a recall may rescale positions and sizes
 * from the stored screen size to the current one. The order in which the in-use flag, the live
 * preset's identity and its unmodified flag change around a copy matters.
 */
#include "PRESET_ClassPresetMonitor.h"

#include "PRESET_Helpers.h"
#include "PRESET_Model.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_StoreGroup.h"

// The per-slot and per-layer variables of one store (the bank or the shadow
// bank) besides its families.
struct T_PRESET_STORE
{
    // Decides how the live preset's identity is treated and whether xPEMEM_RECALLING is raised.
    bool Shadow;
    CLASS_VARS_INDEX const *SlotIndex;
    CLASS_VARS_INDEX const *SlotLayerIndex;
    // Pointer to the member of a family row that belongs to this store: Vars[Family].*Store.Family
    // gives the stored variable, or null where the family has none.
    CLASS_VARS *T_PRESET_FAMILY_VARS::*Family;
    // Indexed by slot and layer, like the families; the fields after it are indexed by slot alone.
    CLASS_VARS_SIGNED<int> *Capability;
    CLASS_VARS_SIGNED<int> *Duration;
    CLASS_VARS_BOOL_ARRAY *FilterCategory;
    CLASS_VARS_BOOL_ARRAY *FilterLayer;
    CLASS_VARS_SIGNED<int> *Width;
    CLASS_VARS_SIGNED<int> *Height;
    // While this is false a recall of the slot does nothing.
    CLASS_VARS_BOOL *WasSet;
};

namespace
{
QStringList const &Source = VAR_EVT_SRC_INTERNAL;

// A macro, so that __LINE__ is the line of the failing lookup; inside a function it would be the
// same for each message.
#define PRESET_LOCATION(Function) \
    (QStringLiteral("PRESET/PRESET_ClassPresetMonitor ") + (Function) + "() Line " + QString::number(__LINE__) + " ")

// The initialisers follow the member order of T_PRESET_STORE. Several neighbours share a type,
// such as width and height, so a swap would compile unnoticed. The pointers are copied on the
// first call and must be set by then.
T_PRESET_STORE const &Bank()
{
    static T_PRESET_STORE const Store{false,
                                      IDX_PEMEM_BANK_SLOT_Desc,
                                      IDX_PEMEM_BANK_SLOT_LAYER_Desc,
                                      &T_PRESET_FAMILY_VARS::Bank,
                                      xPEMEM_BANK_LAYER_CAPABILITY_Desc,
                                      xPEMEM_BANK_DURATION_Desc,
                                      xPEMEM_BANK_FILTER_CATEGORY_Desc,
                                      xPEMEM_BANK_FILTER_LAYER_Desc,
                                      xPEMEM_BANK_SCREEN_WIDTH_Desc,
                                      xPEMEM_BANK_SCREEN_HEIGHT_Desc,
                                      xPEMEM_BANK_WAS_SETTED_Desc};
    return Store;
}

T_PRESET_STORE const &Shadow()
{
    static T_PRESET_STORE const Store{true,
                                      IDX_PEMEM_SHADOW_BANK_SLOT_Desc,
                                      IDX_PEMEM_SHADOW_BANK_SLOT_LAYER_Desc,
                                      &T_PRESET_FAMILY_VARS::Shadow,
                                      xPEMEM_SHADOW_BANK_LAYER_CAPABILITY_Desc,
                                      xPEMEM_SHADOW_BANK_DURATION_Desc,
                                      xPEMEM_SHADOW_BANK_FILTER_CATEGORY_Desc,
                                      xPEMEM_SHADOW_BANK_FILTER_LAYER_Desc,
                                      xPEMEM_SHADOW_BANK_SCREEN_WIDTH_Desc,
                                      xPEMEM_SHADOW_BANK_SCREEN_HEIGHT_Desc,
                                      xPEMEM_SHADOW_BANK_WAS_SETTED_Desc};
    return Store;
}

// Returns void, which lets the void functions below trace and leave in one return statement.
void Error(QString const &Location, char const *Message)
{
    QvTracesLevelError(Location + Message, 0);
}

// Whether a recall onto Screen rescales positions and sizes now.
bool RescaleWanted(int Screen, bool NoRescale)
{
    // All three conditions must hold: autoscale is on for this screen, its status mode is not 0,
    // and the caller did not ask for stored values.
    return xPEMEM_AUTOSCALE_Desc->LinearGetBool(Source, Screen) &&
           xSCREEN_STATUS_MODE_Desc->LinearGetVarSigned(Source, Screen) != 0 && !NoRescale;
}
}

// Queued delivery runs the slots from the event loop of this object's thread, after the write that
// raised the request. The filters they read are therefore those in force when the slot runs, not
// when the request was made.
CLASS_PRESET_MONITOR::CLASS_PRESET_MONITOR(QObject *Parent) : QObject(Parent)
{
    connect(xPEMEM_SAVE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_PRESET_MONITOR::Slot_SaveScreenPresetRequest, Qt::QueuedConnection);
    connect(xPEMEM_RECALL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_PRESET_MONITOR::Slot_RecallScreenPresetRequest, Qt::QueuedConnection);
    connect(xPEMEM_BANK_ERASE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_PRESET_MONITOR::Slot_ResetScreenPresetRequest, Qt::QueuedConnection);
    connect(xPEMEM_BANK_ERASE_ALL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_PRESET_MONITOR::Slot_DeleteAllScreenPresetRequest, Qt::QueuedConnection);
}

void CLASS_PRESET_MONITOR::SavePresetToBank(int Screen, int Mode, int Slot, QBitArray const &CategoryFilter,
                                            QBitArray const &LayerFilter)
{
    // __func__ is taken here because Save serves two entry points; taken inside Save, it would not
    // tell the trace which of them was called.
    Save(Bank(), __func__, Screen, Mode, Slot, CategoryFilter, LayerFilter);
}

void CLASS_PRESET_MONITOR::SavePresetToBankShadow(int Screen, int Mode, int Slot, QBitArray const &CategoryFilter,
                                                  QBitArray const &LayerFilter)
{
    Save(Shadow(), __func__, Screen, Mode, Slot, CategoryFilter, LayerFilter);
}

void CLASS_PRESET_MONITOR::RecallPresetFromBank(int Screen, int Mode, int Slot, QBitArray const &CategoryFilter,
                                                QBitArray const &LayerFilter, bool NoRescale)
{
    Recall(Bank(), __func__, Screen, Mode, Slot, CategoryFilter, LayerFilter, NoRescale);
}

void CLASS_PRESET_MONITOR::RecallPresetFromBankShadow(int Screen, int Mode, int Slot, QBitArray const &CategoryFilter,
                                                      QBitArray const &LayerFilter, bool NoRescale)
{
    Recall(Shadow(), __func__, Screen, Mode, Slot, CategoryFilter, LayerFilter, NoRescale);
}

// A bank save marks the slot empty and the live preset as naming no slot
// while it copies, then names the slot, unmodified; a shadow save leaves the
// live preset's identity alone and never shows the slot empty.
void CLASS_PRESET_MONITOR::Save(T_PRESET_STORE const &Store, char const *Function, int Screen, int Mode, int Slot,
                                QBitArray const &CategoryFilter, QBitArray const &LayerFilter)
{
    // What it changes reaches the disk as a whole.
    VARSMEMFAT_STORE_GROUP const StoreGroup;
    // Resolved once, so the values copied and the identity written at the end concern the same
    // live preset.
    int const Preset = PresetHelpers_GetPresetFromPresetModeAndScreen(Mode, Screen);
    bool Ok = false;
    int const ScreenIndex = IDX_SCREENAUX_Desc->GetLinearIndex({Screen}, &Ok);
    if (!Ok)
        return Error(PRESET_LOCATION(Function), "Unable to linearise the ScreenAux index");
    int const SlotIndex = Store.SlotIndex->GetLinearIndex({Slot}, &Ok);
    if (!Ok)
        return Error(PRESET_LOCATION(Function), "Unable to linearise the Preset Mem Slot index");
    // Stays -1 for a shadow save; the two blocks that use it are under the same test.
    int PresetIndex = -1;
    if (!Store.Shadow)
    {
        PresetIndex = IDX_SCREENAUX_PRESET_Desc->GetLinearIndex({Screen, Preset}, &Ok);
        if (!Ok)
            return Error(PRESET_LOCATION(Function), "Unable to linearise the ScreenAux Preset index");
        // Comes after the screen, slot and preset lookups, so a request that fails one of them
        // leaves the slot and the live identity as they were.
        Store.WasSet->LinearSetBool(Source, false, SlotIndex);
        xSCREEN_PRESET_ID_Desc->LinearResetIndex(Source, PresetIndex);
    }
    // The size now is what a later recall compares with its own current size when it rescales.
    Store.Width->LinearSetVarSigned(Source, xSCREEN_STATUS_SIZE_H_Desc->LinearGetVarSigned(Source, ScreenIndex),
                                    SlotIndex);
    Store.Height->LinearSetVarSigned(Source, xSCREEN_STATUS_SIZE_V_Desc->LinearGetVarSigned(Source, ScreenIndex),
                                     SlotIndex);
    Store.Duration->LinearSetVarSigned(Source, PresetHelpers_GetTimeFromPresetModeAndScreen(Mode, Screen), SlotIndex);

    // An empty category filter skips only the layers. Size, duration and filters are still stored
    // and the slot still counts as in use, so recalling it restores the duration and, for the
    // bank, names the slot.
    if (!CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(CategoryFilter))
    {
        T_PRESET_FAMILY_VARS const *Vars = PresetModel_FamilyVars();
        for (int Layer = 0; Layer <= DIM_LAYER_Desc->GetMaxValue(); ++Layer)
        {
            // A layer left out keeps whatever the slot held for it before; the layer filter stored
            // below keeps a recall away from it.
            if (!PresetModel_Bit(LayerFilter, Layer))
                continue;
            // Live values are addressed by screen, preset and layer, stored ones by slot and
            // layer, so each side needs its own index. A failed lookup costs this layer only and
            // the others are still copied.
            int const Live = IDX_SCREENAUX_PRESET_LAYER_Desc->GetLinearIndex({Screen, Preset, Layer}, &Ok);
            if (!Ok)
            {
                Error(PRESET_LOCATION(Function), "Unable to linearise the Screen Preset Live Layer index");
                continue;
            }
            int const Stored = Store.SlotLayerIndex->GetLinearIndex({Slot, Layer}, &Ok);
            if (!Ok)
            {
                Error(PRESET_LOCATION(Function), "Unable to linearise the Preset Mem Slot Live Layer");
                continue;
            }
            for (T_PRESET_FAMILY Family : PRESET_SaveOrder)
            {
                if (!PresetModel_Bit(CategoryFilter, PRESET_FamilyTable[Family].Category))
                    continue;
                CLASS_VARS *From = Vars[Family].Live;
                CLASS_VARS *To = Vars[Family].*Store.Family;
                // A family may lack a variable on either side; it is then passed over.
                if (From != nullptr && To != nullptr)
                    To->LinearSet(Source, From->LinearGet(Source, Live), Stored);
            }
            // Stored for each selected layer, whichever categories were chosen.
            Store.Capability->LinearSetVarSigned(
                Source, xSCREENLAYER_STATUS_CAPABILITY_Desc->GetVarSigned(Source, {Screen, Layer}), Stored);
        }
    }

    Store.FilterCategory->LinearSetBoolArray(Source, CategoryFilter, SlotIndex);
    Store.FilterLayer->LinearSetBoolArray(Source, LayerFilter, SlotIndex);
    // Set after the values and both filters, since a recall trusts them as soon as it sees this
    // flag.
    Store.WasSet->LinearSetBool(Source, true, SlotIndex);
    if (!Store.Shadow)
    {
        // The erase request finds the live presets to clear by comparing this number with its
        // slot.
        xSCREEN_PRESET_ID_Desc->LinearSetVarUnsigned(Source, static_cast<unsigned int>(Slot), PresetIndex);
        xSCREEN_PRESET_STATUS_UNMODIFIED_Desc->LinearSetBool(Source, true, PresetIndex);
    }
}

// A bank recall names the slot at its end and marks the live preset
// unmodified, with xPEMEM_RECALLING raised around the copy; a shadow recall
// leaves the live preset naming no slot and asks the screen manager to mark
// it unmodified.
void CLASS_PRESET_MONITOR::Recall(T_PRESET_STORE const &Store, char const *Function, int Screen, int Mode, int Slot,
                                  QBitArray const &CategoryFilter, QBitArray const &LayerFilter, bool NoRescale)
{
    // What it changes reaches the disk as a whole.
    VARSMEMFAT_STORE_GROUP const StoreGroup;
    int const Preset = PresetHelpers_GetPresetFromPresetModeAndScreen(Mode, Screen);
    bool Ok = false;
    int const ScreenIndex = IDX_SCREENAUX_Desc->GetLinearIndex({Screen}, &Ok);
    if (!Ok)
        return Error(PRESET_LOCATION(Function), "Unable to linearise the ScreenAux index");
    int const SlotIndex = Store.SlotIndex->GetLinearIndex({Slot}, &Ok);
    if (!Ok)
        return Error(PRESET_LOCATION(Function), "Unable to linearise the Preset Mem Slot index");
    // Needed for both stores, unlike in Save, because a shadow recall changes the live identity
    // too.
    int const PresetIndex = IDX_SCREENAUX_PRESET_Desc->GetLinearIndex({Screen, Preset}, &Ok);
    if (!Ok)
        return Error(PRESET_LOCATION(Function), "Unable to linearise the ScreenAux Preset index");
    // A free slot ends the recall without a trace, before the identity, the duration or the
    // recalling flag is touched.
    if (!Store.WasSet->LinearGetBool(Source, SlotIndex))
        return;

    // Stays -1 for a shadow recall, which returns before the point where the flag is lowered.
    int Recalling = -1;
    if (!Store.Shadow)
    {
        // Cleared before the copy, so that a live preset holding a mix of old and new values names
        // no slot.
        xSCREEN_PRESET_ID_Desc->LinearResetIndex(Source, PresetIndex);
        Recalling = xPEMEM_RECALLING_Desc->GetLinearIndex({Slot, Screen, Mode}, &Ok);
        if (Ok)
            xPEMEM_RECALLING_Desc->LinearSetBool(Source, true, Recalling);
    }
    // The categories both filters share only decide whether any layer is
    // recalled; the argument alone selects the categories copied.
    QBitArray StoredCategories;
    QBitArray StoredLayers;
    Store.FilterCategory->LinearGetBoolArray(Source, SlotIndex, StoredCategories);
    // With bits 0 and 2 in the argument and bits 0 and 1 stored, bit 0 is common, so the recall
    // goes ahead and copies categories 0 and 2.
    QBitArray const Common = CategoryFilter & StoredCategories;
    Store.FilterLayer->LinearGetBoolArray(Source, SlotIndex, StoredLayers);
    // Placed ahead of the filter test, so the duration is restored even when no layer is.
    PresetHelpers_SetTimeFromPresetModeAndScreen(Mode, Screen, Store.Duration->LinearGetVarSigned(Source, SlotIndex));

    if (!CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(Common) &&
        !CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(LayerFilter))
    {
        T_PRESET_FAMILY_VARS const *Vars = PresetModel_FamilyVars();
        for (int Layer = 0; Layer <= DIM_LAYER_Desc->GetMaxValue(); ++Layer)
        {
            // Both filters must admit the layer, as one outside the stored filter may hold
            // leftovers of an earlier save. The capability tested next is the one the screen
            // reports now, not the one stored with the slot.
            if (!PresetModel_Bit(LayerFilter, Layer) || !PresetModel_Bit(StoredLayers, Layer))
                continue;
            // The native background layer is recalled whatever its capability.
            if (Layer != 0 && xSCREENLAYER_STATUS_CAPABILITY_Desc->GetVarSigned(Source, {Screen, Layer}) == 0)
                continue;
            int const Stored = Store.SlotLayerIndex->GetLinearIndex({Slot, Layer}, &Ok);
            if (!Ok)
                continue;
            int const Live = IDX_SCREENAUX_PRESET_LAYER_Desc->GetLinearIndex({Screen, Preset, Layer}, &Ok);
            if (!Ok)
                continue;
            // Holds the category of the previous family, so the rescale decision is renewed only
            // when the category changes. No row matches -1, so the first family copied sets it.
            int Category = -1;
            bool Rescale = false;
            for (T_PRESET_FAMILY Family : PRESET_RecallOrder)
            {
                T_PRESET_FAMILY_ROW const &Row = PRESET_FamilyTable[Family];
                if (!PresetModel_Bit(CategoryFilter, Row.Category))
                    continue;
                if (Row.Category != Category)
                {
                    Category = Row.Category;
                    // Evaluated afresh for each rescalable category of each layer.
                    Rescale = (Category == PRESET_CATEGORY_POS || Category == PRESET_CATEGORY_SIZE) &&
                              RescaleWanted(Screen, NoRescale);
                }
                CLASS_VARS *From = Vars[Family].*Store.Family;
                CLASS_VARS *To = Vars[Family].Live;
                if (From == nullptr || To == nullptr)
                    continue;
                QVariant Value = From->LinearGet(Source, Stored);
                // The category alone is not enough: a position or size family without a scale axis
                // is copied as stored.
                if (Rescale && Row.Scale != PRESET_SCALE_NONE)
                {
                    // Current and saved extent must come from the same axis. The value passes
                    // through float, which is exact for integers up to 16777216.
                    bool const Wide = Row.Scale == PRESET_SCALE_WIDTH;
                    int const Current = (Wide ? xSCREEN_STATUS_SIZE_H_Desc : xSCREEN_STATUS_SIZE_V_Desc)
                                            ->LinearGetVarSigned(Source, ScreenIndex);
                    int const Saved = (Wide ? Store.Width : Store.Height)->LinearGetVarSigned(Source, SlotIndex);
                    Value = PresetModel_Rescale(Value.toFloat(), Current, Saved);
                }
                To->LinearSet(Source, Value, Live);
            }
        }
    }

    if (Store.Shadow)
    {
        // The slot number must not be written here: the erase request compares this variable with
        // bank slots, and a shadow slot of the same number would be taken for one.
        xSCREEN_PRESET_ID_Desc->LinearResetIndex(Source, PresetIndex);
        xSCREEN_PRESET_SET_UNMODIFIED_Desc->LinearSetBool(Source, true, PresetIndex);
        return;
    }
    xSCREEN_PRESET_ID_Desc->LinearSetVarUnsigned(Source, static_cast<unsigned int>(Slot), PresetIndex);
    // Must follow the layer loop, because the set callbacks of the live variables mark the preset
    // modified as changed values are stored.
    xSCREEN_PRESET_STATUS_UNMODIFIED_Desc->LinearSetBool(Source, true, PresetIndex);
    // Lowered last, when values, identity and unmodified flag are all in place.
    if (Recalling >= 0)
        xPEMEM_RECALLING_Desc->LinearSetBool(Source, false, Recalling);
}

void CLASS_PRESET_MONITOR::Slot_SaveScreenPresetRequest(CLASS_VARS *pDesc, QStringList const &, int LinearIndex,
                                                        QVariant const &Value)
{
    QList<int> Index;
    if (!PresetModel_RequestIndex(pDesc, LinearIndex, Value, 3, Index))
        return;
    // The save request carries screen, preset mode and slot, in that order.
    int const Screen = Index.at(0);
    bool Ok = false;
    int const ScreenIndex = IDX_SCREENAUX_Desc->GetLinearIndex({Screen}, &Ok);
    if (!Ok)
        return Error(TRACE_LOCATION("PRESET/PRESET_ClassPresetMonitor"), "Unable to linearise the ScreenAux index");
    QBitArray Layers;
    QBitArray Categories;
    // These filters belong to the screen being saved, not to the slot; Save then stores them with
    // the slot for later recalls.
    xPEMEM_FILTER_LAYER_Desc->LinearGetBoolArray(Source, ScreenIndex, Layers);
    xPEMEM_FILTER_CATEGORY_Desc->LinearGetBoolArray(Source, ScreenIndex, Categories);
    // Categories come before layers. Both are QBitArray, so the compiler would not catch them
    // exchanged.
    SavePresetToBank(Screen, Index.at(1), Index.at(2), Categories, Layers);
}

void CLASS_PRESET_MONITOR::Slot_RecallScreenPresetRequest(CLASS_VARS *pDesc, QStringList const &, int LinearIndex,
                                                          QVariant const &Value)
{
    QList<int> Index;
    if (!PresetModel_RequestIndex(pDesc, LinearIndex, Value, 3, Index))
        return;
    // Here the order is slot, screen, preset mode.
    int const Slot = Index.at(0);
    // The slot's own filters are passed as the argument, so this request recalls what the last
    // save selected.
    QBitArray const Categories = xPEMEM_BANK_FILTER_CATEGORY_Desc->GetBoolArray(Source, {Slot});
    QBitArray const Layers = xPEMEM_BANK_FILTER_LAYER_Desc->GetBoolArray(Source, {Slot});
    RecallPresetFromBank(Index.at(1), Index.at(2), Slot, Categories, Layers, false);
    // Raised for each decoded request, even if the slot was free, since the recall returns no
    // result. A direct call of RecallPresetFromBank does not raise it.
    xSCREENAUXGROUP_UPDATE_ALL_Desc->SetBool(Source, true, {});
}

// Clears the identity of the live presets that name the slot, then every
// stored value of the slot, its label included.
void CLASS_PRESET_MONITOR::Slot_ResetScreenPresetRequest(CLASS_VARS *pDesc, QStringList const &, int LinearIndex,
                                                         QVariant const &Value)
{
    // What it changes reaches the disk as a whole.
    VARSMEMFAT_STORE_GROUP const StoreGroup;
    QList<int> Index;
    if (!PresetModel_RequestIndex(pDesc, LinearIndex, Value, 1, Index))
        return;
    int const Slot = Index.at(0);
    // A slot not in use is left alone, its label included.
    if (!xPEMEM_BANK_WAS_SETTED_Desc->GetBool(Source, {Slot}))
        return;
    // Walks the linear index over all screens and presets, as several live presets can name the
    // same slot.
    for (int Preset = 0; Preset < IDX_SCREENAUX_PRESET_Desc->GetNumberOfItems(); ++Preset)
        if (xSCREEN_PRESET_ID_Desc->LinearGetVarUnsigned(Source, Preset) == static_cast<unsigned int>(Slot))
            xSCREEN_PRESET_ID_Desc->LinearResetIndex(Source, Preset);

    T_PRESET_FAMILY_VARS const *Vars = PresetModel_FamilyVars();
    bool Ok = false;
    // The stored layer filter is ignored on purpose of completeness: layers outside it may still
    // hold values of earlier saves.
    for (int Layer = 0; Layer <= DIM_LAYER_Desc->GetMaxValue(); ++Layer)
    {
        int const Stored = IDX_PEMEM_BANK_SLOT_LAYER_Desc->GetLinearIndex({Slot, Layer}, &Ok);
        if (!Ok)
            continue;
        for (int Family = 0; Family < PRESET_FAMILY_COUNT; ++Family)
            if (Vars[Family].Bank != nullptr)
                Vars[Family].Bank->LinearResetIndex(Source, Stored);
        xPEMEM_BANK_LAYER_CAPABILITY_Desc->LinearResetIndex(Source, Stored);
    }
    int const SlotIndex = IDX_PEMEM_BANK_SLOT_Desc->GetLinearIndex({Slot}, &Ok);
    if (!Ok)
        return;
    // The casts give variables of different classes one base pointer type, which the list needs.
    for (CLASS_VARS *Var :
         {static_cast<CLASS_VARS *>(xPEMEM_BANK_SCREEN_WIDTH_Desc),
          static_cast<CLASS_VARS *>(xPEMEM_BANK_SCREEN_HEIGHT_Desc),
          static_cast<CLASS_VARS *>(xPEMEM_BANK_DURATION_Desc),
          static_cast<CLASS_VARS *>(xPEMEM_BANK_FILTER_CATEGORY_Desc),
          static_cast<CLASS_VARS *>(xPEMEM_BANK_FILTER_LAYER_Desc), static_cast<CLASS_VARS *>(xPEMEM_BANK_LABEL_Desc),
          static_cast<CLASS_VARS *>(xPEMEM_BANK_WAS_SETTED_Desc)})
        Var->LinearResetIndex(Source, SlotIndex);
}

// Every stored entry of the bank and every live preset identity back to
// their defaults; only entries that differ are written.
void CLASS_PRESET_MONITOR::Slot_DeleteAllScreenPresetRequest(CLASS_VARS *, QStringList const &, int,
                                                             QVariant const &Value)
{
    // What it changes reaches the disk as a whole.
    VARSMEMFAT_STORE_GROUP const StoreGroup;
    // The index is not looked at: a true value on this variable erases the whole bank and a false
    // one does nothing.
    if (!Value.toBool())
        return;
    // Every slot goes, so all identities are reset without searching for the presets that name
    // one.
    xSCREEN_PRESET_ID_Desc->ResetVar(Source);
    T_PRESET_FAMILY_VARS const *Vars = PresetModel_FamilyVars();
    for (int Family = 0; Family < PRESET_FAMILY_COUNT; ++Family)
        if (Vars[Family].Bank != nullptr)
            Vars[Family].Bank->ResetVar(Source);
    for (CLASS_VARS *Var :
         {static_cast<CLASS_VARS *>(xPEMEM_BANK_LAYER_CAPABILITY_Desc),
          static_cast<CLASS_VARS *>(xPEMEM_BANK_DURATION_Desc),
          static_cast<CLASS_VARS *>(xPEMEM_BANK_SCREEN_WIDTH_Desc),
          static_cast<CLASS_VARS *>(xPEMEM_BANK_SCREEN_HEIGHT_Desc),
          static_cast<CLASS_VARS *>(xPEMEM_BANK_FILTER_CATEGORY_Desc),
          static_cast<CLASS_VARS *>(xPEMEM_BANK_FILTER_LAYER_Desc), static_cast<CLASS_VARS *>(xPEMEM_BANK_LABEL_Desc),
          static_cast<CLASS_VARS *>(xPEMEM_BANK_WAS_SETTED_Desc)})
        Var->ResetVar(Source);
}

#include "moc_PRESET_ClassPresetMonitor.cpp"
