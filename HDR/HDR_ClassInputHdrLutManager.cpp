/*
 * Decides, for each input plug, which conversion, correction and keyer LUTs apply, and publishes
 * the outcome. Handlers of watched variables store what was requested in the plug's record in
 * lutSlotInfoList, or refresh LUT validity, and then call NewSlotParam, where the decision is
 * made. NewSlotParam takes the conversion either from the LUT library or, through
 * ChooseFactoryConversion, from the factory files. It then emits the use-count signals, writes the
 * status variables and ends in RequestRebuild. A handler must therefore update the record before
 * it calls NewSlotParam, which works from the record and the current variables and not from the
 * event.
 */
#include "HDR/HDR_ClassInputHdrLutManager.h"

#include "HDR/HDR_ManagerCommon.h"
#include "HDR/LUT_LutHelperFunctions.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

namespace LUT
{
using namespace HdrCommon;

namespace
{
char const SourcePath[] = "HDR/HDR_ClassInputHdrLutManager";

// Values of xSIG_DYNAMIC_RANGE_TYPE that select an HDR mode when the configuration is MODE_AUTO.
// Any other value counts as SDR.
enum T_SIGNAL_TYPE
{
    SIGNAL_HDR10 = 1,
    SIGNAL_HLG = 2,
};

// The keyer reads from the LUT library only in this mode, whereas conversion and correction do so
// in mode 1. The three mode variables must not be compared with one shared constant.
int const KeyerModeCremateLut = 3;

} // namespace

// Several variables share a handler, which then tells them apart by descriptor, as
// LutSourceHasChanged does, or simply recomputes the plug. A variable added to a shared handler of
// the first kind also needs its own branch there, or it ends in UnknownTrigger. The records are
// created last, one per input plug.
CLASS_INPUT_HDR_LUT_MANAGER::CLASS_INPUT_HDR_LUT_MANAGER(CLASS_FILE_TRANSFERT *transfer, QObject *parent)
    : CLASS_ABSTRACT_HDR_LUT_MANAGER(transfer, HDR_INPUT_MANAGER, parent)
{
    typedef CLASS_INPUT_HDR_LUT_MANAGER M;
    Connect(xIN_PLUG_AVAILABLE_Desc, this, &M::InPlugAvailableHasChanged);
    Connect(xIN_PLUG_LUT_CONV_SOURCE_Desc, this, &M::LutSourceHasChanged);
    Connect(xSET_LUT_CORR_SOURCE_Desc, this, &M::LutSourceHasChanged);
    Connect(xSET_LUT_KEYER_SOURCE_Desc, this, &M::LutSourceHasChanged);
    Connect(xSIG_DYNAMIC_RANGE_TYPE_Desc, this, &M::SigDynamicRangeTypeHasChanged);
    Connect(xIN_PLUG_HDR_CFG_Desc, this, &M::InPlugHdrConfigHasChanged);
    Connect(xIN_PLUG_HDR_NIT_LEVEL_Desc, this, &M::InHdrNitLevelHasChanged);
    Connect(xSIG_HDR_MAX_CONTENT_LIGHT_LEVEL_Desc, this, &M::InHdrNitLevelHasChanged);
    Connect(xSIG_DYNAMIC_RANGE_NIT_LEVEL_Desc, this, &M::InHdrNitLevelHasChanged);
    Connect(xSIG_HDR_INFOFRAME_VALID_Desc, this, &M::InHdrNitLevelHasChanged);
    Connect(xSIG_COLOR_SPACE_Desc, this, &M::SigColorspaceHasChanged);
    Connect(xIN_PLUG_HDR_STATUS_MODE_Desc, this, &M::InPlugHdrStatusModeHasChanged);
    Connect(xIN_PLUG_HDR_BBC_REFERENCE_Desc, this, &M::InPlugHdrBbcSettingsHasChanged);
    Connect(xIN_PLUG_HDR_BBC_MAPPING_Desc, this, &M::InPlugHdrBbcSettingsHasChanged);
    Connect(xIN_PLUG_HDR_BBC_OETF_IMPLEMENTATION_Desc, this, &M::InPlugHdrBbcSettingsHasChanged);
    Connect(xIN_PLUG_LUT_CONV_MODE_Desc, this, &M::InLutConvCorrKeyerModeHasChanged);
    Connect(xSET_LUT_CORR_MODE_Desc, this, &M::InLutConvCorrKeyerModeHasChanged);
    Connect(xSET_KEYER_MODE_Desc, this, &M::InLutConvCorrKeyerModeHasChanged);
    Connect(xLUT_CONV_IS_VALID_Desc, this, &M::LutValidityHasChanged);
    Connect(xLUT_CORR_IS_VALID_Desc, this, &M::LutValidityHasChanged);
    Connect(xLUT_KEYER_IS_VALID_Desc, this, &M::LutValidityHasChanged);
    Connect(xIN_CONFIG_CAPABILITY_Desc, this, &M::InConfigCapabilityHasChanged);

    InitSlotInfos(IDX_INPUT_PLUG_Desc->GetNumberOfItems(), 8, 1, nIN_PLUG_LUT_IN_COLORSPACE_Desc,
                  nIN_PLUG_LUT_OUT_COLORSPACE_Desc);
    // Starting value only: InPlugAvailableHasChanged and a change of xSET_KEYER_MODE replace it
    // with the real mode.
    for (T_LUT_SLOT_INFO &info : lutSlotInfoList)
        info.keyerFromLibrary = true;
}

CLASS_INPUT_HDR_LUT_MANAGER::~CLASS_INPUT_HDR_LUT_MANAGER() = default;

// ---- Watched variables ------------------------------------------------------------

void CLASS_INPUT_HDR_LUT_MANAGER::InPlugAvailableHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                            QVariant isAvailable)
{
    // Only a plug becoming available is handled. When it goes away its record stays as it was, and
    // NewSlotParam refuses to work on it until it returns.
    if (!isAvailable.toBool() || !IsInput(linearIndex))
        return;
    T_LUT_SLOT_INFO &info = lutSlotInfoList[linearIndex];
    // All six request fields are read again from their variables, so the decision below starts
    // from the current settings whatever the record held before.
    info.convSlotRequested = Signed(xIN_PLUG_LUT_CONV_SOURCE_Desc, linearIndex);
    info.convFromLibrary = Signed(xIN_PLUG_LUT_CONV_MODE_Desc, linearIndex) == 1;
    info.corrSlotRequested = Signed(xSET_LUT_CORR_SOURCE_Desc, linearIndex);
    info.corrFromLibrary = Signed(xSET_LUT_CORR_MODE_Desc, linearIndex) == 1;
    info.keyerSlotRequested = Signed(xSET_LUT_KEYER_SOURCE_Desc, linearIndex);
    info.keyerFromLibrary = Signed(xSET_KEYER_MODE_Desc, linearIndex) == KeyerModeCremateLut;
    NewSlotParam(linearIndex);
}

