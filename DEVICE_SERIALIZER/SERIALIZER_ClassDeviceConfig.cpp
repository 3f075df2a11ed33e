/*
 * Carries out the configuration requests that clients write into variables: export to a folder or
 * to a bank slot, copy of a slot's archive to a folder, slot resets and a JSON inventory of the
 * hardware. Change signals bring the requests, and queued connections run the work on this
 * object's thread. Both export destinations go through ExportArchive, which fills one shared data
 * folder, adds the inventory and packs the result. Progress, status and names go back through
 * variables, those of an export only while its run is current. The last file made for the web
 * application is remembered so that its next export can remove it.
 */
#include "SERIALIZER_ClassDeviceConfig.h"

#include "SERIALIZER_BankFct.h"
#include "SERIALIZER_ClassDeviceConfig_CommonFunctions.h"
#include "SERIALIZER_ExportFct.h"
#include "SERIALIZER_Helpers.h"
#include "SERIALIZER_ImportFct.h"

#include "MISC/WebAppFct_Helpers.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Durability.h"
#include "QT_UTILS/UTILS_FreeName.h"
#include "QT_UTILS/UTILS_QvProcess.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

// A macro and not a function, so that __LINE__ is the line of the trace. Function must be a string
// literal, because it is joined to the literals on either side of it.
#define CONFIG_LOCATION(Function)                                                            \
    (QStringLiteral("DEVICE_SERIALIZER/SERIALIZER_ClassDeviceConfig " Function "() Line ") + \
     QString::number(__LINE__) + " ")

CLASS_DEVICE_CONFIG *DeviceConfigObj = nullptr;

