/*
 * Copies multiviewer widget layouts between the live variables and the stored slots, driven by
 * request variables whose signals are queued to the slots connected in the constructor. A table
 * gives each widget parameter its category, its bank variable and the live variables on either
 * side, so save, recall and erase are loops over that table in their own orders. A save records
 * the output size and the category filter beside the widgets, and a recall reads both back to
 * decide what to copy and how far to scale it. The in-use flag is the last value a save writes and
 * the first stored value a recall tests.
 */
#include "PRESET_ClassMtvwPresetMonitor.h"

#include "PRESET_Model.h"

#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_StoreGroup.h"

#include <cmath>

CLASS_MTVW_PRESET_MONITOR *MtvwPresetMonitorObj = nullptr;

namespace
{
QStringList const &Source = VAR_EVT_SRC_INTERNAL;

// ENUM_MTVWBANK_CATEGORY
enum
{
    // Bit positions in the category filters. A stored filter keeps its meaning only while these
    // values stay the same.
    POS_SIZE = 0,
    OSD = 1,
    ENABLED = 2
};

// One widget parameter: its category, bank variable, the variable a save
// reads, the variable a recall writes and the output size it scales with.
struct T_MTVW_PARAMETER
{
    int Category;
    CLASS_VARS *Bank;
    // Enable, positions and sizes are saved from their STATUS variable but recalled into the plain
    // one; source and on-screen display use one variable both ways.
    CLASS_VARS *SavedFrom;
    CLASS_VARS *RecalledInto;
    T_PRESET_SCALE Scale;
};

// A new value needs its table row at the same position and an entry in both order arrays below: an
// entry left out there would be zero, which is P_ENABLE.
enum
{
    P_ENABLE,
    P_SOURCE,
    P_POSH,
    P_POSV,
    P_SIZEH,
    P_SIZEV,
    P_SHOW_OSD,
    PARAMETER_COUNT
};

// Indexed by the P_ values, which are the order of a save.
T_MTVW_PARAMETER const *Parameters()
{
    // Built on the first call, so the variable pointers copied here must be set before then; a
    // pointer changed later would not be noticed.
    static T_MTVW_PARAMETER const Table[PARAMETER_COUNT] = {
        {ENABLED, xMTVW_BANK_WIDGET_ENABLE_Desc, xMTVW_WIDGET_STATUS_ENABLE_Desc, xMTVW_WIDGET_ENABLE_Desc,
         PRESET_SCALE_NONE},
        {ENABLED, xMTVW_BANK_WIDGET_SOURCE_Desc, xMTVW_WIDGET_SOURCE_Desc, xMTVW_WIDGET_SOURCE_Desc, PRESET_SCALE_NONE},
        {POS_SIZE, xMTVW_BANK_WIDGET_POSH_Desc, xMTVW_WIDGET_STATUS_POSH_Desc, xMTVW_WIDGET_POSH_Desc,
         PRESET_SCALE_WIDTH},
        {POS_SIZE, xMTVW_BANK_WIDGET_POSV_Desc, xMTVW_WIDGET_STATUS_POSV_Desc, xMTVW_WIDGET_POSV_Desc,
         PRESET_SCALE_HEIGHT},
        {POS_SIZE, xMTVW_BANK_WIDGET_SIZEH_Desc, xMTVW_WIDGET_STATUS_SIZEH_Desc, xMTVW_WIDGET_SIZEH_Desc,
         PRESET_SCALE_WIDTH},
        {POS_SIZE, xMTVW_BANK_WIDGET_SIZEV_Desc, xMTVW_WIDGET_STATUS_SIZEV_Desc, xMTVW_WIDGET_SIZEV_Desc,
         PRESET_SCALE_HEIGHT},
        {OSD, xMTVW_BANK_WIDGET_SHOW_OSD_Desc, xMTVW_WIDGET_SHOW_OSD_Desc, xMTVW_WIDGET_SHOW_OSD_Desc,
         PRESET_SCALE_NONE},
    };
    return Table;
}

// Source goes ahead of enable, so a widget that the recall switches on already has its stored
// source.
int const RecallOrder[PARAMETER_COUNT] = {P_SOURCE, P_ENABLE, P_POSH, P_POSV, P_SIZEH, P_SIZEV, P_SHOW_OSD};
int const EraseOrder[PARAMETER_COUNT] = {P_ENABLE, P_SOURCE, P_POSH, P_POSV, P_SHOW_OSD, P_SIZEH, P_SIZEV};

// The widget is dimension 1 of the bank index, after the slot. The maximum is inclusive, so 63
// means 64 widgets.
int WidgetCount()
{
    return xMTVW_BANK_WIDGET_ENABLE_Desc->GetIndex()->GetDim(1)->GetMaxValue() + 1;
}

// Gives -1 for a pair outside the index. The callers ask the enable variable alone and use the
// result for the other parameters too, so these must all share its dimensions.
int Linear(CLASS_VARS const *Var, int First, int Widget)
{
    bool Ok = false;
    int const Index = Var->GetLinearIndex({First, Widget}, &Ok);
    return Ok ? Index : -1;
}
}