void CLASS_INPUT_HDR_LUT_MANAGER::LutSourceHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC, SDWord linearIndex,
                                                      QVariant newSlotNumber)
{
    // The request is stored even while the plug is unavailable; only the recompute is then
    // skipped, inside NewSlotParam.
    if (!IsInput(linearIndex))
        return;
    T_LUT_SLOT_INFO &info = lutSlotInfoList[linearIndex];
    int const slot = newSlotNumber.toInt();
    if (varDesc == xIN_PLUG_LUT_CONV_SOURCE_Desc)
        info.convSlotRequested = slot;
    else if (varDesc == xSET_LUT_CORR_SOURCE_Desc)
        info.corrSlotRequested = slot;
    else if (varDesc == xSET_LUT_KEYER_SOURCE_Desc)
        info.keyerSlotRequested = slot;
    else
    {
        // An unexpected descriptor leaves the record untouched and causes no recompute.
        UnknownTrigger(SourcePath, __func__, __LINE__, varDesc);
        return;
    }
    NewSlotParam(linearIndex);
}

void CLASS_INPUT_HDR_LUT_MANAGER::InLutConvCorrKeyerModeHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC,
                                                                   SDWord linearIndex, QVariant newValue)
{
    if (!IsInput(linearIndex))
        return;
    T_LUT_SLOT_INFO &info = lutSlotInfoList[linearIndex];
    int const mode = newValue.toInt();
    // The mode is reduced to a library or not-library flag. For example, conversion mode 1 sets
    // convFromLibrary, and any other value sends the plug to ChooseFactoryConversion.
    if (varDesc == xIN_PLUG_LUT_CONV_MODE_Desc)
        info.convFromLibrary = mode == 1;
    else if (varDesc == xSET_LUT_CORR_MODE_Desc)
        info.corrFromLibrary = mode == 1;
    else if (varDesc == xSET_KEYER_MODE_Desc)
        info.keyerFromLibrary = mode == KeyerModeCremateLut;
    else
    {
        UnknownTrigger(SourcePath, __func__, __LINE__, varDesc);
        return;
    }
    NewSlotParam(linearIndex);
}

