#ifndef HDR_CLASSFILETRANSFERT_H
#define HDR_CLASSFILETRANSFERT_H

// Device side of the slow PCIe file handshake with the frame processors: a
// file is announced in a slow slot, the frame processor asks to lock the
// slot, reads it and asks to unlock it; a slot left more than 15 s in one
// step is freed with an error.

#include "QT_UTILS/UTILS_VarEvtSrc.h"

#include <QBitArray>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>

#include <functional>

class CLASS_VARS;
class QTimer;

namespace LUT
{
class CLASS_FILE_TRANSFERT : public QObject
{
    Q_OBJECT
public:
    enum T_TRANSFER_STATE
    {
        TRANSFER_IDLE = 0,
        TRANSFER_WAIT_LOCK = 1,
        TRANSFER_WAIT_UNLOCK = 2,
    };

    // The handshake of one slow slot. The clock is a start time in
    // milliseconds of the object's clock, invalid while idle.
    struct T_TRANSFER_SLOT_INFO
    {
        bool clockValid = false;
        qint64 clockStart = 0;
        qint32 slot = 0;
        qint32 state = TRANSFER_IDLE;
    };

    static int const TimeoutMs = 15000;
    // User "FILE" of the PCIe slot manager.
    static int const PcieUserFile = 2;

    explicit CLASS_FILE_TRANSFERT(QObject *parent = nullptr);
    ~CLASS_FILE_TRANSFERT() override;

    bool LaunchTransfertFile(int fileType, QHash<int, QBitArray> const &destinations, QByteArray const &data, int slot);
    bool LaunchTransfertFileToMoc(QByteArray const &data, QBitArray const &destinations);

    void SLOT_LockPcieSlotRequest(CLASS_VARS *var, QStringList const &sources, int index, QVariant const &value);
    void SLOT_UnlockPcieSlotRequest(CLASS_VARS *var, QStringList const &sources, int index, QVariant const &value);
    void TimeoutTransfert();

    // Milliseconds of a monotonic clock; tests give their own.
    void SetClock(std::function<qint64()> const &clock);
    QTimer *GetTimer() const { return timer; }
    T_TRANSFER_SLOT_INFO const *GetSlotInfo(int slot) const;

private:
    T_TRANSFER_SLOT_INFO *Record(int slot);
    void StartClock(T_TRANSFER_SLOT_INFO &record);
    void SetIdle(T_TRANSFER_SLOT_INFO &record);

    QTimer *timer = nullptr;
    QList<T_TRANSFER_SLOT_INFO *> slotRecords;
    std::function<qint64()> clock;
};

} // namespace LUT

// The one transfer object, null until the LUT start-up has created it.
extern LUT::CLASS_FILE_TRANSFERT *LutFileTransfer;

#endif
