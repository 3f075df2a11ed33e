/*
 * Moves HDR metadata records from input plugs into a bank of slots and from the bank to output
 * plugs, driven by queued variable changes. Loading, erasing and updating a slot set its valid
 * flag, and UpdateOutputInfoframe, the one path to an output, refuses slots without it. That
 * method also does nothing until the start-up synchronisation ends; SynchroFinished then goes over
 * all plugs and catches up. Two lists hold the state: the slot applied per output, and the number
 * of outputs on each slot. They must change together, as the "used" flags follow the counts when
 * an output changes slot.
 */
#include "HDR/HDR_ClassHdrInfoframeLibrary.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

namespace LUT
{
namespace
{
char const SourcePath[] = "HDR/HDR_ClassHdrInfoframeLibrary";
// SLOT_EraseAll clears slots 0 to 99; slots from 100 on keep their content.
int const UserSlots = 100;
// First EOTF value that does not make a slot valid: 0 to 3 pass in SLOT_UpdateFromLibRequest, 4
// and above or a negative value do not.
int const EotfUnknown = 4;
int const ModeLibrary = 1;

// Progress of a load, written to the status variable of the bank slot: in transition first, then
// one of the two results.
enum T_IMPORT_STATUS
{
    IMPORT_IN_TRANSITION = 1,
    IMPORT_FINISH = 2,
    IMPORT_ERROR_NO_VALID_INFO = 3,
};


// Works through the base class, so one loop over Fields() serves all the fields whatever the type
// of their variables.
void Copy(CLASS_VARS *from, int fromIndex, CLASS_VARS *to, int toIndex)
{
    to->LinearSet(VAR_EVT_SRC_INTERNAL, from->LinearGet(VAR_EVT_SRC_INTERNAL, fromIndex), toIndex);
}

int Linearise(CLASS_VARS_INDEX const *index, std::vector<int> const &position)
{
    bool ok = false;
    int const linear = index->GetLinearIndex(position, &ok);
    // -1 marks a position the index refuses; callers must test for it before using the result as a
    // linear index.
    return ok ? linear : -1;
}

bool SynchroDone()
{
    // A missing synchronisation object counts as not finished, which holds back all output
    // updates.
    return SynchroFinishedObj != nullptr && SynchroFinishedObj->SyncroIsFinished();
}

void SetStatus(int slot, int status)
{
    xHDR_INFOFRAME_BANK_LOAD_FROM_INPUT_STATUS_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, status, slot);
}
} // namespace

