/*
 * Keeps numbered still pictures on disk and mirrors them in the xSTILL_ variables. Construction
 * points the link of each number at a black picture; StartupInit then registers what the folder
 * already holds, and has to run before imports because free numbers are judged from the variables,
 * not from the disk. Both import paths prepare the files under a fresh generated name and register
 * the still last through RegisterImported and AddInStillLibrary. Requests arrive as queued
 * variable events, whose slots read further variables for their parameters and answer through
 * status variables. StillCount changes together with the entries and decides early whether an
 * import has room.
 */
#include "FRAME_ClassLibraryStorageManager.h"

#include "FRAME_Helpers.h"
#include "MISC/DiskFct_Helpers.h"
#include "MISC/WebAppFct_Helpers.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Durability.h"
#include "QT_UTILS/UTILS_FreeName.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSettings>
#include <QUuid>

#include <cstring>


// Has to be a macro: __LINE__ then gives the line of the trace call, where a function would report
// its own line each time.
#define STORAGE_LOCATION(Function)                                                                 \
    (QStringLiteral("FRAME_LIBRARY/FRAME_ClassLibraryStorageManager ") + QLatin1String(Function) + \
     QStringLiteral("() Line ") + QString::number(__LINE__) + QStringLiteral(" "))

// Starts null, and neither the constructor nor the destructor touches it, so whoever owns the
// object must keep this pointer in step with the object's life.
CLASS_LIBRARY_STORAGE_MANAGER *FrameLibMonitorObj = nullptr;

