/*
 * Keeps a folder of LUT files and the per-slot catalogue variables in step, driven by value-change
 * signals that arrive through queued connections. An import is checked, copied under a fresh UUID,
 * parsed, rewritten if needed and only then entered in its slot; its side file is stored before
 * the final status is published. StartupInit rebuilds the catalogue from the folder, and has to
 * run before lutCount or label edits mean anything. Export, relabelling and removal find their
 * files through the hash name held for the slot. The validity flags decide which slots hold a LUT,
 * and CountLuts derives lutCount from them after changes.
 */
#include "HDR/HDR_ClassLutGenericLibrary.h"

#include "HDR/HDR_ClassLutCube.h"
#include "HDR/LUT_LutHelperFunctions.h"
#include "MISC/DiskFct_Helpers.h"
#include "MISC/WebAppFct_Helpers.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Crc.h"
#include "QT_UTILS/UTILS_Durability.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <QBitArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUuid>

LUT::CLASS_LUT_GENERIC_LIBRARY *LutLibConvMonitorObj = nullptr;
LUT::CLASS_LUT_GENERIC_LIBRARY *LutLibCorrMonitorObj = nullptr;
LUT::CLASS_LUT_GENERIC_LIBRARY *LutLibKeyerMonitorObj = nullptr;