namespace
{
// The work folders are relative, so they resolve against the current directory of the process.
// Each ends with a slash because file names are appended to it directly.
QString const EXPORT_DATA_FOLDER = QStringLiteral("QV_TEMP/SERIALIZER/EXPORT/DATA/");
// Work folders of the staged packing of older versions, removed at start if left.
QString const EXPORT_ZIP_FOLDER = QStringLiteral("tmp/EXPORT/FLIP/");
QString const EXPORT_ENCRYPT_FOLDER = QStringLiteral("QV_TEMP/SERIALIZER/EXPORT/FLOP/");
// A bank export builds its archive here; the slot is replaced only once it stands.
QString const EXPORT_BANK_STAGING_FOLDER = QStringLiteral("QV_TEMP/SERIALIZER/EXPORT/BANK/");
QString const IMPORT_EXTRACT_FOLDER = QStringLiteral("QV_TEMP/SERIALIZER/IMPORT/EXTRACT/");
QString const IMPORT_DECRYPT_FOLDER = QStringLiteral("tmp/IMPORT/DECRYPT/");
QString const IMPORT_DATA_FOLDER = QStringLiteral("QV_TEMP/SERIALIZER/IMPORT/DATA/");
QString const STAMP_FORMAT = QStringLiteral("yyyy_MM_dd_HH_mm_ss");
// Hidden, so that slot listings never see a half-installed archive.
QString const SLOT_INCOMING = QStringLiteral(".incoming");

// The free space must be strictly above this value, in the unit FreeSpace returns: 153599 is
// refused and 153600 passes.
qint64 const MIN_DATA_FREE_SPACE = 153599;
unsigned int const QUERY_TIMEOUT_MS = 30000;
int const WRITE_WAIT_MS = 500;

// Numbers published in xHARDWARE_EXPORT_STATUS, so renumbering them changes what the readers of
// that variable see.
enum
{
    HARDWARE_EXPORT_IN_PROGRESS = 1,
    HARDWARE_EXPORT_DONE = 2,
    HARDWARE_EXPORT_FAILED = 3,
};

void SetIndexed(CLASS_VARS_SIGNED<int> *Var, int Value, int Slot)
{
    Var->SetVarSigned(VAR_EVT_SRC_INTERNAL, Value, {Slot});
}

// The folder a client names, resolved under the web application's folder
// when relative; empty when a relative path climbs out of it.
QString ClientFolder(QString const &Requested, char const *Function)
{
    // The path is resolved first and tested afterwards, so that steps to a parent folder count for
    // where they lead. The test applies to relative requests; an absolute one is returned as
    // resolved.
    QString const Folder = WebAppFct_GetRealPath(Requested);
    if (QDir(Requested).isRelative() && !WebAppFct_IsPathInside(Folder, WEBAPP_BUNDLE_FOLDER))
    {
        QvTracesLevelError(QStringLiteral("DEVICE_SERIALIZER/SERIALIZER_ClassDeviceConfig ") + Function + "() Line " +
                               QString::number(__LINE__) + " Refused folder " + Folder + " outside " +
                               WEBAPP_BUNDLE_FOLDER,
                           0);
        // An empty text is the sign of refusal, and the callers turn it into their own error
        // status.
        return QString();
    }
    return Folder;
}

// Removes a file the device wrote earlier, only inside the session folder.
void RemoveOwnFile(QString const &Path)
{
    // A path outside the current directory is left alone: a file exported to a mounted medium
    // stays there when the next web export begins.
    if (UtilsFiles_PathTaken(Path) && WebAppFct_IsPathInside(Path, QDir::currentPath()))
        QFile::remove(Path);
}

// The visible regular files of a slot folder, unsorted.
QFileInfoList SlotFiles(QString const &Folder)
{
    return QDir(Folder).entryInfoList(QDir::Files, QDir::NoSort);
}

// Moves the staged archive into the slot folder, then drops what the slot
// held before; the slot's old archive stays until the new one is on disk
// under its name, and a failure to store it is said.
bool InstallSlotArchive(QString const &Staged, QString const &SlotFolder, QString const &Name)
{
    QDir().mkpath(SlotFolder);
    // The temporary name lies in the slot folder itself, so the final rename has no folder to
    // cross. A leftover from an interrupted run is removed first, because QFile does not rename or
    // copy onto an existing file.
    QString const Incoming = SlotFolder + SLOT_INCOMING;
    QFile::remove(Incoming);
    // When the rename fails, a copy followed by the removal of the staged file takes its place. If
    // one of those fails too, the incoming file is dropped and the slot still holds its old
    // archive.
    if (!QFile::rename(Staged, Incoming) && !(QFile::copy(Staged, Incoming) && QFile::remove(Staged)))
    {
        QFile::remove(Incoming);
        return false;
    }
    // Its data and name, and the slot folder's own name (made now or not).
    if (!SERIALIZER_Helpers_Stored(UTILS_SyncFileAndName(QFile::encodeName(Incoming).constData()),
                                   CONFIG_LOCATION("InstallSlotArchive") + "Cannot store " + Incoming) ||
        !SERIALIZER_Helpers_Stored(UTILS_SyncNameOf(QFile::encodeName(QDir(SlotFolder).absolutePath()).constData()),
                                   CONFIG_LOCATION("InstallSlotArchive") + "Cannot store " + SlotFolder))
    {
        QFile::remove(Incoming);
        return false;
    }
    // Hidden and system entries are asked for so that dot files and broken links are cleared as
    // well. The incoming archive is then listed too, which is why the loop has to skip it.
    for (QFileInfo const &Entry :
         QDir(SlotFolder).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    {
        if (Entry.fileName() == SLOT_INCOMING)
            continue;
        // A link to a folder is removed as a file, so the link goes and the folder it points to
        // keeps its content.
        if (Entry.isDir() && !Entry.isSymLink())
            SERIALIZER_Helpers_RemoveFolder(Entry.filePath());
        else
            QFile::remove(Entry.filePath());
    }
    QString const Placed = SlotFolder + Name;
    // This rename has to follow the clearing loop: an old archive could bear the same name, and
    // QFile::rename does not overwrite. The result is true only when the new name has been stored
    // as well.
    return QFile::rename(Incoming, Placed) &&
           SERIALIZER_Helpers_Stored(UTILS_SyncNameOf(QFile::encodeName(Placed).constData()),
                                     CONFIG_LOCATION("InstallSlotArchive") + "Cannot store " + Placed);
}

// Runs Info with its standard output piped into Filter; the filter's
// output, white space simplified, or a null text when a command failed
// (after the trace of that command).
QString RunPair(QString const &Info, QString const &Filter, QString const &InfoError, QString const &FilterError)
{
    CLASS_UTILS_QVPROCESS InfoProcess(true, true);
    CLASS_UTILS_QVPROCESS FilterProcess(true, true);
    // With the null device as input the first command meets the end of its input at once and
    // cannot wait for text from the parent.
    InfoProcess.setStandardInputFile(QProcess::nullDevice());
    // The pipe has to be joined before either process starts, as QProcess sets up its channels at
    // the start.
    InfoProcess.setStandardOutputProcess(&FilterProcess);
    if (!InfoProcess.ShellProcessStart(Info, QUERY_TIMEOUT_MS, QUERY_TIMEOUT_MS))
    {
        QvTracesLevelError(InfoError, 0);
        // Null and not merely empty: the callers use isNull to tell a failed command from an
        // output without text.
        return QString();
    }
    if (!FilterProcess.ShellProcessStart(Filter, QUERY_TIMEOUT_MS, QUERY_TIMEOUT_MS))
    {
        QvTracesLevelError(FilterError, 0);
        return QString();
    }
    return FilterProcess.GetLastShellReturn();
}

QString GetSSDInformations(QString const &Info, QString const &Filter)
{
    QString const Output =
        RunPair(Info, Filter, CONFIG_LOCATION("GetSSDInformations") + "Unable to execute the udevadm info command",
                CONFIG_LOCATION("GetSSDInformations") + "Unable to execute the grep command");
    if (Output.isNull())
        return QString();
    QString PartNumber;
    QString SerialNumber;
    // The text after the last "=" is cut at its underscores, the first piece being the part number
    // and the last one the serial number. "E: ID_SERIAL=AB12_XY34" gives "P/N: AB12 ; S/N: XY34".
    // Without an "=" or an underscore both stay blank, and the labels are returned all the same.
    QStringList const Fields = Output.split('=');
    if (Fields.size() >= 2)
    {
        QStringList const Parts = Fields.last().split('_');
        if (Parts.size() >= 2)
        {
            PartNumber = Parts.first();
            SerialNumber = Parts.last();
        }
    }
    return "P/N: " + PartNumber + " ; S/N: " + SerialNumber;
}

QString GetCXPInformations(QString const &Info, QString const &Filter)
{
    QString const Output =
        RunPair(Info, Filter, CONFIG_LOCATION("GetCXPInformations") + "Unable to execute the dmidecode command",
                CONFIG_LOCATION("GetCXPInformations") + "Unable to execute the grep command : " + Filter);
    if (Output.isNull())
        return QString();
    // Keeps what follows the last colon: "Version: 1.0" gives "1.0". Without a colon lastIndexOf
    // returns -1, so the cut starts at 0 and the whole text is kept.
    return Output.mid(Output.lastIndexOf(':') + 1).trimmed();
}

QString GetSN_CXP()
{
    struct T_FIELD
    {
        char const *Filter;
        char const *Missing;
    };
    // The row order fixes the positions that Answers.at reads below, so a row can only be moved or
    // inserted together with the final text.
    T_FIELD const Fields[] = {
        {"grep \"Manufacturer\"", "Unable to retrieve the manufacturer name"},
        {"grep \"Product Name\"", "Unable to retrieve the Product name"},
        {"grep \"Version\"", "Unable to retrieve the version"},
        {"grep \"Serial Number\"", "Unable to retrieve the serial number"},
        {"grep \"SKU Number\"", "Unable to retrieve the SkuNumber"},
    };
    QStringList Answers;
    // The command is run again for each row, each time with that row's filter, so Answers ends up
    // with one entry per row, a null one for a failed query.
    for (T_FIELD const &Field : Fields)
        Answers << GetCXPInformations(QStringLiteral("dmidecode --type system"), QString::fromLatin1(Field.Filter));
    // A null answer counts as empty here, so a failed command gets this trace as well as its own.
    // The field keeps its label in the returned text, with nothing after it.
    for (int I = 0; I < Answers.size(); ++I)
        if (Answers.at(I).isEmpty())
            QvTracesLevelError(CONFIG_LOCATION("GetSN_CXP") + Fields[I].Missing, 0);
    return "CXP Manufacturer: " + Answers.at(0) + " ;  CXP Product Name: " + Answers.at(1) +
           "  ; CXP Version: " + Answers.at(2) + " ;  CXP S/N: " + Answers.at(3) + " ; SKU Number: " + Answers.at(4);
}

// Decimal text padded with "0" to five characters.
QString SerialText(unsigned int Serial)
{
    // 42 gives "00042". A longer number is not cut: 123456 stays "123456".
    return QString::number(Serial).rightJustified(5, QChar('0'));
}

// Appends Entry (with its 1-based "index" when Index is empty) to the array
// under Key; the index it got.
QString AppendEntry(QJsonObject &Root, QString const &Key, QJsonObject Entry, QString const &Index = QString())
{
    // A key not yet in Root gives an empty array, so the first entry creates the array and gets
    // the index "1".
    QJsonArray Array = Root.value(Key).toArray();
    QString const Position = Index.isEmpty() ? QString::number(Array.size() + 1) : Index;
    Entry.insert("index", Position);
    Array.append(Entry);
    // The array taken from Root is a copy, so the longer one has to be put back under its key.
    Root.insert(Key, Array);
    return Position;
}

// The numbers are stored as JSON strings, which keeps the leading zeros of the serial: 42 is
// written as "00042", while the reference and date code are not padded.
QJsonObject PartEntry(QString const &Name, unsigned int Ref, unsigned int DateCode, unsigned int Serial)
{
    QJsonObject Entry;
    Entry.insert("name", Name);
    Entry.insert("ref", QString::number(Ref));
    Entry.insert("date_code", QString::number(DateCode));
    Entry.insert("serial", SerialText(Serial));
    return Entry;
}

QJsonObject NamedEntry(QString const &Name, QString const &Serial)
{
    QJsonObject Entry;
    Entry.insert("name", Name);
    Entry.insert("serial", Serial);
    return Entry;
}
}

CLASS_DEVICE_CONFIG::CLASS_DEVICE_CONFIG(QObject *Parent) : QObject(Parent), extractTimer(new QTimer(this))
{
    // Single shot: one start of the timer gives one call of ExtractProcess, 200 ms later. The
    // timer is a child of this object, which deletes it.
    extractTimer->setInterval(200);
    extractTimer->setSingleShot(true);
    // On the writer's thread, the moment a request is written (its work may
    // wait behind another's on this object's thread): said in progress, no
    // earlier run's file named.
    connect(
        xCFG_EXPORT_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
        [this](CLASS_VARS *, T_VAR_EVT_SRC, DWord, QVariant const &Mask) {
            // An all-clear mask is no request. SLOT_ExportRequest ignores it by the same test, so
            // exportAsked and exportRun count the same writes; changing one test alone would put
            // them out of step.
            if (CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(Mask.toBitArray()))
                return;
            // Incremented on the writer's thread and read on this object's thread through load(),
            // so the counter has to stay atomic.
            ++exportAsked;
            // The name is the outside export's (a slot's keeps it).
            if (xCFG_EXPORT_DEST_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}) == 0)
                xCFG_EXPORT_EXPORTED_NAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, QString(), {});
            xCFG_EXPORT_REQUEST_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, DEV_CFG_EXPORT_IN_PROGRESS, {});
        },
        Qt::DirectConnection);
    // The same arrangement for extraction: the request is counted and shown as in progress during
    // the write itself, and the queued connection below does the work later.
    connect(
        xCFG_IMPORT_EXTRACT_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
        [this](CLASS_VARS *, T_VAR_EVT_SRC, DWord, QVariant const &IsARequest) {
            if (!IsARequest.toBool())
                return;
            ++extractAsked;
            xCFG_IMPORT_EXTRACT_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, DEV_CFG_IMPORT_IN_PROGRESS, {});
        },
        Qt::DirectConnection);
    // A second receiver of the same signal. The direct handler above has marked the request by the
    // time this queued slot runs from the event loop of the object's thread, so a writer on
    // another thread does not wait for the export.
    connect(xCFG_EXPORT_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_DEVICE_CONFIG::SLOT_ExportRequest,
            Qt::QueuedConnection);
    connect(extractTimer, &QTimer::timeout, this, &CLASS_DEVICE_CONFIG::ExtractProcess, Qt::QueuedConnection);
    connect(xCFG_IMPORT_EXTRACT_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_DEVICE_CONFIG::SLOT_ImportExtractRequest, Qt::QueuedConnection);
    connect(xCFG_IMPORT_EXTRACT_CANCEL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_DEVICE_CONFIG::SLOT_ImportExtractCancelRequest, Qt::QueuedConnection);
    connect(xCFG_IMPORT_LOAD_TO_DEVICE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_DEVICE_CONFIG::SLOT_ImportRequest, Qt::QueuedConnection);
    connect(xHARDWARE_EXPORT_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_DEVICE_CONFIG::SLOT_ExportHardwareInfoRequest, Qt::QueuedConnection);
    connect(xCFG_BANK_EXPORT_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_DEVICE_CONFIG::SLOT_ExportFromBankRequest, Qt::QueuedConnection);
    connect(xCFG_BANK_SLOT_RESET_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_DEVICE_CONFIG::SLOT_ResetBankRequest, Qt::QueuedConnection);
    connect(xCFG_BANK_DELETE_ALL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_DEVICE_CONFIG::SLOT_ResetAllBankRequest, Qt::QueuedConnection);
}

