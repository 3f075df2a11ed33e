/*
 * Packs the trace folders and a device description into one zip archive in a chosen folder. A true
 * request value reaches ExportRequest, which checks the target folder, publishes the progress
 * status and calls ExportLogs. That stages package.ini and copies of the logs under tmp/EXPORT,
 * has Zip move them into an archive in tmp/ and then moves the archive to its target. The numeric
 * result travels back and is turned into the final status.
 */
#include "TRACES_ClassExport.h"

#include "MISC/DiskFct_Helpers.h"
#include "MISC/MISC_DeviceCounter.h"
#include "MISC/MISC_RequestsHandler.h"
#include "MISC/NetworkFct_Helpers.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_QvProcess.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "catalogue/CATALOGUE_External.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>

#define EXPORT_LOCATION(Function) \
    (QStringLiteral("TRACES/TRACES_ClassExport " Function "() Line ") + QString::number(__LINE__) + " ")

namespace
{
const QString ExportFolder = QStringLiteral("tmp/EXPORT/");
const QString TmpFolder = QStringLiteral("tmp/");
const QString PackageName = QStringLiteral("package.ini");
const QString LogsFolder = QStringLiteral("TRV_Logs");
constexpr unsigned int ZipStartTimeout = 30000;
constexpr unsigned int ZipFinishTimeout = 600000;

enum
{
    STATUS_IN_TRANSITION = 1,
    STATUS_FINISH = 2,
    STATUS_INVALID_PATH = 3,
    STATUS_NO_FREE_SPACE = 4,
    STATUS_COPY = 5,
};

void SetStatus(int Status)
{
    VarsHelpers_SetIfAny(xTRACE_EXPORT_STATUS_Desc, VAR_EVT_SRC_INTERNAL, Status);
}

// Without a variable or an enum the number itself becomes the text, so 4 gives "4" and the package
// still gets a usable key.
QString EnumName(CLASS_VARS *Var, int Value)
{
    CLASS_VARS_ENUM const *Enum = Var != nullptr ? Var->GetEnum() : nullptr;
    return Enum != nullptr ? Enum->GetLiteralValue(Value) : QString::number(Value);
}
}

CLASS_TRACES_EXPORT::CLASS_TRACES_EXPORT(QString const &Folder, QObject *Parent) : QObject(Parent), TraceFolder(Folder)
{
    // Queued, so the sender is not held up and the long export runs from this object's event loop.
    if (xTRACE_EXPORT_REQUEST_Desc != nullptr)
        connect(xTRACE_EXPORT_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
                &CLASS_TRACES_EXPORT::ExportRequest, Qt::QueuedConnection);
    // Direct, so the marking is written during the signal, in the thread that emits it, and keeps
    // its place among the traces around it.
    if (xTRACE_EXPORT_USER_MARKING_Desc != nullptr)
        connect(xTRACE_EXPORT_USER_MARKING_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
                &CLASS_TRACES_EXPORT::AddUserMarkingInInformationsLogFile, Qt::DirectConnection);
}

void CLASS_TRACES_EXPORT::ExportRequest(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    QString const Path = VarsHelpers_GetOr(xTRACE_EXPORT_PATH_Desc, VAR_EVT_SRC_INTERNAL, {}, QVariant()).toString();
    QFileInfo const Info(Path);
    if (Path.isEmpty() || !Info.isDir())
    {
        SetStatus(STATUS_INVALID_PATH);
        return;
    }
    if (!Info.isWritable())
    {
        SetStatus(STATUS_COPY);
        return;
    }
    // ExportLogs blocks until it is done, so the running status must be published first.
    SetStatus(STATUS_IN_TRANSITION);
    quint8 const Result = ExportLogs(Path);
    // Only 0 and 1 have a status of their own; 2, 3 and 5 all end as STATUS_COPY.
    SetStatus(Result == 0 ? STATUS_FINISH : Result == 1 ? STATUS_NO_FREE_SPACE : STATUS_COPY);
}

// Tries the plain name, then adds (1), (2) and so on until the name is free in Destination. That
// matters because QFile::rename in ExportLogs does not overwrite an existing file.
QString CLASS_TRACES_EXPORT::ArchiveName(QString const &Destination, QString const &CardId, QDateTime const &When)
{
    QString const Base = "TRV_BackupFile_" + CardId + "_" + When.toString("dd_MM_yyyy_HH_mm_ss");
    QString Name = Base + ".zip";
    for (int N = 1; QFileInfo::exists(Destination + "/" + Name); ++N)
        Name = Base + "(" + QString::number(N) + ").zip";
    return Name;
}