namespace LUT
{
namespace
{
char const SourcePath[] = "HDR/HDR_ClassLutGenericLibrary";
// The import helpers trace under this name, so their errors read as coming from the slot that
// started the import.
char const ImportFunction[] = "SLOT_NewImportRequest";

// Values published in the import status variable. IMPORT_FINISH also serves inside
// SLOT_NewImportRequest as the starting value meaning that no check has refused the file yet.
enum T_IMPORT_STATUS
{
    IMPORT_IN_TRANSITION = 1,
    IMPORT_FINISH = 2,
    IMPORT_ERROR_NO_SLOT_AVAILABLE = 3,
    IMPORT_ERROR_NO_FILE = 4,
    IMPORT_ERROR_SIZE_MAX = 5,
    IMPORT_ERROR_NO_FREE_SPACE = 6,
    IMPORT_ERROR_INCORRECT_FORMAT = 7,
    IMPORT_ERROR_CORRUPTED_FILE = 8,
};

enum T_EXPORT_STATUS
{
    EXPORT_IN_TRANSITION = 1,
    EXPORT_FINISH = 2,
    EXPORT_ERROR_NO_FILE = 3,
    EXPORT_ERROR_INVALID_PATH = 4,
    EXPORT_ERROR_NO_FREE_SPACE = 5,
    EXPORT_ERROR_COPY = 6,
};

// Two separate pairs share the values 1 and 2: the REQUEST_ names belong to imports, the EXPORT_
// names to exports. An export request only matters when the target name is already taken.
enum T_REQUEST
{
    REQUEST_AUTO_SLOT = 1,
    REQUEST_SPECIFIC_SLOT = 2,
    EXPORT_RENAME = 1,
    EXPORT_OVERWRITE = 2,
};

// Returns a reference to one function object shared by all libraries, so that SetFreeSpaceFunction
// can replace it in place. It is created on first use with the real partition query.
std::function<qint64(QString const &)> &FreeSpace()
{
    static std::function<qint64(QString const &)> Function = DiskFct_GetFreePartitionSpace;
    return Function;
}

QString Location(char const *function, int line)
{
    return QString(SourcePath) + " " + function + "() Line " + QString::number(line) + " ";
}

void Error(char const *function, int line, QString const &text)
{
    QvTracesLevelError(Location(function, line) + text, 0);
}

// Free space is compared in KiB, remainders dropped: more than the file plus one KiB.
bool EnoughSpace(qint64 freeBytes, qint64 size)
{
    // For a file of 2048 bytes the right side is 3, so 4096 free bytes pass (4 > 3) and 4095 do
    // not (3 > 3).
    return freeBytes / 1024 > size / 1024 + 1;
}

// Without braces the text is hex digits and hyphens only, which suits a file name and cannot
// contain the INFO_ or _Modified markers.
QString NewUuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// QFileInfo::exists follows links and reports a dangling one as absent. The extra link test makes
// such a name count as taken.
bool Exists(QString const &path)
{
    QFileInfo const info(path);
    return info.exists() || info.isSymLink();
}

// A file the device deletes or replaces on a client's request lies inside
// the web application's folder or the session folder.
bool MayReplace(QString const &path)
{
    return WebAppFct_IsPathInside(path, WEBAPP_BUNDLE_FOLDER) || WebAppFct_IsPathInside(path, QDir::currentPath());
}
} // namespace

// The variables are kept as plain pointers and are not owned. Only importOutColorSpaceVar is
// tested for null before use; the four request variables are used right here for the connections.
CLASS_LUT_GENERIC_LIBRARY::CLASS_LUT_GENERIC_LIBRARY(
    QString const &libraryPath, CLASS_VARS_STRING *importPathVar, CLASS_VARS_STRING *importLabelVar,
    CLASS_VARS_STRING *importDescVar, CLASS_VARS_SIGNED<int> *importStatusVar,
    CLASS_VARS_SIGNED<int> *importSlotNumberVar, CLASS_VARS_SIGNED<int> *importRequestVar,
    CLASS_VARS_SIGNED<int> *importColorSpaceVar, CLASS_VARS_SIGNED<int> *importOutColorSpaceVar,
    CLASS_VARS_BOOL_ARRAY *importFileTypeVar, CLASS_VARS_STRING *exportPathVar, CLASS_VARS_SIGNED<int> *exportStatusVar,
    CLASS_VARS_SIGNED<int> *exportLutNumberVar, CLASS_VARS_STRING *exportedNameVar,
    CLASS_VARS_SIGNED<int> *exportRequestVar, CLASS_VARS_BOOL *isUsedVar, CLASS_VARS_STRING *fileNameVar,
    CLASS_VARS_STRING *hashNameVar, CLASS_VARS_STRING *labelVar, CLASS_VARS_STRING *descVar,
    CLASS_VARS_UNSIGNED<unsigned int> *fileSizeVar, CLASS_VARS_BOOL *isValidVar, CLASS_VARS_BOOL *eraseVar,
    CLASS_VARS_BOOL *eraseAllVar, CLASS_VARS_UNSIGNED<unsigned int> *crcVar, CLASS_VARS_DIM const *libraryDim,
    CLASS_VARS_INDEX const *libraryIndex, QObject *parent)
    : QObject(parent), importPathVar(importPathVar), importLabelVar(importLabelVar), importDescVar(importDescVar),
      importStatusVar(importStatusVar), importSlotNumberVar(importSlotNumberVar), importRequestVar(importRequestVar),
      importColorSpaceVar(importColorSpaceVar), importOutColorSpaceVar(importOutColorSpaceVar),
      importFileTypeVar(importFileTypeVar), exportPathVar(exportPathVar), exportStatusVar(exportStatusVar),
      exportLutNumberVar(exportLutNumberVar), exportedNameVar(exportedNameVar), exportRequestVar(exportRequestVar),
      isUsedVar(isUsedVar), fileNameVar(fileNameVar), hashNameVar(hashNameVar), labelVar(labelVar), descVar(descVar),
      fileSizeVar(fileSizeVar), isValidVar(isValidVar), eraseVar(eraseVar), eraseAllVar(eraseAllVar), crcVar(crcVar),
      libraryDim(libraryDim), libraryIndex(libraryIndex), libraryPath(libraryPath)
{
    if (!QDir().mkpath(libraryPath))
        QvTracesLevelError(
            TRACE_LOCATION(SourcePath) + "Failed to create directory for the lut library, path :" + libraryPath, 0);
    // Queued delivery runs the slot later from the event loop of this object's thread, not inside
    // the client's write to the variable. The label variable is connected separately, at the end
    // of StartupInit.
    connect(importRequestVar, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_LUT_GENERIC_LIBRARY::SLOT_NewImportRequest, Qt::QueuedConnection);
    connect(exportRequestVar, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_LUT_GENERIC_LIBRARY::SLOT_NewExportRequest, Qt::QueuedConnection);
    connect(eraseVar, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_LUT_GENERIC_LIBRARY::SLOT_RemoveLut,
            Qt::QueuedConnection);
    connect(eraseAllVar, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_LUT_GENERIC_LIBRARY::SLOT_RemoveAll,
            Qt::QueuedConnection);
}

CLASS_LUT_GENERIC_LIBRARY::~CLASS_LUT_GENERIC_LIBRARY() = default;

void CLASS_LUT_GENERIC_LIBRARY::SetFreeSpaceFunction(std::function<qint64(QString const &)> const &function)
{
    // An empty function restores the partition query; storing it as it is would make the next
    // space check throw std::bad_function_call.
    FreeSpace() = function ? function : std::function<qint64(QString const &)>(DiskFct_GetFreePartitionSpace);
}

// ---- Slots and side files ------------------------------------------------------

bool CLASS_LUT_GENERIC_LIBRARY::SlotInDim(int slot) const
{
    return libraryDim->IsInRange(slot);
}

int CLASS_LUT_GENERIC_LIBRARY::LineariseSlot(int slot, char const *sourcePath) const
{
    bool ok = false;
    // The index is not consulted for a slot outside the dimension. In that case ok stays false and
    // the call falls through to the trace and -1.
    int const linear = SlotInDim(slot) ? libraryIndex->GetLinearIndex({slot}, &ok) : -1;
    if (ok)
        return linear;
    QvTracesLevelError(QString(sourcePath) + " AddInLutLibrary() Line " + QString::number(__LINE__) +
                           " Unable to linearise Lut Library index",
                       0);
    return -1;
}

// Recounts from the validity flags instead of adjusting a counter, so it must follow every change
// of isValidVar. Linear index and slot number differ by the dimension's minimum: with a minimum of
// 1, slot 3 is linear index 2.
void CLASS_LUT_GENERIC_LIBRARY::CountLuts()
{
    int count = 0;
    for (int slot = libraryDim->GetMinValue(); slot <= libraryDim->GetMaxValue(); ++slot)
        if (isValidVar->LinearGetBool(VAR_EVT_SRC_INTERNAL, slot - libraryDim->GetMinValue()))
            ++count;
    lutCount = count;
}

bool CLASS_LUT_GENERIC_LIBRARY::RemoveFile(QString const &path, char const *function, int line) const
{
    if (QFile::remove(path))
        return true;
    Error(function, line, "Failed to remove " + path);
    return false;
}

// The side file and the library copy are expected for each LUT, so their absence is traced as a
// failed removal. The rewritten copy is optional and is looked for first to avoid a false error.
void CLASS_LUT_GENERIC_LIBRARY::RemoveLutFiles(QString const &hashName, int line)
{
    RemoveFile(libraryPath + GetPrependNameInfo() + hashName, ImportFunction, line);
    RemoveFile(libraryPath + hashName, ImportFunction, line);
    QString const rewritten = libraryPath + hashName + GetModifiedLutSuffix();
    if (Exists(rewritten))
        RemoveFile(rewritten, ImportFunction, line);
}

bool CLASS_LUT_GENERIC_LIBRARY::CheckIniKeys(QFileInfo const &infoFile, QStringList const &keys) const
{
    QSettings const info(infoFile.absoluteFilePath(), QSettings::IniFormat);
    if (info.status() != QSettings::NoError)
        return false;
    for (QString const &key : keys)
    {
        if (key == QLatin1String("Slot"))
        {
            // A missing Slot key reads as 65535 and is then judged like any other number, so it is
            // refused as long as the dimension ends below that. Text that is not a number converts
            // to 0.
            if (!SlotInDim(info.value(key, 65535).toInt()))
                return false;
        }
        else if (info.value(key).isNull())
            return false;
    }
    return true;
}

// Fills the settings object only; the caller decides when it reaches the disk. Modified is read
// back by RemoveLut to know whether a rewritten copy has to be deleted, and Label is replaced
// later by SLOT_ChangeLutLabelRequest.
void CLASS_LUT_GENERIC_LIBRARY::SaveCommonIniKeys(QSettings &info, QString const &name, int slot, QString const &label,
                                                  QString const &description, bool modified)
{
    info.setValue("Name", name);
    info.setValue("Version", 1);
    info.setValue("Modified", modified);
    info.setValue("Slot", slot);
    info.setValue("Label", label);
    info.setValue("Description", description);
}

// The minimum a side file needs to be taken back at start-up. The method is virtual, so a library
// with more keys can ask for them through CheckIniKeys.
bool CLASS_LUT_GENERIC_LIBRARY::CheckINIFileOfLut(QFileInfo const &infoFile) const
{
    return CheckIniKeys(infoFile, {"Name", "Slot"});
}

// Keeps the last path component when it is free in the library and falls back to UUIDs until one
// is free. For example "a/b.cube" gives "b.cube", or a UUID if that file already exists.
QString CLASS_LUT_GENERIC_LIBRARY::CreateNewHashnameToImport(QString const &name) const
{
    // A name never leaves the library folder.
    QString result = QFileInfo(name).fileName();
    if (result == QLatin1String(".") || result == QLatin1String(".."))
        result.clear();
    while (result.isEmpty() || Exists(libraryPath + result))
        result = NewUuidText();
    return result;
}

// Each set bit of the variable enables the file type whose enum literal has the same number, and
// the suffix is compared with that literal regardless of case. Without an enum nothing matches and
// the file is refused.
bool CLASS_LUT_GENERIC_LIBRARY::CheckFileCompatibility(QString const &suffix)
{
    QBitArray types;
    importFileTypeVar->LinearGetBoolArray(VAR_EVT_SRC_INTERNAL, 0, types);
    CLASS_VARS_ENUM const *names = importFileTypeVar->GetEnum();
    for (int bit = 0; bit < types.size(); ++bit)
        if (types.testBit(bit) && names != nullptr &&
            names->GetLiteralValue(bit).compare(suffix, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Gives the lowest slot number not marked valid, in the dimension's own numbering, or -1 when the
// library is full.
int CLASS_LUT_GENERIC_LIBRARY::GetFreeSlotInLibrary() const
{
    for (int slot = libraryDim->GetMinValue(); slot <= libraryDim->GetMaxValue(); ++slot)
        if (!isValidVar->LinearGetBool(VAR_EVT_SRC_INTERNAL, slot - libraryDim->GetMinValue()))
            return slot;
    return -1;
}

// Fills the catalogue entry shared by the libraries. It touches neither the validity flag nor the
// CRC, so calling it alone does not make the slot count as occupied. The name is the one the
// client's file had, while the hash name is the file name inside the library.
void CLASS_LUT_GENERIC_LIBRARY::CommunAddInLutLibrary(QFileInfo const &lutFile, QString const &name, int linearIndex,
                                                      QString const &label, QString const &description)
{
    isUsedVar->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, linearIndex);
    fileNameVar->LinearSetString(VAR_EVT_SRC_INTERNAL, name, linearIndex);
    labelVar->LinearSetString(VAR_EVT_SRC_INTERNAL, label, linearIndex);
    hashNameVar->LinearSetString(VAR_EVT_SRC_INTERNAL, lutFile.fileName(), linearIndex);
    fileSizeVar->LinearSetVarUnsigned(VAR_EVT_SRC_INTERNAL, static_cast<unsigned int>(lutFile.size()), linearIndex);
    descVar->LinearSetString(VAR_EVT_SRC_INTERNAL, description, linearIndex);
}

// ---- Import -------------------------------------------------------------------------

void CLASS_LUT_GENERIC_LIBRARY::SLOT_NewImportRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant typeOfRequest)
{
    // Only the low byte carries the request: 0x0102 is read as 2, and 256 is ignored like 0.
    int const request = static_cast<int>(typeOfRequest.toUInt() & 0xFF);
    if (request == 0)
        return;
    importStatusVar->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, IMPORT_IN_TRANSITION, 0);
    QString const given = importPathVar->LinearGetString(VAR_EVT_SRC_INTERNAL, 0);
    QString const source = WebAppFct_GetRealPath(given);
    if (!Exists(source))
    {
        importStatusVar->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, IMPORT_ERROR_NO_FILE, 0);
        return;
    }
    // The source is deleted after the import: a relative path stays inside
    // the web application's folder, an absolute one inside the session folder.
    QString const allowed = QDir(given).isRelative() ? WEBAPP_BUNDLE_FOLDER : QDir::currentPath();
    // This refusal leaves the source where it is, unlike the ones further down, because deletion
    // is limited to the allowed folder. A directory is refused here too.
    if (!WebAppFct_IsPathInside(source, allowed) || !QFileInfo(source).isFile())
    {
        Error(__func__, __LINE__, "Refused LUT file to import " + source + ": not a file inside " + allowed);
        importStatusVar->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, IMPORT_ERROR_NO_FILE, 0);
        return;
    }
    QFileInfo const info(source);
    int status = IMPORT_FINISH;
    // The first failing test sets the status. A request for a specific slot skips the full-library
    // test because it may replace the LUT already there. A file of exactly MaxImportFileSize bytes
    // still passes the size test.
    if (request != REQUEST_SPECIFIC_SLOT && lutCount >= libraryDim->GetNumberOfValues())
        status = IMPORT_ERROR_NO_SLOT_AVAILABLE;
    else if (info.size() > MaxImportFileSize)
        status = IMPORT_ERROR_SIZE_MAX;
    else if (!EnoughSpace(FreeSpace()(libraryPath), info.size()))
        status = IMPORT_ERROR_NO_FREE_SPACE;
    else if (!CheckFileCompatibility(info.completeSuffix()))
        status = IMPORT_ERROR_INCORRECT_FORMAT;
    // From here on the source is used up either way: a refused file is deleted at once, an
    // accepted one by ImportCheckedFile.
    if (status != IMPORT_FINISH)
        RemoveFile(source, __func__, __LINE__);
    else
        status = ImportCheckedFile(request, source);
    importStatusVar->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, status, 0);
}