namespace
{
// Part of the on-disk format. With another prefix StartupInit would find no side file for the
// stills already stored and would delete their pictures.
QString const INFO_PREFIX = QStringLiteral("INFO_");
// WriteSideFile stores under these keys and StartupInit reads them back; a side file without the
// name key counts as corrupted and costs the still its files.
QString const KEY_NAME = QStringLiteral("Name");
QString const KEY_SLOT = QStringLiteral("Slot");

// Import limits; each limit itself passes.
qint64 const MAX_FILE_SIZE = 39321600;
// The side limits alone would allow 16384 x 8192 = 134217728 pixels, so the pixel limit is the one
// that stops large pictures: at full width it leaves 600 rows, at full height 1200 columns.
int const MAX_HEIGHT = 8192;
int const MAX_WIDTH = 16384;
int const MAX_PIXEL_SIZE = 9830400;

// The values are published as they are in xSTILL_IMPORT_STATUS, and CheckImportLimits returns them
// as plain int, so renumbering changes what clients see.
enum
{
    IMPORT_IN_TRANSITION = 1,
    IMPORT_FINISH = 2,
    IMPORT_NO_SLOT_AVAILABLE = 3,
    IMPORT_NO_FILE = 4,
    IMPORT_SIZE_MAX = 5,
    IMPORT_NO_FREE_SPACE = 6,
    IMPORT_INCORRECT_FORMAT = 7,
    IMPORT_PIXEL_HEIGHT_MAX = 8,
    IMPORT_PIXEL_WIDTH_MAX = 9,
    IMPORT_PIXEL_SIZE_MAX = 10,
    IMPORT_CORRUPTED_FILE = 11,
};

// Published in xSTILL_EXPORT_STATUS. The numbering is separate from the import's: 3 means no still
// here but no free slot there.
enum
{
    EXPORT_IN_TRANSITION = 1,
    EXPORT_FINISH = 2,
    EXPORT_NO_STILL = 3,
    EXPORT_INVALID_PATH = 4,
    EXPORT_NO_FREE_SPACE = 5,
    EXPORT_COPY = 6,
};

// Prefixes without testing whether the path is already absolute, so the library and icon folders
// are expected to be relative to the working directory: "a/b" under "/data" becomes "/data/a/b".
QString Absolute(QString const &Relative)
{
    return QDir::currentPath() + "/" + Relative;
}

// Both bounds belong to the library: the loops run from LibraryMin() up to and including
// LibraryMax().
int LibraryMin()
{
    return DIM_STILL_LIBRARY_Desc->GetMinValue();
}

int LibraryMax()
{
    return DIM_STILL_LIBRARY_Desc->GetMaxValue();
}

bool LinkStill(int Number, QString const &Target, std::function<void()> const &Done)
{
    return FrameHlp_CreateLinkOfThumbnail(Target, QString::number(Number) + QStringLiteral(".png"),
                                          CLASS_LIBRARY_STORAGE_MANAGER::LinkFolderPath(), Done);
}

// Same link, but with the counter on xSTILL_SNAPSHOT_NEW for this number as the callback. Use this
// form when a link changes at run time; the start-up path counts separately in TakeStartFiles.
bool LinkStill(int Number, QString const &Target)
{
    return LinkStill(Number, Target, FrameHlp_LinkChangeCounter(xSTILL_SNAPSHOT_NEW_Desc, Number));
}

// Steps of MakeStartFiles before the links: the three folders, the black picture.
size_t const START_FOLDERS = 3;
// Index of the first link result, 4: entries 0 to 2 are the folders and entry 3 is the black
// picture.
size_t const START_LINKS = START_FOLDERS + 1;

// Stored pictures have no extension: the format comes from the content.
void OpenPicture(QImageReader &Reader, QString const &Path)
{
    Reader.setDecideFormatFromContent(true);
    Reader.setFileName(Path);
}

// Read and write for the owner, read for everyone else (0644).
void SetPicturePermissions(QString const &Path)
{
    QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                    QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

// Backslashes are refused as well as slashes. "a/b.png" and ".." fail, while "a..b.png" passes
// because dots matter only when they are the whole name.
bool IsPlainFileName(QString const &Name)
{
    return !Name.isEmpty() && Name != "." && Name != ".." && !Name.contains('/') && !Name.contains('\\');
}

// Answer is the source list that SLOT_NewExportRequest builds for the requesting client; import
// status goes out under the internal source instead.
void SetExportStatus(QStringList const &Answer, int Status)
{
    xSTILL_EXPORT_STATUS_Desc->SetVarSigned(Answer, Status, {});
}
}

// Both folder paths must end in "/", since file names are appended to them directly throughout the
// class.
CLASS_LIBRARY_STORAGE_MANAGER::CLASS_LIBRARY_STORAGE_MANAGER(QString const &Library, QString const &Icons)
    : QObject(nullptr), LibraryPath(Library), IconsFolderPath(Icons), StillCount(0)
{
    // Default operations. They are called without a test for emptiness, which holds because
    // SetFileOperations ignores empty replacements.
    Files.Copy = [](QString const &Source, QString const &Destination) { return QFile::copy(Source, Destination); };
    Files.FreeSpace = [](QString const &Path) { return DiskFct_GetFreePartitionSpace(Path); };

    // Queued, so a slot runs from the event loop after the variable's setter has returned, and the
    // object's thread needs a running event loop. A connection added here also needs its
    // counterpart in DisconnectFrameStorage.
    connect(xSTILL_IMPORT_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_LIBRARY_STORAGE_MANAGER::SLOT_NewImportRequest, Qt::QueuedConnection);
    connect(xSTILL_EXPORT_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_LIBRARY_STORAGE_MANAGER::SLOT_NewExportRequest, Qt::QueuedConnection);
    connect(xSTILL_ERASE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_LIBRARY_STORAGE_MANAGER::SLOT_RemoveStill, Qt::QueuedConnection);
    connect(xSTILL_ERASE_ALL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_LIBRARY_STORAGE_MANAGER::SLOT_RemoveAll, Qt::QueuedConnection);
    connect(xINT_FRM_RATE_STATUS_RATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_LIBRARY_STORAGE_MANAGER::SLOT_VirChangedRequest, Qt::QueuedConnection);

    TakeStartFiles();
}

// Failures are traced and start-up goes on, so the object exists even when a folder, the black
// picture or a link could not be made.
void CLASS_LIBRARY_STORAGE_MANAGER::TakeStartFiles()
{
    std::vector<bool> const Made = MakeStartFiles(LibraryPath, IconsFolderPath);
    // Same order as the folders in MakeStartFiles, because the trace picks the path by the index
    // of the failed step.
    QStringList const Folders{LibraryPath, IconsFolderPath, LinkFolderPath()};
    for (size_t Step = 0; Step < START_FOLDERS; ++Step)
        if (!Made[Step])
            QvTracesLevelError(STORAGE_LOCATION("CLASS_LIBRARY_STORAGE_MANAGER") +
                                   "Failed to create directory for the frame library, path :" + Folders.at(int(Step)),
                               0);
    if (!Made[START_FOLDERS])
        QvTracesLevelError(STORAGE_LOCATION("CLASS_LIBRARY_STORAGE_MANAGER") +
                               "Failed to save black thumbnail file at path " + BlackPicturePath(),
                           0);
    for (int Number = LibraryMin(); Number <= LibraryMax(); ++Number)
    {
        // Results are found by position: with a lowest number of 1, still 3 is at 4 + (3 - 1) = 6.
        // The counter callable is run here directly, as MakeStartFiles passes no callback, and
        // only for links that were made.
        if (Made[START_LINKS + size_t(Number - LibraryMin())])
            FrameHlp_LinkChangeCounter(xSTILL_SNAPSHOT_NEW_Desc, Number)();
        else
            QvTracesLevelError(STORAGE_LOCATION("CLASS_LIBRARY_STORAGE_MANAGER") +
                                   "Failed to create thumbnail soft link of still " + QString::number(Number),
                               0);
    }
}

// Each step is tried even when an earlier one failed, so the vector has the same length and layout
// every time; TakeStartFiles indexes it without checking the size.
std::vector<bool> CLASS_LIBRARY_STORAGE_MANAGER::MakeStartFiles(QString const &Library, QString const &Icons)
{
    std::vector<bool> Made;
    for (QString const &Folder : {Library, Icons, LinkFolderPath()})
        Made.push_back(QDir().mkpath(Folder));
    QString const Black = BlackPicturePath();
    Made.push_back(FrameHlp_GenerateBlackThumbnail(Black));
    // Every number gets the black picture first, which also replaces links left by an earlier run;
    // StartupInit later points the occupied numbers at their own thumbnails.
    for (int Number = LibraryMin(); Number <= LibraryMax(); ++Number)
        Made.push_back(LinkStill(Number, Black, nullptr));
    return Made;
}

CLASS_LIBRARY_STORAGE_MANAGER::~CLASS_LIBRARY_STORAGE_MANAGER() = default;

QString CLASS_LIBRARY_STORAGE_MANAGER::GetPrependNameInfo() const
{
    return INFO_PREFIX;
}

// Absolute because it serves as a link target: a relative target would be resolved from the folder
// of the link, not from the working directory.
QString CLASS_LIBRARY_STORAGE_MANAGER::BlackPicturePath()
{
    return Absolute(QStringLiteral("QV_USER_LIB/Frame/NO_FRAME.png"));
}

QString CLASS_LIBRARY_STORAGE_MANAGER::LinkFolderPath()
{
    return QStringLiteral("QV_APPS/webapp-bundle/dist/storage/tmp_ram/StillLibraryThumbnails/");
}

// An empty member leaves the current operation in place, so one of the two can be replaced alone
// and neither ever becomes uncallable.
void CLASS_LIBRARY_STORAGE_MANAGER::SetFileOperations(T_FILE_OPERATIONS const &Operations)
{
    if (Operations.Copy)
        Files.Copy = Operations.Copy;
    if (Operations.FreeSpace)
        Files.FreeSpace = Operations.FreeSpace;
}

// A file that cannot be removed is traced and the rest are still tried. With OnlyExisting set,
// missing files are skipped silently, so error paths may list files that were perhaps never
// created.
void CLASS_LIBRARY_STORAGE_MANAGER::RemoveFiles(QStringList const &Paths, bool OnlyExisting, char const *Function)
{
    for (QString const &Path : Paths)
    {
        // exists() follows links and is false for a link whose target is gone; the second test
        // lets such a dangling link be removed too.
        if (OnlyExisting && !QFileInfo(Path).exists() && !QFileInfo(Path).isSymLink())
            continue;
        if (!QFile::remove(Path))
            QvTracesLevelError(STORAGE_LOCATION(Function) + "Failed to remove " + Path, 0);
    }
}

// The side file goes first. If the sequence stops after it, StartupInit finds a picture without
// side file and removes the remains; a side file left alone would be skipped by that scan and stay
// for good.
void CLASS_LIBRARY_STORAGE_MANAGER::DeleteStillFiles(QString const &StoredName, char const *Function)
{
    RemoveFiles({LibraryPath + INFO_PREFIX + StoredName, LibraryPath + StoredName, IconsFolderPath + StoredName}, true,
                Function);
}

// Compares whole KiB and keeps a margin: for 5000 bytes the right side is 4 + 1 = 5, so at least 6
// KiB (6144 bytes) must be free. A file that would fill the partition exactly is refused.
bool CLASS_LIBRARY_STORAGE_MANAGER::HasRoomFor(qint64 Size) const
{
    qint64 const Free = Files.FreeSpace(LibraryPath);
    return Free / 1024 > Size / 1024 + 1;
}

// A fresh name lets a new picture lie beside the one it replaces until the old files are deleted.
// UUID text holds only hex digits and dashes, so it can never contain the side-file prefix that
// the scan skips.
QString CLASS_LIBRARY_STORAGE_MANAGER::NewStoredName() const
{
    QString Name;
    do
        Name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    while (QFileInfo::exists(LibraryPath + Name));
    return Name;
}

void CLASS_LIBRARY_STORAGE_MANAGER::SetImportStatus(int Status)
{
    xSTILL_IMPORT_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Status, {});
}

