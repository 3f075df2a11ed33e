/*
 * Ties the input, output and still LUT managers to the HDR settings of the processing stage. A
 * change of mode, enable, nit level or colour space is first turned into a corrected, published
 * status, and then the slots of the three managers are recomputed from it; that order matters,
 * because slots in "AUTO" follow the status. In the other direction, the managers' signals feed
 * use counts per LUT, from which the "is used" flags are written. StartupInit is a separate step
 * after construction that runs the HDR configuration handler of each slot once.
 */
#include "HDR/HDR_ClassHdrLutManagers.h"

#include "HDR/HDR_ClassInputHdrLutManager.h"
#include "HDR/HDR_ClassOutputHdrLutManager.h"
#include "HDR/HDR_ClassStillHdrLutManager.h"
#include "HDR/LUT_LutHelperFunctions.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"

#include <QBitArray>

LUT::CLASS_HDR_LUT_MANAGERS *LutManagerObj = nullptr;

namespace LUT
{
namespace
{
char const SourcePath[] = "HDR/HDR_ClassHdrLutManagers";

enum T_MODE
{
    MODE_SDR = 1,
    MODE_HDR10 = 2,
    MODE_HLG = 3,
};

// These are bit positions in the nit level enum, not nit values: Nit1000 is entry 10.
int const Nit100 = 1;
int const Nit1000 = 10;
int const Nit10000 = 23;

// The nit levels selectable in a processing mode; mode and nit level come back
// corrected.
QBitArray ComputeProcNitSupported(int &mode, int &nit)
{
    // Starts with nothing selectable. SDR and HLG leave it so, because their level is fixed, and
    // ProcNitHasChanged then turns down requests for another one.
    QBitArray result = ENUM_DYNAMIC_RANGE_NIT_Desc->GetAllFalseBitArray();
    switch (mode)
    {
    case MODE_SDR:
        nit = Nit100;
        break;
    case MODE_HDR10:
        // HDR10 allows entries 1 to 23, cut short if the enum has fewer. Entry 0 is left out, so a
        // stored level of 0 comes back as 10, while 5 is kept.
        for (int bit = Nit100; bit <= Nit10000 && bit < result.size(); ++bit)
            result.setBit(bit);
        if (nit < 0 || nit >= result.size() || !result.testBit(nit))
            nit = Nit1000;
        break;
    case MODE_HLG:
        nit = Nit1000;
        break;
    default:
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Not supported DYNAMIC_RANGE_CFG : " + QString::number(mode),
                           0);
        // An unknown mode is replaced as well as the level, so the caller publishes a mode that
        // matches the nit level beside it.
        mode = MODE_SDR;
        nit = Nit100;
        break;
    }
    return result;
}

void ForEachSlot(CLASS_ABSTRACT_HDR_LUT_MANAGER *manager, std::function<void(int)> const &function)
{
    // The lambdas passed in use their manager without a test of their own; this check is what
    // keeps them from running on a null one.
    if (manager == nullptr)
        return;
    for (CLASS_ABSTRACT_HDR_LUT_MANAGER::T_LUT_SLOT_INFO const &info : manager->GetCurrentLutSlotInfo())
        function(info.slotIndex);
}
} // namespace