// Works on a copy inside the library and returns the status for the caller to publish. Failures
// before the catalogue step delete the new copy and leave the slot's present LUT untouched; past
// that step the old LUT is already gone. Removal of the source is attempted whatever the result.
int CLASS_LUT_GENERIC_LIBRARY::ImportCheckedFile(int request, QString const &source)
{
    QString uuid;
    // Draws again while the name is taken, since QFile::copy does not overwrite an existing file.
    do
        uuid = NewUuidText();
    while (Exists(libraryPath + uuid));
    QString const destination = libraryPath + uuid;
    QString const destinationPath = QFileInfo(destination).absoluteFilePath();
    QString const sideFile = libraryPath + GetPrependNameInfo() + uuid;
    QString const name = QFileInfo(source).fileName();

    if (!QFile::copy(source, destination))
    {
        Error(ImportFunction, __LINE__, "Failed to copy lut to " + destinationPath);
        if (Exists(destination))
            RemoveFile(destination, ImportFunction, __LINE__);
        else
            Error(ImportFunction, __LINE__, "Failed to remove " + destinationPath);
    }
    else
        QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ReadOther);
    RemoveFile(source, ImportFunction, __LINE__);

    // Stays -1 for a full library and for a request that is neither 1 nor 2; both then end as no
    // slot available.
    int slot = -1;
    if (request == REQUEST_AUTO_SLOT)
        slot = GetFreeSlotInLibrary();
    else if (request == REQUEST_SPECIFIC_SLOT)
        slot = importSlotNumberVar->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0);
    // A slot number given by the client is checked against the dimension before any linear index
    // is derived from it.
    if (slot < 0 || !SlotInDim(slot))
    {
        Error(ImportFunction, __LINE__, "Failed to remove " + sideFile);
        if (Exists(destination))
            RemoveFile(destination, ImportFunction, __LINE__);
        return IMPORT_ERROR_NO_SLOT_AVAILABLE;
    }
    int const linear = slot - libraryDim->GetMinValue();

    // The new table must be sound before anything of the slot's present LUT goes.
    CLASS_LUT_CUBE lut(destination);
    if (!lut.IsValid())
    {
        if (Exists(destination))
            RemoveFile(destination, ImportFunction, __LINE__);
        return IMPORT_ERROR_CORRUPTED_FILE;
    }
    qint64 const size = lut.GetLutSize();
    // The entry count must be the cube of the size, for example 35937 entries for a size of 33.
    // With size held as qint64, the product is computed in 64 bits.
    if (size <= 0 || size * size * size != lut.GetEltCount())
    {
        Error(ImportFunction, __LINE__,
              "Lut file " + destinationPath + " holds " + QString::number(lut.GetEltCount()) +
                  " entries for a size of " + QString::number(size));
        RemoveFile(destination, ImportFunction, __LINE__);
        return IMPORT_ERROR_CORRUPTED_FILE;
    }
    T_REWRITE const rewrite = WriteRewrittenCopy(lut, destinationPath + GetModifiedLutSuffix());
    if (rewrite == REWRITE_NOT_FINITE)
    {
        Error(ImportFunction, __LINE__,
              "Lut file " + destinationPath + " gives values that are not finite once rewritten");
        // Nothing was written for the rewritten copy in this case, so the library copy is the only
        // file to take back.
        RemoveFile(destination, ImportFunction, __LINE__);
        return IMPORT_ERROR_CORRUPTED_FILE;
    }
    bool const modified = rewrite == REWRITE_WRITTEN;

    // An automatic slot was free when it was picked, so only a specific request can meet an
    // occupied one. The old hash name has to be read here, before the new entry overwrites it in
    // the catalogue.
    if (request == REQUEST_SPECIFIC_SLOT && isValidVar->LinearGetBool(VAR_EVT_SRC_INTERNAL, linear))
    {
        RemoveLutFiles(hashNameVar->LinearGetString(VAR_EVT_SRC_INTERNAL, linear), __LINE__);
        isValidVar->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, linear);
    }

    // The settings object lives to the end of the method because the keys set now are stored only
    // after the catalogue and CRC are filled.
    QSettings side(sideFile, QSettings::IniFormat);
    AddToLibAndSaveIniFile(side, QFileInfo(destination), name, slot,
                           importLabelVar->LinearGetString(VAR_EVT_SRC_INTERNAL, 0),
                           importDescVar->LinearGetString(VAR_EVT_SRC_INTERNAL, 0), modified);
    // Needs the slot already filled by AddToLibAndSaveIniFile, as it reads the validity flags.
    CountLuts();

    QFile file(destination);
    if (!file.open(QIODevice::ReadOnly))
        Error(ImportFunction, __LINE__, "Unable to retreive the CRC32 fo the Lut file");
    else
    {
        // The CRC covers the bytes of the file as imported, not those of the rewritten copy.
        crcVar->LinearSetVarUnsigned(VAR_EVT_SRC_INTERNAL, CLASS_UTILS_CRC::Get32_Compute(file.readAll()), linear);
        file.close();
    }

    // The side file is on disk before the import reports its end.
    if (UTILS_StoreSettings(side) != 0)
    {
        Error(ImportFunction, __LINE__, "Unable to write the INFO file " + QFileInfo(sideFile).absoluteFilePath());
        isValidVar->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, linear);
        RemoveLutFiles(uuid, __LINE__);
        CountLuts();
        return IMPORT_ERROR_NO_FREE_SPACE;
    }
    return IMPORT_FINISH;
}

