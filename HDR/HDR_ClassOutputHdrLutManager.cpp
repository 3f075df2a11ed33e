/*
 * Re-evaluates an output's HDR mode, nit level and LUTs when a watched catalogue variable changes.
 * The constructor ties the variables to handlers, which store requests in lutSlotInfoList or
 * settle the HDR status mode and then lead to NewSlotParam, where the decision is taken.
 * NewSlotParam keeps a copy of the earlier record, publishes the new statuses and ends with
 * RequestRebuild. A configuration change goes through the status mode variable first, so that
 * variable's own change signal carries the evaluation on. Processing variables are read at index 0
 * and are not among those connected here.
 */
#include "HDR/HDR_ClassOutputHdrLutManager.h"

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
char const SourcePath[] = "HDR/HDR_ClassOutputHdrLutManager";

// ENUM_SIG_COLOR_SPACE values above this one are BT.2020.
int const LastSigColorspace709 = 27;

} // namespace

// Conversion and correction variables share handlers, which tell them apart by the descriptor they
// receive. The handlers that index lutSlotInfoList themselves check IsOutput first, so a signal
// with an index outside the records is dropped.
CLASS_OUTPUT_HDR_LUT_MANAGER::CLASS_OUTPUT_HDR_LUT_MANAGER(CLASS_FILE_TRANSFERT *transfer, QObject *parent)
    : CLASS_ABSTRACT_HDR_LUT_MANAGER(transfer, HDR_OUTPUT_MANAGER, parent)
{
    typedef CLASS_OUTPUT_HDR_LUT_MANAGER M;
    Connect(xOUT_PLUG_AVAILABLE_Desc, this, &M::OutPlugAvailableHasChanged);
    Connect(xOUT_LUT_CONV_SOURCE_Desc, this, &M::LutSourceHasChanged);
    Connect(xOUT_LUT_CORR_SOURCE_Desc, this, &M::LutSourceHasChanged);
    Connect(xOUT_PLUG_HDR_TYPE_DISPLAY_SUPPORT_Desc, this, &M::OutPlugHdrTypeDisplaySupportHasChanged);
    Connect(xOUT_HDR_CFG_Desc, this, &M::OutHdrConfigHasChanged);
    Connect(xOUT_HDR_NIT_LEVEL_Desc, this, &M::OutHdrNitLevelHasChanged);
    Connect(xOUT_PLUG_SIG_COLORSPACE_STATUS_Desc, this, &M::OutPlugSigColorspaceHasChanged);
    Connect(xOUT_HDR_STATUS_MODE_Desc, this, &M::OutHdrStatusModeHasChanged);
    Connect(xOUT_HDR_BBC_REFERENCE_Desc, this, &M::OutHdrBbcSettingsHasChanged);
    Connect(xOUT_HDR_BBC_MAPPING_Desc, this, &M::OutHdrBbcSettingsHasChanged);
    Connect(xOUT_HDR_BBC_OETF_IMPLEMENTATION_Desc, this, &M::OutHdrBbcSettingsHasChanged);
    Connect(xOUT_LUT_CONV_MODE_Desc, this, &M::OutLutConvCorrModeHasChanged);
    Connect(xOUT_LUT_CORR_MODE_Desc, this, &M::OutLutConvCorrModeHasChanged);
    Connect(xLUT_CONV_IS_VALID_Desc, this, &M::LutValidityHasChanged);
    Connect(xLUT_CORR_IS_VALID_Desc, this, &M::LutValidityHasChanged);
    Connect(xCONFIGOUTPUT_STATUS_CAPABILITY_Desc, this, &M::OutputCapabilityHasChanged);

    InitSlotInfos(IDX_OUTPUT_Desc->GetNumberOfItems(), 4, 9, nOUT_LUT_IN_COLORSPACE_Desc, nOUT_LUT_OUT_COLORSPACE_Desc);
}

CLASS_OUTPUT_HDR_LUT_MANAGER::~CLASS_OUTPUT_HDR_LUT_MANAGER() = default;

// ---- Watched variables ------------------------------------------------------------