// The part of a key before the slash becomes an INI section, so Device/Dev is stored as Dev in
// section Device.
void CLASS_TRACES_EXPORT::WritePackage(QString const &Path) const
{
    QSettings Package(Path, QSettings::IniFormat);
    QStringList const &Src = VAR_EVT_SRC_INTERNAL;
    CLASS_VARS *Dev = xDEV_Desc;
    Package.setValue("Device/Dev", EnumName(Dev, Dev != nullptr ? Dev->Get(Src, {}).toInt() : 0));
    Package.setValue("Device/DevPlatform", VarsHelpers_GetOr(xDEV_PLATFORM_Desc, Src, {}, 0).toInt());
    Package.setValue("Device/DevSerial", VarsHelpers_GetOr(xDEVICE_SERIAL_NUM_Desc, Src, {}, QString()).toString());
    Package.setValue("Device/DevRef", VarsHelpers_GetOr(xDEVICE_REF_Desc, Src, {}, 0).toUInt());
    if (xLAN_MAC_ADDRESS_Desc != nullptr)
        Package.setValue("Device/DevMacAddr", NetworkFct_GetStringMacAddressFromVariable(xLAN_MAC_ADDRESS_Desc));

    QMap<QString, int> Cards;
    if (CLASS_VARS *CardType = xCARD_TYPE_Desc)
    {
        CLASS_VARS_INDEX const *Index = CardType->GetIndex();
        QList<int> Slots;
        if (Index != nullptr && Index->GetNumberOfDimensions() > 0)
            Slots = CardType->GetDimInList(Index->GetDim(0));
        for (int Slot : Slots)
        {
            int const Type = CardType->Get(Src, {Slot}).toInt();
            // Types above 10 are logged and left out; 0, 1 and 6 to 9 are passed over silently.
            // Slots of types 3, 3, 7 and 10 add 2 under the name of type 3, 1 under that of type
            // 10 and nothing for 7.
            if (Type > 10)
            {
                QvTracesLevelError(EXPORT_LOCATION("ExportLogs") + "Card Unknow please update card List", 0);
                continue;
            }
            if (Type == 2 || Type == 3 || Type == 4 || Type == 5 || Type == 10)
                Cards[EnumName(CardType, Type)] += 1;
        }
    }
    for (auto It = Cards.cbegin(); It != Cards.cend(); ++It)
        Package.setValue("Cards/" + It.key(), It.value());

    Package.setValue("Var/VerVar", VarsHelpers_GetOr(xVER_VAR_Desc, Src, {}, 0).toInt());
    Package.setValue("Var/Firmware", VarsHelpers_GetOr(xVER_UPDATER_Desc, Src, {}, QString()).toString());
    CLASS_DEVICE_COUNTER const *Counter =
        MiscRequestsHandlerObj != nullptr ? MiscRequestsHandlerObj->GetDeviceCounter() : nullptr;
    Package.setValue("Stats/CounterTime", Counter != nullptr ? Counter->GetTimeUseBeforeLastReset() : 0u);
    Package.setValue("Stats/CounterCycle", Counter != nullptr ? Counter->GetStartupCyclesBeforeLastReset() : 0u);
    Package.setValue("Stats/CounterTimeFactory", Counter != nullptr ? Counter->GetTimeUseTotal() : 0u);
    Package.setValue("Stats/CounterCycleFactory", Counter != nullptr ? Counter->GetStartupCyclesTotal() : 0u);
    // QSettings buffers its keys; this puts them on disk, where the zip run expects the file.
    Package.sync();
}

// The process runs inside ExportFolder so that entries are named from package.ini and TRV_Logs on,
// without the staging path; Archive must therefore be absolute. The option -r takes in folder
// contents, and -m deletes the staged files once they are archived. Error is written only on
// failure and must not be null.
bool CLASS_TRACES_EXPORT::Zip(QString const &Archive, QStringList const &Members, QString *Error) const
{
    CLASS_UTILS_QVPROCESS Process(true, true);
    Process.setWorkingDirectory(ExportFolder);
    bool const Ok =
        Process.ShellProcessStart(QStringLiteral("zip"),
                                  QStringList{QStringLiteral("-r"), QStringLiteral("-m"), Archive} + Members,
                                  ZipStartTimeout, ZipFinishTimeout) &&
        Process.GetLastShellStatus();
    if (!Ok)
        *Error = Process.errorString();
    return Ok;
}