void CLASS_INPUT_HDR_LUT_MANAGER::InPlugHdrConfigHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                            QVariant)
{
    if (!IsInput(linearIndex))
        return;
    // SigDynamicRangeTypeHasChanged also calls this method directly, with a null descriptor and an
    // empty value. For that reason the configuration is read from its variable, and of the
    // arguments only the index may be relied on.
    int const index = linearIndex;
    int const cfg = Signed(xIN_PLUG_HDR_CFG_Desc, index);
    int const procMode = Signed(xINT_PROC_HDR_STATUS_MODE_Desc, 0);
    int mode = cfg;
    if (cfg != MODE_SDR && cfg != MODE_HDR10 && cfg != MODE_HLG)
    {
        // MODE_AUTO is the expected way into this branch. An unknown configuration is traced and
        // then resolved from the signal in the same way.
        if (cfg != MODE_AUTO)
            QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Unknown HDR mode: " + QString::number(cfg), 0);
        int const type = Signed(xSIG_DYNAMIC_RANGE_TYPE_Desc, index);
        // With automatic configuration, signal type 2 gives HLG, type 1 gives HDR10, and type 0 or
        // any other gives SDR.
        mode = type == SIGNAL_HLG ? MODE_HLG : type == SIGNAL_HDR10 ? MODE_HDR10 : MODE_SDR;
    }
    T_LUT_SLOT_INFO &info = lutSlotInfoList[index];
    // The level reported by the signal wins. If it is NIT_UNKNOWN, an HDR input gets NIT_1000, an
    // SDR input gets NIT_200 under HDR10 processing, and NIT_100 otherwise.
    info.nitLevelStatus = Signed(xSIG_DYNAMIC_RANGE_NIT_LEVEL_Desc, index);
    if (info.nitLevelStatus == NIT_UNKNOWN)
        info.nitLevelStatus = mode != MODE_SDR ? NIT_1000 : procMode == MODE_HDR10 ? NIT_200 : NIT_100;

    // The old mode has to be read before the write, or the comparison below would always find the
    // two equal. The nit level is stored earlier still, because a changed mode leads to
    // InPlugHdrStatusModeHasChanged, whose recompute uses it.
    int const old = Signed(xIN_PLUG_HDR_STATUS_MODE_Desc, index);
    SetSigned(xIN_PLUG_HDR_STATUS_MODE_Desc, mode, index);
    // An unchanged mode sends no change signal: its handler's work is done here.
    if (old == mode)
    {
        LutHlp_ComputeAllConvValidityForInput(index);
        NewSlotParam(index);
    }
}

void CLASS_INPUT_HDR_LUT_MANAGER::SigDynamicRangeTypeHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                                QVariant)
{
    // With a forced configuration the signal type has no say in the mode, so its changes are
    // ignored.
    if (!IsInput(linearIndex) || Signed(xIN_PLUG_HDR_CFG_Desc, linearIndex) != MODE_AUTO)
        return;
    InPlugHdrConfigHasChanged(nullptr, T_VAR_EVT_SRC(), linearIndex, QVariant());
    NewSlotParam(linearIndex);
}

