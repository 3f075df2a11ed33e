/*
 * Turns changes of still slot settings into frame and thumbnail work that is gathered and done in
 * one timer run. Event handlers compare the variables with the record kept per slot in slotInfos,
 * update it and set bits in the request arrays; the first request starts a single-shot timer.
 * TimerEvent then processes a slot before making its thumbnail, because the thumbnail is cut using
 * the sizes that processing stores. A slot in image mode takes its picture from the frame bank and
 * gives it back when its mode or source changes. The PCIe handlers stand apart: they use neither
 * the records nor the timer.
 */
#include "FRAME_ClassFrameManager.h"

#include "FRAME_ClassFrameBank.h"
#include "FRAME_ClassLibraryStorageManager.h"
#include "FRAME_Helpers.h"
#include "MISC/MISC_ClassPcieSlotManager.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cmath>

#define FRAME_MANAGER_LOCATION TRACE_LOCATION("FRAME_LIBRARY/FRAME_ClassFrameManager")

namespace
{
// Relative to the working directory of the process, like the thumbnail folder.
QString const LIBRARY_FOLDER =
    QStringLiteral("QV_USER_LIB/") + QStringLiteral("Frame/") + QStringLiteral("FrameLibrary/");

int Signed(CLASS_VARS_SIGNED<int> *Var, int Slot)
{
    return Var->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Slot});
}

// Status variables are written with VAR_EVT_SRC_COM_INTERN passed explicitly; the default source
// is for settings.
void SetSigned(CLASS_VARS_SIGNED<int> *Var, int Slot, int Value, QStringList const &Sources = VAR_EVT_SRC_INTERNAL)
{
    Var->SetVarSigned(Sources, Value, {Slot});
}

bool ReadBool(CLASS_VARS_BOOL *Var, int Slot)
{
    return Var->GetBool(VAR_EVT_SRC_INTERNAL, {Slot});
}

void ResetSigned(CLASS_VARS_SIGNED<int> *Var, int Slot)
{
    SetSigned(Var, Slot, Var->GetVarSignedDefaultValue({Slot}));
}

unsigned int InternalFrameRate()
{
    return xINT_FRM_RATE_STATUS_RATE_Desc->LinearGetVarUnsigned(VAR_EVT_SRC_INTERNAL, 0);
}

// The black picture, the library icon and the cropped thumbnail of a slot are all put under this
// one name, so a reader of the slot's picture needs no other path.
QString SlotName(int Slot)
{
    return ENUM_STILL_Desc->GetLiteralValue(Slot) + QStringLiteral(".png");
}

// Crop settings and the status variables that mirror them.
struct T_CROP_MIRROR
{
    // References to the global pointers, not copies of them: the table below is built during
    // static initialisation, and a pointer assigned after that is still seen when the table is
    // used.
    CLASS_VARS_SIGNED<int> *&Setting;
    CLASS_VARS_SIGNED<int> *&Status;
};

T_CROP_MIRROR const CropMirrors[] = {
    {xSTILL_SLOT_SET_CROP_TOP_Desc, xSTILL_SLOT_SET_CROP_TOP_STATUS_Desc},
    {xSTILL_SLOT_SET_CROP_LEFT_Desc, xSTILL_SLOT_SET_CROP_LEFT_STATUS_Desc},
    {xSTILL_SLOT_SET_CROP_RIGHT_Desc, xSTILL_SLOT_SET_CROP_RIGHT_STATUS_Desc},
    {xSTILL_SLOT_SET_CROP_BOTTOM_Desc, xSTILL_SLOT_SET_CROP_BOTTOM_STATUS_Desc},
};
}

QString CLASS_FRAME_MANAGER::ThumbnailLinkFolder()
{
    return QStringLiteral("QV_APPS/webapp-bundle/dist/storage/tmp_ram/StillThumbnails/");
}