// ---------------------------------------------------------------------------
// Registration and start-up scan

void CLASS_LIBRARY_STORAGE_MANAGER::AddInStillLibrary(QFileInfo const &Picture, QString const &Name, int Number,
                                                      int Width, int Height, unsigned int FrameRate)
{
    std::vector<int> const Index{Number};
    // A newly registered still starts as not used, whatever the previous holder of the number was.
    xSTILL_IS_USED_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, Index);
    xSTILL_FILENAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, Name, Index);
    xSTILL_HASHNAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, Picture.fileName(), Index);
    // The variable holds 32 bits. An upload is at most 39321600 bytes, so the mask leaves it
    // unchanged; a file of 4 GiB plus 10 bytes found in the folder would show as 10.
    xSTILL_FILESIZE_Desc->SetVarUnsigned(VAR_EVT_SRC_INTERNAL, static_cast<unsigned int>(Picture.size() & 0xFFFFFFFF),
                                         Index);
    xSTILL_FILE_IMAGE_HEIGHT_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Height, Index);
    xSTILL_FILE_IMAGE_WIDTH_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Width, Index);
    // Set after the names and sizes, so whoever reacts to the entry becoming valid finds those
    // filled in. The capability is written last.
    xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, Index);
    xSTILL_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL,
                                         FrameHlp_CalculateFrameCapability(FrameRate, QSize(Width, Height)), Index);
}