CLASS_HDR_LUT_MANAGERS::CLASS_HDR_LUT_MANAGERS(CLASS_FILE_TRANSFERT *transfer, QObject *parent)
    : QObject(parent), updateTimer(this)
{
    // Each count list gets one zero per LUT of its library. The list size is later the range check
    // for LUT numbers in CountUse and GetUseCount.
    for (int n = 0; n < DIM_LUT_CONV_LIBRARY_Desc->GetNumberOfValues(); ++n)
        convUseCounts.append(0);
    for (int n = 0; n < DIM_LUT_CORR_LIBRARY_Desc->GetNumberOfValues(); ++n)
        corrUseCounts.append(0);
    for (int n = 0; n < DIM_LUT_KEYER_LIBRARY_Desc->GetNumberOfValues(); ++n)
        keyerUseCounts.append(0);

    // The managers have this object as parent, so they are deleted with it, which is why the
    // destructor has nothing to do.
    inputManager = new CLASS_INPUT_HDR_LUT_MANAGER(transfer, this);
    outputManager = new CLASS_OUTPUT_HDR_LUT_MANAGER(transfer, this);
    stillManager = new CLASS_STILL_HDR_LUT_MANAGER(transfer, this);
    typedef CLASS_ABSTRACT_HDR_LUT_MANAGER M;
    QList<M *> const managers{inputManager, outputManager, stillManager};
    // The three managers send the same signals into the same slots, so a count adds up uses from
    // inputs, outputs and stills together.
    for (M *manager : managers)
        connect(manager, &M::SIGNAL_LutConvIsUsedHasChanged, this, &CLASS_HDR_LUT_MANAGERS::LutConvIsUsedHasChanged,
                Qt::QueuedConnection);
    for (M *manager : managers)
        connect(manager, &M::SIGNAL_LutCorrIsUsedHasChanged, this, &CLASS_HDR_LUT_MANAGERS::LutCorrIsUsedHasChanged,
                Qt::QueuedConnection);
    for (M *manager : managers)
        connect(manager, &M::SIGNAL_LutKeyerIsUsedHasChanged, this, &CLASS_HDR_LUT_MANAGERS::LutKeyerIsUsedHasChanged,
                Qt::QueuedConnection);

    updateTimer.setObjectName(QStringLiteral("TIMER_LUT_MANAGER"));
    // Single shot: requests within 250 ms of the first share one expiry.
    updateTimer.setInterval(250);
    updateTimer.setSingleShot(true);

    for (M *manager : managers)
        connect(manager, &M::SIGNAL_NeedUpdate, this, &CLASS_HDR_LUT_MANAGERS::LauchUpdate, Qt::QueuedConnection);

    connect(xINT_PROC_HDR_CFG_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_HDR_LUT_MANAGERS::ProcHdrModeHasChanged, Qt::QueuedConnection);
    connect(xINT_PROC_HDR_ENABLE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_HDR_LUT_MANAGERS::ProcHdrEnableHasChanged, Qt::QueuedConnection);
    connect(xINT_PROC_HDR_NIT_LEVEL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_HDR_LUT_MANAGERS::ProcNitHasChanged, Qt::QueuedConnection);
    connect(xINT_PROC_COLORSPACE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_HDR_LUT_MANAGERS::ProcColorspaceHasChanged, Qt::QueuedConnection);

    // Publishes the status from the stored settings without recomputing any slot; the slots get
    // their first pass in StartupInit.
    PublishProcStatus(xINT_PROC_HDR_ENABLE_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, 0),
                      xINT_PROC_HDR_CFG_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0));
    // Nothing is connected to the expiry: no merged LUT could be handed on.
    updateTimer.start();
}

CLASS_HDR_LUT_MANAGERS::~CLASS_HDR_LUT_MANAGERS() = default;

int CLASS_HDR_LUT_MANAGERS::GetUseCount(int kind, int lutNumber) const
{
    // Kind 0 is conversion, 1 is correction, and any other value reads the keyer counts. A LUT
    // number outside the library gives -1, which cannot be mistaken for an unused LUT (0).
    QList<int> const &counts = kind == 0 ? convUseCounts : kind == 1 ? corrUseCounts : keyerUseCounts;
    return lutNumber >= 0 && lutNumber < counts.size() ? counts.at(lutNumber) : -1;
}

// ---- Processing HDR state ------------------------------------------------------------

void CLASS_HDR_LUT_MANAGERS::PublishProcStatus(bool enable, int mode)
{
    if (!enable)
        mode = MODE_SDR;
    else
    {
        QBitArray support;
        xINT_PROC_HDR_CFG_SUPPORT_Desc->LinearGetBoolArray(VAR_EVT_SRC_INTERNAL, 0, support);
        // A mode missing from the support bits falls back to SDR, as does a disabled stage,
        // whatever mode is configured. The size test comes before testBit, which needs a valid
        // position.
        if (mode < 0 || mode >= support.size() || !support.testBit(mode))
            mode = MODE_SDR;
    }
    int nit = xINT_PROC_HDR_NIT_LEVEL_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, 0);
    // Mode and nit are passed by reference and may be corrected here, so this call has to precede
    // the writes below. Example: mode 2 with a stored level of 0 publishes level 10; mode 3
    // publishes level 10 whatever was stored.
    QBitArray const nitSupport = ComputeProcNitSupported(mode, nit);
    xINT_PROC_HDR_STATUS_MODE_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, mode, 0);
    xINT_PROC_HDR_NIT_SUPPORT_Desc->LinearSetBoolArray(VAR_EVT_SRC_INTERNAL, nitSupport, 0);
    xINT_PROC_HDR_STATUS_NIT_LEVEL_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, nit, 0);
}

void CLASS_HDR_LUT_MANAGERS::ChangeProcHdrMode(bool enable, int mode)
{
    // Has to come first: the handlers called below work from the published status.
    PublishProcStatus(enable, mode);
    // Inputs in "AUTO" first derive their HDR status from the new processing status.
    ForEachSlot(inputManager, [this](int n) {
        if (xIN_PLUG_HDR_CFG_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, n) == 0)
            inputManager->InPlugHdrConfigHasChanged(nullptr, T_VAR_EVT_SRC(), n, QVariant());
        inputManager->NewSlotParam(n);
    });
    // Same order as for the inputs: an output whose configuration is 0 renews its own HDR status
    // before its LUT parameters are computed. Stills have no such step here.
    ForEachSlot(outputManager, [this](int n) {
        if (xOUT_HDR_CFG_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, n) == 0)
            outputManager->OutHdrConfigHasChanged(nullptr, T_VAR_EVT_SRC(), n, QVariant());
        outputManager->NewSlotParam(n);
    });
    ForEachSlot(stillManager, [this](int n) { stillManager->NewSlotParam(n); });
}