CLASS_FRAME_MANAGER::CLASS_FRAME_MANAGER(CLASS_FRAME_BANK *Bank, QString const &ThumbnailFolder, QObject *Parent)
    : QObject(Parent), frameBank(Bank), iconFolder(ThumbnailFolder), timer(this)
{
    // One bit per slot in each array, indexed by slot number.
    int const Count = IDX_STILL_Desc->GetNumberOfItems();
    processRequests = QBitArray(Count, false);
    thumbnailRequests = QBitArray(Count, false);
    cropRescaleRequests = QBitArray(Count, false);

    // Done before the records exist; the results are kept so that the loop at the end of the
    // constructor can report on each slot.
    std::vector<bool> const Made = MakeStartFiles();
    if (!Made[0])
        QvTracesLevelError(FRAME_MANAGER_LOCATION +
                               "Failed to create directory for the frame library, path :" + ThumbnailLinkFolder(),
                           0);

    timer.setObjectName(QStringLiteral("TIMER_FRAME_MANAGER"));
    timer.setInterval(250);
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &CLASS_FRAME_MANAGER::TimerEvent, Qt::QueuedConnection);

    // The mirrors get their first values here, since the connections made next only pass on later
    // changes. RescaleCrop and the thumbnails read the mirrors, not the settings.
    QList<int> const Slots = IDX_STILL_Desc->GetDimInList(DIM_STILL_Desc);
    for (int Slot : Slots)
        for (T_CROP_MIRROR const &Mirror : CropMirrors)
            SetSigned(Mirror.Status, Slot, Signed(Mirror.Setting, Slot), VAR_EVT_SRC_COM_INTERN);

    for (T_CROP_MIRROR const &Mirror : CropMirrors)
    {
        // The pointer is copied for the lambda to capture by value, as the lambda outlives this
        // loop. Setting and status share the same linear index, so the value can be passed on
        // without working out the slot.
        CLASS_VARS_SIGNED<int> *const Status = Mirror.Status;
        connect(
            Mirror.Setting, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            [Status](CLASS_VARS *, QStringList const &, int LinearIndex, QVariant const &Value) {
                Status->LinearSet(VAR_EVT_SRC_COM_INTERN, Value, LinearIndex);
            },
            Qt::QueuedConnection);
    }
    if (SynchroFinishedObj != nullptr)
        connect(SynchroFinishedObj, &CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SIGNAL_SynchroFinish, this,
                &CLASS_FRAME_MANAGER::SLOT_SynchroFinished, Qt::QueuedConnection);
    // These connections are made before slotInfos is filled. Being queued, the handlers cannot run
    // until control is back in the event loop, when the records are complete.
    for (CLASS_VARS *Var :
         std::initializer_list<CLASS_VARS *>{xSTILL_SLOT_SOURCE_Desc, xSTILL_SLOT_MODE_Desc,
                                             xSTILL_SLOT_STATUS_AVAILABLE_Desc, xSTILL_SLOT_CONFIG_STATUS_GLOBAL_Desc,
                                             xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc, xSTILL_SLOT_RESCALE_MODE_Desc})
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_FRAME_MANAGER::SLOT_StillSlotConfigHasChanged,
                Qt::QueuedConnection);
    if (frameBank != nullptr)
        connect(frameBank, &CLASS_FRAME_BANK::SIGNAL_StillValidityHasChanged, this,
                &CLASS_FRAME_MANAGER::SLOT_StillValidityHasChanged, Qt::QueuedConnection);
    connect(nSTILL_PCIE_LOCK_REQ_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_FRAME_MANAGER::SLOT_LockPcieSlotRequest, Qt::QueuedConnection);
    for (CLASS_VARS *Var : std::initializer_list<CLASS_VARS *>{nSTILL_PCIE_FREE_REQ_Desc, nSTILL_PCIE_INVALID_REQ_Desc})
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_FRAME_MANAGER::SLOT_UnlockPcieSlotRequest,
                Qt::QueuedConnection);
    for (CLASS_VARS *Var :
         std::initializer_list<CLASS_VARS *>{xSTILL_SLOT_CONFIG_STATUS_GLOBAL_Desc,
                                             xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc, xSTILL_SLOT_RESCALE_MODE_Desc})
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_FRAME_MANAGER::SLOT_StatusHasChanged,
                Qt::QueuedConnection);
    connect(nPRECONFIG_BRIDGE_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_FRAME_MANAGER::SLOT_UpdateAllStills, Qt::QueuedConnection);
    // These variables affect only how the picture is cut or shaped for the thumbnail, so their
    // handler asks for a new thumbnail and not for processing.
    for (CLASS_VARS *Var : std::initializer_list<CLASS_VARS *>{
             xSTILL_SLOT_STATUS_IMAGE_HEIGHT_Desc, xSTILL_SLOT_STATUS_IMAGE_WIDTH_Desc,
             xSTILL_SLOT_SET_CROP_TOP_STATUS_Desc, xSTILL_SLOT_SET_CROP_BOTTOM_STATUS_Desc,
             xSTILL_SLOT_SET_CROP_LEFT_STATUS_Desc, xSTILL_SLOT_SET_CROP_RIGHT_STATUS_Desc,
             xSTILL_SLOT_CROP_FINDER_ENABLE_Desc, xSTILL_SLOT_ASPECT_RATIO_MODE_Desc,
             xSTILL_SLOT_ASPECT_RATIO_CUSTOM_Desc, xSTILL_SLOT_STATUS_IS_NATIVE_OF_Desc})
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this,
                &CLASS_FRAME_MANAGER::SLOT_ImageStatusHeightOrWidthHasChanged, Qt::QueuedConnection);

    // Entry 0 of Made is the folder, so the slots start at 1: the third slot of the list reads
    // Made[3].
    size_t Step = 1;
    for (int Slot : Slots)
    {
        std::vector<int> const Index{Slot};
        T_FRAME_INFO Record;
        Record.slot = Slot;
        // The record starts from the default values, not the current ones. The first NewSlotParams
        // call thus sees a setting that differs from its default as a change and acts on it.
        Record.mode = xSTILL_SLOT_MODE_Desc->GetVarSignedDefaultValue(Index);
        Record.capability = xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc->GetVarSignedDefaultValue(Index);
        Record.globalStatus = xSTILL_SLOT_CONFIG_STATUS_GLOBAL_Desc->GetVarSignedDefaultValue(Index);
        Record.rescaleMode = xSTILL_SLOT_RESCALE_MODE_Desc->GetVarSignedDefaultValue(Index);
        // The other methods index slotInfos by slot number, so the records have to be appended in
        // slot order, starting with slot 0.
        slotInfos.append(Record);
        // MakeStartFiles passes no callback when it makes the links, so the callback is called
        // here, once the record of the slot exists.
        if (Made[Step++])
            FrameHlp_LinkChangeCounter(xSTILL_SLOT_SNAPSHOT_NEW_Desc, Slot)();
        else
            QvTracesLevelError(FRAME_MANAGER_LOCATION + "Failed to create black thumbnail soft link of slot " +
                                   QString::number(Slot),
                               0);
    }
}