// Takes each picture in turn: checks its side file, restores a missing thumbnail, moves the link
// from the black picture to the thumbnail, then registers the entry. It adds to StillCount without
// resetting it, so it is meant for one run on a new object.
void CLASS_LIBRARY_STORAGE_MANAGER::StartupInit()
{
    // The list is complete before the loop starts, so deleting files inside the loop does not
    // disturb the iteration.
    QFileInfoList const Listed = QDir(LibraryPath).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    unsigned int const FrameRate = xINT_FRM_RATE_STATUS_RATE_Desc->LinearGetVarUnsignedValue(VAR_EVT_SRC_INTERNAL, 0);

    for (QFileInfo const &File : Listed)
    {
        QString const Name = File.fileName();
        QString const Path = File.absoluteFilePath();
        // Side files are reached through their picture, not on their own. The test matches the
        // prefix anywhere in the name, so a picture with "INFO_" in the middle of its name is
        // skipped as well.
        if (Name.contains(INFO_PREFIX))
            continue;
        QString const InfoPath = File.absolutePath() + "/" + INFO_PREFIX + Name;
        if (!QFileInfo::exists(InfoPath))
        {
            QvTracesLevelError(STORAGE_LOCATION("StartupInit") + "Frame file " + Path + " do not have its INFO file",
                               0);
            // Without a side file neither the number nor the display name is known, so the picture
            // cannot be given a place; its thumbnail goes with it.
            RemoveFiles({Path, IconsFolderPath + Name}, true, "StartupInit");
            continue;
        }

        int Number = 0;
        QString StillName;
        {
            QSettings Info(InfoPath, QSettings::IniFormat);
            // A missing slot reads as 65535, which lies outside a library of 200 numbers and so
            // fails the range test below.
            Number = Info.value(KEY_SLOT, 65535).toInt();
            StillName = Info.value(KEY_NAME).toString();
            bool const Sound = Info.status() == QSettings::NoError && Info.contains(KEY_NAME) &&
                               Number >= LibraryMin() && Number <= LibraryMax();
            if (!Sound)
            {
                QvTracesLevelError(
                    STORAGE_LOCATION("StartupInit") + "Frame file " + Path + " has a corrupted INFO file", 0);
                RemoveFiles({Path, InfoPath, IconsFolderPath + Name}, true, "StartupInit");
                continue;
            }
        }

        QString const Thumbnail = IconsFolderPath + Name;
        // The thumbnail is rebuilt only when missing; an existing one is taken as it is.
        if (!QFileInfo::exists(Thumbnail) && !FrameHlp_CreateThumbnail(File, Absolute(Thumbnail)))
        {
            // Only an unreadable picture is dropped; one whose thumbnail could
            // not be written (full disk) stays registered.
            QImageReader Reader;
            OpenPicture(Reader, Path);
            if (!Reader.canRead())
            {
                RemoveFiles({Path, InfoPath}, true, "StartupInit");
                continue;
            }
        }

        // A failed link costs only the preview: the error is traced and the still is registered
        // all the same.
        if (!LinkStill(Number, Absolute(Thumbnail)))
            QvTracesLevelError(STORAGE_LOCATION("StartupInit") + "Failed to create thumbnail soft link of still " +
                                   QString::number(Number),
                               0);
        QImageReader Reader;
        OpenPicture(Reader, Path);
        // QImageReader takes the size from the picture's header where the format allows it, so the
        // scan need not decode whole pictures.
        QSize const Size = Reader.size();
        AddInStillLibrary(File, StillName, Number, Size.width(), Size.height(), FrameRate);
        ++StillCount;
    }
}

// ---------------------------------------------------------------------------
// Import

int GetFirstFreeStillIndex()
{
    // Free means not valid in the variables; the disk is not consulted. Before StartupInit has
    // run, this would offer numbers that stored pictures already hold.
    for (int Number = DIM_STILL_LIBRARY_Desc->GetMinValue(); Number <= DIM_STILL_LIBRARY_Desc->GetMaxValue(); ++Number)
        if (!xSTILL_IS_VALID_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {Number}))
            return Number;
    return -1;
}

// Keeps the given name when it is plain and unused in both folders, otherwise draws UUIDs until
// one is unused. "a.png" comes back unchanged if free; "../a.png" is replaced at once.
QString CLASS_LIBRARY_STORAGE_MANAGER::CreateNewHashnameToImport(QString const &FileName) const
{
    // A name that is not a plain file name would leave the library folders.
    QString Candidate = IsPlainFileName(FileName) ? FileName : QUuid::createUuid().toString(QUuid::WithoutBraces);
    while (QFileInfo::exists(IconsFolderPath + Candidate) || QFileInfo::exists(LibraryPath + Candidate))
        Candidate = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return Candidate;
}