// Returns 0 for success, 1 for too little space, 2 for a failed move, 3 for a failed zip and 5
// when the staging folder cannot be made. Creating that folder also creates tmp/, which the
// archive needs.
quint8 CLASS_TRACES_EXPORT::ExportLogs(QString const &Destination)
{
    if (!QDir().mkpath(ExportFolder))
    {
        QvTracesLevelError(
            EXPORT_LOCATION("ExportLogs") + "Cannot create temporary export directory at : " + ExportFolder, 0);
        return 5;
    }
    // Takes subfolders only; files lying directly in TraceFolder are not exported.
    QStringList const Folders = TraceFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    QString const CardId = QString::number(VarsHelpers_GetOr(xCARD_ID_Desc, VAR_EVT_SRC_INTERNAL, {0}, 0).toInt());
    QString const Name = ArchiveName(Destination, CardId, QDateTime::currentDateTime());
    QString const TmpArchive = TmpFolder + Name;
    QString const Archive = QDir::current().absolutePath() + "/" + TmpArchive;
    // A stale archive of the same name would be extended instead of replaced.
    QFile::remove(TmpArchive);

    WritePackage(ExportFolder + PackageName);
    // The description and every folder's copy go into the archive in one zip run.
    QStringList Members{PackageName};
    for (QString const &Folder : Folders)
    {
        QString const Member = LogsFolder + "/" + Folder;
        // Made even if it stays empty, since its name is passed to zip as a member. Links and
        // nested subfolders are not copied into it.
        QDir().mkpath(ExportFolder + Member);
        QFileInfoList const Files =
            QDir(TraceFolder.filePath(Folder)).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
        // A file that cannot be copied is logged and missing from the archive, but does not change
        // the result.
        for (QFileInfo const &File : Files)
            if (!QFile::copy(File.filePath(), ExportFolder + Member + "/" + File.fileName()))
                QvTracesLevelError(EXPORT_LOCATION("ExportLogs") + "Cannot export log file : " + File.filePath(), 0);
        Members << Member;
    }
    QString Error;
    if (!Zip(Archive, Members, &Error))
    {
        QDir(ExportFolder).removeRecursively();
        QFile::remove(TmpArchive);
        QvTracesLevelError(Folders.isEmpty() ? EXPORT_LOCATION("ExportLogs") + "Cannot create zip file for the " +
                                                   PackageName + "(" + Error + ")"
                                             : EXPORT_LOCATION("ExportLogs") + "Cannot export directory : " +
                                                   Folders.join(", ") + " (" + Error + ")",
                           0);
        return 3;
    }
    QDir(ExportFolder).removeRecursively();

    qint64 const Size = QFileInfo(TmpArchive).size();
    // The free space must exceed the size: an archive of 1000 bytes needs at least 1001.
    if (DiskFct_GetFreePartitionSpace(Destination) > Size)
    {
        QString const Target = Destination + "/" + Name;
        // If the target is on another file system, Qt falls back to copying the file and removing
        // the source. LastArchivePath changes only on success.
        if (QFile::rename(TmpArchive, Target))
        {
            LastArchivePath = Target;
            return 0;
        }
        QFile::remove(TmpArchive);
        QvTracesLevelError(EXPORT_LOCATION("ExportLogs") + "Cannot move export log file", 0);
        return 2;
    }
    SetStatus(STATUS_NO_FREE_SPACE);
    QFile::remove(TmpArchive);
    QvTracesLevelError(EXPORT_LOCATION("ExportLogs") + "Cannot move export log file because no free space available",
                       0);
    return 1;
}

void CLASS_TRACES_EXPORT::AddUserMarkingInInformationsLogFile(CLASS_VARS *, QStringList const &, int,
                                                              QVariant const &Value)
{
    // A false value writes no marker line.
    if (Value.toBool())
        QvTracesLevelInfo(EXPORT_LOCATION("AddUserMarkingInInformationsLogFile") + "**** USER MARKING ****", 0);
}

#include "moc_TRACES_ClassExport.cpp"