QList<CLASS_HDR_INFOFRAME_LIBRARY::T_FIELD> CLASS_HDR_INFOFRAME_LIBRARY::Fields()
{
    // Each row follows the member order of T_FIELD: bank, input, output. Loading, erasing and
    // applying all loop over this list, so a row added here takes part in all three, and two
    // swapped columns would copy in the wrong direction.
    return {
        {xHDR_INFOFRAME_BANK_EOTF_TYPE_Desc, xSIG_HDR_INFOFRAME_EOTF_TYPE_Desc,
         nOUT_PLUG_USER_HDR_INFOFRAME_EOTF_TYPE_Desc},
        {xHDR_INFOFRAME_BANK_DISPLAY_PRIMARIES_X0_Desc, xSIG_HDR_DISPLAY_PRIMARIES_X0_Desc,
         nOUT_PLUG_USER_HDR_DISPLAY_PRIMARIES_X0_Desc},
        {xHDR_INFOFRAME_BANK_DISPLAY_PRIMARIES_Y0_Desc, xSIG_HDR_DISPLAY_PRIMARIES_Y0_Desc,
         nOUT_PLUG_USER_HDR_DISPLAY_PRIMARIES_Y0_Desc},
        {xHDR_INFOFRAME_BANK_DISPLAY_PRIMARIES_X1_Desc, xSIG_HDR_DISPLAY_PRIMARIES_X1_Desc,
         nOUT_PLUG_USER_HDR_DISPLAY_PRIMARIES_X1_Desc},
        {xHDR_INFOFRAME_BANK_DISPLAY_PRIMARIES_Y1_Desc, xSIG_HDR_DISPLAY_PRIMARIES_Y1_Desc,
         nOUT_PLUG_USER_HDR_DISPLAY_PRIMARIES_Y1_Desc},
        {xHDR_INFOFRAME_BANK_DISPLAY_PRIMARIES_X2_Desc, xSIG_HDR_DISPLAY_PRIMARIES_X2_Desc,
         nOUT_PLUG_USER_HDR_DISPLAY_PRIMARIES_X2_Desc},
        {xHDR_INFOFRAME_BANK_DISPLAY_PRIMARIES_Y2_Desc, xSIG_HDR_DISPLAY_PRIMARIES_Y2_Desc,
         nOUT_PLUG_USER_HDR_DISPLAY_PRIMARIES_Y2_Desc},
        {xHDR_INFOFRAME_BANK_DISPLAY_WHITE_POINT_X_Desc, xSIG_HDR_DISPLAY_WHITE_POINT_X_Desc,
         nOUT_PLUG_USER_HDR_DISPLAY_WHITE_POINT_X_Desc},
        {xHDR_INFOFRAME_BANK_DISPLAY_WHITE_POINT_Y_Desc, xSIG_HDR_DISPLAY_WHITE_POINT_Y_Desc,
         nOUT_PLUG_USER_HDR_DISPLAY_WHITE_POINT_Y_Desc},
        {xHDR_INFOFRAME_BANK_MAX_DISPLAY_MASTER_LUMA_Desc, xSIG_HDR_MAX_DISPLAY_MASTER_LUMA_Desc,
         nOUT_PLUG_USER_HDR_MAX_DISPLAY_MASTER_LUMA_Desc},
        {xHDR_INFOFRAME_BANK_MIN_DISPLAY_MASTER_LUMA_Desc, xSIG_HDR_MIN_DISPLAY_MASTER_LUMA_Desc,
         nOUT_PLUG_USER_HDR_MIN_DISPLAY_MASTER_LUMA_Desc},
        {xHDR_INFOFRAME_BANK_MAX_CONTENT_LIGHT_LEVEL_Desc, xSIG_HDR_MAX_CONTENT_LIGHT_LEVEL_Desc,
         nOUT_PLUG_USER_HDR_MAX_CONTENT_LIGHT_LEVEL_Desc},
        {xHDR_INFOFRAME_BANK_MAX_FRAME_AVERAGE_LIGHT_LEVEL_Desc, xSIG_HDR_MAX_FRAME_AVERAGE_LIGHT_LEVEL_Desc,
         nOUT_PLUG_USER_HDR_MAX_FRAME_AVERAGE_LIGHT_LEVEL_Desc},
    };
}