// Returns the result for the folder first, then one result per slot in the order of GetDimInList.
// The constructor walks the same list, so both must keep the same order. The folder comes first
// because the links are created in it.
std::vector<bool> CLASS_FRAME_MANAGER::MakeStartFiles()
{
    std::vector<bool> Made{QDir().mkpath(ThumbnailLinkFolder())};
    QString const Black = CLASS_LIBRARY_STORAGE_MANAGER::BlackPicturePath();
    for (int Slot : IDX_STILL_Desc->GetDimInList(DIM_STILL_Desc))
        Made.push_back(FrameHlp_CreateLinkOfThumbnail(Black, SlotName(Slot), ThumbnailLinkFolder(), nullptr));
    return Made;
}

CLASS_FRAME_MANAGER::~CLASS_FRAME_MANAGER()
{
    // Requests still waiting for the timer are dropped.
    timer.stop();
}

bool CLASS_FRAME_MANAGER::LinkBlackPicture(int Slot)
{
    return FrameHlp_CreateLinkOfThumbnail(CLASS_LIBRARY_STORAGE_MANAGER::BlackPicturePath(), SlotName(Slot),
                                          ThumbnailLinkFolder(),
                                          FrameHlp_LinkChangeCounter(xSTILL_SLOT_SNAPSHOT_NEW_Desc, Slot));
}

void CLASS_FRAME_MANAGER::StartTimer()
{
    // A running timer is left alone, so a steady flow of changes cannot push the work back.
    // Changes at 0, 100 and 200 ms are all served by the run at 250 ms.
    if (!timer.isActive())
        timer.start();
}

// ---------------------------------------------------------------------------
// Slot configuration