void CLASS_OUTPUT_HDR_LUT_MANAGER::OutPlugAvailableHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                              QVariant isAvailable)
{
    // Losing the plug triggers nothing: the record and the published statuses keep their last
    // values until the output is available again.
    if (!isAvailable.toBool() || !IsOutput(linearIndex))
        return;
    T_LUT_SLOT_INFO &info = lutSlotInfoList[linearIndex];
    // All four requests are read again from their variables, because NewSlotParam refuses to
    // evaluate an unavailable output and this is the moment it starts to accept this one.
    info.convSlotRequested = Signed(xOUT_LUT_CONV_SOURCE_Desc, linearIndex);
    // Only the value 1 selects the library; any other mode value means the factory file for a
    // conversion and no LUT for a correction.
    info.convFromLibrary = Signed(xOUT_LUT_CONV_MODE_Desc, linearIndex) == 1;
    info.corrSlotRequested = Signed(xOUT_LUT_CORR_SOURCE_Desc, linearIndex);
    info.corrFromLibrary = Signed(xOUT_LUT_CORR_MODE_Desc, linearIndex) == 1;
    NewSlotParam(linearIndex);
}

// The new slot comes from the signal's argument and is only stored as a request. It becomes the
// slot in use when NewSlotParam accepts the output, so a request made while the output is
// unavailable is remembered.
void CLASS_OUTPUT_HDR_LUT_MANAGER::LutSourceHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC, SDWord linearIndex,
                                                       QVariant newSlotNumber)
{
    if (!IsOutput(linearIndex))
        return;
    T_LUT_SLOT_INFO &info = lutSlotInfoList[linearIndex];
    if (varDesc == xOUT_LUT_CONV_SOURCE_Desc)
        info.convSlotRequested = newSlotNumber.toInt();
    else if (varDesc == xOUT_LUT_CORR_SOURCE_Desc)
        info.corrSlotRequested = newSlotNumber.toInt();
    else
    {
        UnknownTrigger(SourcePath, __func__, __LINE__, varDesc);
        return;
    }
    NewSlotParam(linearIndex);
}

// Switching between library and factory leaves the requested slot number untouched, so going back
// to the library returns to the same slot.
void CLASS_OUTPUT_HDR_LUT_MANAGER::OutLutConvCorrModeHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC,
                                                                SDWord linearIndex, QVariant newValue)
{
    if (!IsOutput(linearIndex))
        return;
    T_LUT_SLOT_INFO &info = lutSlotInfoList[linearIndex];
    if (varDesc == xOUT_LUT_CONV_MODE_Desc)
        info.convFromLibrary = newValue.toInt() == 1;
    else if (varDesc == xOUT_LUT_CORR_MODE_Desc)
        info.corrFromLibrary = newValue.toInt() == 1;
    else
    {
        UnknownTrigger(SourcePath, __func__, __LINE__, varDesc);
        return;
    }
    NewSlotParam(linearIndex);
}

// Turns the configured mode into the effective one. Everything but the index is read from the
// variables, which is why OutPlugHdrTypeDisplaySupportHasChanged can call it with a null
// descriptor and an empty value.
void CLASS_OUTPUT_HDR_LUT_MANAGER::OutHdrConfigHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                          QVariant)
{
    if (!IsOutput(linearIndex))
        return;
    int const output = linearIndex;
    int const cfg = Signed(xOUT_HDR_CFG_Desc, output);
    int const proc = Signed(xINT_PROC_HDR_STATUS_MODE_Desc, 0);
    QBitArray support;
    xOUT_PLUG_HDR_TYPE_DISPLAY_SUPPORT_Desc->LinearGetBoolArray(VAR_EVT_SRC_INTERNAL, output, support);
    // The bounds test covers a processing mode of 0, which would ask for bit -1, and a support
    // array shorter than expected; both count as unsupported.
    auto const supports = [&support](int bit) { return bit >= 0 && bit < support.size() && support.testBit(bit); };
    int mode = cfg;
    if (cfg != MODE_SDR && cfg != MODE_HDR10 && cfg != MODE_HLG)
    {
        // An unknown value is traced and then resolved exactly like the automatic setting, so the
        // output still gets a usable mode.
        if (cfg != MODE_AUTO)
            QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Unknown HDR mode: " + QString::number(cfg), 0);
        // The order of preference is the processing mode, HDR10, HLG and finally SDR. With HDR10
        // processing and a display that supports only bits 0 and 2, bit 1 fails in the first two
        // tests, bit 2 passes, and the output becomes HLG at NIT_1000. Only the first case takes
        // over the processing's own nit level.
        T_LUT_SLOT_INFO &info = lutSlotInfoList[output];
        // The display's support bits follow ENUM_DYNAMIC_RANGE_SIGNAL_TYPE: SDR 0, HDR10 1, HLG 2.
        if (supports(proc - 1))
        {
            info.nitLevelStatus = Signed(xINT_PROC_HDR_STATUS_NIT_LEVEL_Desc, 0);
            mode = proc;
        }
        else if (supports(MODE_HDR10 - 1))
        {
            info.nitLevelStatus = NIT_1000;
            mode = MODE_HDR10;
        }
        else if (supports(MODE_HLG - 1))
        {
            info.nitLevelStatus = NIT_1000;
            mode = MODE_HLG;
        }
        else
        {
            info.nitLevelStatus = NIT_100;
            mode = MODE_SDR;
        }
    }
    // The old mode has to be read before the write below, or the comparison after it would always
    // find the two equal. The nit level is likewise stored before the write, because the change
    // signal leads to NewSlotParam, which keeps the stored level when the configuration is
    // automatic and no library conversion is used.
    int const old = Signed(xOUT_HDR_STATUS_MODE_Desc, output);
    SetSigned(xOUT_HDR_STATUS_MODE_Desc, mode, output);
    // An unchanged mode sends no change signal: its handler's work is done here.
    if (old == mode)
    {
        LutHlp_ComputeAllConvValidityForOutput(output);
        NewSlotParam(output);
    }
}