// Decides whether the table can be applied as it stands. A 3D table of size 33 with limited range
// on both sides gives REWRITE_NONE; one of size 17 is resized and written; one of size 33 with a
// full-range side is converted and written. The imported file itself is never altered.
CLASS_LUT_GENERIC_LIBRARY::T_REWRITE CLASS_LUT_GENERIC_LIBRARY::WriteRewrittenCopy(CLASS_LUT_CUBE &lut,
                                                                                   QString const &path)
{
    // Slots are applied as 3D tables: a 1D table is rewritten as one.
    CLASS_LUT_CUBE::T_LUT_TYPE const type =
        lut.GetLutType() == CLASS_LUT_CUBE::LUT_TYPE_1D ? CLASS_LUT_CUBE::LUT_TYPE_3D : lut.GetLutType();
    bool const resize = lut.GetLutSize() != 33;
    CLASS_LUT_CUBE resized(33, type);
    if (resize)
        LutHlp_ResizeLutToSize33(&resized, &lut, true, true);
    // The resize comes first so that the range conversion below reads a table of size 33, the same
    // size as its destination.
    CLASS_LUT_CUBE *const source = resize ? &resized : &lut;

    bool inFull = false;
    bool outFull = false;
    int const libraryType = GetLibraryType();
    int const inSpace = importColorSpaceVar->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0);
    // A library of type 0 has separate input and output colour spaces, and a missing output
    // variable counts as limited range. Type 1 uses one space for both sides. An unknown type is
    // traced and leaves both flags false, so only a resize can still cause a rewrite.
    if (libraryType == 0)
    {
        inFull = LutHlp_IsLutColorspaceFull(inSpace);
        outFull = importOutColorSpaceVar != nullptr &&
                  LutHlp_IsLutColorspaceFull(importOutColorSpaceVar->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0));
    }
    else if (libraryType == 1)
        inFull = outFull = LutHlp_IsLutColorspaceFull(inSpace);
    else
        Error(ImportFunction, __LINE__, "Unknown LUT library type: " + QString::number(libraryType));

    CLASS_LUT_CUBE limited(33, type);
    CLASS_LUT_CUBE *written = nullptr;
    // One full-range side is enough to need the conversion. Its result already includes any
    // resize, because it was computed from source.
    if (inFull || outFull)
    {
        LutHlp_ConvertLutFromFullToLimited(&limited, source, inFull, outFull);
        written = &limited;
    }
    else if (resize)
        written = &resized;
    if (written == nullptr)
        return REWRITE_NONE;
    // Huge finite values may overflow in the arithmetic (nan once written).
    if (!written->IsFinite())
        return REWRITE_NOT_FINITE;
    if (!LutHlp_WriteLutCube(written, path))
        Error(ImportFunction, __LINE__, "Unable to write the modified LUT at path: " + path);
    return REWRITE_WRITTEN;
}