// Queued connections run the slots from the event loop of this object's thread, not inside the
// write that raised the request. The value is the one carried by the signal, while filters and
// sizes are read when the slot runs.
CLASS_MTVW_PRESET_MONITOR::CLASS_MTVW_PRESET_MONITOR(QObject *Parent) : QObject(Parent)
{
    connect(xMTVW_BANK_SAVE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_MTVW_PRESET_MONITOR::Slot_SaveMtvwPresetRequest, Qt::QueuedConnection);
    connect(xMTVW_BANK_RECALL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_MTVW_PRESET_MONITOR::Slot_RecallMtvwPresetRequest, Qt::QueuedConnection);
    connect(xMTVW_BANK_ERASE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_MTVW_PRESET_MONITOR::Slot_ResetMtvwPresetRequest, Qt::QueuedConnection);
    connect(xMTVW_BANK_ERASE_ALL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_MTVW_PRESET_MONITOR::Slot_DeleteAllMtvwPresetRequest, Qt::QueuedConnection);
}

// A false result comes before any live variable is written; true does not exclude widgets passed
// over for lack of an index. No store group is opened here: the recall request holds one around
// its call.
bool CLASS_MTVW_PRESET_MONITOR::LoadMtvwPresetFromBank(int Output, int Slot, bool NoRescale)
{
    bool Ok = false;
    int const SlotIndex = IDX_MONITORING_BANK_SLOT_Desc->GetLinearIndex({Slot}, &Ok);
    // Looked up only if the slot was found, so one test of Ok covers both indexes, and the in-use
    // flag is read only with a valid one.
    int const OutputIndex = Ok ? IDX_MOC_OUTPUT_Desc->GetLinearIndex({Output}, &Ok) : -1;
    if (!Ok || !xMTVW_BANK_WAS_SETTED_Desc->LinearGetBool(Source, SlotIndex))
        return false;
    QBitArray Saved;
    xMTVW_BANK_FILTER_CATEGORY_SAVED_Desc->LinearGetBoolArray(Source, SlotIndex, Saved);
    if (CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(Saved))
        return false;

    // Factors of 1.0 let an unscaled recall take the same path below, since multiplying and
    // truncating then leave the integer unchanged.
    double Horizontal = 1.0;
    double Vertical = 1.0;
    if (xMTVW_BANK_AUTOSCALE_Desc->GetBool(Source, {}) && !NoRescale)
    {
        // The factor is current size over stored size: 1280 now against 1920 stored gives about
        // 0.667. A stored size of zero is divided as 1 to avoid an infinite factor.
        int const Width = xMTVW_BANK_OUTPUT_SIZEH_Desc->LinearGetVarSigned(Source, SlotIndex);
        int const Height = xMTVW_BANK_OUTPUT_SIZEV_Desc->LinearGetVarSigned(Source, SlotIndex);
        Horizontal = xMONITORING_STATUS_SIZE_H_Desc->LinearGetVarSigned(Source, OutputIndex) /
                     static_cast<double>(Width != 0 ? Width : 1);
        Vertical = xMONITORING_STATUS_SIZE_V_Desc->LinearGetVarSigned(Source, OutputIndex) /
                   static_cast<double>(Height != 0 ? Height : 1);
    }

    T_MTVW_PARAMETER const *Table = Parameters();
    for (int Widget = 0; Widget < WidgetCount(); ++Widget)
    {
        int const From = Linear(xMTVW_BANK_WIDGET_ENABLE_Desc, Slot, Widget);
        int const To = Linear(xMTVW_WIDGET_ENABLE_Desc, Output, Widget);
        if (From < 0 || To < 0)
            continue;
        for (int P : RecallOrder)
        {
            T_MTVW_PARAMETER const &Row = Table[P];
            // The filter stored with the slot decides. A category left out at the save may hold
            // values of an earlier save in the bank, so the live value is kept instead.
            if (!PresetModel_Bit(Saved, Row.Category))
                continue;
            QVariant Value = Row.Bank->LinearGet(Source, From);
            // With 1280 over 1920, a stored 100 becomes 66.67 and is written as 66, and -100
            // becomes -66.
            if (Row.Scale != PRESET_SCALE_NONE)
            {
                // Truncated toward zero; beyond the 32-bit range the live
                // variable refuses it like any value beyond its limits.
                double const Product =
                    std::trunc(Value.toInt() * (Row.Scale == PRESET_SCALE_WIDTH ? Horizontal : Vertical));
                // The limits are tested as doubles before the cast, because converting a double
                // outside the range of int is undefined.
                Value = Product >= 2147483647.0    ? 2147483647
                        : Product <= -2147483648.0 ? static_cast<int>(-2147483647 - 1)
                                                   : static_cast<int>(Product);
            }
            Row.RecalledInto->LinearSet(Source, Value, To);
        }
    }
    return true;
}