CLASS_HDR_INFOFRAME_LIBRARY::CLASS_HDR_INFOFRAME_LIBRARY(QObject *parent) : QObject(parent)
{
    typedef CLASS_HDR_INFOFRAME_LIBRARY L;
    // All requests are queued: they run from the event loop after the code that wrote the variable
    // has returned, and so not before the lists below have been sized.
    connect(xHDR_INFOFRAME_BANK_LOAD_FROM_INPUT_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &L::SLOT_LoadFromInputRequest, Qt::QueuedConnection);
    connect(xHDR_INFOFRAME_BANK_ERASE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, &L::SLOT_EraseOne,
            Qt::QueuedConnection);
    connect(xHDR_INFOFRAME_BANK_ERASE_ALL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, &L::SLOT_EraseAll,
            Qt::QueuedConnection);
    connect(xHDR_INFOFRAME_BANK_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, &L::SLOT_UpdateFromLibRequest,
            Qt::QueuedConnection);
    // The casts give the braced list a single element type, since the variables are of different
    // classes.
    for (CLASS_VARS *var : {static_cast<CLASS_VARS *>(xOUT_PLUG_HDR_INFOFRAME_SOURCE_Desc),
                            static_cast<CLASS_VARS *>(xOUT_PLUG_HDR_INFOFRAME_MODE_Desc),
                            static_cast<CLASS_VARS *>(xOUT_PLUG_HDR_INFOFRAME_ENABLE_Desc)})
        connect(var, &CLASS_VARS::SIGNAL_NewValueEvent, this, &L::SLOT_OutPlugInfoframeSettingChangedRequest,
                Qt::QueuedConnection);
    for (int n = 0; n < ENUM_HDR_INFOFRAME_BANK_SLOT_Desc->GetCount(); ++n)
        useCounts.append(0);
    // -1 means that the output has no slot applied, so the first release for it changes no count.
    for (int n = 0; n < ENUM_OUTPUT_Desc->GetCount(); ++n)
        appliedSlots.append(-1);
    // The connection is made only if the object exists by now, so it has to be created before this
    // library.
    if (SynchroFinishedObj != nullptr)
        connect(SynchroFinishedObj, &CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SIGNAL_SynchroFinish, this, &L::SynchroFinished,
                Qt::QueuedConnection);
}

CLASS_HDR_INFOFRAME_LIBRARY::~CLASS_HDR_INFOFRAME_LIBRARY() = default;

void CLASS_HDR_INFOFRAME_LIBRARY::SLOT_LoadFromInputRequest(CLASS_VARS *const varDesc, T_VAR_EVT_SRC,
                                                            SDWord linearIndex, QVariant newValue)
{
    if (!newValue.toBool() || varDesc == nullptr)
        return;
    QList<int> position;
    varDesc->GetIndexInList(linearIndex, position);
    // The request variable is indexed by bank slot, then input; a shorter position cannot name
    // both.
    if (position.size() < 2)
        return;
    int const input = position.at(1);
    int const inputLinear = Linearise(IDX_INPUT_Desc, {input});
    // The load reads the plug that is active on the input at this moment. Example: position {12,
    // 3} with active plug 1 fills slot 12 from input plug {3, 1}.
    int const plug =
        inputLinear < 0 ? 0 : xIN_PLUG_SEL_ACTIVE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, inputLinear);
    int const slot = Linearise(IDX_HDR_INFOFRAME_LIBRARY_Desc, {position.at(0)});
    if (slot < 0)
    {
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Unable to linearise Hdr Infoframe Library index", 0);
        return;
    }
    int const inputPlug = Linearise(IDX_INPUT_PLUG_Desc, {input, plug});
    if (inputPlug < 0)
    {
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Unable to linearise Input Plug index", 0);
        return;
    }
    SetStatus(slot, IMPORT_IN_TRANSITION);
    // Checked before anything is copied, so a failed load changes the status and leaves the slot's
    // former fields and valid flag alone.
    if (!xSIG_HDR_INFOFRAME_VALID_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, inputPlug))
    {
        SetStatus(slot, IMPORT_ERROR_NO_VALID_INFO);
        return;
    }
    for (T_FIELD const &field : Fields())
        Copy(field.Input, inputPlug, field.Bank, slot);
    // Lowering the flag before raising it makes it go through a change even when the slot was
    // valid already. Both writes come after the copy, so the flag rises over complete fields.
    xHDR_INFOFRAME_BANK_IS_VALID_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, slot);
    xHDR_INFOFRAME_BANK_IS_VALID_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, slot);
    xHDR_INFOFRAME_BANK_USED_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, slot);
    SetStatus(slot, IMPORT_FINISH);
}