void CLASS_OUTPUT_HDR_LUT_MANAGER::OutPlugHdrTypeDisplaySupportHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC,
                                                                          SDWord linearIndex, QVariant)
{
    // A fixed configuration does not depend on what the display supports, so only the automatic
    // one has to be resolved again.
    if (!IsOutput(linearIndex) || Signed(xOUT_HDR_CFG_Desc, linearIndex) != MODE_AUTO)
        return;
    OutHdrConfigHasChanged(nullptr, T_VAR_EVT_SRC(), linearIndex, QVariant());
    NewSlotParam(linearIndex);
}

void CLASS_OUTPUT_HDR_LUT_MANAGER::OutHdrStatusModeHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                              QVariant)
{
    if (!IsOutput(linearIndex))
        return;
    // Only conversion validity is recomputed. The correction choice in NewSlotParam is given the
    // output's colour space but not its HDR mode.
    LutHlp_ComputeAllConvValidityForOutput(linearIndex);
    NewSlotParam(linearIndex);
}

void CLASS_OUTPUT_HDR_LUT_MANAGER::OutPlugSigColorspaceHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                                  QVariant)
{
    if (!IsOutput(linearIndex))
        return;
    // The output's colour space matters to both kinds of LUT, so both validities are refreshed
    // before the output is evaluated.
    LutHlp_ComputeAllConvValidityForOutput(linearIndex);
    LutHlp_ComputeAllCorrValidityForOutput(linearIndex);
    NewSlotParam(linearIndex);
}

void CLASS_OUTPUT_HDR_LUT_MANAGER::OutHdrNitLevelHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                            QVariant)
{
    // No index check is needed here, since NewSlotParam rejects an index outside the records
    // itself.
    NewSlotParam(linearIndex);
}

void CLASS_OUTPUT_HDR_LUT_MANAGER::OutputCapabilityHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                              QVariant)
{
    NewSlotParam(linearIndex);
}

void CLASS_OUTPUT_HDR_LUT_MANAGER::OutHdrBbcSettingsHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                               QVariant)
{
    if (!IsOutput(linearIndex))
        return;
    // BBC settings only matter when BbcConverts accepts the pair of processing mode and configured
    // mode; otherwise the change is ignored and no evaluation runs.
    int const procMode = Signed(xINT_PROC_HDR_STATUS_MODE_Desc, 0);
    int const cfg = Signed(xOUT_HDR_CFG_Desc, linearIndex);
    if (BbcConverts(procMode, cfg))
        NewSlotParam(linearIndex);
}