// Request 1 takes the first free number, 2 takes the number in xSTILL_IMPORT_SLOT_NUMBER, and 0 is
// ignored. Other values pass through the checks and end as "no slot available". The order of the
// steps keeps a still that is being replaced untouched until the new picture and its side file are
// stored.
void CLASS_LIBRARY_STORAGE_MANAGER::SLOT_NewImportRequest(CLASS_VARS *, QStringList const &, int,
                                                          QVariant const &TypeOfRequest)
{
    // Only the low byte counts: 258 acts as 2, and 256 acts as 0 and does nothing.
    unsigned int const Request = TypeOfRequest.toUInt() & 0xFF;
    if (Request == 0)
        return;
    SetImportStatus(IMPORT_IN_TRANSITION);

    // The upload must be a regular file inside the web application's folder
    // (relative names) or the session folder (absolute names): it is deleted.
    QString const Requested = xSTILL_IMPORT_FILENAME_Desc->GetString(VAR_EVT_SRC_INTERNAL, {});
    QString const Source = WebAppFct_GetRealPath(Requested);
    QString const Allowed = QDir(Requested).isRelative() ? WEBAPP_BUNDLE_FOLDER : QDir::currentPath();
    QFileInfo const SourceInfo(Source);
    if (!QFileInfo::exists(Source))
    {
        SetImportStatus(IMPORT_NO_FILE);
        return;
    }
    // This refusal and the one above leave the disk alone. The path has not yet been accepted as
    // an upload, so it must not reach Refuse, which deletes it.
    if (!WebAppFct_IsPathInside(Source, Allowed) || !SourceInfo.isFile())
    {
        QvTracesLevelError(STORAGE_LOCATION("SLOT_NewImportRequest") + "Refused to import " + Source +
                               ": not a file inside " + Allowed,
                           0);
        SetImportStatus(IMPORT_NO_FILE);
        return;
    }
    // From here on the upload is consumed whatever the outcome: each later exit deletes Source,
    // either through Refuse or directly.
    auto Refuse = [&Source, this](int Status) {
        QFile::remove(Source);
        SetImportStatus(Status);
    };

    // Replacing needs no free number, so a full library stops only the other requests. Testing the
    // count here avoids copying a picture that has nowhere to go.
    if (Request != 2 && StillCount >= LibraryMax())
        return Refuse(IMPORT_NO_SLOT_AVAILABLE);
    if (SourceInfo.size() > MAX_FILE_SIZE)
        return Refuse(IMPORT_SIZE_MAX);
    // Upload and library copy exist side by side until the end, so the full size of the file must
    // still be free.
    if (!HasRoomFor(SourceInfo.size()))
        return Refuse(IMPORT_NO_FREE_SPACE);
    QSize Size;
    int const Limits = CheckImportLimits(Source, SourceInfo.size(), Size);
    if (Limits != IMPORT_FINISH)
        return Refuse(Limits);

    QString const Stored = NewStoredName();
    QString const Picture = LibraryPath + Stored;
    QString const Thumbnail = IconsFolderPath + Stored;
    QString const InfoPath = LibraryPath + INFO_PREFIX + Stored;
    // Also serves as the decoding test: the limits check looks only at the header, so a picture
    // with a sound header and broken data shows up here, before anything is copied to the library.
    if (!FrameHlp_CreateThumbnail(SourceInfo, Thumbnail))
    {
        RemoveFiles({Thumbnail}, true, "SLOT_NewImportRequest");
        return Refuse(IMPORT_CORRUPTED_FILE);
    }

    // The number to replace is read once; the replaced still's files are
    // deleted only once the new picture is safely in the library.
    int const Target = Request == 2 ? xSTILL_IMPORT_SLOT_NUMBER_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}) : -1;
    // A failed copy can leave part of the file behind, so the destination is removed along with
    // the thumbnail.
    if (!Files.Copy(Source, Picture))
    {
        QvTracesLevelError(STORAGE_LOCATION("SLOT_NewImportRequest") + "Failed to copy frame to " + Absolute(Picture),
                           0);
        QFile::remove(Source);
        RemoveFiles({Absolute(Picture), Thumbnail}, true, "SLOT_NewImportRequest");
        SetImportStatus(IMPORT_NO_FREE_SPACE);
        return;
    }
    SetPicturePermissions(Picture);
    // The picture's data must be on disk before a side file refers to it; otherwise a power cut
    // could leave a registered still with an incomplete picture.
    if (!PictureOnDisk(Picture, "SLOT_NewImportRequest"))
    {
        QFile::remove(Source);
        RemoveFiles({Absolute(Picture), Thumbnail}, true, "SLOT_NewImportRequest");
        SetImportStatus(IMPORT_NO_FREE_SPACE);
        return;
    }

    // The first free number is looked up only now, and is -1 when the library is full. Request 1
    // with numbers 1 and 2 taken gives 3; request 2 gives the number read earlier.
    int const Number = Request == 1 ? GetFirstFreeStillIndex() : Request == 2 ? Target : -1;
    if (Number < 0)
    {
        RemoveFiles({InfoPath, Absolute(Picture), Thumbnail}, true, "SLOT_NewImportRequest");
        return Refuse(IMPORT_NO_SLOT_AVAILABLE);
    }
    QString const StillName = SourceInfo.fileName();
    // Once the side file is stored, the next start-up scan will find the still. On failure the
    // three new files are removed, and the still to be replaced has lost nothing.
    if (!WriteSideFile(Stored, StillName, Number, "SLOT_NewImportRequest"))
    {
        RemoveFiles({InfoPath, Absolute(Picture), Thumbnail}, true, "SLOT_NewImportRequest");
        return Refuse(IMPORT_NO_FREE_SPACE);
    }
    // Read before registration changes the entry. Request 2 on an empty number is not a
    // replacement, so it deletes nothing and raises StillCount.
    bool const Replaces = Request == 2 && xSTILL_IS_VALID_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {Number});
    // The old stored name must be fetched now, because AddInStillLibrary overwrites
    // xSTILL_HASHNAME with the new one.
    if (Replaces)
        DeleteStillFiles(xSTILL_HASHNAME_Desc->GetString(VAR_EVT_SRC_INTERNAL, {Number}), "SLOT_NewImportRequest");
    QFile::remove(Source);
    RegisterImported(Number, Stored, StillName, Size, Replaces, "SLOT_NewImportRequest");
    // Published last, so a client that sees the import finished finds the entry filled in.
    SetImportStatus(IMPORT_FINISH);
}

// Tests run from cheap to costly, and the first limit exceeded decides the result. No object state
// is used. Size is written once the header can be read, so it may also be set when a limit is then
// refused.
int CLASS_LIBRARY_STORAGE_MANAGER::CheckImportLimits(QString const &Path, qint64 FileSize, QSize &Size)
{
    if (FileSize > MAX_FILE_SIZE)
        return IMPORT_SIZE_MAX;
    {
        QImageReader Reader;
        OpenPicture(Reader, Path);
        if (!Reader.canRead())
            return IMPORT_INCORRECT_FORMAT;
        Size = Reader.size();
    }
    // A reader can recognise a format and still be unable to tell its size; such a picture is
    // refused because no limit could be applied to it.
    if (!Size.isValid())
        return IMPORT_INCORRECT_FORMAT;
    if (Size.height() > MAX_HEIGHT)
        return IMPORT_PIXEL_HEIGHT_MAX;
    if (Size.width() > MAX_WIDTH)
        return IMPORT_PIXEL_WIDTH_MAX;
    // The product is formed in 64 bits. 16384 x 600 = 9830400 just passes; one more row gives
    // 9846784 and is refused.
    if (qint64(Size.width()) * Size.height() > MAX_PIXEL_SIZE)
        return IMPORT_PIXEL_SIZE_MAX;
    return IMPORT_FINISH;
}

bool CLASS_LIBRARY_STORAGE_MANAGER::PictureOnDisk(QString const &Picture, char const *Function)
{
    // Its data; its name goes with the side file's (the same folder), both
    // before a still it replaces is removed.
    int const Failed = UTILS_SyncPath(QFile::encodeName(Picture).constData(), false);
    if (Failed == 0)
        return true;
    // A result other than 0 is treated as a system error number, which strerror turns into the
    // trace text.
    QvTracesLevelError(STORAGE_LOCATION(Function) + "Failed to store " + Absolute(Picture) + ": " +
                           QString::fromLocal8Bit(std::strerror(Failed)),
                       0);
    return false;
}

