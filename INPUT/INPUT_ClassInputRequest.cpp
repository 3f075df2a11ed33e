/*
 * Turns variable change events into work per input plug. The slots only set a bit in one of two
 * sets, signalChangeSet or freeSlotSet, and start a single-shot timer; RequestsTimerEvent then
 * walks the sets and calls the input setting and input name objects. Signal changes arriving
 * before the start-up synchronisation has finished are dropped, because its end marks every plug
 * anyway. The connections are queued, so writes made during a pass come back as new requests after
 * it and open the next window.
 */
#include "INPUT_ClassInputRequest.h"

#include "INPUT_ClassInputPreConfig.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/callbacks/VAR_EXT_CallbackHelpers.h"

#include <vector>

// Function must be a string literal, since it is joined to its neighbours at compile time. The
// line number is that of the place where the macro is used.
#define REQUEST_LOCATION(Function) \
    (QStringLiteral("INPUT/INPUT_ClassInputRequest " Function "() Line ") + QString::number(__LINE__) + " ")

namespace
{
// Managers of the inputs, alive for the whole process.
CLASS_INPUT_REQUEST *InputRequestObj = nullptr;
CLASS_INPUT_PRECONFIG *InputPreConfigObj = nullptr;

// Without a synchronisation object there is nothing to wait for.
bool SynchroFinished()
{
    return SynchroFinishedObj == nullptr || SynchroFinishedObj->SyncroIsFinished();
}
}

// The descriptors must exist before this runs: the request constructor sizes its sets from
// IDX_INPUT_PLUG_Desc and connects to the variables straight away.
void INPUT_Init()
{
    InputRequestObj = new CLASS_INPUT_REQUEST(nullptr);
    InputPreConfigObj = new CLASS_INPUT_PRECONFIG(nullptr);
    // Memory edits reach the inputs from here on; the memories recalled at
    // start-up reach them through the re-evaluation after the synchronisation.
    VarExtCb_Services().PropagateNewMemSettingToInput = &CLASS_INPUT_SETTING::PropagateNewMemSettingToInput;
}