// ---- Start-up scan ------------------------------------------------------------------

void CLASS_LUT_GENERIC_LIBRARY::StartupInit()
{
    QDir const folder(libraryPath);
    // The list is taken once before the loop, so deleting files along the way does not disturb the
    // iteration.
    QFileInfoList const files = folder.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (QFileInfo const &file : files)
    {
        QString const name = file.fileName();
        // Only the LUT files themselves drive the scan; side files and rewritten copies are
        // reached through them. Imported files have UUID names, so neither marker can occur in one
        // by chance.
        if (name.contains(GetPrependNameInfo()) || name.contains(GetModifiedLutSuffix()))
            continue;
        QString const copyPath = file.absoluteFilePath();
        QString const sidePath = folder.absolutePath() + "/" + GetPrependNameInfo() + name;
        QString const rewritten = copyPath + GetModifiedLutSuffix();
        QFileInfo const side(sidePath);
        if (!side.exists())
        {
            Error(__func__, __LINE__, "Lut file " + copyPath + " do not have its INFO file");
            RemoveFile(copyPath, __func__, __LINE__);
            if (Exists(rewritten))
                RemoveFile(rewritten, __func__, __LINE__);
            continue;
        }
        if (!CheckINIFileOfLut(side))
        {
            Error(__func__, __LINE__, "Lut file " + copyPath + " has a corrupted INFO file");
            RemoveFile(copyPath, __func__, __LINE__);
            if (Exists(rewritten))
                RemoveFile(rewritten, __func__, __LINE__);
            RemoveFile(sidePath, __func__, __LINE__);
            continue;
        }
        QSettings const info(sidePath, QSettings::IniFormat);
        ParseIniFileAndAddToLib(info, file);
    }
    // lutCount is 0 until this point, and the full-library test of an automatic import relies on
    // it.
    CountLuts();
    // Connected after the scan so that labels written while loading are not taken as client edits
    // and stored again. The unique flag keeps a second call from connecting the slot twice.
    connect(labelVar, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_LUT_GENERIC_LIBRARY::SLOT_ChangeLutLabelRequest,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
}

// ---- Export ---------------------------------------------------------------------------

void CLASS_LUT_GENERIC_LIBRARY::SLOT_NewExportRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant typeOfRequest)
{
    int const request = typeOfRequest.toInt();
    if (request == 0)
        return;
    // Keeps the low 16 bits, so 65538 is read as slot 2 and -1 as 65535; the dimension test below
    // then judges the result.
    int const slot = exportLutNumberVar->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0) & 0xFFFF;
    // The trailing slash lets file names be appended directly, and its length is counted when the
    // folder is cut off again for the exported name.
    QString const folder = WebAppFct_GetRealPath(exportPathVar->LinearGetString(VAR_EVT_SRC_INTERNAL, 0)) + "/";
    if (!QFileInfo(folder).isDir())
    {
        exportStatusVar->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, EXPORT_ERROR_INVALID_PATH, 0);
        return;
    }
    int const linear = slot - libraryDim->GetMinValue();
    // The range test stands first, so the validity flag is never read with an index from outside
    // the dimension.
    if (!SlotInDim(slot) || !isValidVar->LinearGetBool(VAR_EVT_SRC_INTERNAL, linear))
    {
        exportStatusVar->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, EXPORT_ERROR_NO_FILE, 0);
        return;
    }
    QString const hashName = hashNameVar->LinearGetString(VAR_EVT_SRC_INTERNAL, linear);
    QString const fileName = fileNameVar->LinearGetString(VAR_EVT_SRC_INTERNAL, linear);
    exportStatusVar->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, EXPORT_IN_TRANSITION, 0);

    // The export hands back the file as it was imported, even when a rewritten copy exists beside
    // it.
    QString const source = libraryPath + hashName;
    QFileInfo const sourceInfo(source);
    if (hashName.isEmpty() || !sourceInfo.isFile())
    {
        Error(__func__, __LINE__, "File " + hashName + " is missing in library");
        exportStatusVar->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, EXPORT_ERROR_NO_FILE, 0);
        return;
    }
    qint64 const size = sourceInfo.size();
    if (!EnoughSpace(FreeSpace()(folder), size))
    {
        QvTracesLevelInfo(Location(__func__, __LINE__) + "No more free space on system to export lut " + hashName +
                              " with a size of " + QString::number(size) + " bytes",
                          0);
        exportStatusVar->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, EXPORT_ERROR_NO_FREE_SPACE, 0);
        return;
    }

    // The exported file takes the last component of the imported name.
    QString name = QFileInfo(fileName).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = hashName;
    QString target = folder + name;
    if (Exists(target))
    {
        if (request == EXPORT_RENAME)
        {
            // The counter goes before the last dot: if "a.b.cube" is taken, "a.b(1).cube" is
            // tried, then "a.b(2).cube" and so on. A name without a dot gets the counter at its
            // end.
            int const dot = name.lastIndexOf('.');
            QString const stem = dot < 0 ? name : name.left(dot);
            QString const extension = dot < 0 ? QString() : name.mid(dot);
            for (int n = 1; Exists(target); ++n)
                target = folder + stem + "(" + QString::number(n) + ")" + extension;
        }
        else if (request == EXPORT_OVERWRITE)
        {
            // QFile::copy refuses an existing target, so overwriting means deleting it first. When
            // the target may not be replaced it stays, and the copy below ends as
            // EXPORT_ERROR_COPY.
            if (MayReplace(target))
                QFile::remove(target);
            else
                Error(__func__, __LINE__,
                      "Cannot replace " + target + ": it lies outside the web application and session folders");
        }
    }
    // The name is published before the final status, so a client that waits for the end of the
    // export finds the name actually used, for example "a(1).cube".
    exportedNameVar->LinearSetString(VAR_EVT_SRC_INTERNAL, target.mid(folder.size()), 0);
    exportStatusVar->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL,
                                        QFile::copy(source, target) ? EXPORT_FINISH : EXPORT_ERROR_COPY, 0);
}