// (output, slot): the layout of the output into the slot.
void CLASS_MTVW_PRESET_MONITOR::Slot_SaveMtvwPresetRequest(CLASS_VARS *pDesc, QStringList const &, int linearIndex,
                                                           QVariant const &value)
{
    // What it changes reaches the disk as a whole.
    VARSMEMFAT_STORE_GROUP const StoreGroup;
    QList<int> Index;
    if (!PresetModel_RequestIndex(pDesc, linearIndex, value, 2, Index))
        return;
    // The save request carries output, then slot; the recall request has them the other way round.
    int const Output = Index.at(0);
    int const Slot = Index.at(1);
    bool Ok = false;
    int const SlotIndex = IDX_MONITORING_BANK_SLOT_Desc->GetLinearIndex({Slot}, &Ok);
    int const OutputIndex = Ok ? IDX_MOC_OUTPUT_Desc->GetLinearIndex({Output}, &Ok) : -1;
    QBitArray const Filter = xMTVW_BANK_SAVE_FILTER_CATEGORY_Desc->GetBoolArray(Source, {});
    // With no category selected the slot keeps its former content, as nothing has been written
    // yet.
    if (!Ok || CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(Filter))
        return;

    T_MTVW_PARAMETER const *Table = Parameters();
    for (int Widget = 0; Widget < WidgetCount(); ++Widget)
    {
        int const From = Linear(xMTVW_WIDGET_ENABLE_Desc, Output, Widget);
        int const To = Linear(xMTVW_BANK_WIDGET_ENABLE_Desc, Slot, Widget);
        if (From < 0 || To < 0)
            continue;
        // Unselected categories keep their old bank values; the filter stored below stops a recall
        // from using them.
        for (int P = 0; P < PARAMETER_COUNT; ++P)
            if (PresetModel_Bit(Filter, Table[P].Category))
                Table[P].Bank->LinearSet(Source, Table[P].SavedFrom->LinearGet(Source, From), To);
    }
    // These sizes are the divisors of a later rescale, so they are refreshed at each save that
    // gets this far.
    xMTVW_BANK_OUTPUT_SIZEH_Desc->LinearSetVarSigned(
        Source, xMONITORING_STATUS_SIZE_H_Desc->LinearGetVarSigned(Source, OutputIndex), SlotIndex);
    xMTVW_BANK_OUTPUT_SIZEV_Desc->LinearSetVarSigned(
        Source, xMONITORING_STATUS_SIZE_V_Desc->LinearGetVarSigned(Source, OutputIndex), SlotIndex);
    xMTVW_BANK_FILTER_CATEGORY_SAVED_Desc->LinearSetBoolArray(Source, Filter, SlotIndex);
    // Set last, so a free slot becomes recallable only once its widgets, sizes and filter are in
    // place.
    xMTVW_BANK_WAS_SETTED_Desc->LinearSetBool(Source, true, SlotIndex);
}