void CLASS_INPUT_HDR_LUT_MANAGER::InPlugHdrStatusModeHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                                QVariant)
{
    if (!IsInput(linearIndex))
        return;
    // A mode change refreshes only the conversion validity of this input; a colour space change,
    // handled below, refreshes correction and keyer validity as well.
    LutHlp_ComputeAllConvValidityForInput(linearIndex);
    NewSlotParam(linearIndex);
}

void CLASS_INPUT_HDR_LUT_MANAGER::SigColorspaceHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                          QVariant)
{
    if (!IsInput(linearIndex))
        return;
    // Validity is brought up to date before the recompute, so that the decision does not follow a
    // stale result.
    LutHlp_ComputeAllConvValidityForInput(linearIndex);
    LutHlp_ComputeAllCorrValidityForInput(linearIndex);
    LutHlp_ComputeAllKeyerValidityForInput(linearIndex);
    NewSlotParam(linearIndex);
}

void CLASS_INPUT_HDR_LUT_MANAGER::InHdrNitLevelHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                          QVariant)
{
    // No range check is needed here, since NewSlotParam rejects an index that is not an input. The
    // new value is not stored either, as the decision reads the variables itself.
    NewSlotParam(linearIndex);
}

void CLASS_INPUT_HDR_LUT_MANAGER::InConfigCapabilityHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                               QVariant)
{
    NewSlotParam(linearIndex);
}

void CLASS_INPUT_HDR_LUT_MANAGER::InPlugHdrBbcSettingsHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                                 QVariant)
{
    if (!IsInput(linearIndex))
        return;
    int const procMode = Signed(xINT_PROC_HDR_STATUS_MODE_Desc, 0);
    int const cfg = Signed(xIN_PLUG_HDR_CFG_Desc, linearIndex);
    // BBC settings affect the result only for pairs of processing and configured mode that
    // BbcConverts accepts; for other pairs the recompute is skipped.
    if (BbcConverts(procMode, cfg))
        NewSlotParam(linearIndex);
}

void CLASS_INPUT_HDR_LUT_MANAGER::LutValidityHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC, SDWord linearIndex,
                                                        QVariant)
{
    // Here linearIndex is the number of a library LUT, not of an input, so it must not be checked
    // with IsInput or used to index lutSlotInfoList.
    if (varDesc == nullptr)
        return;
    // Pointer to the record field that holds the requested slot of the LUT kind concerned. It lets
    // one call to NewParamForSlotsUsing serve all three kinds.
    int T_LUT_SLOT_INFO::*requested = nullptr;
    if (varDesc == xLUT_CONV_IS_VALID_Desc)
    {
        LutHlp_ComputeConvValidityForAllInputs(linearIndex);
        requested = &T_LUT_SLOT_INFO::convSlotRequested;
    }
    else if (varDesc == xLUT_CORR_IS_VALID_Desc)
    {
        LutHlp_ComputeCorrValidityForAllInputs(linearIndex);
        requested = &T_LUT_SLOT_INFO::corrSlotRequested;
    }
    else if (varDesc == xLUT_KEYER_IS_VALID_Desc)
    {
        LutHlp_ComputeKeyerValidityForAllInputs(linearIndex);
        requested = &T_LUT_SLOT_INFO::keyerSlotRequested;
    }
    else
        return;
    NewParamForSlotsUsing(varDesc, linearIndex, requested);
}

// ---- The decision -----------------------------------------------------------------