// ---- Label ------------------------------------------------------------------------------

void CLASS_LUT_GENERIC_LIBRARY::SLOT_ChangeLutLabelRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord linearIndex,
                                                           QVariant newLutLabel)
{
    // The signal also fires for slots that hold no LUT; those have no side file to update.
    if (!isValidVar->LinearGetBool(VAR_EVT_SRC_INTERNAL, linearIndex))
    {
        Error(__func__, __LINE__, "Unable to change the LUT label because it is not a valid LUT");
        return;
    }
    // Only the side file is brought up to date here, so that the new label survives a restart. The
    // other keys keep their values because the existing file is opened and just Label is set.
    QString const path =
        libraryPath + GetPrependNameInfo() + hashNameVar->LinearGetString(VAR_EVT_SRC_INTERNAL, linearIndex);
    // A missing side file is not created again with a label alone.
    QSettings::Status status = QFileInfo(path).isFile() ? QSettings::NoError : QSettings::AccessError;
    if (status == QSettings::NoError)
    {
        QSettings info(path, QSettings::IniFormat);
        status = info.status();
        if (status == QSettings::NoError)
        {
            info.setValue("Label", newLutLabel.toString());
            // A failed store is mapped to AccessError so that it reaches the same trace as a
            // missing or unreadable side file.
            if (UTILS_StoreSettings(info) != 0)
                status = QSettings::AccessError;
        }
    }
    if (status != QSettings::NoError)
        Error(__func__, __LINE__,
              "Unable to change the LUT label because the INI file is not valid with error: " +
                  QString::number(static_cast<int>(status)));
}