void CLASS_HDR_LUT_MANAGERS::RecomputeAllSlots()
{
    for (CLASS_ABSTRACT_HDR_LUT_MANAGER *manager :
         QList<CLASS_ABSTRACT_HDR_LUT_MANAGER *>{inputManager, outputManager, stillManager})
        ForEachSlot(manager, [manager](int n) { manager->NewSlotParam(n); });
}

void CLASS_HDR_LUT_MANAGERS::ProcHdrModeHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord, QVariant newValue)
{
    // The mode comes from the event and the enable from its variable; ProcHdrEnableHasChanged does
    // it the other way round. Both end in the same path, so either setting can change first.
    ChangeProcHdrMode(xINT_PROC_HDR_ENABLE_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), newValue.toInt());
}

void CLASS_HDR_LUT_MANAGERS::ProcHdrEnableHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord, QVariant newValue)
{
    ChangeProcHdrMode(newValue.toBool(), xINT_PROC_HDR_CFG_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, 0));
}

void CLASS_HDR_LUT_MANAGERS::ProcNitHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord, QVariant newValue)
{
    int const nit = newValue.toInt();
    QBitArray support;
    xINT_PROC_HDR_NIT_SUPPORT_Desc->LinearGetBoolArray(VAR_EVT_SRC_INTERNAL, 0, support);
    // The request is checked against the support bits last published by PublishProcStatus. In
    // HDR10 level 23 passes and level 0 is ignored; an ignored request leaves the status and the
    // slots untouched.
    if (nit < 0 || nit >= support.size() || !support.testBit(nit))
        return;
    xINT_PROC_HDR_STATUS_NIT_LEVEL_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, nit, 0);
    RecomputeAllSlots();
}

void CLASS_HDR_LUT_MANAGERS::ProcColorspaceHasChanged(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord, QVariant)
{
    // The validity of the conversion LUTs is renewed first, so that the slots are recomputed after
    // it and not on the state of the former colour space.
    LutHlp_ComputeAllConvValidity();
    RecomputeAllSlots();
}

// ---- Use counts --------------------------------------------------------------------------

void CLASS_HDR_LUT_MANAGERS::CountUse(QList<int> &counts, CLASS_VARS_BOOL *flag, int lutNumber, bool isUsed,
                                      char const *function)
{
    // Checked before indexing; the calling slot's name goes into the trace, since the three kinds
    // share this code.
    if (lutNumber < 0 || lutNumber >= counts.size())
    {
        QvTracesLevelError(QString(SourcePath) + " " + function + "() Line " + QString::number(__LINE__) +
                               " LUT number out of the library: " + QString::number(lutNumber),
                           0);
        return;
    }
    int &count = counts[lutNumber];
    if (isUsed)
        ++count;
    else if (count > 0)
        --count;
    flag->SetBool(VAR_EVT_SRC_INTERNAL, count > 0, {lutNumber});
}

void CLASS_HDR_LUT_MANAGERS::LutConvIsUsedHasChanged(SDWord lutNumber, Bool isUsed)
{
    CountUse(convUseCounts, xLUT_CONV_IS_USED_Desc, lutNumber, isUsed, __func__);
}

void CLASS_HDR_LUT_MANAGERS::LutCorrIsUsedHasChanged(SDWord lutNumber, Bool isUsed)
{
    CountUse(corrUseCounts, xLUT_CORR_IS_USED_Desc, lutNumber, isUsed, __func__);
}

void CLASS_HDR_LUT_MANAGERS::LutKeyerIsUsedHasChanged(SDWord lutNumber, Bool isUsed)
{
    CountUse(keyerUseCounts, xLUT_KEYER_IS_USED_Desc, lutNumber, isUsed, __func__);
}

// ---- Timer and start-up ----------------------------------------------------------------------

void CLASS_HDR_LUT_MANAGERS::LauchUpdate()
{
    // A running timer is not restarted, so a steady stream of requests cannot push the expiry
    // further away.
    if (!updateTimer.isActive())
        updateTimer.start();
}

void CLASS_HDR_LUT_MANAGERS::StartupInit()
{
    // The handlers are called directly with a null variable and empty event data; the slot number
    // is the one argument that carries information. Inputs, outputs and stills are handled
    // whatever their configuration, unlike in ChangeProcHdrMode, which calls the handler for
    // "AUTO" slots.
    ForEachSlot(inputManager,
                [this](int n) { inputManager->InPlugHdrConfigHasChanged(nullptr, T_VAR_EVT_SRC(), n, QVariant()); });
    ForEachSlot(outputManager,
                [this](int n) { outputManager->OutHdrConfigHasChanged(nullptr, T_VAR_EVT_SRC(), n, QVariant()); });
    ForEachSlot(stillManager,
                [this](int n) { stillManager->StillHdrConfigHasChanged(nullptr, T_VAR_EVT_SRC(), n, QVariant()); });
}
} // namespace LUT

#include "moc_HDR_ClassHdrLutManagers.cpp"