// Both sets hold one bit per linear input plug index and keep that size for the life of the
// object, which Mark relies on for its range check.
CLASS_INPUT_REQUEST::CLASS_INPUT_REQUEST(QObject *parent)
    : QObject(parent), freeSlotSet(IDX_INPUT_PLUG_Desc->GetNumberOfItems()),
      signalChangeSet(IDX_INPUT_PLUG_Desc->GetNumberOfItems()), requestTimer(this), inputSettings(this),
      inputNames(this)
{
    // Single shot, so the timer is inactive again once it fires and the next request can open a
    // new window.
    requestTimer.setObjectName(QStringLiteral("TIMER_INPUT_SETTINGS_REQUEST"));
    requestTimer.setInterval(40);
    requestTimer.setSingleShot(true);
    connect(&requestTimer, &QTimer::timeout, this, &CLASS_INPUT_REQUEST::RequestsTimerEvent);

    // Queued delivery means that a slot runs after the write that raised the event has returned.
    // The slots therefore look at the variables as they stand then, and a burst of writes is seen
    // in its final state.
    auto Watch = [this](CLASS_VARS *Var,
                        void (CLASS_INPUT_REQUEST::*Slot)(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant)) {
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, Slot, Qt::QueuedConnection);
    };
    for (CLASS_VARS *Var :
         std::vector<CLASS_VARS *>{xSIG_SCAN_VALID_Desc, xSIG_SCAN_COMPLETE_Desc, xSIG_SCAN_PRESENT_Desc})
        Watch(Var, &CLASS_INPUT_REQUEST::SLOT_InputSignalChangedRequest);
    // The dynamic range variables have a slot of their own because they count only while the scan
    // is valid.
    Watch(xSIG_DYNAMIC_RANGE_TYPE_Desc, &CLASS_INPUT_REQUEST::SLOT_InputHDRChangedRequest);
    Watch(xSIG_DYNAMIC_RANGE_NIT_LEVEL_Desc, &CLASS_INPUT_REQUEST::SLOT_InputHDRChangedRequest);
    // These are the same settings that the input setting object saves and loads. One left out here
    // would still be stored with the others, but changing it alone would never request a memory.
    std::vector<CLASS_VARS *> const Settings{
        xSET_BRIGHTNESS_Desc,
        xSET_CONTRAST_Desc,
        xSET_SATURATION_Desc,
        xSET_HUE_Desc,
        xSET_USER_GAIN_R_Desc,
        xSET_USER_GAIN_G_Desc,
        xSET_USER_GAIN_B_Desc,
        xSET_USER_OFFSET_R_Desc,
        xSET_USER_OFFSET_G_Desc,
        xSET_USER_OFFSET_B_Desc,
        xSET_SHARPNESS_Desc,
        xSET_PULLDOWN_2_2_Desc,
        xSET_PULLDOWN_3_2_Desc,
        xSET_ASPECT_IN_Desc,
        xSET_ASPECT_OUT_Desc,
        xSET_ASPECT_RATIO_MODE_Desc,
        xSET_ASPECT_RATIO_CUSTOM_Desc,
        xSET_CROP_LEFT_Desc,
        xSET_CROP_TOP_Desc,
        xSET_CROP_RIGHT_Desc,
        xSET_CROP_BOTTOM_Desc,
        xSET_KEYER_MODE_Desc,
        xSET_KEYER_MASK_Desc,
        xSET_CHROMA_REFERENCE_HUE_Desc,
        xSET_KEYER_BACKGROUND_COLOR_R_Desc,
        xSET_KEYER_BACKGROUND_COLOR_G_Desc,
        xSET_KEYER_BACKGROUND_COLOR_B_Desc,
        xSET_CHROMA_TRANSPARENCY_RATE_Desc,
        xSET_CHROMA_COLOR_CORRECTION_RATE_Desc,
        xSET_CHROMA_FOREGROUND_PRESERVE_RATE_Desc,
        xSET_CHROMA_BACKGROUND_PRESERVE_RATE_Desc,
        xSET_LUMA_REFERENCE_Desc,
        xSET_LUMA_FOREGROUND_PRESERVE_RATE_Desc,
        xSET_LUMA_TRANSPARENCY_RATE_Desc,
        xSET_LUMA_INVERT_Desc,
        xSET_LUT_CORR_MODE_Desc,
        xSET_LUT_CORR_SOURCE_Desc,
        xSET_LUT_KEYER_SOURCE_Desc,
    };
    for (CLASS_VARS *Var : Settings)
        Watch(Var, &CLASS_INPUT_REQUEST::SLOT_InputSettingChangedRequest);
    // This variable is indexed by input and not by input plug, so its slot has to convert the
    // index before marking.
    Watch(xIN_GROUP_Desc, &CLASS_INPUT_REQUEST::SLOT_InputGroupChangedRequest);
    Watch(xCUSTOM_FORMAT_WAS_SETTED_Desc, &CLASS_INPUT_REQUEST::SLOT_CustomFormatValidRequest);
    // The simulated receivers never clear their scan flags: a new timing is
    // the source change they report.
    std::vector<CLASS_VARS *> const Timings{
        xSIG_FREQ_FIELD_Desc, xSIG_FREQ_LINE_Desc,   xSIG_SIGNAL_WIDTH_Desc, xSIG_SIGNAL_HEIGHT_Desc,
        xSIG_VSYNC_SIZE_Desc, xSIG_HSYNC_SIZE_Desc,  xSIG_FORMAT_WIDTH_Desc, xSIG_FORMAT_HEIGHT_Desc,
        xSIG_SCANTYPE_Desc,   xSIG_FORMAT_KIND_Desc, xSIG_VPOL_Desc,         xSIG_HPOL_Desc,
    };
    for (CLASS_VARS *Var : Timings)
        Watch(Var, &CLASS_INPUT_REQUEST::SLOT_InputSignalChangedRequest);
    // The change connections are already made at this point. Without the object only the start-up
    // re-evaluation is lost, and SynchroFinished() lets changes through at once.
    if (SynchroFinishedObj == nullptr)
    {
        QvTracesLevelError(
            REQUEST_LOCATION("CLASS_INPUT_REQUEST") + "Cannot connect on Synchro finished signal, obj is nullptr.", 0);
        return;
    }
    connect(SynchroFinishedObj, &CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SIGNAL_SynchroFinish, this,
            &CLASS_INPUT_REQUEST::SLOT_SynchroFinished, Qt::QueuedConnection);
}

// An index outside the set is ignored. Requests at 0, 10 and 39 ms are all served at 40 ms, while
// one at 45 ms starts a window of its own.
void CLASS_INPUT_REQUEST::Mark(QBitArray &Set, int InputPlugIndex)
{
    if (InputPlugIndex < 0 || InputPlugIndex >= Set.size())
        return;
    Set.setBit(InputPlugIndex);
    // The window opens with the first request and is never stretched.
    if (!requestTimer.isActive())
        requestTimer.start();
}