void CLASS_FRAME_MANAGER::NewSlotParams(int Slot)
{
    // Brings the record of a slot in line with its variables and requests the work that follows
    // from the differences. The old record is the only trace of what the slot showed before, so
    // each field must be compared before it is overwritten. A repeated call with unchanged values
    // asks for a thumbnail but not for processing.
    if (Slot < 0 || Slot >= slotInfos.size())
        return;
    // The record of an unavailable slot is left as it is. A change of the available flag leads
    // back here, and the differences gathered meanwhile are handled then.
    if (!ReadBool(xSTILL_SLOT_STATUS_AVAILABLE_Desc, Slot))
        return;
    int const Status = Signed(xSTILL_SLOT_CONFIG_STATUS_GLOBAL_Desc, Slot);
    int const Capability = Signed(xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc, Slot);
    int const RescaleMode = Signed(xSTILL_SLOT_RESCALE_MODE_Desc, Slot);
    int const Source = Signed(xSTILL_SLOT_SOURCE_Desc, Slot);
    int const Mode = Signed(xSTILL_SLOT_MODE_Desc, Slot);
    T_FRAME_INFO &R = slotInfos[Slot];
    unsigned short const Still = static_cast<unsigned short>(Source);

    // Judged by the old mode in the record; a slot that is only now switching to image mode is
    // handled by TakeStill below.
    bool const ShowsImage = R.mode == MODE_IMAGE && R.isValid;
    // A picture already shown needs processing when its slot comes into use, or when its
    // capability changes. In the second case the output size may change as well, so the crop
    // values, which are in output pixels, are marked for rescaling too.
    if (Status == STATUS_USED && R.globalStatus != STATUS_USED && ShowsImage)
    {
        processRequests.setBit(Slot);
    }
    else if (R.capability != Capability && ShowsImage)
    {
        processRequests.setBit(Slot);
        cropRescaleRequests.setBit(Slot);
    }
    R.capability = Capability;
    R.globalStatus = Status;

    // Loading comes first, so that validity and hash are read once the bank has dealt with the
    // still. The hash is kept to notice later that the same library number holds another picture.
    auto TakeStill = [&] {
        frameBank->LoadFrameInBank(Still);
        R.isValid = xSTILL_IS_VALID_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {Source});
        R.hashName = frameBank->GetHashFrame(Still);
        processRequests.setBit(Slot);
    };
    // Works on the old mode and source, so it must run before R.mode and R.source are replaced.
    // Only image mode takes a still from the bank: going from timer to no mode releases nothing,
    // and a source of -1 means there is nothing to give back.
    auto ReleaseStill = [&] {
        if (R.mode == MODE_IMAGE && R.source != -1)
            frameBank->RemoveFrameFromBank(static_cast<unsigned short>(R.source));
    };
    auto SetSourceValid = [&] {
        xSTILL_SLOT_STATUS_SOURCE_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, R.isValid, {Slot});
    };

    // Same still in the same mode. The slot keeps its hold on the bank, and processing is needed
    // only if the picture behind the number has a new hash or the rescale mode has changed.
    if (R.source == Source && R.mode == Mode)
    {
        if (!R.isValid)
        {
            xSTILL_SLOT_STATUS_SOURCE_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {Slot});
        }
        else
        {
            QString const Hash = frameBank->GetHashFrame(Still);
            if (Hash == R.hashName)
            {
                if (R.rescaleMode != RescaleMode)
                    processRequests.setBit(Slot);
            }
            else
            {
                R.hashName = Hash;
                processRequests.setBit(Slot);
                SetSourceValid();
            }
        }
    }
    else if (R.source == Source)
    {
        // Same source but another mode: entering image mode takes the still, any other mode gives
        // back what image mode held.
        if (Mode == MODE_IMAGE)
        {
            TakeStill();
        }
        else
        {
            ReleaseStill();
            R.isValid = false;
            R.hashName.clear();
        }
        SetSourceValid();
        // A new mode puts crop and aspect settings back to their defaults, whereas a new source in
        // the same call or alone keeps them. The update flag is raised after the resets, so it
        // follows the final values.
        for (CLASS_VARS_SIGNED<int> *Var :
             {xSTILL_SLOT_SET_CROP_LEFT_Desc, xSTILL_SLOT_SET_CROP_RIGHT_Desc, xSTILL_SLOT_SET_CROP_BOTTOM_Desc,
              xSTILL_SLOT_SET_CROP_TOP_Desc, xSTILL_SLOT_ASPECT_RATIO_MODE_Desc, xSTILL_SLOT_ASPECT_RATIO_CUSTOM_Desc,
              xSTILL_SLOT_ASPECT_OUT_Desc})
            ResetSigned(Var, Slot);
        xSTILL_SLOT_SET_UPDATE_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {Slot});
    }
    else
    {
        // The source has changed, perhaps the mode too. The old still is given back under its own
        // number before the new one is taken; a slot going from image 3 to image 5 removes 3 and
        // loads 5.
        ReleaseStill();
        if (Mode == MODE_IMAGE)
        {
            TakeStill();
        }
        else
        {
            R.isValid = false;
            R.hashName.clear();
        }
        SetSourceValid();
    }
    // Stored last, because the branches above and ReleaseStill depend on the previous values.
    R.rescaleMode = RescaleMode;
    R.mode = Mode;
    R.source = Source;

    thumbnailRequests.setBit(Slot);
    StartTimer();
}

void CLASS_FRAME_MANAGER::SLOT_StillSlotConfigHasChanged(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                         QVariant const &)
{
    NewSlotParams(LinearIndex);
}

void CLASS_FRAME_MANAGER::SLOT_StatusHasChanged(CLASS_VARS *, QStringList const &, int LinearIndex, QVariant const &)
{
    NewSlotParams(LinearIndex);
}

