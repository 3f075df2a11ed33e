/*
 * Serves four request variables, whose queued events end in copies or resets of other variables.
 * Save and recall walk the preset families in their own orders: each selected family has a live
 * variable and a slot variable, and its value passes between them as a QVariant. The category
 * filter stored with a slot tells a recall which values belong to the last save, and the used flag
 * tells recall and single erase whether to act at all. MASK has no slot variables of its own, so
 * both directions reduce the filter before they look variables up.
 */
#include "PRESET_ClassLayerMonitor.h"

#include "PRESET_Helpers.h"
#include "PRESET_Model.h"

#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_StoreGroup.h"

namespace
{
QStringList const &Source = VAR_EVT_SRC_INTERNAL;

enum
{
    CATEGORY_CUT_AND_FILL = 11,
    // The four MASK families are kept in the CUT_AND_FILL crops, which stand
    // this many rows before them in the family table.
    MASK_CROP_OFFSET = PF_CROP_MASK_TOP - PF_MASK_CROP_TOP,
    // In the erase order, the SPEED families end here.
    ERASE_ALL_CAPABILITY_POSITION = 56
};

// The families in the order an erase resets them.
T_PRESET_FAMILY const EraseOrder[] = {
    PF_COLOR_RED,
    PF_COLOR_GREEN,
    PF_COLOR_BLUE,
    PF_INPUTNUM,
    PF_POSH,
    PF_POSV,
    PF_POSZ,
    PF_SIZEH,
    PF_SIZEV,
    PF_ANCHOR,
    PF_ROTH,
    PF_ROTV,
    PF_ROTZ,
    PF_OPACITY,
    PF_ASPECT_OVERRIDE,
    PF_CROP_TOP,
    PF_CROP_BOTTOM,
    PF_CROP_LEFT,
    PF_CROP_RIGHT,
    PF_BORDER_EDGE_FLAGS,
    PF_BORDER_EDGE_RADIUS,
    PF_BORDER_EDGE_COLOR_RED,
    PF_BORDER_EDGE_COLOR_GREEN,
    PF_BORDER_EDGE_COLOR_BLUE,
    PF_BORDER_EDGE_OPACITY,
    PF_BORDER_EDGE_SIZE_H,
    PF_BORDER_EDGE_SIZE_V,
    PF_BORDER_SHADOW_FLAGS,
    PF_BORDER_SHADOW_RADIUS,
    PF_BORDER_SHADOW_COLOR_RED,
    PF_BORDER_SHADOW_COLOR_GREEN,
    PF_BORDER_SHADOW_COLOR_BLUE,
    PF_BORDER_SHADOW_OPACITY,
    PF_BORDER_SHADOW_POS_H,
    PF_BORDER_SHADOW_POS_V,
    PF_TRANSITION_FLAGS,
    PF_OPENING_TRANSITION,
    PF_OPENING_TRANSITION_WAY,
    PF_CLOSING_TRANSITION,
    PF_CLOSING_TRANSITION_WAY,
    PF_OPENING_CLOSING_RATIO,
    PF_EFFECT_FLAGS,
    PF_BEZIER_PT1_POSH,
    PF_BEZIER_PT1_POSV,
    PF_BEZIER_PT1_POSZ,
    PF_BEZIER_PT2_POSH,
    PF_BEZIER_PT2_POSV,
    PF_BEZIER_PT2_POSZ,
    PF_FLYING_TYPE,
    PF_OPENING_START_OFFSET,
    PF_OPENING_END_OFFSET,
    PF_CLOSING_START_OFFSET,
    PF_CLOSING_END_OFFSET,
    PF_TBAR_BEZIER_PT1,
    PF_TBAR_BEZIER_PT2,
    PF_TBAR_TYPE,
    PF_MASK_CURVE,
    PF_MASK_TYPE,
    PF_MASK_INPUTNUM,
    PF_MASK_EFFECT_FLAGS,
    PF_MASK_CROP_TOP,
    PF_MASK_CROP_BOTTOM,
    PF_MASK_CROP_LEFT,
    PF_MASK_CROP_RIGHT,
};
// The families before PF_CROP_MASK_TOP must all be listed, as both erases reach only what stands
// here. The check compares counts, not members.
static_assert(sizeof(EraseOrder) / sizeof(EraseOrder[0]) == PF_CROP_MASK_TOP, "64 families have a slot variable");

// The slot variable that keeps a family.
CLASS_VARS *SlotVar(int Family)
{
    T_PRESET_FAMILY_VARS const *Vars = PresetModel_FamilyVars();
    // PF_CROP_MASK_TOP, for example, less the offset gives PF_MASK_CROP_TOP, so both families
    // share that row's LayerMem. The result can be null for a family that no slot keeps, and
    // callers test for it.
    if (PRESET_FamilyTable[Family].Category == PRESET_CATEGORY_MASK)
        return Vars[Family - MASK_CROP_OFFSET].LayerMem;
    return Vars[Family].LayerMem;
}

// A slot keeps MASK in the CUT_AND_FILL crops, so it holds one of the two
// at most: with both, CUT_AND_FILL is kept and MASK dropped.
QBitArray SlotCategories(QBitArray Categories)
{
    // With both bits left set, two families would be copied through the same slot variable and the
    // later one in the order would win. The array is taken by value, so the caller's own stays as
    // it was.
    if (PresetModel_Bit(Categories, PRESET_CATEGORY_MASK) && PresetModel_Bit(Categories, CATEGORY_CUT_AND_FILL))
        Categories.clearBit(PRESET_CATEGORY_MASK);
    return Categories;
}

// The used flag stands last, so a slot loses it only after its other fields are reset. The
// capability is left out because the two erases reset it at different points.
QList<CLASS_VARS *> SlotFieldsAfterFamilies()
{
    return {xLAYERMEM_BANK_SCREEN_WIDTH_Desc, xLAYERMEM_BANK_SCREEN_HEIGHT_Desc, xLAYERMEM_BANK_FILTER_CATEGORY_Desc,
            xLAYERMEM_BANK_LABEL_Desc, xLAYERMEM_BANK_WAS_SETTED_Desc};
}
}