// ---- Removal ------------------------------------------------------------------------------

void CLASS_LUT_GENERIC_LIBRARY::SLOT_RemoveLut(CLASS_VARS *const varDesc, T_VAR_EVT_SRC, SDWord linearIndex,
                                               QVariant isARequest)
{
    // Writing false to the erase variable also raises the signal and must not delete anything.
    if (!isARequest.toBool() || varDesc == nullptr)
        return;
    QList<int> position;
    // Turns the linear index of the erase variable back into a slot number, which is what
    // RemoveLut expects; RemoveLut subtracts the dimension's minimum itself.
    varDesc->GetIndexInList(linearIndex, position);
    if (!position.isEmpty())
        RemoveLut(position.first());
}

// Does nothing for a slot that is out of range or already empty, so a repeated request is
// harmless. The hash name and the Modified key must be read before the side file is deleted, since
// they tell which files belong to the LUT.
void CLASS_LUT_GENERIC_LIBRARY::RemoveLut(int slot)
{
    int const linear = slot - libraryDim->GetMinValue();
    if (!SlotInDim(slot) || !isValidVar->LinearGetBool(VAR_EVT_SRC_INTERNAL, linear))
        return;
    QString const hashName = hashNameVar->LinearGetString(VAR_EVT_SRC_INTERNAL, linear);
    QString const sidePath = libraryPath + GetPrependNameInfo() + hashName;
    bool modified = false;
    {
        QSettings const info(sidePath, QSettings::IniFormat);
        modified = info.value("Modified", false).toBool();
    }
    if (modified)
        RemoveFile(libraryPath + hashName + GetModifiedLutSuffix(), __func__, __LINE__);
    RemoveFile(sidePath, __func__, __LINE__);
    RemoveFile(libraryPath + hashName, __func__, __LINE__);
    // Clearing the flag is what frees the slot; the label, names and size stay in their variables
    // until another LUT overwrites them.
    isValidVar->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, linear);
    CountLuts();
}

