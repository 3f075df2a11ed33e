/*
 * Chooses the factory LUT that brings a still image from its own HDR mode into the processing's,
 * and publishes the still's HDR and LUT statuses. Handlers for the watched variables lead to
 * NewSlotParam, directly or, for a configuration change, through the signal of the status mode
 * variable. The still is the source and the processing the destination, the reverse of an output.
 * There are no library or correction LUTs, so the records hold no slot requests to load and only
 * one path reaches RequestRebuild.
 */
#include "HDR/HDR_ClassStillHdrLutManager.h"

#include "HDR/HDR_ManagerCommon.h"
#include "HDR/LUT_LutHelperFunctions.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

namespace LUT
{
using namespace HdrCommon;

namespace
{
char const SourcePath[] = "HDR/HDR_ClassStillHdrLutManager";

// The still image counts as signal colour space "RGB_FULL_SCALE".
int const StillSigColorspace = 1;

} // namespace

CLASS_STILL_HDR_LUT_MANAGER::CLASS_STILL_HDR_LUT_MANAGER(CLASS_FILE_TRANSFERT *transfer, QObject *parent)
    : CLASS_ABSTRACT_HDR_LUT_MANAGER(transfer, HDR_STILL_MANAGER, parent)
{
    typedef CLASS_STILL_HDR_LUT_MANAGER M;
    Connect(xSTILL_SLOT_STATUS_AVAILABLE_Desc, this, &M::StillStatusAvailableHasChanged);
    Connect(xSTILL_SLOT_HDR_CFG_Desc, this, &M::StillHdrConfigHasChanged);
    Connect(xSTILL_SLOT_HDR_NIT_LEVEL_Desc, this, &M::StillHdrNitLevelHasChanged);
    Connect(xSTILL_SLOT_HDR_STATUS_MODE_Desc, this, &M::StillHdrStatusModeHasChanged);
    Connect(xSTILL_SLOT_HDR_BBC_REFERENCE_Desc, this, &M::StillHdrBbcSettingsHasChanged);
    Connect(xSTILL_SLOT_HDR_BBC_MAPPING_Desc, this, &M::StillHdrBbcSettingsHasChanged);
    Connect(xSTILL_SLOT_HDR_BBC_OETF_IMPLEMENTATION_Desc, this, &M::StillHdrBbcSettingsHasChanged);
    Connect(xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc, this, &M::StillCapabilityHasChanged);

    InitSlotInfos(IDX_STILL_Desc->GetNumberOfItems(), 24, 15, nSTILL_SLOT_LUT_IN_COLORSPACE_Desc,
                  nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc);
}

CLASS_STILL_HDR_LUT_MANAGER::~CLASS_STILL_HDR_LUT_MANAGER() = default;

// ---- Watched variables ------------------------------------------------------------

void CLASS_STILL_HDR_LUT_MANAGER::StillStatusAvailableHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                                 QVariant isAvailable)
{
    // Nothing is loaded into the record first, because NewSlotParam reads each setting it needs
    // from the variables.
    if (isAvailable.toBool())
        NewSlotParam(linearIndex);
}

void CLASS_STILL_HDR_LUT_MANAGER::StillHdrConfigHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                           QVariant)
{
    // The check is needed here because the record is written below, before NewSlotParam can reject
    // the index.
    if (!IsSlot(linearIndex))
        return;
    int const slot = linearIndex;
    int const cfg = Signed(xSTILL_SLOT_HDR_CFG_Desc, slot);
    int mode = cfg;
    if (cfg != MODE_SDR && cfg != MODE_HDR10 && cfg != MODE_HLG)
    {
        if (cfg != MODE_AUTO)
            QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Unknown HDR mode: " + QString::number(cfg), 0);
        // A still configured "AUTO" is an SDR still.
        lutSlotInfoList[slot].nitLevelStatus = NIT_100;
        mode = MODE_SDR;
    }
    // The old mode is read before the write so that an unchanged mode can be detected. When it
    // does change, StillHdrStatusModeHasChanged runs the evaluation instead.
    int const old = Signed(xSTILL_SLOT_HDR_STATUS_MODE_Desc, slot);
    SetSigned(xSTILL_SLOT_HDR_STATUS_MODE_Desc, mode, slot);
    // An unchanged mode sends no change signal: its handler's work is done here.
    if (old == mode)
        NewSlotParam(slot);
}

void CLASS_STILL_HDR_LUT_MANAGER::StillHdrStatusModeHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                               QVariant)
{
    NewSlotParam(linearIndex);
}

void CLASS_STILL_HDR_LUT_MANAGER::StillHdrNitLevelHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                             QVariant)
{
    NewSlotParam(linearIndex);
}