void CLASS_OUTPUT_HDR_LUT_MANAGER::LutValidityHasChanged(CLASS_VARS *const varDesc, T_VAR_EVT_SRC, SDWord linearIndex,
                                                         QVariant)
{
    if (varDesc == nullptr)
        return;
    // The index in this handler is a library slot, not an output, so IsOutput would be the wrong
    // test. The member pointer names the request field to compare, which lets one helper serve
    // both libraries.
    int T_LUT_SLOT_INFO::*requested = nullptr;
    if (varDesc == xLUT_CONV_IS_VALID_Desc)
    {
        // Validity is brought up to date for all outputs before the ones using this slot are
        // evaluated again.
        LutHlp_ComputeConvValidityForAllOutputs(linearIndex);
        requested = &T_LUT_SLOT_INFO::convSlotRequested;
    }
    else if (varDesc == xLUT_CORR_IS_VALID_Desc)
    {
        LutHlp_ComputeCorrValidityForAllOutputs(linearIndex);
        requested = &T_LUT_SLOT_INFO::corrSlotRequested;
    }
    else
        return;
    NewParamForSlotsUsing(varDesc, linearIndex, requested);
}

// ---- The decision -------------------------------------------------------------------

void CLASS_OUTPUT_HDR_LUT_MANAGER::NewSlotParam(int output)
{
    // An unavailable output is left entirely alone, including its published statuses and its LUT.
    if (!IsOutput(output) || !Boolean(xOUT_PLUG_AVAILABLE_Desc, output))
        return;
    T_LUT_SLOT_INFO &info = lutSlotInfoList[output];
    // This must be a copy, not a reference: the record is overwritten below, while the release of
    // the old slots and RequestRebuild still need the earlier values.
    T_LUT_SLOT_INFO const before = info;
    int const prevConv = before.convSlotInUse;

    info.convSlotInUse = info.convSlotRequested;
    info.convLutValid = Boolean(xLUT_CONV_IS_VALID_Desc, info.convSlotInUse);
    // The enable status starts as false and is set again only for a valid library conversion. A
    // factory file therefore leaves it false, although nOUT_LUT_ENABLE can still become true.
    SetBool(xOUT_LUT_CONV_STATUS_ENABLE_Desc, false, output);

    int const cfg = Signed(xOUT_HDR_CFG_Desc, output);
    bool const useDefaults = cfg == MODE_AUTO;
    QBitArray nitSupport = ENUM_DYNAMIC_RANGE_NIT_Desc->GetAllFalseBitArray();
    QBitArray types = ENUM_LUT_TYPE_Desc->GetAllFalseBitArray();
    int const outSpace = Signed(xOUT_PLUG_SIG_COLORSPACE_STATUS_Desc, output);
    bool const out2020 = LutHlp_IsInputColorspace2020(outSpace);
    int const outMode = Signed(xOUT_HDR_STATUS_MODE_Desc, output);
    int const procSpace = Signed(xINT_PROC_COLORSPACE_Desc, 0);
    bool const proc2020 = LutHlp_IsProcColorspace2020(procSpace);
    int const procMode = Signed(xINT_PROC_HDR_STATUS_MODE_Desc, 0);
    QString convPath;
    QString corrPath;
    QString name;
    bool convChosen = false;

    if (info.convFromLibrary)
    {
        int const slot = info.convSlotInUse;
        // Validity depends on the LUT and on both ends of the conversion. If the status is not
        // valid, no conversion is chosen and the record keeps its earlier nit level and colour
        // spaces.
        info.convStatus = ConvLutStatus(slot, info.convLutValid, procMode, proc2020, outMode, out2020);
        if (info.convStatus == LUT_STATUS_VALID)
        {
            types.setBit(TYPE_CONVERTION);
            // A library conversion is published at NIT_100, whatever level the user configured.
            info.nitLevelStatus = NIT_100;
            GetLutConvPathFromBankSlot(slot, name, convPath);
            SetBool(xOUT_LUT_CONV_STATUS_ENABLE_Desc, true, output);
            info.lutInColorspace = Signed(xLUT_CONV_IN_COLORSPACE_Desc, slot);
            info.lutOutColorspace = Signed(xLUT_CONV_OUT_COLORSPACE_Desc, slot);
            convChosen = true;
            // Slot -1 stands for no slot and is not reported as used.
            if (slot != -1)
                emit SIGNAL_LutConvIsUsedHasChanged(slot, true);
        }
    }
    else
    {
        info.convStatus = LUT_STATUS_INACTIVE;
        // The fallback to SDR serves the choice of level and file only. The status published
        // further down is still outMode as it was read.
        int mode = outMode;
        if (mode != MODE_SDR && mode != MODE_HDR10 && mode != MODE_HLG)
        {
            QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Bad HDR mode: " + QString::number(mode), 0);
            mode = MODE_SDR;
        }
        int const procNit = Signed(xINT_PROC_HDR_STATUS_NIT_LEVEL_Desc, 0);
        int const userNit = Signed(xOUT_HDR_NIT_LEVEL_Desc, output);
        bool const known = procMode == MODE_SDR || procMode == MODE_HDR10 || procMode == MODE_HLG;
        // With an automatic configuration or an unknown processing mode the level already in the
        // record is kept.
        if (!useDefaults && known)
        {
            if (mode == MODE_SDR)
                info.nitLevelStatus = NIT_100;
            else if (mode == MODE_HDR10 && procMode == MODE_SDR)
            {
                // From SDR to HDR10 there are just two levels: a user level of NIT_100 stays, and
                // anything else, NIT_1000 for example, becomes NIT_200. The support bits from 0 to
                // NIT_200 are set to match.
                info.nitLevelStatus = userNit == NIT_100 ? NIT_100 : NIT_200;
                for (int bit = 0; bit <= NIT_200; ++bit)
                    nitSupport.setBit(bit);
            }
            else if (mode == MODE_HDR10 && procMode == MODE_HDR10)
                info.nitLevelStatus = procNit;
            else
                info.nitLevelStatus = NIT_1000;
        }
        QString folder;
        // The source comes first and the destination second: here the processing feeds the output.
        // The two nit levels follow the opposite order, the output's before the processing's. An
        // empty name means that no conversion LUT is chosen.
        QString const file = FactoryConversionFile(output, procMode, proc2020, mode, out2020,
                                                   useDefaults ? NIT_200 : userNit, procNit, useDefaults, folder);
        if (!file.isEmpty())
        {
            types.setBit(TYPE_INTERNAL);
            convPath = QStringLiteral("media/QV_LUT/") + folder + file;
            convChosen = true;
        }
        // A factory file carries no colour spaces of its own in the record, so they follow from
        // both ends. An output value of 27 gives LutRgbLimited and 28 gives LutRgb2020Limited.
        info.lutInColorspace = proc2020 ? LutRgb2020Limited : LutRgbLimited;
        info.lutOutColorspace = outSpace > LastSigColorspace709 ? LutRgb2020Limited : LutRgbLimited;
    }

    // A correction slot counts as taken under any status but inactive, so an invalid one has to be
    // released too. This differs from conversions, which are released only if they were valid.
    int const prevCorr = before.corrStatus == LUT_STATUS_INACTIVE ? -1 : before.corrSlotInUse;
    if (!info.corrFromLibrary)
    {
        info.corrStatus = LUT_STATUS_INACTIVE;
        SetBool(xOUT_LUT_CORR_STATUS_ENABLE_Desc, false, output);
    }
    else
    {
        // The status tested below is the one left in the record by this call, so it must run
        // before the enable status is published.
        int const slot = TakeLibraryLut(info, false, out2020);
        SetBool(xOUT_LUT_CORR_STATUS_ENABLE_Desc, info.corrStatus == LUT_STATUS_VALID, output);
        GetLutCorrPathFromBankSlot(slot, name, corrPath);
        if (info.corrStatus == LUT_STATUS_VALID)
            types.setBit(TYPE_CORRECTION);
    }
    bool const lutInUse = convChosen || info.corrStatus == LUT_STATUS_VALID;

    // The previous slots are released after the new ones are taken; only a
    // valid conversion LUT was taken.
    if (prevCorr != -1)
        emit SIGNAL_LutCorrIsUsedHasChanged(prevCorr, false);
    // Going from valid slot 5 to valid slot 7 emits true for 7 and then false for 5. Evaluating an
    // unchanged slot 5 emits true and then false for 5, which balances for a listener that counts
    // uses.
    if (before.convStatus == LUT_STATUS_VALID && prevConv != -1)
        emit SIGNAL_LutConvIsUsedHasChanged(prevConv, false);

    SetSigned(xOUT_HDR_STATUS_NIT_LEVEL_Desc, info.nitLevelStatus, output);
    xOUT_HDR_NIT_SUPPORT_Desc->LinearSetBoolArray(VAR_EVT_SRC_INTERNAL, nitSupport, output);
    SetSigned(xOUT_LUT_CONV_STATUS_INFO_Desc, info.convStatus, output);
    SetSigned(xOUT_LUT_CORR_STATUS_INFO_Desc, info.corrStatus, output);
    SetSigned(xOUT_LUT_CONV_STATUS_SOURCE_Desc, info.convSlotInUse, output);
    SetSigned(xOUT_LUT_CORR_STATUS_SOURCE_Desc, info.corrSlotInUse, output);
    UpdateBbcModeSupported(output, outMode, procMode);
    SetSigned(nOUT_HDR_MODE_Desc, outMode, output);
    SetSigned(nOUT_HDR_NIT_LEVEL_Desc, info.nitLevelStatus, output);
    SetBool(nOUT_LUT_ENABLE_Desc, lutInUse, output);
    SetBool(nOUT_LUT_HAS_ALPHA_Desc, info.lutHasAlpha, output);
    SetSigned(nOUT_LUT_IN_COLORSPACE_Desc, info.lutInColorspace, output);
    SetSigned(nOUT_LUT_OUT_COLORSPACE_Desc, info.lutOutColorspace, output);
    nOUT_LUT_TYPE_Desc->LinearSetBoolArray(VAR_EVT_SRC_INTERNAL, types, output);

    // This comes last, once the record and the published variables agree. It receives the earlier
    // record along with the new paths, and an empty path stands for a LUT that was not chosen.
    RequestRebuild(output, before, lutInUse, convPath, corrPath, QString());
}