// Resets the fields and the label and drops the valid flag. Use counts and applied slots stay as
// they are, and outputs keep the values copied to them earlier, because nothing is applied again
// from here.
void CLASS_HDR_INFOFRAME_LIBRARY::EraseSlot(int linearIndex)
{
    for (T_FIELD const &field : Fields())
        field.Bank->LinearResetIndex(VAR_EVT_SRC_INTERNAL, linearIndex);
    xHDR_INFOFRAME_BANK_LABEL_Desc->LinearResetIndex(VAR_EVT_SRC_INTERNAL, linearIndex);
    xHDR_INFOFRAME_BANK_IS_VALID_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, linearIndex);
}

void CLASS_HDR_INFOFRAME_LIBRARY::SLOT_EraseOne(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex, QVariant newValue)
{
    if (newValue.toBool())
        EraseSlot(linearIndex);
}

void CLASS_HDR_INFOFRAME_LIBRARY::SLOT_EraseAll(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord, QVariant newValue)
{
    if (!newValue.toBool())
        return;
    for (int slot = 0; slot < UserSlots; ++slot)
    {
        int const linear = Linearise(IDX_HDR_INFOFRAME_LIBRARY_Desc, {slot});
        // The first failure ends the whole loop; slots erased before it stay erased.
        if (linear < 0)
        {
            QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Unable to linearise Hdr Infoframe Library index", 0);
            return;
        }
        EraseSlot(linear);
    }
}

void CLASS_HDR_INFOFRAME_LIBRARY::SLOT_UpdateFromLibRequest(CLASS_VARS *const varDesc, T_VAR_EVT_SRC,
                                                            SDWord linearIndex, QVariant newValue)
{
    if (!newValue.toBool() || varDesc == nullptr)
        return;
    int const eotf = xHDR_INFOFRAME_BANK_EOTF_TYPE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, linearIndex);
    // The flag is written before the loop below, because UpdateOutputInfoframe reads it to decide
    // whether the slot may go out.
    xHDR_INFOFRAME_BANK_IS_VALID_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, eotf >= 0 && eotf < EotfUnknown,
                                                     linearIndex);
    QList<int> position;
    varDesc->GetIndexInList(linearIndex, position);
    if (position.isEmpty())
        return;
    int const slot = position.first();
    for (int output = DIM_OUTPUT_Desc->GetMinValue(); output <= DIM_OUTPUT_Desc->GetMaxValue(); ++output)
        for (int plug = DIM_OUTPUT_PLUG_Desc->GetMinValue(); plug <= DIM_OUTPUT_PLUG_Desc->GetMaxValue(); ++plug)
        {
            int const linear = Linearise(IDX_OUTPUT_PLUG_Desc, {output, plug});
            if (linear < 0)
                continue;
            // Plugs that are disabled, in another mode or on another slot are passed over, so an
            // edit touches just the outputs showing this slot.
            if (xOUT_PLUG_HDR_INFOFRAME_ENABLE_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, linear) &&
                xOUT_PLUG_HDR_INFOFRAME_MODE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, linear) == ModeLibrary &&
                xOUT_PLUG_HDR_INFOFRAME_SOURCE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, linear) == slot)
                UpdateOutputInfoframe(output, plug);
        }
}

void CLASS_HDR_INFOFRAME_LIBRARY::SLOT_OutPlugInfoframeSettingChangedRequest(CLASS_VARS *const varDesc, T_VAR_EVT_SRC,
                                                                             SDWord linearIndex, QVariant)
{
    if (varDesc == nullptr)
        return;
    QList<int> position;
    varDesc->GetIndexInList(linearIndex, position);
    // The three settings share the index output, then plug. The new value is not used:
    // UpdateOutputInfoframe reads all the settings again itself.
    if (position.size() >= 2)
        UpdateOutputInfoframe(position.at(0), position.at(1));
}