// Success is reported only after UTILS_StoreSettings returns 0, not after setValue, which merely
// changes the settings in memory. Still 5 named "logo.png" is stored as Name=logo.png and Slot=5.
// The callers delete a file that could not be stored.
bool CLASS_LIBRARY_STORAGE_MANAGER::WriteSideFile(QString const &Stored, QString const &Name, int Number,
                                                  char const *Function)
{
    QString const InfoPath = LibraryPath + INFO_PREFIX + Stored;
    QSettings Info(InfoPath, QSettings::IniFormat);
    Info.setValue(KEY_NAME, Name);
    Info.setValue(KEY_SLOT, Number);
    int const Failed = UTILS_StoreSettings(Info);
    if (Failed == 0)
        return true;
    QvTracesLevelError(STORAGE_LOCATION(Function) + "Failed to write " + InfoPath + ": " +
                           QString::fromLocal8Bit(std::strerror(Failed)),
                       0);
    return false;
}

// Expects the picture, thumbnail and side file to be in place already and the files of a replaced
// still to be gone. It cannot fail: a link error is only traced.
void CLASS_LIBRARY_STORAGE_MANAGER::RegisterImported(int Number, QString const &Stored, QString const &Name,
                                                     QSize const &Size, bool Replaces, char const *Function)
{
    if (!LinkStill(Number, Absolute(IconsFolderPath + Stored)))
        QvTracesLevelError(
            STORAGE_LOCATION(Function) + "Failed to create thumbnail soft link of still " + QString::number(Number), 0);
    // A replaced still is seen to leave the library and come back.
    if (Replaces)
        xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {Number});
    else
        ++StillCount;
    // The file information is built anew from the stored name, so the published size and stored
    // name are those of the library file and not of the upload.
    AddInStillLibrary(QFileInfo(LibraryPath + Stored), Name, Number, Size.width(), Size.height(),
                      xINT_FRM_RATE_STATUS_RATE_Desc->LinearGetVarUnsignedValue(VAR_EVT_SRC_INTERNAL, 0));
}

// Import of a picture held in memory. The result is returned instead of published in
// xSTILL_IMPORT_STATUS, and StillIndex matters only when IsSpecificSlot is set.
CLASS_LIBRARY_STORAGE_MANAGER::T_LIB_IMPORT_IMAGE_STATUS CLASS_LIBRARY_STORAGE_MANAGER::ImportImageFromQImage(
    QImage const &RawImage, QString const &ImageName, bool IsSpecificSlot, int StillIndex)
{
    if (!IsSpecificSlot && StillCount >= LibraryMax())
        return LIB_IMPORT_IMAGE_NO_SLOT;
    if (IsSpecificSlot && (StillIndex < LibraryMin() || StillIndex > LibraryMax()))
        return LIB_IMPORT_IMAGE_NO_SLOT;
    if (RawImage.height() > MAX_HEIGHT)
        return LIB_IMPORT_IMAGE_HEIGHT_MAX;
    if (RawImage.width() > MAX_WIDTH)
        return LIB_IMPORT_IMAGE_WIDTH_MAX;
    // The int product cannot overflow, because both sides have already passed their limits: at
    // most 16384 x 8192 = 134217728. A null image counts as 0 x 0, passes here and is stopped when
    // save() fails.
    if (RawImage.width() * RawImage.height() > MAX_PIXEL_SIZE)
        return LIB_IMPORT_IMAGE_PIXEL_SIZE_MAX;

    QString const Stored = NewStoredName();
    // Encoded outside the library first, since the size of the PNG, needed for the free-space
    // test, is known only after writing.
    QString const Temporary = QStringLiteral("QV_TEMP/") + Stored;
    QString const Picture = LibraryPath + Stored;
    QString const Thumbnail = IconsFolderPath + Stored;
    QDir().mkpath(QStringLiteral("QV_TEMP"));
    // The format has to be named, because the path has no extension from which Qt could derive it.
    if (!RawImage.save(Temporary, "PNG", 52))
    {
        QFile::remove(Temporary);
        return LIB_IMPORT_IMAGE_WRITE_FAILED;
    }
    // The rename consumes the temporary file, so it is deleted only when this step fails. Too
    // little space and a failed rename give the same status.
    if (!HasRoomFor(QFileInfo(Temporary).size()) || !QFile::rename(Temporary, Picture))
    {
        QFile::remove(Temporary);
        return LIB_IMPORT_IMAGE_NO_FREE_SPACE;
    }
    // The thumbnail is attempted only after the picture has been synced; either failure removes
    // both files.
    if (!PictureOnDisk(Picture, "ImportImageFromQImage") || !FrameHlp_CreateThumbnail(QFileInfo(Picture), Thumbnail))
    {
        RemoveFiles({Picture, Thumbnail}, true, "ImportImageFromQImage");
        return LIB_IMPORT_IMAGE_WRITE_FAILED;
    }
    bool const Replaces = IsSpecificSlot && xSTILL_IS_VALID_Desc->GetBoolValue(VAR_EVT_SRC_INTERNAL, {StillIndex});
    if (Replaces)
        DeleteStillFiles(xSTILL_HASHNAME_Desc->GetStringValue(VAR_EVT_SRC_INTERNAL, {StillIndex}),
                         "ImportImageFromQImage");
    SetPicturePermissions(Picture);

    // A specific number has passed the range test at the top, so a negative value here can only
    // mean that no number is free.
    int const Number = IsSpecificSlot ? StillIndex : GetFirstFreeStillIndex();
    if (Number < 0 || !WriteSideFile(Stored, ImageName, Number, "ImportImageFromQImage"))
    {
        RemoveFiles({LibraryPath + INFO_PREFIX + Stored, Absolute(Picture), Thumbnail}, true, "ImportImageFromQImage");
        return Number < 0 ? LIB_IMPORT_IMAGE_NO_SLOT : LIB_IMPORT_IMAGE_NO_FREE_SPACE;
    }
    RegisterImported(Number, Stored, ImageName, RawImage.size(), Replaces, "ImportImageFromQImage");
    return LIB_IMPORT_IMAGE_OK;
}