CLASS_LAYER_MONITOR::CLASS_LAYER_MONITOR(QObject *Parent) : QObject(Parent)
{
    // Queued, so the work starts from a later event-loop turn, with the index and value copied
    // when the signal was emitted.
    connect(xLAYERMEM_SAVE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_LAYER_MONITOR::Slot_SaveScreenLayerRequest, Qt::QueuedConnection);
    connect(xLAYERMEM_RECALL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_LAYER_MONITOR::Slot_RecallScreenLayerRequest, Qt::QueuedConnection);
    connect(xLAYERMEM_BANK_ERASE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_LAYER_MONITOR::Slot_ResetScreenLayerRequest, Qt::QueuedConnection);
    connect(xLAYERMEM_BANK_ERASE_ALL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_LAYER_MONITOR::Slot_DeleteAllScreenLayerRequest, Qt::QueuedConnection);
}

// (screen, mode, layer, slot): the live layer into the slot.
void CLASS_LAYER_MONITOR::Slot_SaveScreenLayerRequest(CLASS_VARS *pDesc, QStringList const &, int linearIndex,
                                                      QVariant const &value)
{
    // What it changes reaches the disk as a whole.
    VARSMEMFAT_STORE_GROUP const StoreGroup;
    QList<int> Index;
    // The 4 is the number of indices this request carries, and it must cover each Index.at()
    // below, of which at(3) is the highest.
    if (!PresetModel_RequestIndex(pDesc, linearIndex, value, 4, Index))
        return;
    int const Screen = Index.at(0);
    int const Layer = Index.at(2);
    int const Slot = Index.at(3);
    bool Ok = false;
    int const ScreenIndex = IDX_SCREENAUX_Desc->GetLinearIndex({Screen}, &Ok);
    // The second lookup runs only if the first succeeded; otherwise it would overwrite Ok and hide
    // the first failure.
    int const SlotIndex = Ok ? IDX_LAYERMEM_BANK_SLOT_Desc->GetLinearIndex({Slot}, &Ok) : -1;
    if (!Ok)
        return;
    QBitArray Filter;
    // The categories are those chosen for the source screen at the time this slot runs, not at the
    // time of the request.
    xLAYERMEM_FILTER_CATEGORY_Desc->LinearGetBoolArray(Source, ScreenIndex, Filter);
    Filter = SlotCategories(Filter);
    int const Preset = PresetHelpers_GetPresetFromPresetModeAndScreen(Index.at(1), Screen);

    // The size is stored even when no category is selected. A recall uses it as the reference for
    // rescaling, so it must describe the same screen as the values copied below.
    xLAYERMEM_BANK_SCREEN_WIDTH_Desc->LinearSetVarSigned(
        Source, xSCREEN_STATUS_SIZE_H_Desc->LinearGetVarSigned(Source, ScreenIndex), SlotIndex);
    xLAYERMEM_BANK_SCREEN_HEIGHT_Desc->LinearSetVarSigned(
        Source, xSCREEN_STATUS_SIZE_V_Desc->LinearGetVarSigned(Source, ScreenIndex), SlotIndex);
    // An empty filter copies nothing, yet the slot still becomes a used one; its recall then
    // changes no family.
    if (!CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(Filter))
    {
        int const Live = IDX_SCREENAUX_PRESET_LAYER_Desc->GetLinearIndex({Screen, Preset, Layer}, &Ok);
        if (Ok)
        {
            T_PRESET_FAMILY_VARS const *Vars = PresetModel_FamilyVars();
            for (T_PRESET_FAMILY Family : PRESET_SaveOrder)
            {
                // Families left out keep whatever an earlier save put in the slot. The filter
                // stored below is what stops a recall from using those older values.
                if (!PresetModel_Bit(Filter, PRESET_FamilyTable[Family].Category))
                    continue;
                CLASS_VARS *To = SlotVar(Family);
                if (Vars[Family].Live != nullptr && To != nullptr)
                    To->LinearSet(Source, Vars[Family].Live->LinearGet(Source, Live), SlotIndex);
            }
        }
        xLAYERMEM_BANK_LAYER_CAPABILITY_Desc->LinearSetVarSigned(
            Source, xSCREENLAYER_STATUS_CAPABILITY_Desc->GetVarSigned(Source, {Screen, Layer}), SlotIndex);
    }
    // The reduced filter is stored, not the screen's own, so it names only categories whose values
    // the slot can really hold.
    xLAYERMEM_BANK_FILTER_CATEGORY_Desc->LinearSetBoolArray(Source, Filter, SlotIndex);
    xLAYERMEM_BANK_WAS_SETTED_Desc->LinearSetBool(Source, true, SlotIndex);
}

