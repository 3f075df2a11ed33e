/*
 * Recomputes the published size and valid flag of a still slot whenever its mode, its source or
 * its library image changes. The constructor fills in the slots once and then subscribes to the
 * variables, so the status is in place before the first event arrives. Slot events lead straight
 * to UpdateStillSlotSize, while library events first pass through ImageSlots to find the slots
 * concerned. The handlers are queued and read the variables afresh; only the erase handler looks
 * at the value carried by the event.
 */
#include "FRAME_ClassFrameFormat.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

namespace
{
constexpr int MODE_NONE = 0;
constexpr int MODE_TIMER = 2;

int Read(CLASS_VARS_SIGNED<int> *Var, int Number)
{
    return Var->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Number});
}

// Modes other than NONE and TIMER show a library image.
bool ShowsImage(int Slot)
{
    int const Mode = Read(xSTILL_SLOT_MODE_Desc, Slot);
    return Mode != MODE_NONE && Mode != MODE_TIMER;
}

// Slots showing library image Image, in ascending order.
QList<int> ImageSlots(int Image)
{
    QList<int> Found;
    // Both bounds are included. The mode is tested as well as the source because a timer or empty
    // slot still has a source number, which must not make it count as showing that image.
    for (int Slot = DIM_STILL_Desc->GetMinValue(); Slot <= DIM_STILL_Desc->GetMaxValue(); ++Slot)
        if (Read(xSTILL_SLOT_SOURCE_Desc, Slot) == Image && ShowsImage(Slot))
            Found.append(Slot);
    return Found;
}
}

CLASS_FRAME_FORMAT::CLASS_FRAME_FORMAT(QObject *Parent) : QObject(Parent)
{
    for (int Slot : IDX_STILL_Desc->GetDimInList(DIM_STILL_Desc))
        UpdateStillSlotSize(Slot);
    for (CLASS_VARS *Var : std::initializer_list<CLASS_VARS *>{xSTILL_SLOT_MODE_Desc, xSTILL_SLOT_SOURCE_Desc,
                                                               xSTILL_SLOT_TIMER_SOURCE_Desc})
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_FRAME_FORMAT::SLOT_SetFrameSize,
                Qt::QueuedConnection);
    connect(xSTILL_IS_VALID_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_FRAME_FORMAT::SLOT_ImageAddedToLibrary, Qt::QueuedConnection);
    connect(xSTILL_ERASE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_FRAME_FORMAT::SLOT_ImageDeleted,
            Qt::QueuedConnection);
}

void CLASS_FRAME_FORMAT::PutStillSize(int Width, int Height, int Slot)
{
    // No aspect correction is applied: 1920 x 1080 goes unchanged into all three pairs.
    // CLASS_FRAME_MANAGER::FrameProcess later overwrites the image pair alone with its output
    // size, so the pairs can differ.
    std::vector<int> const Index{Slot};
    xSTILL_SLOT_STATUS_IMAGE_WIDTH_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, Width, Index);
    xSTILL_SLOT_STATUS_IMAGE_HEIGHT_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, Height, Index);
    xSTILL_SLOT_STATUS_FORMAT_WIDTH_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, Width, Index);
    xSTILL_SLOT_STATUS_FORMAT_HEIGHT_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, Height, Index);
    xSTILL_SLOT_STATUS_ASPECT_WIDTH_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, Width, Index);
    xSTILL_SLOT_STATUS_ASPECT_HEIGHT_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, Height, Index);
}

void CLASS_FRAME_FORMAT::SetValid(int Slot, bool Valid)
{
    xSTILL_SLOT_STATUS_VALID_Desc->SetBool(VAR_EVT_SRC_COM_INTERN, Valid, {Slot});
}

// An image slot is valid while its library image is; an image that is not in
// the library has no size.
void CLASS_FRAME_FORMAT::UpdateStillSlotSize(int Slot)
{
    int const Mode = Read(xSTILL_SLOT_MODE_Desc, Slot);
    if (Mode == MODE_NONE)
    {
        PutStillSize(0, 0, Slot);
        SetValid(Slot, false);
        return;
    }
    if (Mode == MODE_TIMER)
    {
        PutStillSize(TIMER_WIDTH, TIMER_HEIGHT, Slot);
        SetValid(Slot, true);
        // FrameProcess sets this flag for valid image frames only, so a value left by an earlier
        // image would otherwise stay on the timer.
        xSTILL_SLOT_STATUS_OUT_OF_CAPABILITY_Desc->SetBool(VAR_EVT_SRC_COM_INTERN, false, {Slot});
        return;
    }
    int const Image = Read(xSTILL_SLOT_SOURCE_Desc, Slot);
    bool const Valid = xSTILL_IS_VALID_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {Image});
    if (Valid)
        PutStillSize(Read(xSTILL_FILE_IMAGE_WIDTH_Desc, Image), Read(xSTILL_FILE_IMAGE_HEIGHT_Desc, Image), Slot);
    else
        PutStillSize(0, 0, Slot);
    // Written after the size, so that the size is already in place when a slot turns valid.
    SetValid(Slot, Valid);
}

void CLASS_FRAME_FORMAT::SLOT_SetFrameSize(CLASS_VARS *, QStringList const &, int LinearIndex, QVariant const &)
{
    // The linear index serves directly as slot number, which relies on slots being numbered from
    // 0.
    UpdateStillSlotSize(LinearIndex);
}

// A library image that comes or goes re-sizes the image slots that show it.
void CLASS_FRAME_FORMAT::SLOT_ImageAddedToLibrary(CLASS_VARS *, QStringList const &, int LinearIndex, QVariant const &)
{
    // Linear indexes count from 0 and library numbers from the minimum of their dimension: with a
    // minimum of 1, index 4 is image 5.
    for (int Slot : ImageSlots(DIM_STILL_LIBRARY_Desc->GetMinValue() + LinearIndex))
        UpdateStillSlotSize(Slot);
}

void CLASS_FRAME_FORMAT::SLOT_ImageDeleted(CLASS_VARS *, QStringList const &, int LinearIndex, QVariant const &Value)
{
    // An event that carries false, such as the request being reset, erases nothing.
    if (!Value.toBool())
        return;
    for (int Slot : ImageSlots(DIM_STILL_LIBRARY_Desc->GetMinValue() + LinearIndex))
    {
        // Zeroes are written directly instead of through UpdateStillSlotSize, which would read the
        // valid flag of the image, and that may still be true when the erase is requested.
        PutStillSize(0, 0, Slot);
        SetValid(Slot, false);
    }
}