// (slot, output)
void CLASS_MTVW_PRESET_MONITOR::Slot_RecallMtvwPresetRequest(CLASS_VARS *pDesc, QStringList const &, int linearIndex,
                                                             QVariant const &value)
{
    // What it changes reaches the disk as a whole.
    VARSMEMFAT_STORE_GROUP const StoreGroup;
    QList<int> Index;
    // The coordinates are swapped for the call, and false leaves the rescale to the autoscale
    // setting.
    if (PresetModel_RequestIndex(pDesc, linearIndex, value, 2, Index))
        LoadMtvwPresetFromBank(Index.at(1), Index.at(0), false);
}

// The slot back to its defaults, label included, whether in use or not.
void CLASS_MTVW_PRESET_MONITOR::Slot_ResetMtvwPresetRequest(CLASS_VARS *pDesc, QStringList const &, int linearIndex,
                                                            QVariant const &value)
{
    // What it changes reaches the disk as a whole.
    VARSMEMFAT_STORE_GROUP const StoreGroup;
    QList<int> Index;
    if (!PresetModel_RequestIndex(pDesc, linearIndex, value, 1, Index))
        return;
    int const Slot = Index.at(0);
    bool Ok = false;
    int const SlotIndex = IDX_MONITORING_BANK_SLOT_Desc->GetLinearIndex({Slot}, &Ok);
    if (!Ok)
        return;
    T_MTVW_PARAMETER const *Table = Parameters();
    for (int Widget = 0; Widget < WidgetCount(); ++Widget)
    {
        int const Stored = Linear(xMTVW_BANK_WIDGET_ENABLE_Desc, Slot, Widget);
        // Categories are not consulted: values left by earlier saves go as well.
        if (Stored >= 0)
            for (int P : EraseOrder)
                Table[P].Bank->LinearResetIndex(Source, Stored);
    }
    // The variables have different classes, so the list needs the casts to a common base pointer.
    for (CLASS_VARS *Var :
         {static_cast<CLASS_VARS *>(xMTVW_BANK_OUTPUT_SIZEH_Desc),
          static_cast<CLASS_VARS *>(xMTVW_BANK_OUTPUT_SIZEV_Desc), static_cast<CLASS_VARS *>(xMTVW_BANK_LABEL_Desc),
          static_cast<CLASS_VARS *>(xMTVW_BANK_FILTER_CATEGORY_SAVED_Desc)})
        Var->LinearResetIndex(Source, SlotIndex);
    xMTVW_BANK_WAS_SETTED_Desc->LinearSetBool(Source, false, SlotIndex);
}

// Resets whole variables instead of walking the slots, so only the value of the request counts and
// a false one does nothing.
void CLASS_MTVW_PRESET_MONITOR::Slot_DeleteAllMtvwPresetRequest(CLASS_VARS *, QStringList const &, int,
                                                                QVariant const &value)
{
    // What it changes reaches the disk as a whole.
    VARSMEMFAT_STORE_GROUP const StoreGroup;
    if (!value.toBool())
        return;
    T_MTVW_PARAMETER const *Table = Parameters();
    for (int P : EraseOrder)
        Table[P].Bank->ResetVar(Source);
    for (CLASS_VARS *Var :
         {static_cast<CLASS_VARS *>(xMTVW_BANK_OUTPUT_SIZEH_Desc),
          static_cast<CLASS_VARS *>(xMTVW_BANK_OUTPUT_SIZEV_Desc),
          static_cast<CLASS_VARS *>(xMTVW_BANK_FILTER_CATEGORY_SAVED_Desc),
          static_cast<CLASS_VARS *>(xMTVW_BANK_WAS_SETTED_Desc), static_cast<CLASS_VARS *>(xMTVW_BANK_LABEL_Desc)})
        Var->ResetVar(Source);
}

#include "moc_PRESET_ClassMtvwPresetMonitor.cpp"