void CLASS_INPUT_HDR_LUT_MANAGER::ChooseFactoryConversion(int input, T_LUT_SLOT_INFO &info, QString &convPath,
                                                          QBitArray &nitChoices, bool &enabled, QBitArray &types)
{
    // Called by NewSlotParam when the conversion does not come from the library. It settles the
    // nit level for the pair of input and processing modes, then asks FactoryConversionFile for a
    // matching file. The path, nit choices, enable flag and type bits are only ever added to, so
    // the caller must pass them in cleared.
    int const cfg = Signed(xIN_PLUG_HDR_CFG_Desc, input);
    int const sigSpace = Signed(xSIG_COLOR_SPACE_Desc, input);
    int inMode = Signed(xIN_PLUG_HDR_STATUS_MODE_Desc, input);
    int const procSpace = Signed(xINT_PROC_COLORSPACE_Desc, 0);
    int const procMode = Signed(xINT_PROC_HDR_STATUS_MODE_Desc, 0);
    bool const input2020 = LutHlp_IsInputColorspace2020(sigSpace);
    bool const proc2020 = LutHlp_IsProcColorspace2020(procSpace);
    // Forced means any configuration other than automatic. In automatic mode the switch below
    // changes nothing: the slot keeps its nit level and no nit choices are offered.
    bool const forced = cfg != MODE_AUTO;

    // The status describes library LUTs only. Leaving it inactive here also means the next
    // NewSlotParam has no library conversion to release.
    info.convStatus = LUT_STATUS_INACTIVE;
    if (inMode != MODE_SDR && inMode != MODE_HDR10 && inMode != MODE_HLG)
    {
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Unknown HDR mode: " + QString::number(inMode), 0);
        // Falls back to SDR locally, so that the switch and the file lookup get a known mode. The
        // status variable itself is not corrected.
        inMode = MODE_SDR;
    }
    // Sets the bits from first to last inclusive and stops at the end of the array, so a level
    // beyond its size is dropped.
    auto const setNitChoices = [&](int first, int last) {
        for (int bit = first; bit <= last && bit < nitChoices.size(); ++bit)
            nitChoices.setBit(bit);
    };
    auto const forceNit = [&](int level) {
        if (forced)
            info.nitLevelStatus = level;
    };
    int const userNit = Signed(xIN_PLUG_HDR_NIT_LEVEL_Desc, input);
    // The nit level status and choices of the pair of modes.
    switch (inMode * 4 + procMode)
    {
    // Each pair of modes is packed into one number, input mode times 4 plus processing mode. Pairs
    // stay distinct only while the processing mode lies between 0 and 3, so a larger mode value
    // would need a larger factor.
    case MODE_SDR * 4 + MODE_SDR:
    case MODE_SDR * 4 + MODE_HLG:
        forceNit(NIT_100);
        break;
    case MODE_SDR * 4 + MODE_HDR10:
        if (forced)
        {
            // The user can choose between two levels here: NIT_100 is kept, and any other setting
            // becomes NIT_200.
            info.nitLevelStatus = userNit == NIT_100 ? NIT_100 : NIT_200;
            setNitChoices(0, NIT_200);
        }
        break;
    case MODE_HDR10 * 4 + MODE_SDR:
    case MODE_HDR10 * 4 + MODE_HLG:
        if (forced)
        {
            // The user's level is passed on and every level below NIT_UNKNOWN is offered as a
            // choice. For HDR10 into HDR10, the next case, 0 is passed in its place and no choice
            // is offered.
            GetInputHdr10NitLevelStatus(info.nitLevelStatus, input, userNit);
            setNitChoices(0, NIT_UNKNOWN - 1);
        }
        break;
    case MODE_HDR10 * 4 + MODE_HDR10:
        if (forced)
            GetInputHdr10NitLevelStatus(info.nitLevelStatus, input, 0);
        break;
    case MODE_HLG * 4 + MODE_SDR:
    case MODE_HLG * 4 + MODE_HDR10:
    case MODE_HLG * 4 + MODE_HLG:
        forceNit(NIT_1000);
        break;
    // A processing mode outside the three known ones leaves the nit level alone, but the file
    // lookup below still runs.
    default:
        break;
    }
    // In automatic mode the lookup gets NIT_200 where a forced configuration passes the slot's own
    // level, and its last flag is set. The slot's own level follows as a separate argument in both
    // cases.
    QString folder;
    QString const file =
        FactoryConversionFile(input, inMode, input2020, procMode, proc2020, forced ? info.nitLevelStatus : NIT_200,
                              info.nitLevelStatus, !forced, folder);
    // An empty name means there is no factory conversion for this combination: the path stays
    // empty and the conversion does not enable the LUT.
    if (!file.isEmpty())
    {
        convPath = QStringLiteral("media/QV_LUT/") + folder + file;
        types.setBit(TYPE_INTERNAL);
        enabled = true;
    }
    // Both colour spaces are set even when no file was found, because NewSlotParam publishes them
    // regardless. For example, signal space 27 gives 0 and 28 gives 4, while processing spaces 0
    // and 2 give 0 and the others 4.
    info.lutInColorspace = sigSpace > 27 ? 4 : 0;
    info.lutOutColorspace = procSpace == 0 || procSpace == 2 ? 0 : 4;
}