void CLASS_FRAME_MANAGER::SLOT_StillValidityHasChanged(unsigned short Still)
{
    bool const Valid = xSTILL_IS_VALID_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {Still});
    for (int Slot = 0; Slot < slotInfos.size(); ++Slot)
    {
        if (slotInfos.at(Slot).source != Still)
            continue;
        // The flag is set before the call because NewSlotParams does not read validity again when
        // source and mode are unchanged; it relies on the record. One still can be shown by
        // several slots, hence no break after the first match.
        slotInfos[Slot].isValid = Valid;
        NewSlotParams(Slot);
    }
}

void CLASS_FRAME_MANAGER::SLOT_ImageStatusHeightOrWidthHasChanged(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                                  QVariant const &)
{
    if (LinearIndex < 0 || LinearIndex >= slotInfos.size())
        return;
    if (!xSTILL_SLOT_STATUS_AVAILABLE_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, LinearIndex))
        return;
    // The check uses the status held in the record, so a slot has to pass through NewSlotParams as
    // used before size or crop events count.
    if (slotInfos.at(LinearIndex).globalStatus != STATUS_USED)
        return;
    // FrameProcess writes the width and height that lead here. Only the thumbnail is requested, so
    // processing does not set itself off again through its own output.
    thumbnailRequests.setBit(LinearIndex);
    StartTimer();
}

void CLASS_FRAME_MANAGER::SLOT_UpdateAllStills()
{
    // Slots that are invalid or not in use are included; they get the black picture.
    thumbnailRequests.fill(true);
    StartTimer();
}

void CLASS_FRAME_MANAGER::SLOT_SynchroFinished()
{
    for (int Slot = ENUM_STILL_Desc->GetMin(); Slot <= ENUM_STILL_Desc->GetMax(); ++Slot)
        xSTILL_SLOT_SET_UPDATE_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {Slot});
    // Unlike StartTimer, this restarts a running timer, so the full interval is counted from the
    // end of the synchronisation. No request bit is set here: the run serves the bits that are set
    // by then.
    timer.start();
}

void CLASS_FRAME_MANAGER::TimerEvent()
{
    for (int Slot = 0; Slot < IDX_STILL_Desc->GetNumberOfItems(); ++Slot)
    {
        // Processing comes before the thumbnail of the same slot, which needs the fresh valid
        // flag, raw size and output size. Bits are cleared after the work; variable changes made
        // by that work come back through queued handlers, so the requests they set are kept for
        // the next run.
        if (processRequests.testBit(Slot))
        {
            FrameProcess(Slot);
            processRequests.clearBit(Slot);
        }
        if (thumbnailRequests.testBit(Slot))
        {
            CreateFrameThumbnail(Slot);
            thumbnailRequests.clearBit(Slot);
        }
    }
}

// ---------------------------------------------------------------------------
// Frame processing

QSize CLASS_FRAME_MANAGER::FitToCapability(unsigned int Rate, QSize const &Raw, int Capability, bool *Warning)
{
    *Warning = false;
    // A picture within the capability is returned untouched and without warning; it is never
    // enlarged to fill the capability.
    if (FrameHlp_CalculateFrameCapability(Rate, Raw) <= Capability)
        return Raw;
    *Warning = true;
    double const K = Capability;
    // The exact figure is used for the scale factor, while the tests on the result use the value
    // of FrameHlp_CalculateFrameCapability.
    double const Exact = FrameHlp_CalculateExactFramePixelCapability(Rate, Raw);
    // One factor for both sides keeps the proportions, and the cast cuts fractions off, so a side
    // is not rounded up past the limit.
    auto Scaled = [&Raw](double Factor) {
        return QSize(static_cast<int>(Raw.width() * Factor), static_cast<int>(Raw.height() * Factor));
    };
    auto TooLarge = [Rate, Capability](QSize const &Size) {
        return FrameHlp_CalculateFrameCapability(Rate, Size) > Capability;
    };
    // From the square root of the units left, then by width, then by height.
    QSize Output;
    // Without this test the root could be 1 or more and the picture would not shrink. The root is
    // needed because the factor applies to both sides: with K 1 and Exact 4 it is 0.5, so 8000 x
    // 4000 becomes 4000 x 2000, a quarter of the pixels.
    if (K < Exact)
    {
        Output = Scaled(std::sqrt(K / Exact));
        if (!TooLarge(Output))
            return Output;
    }
    // Reached when the exact figure is within the capability or the first result still costs too
    // much. The width becomes K times 4096: with K 1, 8192 x 1000 gets the factor 0.5 and becomes
    // 4096 x 500.
    Output = Scaled(K * 4096.0 / Raw.width());
    if (TooLarge(Output))
        Output = Scaled(K * 8192.0 / Raw.height());
    return Output;
}