// ---- BBC choice and destinations -----------------------------------------------------

CLASS_ABSTRACT_HDR_LUT_MANAGER::T_BBC_VARS CLASS_OUTPUT_HDR_LUT_MANAGER::Bbc() const
{
    // The order is positional: reference, mapping and OETF settings first, then their validity
    // variables in the same order. Swapping two entries would pair a setting with the wrong
    // validity.
    return {xOUT_HDR_BBC_REFERENCE_Desc,           xOUT_HDR_BBC_MAPPING_Desc,
            xOUT_HDR_BBC_OETF_IMPLEMENTATION_Desc, xOUT_HDR_BBC_REFERENCE_VALIDITY_Desc,
            xOUT_HDR_BBC_MAPPING_VALIDITY_Desc,    xOUT_HDR_BBC_OETF_IMPLEMENTATION_VALIDITY_Desc};
}

QString CLASS_OUTPUT_HDR_LUT_MANAGER::ComputeBbcLutToUse(int output, bool hlgToSdr, bool useDefaults,
                                                         bool processing2020, bool output2020, bool &inQvFolder)
{
    // For an output the processing is the source and the output the destination, so the processing
    // flag goes first.
    return BbcLutName(Bbc(), output, hlgToSdr, useDefaults, processing2020, output2020, inQvFolder);
}

