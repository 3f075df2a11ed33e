/*
 * Runs the handshake that announces a file in a slow PCIe slot, by writing and watching shared
 * variables. A launch publishes size, type and targets, marks the slot's record as waiting and
 * raises the "new" flag; queued lock and unlock requests then move the record on. One single-shot
 * timer serves all slots and ends the steps that last too long. Record, flags and PCIe reservation
 * belong together: a granted unlock and a timeout both lower the flags, free the reservation and
 * set the record idle.
 */
#include "HDR/HDR_ClassFileTransfert.h"

#include "MISC/MISC_ClassPcieSlotManager.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QElapsedTimer>
#include <QTimer>

LUT::CLASS_FILE_TRANSFERT *LutFileTransfer = nullptr;

namespace LUT
{
namespace
{
char const SourcePath[] = "HDR/HDR_ClassFileTransfert";

int SlotUser(int slot)
{
    // Without a slot manager the answer is 0, which differs from PcieUserFile (2), so the error
    // texts then say that the slot is not managed here.
    return PcieSlotSharingManager != nullptr ? PcieSlotSharingManager->GetUserForSlowSlot(slot) : 0;
}

void FreeSlot(int slot)
{
    if (PcieSlotSharingManager != nullptr)
        PcieSlotSharingManager->FreeLockSlowSlot(slot, CLASS_FILE_TRANSFERT::PcieUserFile);
}

qint64 MonotonicMs()
{
    // The static starts on the first call, so readings count from that moment; they are meant to
    // be subtracted from each other, not read as a time of day.
    static QElapsedTimer const Clock = [] {
        QElapsedTimer Timer;
        Timer.start();
        return Timer;
    }();
    return Clock.elapsed();
}
} // namespace

CLASS_FILE_TRANSFERT::CLASS_FILE_TRANSFERT(QObject *parent) : QObject(parent), clock(MonotonicMs)
{
    timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(TimeoutMs);
    // The list holds one record per enum value in ascending order, and Record() relies on that
    // order to turn a slot number into a position.
    for (int slot = ENUM_PCIE_SLOT_SLOW_Desc->GetMin(); slot <= ENUM_PCIE_SLOT_SLOW_Desc->GetMax(); ++slot)
    {
        auto *record = new T_TRANSFER_SLOT_INFO;
        record->slot = slot;
        slotRecords.append(record);
    }
    // Queued delivery runs the handlers from the event loop, so a request written while
    // LaunchTransfertFile is running on this thread is handled after it returns.
    connect(timer, &QTimer::timeout, this, &CLASS_FILE_TRANSFERT::TimeoutTransfert, Qt::QueuedConnection);
    connect(nFILE_PCIE_LOCK_REQ_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_FILE_TRANSFERT::SLOT_LockPcieSlotRequest, Qt::QueuedConnection);
    connect(nFILE_PCIE_FREE_REQ_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_FILE_TRANSFERT::SLOT_UnlockPcieSlotRequest, Qt::QueuedConnection);
}

CLASS_FILE_TRANSFERT::~CLASS_FILE_TRANSFERT()
{
    qDeleteAll(slotRecords);
    // Deleting the timer here also takes it off this object's child list, so the QObject
    // destructor does not delete it a second time.
    delete timer;
}

void CLASS_FILE_TRANSFERT::SetClock(std::function<qint64()> const &newClock)
{
    // An empty function brings back the default clock. Start times already stored came from the
    // former clock, so change it while all slots are idle.
    clock = newClock ? newClock : std::function<qint64()>(MonotonicMs);
}

CLASS_FILE_TRANSFERT::T_TRANSFER_SLOT_INFO *CLASS_FILE_TRANSFERT::Record(int slot)
{
    // With a lowest slot of 1, slot 3 gives position 2. A slot outside the enum gives null, which
    // callers must test.
    int const position = slot - ENUM_PCIE_SLOT_SLOW_Desc->GetMin();
    return position >= 0 && position < slotRecords.size() ? slotRecords.at(position) : nullptr;
}

CLASS_FILE_TRANSFERT::T_TRANSFER_SLOT_INFO const *CLASS_FILE_TRANSFERT::GetSlotInfo(int slot) const
{
    return const_cast<CLASS_FILE_TRANSFERT *>(this)->Record(slot);
}

void CLASS_FILE_TRANSFERT::StartClock(T_TRANSFER_SLOT_INFO &record)
{
    record.clockValid = true;
    record.clockStart = clock();
}

void CLASS_FILE_TRANSFERT::SetIdle(T_TRANSFER_SLOT_INFO &record)
{
    // clockStart keeps its old value; it means nothing while clockValid is false.
    record.clockValid = false;
    record.state = TRANSFER_IDLE;
}

bool CLASS_FILE_TRANSFERT::LaunchTransfertFile(int fileType, QHash<int, QBitArray> const &destinations,
                                               QByteArray const &data, int slot)
{
    // The bytes go nowhere: the frame processors' side is not simulated.
    nTRANSFER_SLOW_PCIE_ADDRESS_Desc->LinearGetVarUnsigned(VAR_EVT_SRC_INTERNAL, slot);
    nFILE_PCIE_FILE_BYTE_SIZE_Desc->LinearSetVarUnsigned(VAR_EVT_SRC_INTERNAL, static_cast<unsigned int>(data.size()),
                                                         slot);
    nFILE_PCIE_FILE_TYPE_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, fileType, slot);
    nFILE_PCIE_FPGA_TO_SEND_Desc->ResetVar(VAR_EVT_SRC_INTERNAL);
    for (auto it = destinations.constBegin(); it != destinations.constEnd(); ++it)
        nFILE_PCIE_FPGA_TO_SEND_Desc->SetBoolArray(VAR_EVT_SRC_INTERNAL, it.value(), {slot, it.key()});
    if (T_TRANSFER_SLOT_INFO *record = Record(slot))
    {
        StartClock(*record);
        record->state = TRANSFER_WAIT_LOCK;
    }
    // Raised after size, type, targets and record are in place, because SLOT_LockPcieSlotRequest
    // grants a lock on the strength of this flag.
    nFILE_PCIE_NEW_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, slot);
    // A running timer is left alone: it also watches earlier launches, and a restart would put off
    // their check.
    if (!timer->isActive())
        timer->start();
    return true;
}