void CLASS_HDR_INFOFRAME_LIBRARY::SynchroFinished()
{
    // Settings changed before the synchronisation ended were dropped by UpdateOutputInfoframe, so
    // each plug is gone through once here.
    for (int output = DIM_OUTPUT_Desc->GetMinValue(); output <= DIM_OUTPUT_Desc->GetMaxValue(); ++output)
        for (int plug = DIM_OUTPUT_PLUG_Desc->GetMinValue(); plug <= DIM_OUTPUT_PLUG_Desc->GetMaxValue(); ++plug)
            UpdateOutputInfoframe(output, plug);
    // The flag is persistent: a slot no plug takes any more must not stay "used".
    for (int slot = 0; slot < useCounts.size(); ++slot)
        if (useCounts.at(slot) == 0)
            xHDR_INFOFRAME_BANK_USED_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, slot);
}

void CLASS_HDR_INFOFRAME_LIBRARY::ReleaseApplied(int output)
{
    int const applied = appliedSlots.at(output);
    // The tests let this run for an output without a slot (-1) and keep a count from going below
    // 0. With two outputs on slot 7, the first release takes the count from 2 to 1 and leaves the
    // flag up; the second reaches 0 and lowers it.
    if (applied >= 0 && applied < useCounts.size() && useCounts.at(applied) > 0)
    {
        if (--useCounts[applied] == 0)
            xHDR_INFOFRAME_BANK_USED_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, applied);
    }
    appliedSlots[output] = -1;
}

void CLASS_HDR_INFOFRAME_LIBRARY::UpdateOutputInfoframe(int output, int plug)
{
    if (!SynchroDone())
        return;
    int const linear = Linearise(IDX_OUTPUT_PLUG_Desc, {output, plug});
    // The output number is also a position in appliedSlots, so it is checked against that list as
    // well as against the index. The list has one entry per output, shared by the plugs of that
    // output.
    if (linear < 0 || output < 0 || output >= appliedSlots.size())
    {
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Unable to linearise Output Plug index", 0);
        return;
    }
    int const source = xOUT_PLUG_HDR_INFOFRAME_SOURCE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, linear);
    int const mode = xOUT_PLUG_HDR_INFOFRAME_MODE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, linear);
    bool const enable = xOUT_PLUG_HDR_INFOFRAME_ENABLE_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, linear);
    int const slot = Linearise(IDX_HDR_INFOFRAME_LIBRARY_Desc, {source});
    if (slot < 0 || slot >= useCounts.size())
    {
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Unable to linearise Hdr Infoframe Library index", 0);
        return;
    }
    // Mode and enable are passed on before the tests below, so they reach the output side even
    // when no metadata is applied.
    nOUT_PLUG_HDR_INFOFRAME_MODE_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, mode, linear);
    nOUT_PLUG_HDR_INFOFRAME_ENABLE_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, enable, linear);
    int const applied = appliedSlots.at(output);
    if (!enable)
    {
        // A disabled plug keeps the slot it takes counted.
        if (applied != source)
            ReleaseApplied(output);
        return;
    }
    // A slot that is not valid leaves everything as it was: the output keeps its former metadata,
    // and the slot applied before stays counted.
    if (!xHDR_INFOFRAME_BANK_IS_VALID_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, slot))
        return;
    // Example: an output goes from slot 3, which it alone uses, to slot 5. Slot 3 drops to 0 and
    // loses its flag, then slot 5 goes to 1 and gets it. The release must come first, since it
    // reads the old entry and then sets it to -1. An unchanged slot skips this, or it would be
    // counted twice.
    if (applied != source)
    {
        ReleaseApplied(output);
        appliedSlots[output] = source;
        ++useCounts[slot];
        xHDR_INFOFRAME_BANK_USED_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, slot);
    }
    // Done even when the slot has not changed, which is how an edited slot reaches the outputs
    // already using it.
    for (T_FIELD const &field : Fields())
        Copy(field.Bank, slot, field.Output, linear);
    // Raised after all fields are written, so whoever reacts to it finds a complete record.
    nOUT_PLUG_USER_HDR_INFOFRAME_UPDATE_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, linear);
}
} // namespace LUT

#include "moc_HDR_ClassHdrInfoframeLibrary.cpp"