// (slot, screen, mode, layer): the slot into the live layer, whatever its
// capability, with the stored categories.
void CLASS_LAYER_MONITOR::Slot_RecallScreenLayerRequest(CLASS_VARS *pDesc, QStringList const &, int linearIndex,
                                                        QVariant const &value)
{
    // What it changes reaches the disk as a whole.
    VARSMEMFAT_STORE_GROUP const StoreGroup;
    QList<int> Index;
    if (!PresetModel_RequestIndex(pDesc, linearIndex, value, 4, Index))
        return;
    int const Slot = Index.at(0);
    int const Screen = Index.at(1);
    int const Layer = Index.at(3);
    bool Ok = false;
    int const SlotIndex = IDX_LAYERMEM_BANK_SLOT_Desc->GetLinearIndex({Slot}, &Ok);
    int const ScreenIndex = Ok ? IDX_SCREENAUX_Desc->GetLinearIndex({Screen}, &Ok) : -1;
    // An unused slot is turned away before the recalling flag goes up, so such a request shows no
    // activity.
    if (!Ok || !xLAYERMEM_BANK_WAS_SETTED_Desc->LinearGetBool(Source, SlotIndex))
        return;
    // The flag is kept per request index and lowered at the end of this method. Nothing returns in
    // between, and a new early return would have to lower it too.
    xLAYERMEM_RECALLING_Desc->LinearSetBool(Source, true, linearIndex);
    QBitArray Filter;
    xLAYERMEM_BANK_FILTER_CATEGORY_Desc->LinearGetBoolArray(Source, SlotIndex, Filter);
    // Reduced here as well: a stored filter with both bits would load the same four slot values
    // into the live crops of both categories.
    Filter = SlotCategories(Filter);
    int const Preset = PresetHelpers_GetPresetFromPresetModeAndScreen(Index.at(2), Screen);
    int const Live = IDX_SCREENAUX_PRESET_LAYER_Desc->GetLinearIndex({Screen, Preset, Layer}, &Ok);

    if (Ok && !CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(Filter))
    {
        T_PRESET_FAMILY_VARS const *Vars = PresetModel_FamilyVars();
        // No category is known yet, so the first selected family enters the block that sets
        // Rescale. The autoscale setting is then read again only when the category changes.
        int Category = -1;
        bool Rescale = false;
        for (T_PRESET_FAMILY Family : PRESET_RecallOrder)
        {
            T_PRESET_FAMILY_ROW const &Row = PRESET_FamilyTable[Family];
            if (!PresetModel_Bit(Filter, Row.Category))
                continue;
            if (Row.Category != Category)
            {
                Category = Row.Category;
                // Autoscale is read for the destination screen. In other categories Rescale is
                // false, so their values are copied unchanged.
                Rescale = (Category == PRESET_CATEGORY_POS || Category == PRESET_CATEGORY_SIZE) &&
                          xLAYERMEM_AUTOSCALE_Desc->LinearGetBool(Source, ScreenIndex);
            }
            CLASS_VARS *From = SlotVar(Family);
            if (From == nullptr || Vars[Family].Live == nullptr)
                continue;
            QVariant Value = From->LinearGet(Source, SlotIndex);
            // Position and size families without a scale axis are also copied as they are.
            if (Rescale && Row.Scale != PRESET_SCALE_NONE)
            {
                bool const Wide = Row.Scale == PRESET_SCALE_WIDTH;
                int const Current = (Wide ? xSCREEN_STATUS_SIZE_H_Desc : xSCREEN_STATUS_SIZE_V_Desc)
                                        ->LinearGetVarSigned(Source, ScreenIndex);
                int const Saved = (Wide ? xLAYERMEM_BANK_SCREEN_WIDTH_Desc : xLAYERMEM_BANK_SCREEN_HEIGHT_Desc)
                                      ->LinearGetVarSigned(Source, SlotIndex);
                // Current is the destination's size now and Saved the source's size at save time.
                // A width saved on a 1920 wide screen and recalled on a 3840 wide one passes 3840
                // and 1920; heights use the vertical pair.
                Value = PresetModel_Rescale(Value.toFloat(), Current, Saved);
            }
            Vars[Family].Live->LinearSet(Source, Value, Live);
        }
    }
    // Raised once after the last family rather than for each one, and also when the filter
    // selected nothing.
    xSCREENAUXGROUP_UPDATE_ALL_Desc->SetBool(Source, true, {});
    xLAYERMEM_RECALLING_Desc->LinearSetBool(Source, false, linearIndex);
}