CLASS_DEVICE_CONFIG::~CLASS_DEVICE_CONFIG() = default;

void CLASS_DEVICE_CONFIG::StartupInit()
{
    SERIALIZER_BankFct_InitializeBankSlots();
    // Nothing in these folders is meant to outlive a run, so whatever is found in them at start
    // was left by an interrupted one and can go.
    for (QString const &Folder : {EXPORT_DATA_FOLDER, EXPORT_ZIP_FOLDER, EXPORT_ENCRYPT_FOLDER, IMPORT_EXTRACT_FOLDER,
                                  IMPORT_DECRYPT_FOLDER, IMPORT_DATA_FOLDER, EXPORT_BANK_STAGING_FOLDER})
        SERIALIZER_Helpers_RemoveFolder(Folder);
}

// Var must point to a CLASS_VARS_SIGNED<int>, since the static_cast checks nothing. The value is
// dropped when ExportCurrent() is false, which keeps an overtaken run from writing over the
// reports of a newer one.
void CLASS_DEVICE_CONFIG::ExportReport(CLASS_VARS *Var, int Value) const
{
    if (ExportCurrent())
        static_cast<CLASS_VARS_SIGNED<int> *>(Var)->SetVarSigned(VAR_EVT_SRC_INTERNAL, Value, {});
}