// Leaves freeSlotSet alone: the pass looks at the signal bit first and clears both.
void CLASS_INPUT_REQUEST::MarkAll()
{
    signalChangeSet = QBitArray(signalChangeSet.size(), true);
    if (!requestTimer.isActive())
        requestTimer.start();
}

void CLASS_INPUT_REQUEST::Served(T_SERVED What, int InputPlugIndex)
{
    if (servedObserver)
        servedObserver(What, InputPlugIndex);
}

void CLASS_INPUT_REQUEST::SLOT_SynchroFinished()
{
    MarkAll();
}

// An input with a memory attached needs no new one, so only slot number 0 leads to a request. This
// slot does not wait for the synchronisation; AttributeFreeSlot checks the conditions again when
// the request is served.
void CLASS_INPUT_REQUEST::SLOT_InputSettingChangedRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord inputPlugIndex, QVariant)
{
    if (xSIG_SLOTNUMBER_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, inputPlugIndex) == 0)
        Mark(freeSlotSet, inputPlugIndex);
}

void CLASS_INPUT_REQUEST::SLOT_InputSignalChangedRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord inputPlugIndex, QVariant)
{
    if (SynchroFinished())
        Mark(signalChangeSet, inputPlugIndex);
}

// The index of the event is ignored and every plug is evaluated again, whichever format was set.
void CLASS_INPUT_REQUEST::SLOT_CustomFormatValidRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant)
{
    if (SynchroFinished())
        MarkAll();
}

// Without a valid scan nothing is marked. When the scan becomes valid,
// SLOT_InputSignalChangedRequest marks the plug and the dynamic range is read then.
void CLASS_INPUT_REQUEST::SLOT_InputHDRChangedRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord inputPlugIndex, QVariant)
{
    if (SynchroFinished() && xSIG_SCAN_VALID_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, inputPlugIndex))
        Mark(signalChangeSet, inputPlugIndex);
}

// A group belongs to the whole input, but memories are chosen per plug, so the request goes to the
// plug that is active now. The other plugs of the input are not marked.
void CLASS_INPUT_REQUEST::SLOT_InputGroupChangedRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord inputIndex, QVariant)
{
    if (!SynchroFinished())
        return;
    std::vector<int> Input;
    IDX_INPUT_Desc->GetIndexInList(inputIndex, Input);
    int const Plug = xIN_PLUG_ACTIVE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, inputIndex);
    bool Ok = false;
    // An empty list passes -1 as the input instead of reading past its end.
    int const InputPlugIndex = IDX_INPUT_PLUG_Desc->GetLinearIndex({Input.empty() ? -1 : Input.at(0), Plug}, &Ok);
    if (!Ok)
    {
        QvTracesLevelError(
            REQUEST_LOCATION("SLOT_InputGroupChangedRequest") + "Conversion error on input plug linear index", 0);
        return;
    }
    Mark(signalChangeSet, InputPlugIndex);
}

// Each plug gets one kind of service per pass, the signal change having priority over the free
// slot. Resetting or loading settings here may raise setting events; they arrive after the pass,
// and AttributeFreeSlot does nothing if the plug then has a memory or only default settings.
void CLASS_INPUT_REQUEST::RequestsTimerEvent()
{
    for (int Index = 0; Index < signalChangeSet.size(); ++Index)
    {
        if (signalChangeSet.testBit(Index))
        {
            // The re-evaluation supersedes a pending free-slot request.
            inputSettings.InputSignalChanged(Index);
            Served(SERVED_SIGNAL, Index);
            inputNames.RequestGuessingName(Index);
            Served(SERVED_NAME, Index);
            signalChangeSet.clearBit(Index);
            // Nothing is lost by dropping this bit: InputSignalChanged either keeps a fitting
            // memory, or resets the settings, or ends in a search that itself saves settings
            // differing from the defaults.
            freeSlotSet.clearBit(Index);
        }
        else if (freeSlotSet.testBit(Index))
        {
            inputSettings.AttributeFreeSlot(Index);
            Served(SERVED_FREE_SLOT, Index);
            freeSlotSet.clearBit(Index);
        }
    }
}

#include "moc_INPUT_ClassInputRequest.cpp"