// ---------------------------------------------------------------------------
// Export, removal and frame-rate changes

void CLASS_LIBRARY_STORAGE_MANAGER::SLOT_NewExportRequest(CLASS_VARS *, QStringList const &Sources, int,
                                                          QVariant const &Value)
{
    // 0 is ignored, 1 keeps an existing file by choosing another name, and any other value asks to
    // overwrite it.
    int const Request = Value.toInt();
    if (Request == 0)
        return;
    // The answers go to the client that asked.
    QStringList const Answer{VAR_EVT_SRC_INTERNAL.first(), QString(), Sources.value(1)};

    int const Number = xSTILL_EXPORT_STILL_NUMBER_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {});
    QString const Requested = xSTILL_EXPORT_PATH_Desc->GetString(VAR_EVT_SRC_INTERNAL, {});
    // The trailing slash is needed because file names are appended directly, and its length is
    // used later to cut the folder off the exported name.
    QString const Folder = WebAppFct_GetRealPath(Requested) + "/";
    QString const Bundle = WEBAPP_BUNDLE_FOLDER;
    // Only relative folders are confined to the web bundle. An absolute folder goes on to the
    // existence test and is covered by the overwrite rule further down.
    if (QDir(Requested).isRelative() && !WebAppFct_IsPathInside(Folder, Bundle))
    {
        QvTracesLevelError(
            STORAGE_LOCATION("SLOT_NewExportRequest") + "Refused export folder " + Folder + " outside " + Bundle, 0);
        return SetExportStatus(Answer, EXPORT_INVALID_PATH);
    }
    if (!QFileInfo(Folder).isDir())
        return SetExportStatus(Answer, EXPORT_INVALID_PATH);
    if (!xSTILL_IS_VALID_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {Number}))
        return SetExportStatus(Answer, EXPORT_NO_STILL);

    QString const Stored = xSTILL_HASHNAME_Desc->GetString(VAR_EVT_SRC_INTERNAL, {Number});
    // Takes the part after the last slash, so a display name cannot lead out of the folder:
    // "a/b.png" becomes "b.png". "a/" leaves nothing, and the stored name is used instead.
    QString FileName = xSTILL_FILENAME_Desc->GetString(VAR_EVT_SRC_INTERNAL, {Number}).section('/', -1);
    if (FileName.isEmpty() || FileName == "." || FileName == "..")
        FileName = Stored;
    // Requests refused above never show this status; they go straight to their error.
    SetExportStatus(Answer, EXPORT_IN_TRANSITION);

    QFileInfo const Picture(LibraryPath + Stored);
    if (!Picture.exists())
    {
        QvTracesLevelError(STORAGE_LOCATION("SLOT_NewExportRequest") + "File " + Stored + " is missing in library", 0);
        return SetExportStatus(Answer, EXPORT_NO_STILL);
    }
    qint64 const Size = Picture.size();
    // The same KiB margin as HasRoomFor, but measured at the export folder instead of the library.
    if (!(Files.FreeSpace(Folder) / 1024 > Size / 1024 + 1))
    {
        QvTracesLevelInfo("No more free space on system to export frame " + Stored + " with a size of " +
                              QString::number(Size) + " bytes",
                          0);
        return SetExportStatus(Answer, EXPORT_NO_FREE_SPACE);
    }

    QString Destination = Folder + FileName;
    bool Blocked = false;
    if (UtilsFiles_PathTaken(Destination))
    {
        if (Request == 1)
        {
            // Splits at the last dot so that the extension survives renaming: "a.tar.gz" becomes
            // "a.tar" and ".gz". Without a dot the whole name is the stem and the extension is
            // empty.
            int const Dot = FileName.lastIndexOf('.');
            Destination = Folder + UtilsFiles_FirstFreeName(Folder, Dot < 0 ? FileName : FileName.left(Dot),
                                                            Dot < 0 ? QString() : FileName.mid(Dot));
        }
        else if (WebAppFct_IsPathInside(Destination, Bundle) ||
                 WebAppFct_IsPathInside(Destination, QDir::currentPath()))
        {
            // QFile::copy does not overwrite, so the old file must go first. If it cannot be
            // removed, the copy fails and is reported as EXPORT_COPY.
            QFile::remove(Destination);
        }
        else
        {
            // A file outside the device's folders is never deleted.
            QvTracesLevelError(STORAGE_LOCATION("SLOT_NewExportRequest") + "Refused to overwrite " + Destination +
                                   " outside the device folders",
                               0);
            Blocked = true;
        }
    }
    // Sent before the final status, so a client that sees the export finished can already read the
    // name actually used, which may differ from the still's own. It is also sent when the copy is
    // blocked.
    xSTILL_EXPORT_EXPORTED_NAME_Desc->SetString(Answer, Destination.mid(Folder.size()), {});
    bool const Copied = !Blocked && Files.Copy(Picture.filePath(), Destination);
    SetExportStatus(Answer, Copied ? EXPORT_FINISH : EXPORT_COPY);
}