void CLASS_STILL_HDR_LUT_MANAGER::StillHdrBbcSettingsHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                                QVariant)
{
    if (!IsSlot(linearIndex))
        return;
    // The source and destination are not swapped for this test: the processing mode goes first, as
    // it does for outputs.
    int const procMode = Signed(xINT_PROC_HDR_STATUS_MODE_Desc, 0);
    int const cfg = Signed(xSTILL_SLOT_HDR_CFG_Desc, linearIndex);
    if (BbcConverts(procMode, cfg))
        NewSlotParam(linearIndex);
}

void CLASS_STILL_HDR_LUT_MANAGER::StillCapabilityHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord linearIndex,
                                                            QVariant)
{
    NewSlotParam(linearIndex);
}

// ---- The decision -------------------------------------------------------------------

void CLASS_STILL_HDR_LUT_MANAGER::NewSlotParam(int slot)
{
    // A slot that is out of range or holds no available still keeps its record and its published
    // statuses.
    if (!IsSlot(slot) || !xSTILL_SLOT_STATUS_AVAILABLE_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, slot))
        return;
    T_LUT_SLOT_INFO &info = lutSlotInfoList[slot];
    // Copied before the record changes, since RequestRebuild needs the earlier state at the end.
    T_LUT_SLOT_INFO const before = info;

    int const cfg = Signed(xSTILL_SLOT_HDR_CFG_Desc, slot);
    bool const useDefaults = cfg == MODE_AUTO;
    QBitArray nitSupport = ENUM_DYNAMIC_RANGE_NIT_Desc->GetAllFalseBitArray();
    QBitArray types = ENUM_LUT_TYPE_Desc->GetAllFalseBitArray();
    int const stillMode = Signed(xSTILL_SLOT_HDR_STATUS_MODE_Desc, slot);
    int const procSpace = Signed(xINT_PROC_COLORSPACE_Desc, 0);
    bool const proc2020 = LutHlp_IsProcColorspace2020(procSpace);
    int const procMode = Signed(xINT_PROC_HDR_STATUS_MODE_Desc, 0);
    bool const still2020 = LutHlp_IsInputColorspace2020(StillSigColorspace);

    // The corrected mode drives the level and the file only; the statuses below publish stillMode
    // as it was read.
    int mode = stillMode;
    if (mode != MODE_SDR && mode != MODE_HDR10 && mode != MODE_HLG)
    {
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Unknown HDR mode: " + QString::number(mode), 0);
        mode = MODE_SDR;
    }
    bool const known = procMode == MODE_SDR || procMode == MODE_HDR10 || procMode == MODE_HLG;
    int const userNit = Signed(xSTILL_SLOT_HDR_NIT_LEVEL_Desc, slot);
    // An HDR10 still takes the user's level, so a setting of NIT_AUTO is published as NIT_1000 and
    // any other as it is. Levels are offered as a choice only when the processing is not HDR10, as
    // no bit is set otherwise.
    if (known && mode == MODE_HDR10)
    {
        // "AUTO" stands for the 1000-nit level: the status keeps to 1..23.
        if (!useDefaults)
            info.nitLevelStatus = userNit == NIT_AUTO ? NIT_1000 : userNit;
        else if (procMode != MODE_HDR10)
            info.nitLevelStatus = NIT_100;
        if (!useDefaults && procMode != MODE_HDR10)
            for (int bit = 0; bit < NIT_UNKNOWN && bit < nitSupport.size(); ++bit)
                nitSupport.setBit(bit);
    }
    else if (known && !useDefaults)
    {
        // HLG is fixed at NIT_1000. An SDR still going into HDR10 gets NIT_100 if the user chose
        // it and NIT_200 for any other setting; into SDR or HLG it gets NIT_100. An automatic
        // configuration skips this and keeps the level in the record.
        if (mode == MODE_HLG)
            info.nitLevelStatus = NIT_1000;
        else if (procMode == MODE_HDR10)
        {
            info.nitLevelStatus = userNit == NIT_100 ? NIT_100 : NIT_200;
            for (int bit = 0; bit <= NIT_200; ++bit)
                nitSupport.setBit(bit);
        }
        else
            info.nitLevelStatus = NIT_100;
    }

    QString lutPath;
    // With an unknown processing mode the path stays empty, which publishes the LUT as disabled
    // and without a type.
    if (known)
    {
        QString folder;
        // The still's mode and colour space go first because it is the source. Both nit arguments
        // come from the level settled above, so that step has to run before this one.
        QString const file = FactoryConversionFile(slot, mode, still2020, procMode, proc2020,
                                                   useDefaults ? NIT_200 : info.nitLevelStatus, info.nitLevelStatus,
                                                   useDefaults, folder);
        if (!file.isEmpty())
        {
            types.setBit(TYPE_INTERNAL);
            lutPath = QStringLiteral("media/QV_LUT/") + folder + file;
        }
    }
    bool const lutChosen = !lutPath.isEmpty();
    info.lutInColorspace = LutRgbLimited;
    // Clearing bit 1 makes the values 0 and 2 give LutRgbLimited, while 1 and 3 leave a bit set
    // and give LutRgb2020Limited. The input side is fixed, as the still's signal colour space is a
    // constant.
    info.lutOutColorspace = (procSpace & ~2) != 0 ? LutRgb2020Limited : LutRgbLimited;

    // The signal type enum is numbered differently from the mode enum, so the mode is translated
    // and cannot be stored directly.
    SetSigned(xSTILL_SLOT_HDR_STATUS_DYNAMIC_RANGE_TYPE_Desc,
              TranslateEnumDynamicRangeModeToEnumDynamicRangeSignalType(stillMode), slot);
    SetSigned(xSTILL_SLOT_HDR_STATUS_NIT_LEVEL_Desc, info.nitLevelStatus, slot);
    SetSigned(xSTILL_SLOT_HDR_STATUS_DYNAMIC_RANGE_NIT_LEVEL_Desc, info.nitLevelStatus, slot);
    xSTILL_SLOT_HDR_NIT_SUPPORT_Desc->LinearSetBoolArray(VAR_EVT_SRC_INTERNAL, nitSupport, slot);
    UpdateBbcModeSupported(slot, procMode, stillMode);
    SetSigned(nSTILL_SLOT_HDR_MODE_Desc, stillMode, slot);
    SetBool(nSTILL_SLOT_LUT_ENABLE_Desc, lutChosen, slot);
    SetBool(nSTILL_SLOT_LUT_HAS_ALPHA_Desc, info.lutHasAlpha, slot);
    SetSigned(nSTILL_SLOT_LUT_IN_COLORSPACE_Desc, info.lutInColorspace, slot);
    SetSigned(nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc, info.lutOutColorspace, slot);
    nSTILL_SLOT_LUT_TYPE_Desc->LinearSetBoolArray(VAR_EVT_SRC_INTERNAL, types, slot);

    // The two empty strings fill the places of paths a still does not use.
    RequestRebuild(slot, before, lutChosen, lutPath, QString(), QString());
}