void CLASS_DEVICE_CONFIG::SLOT_ExportRequest(CLASS_VARS *, T_VAR_EVT_SRC srcEvt, DWord, QVariant const &exportCfgMask)
{
    QBitArray const Mask = exportCfgMask.toBitArray();
    if (CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(Mask))
        return;
    // The requests run in the order they were written (one not written
    // through the variable, a test's call, is the last one asked).
    exportRun = qMax(exportRun + 1, 1);
    // If two requests were written before the first one runs, exportAsked is 2 and this run is 1,
    // so nothing changes. A direct call with exportAsked at 0 also makes run 1, and the counter is
    // raised to 1 to match.
    if (exportRun > exportAsked.load())
        exportAsked.store(exportRun);
    // Said when it was written; a call of its own says it now.
    if (xCFG_EXPORT_REQUEST_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}) != DEV_CFG_EXPORT_IN_PROGRESS)
        ExportReport(xCFG_EXPORT_REQUEST_STATUS_Desc, DEV_CFG_EXPORT_IN_PROGRESS);
    ExportReport(xCFG_EXPORT_REQUEST_PROGRESS_Desc, 1);
    // The destination is read when the run starts, so a change made between the write of the
    // request and its run takes effect here.
    switch (xCFG_EXPORT_DEST_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}))
    {
    case 0:
        ExportToExternal(Mask, srcEvt);
        break;
    case 1:
        ExportToDeviceBank(Mask);
        break;
    default:
        QvTracesLevelError(CONFIG_LOCATION("SLOT_ExportRequest") + "Unknown destination for export request, exiting",
                           0);
        ExportReport(xCFG_EXPORT_REQUEST_STATUS_Desc, DEV_CFG_EXPORT_ERROR_UNKNOWN_DESTINATION);
        break;
    }
}

// Mask is a reference, so the caller sees it as SERIALIZER_ExportFct_CreateData leaves it; the
// bank export publishes it afterwards. Name is untouched until the data folder is complete and has
// passed the size limit, so an earlier failure leaves it empty.
bool CLASS_DEVICE_CONFIG::ExportArchive(QBitArray &Mask, QString const &Label, QString const &Timestamp,
                                        QString const &Destination, QString &Name)
{
    // The steps report through these two functions and not to the variables directly, so that each
    // report passes the test in ExportReport.
    T_SERIALIZER_REPORT_FCT const Progress = [this](unsigned char Value) {
        ExportReport(xCFG_EXPORT_REQUEST_PROGRESS_Desc, Value);
    };
    T_SERIALIZER_REPORT_FCT const Status = [this](unsigned char Value) {
        ExportReport(xCFG_EXPORT_REQUEST_STATUS_Desc, Value);
    };
    if (!SERIALIZER_ExportFct_CreateData(EXPORT_DATA_FOLDER, Mask, Timestamp, Label, Progress, Status))
    {
        SERIALIZER_Helpers_RemoveFolder(EXPORT_DATA_FOLDER);
        return false;
    }
    QString const Serial = xDEVICE_SERIAL_NUM_Desc->GetString(VAR_EVT_SRC_INTERNAL, {});
    // The inventory goes into the data folder, so it has to be written after CreateData has filled
    // it and before the size is measured, or it would not be counted.
    if (!CreateConfigurationFile(EXPORT_DATA_FOLDER + "CSL_" + Serial + "_" + Timestamp + ".json"))
    {
        SERIALIZER_Helpers_RemoveFolder(EXPORT_DATA_FOLDER);
        Status(DEV_CFG_EXPORT_ERROR_COPY);
        return false;
    }
    // Measured before packing, so an oversized export costs no archive. A total equal to the limit
    // is accepted, one byte more is refused.
    if (SERIALIZER_CommonFct_GetDirectorySize(EXPORT_DATA_FOLDER) > quint64(SERIALIZER_MAX_DATA_SIZE))
    {
        SERIALIZER_Helpers_RemoveFolder(EXPORT_DATA_FOLDER);
        Status(DEV_CFG_EXPORT_ERROR_NO_FREE_SPACE_FRAME_LIB);
        return false;
    }
    // This is the name without an extension. CreateArchive also receives the address of Name,
    // through which the file name finally used can come back to the caller.
    Name = "CSL_CONFIG_" + Serial + "_" + Timestamp;
    return SERIALIZER_ExportFct_CreateArchive(EXPORT_DATA_FOLDER, Name, Destination, Progress, Status, &Name);
}

