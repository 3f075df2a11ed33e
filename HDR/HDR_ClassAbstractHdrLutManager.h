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
class CLASS_VARS;
class CLASS_VARS_BOOL;
template <typename T> class CLASS_VARS_SIGNED;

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
    virtual QString ComputeBbcLutToUse(int slot, bool hlgToSdr, bool useDefaults, bool input2020, bool processing2020,
                                       bool &inQvFolder) = 0;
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
    // One manager's BBC settings and the flags saying which of them apply.
    struct T_BBC_VARS
    {
        CLASS_VARS_SIGNED<int> *reference;
        CLASS_VARS_SIGNED<int> *mapping;
        CLASS_VARS_SIGNED<int> *oetf;
        CLASS_VARS_BOOL *referenceApplies;
        CLASS_VARS_BOOL *mappingApplies;
        CLASS_VARS_BOOL *oetfApplies;
    };
    // FPGAs fed by a slot, by capability 0..8, and for any other capability.
    struct T_DESTINATION_RUNS
    {
        int byCapability[9];
        int otherwise;
    };

    // The SDR/HLG factory file of a slot, chosen by its BBC settings (or their defaults).
    static QString BbcLutName(T_BBC_VARS const &vars, int slot, bool hlgToSdr, bool useDefaults, bool source2020,
                              bool destination2020, bool &inQvFolder);
    // The HLG gamut file between BT.709 and BT.2020; empty when both sides agree.
    static QString HlgToHlgName(T_BBC_VARS const &vars, int slot, bool source709, bool destination709,
                                bool useDefaults);
    static void PublishBbcModeSupported(T_BBC_VARS const &vars, int slot, int destinationMode, int sourceMode);
    // Whether the BBC settings take part between two HDR modes: SDR and HLG either way.
    static bool BbcConverts(int modeA, int modeB);
    static void SetDestinationRun(QBitArray &destinations, int first, int capability, T_DESTINATION_RUNS const &runs);

    // Factory conversion file from the source to the destination mode and
    // colour space, empty when none; Folder receives "QV/" or "BBC/". The
    // nit levels are those of an SDR to HDR10 file and of the HDR10 side.
    QString FactoryConversionFile(int slot, int sourceMode, bool source2020, int destinationMode, bool destination2020,
                                  int sdrToHdr10Nit, int hdr10Nit, bool useDefaults, QString &folder);
    // Marks a slot for a rebuild when its LUT files (enabled and paths) or,
    // compared with Before, its LUT parameters changed.
    void RequestRebuild(int slot, T_LUT_SLOT_INFO const &before, bool enabled, QString const &convPath,
                        QString const &corrPath, QString const &keyerPath);
    // One record per slot (cards of SlotsPerCard slots from FirstCard) with
    // the default LUT colour spaces; every slot pending.
    void InitSlotInfos(int count, int slotsPerCard, int firstCard, CLASS_VARS_SIGNED<int> *inColorspace,
                       CLASS_VARS_SIGNED<int> *outColorspace);
    // Evaluates again every slot whose Requested library slot is the one of
    // the validity variable's linear index.
    void NewParamForSlotsUsing(CLASS_VARS *validity, SDWord linearIndex, int T_LUT_SLOT_INFO::*requested);
    // Status of a library LUT: invalid, fitting the colour space, or not.
    static int LibraryLutStatus(bool valid, int lutColorspace, bool target2020);
    // Takes a record's requested correction (Keyer false) or keyer library
    // slot: its validity and its status for the target colour space, and
    // announces its use. Returns the slot.
    int TakeLibraryLut(T_LUT_SLOT_INFO &info, bool keyer, bool target2020);
    // Status of conversion library slot Slot between the source and the destination.
    static int ConvLutStatus(int slot, bool valid, int sourceMode, bool source2020, int destinationMode,
                             bool destination2020);

    QList<T_LUT_SLOT_INFO> lutSlotInfoList;
    QBitArray pendingSlots;
    CLASS_FILE_TRANSFERT *fileTransfer = nullptr;
    int resumeIndex = 0;
    HDR_MANAGER_TYPE managerType;
};
} // namespace LUT

#endif