QString CLASS_OUTPUT_HDR_LUT_MANAGER::GetLutForHlgToHlg(int output, bool processing709, bool output709,
                                                        bool useDefaults)
{
    // These flags are true for BT.709, the opposite sense of the 2020 flags in ComputeBbcLutToUse.
    return HlgToHlgName(Bbc(), output, processing709, output709, useDefaults);
}

void CLASS_OUTPUT_HDR_LUT_MANAGER::UpdateBbcModeSupported(int output, int outputMode, int processingMode)
{
    // The destination mode goes before the source mode, the reverse of the source-first order used
    // for the LUT names.
    PublishBbcModeSupported(Bbc(), output, outputMode, processingMode);
}

void CLASS_OUTPUT_HDR_LUT_MANAGER::SetDestinationBit(QBitArray &destinations, int output)
{
    if (!IsOutput(output))
        return;
    T_LUT_SLOT_INFO const &info = lutSlotInfoList.at(output);
    QList<int> position;
    // The record holds an index that is resolved into a list of positions, and the capability is
    // read at the first of them. An index that yields no position sets no destination bit.
    xOUT_HDR_CFG_Desc->GetIndexInList(info.slotIndex, position);
    if (position.isEmpty())
        return;
    // The table is static, so it is built on the first call and shared by all outputs.
    static T_DESTINATION_RUNS const Runs = {{0, 1, 1, 2, 2, 4, 4, 4, 4}, 1};
    SetDestinationRun(destinations, info.cardPosition, Signed(xCONFIGOUTPUT_STATUS_CAPABILITY_Desc, position.first()),
                      Runs);
}
} // namespace LUT

#include "moc_HDR_ClassOutputHdrLutManager.cpp"