void CLASS_FRAME_MANAGER::RescaleCrop(T_FRAME_INFO const &In, QSize const &Fitted)
{
    // In still carries the output size of the previous processing, which is what the present crop
    // values refer to; Fitted is the new one. FrameProcess stores the new size only after this
    // call, so the old one is still available here.
    float const Vertical = FrameHlp_GetFrameRatio(static_cast<unsigned int>(In.outputSize.height()),
                                                  static_cast<unsigned int>(Fitted.height()));
    float const Horizontal = FrameHlp_GetFrameRatio(static_cast<unsigned int>(In.outputSize.width()),
                                                    static_cast<unsigned int>(Fitted.width()));
    struct T_SIDE
    {
        CLASS_VARS_SIGNED<int> *Status;
        CLASS_VARS_SIGNED<int> *Setting;
        float Ratio;
    };
    T_SIDE const Sides[] = {
        {xSTILL_SLOT_SET_CROP_TOP_STATUS_Desc, xSTILL_SLOT_SET_CROP_TOP_Desc, Vertical},
        {xSTILL_SLOT_SET_CROP_BOTTOM_STATUS_Desc, xSTILL_SLOT_SET_CROP_BOTTOM_Desc, Vertical},
        {xSTILL_SLOT_SET_CROP_LEFT_STATUS_Desc, xSTILL_SLOT_SET_CROP_LEFT_Desc, Horizontal},
        {xSTILL_SLOT_SET_CROP_RIGHT_STATUS_Desc, xSTILL_SLOT_SET_CROP_RIGHT_Desc, Horizontal},
    };
    // Values are read from the mirrors and written to the settings. The mirrors follow through
    // queued connections, so writing one side does not alter what is read for the next.
    for (T_SIDE const &Side : Sides)
    {
        unsigned int const Value = static_cast<unsigned int>(Signed(Side.Status, In.slot));
        SetSigned(Side.Setting, In.slot, FrameHlp_GetCropRescalingValue(Side.Ratio, Value));
    }
    xSTILL_SLOT_SET_UPDATE_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {In.slot});
    // Cleared once applied; a bit left set would scale the same crop again on the next run.
    cropRescaleRequests.clearBit(In.slot);
}

void CLASS_FRAME_MANAGER::ComputeFrameInfo(T_FRAME_INFO const &In, T_FRAME_INFO *Out)
{
    *Out = In;
    // Out stays invalid until the last line, so an early return leaves a record that FrameProcess
    // will not use. In and Out must be different objects, or this line would clear the flag tested
    // next.
    Out->isValid = false;
    if (!In.isValid || In.mode != MODE_IMAGE)
        return;
    QSize Raw;
    if (!frameBank->GetRawFrameSize(static_cast<unsigned short>(In.source), Raw))
        return;
    Out->rawSize = Raw;
    // An empty picture stops here, since FitToCapability divides by width and height.
    if (Raw.width() == 0 || Raw.height() == 0)
        return;
    Out->cropOrigin = QPoint(0, 0);
    Out->copyOrigin = QPoint(0, 0);
    // The whole picture is copied; the crop settings do not cut the frame here, they are applied
    // when the thumbnail is made.
    Out->sourceSize = Raw;
    Out->copySize = Raw;
    bool Warning = false;
    // Rescale mode 0 keeps the raw size even above the capability; FrameProcess then reports it as
    // out of capability instead of a rescale warning.
    if (In.rescaleMode == 0)
    {
        Out->outputSize = Raw;
    }
    else
    {
        QSize const Fitted = FitToCapability(InternalFrameRate(), Raw, In.capability, &Warning);
        if (cropRescaleRequests.testBit(In.slot))
            RescaleCrop(In, Fitted);
        Out->outputSize = Fitted;
    }
    xSTILL_SLOT_STATUS_RESCALE_WARNING_Desc->SetBool(VAR_EVT_SRC_INTERNAL, Warning, {In.slot});
    Out->isValid = true;
}

bool CLASS_FRAME_MANAGER::ExtractOutputFrame(T_FRAME_INFO &Record, QImage &Image)
{
    // A copy side of 0 becomes 1, so the bank is not asked for an empty area. The output size is
    // passed on as it is.
    auto AtLeastOne = [](int Value) { return static_cast<unsigned int>(Value == 0 ? 1 : Value); };
    return frameBank->GetFrameCopyAndScale(
        static_cast<unsigned short>(Record.source), static_cast<unsigned int>(Record.copyOrigin.x()),
        static_cast<unsigned int>(Record.copyOrigin.y()), AtLeastOne(Record.copySize.width()),
        AtLeastOne(Record.copySize.height()), static_cast<unsigned int>(Record.outputSize.width()),
        static_cast<unsigned int>(Record.outputSize.height()), Image);
}