void CLASS_INPUT_HDR_LUT_MANAGER::NewSlotParam(int input)
{
    // Recomputes one plug from start to end: remember the old state, decide conversion, correction
    // and keyer in turn, release the old library slots, publish, and request the rebuild. An index
    // that is no input, or an unavailable plug, changes nothing.
    if (!IsInput(input) || !Boolean(xIN_PLUG_AVAILABLE_Desc, input))
        return;
    T_LUT_SLOT_INFO &info = lutSlotInfoList[input];
    // This must be a copy, not a reference: the record is overwritten below, while the old state
    // is still needed for the releases and for RequestRebuild.
    T_LUT_SLOT_INFO const before = info;
    // Only a valid conversion LUT was counted in use; correction and keyer
    // LUTs are counted whatever their status.
    int const releaseConv = before.convStatus == LUT_STATUS_VALID ? before.convSlotInUse : -1;
    // -1 stands for nothing to release, both when the old status was inactive and when the old
    // slot was itself -1.
    int const releaseCorr = before.corrStatus != LUT_STATUS_INACTIVE ? before.corrSlotInUse : -1;
    int const releaseKeyer = before.keyerStatus != LUT_STATUS_INACTIVE ? before.keyerSlotInUse : -1;

    info.convSlotInUse = info.convSlotRequested;
    info.convLutValid = Boolean(xLUT_CONV_IS_VALID_Desc, info.convSlotInUse);
    // Cleared first, so that a factory conversion and a rejected library LUT both end with false.
    // Only the valid library case below sets it again.
    SetBool(xIN_PLUG_LUT_CONV_STATUS_ENABLE_Desc, false, input);
    int const sigSpace = Signed(xSIG_COLOR_SPACE_Desc, input);
    int const inMode = Signed(xIN_PLUG_HDR_STATUS_MODE_Desc, input);
    int const procMode = Signed(xINT_PROC_HDR_STATUS_MODE_Desc, 0);
    bool const input2020 = LutHlp_IsInputColorspace2020(sigSpace);
    bool const proc2020 = LutHlp_IsProcColorspace2020(Signed(xINT_PROC_COLORSPACE_Desc, 0));

    // Shared by the three sections below: a single active conversion, correction or keyer is
    // enough to enable the plug's LUT.
    bool enabled = false;
    QString convPath;
    QString corrPath;
    QString keyerPath;
    QString name;
    QBitArray types = ENUM_LUT_TYPE_Desc->GetAllFalseBitArray();
    QBitArray nitChoices = ENUM_DYNAMIC_RANGE_NIT_Desc->GetAllFalseBitArray();

    if (!info.convFromLibrary)
        ChooseFactoryConversion(input, info, convPath, nitChoices, enabled, types);
    else
    {
        int const slot = info.convSlotInUse;
        // Any status other than valid leaves the conversion path empty and keeps the nit level and
        // colour spaces the record already had.
        info.convStatus = ConvLutStatus(slot, info.convLutValid, inMode, input2020, procMode, proc2020);
        if (info.convStatus == LUT_STATUS_VALID)
        {
            types.setBit(TYPE_CONVERTION);
            // A valid library conversion always reports NIT_100, whatever level the signal or the
            // user gave.
            info.nitLevelStatus = NIT_100;
            GetLutConvPathFromBankSlot(slot, name, convPath);
            SetBool(xIN_PLUG_LUT_CONV_STATUS_ENABLE_Desc, true, input);
            info.lutInColorspace = Signed(xLUT_CONV_IN_COLORSPACE_Desc, slot);
            info.lutOutColorspace = Signed(xLUT_CONV_OUT_COLORSPACE_Desc, slot);
            enabled = true;
            // This take is matched by the release in a later call, which happens only if the
            // stored status is valid. The status and this signal must therefore stay in step, or
            // the use count drifts.
            if (slot != -1)
                emit SIGNAL_LutConvIsUsedHasChanged(slot, true);
        }
    }

    if (info.corrFromLibrary)
    {
        // The flag tells TakeLibraryLut which kind to handle: false for correction, true for the
        // keyer further down.
        int const slot = TakeLibraryLut(info, false, input2020);
        SetBool(xSET_LUT_CORR_STATUS_ENABLE_Desc, info.corrLutValid, input);
        GetLutCorrPathFromBankSlot(slot, name, corrPath);
        // The enable variable above follows corrLutValid, but the type bit and the overall enable
        // require a valid status. The path is fetched in either case.
        if (info.corrStatus == LUT_STATUS_VALID)
        {
            types.setBit(TYPE_CORRECTION);
            enabled = true;
        }
    }
    else
    {
        // Marking the correction inactive also stops the next call from releasing a slot that was
        // not taken this time.
        info.corrStatus = LUT_STATUS_INACTIVE;
        SetBool(xSET_LUT_CORR_STATUS_ENABLE_Desc, false, input);
    }

    if (info.keyerFromLibrary)
    {
        int const slot = TakeLibraryLut(info, true, input2020);
        SetBool(xSET_LUT_KEYER_STATUS_ENABLE_Desc, info.keyerLutValid, input);
        GetLutKeyerPathFromBankSlot(slot, name, keyerPath);
        if (info.keyerStatus == LUT_STATUS_VALID)
        {
            types.setBit(TYPE_KEYER);
            enabled = true;
            // Only a valid library keyer turns the alpha flag on; leaving library mode turns it
            // off.
            info.lutHasAlpha = true;
        }
    }
    else
    {
        info.keyerStatus = LUT_STATUS_INACTIVE;
        SetBool(xSET_LUT_KEYER_STATUS_ENABLE_Desc, false, input);
        info.lutHasAlpha = false;
    }

    // The previous slots are released after the new ones are taken.
    if (releaseConv != -1)
        emit SIGNAL_LutConvIsUsedHasChanged(releaseConv, false);
    // Taking before releasing matters when the slot does not change. If this plug alone uses
    // conversion slot 5 and keeps it, the count goes 1, 2, 1; releasing first would pass through
    // 0, as if the LUT were no longer in use.
    if (releaseCorr != -1)
        emit SIGNAL_LutCorrIsUsedHasChanged(releaseCorr, false);
    if (releaseKeyer != -1)
        emit SIGNAL_LutKeyerIsUsedHasChanged(releaseKeyer, false);

    // Publishing starts only once all three decisions are made, so the values written here belong
    // to the same decision.
    SetSigned(xIN_PLUG_HDR_STATUS_NIT_LEVEL_Desc, info.nitLevelStatus, input);
    xIN_PLUG_HDR_NIT_SUPPORT_Desc->LinearSetBoolArray(VAR_EVT_SRC_INTERNAL, nitChoices, input);
    SetSigned(xIN_PLUG_LUT_CONV_STATUS_INFO_Desc, info.convStatus, input);
    SetSigned(xSET_LUT_CORR_STATUS_INFO_Desc, info.corrStatus, input);
    SetSigned(xSET_LUT_KEYER_STATUS_INFO_Desc, info.keyerStatus, input);
    SetSigned(xIN_PLUG_LUT_CONV_STATUS_SOURCE_Desc, info.convSlotInUse, input);
    SetSigned(xSET_LUT_CORR_STATUS_SOURCE_Desc, info.corrSlotInUse, input);
    SetSigned(xSET_LUT_KEYER_STATUS_SOURCE_Desc, info.keyerSlotInUse, input);
    UpdateBbcModeSupported(input, procMode, inMode);
    SetSigned(nIN_PLUG_HDR_MODE_Desc, inMode, input);
    SetBool(nIN_PLUG_LUT_ENABLE_Desc, enabled, input);
    SetBool(nIN_PLUG_LUT_HAS_ALPHA_Desc, info.lutHasAlpha, input);
    SetSigned(nIN_PLUG_LUT_IN_COLORSPACE_Desc, info.lutInColorspace, input);
    SetSigned(nIN_PLUG_LUT_OUT_COLORSPACE_Desc, info.lutOutColorspace, input);
    nIN_PLUG_LUT_TYPE_Desc->LinearSetBoolArray(VAR_EVT_SRC_INTERNAL, types, input);

    // Comes last, with the old record alongside the new paths. A path is empty when its section
    // did not fetch one.
    RequestRebuild(input, before, enabled, convPath, corrPath, keyerPath);
}

