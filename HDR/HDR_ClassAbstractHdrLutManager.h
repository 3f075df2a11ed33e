#ifndef HDR_CLASSABSTRACTHDRLUTMANAGER_H
#define HDR_CLASSABSTRACTHDRLUTMANAGER_H

// Base of the HDR LUT managers (inputs, outputs, still slots): one record per
// LUT slot saying which conversion, correction and keyer LUTs its LUT stage
// applies, the pending bits of the slots to rebuild, the library lookups, the
// factory conversion LUT names and the merge-and-transfer pass.

#include "HDR/HDR_ClassLutCube.h"

#include <QBitArray>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

typedef int SDWord;
typedef bool Bool;

namespace LUT
{
class CLASS_FILE_TRANSFERT;

class CLASS_ABSTRACT_HDR_LUT_MANAGER : public QObject
{
    Q_OBJECT
public:
    enum HDR_MANAGER_TYPE : qint32
    {
        HDR_INPUT_MANAGER = 0,
        HDR_OUTPUT_MANAGER = 1,
        HDR_STILL_MANAGER = 2,
    };

    // ENUM_CONVERT_LUT_STATUS, ENUM_CORRECT_LUT_STATUS and ENUM_KEYER_LUT_STATUS.
    enum T_LUT_STATUS
    {
        LUT_STATUS_INACTIVE = 0,
        LUT_STATUS_VALID = 1,
        LUT_STATUS_INVALID = 2,
        LUT_STATUS_COLORSPACE_INCOMPATIBLE = 3,
    };

    struct T_LUT_SLOT_INFO
    {
        int cardNumber = 0;
        int cardPosition = 0;
        QString convLutPath;
        QString corrLutPath;
        QString keyerLutPath;
        QByteArray lutBinary;
        bool lutEnabled = false;
        int convSlotInUse = 0;
        bool convLutValid = false;
        int convStatus = LUT_STATUS_INACTIVE;
        int corrSlotInUse = 0;
        bool corrLutValid = false;
        int corrStatus = LUT_STATUS_INACTIVE;
        int keyerSlotInUse = 0;
        bool keyerLutValid = false;
        int keyerStatus = LUT_STATUS_INACTIVE;
        int lutInColorspace = 0;
        int lutOutColorspace = 0;
        bool lutHasAlpha = false;
        bool convFromLibrary = false;
        int convSlotRequested = 0;
        bool corrFromLibrary = false;
        int corrSlotRequested = 0;
        bool keyerFromLibrary = false;
        int keyerSlotRequested = 0;
        int nitLevelStatus = 0;
        int slotIndex = 0;
        bool pathsChanged = false;
    };

    CLASS_ABSTRACT_HDR_LUT_MANAGER(CLASS_FILE_TRANSFERT *transfer, HDR_MANAGER_TYPE const &type,
                                   QObject *parent = nullptr);
    ~CLASS_ABSTRACT_HDR_LUT_MANAGER() override;

    // Recomputes one slot's record from its variables; marks it when its LUTs changed.
    virtual void NewSlotParam(int slot) = 0;
    virtual void UpdateBbcModeSupported(int slot, int processingMode, int slotMode) = 0;
    // Sets in Bits, the destinations of one card, those that receive the slot's LUT.
    virtual void SetDestinationBit(QBitArray &bits, int slot) = 0;
    virtual QString ComputeBbcLutToUse(int slot, bool hlgToSdr, bool useDefaults, bool input2020,
                                       bool processing2020, bool &inQvFolder) = 0;
    virtual QString GetLutForHlgToHlg(int slot, bool input709, bool processing709, bool useDefaults) = 0;

    QList<T_LUT_SLOT_INFO> GetCurrentLutSlotInfo() const { return lutSlotInfoList; }
    QBitArray const &GetPendingSlots() const { return pendingSlots; }
    int GetResumeIndex() const { return resumeIndex; }
    HDR_MANAGER_TYPE GetManagerType() const { return managerType; }
    CLASS_FILE_TRANSFERT *GetFileTransfer() const { return fileTransfer; }

    // Library slot to the LUT's imported name and the path of the file to load
    // (the "_Modified" copy when its side file says there is one).
    void GetLutConvPathFromBankSlot(int slot, QString &fileName, QString &lutPath) const;
    void GetLutCorrPathFromBankSlot(int slot, QString &fileName, QString &lutPath) const;
    void GetLutKeyerPathFromBankSlot(int slot, QString &fileName, QString &lutPath) const;

    // Factory conversion LUT names; the flags say BT.709 (true) or BT.2020.
    static QString GetLutForHdr10ToSdr(int nitLevel, bool source709, bool target709);
    static QString GetLutForSdrToHdr10(int nitLevel, bool source709, bool target709);
    static QString GetLutForHlgToHdr10(int nitLevel, bool source709, bool target709);
    static QString GetLutForHdr10ToHlg(int nitLevel, bool source709, bool target709);
    // Nit level assumed for an input's HDR10 signal: the forced level, or the measured one.
    static void GetInputHdr10NitLevelStatus(int &status, int input, int forcedLevel);
    static int NormalizeHdr10ToSdrEnumNitToEnumNitSimplified(int level);

    // The merge-and-transfer pass over the marked records.
    void TimerEvent();
    QList<CLASS_LUT_CUBE> RetreiveLutToMerge(T_LUT_SLOT_INFO const &info, QString const &convPath,
                                             QString const &corrPath, QString const &keyerPath,
                                             QString &concatenatedPath, bool withKeyer) const;
    CLASS_LUT_CUBE MergeLut(QList<CLASS_LUT_CUBE> const &luts) const;
    void SetLutConcatanatedPath(QString const &path, int slot) const;
    bool FileContentProcess(int slot, QHash<int, QBitArray> const &destinations, QByteArray const &lutBinary);

signals:
    void SIGNAL_NeedUpdate();
    void SIGNAL_LutConvIsUsedHasChanged(SDWord lutNumber, Bool isUsed);
    void SIGNAL_LutCorrIsUsedHasChanged(SDWord lutNumber, Bool isUsed);
    void SIGNAL_LutKeyerIsUsedHasChanged(SDWord lutNumber, Bool isUsed);

protected:
    QList<T_LUT_SLOT_INFO> lutSlotInfoList;
    QBitArray pendingSlots;
    CLASS_FILE_TRANSFERT *fileTransfer = nullptr;
    int resumeIndex = 0;
    HDR_MANAGER_TYPE managerType;
};
} // namespace LUT

#endif