bool CLASS_FRAME_MANAGER::LaunchTransfertFrame(T_FRAME_INFO const &, QImage *, int)
{
    return true;
}

bool CLASS_FRAME_MANAGER::FrameProcess(int Slot)
{
    // The calculation works on a copy, and only validity and geometry are written back. Mode,
    // source, hash and the other settings in the record belong to NewSlotParams.
    T_FRAME_INFO const Copy = slotInfos.at(Slot);
    if (Copy.globalStatus == STATUS_DISABLE)
        return true;
    T_FRAME_INFO Result;
    ComputeFrameInfo(Copy, &Result);
    T_FRAME_INFO &R = slotInfos[Slot];
    R.isValid = Result.isValid;
    R.rawSize = Result.rawSize;
    R.cropOrigin = Result.cropOrigin;
    R.sourceSize = Result.sourceSize;
    R.outputSize = Result.outputSize;
    R.copyOrigin = Result.copyOrigin;
    R.copySize = Result.copySize;
    // The return value does not tell whether there is a frame: a disabled slot and an invalid
    // still give true as well. The published sizes are left alone in both cases.
    if (!R.isValid)
        return true;

    // No frame hardware takes the frame: it is cut, scaled and dropped.
    QImage Frame;
    ExtractOutputFrame(R, Frame);
    // The output size is published, so with rescaling the image status can be smaller than the
    // format and aspect status.
    SetSigned(xSTILL_SLOT_STATUS_IMAGE_HEIGHT_Desc, Slot, R.outputSize.height(), VAR_EVT_SRC_COM_INTERN);
    SetSigned(xSTILL_SLOT_STATUS_IMAGE_WIDTH_Desc, Slot, R.outputSize.width(), VAR_EVT_SRC_COM_INTERN);
    // With rescaling on, the frame has been fitted, so the flag is raised only for mode 0. The raw
    // size is compared at the same frame rate that the fitting uses.
    bool const OutOfCapability =
        R.rescaleMode == 0 && FrameHlp_CalculateFrameCapability(InternalFrameRate(), R.sourceSize) > R.capability;
    xSTILL_SLOT_STATUS_OUT_OF_CAPABILITY_Desc->SetBool(VAR_EVT_SRC_COM_INTERN, OutOfCapability, {Slot});
    return true;
}

// ---------------------------------------------------------------------------
// Thumbnails

void CLASS_FRAME_MANAGER::CreateFrameThumbnail(int Slot)
{
    T_FRAME_INFO const &R = slotInfos.at(Slot);
    QString const Folder = ThumbnailLinkFolder();
    QString const Name = SlotName(Slot);
    QString const Number = QString::number(Slot);
    if (!R.isValid || R.globalStatus != STATUS_USED)
    {
        if (!LinkBlackPicture(Slot))
            QvTracesLevelError(FRAME_MANAGER_LOCATION + "Failed to create black thumbnail soft link of slot " + Number,
                               0);
        return;
    }

    // The stored name is used as file name in the icon folder and in the library folder alike.
    QString const Stored = xSTILL_HASHNAME_Desc->GetString(VAR_EVT_SRC_INTERNAL, {R.source});
    int const Native = Signed(xSTILL_SLOT_STATUS_IS_NATIVE_OF_Desc, Slot);
    QSize Limit(-1, -1);
    // 0 means the slot is not the native picture of an output. Otherwise the value is translated
    // to an output number, whose area size limits the crop; -1 x -1 stands for no limit.
    if (Native != 0)
    {
        int const Output = TranslateEnumOutputSelectIntoEnumOutput(Native);
        Limit = QSize(Signed(xOUT_AOI_STATUS_SIZE_H_Desc, Output), Signed(xOUT_AOI_STATUS_SIZE_V_Desc, Output));
    }
    std::function<void()> const Done = FrameHlp_LinkChangeCounter(xSTILL_SLOT_SNAPSHOT_NEW_Desc, Slot);
    // While the crop finder is on, the thumbnail shows the whole picture: the ready icon is linked
    // and the crop values are not applied.
    if (ReadBool(xSTILL_SLOT_CROP_FINDER_ENABLE_Desc, Slot))
    {
        if (!FrameHlp_CreateLinkOfThumbnail(QDir::currentPath() + "/" + iconFolder + Stored, Name, Folder, Done))
            QvTracesLevelError(FRAME_MANAGER_LOCATION + "Failed to create thumbnail soft link of slot " + Number, 0);
        return;
    }

    int const Left = Signed(xSTILL_SLOT_SET_CROP_LEFT_STATUS_Desc, Slot);
    int const Right = Signed(xSTILL_SLOT_SET_CROP_RIGHT_STATUS_Desc, Slot);
    int const Top = Signed(xSTILL_SLOT_SET_CROP_TOP_STATUS_Desc, Slot);
    int const Bottom = Signed(xSTILL_SLOT_SET_CROP_BOTTOM_STATUS_Desc, Slot);
    QRect const Crop =
        FrameHlp_ComputeCropedThumbnail(R.rawSize, R.outputSize, Native != 0, Limit, Left, Right, Top, Bottom);
    if (Crop.isEmpty())
    {
        // An empty area is traced as an error only if no crop is set, because crop values can by
        // themselves use up the whole picture. The black picture is linked either way.
        if (Left == 0 && Right == 0 && Top == 0 && Bottom == 0)
            QvTracesLevelError(FRAME_MANAGER_LOCATION + "Failed to compute thumbnail  of slot " + Number, 0);
        if (!LinkBlackPicture(Slot))
            QvTracesLevelError(FRAME_MANAGER_LOCATION + "Failed to create black thumbnail soft link of slot " + Number,
                               0);
        return;
    }
    QSize const Size =
        Native != 0
            ? QSize(-1, -1)
            : FrameHlp_ComputeThumbnailAspectRatio(Signed(xSTILL_SLOT_ASPECT_RATIO_MODE_Desc, Slot), Crop.size(),
                                                   Signed(xSTILL_SLOT_ASPECT_RATIO_CUSTOM_Desc, Slot));
    if (FrameHlp_CreateCropedThumbnail(QFileInfo(LIBRARY_FOLDER + Stored), Folder + Name, Crop, Size, Done))
        return;
    // An output area of 0 x 0 makes a failure expected, so it is not traced, but the slot still
    // gets the black picture.
    if (Limit != QSize(0, 0))
        QvTracesLevelError(FRAME_MANAGER_LOCATION + "Failed to create thumbnail  of slot " + Number, 0);
    if (!LinkBlackPicture(Slot))
        QvTracesLevelError(FRAME_MANAGER_LOCATION + "Failed to create black thumbnail soft link of slot " + Number, 0);
}