// ---- BBC choice and destinations -----------------------------------------------------

CLASS_ABSTRACT_HDR_LUT_MANAGER::T_BBC_VARS CLASS_INPUT_HDR_LUT_MANAGER::Bbc() const
{
    // The order is fixed by T_BBC_VARS: first the three settings, then their three validity
    // variables in the same sequence. The three methods below pass this bundle to the base class
    // helpers, which thereby work on the input plug variables.
    return {xIN_PLUG_HDR_BBC_REFERENCE_Desc,           xIN_PLUG_HDR_BBC_MAPPING_Desc,
            xIN_PLUG_HDR_BBC_OETF_IMPLEMENTATION_Desc, xIN_PLUG_HDR_BBC_REFERENCE_VALIDITY_Desc,
            xIN_PLUG_HDR_BBC_MAPPING_VALIDITY_Desc,    xIN_PLUG_HDR_BBC_OETF_IMPLEMENTATION_VALIDITY_Desc};
}

QString CLASS_INPUT_HDR_LUT_MANAGER::ComputeBbcLutToUse(int input, bool hlgToSdr, bool useDefaults, bool input2020,
                                                        bool processing2020, bool &inQvFolder)
{
    return BbcLutName(Bbc(), input, hlgToSdr, useDefaults, input2020, processing2020, inQvFolder);
}