void CLASS_LIBRARY_STORAGE_MANAGER::SLOT_RemoveStill(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                     QVariant const &Value)
{
    if (!Value.toBool())
        return;
    // The event carries a linear index; the index descriptor turns it into its dimension numbers,
    // of which the first is the library number. An empty list means there is nothing to remove.
    QList<int> Numbers;
    IDX_STILL_LIBRARY_Desc->GetIndexInList(LinearIndex, Numbers);
    if (!Numbers.isEmpty())
        RemoveStill(Numbers.first());
}

void CLASS_LIBRARY_STORAGE_MANAGER::SLOT_RemoveAll(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (Value.toBool())
        RemoveAll();
}

void CLASS_LIBRARY_STORAGE_MANAGER::RemoveStill(int Number)
{
    // Repeated or mistaken requests for an empty number end here, which keeps StillCount from
    // being lowered twice for one still.
    if (!xSTILL_IS_VALID_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {Number}))
        return;
    QString const Stored = xSTILL_HASHNAME_Desc->GetString(VAR_EVT_SRC_INTERNAL, {Number});
    // The link is moved to the black picture before the thumbnail is deleted, so it does not point
    // at a missing file in between.
    if (!LinkStill(Number, BlackPicturePath()))
        QvTracesLevelError(STORAGE_LOCATION("RemoveStill") + "Failed to create black thumbnail soft link of still " +
                               QString::number(Number),
                           0);
    DeleteStillFiles(Stored, "RemoveStill");
    --StillCount;
    xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {Number});
}

void CLASS_LIBRARY_STORAGE_MANAGER::RemoveAll()
{
    QString const Black = BlackPicturePath();
    // Entries become invalid and links turn black for all numbers before the folders go, so no
    // entry is still shown as valid while its files are being deleted.
    for (int Number = LibraryMin(); Number <= LibraryMax(); ++Number)
    {
        xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {Number});
        if (!LinkStill(Number, Black))
            QvTracesLevelError(STORAGE_LOCATION("RemoveAll") + "Failed to create black thumbnail soft link of still " +
                                   QString::number(Number),
                               0);
    }
    // Deletes the folders with everything in them, including files that were never registered.
    // They are then created again, because the imports write straight into them.
    for (QString const &Folder : {LibraryPath, IconsFolderPath})
        if (!QDir(Folder).removeRecursively())
            QvTracesLevelError(STORAGE_LOCATION("RemoveAll") + "Cannot delete directory " + Folder, 0);
    for (QString const &Folder : {LibraryPath, IconsFolderPath})
        if (!QDir().mkpath(Folder))
        {
            QvTracesLevelError(STORAGE_LOCATION("RemoveAll") + "Cannot create directory " + Folder +
                                   ", Frame Library will stop operating",
                               0);
            // Nothing here connects the signals again, so requests stay unanswered for the life of
            // this object; direct method calls still work.
            DisconnectFrameStorage();
            return;
        }
    StillCount = 0;
}

// Undoes the five connections of the constructor, one by one with the same signal and slot. The
// files and the library entries stay as they are.
void CLASS_LIBRARY_STORAGE_MANAGER::DisconnectFrameStorage()
{
    disconnect(xSTILL_IMPORT_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
               &CLASS_LIBRARY_STORAGE_MANAGER::SLOT_NewImportRequest);
    disconnect(xSTILL_ERASE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
               &CLASS_LIBRARY_STORAGE_MANAGER::SLOT_RemoveStill);
    disconnect(xSTILL_ERASE_ALL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
               &CLASS_LIBRARY_STORAGE_MANAGER::SLOT_RemoveAll);
    disconnect(xSTILL_EXPORT_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
               &CLASS_LIBRARY_STORAGE_MANAGER::SLOT_NewExportRequest);
    disconnect(xINT_FRM_RATE_STATUS_RATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
               &CLASS_LIBRARY_STORAGE_MANAGER::SLOT_VirChangedRequest);
}

void CLASS_LIBRARY_STORAGE_MANAGER::SLOT_VirChangedRequest(CLASS_VARS *, QStringList const &, int,
                                                           QVariant const &Value)
{
    // The event value is the new frame rate, the same input that AddInStillLibrary takes for its
    // capability calculation.
    unsigned int const Rate = Value.toUInt();
    for (int Number : xSTILL_IS_VALID_Desc->GetDimInList(DIM_STILL_LIBRARY_Desc))
    {
        std::vector<int> const Index{Number};
        if (!xSTILL_IS_VALID_Desc->GetBoolValue(VAR_EVT_SRC_INTERNAL, Index))
            continue;
        QSize const Size(xSTILL_FILE_IMAGE_WIDTH_Desc->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, Index),
                         xSTILL_FILE_IMAGE_HEIGHT_Desc->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, Index));
        int const Capability = FrameHlp_CalculateFrameCapability(Rate, Size);
        // Stills whose capability stays the same are left alone, so a rate change causes no events
        // for them.
        if (Capability == xSTILL_CAPABILITY_Desc->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, Index))
            continue;
        // A still in use is made invalid, updated and made valid again, so whoever watches its
        // validity sees it leave and return, with the new capability already in place. An unused
        // still just gets the new value.
        bool const Used = xSTILL_IS_USED_Desc->GetBoolValue(VAR_EVT_SRC_INTERNAL, Index);
        if (Used)
            xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, Index);
        xSTILL_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Capability, Index);
        if (Used)
            xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, Index);
    }
}

#include "moc_FRAME_ClassLibraryStorageManager.cpp"