void CLASS_LUT_GENERIC_LIBRARY::SLOT_RemoveAll(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant isARequest)
{
    if (isARequest.toBool())
        RemoveAll();
}

void CLASS_LUT_GENERIC_LIBRARY::RemoveAll()
{
    // What the folder holds goes, the folder stays (a reader never finds it
    // missing); the slots read empty once their files are gone.
    QFileInfoList const Entries =
        QDir(libraryPath).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (QFileInfo const &Entry : Entries)
    {
        // A link to a directory is removed as a link. Treating it as a directory would delete the
        // contents of its target, which may lie outside the library.
        bool const Removed = Entry.isDir() && !Entry.isSymLink() ? QDir(Entry.filePath()).removeRecursively()
                                                                 : QFile::remove(Entry.filePath());
        if (!Removed)
            Error(__func__, __LINE__, "Cannot delete " + Entry.filePath());
    }
    isValidVar->ResetVar(VAR_EVT_SRC_INTERNAL);
    // mkpath also succeeds when the folder already exists, so a failure means there is no usable
    // place left to store LUTs.
    if (!QDir().mkpath(libraryPath))
    {
        Error(__func__, __LINE__, "Cannot create directory " + libraryPath + ", Lut Library will stop operating");
        DisconnectLutStorage();
    }
    CountLuts();
}

// Undoes the four connections made by the constructor, after which import, export and erase
// requests are no longer picked up. Nothing in this class connects them again later, and the label
// connection from StartupInit is left in place.
void CLASS_LUT_GENERIC_LIBRARY::DisconnectLutStorage()
{
    disconnect(importRequestVar, &CLASS_VARS::SIGNAL_NewValueEvent, this,
               &CLASS_LUT_GENERIC_LIBRARY::SLOT_NewImportRequest);
    disconnect(eraseVar, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_LUT_GENERIC_LIBRARY::SLOT_RemoveLut);
    disconnect(eraseAllVar, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_LUT_GENERIC_LIBRARY::SLOT_RemoveAll);
    disconnect(exportRequestVar, &CLASS_VARS::SIGNAL_NewValueEvent, this,
               &CLASS_LUT_GENERIC_LIBRARY::SLOT_NewExportRequest);
}
} // namespace LUT

// The meta-object code stays in this object, linked only where the class is used.
#include "moc_HDR_ClassLutGenericLibrary.cpp"