bool CLASS_FILE_TRANSFERT::LaunchTransfertFileToMoc(QByteArray const &, QBitArray const &)
{
    nMOC_FILE_PCIE_ADDRESS_Desc->LinearGetVarUnsigned(VAR_EVT_SRC_INTERNAL, 0);
    nMOC_FILE_PCIE_NEW_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, 0);
    return true;
}

void CLASS_FILE_TRANSFERT::SLOT_LockPcieSlotRequest(CLASS_VARS *, QStringList const &, int index, QVariant const &value)
{
    T_TRANSFER_SLOT_INFO *record = Record(index);
    // Requests act on true; the return to false and an index without a record are ignored.
    if (!value.toBool() || record == nullptr)
        return;
    if (nFILE_PCIE_NEW_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, index))
    {
        nFILE_PCIE_LOCK_STATUS_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, index);
        // The clock restarts here, so the unlock step gets its own TimeoutMs instead of what the
        // lock step left over.
        StartClock(*record);
        record->state = TRANSFER_WAIT_UNLOCK;
        return;
    }
    QString const text =
        SlotUser(index) == PcieUserFile ? " but no image was send here." : " but we don't manage this slot.";
    QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Micro ask lock for slot " + QString::number(index) + text, 0);
    SetIdle(*record);
}

void CLASS_FILE_TRANSFERT::SLOT_UnlockPcieSlotRequest(CLASS_VARS *, QStringList const &, int index,
                                                      QVariant const &value)
{
    T_TRANSFER_SLOT_INFO *record = Record(index);
    if (!value.toBool() || record == nullptr)
        return;
    if (nFILE_PCIE_LOCK_STATUS_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, index))
    {
        // Both flags drop before the reservation is freed, so the slot is not given back while it
        // still shows an announced file.
        nFILE_PCIE_NEW_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, index);
        nFILE_PCIE_LOCK_STATUS_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, index);
        FreeSlot(index);
    }
    else
    {
        QString const text =
            SlotUser(index) == PcieUserFile ? " but it was not locked." : " but we don't manage this slot.";
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Micro ask unlock for slot " + QString::number(index) + text,
                           0);
    }
    SetIdle(*record);
}

void CLASS_FILE_TRANSFERT::TimeoutTransfert()
{
    qint64 const now = clock();
    for (T_TRANSFER_SLOT_INFO *record : slotRecords)
    {
        if (record->state == TRANSFER_IDLE)
            continue;
        // The timer is re-armed for a full period, so the limit is a minimum. Example: slot A is
        // launched at 0 ms and slot B at 10000. At 15001 A is over, while B is 5001 old and is
        // looked at again near 30001, aged about 20001.
        if (record->clockValid && now - record->clockStart <= TimeoutMs)
        {
            if (!timer->isActive())
                timer->start(TimeoutMs);
            continue;
        }
        QString const step =
            record->state == TRANSFER_WAIT_LOCK ? " while waiting for locking" : " while waiting for Unlocking";
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Timeout for transfering file slot \"" +
                               QString::number(record->slot) + "\"" + step,
                           0);
        // With "new" lowered, a lock request that arrives after the timeout takes the error path
        // instead of reviving the transfer.
        nFILE_PCIE_NEW_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, record->slot);
        nFILE_PCIE_LOCK_STATUS_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, record->slot);
        FreeSlot(record->slot);
        SetIdle(*record);
    }
}
} // namespace LUT

// The meta-object code stays in this object, linked only where the class is used.
#include "moc_HDR_ClassFileTransfert.cpp"