QString CLASS_INPUT_HDR_LUT_MANAGER::GetLutForHlgToHlg(int input, bool input709, bool processing709, bool useDefaults)
{
    return HlgToHlgName(Bbc(), input, input709, processing709, useDefaults);
}

void CLASS_INPUT_HDR_LUT_MANAGER::UpdateBbcModeSupported(int input, int processingMode, int inputMode)
{
    PublishBbcModeSupported(Bbc(), input, processingMode, inputMode);
}

void CLASS_INPUT_HDR_LUT_MANAGER::SetDestinationBit(QBitArray &destinations, int input)
{
    if (!IsInput(input))
        return;
    T_LUT_SLOT_INFO const &info = lutSlotInfoList.at(input);
    QList<int> position;
    // The record belongs to a plug, but the capability is stored per input. The plug index is
    // split into its coordinates, and the first one is used to find the input.
    IDX_INPUT_PLUG_Desc->GetIndexInList(info.slotIndex, position);
    if (position.isEmpty())
        return;
    bool ok = false;
    int const inputIndex = IDX_INPUT_Desc->GetLinearIndex({position.first()}, &ok);
    // If either lookup fails, the destinations are left exactly as they were passed in.
    if (!ok)
        return;
    static T_DESTINATION_RUNS const Runs = {{0, 1, 1, 2, 2, 4, 4, 4, 4}, 0};
    // The run of destination bits depends on the card position and on the capability of the input,
    // which is read at the time of the call and not kept in the record.
    SetDestinationRun(destinations, info.cardPosition, Signed(xIN_CONFIG_CAPABILITY_Desc, inputIndex), Runs);
}
} // namespace LUT

#include "moc_HDR_ClassInputHdrLutManager.cpp"
