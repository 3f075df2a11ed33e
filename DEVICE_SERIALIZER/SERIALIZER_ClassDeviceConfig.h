#ifndef SERIALIZER_CLASSDEVICECONFIG_H
#define SERIALIZER_CLASSDEVICECONFIG_H

// The configuration archive manager: exports the chosen modules as an
// encrypted archive into a folder or a configuration bank slot, copies a
// slot's archive out, empties slots and writes the hardware-information file;
// extracts an outside or slot archive step by step and loads chosen modules
// of it into the device, which then reboots.
// Clients drive it through request variables; it lives on the blocking-write
// thread and reports through status and progress variables. A request is
// said in progress the moment it is written (it may wait for work before
// it), and a run that a newer request of its kind follows no longer reports:
// a status is always the last request's, never another run's file.

#include "QT_UTILS/UTILS_VarEvtSrc.h"

#include <QBitArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>

class CLASS_VARS;
class CLASS_VARS_DIM;
class CLASS_VARS_ENUM;
class CLASS_VARS_INDEX;
class QTimer;

typedef int SDWord;
typedef unsigned int DWord;

class CLASS_DEVICE_CONFIG : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_DEVICE_CONFIG(QObject *Parent = nullptr);
    ~CLASS_DEVICE_CONFIG() override;

    // Start-up on the manager's thread: the bank slots are read and the work
    // folders removed.
    void StartupInit();

    void ExportToExternal(QBitArray const &Modules, QStringList Sources);
    void ExportToDeviceBank(QBitArray const &Modules);
    // Writes the hardware description to Path; false when it cannot be opened.
    bool CreateConfigurationFile(QString const &Path);

    // One step of the extraction, run by the extraction timer.
    void ExtractProcess();
    // True while the extraction timer runs (a step or a request waits).
    bool ExtractPending() const;

public slots:
    void SLOT_ExportRequest(CLASS_VARS *, T_VAR_EVT_SRC srcEvt, DWord, QVariant const &exportCfgMask);
    void SLOT_ImportExtractRequest(CLASS_VARS *, T_VAR_EVT_SRC, DWord, QVariant const &isARequest);
    void SLOT_ImportExtractCancelRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant const &isARequest);
    void SLOT_ImportRequest(CLASS_VARS *, T_VAR_EVT_SRC, DWord, QVariant const &moduleToImport);
    void SLOT_ExportFromBankRequest(CLASS_VARS *, T_VAR_EVT_SRC srcEvt, DWord linearIndex, QVariant const &isARequest);
    void SLOT_ResetBankRequest(CLASS_VARS *, T_VAR_EVT_SRC, DWord linearIndex, QVariant const &);
    void SLOT_ResetAllBankRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant const &isARequest);
    void SLOT_ExportHardwareInfoRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant const &isARequest);

private:
    // Gathers the data set and the hardware file and packs the archive into
    // Destination; false once an error status was written. Name receives the
    // archive's base name once packing starts, then its final file name.
    bool ExportArchive(QBitArray &Mask, QString const &Label, QString const &Timestamp, QString const &Destination,
                       QString &Name);
    // Ends the extraction; one asked meanwhile starts.
    void EndExtraction();
    // Whether the export or the extraction running is the last one asked.
    bool ExportCurrent() const { return exportRun == exportAsked.load(); }
    bool ExtractCurrent() const { return extractRun == extractAsked.load(); }
    // A status or progress of the export, while it is the last one asked.
    void ExportReport(CLASS_VARS *Var, int Value) const;
    void SetExtractStatus(int Status) const;
    void SetExtractProgress(int Progress) const;
    // Goes on to Step at the next timer period.
    void NextExtractStep(int Step);

    // Import state, filled by the archive extraction.
    QTimer *extractTimer;
    int extractStep = 0;
    bool extractReady = false;
    bool extractRequested = false;
    bool extractCancelRequested = false;
    QString importArchivePath;
    // The archive's comment, read once when its metadata is checked.
    QByteArray importArchiveComment;
    QList<CLASS_VARS *> importedVars;
    QList<CLASS_VARS *> matchingLiveVars;
    QHash<QString, CLASS_VARS_ENUM const *> importedEnums;
    QHash<QString, CLASS_VARS_DIM const *> importedDims;
    QHash<QString, CLASS_VARS_INDEX const *> importedIndexes;
    // Archive written by the last export the web application asked for.
    QString lastWebAppExportFile;
    // Requests written (counted on the writer's thread), and the request the
    // run now going is (exports run one a request, an extraction for every
    // request written before it started).
    std::atomic<int> exportAsked{0};
    int exportRun = 0;
    std::atomic<int> extractAsked{0};
    int extractRun = 0;
};

// The manager of the process, null until SERIALIZER_Init ran.
extern CLASS_DEVICE_CONFIG *DeviceConfigObj;

#endif
