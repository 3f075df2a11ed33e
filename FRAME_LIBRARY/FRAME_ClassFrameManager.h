#ifndef FRAME_CLASSFRAMEMANAGER_H
#define FRAME_CLASSFRAMEMANAGER_H

// The 48 still slots: follows each slot's mode, source, capability and
// rescale mode, holds the stills they show in the frame bank, publishes the
// fitted image size and capability statuses, keeps one web thumbnail per slot
// and answers the micro's lock and unlock requests on the fast PCIe transfer
// slots. Per-slot work is marked by request bits and served by a single-shot
// 250 ms timer. Lives on the frame bank's thread.

#include <QBitArray>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <vector>

class CLASS_FRAME_BANK;
class CLASS_VARS;
class QImage;

class CLASS_FRAME_MANAGER : public QObject
{
public:
    struct T_FRAME_INFO
    {
        int source = -1;
        int mode = 0;
        int slot = 0;
        QString hashName;
        int capability = 0;
        int globalStatus = 0;
        int rescaleMode = 0;
        bool isValid = false;
        QSize rawSize{0, 0};
        QPoint cropOrigin;
        QSize sourceSize{0, 0};
        QSize outputSize{0, 0};
        QPoint copyOrigin;
        QSize copySize{0, 0};
    };

    // ENUM_STILL_SLOT_MODE and ENUM_STILL_STATUS values the manager tests.
    static constexpr int MODE_IMAGE = 1;
    static constexpr int STATUS_DISABLE = 0;
    static constexpr int STATUS_USED = 2;
    // Owner of the fast PCIe transfer slots for stills (ENUM_PCIE_SLOT_USED_BY).
    static constexpr int PCIE_USER_STILL = 1;

    CLASS_FRAME_MANAGER(CLASS_FRAME_BANK *Bank, QString const &ThumbnailFolder, QObject *Parent);
    ~CLASS_FRAME_MANAGER() override;

    void NewSlotParams(int Slot);
    bool FrameProcess(int Slot);
    void ComputeFrameInfo(T_FRAME_INFO const &In, T_FRAME_INFO *Out);
    bool ExtractOutputFrame(T_FRAME_INFO &Record, QImage &Image);
    // Hand-over of a frame to the frame hardware, which this device has not.
    bool LaunchTransfertFrame(T_FRAME_INFO const &Record, QImage *Image, int Slot);
    void CreateFrameThumbnail(int Slot);
    void TimerEvent();

    // Output size of a Raw still fitted into Capability units at Rate (mHz);
    // Warning tells whether it had to be scaled down.
    static QSize FitToCapability(unsigned int Rate, QSize const &Raw, int Capability, bool *Warning);

    void SLOT_StillSlotConfigHasChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                        QVariant const &Value);
    void SLOT_StatusHasChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_StillValidityHasChanged(unsigned short Still);
    void SLOT_ImageStatusHeightOrWidthHasChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                                 QVariant const &Value);
    void SLOT_UpdateAllStills();
    void SLOT_LockPcieSlotRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_UnlockPcieSlotRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                    QVariant const &Value);
    // End of the start-up synchronisation.
    void SLOT_SynchroFinished();

    CLASS_FRAME_BANK *GetFrameBank() const { return frameBank; }
    QList<T_FRAME_INFO> const &GetSlotInfos() const { return slotInfos; }
    QBitArray const &GetProcessRequests() const { return processRequests; }
    QBitArray const &GetThumbnailRequests() const { return thumbnailRequests; }
    QBitArray const &GetCropRescaleRequests() const { return cropRescaleRequests; }
    QTimer const &GetTimer() const { return timer; }

    // Folder of the slots' web thumbnails, relative to the session folder.
    static QString ThumbnailLinkFolder();
    // The files the constructor makes, one result per step: the link folder,
    // then the link of every slot to the black picture.
    static std::vector<bool> MakeStartFiles();

private:
    void StartTimer();
    void RescaleCrop(T_FRAME_INFO const &In, QSize const &Fitted);
    bool LinkBlackPicture(int Slot);

    CLASS_FRAME_BANK *frameBank = nullptr;
    QString iconFolder;
    QTimer timer;
    QBitArray processRequests;
    QBitArray thumbnailRequests;
    QBitArray cropRescaleRequests;
    QList<T_FRAME_INFO> slotInfos;
};

#endif