void CLASS_DEVICE_CONFIG::ExportToExternal(QBitArray const &Modules, QStringList Sources)
{
    QString const Folder = ClientFolder(xCFG_EXPORT_PATH_Desc->GetString(VAR_EVT_SRC_INTERNAL, {}), "ExportToExternal");
    // Tested before anything is removed or created, so a wrong path leaves the web application's
    // previous file in place.
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir())
    {
        ExportReport(xCFG_EXPORT_REQUEST_STATUS_Desc, DEV_CFG_EXPORT_ERROR_INVALID_PATH);
        return;
    }
    bool const FromWebApp = VarsHelpers_IsWebAppSrc(Sources);
    // The previous file goes before the free space is measured, so its room counts when both lie
    // on the same file system. Clearing the name keeps a later export from removing that path
    // again.
    if (FromWebApp && !lastWebAppExportFile.isEmpty())
    {
        RemoveOwnFile(lastWebAppExportFile);
        lastWebAppExportFile.clear();
    }
    QDir().mkpath(EXPORT_DATA_FOLDER);
    // The data folder was created just above so that the space is measured on a path that exists;
    // a refusal removes it again.
    if (SERIALIZER_Environment().FreeSpace(EXPORT_DATA_FOLDER) <= MIN_DATA_FREE_SPACE)
    {
        SERIALIZER_Helpers_RemoveFolder(EXPORT_DATA_FOLDER);
        ExportReport(xCFG_EXPORT_REQUEST_STATUS_Desc, DEV_CFG_EXPORT_ERROR_NO_FREE_SPACE);
        return;
    }
    // Taken once for the whole run, so that the data, the inventory file and the archive all carry
    // the same stamp even when the export lasts several seconds.
    QString const Timestamp = SERIALIZER_Environment().Now().toString(STAMP_FORMAT);
    QBitArray Mask = Modules;
    // setBit needs an existing bit. A mask of exactly DEV_CFG_MODULE_LOGS bits is one short and
    // grows by one, the added bit being clear until the next step sets it.
    if (Mask.size() <= DEV_CFG_MODULE_LOGS)
        Mask.resize(DEV_CFG_MODULE_LOGS + 1);
    // An outside export includes the logs whatever the client asked for; a bank export keeps the
    // mask as requested.
    Mask.setBit(DEV_CFG_MODULE_LOGS);
    QString Name;
    // A newer request can arrive while the archive is being made, so currency is tested once more.
    // ExportReport has its own test, but the name is written directly and would otherwise appear
    // under the newer request.
    if (ExportArchive(Mask, QString(), Timestamp, Folder, Name) && ExportCurrent())
    {
        xCFG_EXPORT_EXPORTED_NAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, Name, {});
        ExportReport(xCFG_EXPORT_REQUEST_STATUS_Desc, DEV_CFG_EXPORT_DONE);
    }
    // Kept outside the test above, so that the file of an overtaken run is remembered too and is
    // removed at the next web export.
    if (FromWebApp && !Name.isEmpty())
        lastWebAppExportFile = Folder + "/" + Name;
}