// ---- BBC choice and destinations -----------------------------------------------------

CLASS_ABSTRACT_HDR_LUT_MANAGER::T_BBC_VARS CLASS_STILL_HDR_LUT_MANAGER::Bbc() const
{
    // The three settings come first and their validity variables follow in the same order, which
    // the helpers rely on to pair them.
    return {xSTILL_SLOT_HDR_BBC_REFERENCE_Desc,           xSTILL_SLOT_HDR_BBC_MAPPING_Desc,
            xSTILL_SLOT_HDR_BBC_OETF_IMPLEMENTATION_Desc, xSTILL_SLOT_HDR_BBC_REFERENCE_VALIDITY_Desc,
            xSTILL_SLOT_HDR_BBC_MAPPING_VALIDITY_Desc,    xSTILL_SLOT_HDR_BBC_OETF_IMPLEMENTATION_VALIDITY_Desc};
}

QString CLASS_STILL_HDR_LUT_MANAGER::ComputeBbcLutToUse(int slot, bool hlgToSdr, bool useDefaults, bool still2020,
                                                        bool processing2020, bool &inQvFolder)
{
    // The still's flag goes before the processing's, since the helper expects the source first.
    return BbcLutName(Bbc(), slot, hlgToSdr, useDefaults, still2020, processing2020, inQvFolder);
}

QString CLASS_STILL_HDR_LUT_MANAGER::GetLutForHlgToHlg(int slot, bool still709, bool processing709, bool useDefaults)
{
    return HlgToHlgName(Bbc(), slot, still709, processing709, useDefaults);
}

void CLASS_STILL_HDR_LUT_MANAGER::UpdateBbcModeSupported(int slot, int processingMode, int stillMode)
{
    // The destination mode comes first, which for a still is the processing mode.
    PublishBbcModeSupported(Bbc(), slot, processingMode, stillMode);
}

void CLASS_STILL_HDR_LUT_MANAGER::SetDestinationBit(QBitArray &destinations, int slot)
{
    if (!IsSlot(slot))
        return;
    T_LUT_SLOT_INFO const &info = lutSlotInfoList.at(slot);
    static T_DESTINATION_RUNS const Runs = {{0, 1, 2, 4, 4, 8, 8, 8, 8}, 1};
    // The capability is looked up with the record's slotIndex, while cardPosition tells the helper
    // where the still sits among the destinations.
    SetDestinationRun(destinations, info.cardPosition,
                      Stored(xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc, info.slotIndex), Runs);
}
} // namespace LUT

#include "moc_HDR_ClassStillHdrLutManager.cpp"