// ---------------------------------------------------------------------------
// Fast PCIe transfer slots

void CLASS_FRAME_MANAGER::SLOT_LockPcieSlotRequest(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                   QVariant const &Value)
{
    if (!Value.toBool())
        return;
    // A lock is granted only while the slot is marked as holding a new image. Otherwise no
    // variable changes, and the owner is looked up just to choose the message.
    if (nSTILL_PCIE_NEW_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, LinearIndex))
    {
        nSTILL_PCIE_LOCK_STATUS_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, LinearIndex);
        return;
    }
    int const Owner = PcieSlotSharingManager != nullptr ? PcieSlotSharingManager->GetUserForFastSlot(LinearIndex) : 0;
    QString const Number = QString::number(LinearIndex);
    if (Owner == PCIE_USER_STILL)
        QvTracesLevelError(
            FRAME_MANAGER_LOCATION + "Micro ask lock for slot " + Number + " but no image was send here.", 0);
    else
        QvTracesLevelError(
            FRAME_MANAGER_LOCATION + "Micro ask lock for slot " + Number + " but we don't manage this slot.", 0);
}

void CLASS_FRAME_MANAGER::SLOT_UnlockPcieSlotRequest(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                     QVariant const &Value)
{
    if (!Value.toBool())
        return;
    // Serves both the free and the invalid request, and acts only on a locked slot: a second
    // unlock in a row finds the status already false and is just traced.
    if (nSTILL_PCIE_LOCK_STATUS_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, LinearIndex))
    {
        // Both flags are down before the slot is handed back, so the sharing manager does not free
        // a slot that still reads as new or locked.
        nSTILL_PCIE_NEW_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, LinearIndex);
        nSTILL_PCIE_LOCK_STATUS_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, LinearIndex);
        if (PcieSlotSharingManager != nullptr)
            PcieSlotSharingManager->FreeLockFastSlot(LinearIndex, PCIE_USER_STILL);
        return;
    }
    int const Owner = PcieSlotSharingManager != nullptr ? PcieSlotSharingManager->GetUserForFastSlot(LinearIndex) : 0;
    QString const Number = QString::number(LinearIndex);
    if (Owner == PCIE_USER_STILL)
        QvTracesLevelError(FRAME_MANAGER_LOCATION + "Micro ask unlock for slot " + Number + " but it was not locked.",
                           0);
    else
        QvTracesLevelError(
            FRAME_MANAGER_LOCATION + "Micro ask unlock for slot " + Number + " but we don't manage this slot.", 0);
}