void CLASS_DEVICE_CONFIG::ExportToDeviceBank(QBitArray const &Modules)
{
    int const Slot = xCFG_EXPORT_BANK_SLOT_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {});
    QString const SlotFolder = SERIALIZER_BankFct_SlotFolder(Slot);
    QDir().mkpath(EXPORT_DATA_FOLDER);
    if (SERIALIZER_Environment().FreeSpace(EXPORT_DATA_FOLDER) <= MIN_DATA_FREE_SPACE)
    {
        SERIALIZER_Helpers_RemoveFolder(EXPORT_DATA_FOLDER);
        ExportReport(xCFG_EXPORT_REQUEST_STATUS_Desc, DEV_CFG_EXPORT_ERROR_NO_FREE_SPACE);
        return;
    }
    // Emptied before use, so that the staging folder holds nothing from an earlier bank export
    // when the new archive is built.
    SERIALIZER_Helpers_ResetFolder(EXPORT_BANK_STAGING_FOLDER);
    ExportReport(xCFG_EXPORT_REQUEST_PROGRESS_Desc, 5);

    QString const Timestamp = SERIALIZER_Environment().Now().toString(STAMP_FORMAT);
    QBitArray Mask = Modules;
    // The label comes from the slot's own variable, so a client has to write it before the export
    // for the archive to carry it.
    QString const Label = xCFG_BANK_LABEL_Desc->GetString(VAR_EVT_SRC_INTERNAL, {Slot});
    QString Name;
    bool Ok = ExportArchive(Mask, Label, Timestamp, EXPORT_BANK_STAGING_FOLDER, Name);
    // Up to this point the slot has not been touched: if ExportArchive failed, its archive and
    // variables are still those of the previous configuration.
    if (Ok && !InstallSlotArchive(EXPORT_BANK_STAGING_FOLDER + Name, SlotFolder, Name))
    {
        QvTracesLevelError(CONFIG_LOCATION("ExportToDeviceBank") + "Cannot move the archive into " + SlotFolder, 0);
        ExportReport(xCFG_EXPORT_REQUEST_STATUS_Desc, DEV_CFG_EXPORT_ERROR_COPY);
        Ok = false;
    }
    SERIALIZER_Helpers_RemoveFolder(EXPORT_BANK_STAGING_FOLDER);
    if (!Ok)
        return;
    // These variables describe what is now on disk, so they are written even if a newer request
    // has come in; only the final DONE depends on that. VALID needs no comparison, since the
    // versions recorded next are the device's own.
    SetIndexed(xCFG_BANK_STATUS_Desc, SERIALIZER_BANK_VALID, Slot);
    xCFG_BANK_UPDATER_VERSION_Desc->SetString(VAR_EVT_SRC_INTERNAL,
                                              xVER_UPDATER_Desc->GetString(VAR_EVT_SRC_INTERNAL, {}), {Slot});
    SetIndexed(xCFG_BANK_VERVAR_Desc, xVER_VAR_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), Slot);
    xCFG_BANK_MODULE_LIST_Desc->SetBoolArray(VAR_EVT_SRC_INTERNAL, Mask, {Slot});
    xCFG_BANK_TIMESTAMP_Desc->SetString(VAR_EVT_SRC_INTERNAL, Timestamp, {Slot});
    ExportReport(xCFG_EXPORT_REQUEST_STATUS_Desc, DEV_CFG_EXPORT_DONE);
}

void CLASS_DEVICE_CONFIG::SLOT_ExportFromBankRequest(CLASS_VARS *, T_VAR_EVT_SRC srcEvt, DWord linearIndex,
                                                     QVariant const &isARequest)
{
    if (!isARequest.toBool())
        return;
    // The same linear index addresses the request, path, status, progress and name variables, so
    // all the reports below go to the element that was asked for.
    int const Index = int(linearIndex);
    xCFG_BANK_EXPORTED_NAME_Desc->LinearSetString(VAR_EVT_SRC_INTERNAL, QString(), Index);
    xCFG_BANK_EXPORT_STATUS_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, DEV_CFG_EXPORT_IN_PROGRESS, Index);
    xCFG_BANK_EXPORT_PROGRESS_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 1, Index);
    // Returns nothing, like the slot itself, so "return Finish(...)" sets the final status and
    // leaves in one statement.
    auto const Finish = [Index](int Status) {
        xCFG_BANK_EXPORT_STATUS_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, Status, Index);
    };
    auto const Progress = [Index](int Value) {
        xCFG_BANK_EXPORT_PROGRESS_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, Value, Index);
    };

    QString const Folder = ClientFolder(xCFG_BANK_EXPORT_PATH_Desc->LinearGetString(VAR_EVT_SRC_INTERNAL, Index),
                                        "SLOT_ExportFromBankRequest");
    if (Folder.isEmpty())
        return Finish(DEV_CFG_EXPORT_ERROR_INVALID_PATH);
    bool const FromWebApp = VarsHelpers_IsWebAppSrc(srcEvt);
    if (FromWebApp && !lastWebAppExportFile.isEmpty())
    {
        RemoveOwnFile(lastWebAppExportFile);
        lastWebAppExportFile.clear();
    }
    // Turns the linear index back into positions by dimension. The first one is the slot number
    // needed for the folder, while the variables go on using Index.
    QList<int> Position;
    xCFG_BANK_EXPORT_REQUEST_Desc->GetIndexInList(Index, Position);
    int const Slot = Position.value(0);
    int const SlotStatus = xCFG_BANK_STATUS_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Index);
    // VALID_WARNING passes: an archive made under another version can still be copied out, as it
    // is not opened here.
    if (SlotStatus == SERIALIZER_BANK_EMPTY || SlotStatus == SERIALIZER_BANK_INVALID)
        return Finish(DEV_CFG_EXPORT_ERROR_NO_CONFIG_FOUND);
    QString const SlotFolder = SERIALIZER_BankFct_SlotFolder(Slot);
    if (!QFileInfo(SlotFolder).isDir())
    {
        QvTracesLevelError(CONFIG_LOCATION("SLOT_ExportFromBankRequest") + "The config bank directory for the slot :" +
                               "SLOT_" + QString::number(Slot) + " does not exist",
                           0);
        return Finish(DEV_CFG_EXPORT_ERROR_INVALID_PATH);
    }
    QFileInfoList const Files = SlotFiles(SlotFolder);
    if (Files.isEmpty())
        return Finish(DEV_CFG_EXPORT_ERROR_NO_CONFIG_FOUND);
    QFileInfo const Source = Files.first();
    Progress(10);
    // Asks for a tenth more than the file size, in whole numbers. A file of 100 bytes needs 110
    // free: with 109, 1100 > 1090 refuses it, and with 110, 1100 > 1100 is false and it passes.
    if (11 * Source.size() > 10 * SERIALIZER_Environment().FreeSpace(Folder))
        return Finish(DEV_CFG_EXPORT_ERROR_NO_FREE_SPACE);
    Progress(30);

    QString const SourceName = Source.fileName();
    // The name is split at its last dot, and the dot stays with the extension: "A.B.C" gives "A.B"
    // and ".C". A name without a dot is passed whole, with an empty extension.
    int const Dot = SourceName.lastIndexOf('.');
    QString const TargetName = UtilsFiles_FirstFreeName(Folder, Dot < 0 ? SourceName : SourceName.left(Dot),
                                                        Dot < 0 ? QString() : SourceName.mid(Dot));
    QString const Target = Folder + "/" + TargetName;
    xCFG_BANK_EXPORTED_NAME_Desc->LinearSetString(VAR_EVT_SRC_INTERNAL, TargetName, Index);
    Progress(50);
    // QFile::copy refuses an existing target, so a file that took this name in the meantime is not
    // overwritten and the export ends with the copy error.
    if (!QFile::copy(Source.filePath(), Target))
        return Finish(DEV_CFG_EXPORT_ERROR_COPY);
    // Said done once on the disk (a stick pulled out after keeps it).
    if (!SERIALIZER_Helpers_Stored(UTILS_SyncFileAndName(QFile::encodeName(Target).constData()),
                                   CONFIG_LOCATION("SLOT_ExportFromBankRequest") + "Cannot store " + Target))
    {
        // A copy that could not be stored is removed, so that a file of doubtful content is not
        // left behind under an archive's name.
        QFile::remove(Target);
        return Finish(DEV_CFG_EXPORT_ERROR_COPY);
    }
    Progress(100);
    Finish(DEV_CFG_EXPORT_DONE);
    // Recorded only after a complete copy. ExportToExternal shares this member, so the next web
    // export of either kind removes the file.
    if (FromWebApp)
        lastWebAppExportFile = Target;
}