// A slot in use back to its defaults, label included.
void CLASS_LAYER_MONITOR::Slot_ResetScreenLayerRequest(CLASS_VARS *pDesc, QStringList const &, int linearIndex,
                                                       QVariant const &value)
{
    // What it changes reaches the disk as a whole.
    VARSMEMFAT_STORE_GROUP const StoreGroup;
    QList<int> Index;
    if (!PresetModel_RequestIndex(pDesc, linearIndex, value, 1, Index))
        return;
    bool Ok = false;
    int const SlotIndex = IDX_LAYERMEM_BANK_SLOT_Desc->GetLinearIndex({Index.at(0)}, &Ok);
    if (!Ok || !xLAYERMEM_BANK_WAS_SETTED_Desc->LinearGetBool(Source, SlotIndex))
        return;
    // All families are reset, not just those in the stored filter, because earlier saves with
    // other filters may have left values in the slot.
    for (T_PRESET_FAMILY Family : EraseOrder)
        if (CLASS_VARS *Var = SlotVar(Family))
            Var->LinearResetIndex(Source, SlotIndex);
    xLAYERMEM_BANK_LAYER_CAPABILITY_Desc->LinearResetIndex(Source, SlotIndex);
    for (CLASS_VARS *Var : SlotFieldsAfterFamilies())
        Var->LinearResetIndex(Source, SlotIndex);
}

// Every slot back to its defaults, used or not.
void CLASS_LAYER_MONITOR::Slot_DeleteAllScreenLayerRequest(CLASS_VARS *, QStringList const &, int,
                                                           QVariant const &value)
{
    // What it changes reaches the disk as a whole.
    VARSMEMFAT_STORE_GROUP const StoreGroup;
    // No index is decoded here, so the value is tested directly; a write of false erases nothing.
    if (!value.toBool())
        return;
    int Position = 0;
    for (T_PRESET_FAMILY Family : EraseOrder)
    {
        // Positions count from 0: PF_TBAR_TYPE is at 55, so the capability is reset just before
        // PF_MASK_CURVE at 56. A family added to or removed from the list ahead of that point
        // moves it, and the constant must follow.
        if (Position++ == ERASE_ALL_CAPABILITY_POSITION)
            xLAYERMEM_BANK_LAYER_CAPABILITY_Desc->ResetVar(Source);
        // ResetVar acts on the variable as a whole, where the single erase resets one slot's
        // index.
        if (CLASS_VARS *Var = SlotVar(Family))
            Var->ResetVar(Source);
    }
    for (CLASS_VARS *Var : SlotFieldsAfterFamilies())
        Var->ResetVar(Source);
}

#include "moc_PRESET_ClassLayerMonitor.cpp"