void CLASS_DEVICE_CONFIG::SLOT_ResetBankRequest(CLASS_VARS *, T_VAR_EVT_SRC, DWord linearIndex, QVariant const &)
{
    int const Index = int(linearIndex);
    QList<int> Position;
    xCFG_BANK_SLOT_RESET_REQUEST_Desc->GetIndexInList(Index, Position);
    // The folder goes together with its archive; InstallSlotArchive creates it again at the next
    // export to this slot.
    SERIALIZER_Helpers_RemoveFolder(SERIALIZER_BankFct_SlotFolder(Position.value(0)));
    xCFG_BANK_STATUS_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, SERIALIZER_BANK_EMPTY, Index);
    // The list type is spelled out because the variables are of different classes, and a braced
    // list cannot deduce their common base pointer by itself.
    for (CLASS_VARS *Var :
         std::initializer_list<CLASS_VARS *>{xCFG_BANK_UPDATER_VERSION_Desc, xCFG_BANK_MODULE_LIST_Desc,
                                             xCFG_BANK_TIMESTAMP_Desc, xCFG_BANK_LABEL_Desc})
        Var->LinearResetIndex(VAR_EVT_SRC_INTERNAL, Index);
}

void CLASS_DEVICE_CONFIG::SLOT_ResetAllBankRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant const &isARequest)
{
    if (!isARequest.toBool())
        return;
    // Goes through the request variable of each slot, both bounds included. That variable's
    // connection is queued, so SLOT_ResetBankRequest does the removals after this slot has
    // returned.
    for (int Slot = DIM_DEV_CFG_BANK_SLOT_Desc->GetMinValue(); Slot <= DIM_DEV_CFG_BANK_SLOT_Desc->GetMaxValue();
         ++Slot)
        xCFG_BANK_SLOT_RESET_REQUEST_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {Slot});
}

void CLASS_DEVICE_CONFIG::SLOT_ExportHardwareInfoRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord,
                                                         QVariant const &isARequest)
{
    if (!isARequest.toBool())
        return;
    auto const Finish = [](int Status) {
        xHARDWARE_EXPORT_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Status, {});
    };
    Finish(HARDWARE_EXPORT_IN_PROGRESS);
    QString const Folder =
        ClientFolder(xHARDWARE_EXPORT_PATH_Desc->GetString(VAR_EVT_SRC_INTERNAL, {}), "SLOT_ExportHardwareInfoRequest");
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir())
        return Finish(HARDWARE_EXPORT_FAILED);
    QString const Name = "CSL_" + xDEVICE_SERIAL_NUM_Desc->GetString(VAR_EVT_SRC_INTERNAL, {}) + "_" +
                         SERIALIZER_Environment().Now().toString(STAMP_FORMAT) + ".json";
    xHARDWARE_EXPORT_FILENAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, Name, {});
    QString const Target = Folder + "/" + Name;
    // CreateConfigurationFile truncates what it opens, so an existing file is only accepted inside
    // the current directory. The stamp stops at the second, so two requests within the same second
    // aim at the same name.
    if (UtilsFiles_PathTaken(Target) && !WebAppFct_IsPathInside(Target, QDir::currentPath()))
    {
        QvTracesLevelError(CONFIG_LOCATION("SLOT_ExportHardwareInfoRequest") + "Refused to overwrite " + Target +
                               " outside the device folders",
                           0);
        return Finish(HARDWARE_EXPORT_FAILED);
    }
    Finish(CreateConfigurationFile(Target) ? HARDWARE_EXPORT_DONE : HARDWARE_EXPORT_FAILED);
}

// Builds the whole inventory in memory from the variables and from external commands, and opens
// Path last. It serves the hardware export as well as the data folder of a configuration export,
// and it waits for each command, so it can hold up the object's thread.
bool CLASS_DEVICE_CONFIG::CreateConfigurationFile(QString const &Path)
{
    QJsonObject Root;
    // The device's literal is written with "CSL" wherever it contains "TRV": "TRV_A" becomes
    // "CSL_A".
    Root.insert("name", ENUM_DEV_Desc->GetLiteralValue(xDEV_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}))
                            .replace(QLatin1String("TRV"), QLatin1String("CSL")));
    Root.insert("ref", QString::number(xDEVICE_REF_Desc->GetVarUnsigned(VAR_EVT_SRC_INTERNAL, {})));
    Root.insert("serial", xDEVICE_SERIAL_NUM_Desc->GetString(VAR_EVT_SRC_INTERNAL, {}));

    for (int const Slot : IDX_CARD_Desc->GetDimInList(DIM_CARD_Desc))
    {
        if (!xCARD_IS_PLUG_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {Slot}))
            continue;
        // The key is made from the card type, so cards of one type share an array and are numbered
        // within it: the second plugged card of a type gets the index "2", whatever its slot.
        QString const Key =
            "CSL_" + ENUM_CARD_TYPE_Desc->GetLiteralValue(xCARD_TYPE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Slot}));
        QString const CardIndex =
            AppendEntry(Root, Key,
                        PartEntry(Key, xCARD_REF_Desc->GetVarUnsigned(VAR_EVT_SRC_INTERNAL, {Slot}),
                                  xCARD_DATECODE_Desc->GetVarUnsigned(VAR_EVT_SRC_INTERNAL, {Slot}),
                                  xCARD_SERIAL_NUM_Desc->GetVarUnsigned(VAR_EVT_SRC_INTERNAL, {Slot})));
        // Boards are visited only for a plugged card, because their index is built from the one
        // that card has just received.
        for (int const Board : IDX_CARD_FEBE_Desc->GetDimInList(DIM_CARD_FEBE_Desc))
        {
            std::vector<int> const At{Slot, Board};
            if (!xCARD_FEBE_IS_PLUG_Desc->GetBool(VAR_EVT_SRC_INTERNAL, At))
                continue;
            QString const BoardKey = "CSL_" + ENUM_CARD_FEBE_TYPE_Desc->GetLiteralValue(
                                                  xCARD_FEBE_TYPE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, At));
            // The index is given here and not counted: the card's index, a dash and the board
            // number from 1. Board 0 on the card with index "2" becomes "2-1".
            AppendEntry(Root, BoardKey,
                        PartEntry(BoardKey, xCARD_FEBE_REF_Desc->GetVarUnsigned(VAR_EVT_SRC_INTERNAL, At),
                                  xCARD_FEBE_DATECODE_Desc->GetVarUnsigned(VAR_EVT_SRC_INTERNAL, At),
                                  xCARD_FEBE_SERIAL_NUM_Desc->GetVarUnsigned(VAR_EVT_SRC_INTERNAL, At)),
                        CardIndex + "-" + QString::number(Board + 1));
        }
    }

    // Inserted empty first, so that the key is present even when no power supply is; AppendEntry
    // then extends this array.
    Root.insert("PSU", QJsonArray());
    for (int const Unit : IDX_PSU_UNIT_Desc->GetDimInList(DIM_PSU_UNIT_Desc))
    {
        if (!xPSU_UNIT_PRESENCE_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {Unit}))
            continue;
        QJsonObject Entry;
        Entry.insert("name", QStringLiteral("PSU"));
        // Without valid information the entry has no "serial" key at all, so a reader has to allow
        // for its absence. The unit is listed and numbered all the same.
        if (xPSU_UNIT_INFO_VALID_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {Unit}))
            Entry.insert("serial", xPSU_UNIT_INFO_MODEL_Desc->GetString(VAR_EVT_SRC_INTERNAL, {Unit}) + " " +
                                       xPSU_UNIT_INFO_SERIAL_Desc->GetString(VAR_EVT_SRC_INTERNAL, {Unit}));
        AppendEntry(Root, QStringLiteral("PSU"), Entry);
    }

    QString const SsdFilter = QStringLiteral("grep ID_SERIAL=");
    AppendEntry(Root, QStringLiteral("SSD"),
                NamedEntry(QStringLiteral("MOC_SSD"),
                           GetSSDInformations(QStringLiteral("udevadm info --query=all --name=/dev/sda"), SsdFilter)));
    // The second disk is queried only when board 0 of card 0 is plugged, and its entry is named
    // after that board's type. It lands in the same "SSD" array, with the index "2".
    if (xCARD_FEBE_IS_PLUG_Desc->GetBoolValue(VAR_EVT_SRC_INTERNAL, {0, 0}))
        AppendEntry(
            Root, QStringLiteral("SSD"),
            NamedEntry(ENUM_CARD_FEBE_TYPE_Desc->GetLiteralValue(
                           xCARD_FEBE_TYPE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {0, 0})) +
                           "_SSD",
                       GetSSDInformations(QStringLiteral("udevadm info --query=all --name=/dev/sdb"), SsdFilter)));
    AppendEntry(Root, QStringLiteral("CXP"), NamedEntry(QStringLiteral("MOC_CXP"), GetSN_CXP()));

    // The text is complete before the file is opened, so the truncation of an existing file comes
    // after all the queries and not before them.
    QByteArray const Text = QJsonDocument(Root).toJson();
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
    {
        QvTracesLevelError(CONFIG_LOCATION("CreateConfigurationFile") + "Failed to Open file for writing: " + Path, 0);
        return false;
    }
    File.write(Text);
    File.waitForBytesWritten(WRITE_WAIT_MS);
    File.close();
    return true;
}

#include "moc_SERIALIZER_ClassDeviceConfig.cpp"
