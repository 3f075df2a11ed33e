#include "FRAME_ClassFrameBank.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSize>

#define FRAME_BANK_LOCATION TRACE_LOCATION("FRAME_LIBRARY/FRAME_ClassFrameBank")

namespace
{
// The debug load-file request reads its file by chunks of this size.
qint64 const LOAD_FILE_CHUNK = 1 << 20;

bool ReadPicture(QString const &Path, QImage &Image)
{
    QImageReader Reader;
    Reader.setDecideFormatFromContent(true);
    Reader.setFileName(Path);
    return Reader.read(&Image);
}

// The frame memory parameters of the debug requests. There is no frame
// memory here: they are read and go nowhere.
void ReadFpgaParameters(bool WithReadSize)
{
    QStringList const &Read = VAR_EVT_SRC_INTERNAL;
    nDEBUG_FRAME_FPGA_ADDR_Desc->GetVarUnsigned(Read, {});
    nDEBUG_FRAME_FPGA_DMA_SELECTED_Desc->GetVarSigned(Read, {});
    nDEBUG_FRAME_FPGA_STRIDE_VALUE_Desc->GetVarUnsigned(Read, {});
    nDEBUG_FRAME_FPGA_IMAGE_TYPE_Desc->GetVarSigned(Read, {});
    if (!WithReadSize)
        return;
    nDEBUG_FRAME_FPGA_READ_WIDTH_Desc->GetVarUnsigned(Read, {});
    nDEBUG_FRAME_FPGA_READ_HEIGHT_Desc->GetVarUnsigned(Read, {});
    nDEBUG_FRAME_FPGA_READ_SIZE_Desc->GetVarUnsigned(Read, {});
}
}

CLASS_FRAME_BANK::CLASS_FRAME_BANK(QString const &Library, QString const &Cache, long long MaxMemory, QObject *Parent)
    : QObject(Parent), LibraryPath(Library), CachePath(Cache), MaxMemorySize(MaxMemory)
{
    QDir().mkdir(LibraryPath);
    // Nothing survives a restart in the cache folder. A link standing there
    // is removed itself: its target is not the device's to empty.
    QString const CacheFolder = QDir::cleanPath(CachePath);
    QFileInfo const CacheInfo(CacheFolder);
    if (CacheInfo.isSymLink() || (CacheInfo.exists() && !CacheInfo.isDir()))
        QFile::remove(CacheFolder);
    else if (CacheInfo.isDir())
        // Emptied, not removed: a folder removed and made again costs the
        // file system a discard of its block at every start.
        for (QFileInfo const &Entry :
             QDir(CacheFolder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        {
            if (Entry.isDir() && !Entry.isSymLink())
                QDir(Entry.filePath()).removeRecursively();
            else
                QFile::remove(Entry.filePath());
        }
    QDir().mkpath(CachePath);

    connect(xSTILL_IS_VALID_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_FRAME_BANK::SLOT_StillValidityHasChanged, Qt::QueuedConnection);
    connect(nDEBUG_FRAME_WRITE_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_FRAME_BANK::SLOT_DebugFrameWriteRequest, Qt::QueuedConnection);
    connect(nDEBUG_FRAME_READ_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_FRAME_BANK::SLOT_DebugFrameReadRequest, Qt::QueuedConnection);
    connect(nDEBUG_FRAME_LOAD_FILE_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_FRAME_BANK::SLOT_DebugFrameLoadFileRequest, Qt::QueuedConnection);
}

CLASS_FRAME_BANK::~CLASS_FRAME_BANK()
{
    for (RAW_FRAME_INFO &Info : FrameTable)
    {
        delete Info.Frame;
        Info.Frame = nullptr;
    }
}

bool CLASS_FRAME_BANK::GetRecord(unsigned short Still, RAW_FRAME_INFO &Info) const
{
    auto const Found = FrameTable.constFind(Still);
    if (Found == FrameTable.constEnd())
        return false;
    Info = Found.value();
    return true;
}

// Frames are kept in 32-bit RGB, or in 8-bit grey for the grey frame memory.
void CLASS_FRAME_BANK::ConvertFrame(QImage &Frame) const
{
    if (nDEBUG_FRAME_FPGA_IMAGE_TYPE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}) == 1)
    {
        if (Frame.format() != QImage::Format_Grayscale8)
            Frame = Frame.convertToFormat(QImage::Format_Grayscale8);
        return;
    }
    if (Frame.format() != QImage::Format_RGB32 && Frame.format() != QImage::Format_ARGB32)
        Frame = Frame.convertToFormat(QImage::Format_RGB32);
}

// Forgets the decoded picture of a record: its memory, its cache file, its sizes.
void CLASS_FRAME_BANK::DropFrame(RAW_FRAME_INFO &Info)
{
    if (Info.Frame != nullptr)
    {
        UsedMemorySize -= Info.FrameSize;
        delete Info.Frame;
        Info.Frame = nullptr;
    }
    if (Info.IsInCache)
        QFile::remove(CachePath + Info.HashFrame);
    Info.HashFrame.clear();
    Info.Width = 0;
    Info.Height = 0;
    Info.FrameSize = 0;
    Info.IsInCache = false;
}

void CLASS_FRAME_BANK::LoadNewFrameFromStill(RAW_FRAME_INFO &Info, QString const &Path)
{
    Info.Frame = new QImage();
    if (!ReadPicture(Path, *Info.Frame))
    {
        QvTracesLevelError(
            FRAME_BANK_LOCATION + "Load slot " + QString::number(Info.StillIndex) + " from " + Path + " failed", 0);
        delete Info.Frame;
        Info.Frame = nullptr;
        return;
    }
    ConvertFrame(*Info.Frame);
    // Counted as kept: a converted 8-bit picture takes four times its file's pixels.
    Info.FrameSize = static_cast<qint64>(Info.Frame->sizeInBytes());
    Info.Width = Info.Frame->width();
    Info.Height = Info.Frame->height();
    UsedMemorySize += Info.FrameSize;
    Info.HashFrame = QString::number(Info.Frame->cacheKey());
    if (UsedMemorySize <= MaxMemorySize)
        return;

    // Past the budget the frame being decoded goes to the cache folder; when
    // it cannot be written there it stays in memory, over the budget.
    QString const CacheFile = CachePath + Info.HashFrame;
    if (!Info.Frame->save(CacheFile, "BMP"))
    {
        QFile::remove(CacheFile);
        QvTracesLevelError(FRAME_BANK_LOCATION + "Cannot write slot " + QString::number(Info.StillIndex) + " to " +
                               CacheFile + ", frame kept in memory",
                           0);
        return;
    }
    Info.IsInCache = true;
    UsedMemorySize -= Info.FrameSize;
    delete Info.Frame;
    Info.Frame = nullptr;
}

void CLASS_FRAME_BANK::LoadFrameInBank(unsigned short Still)
{
    auto const Found = FrameTable.find(Still);
    if (Found != FrameTable.end())
    {
        ++Found.value().FrameUseCount;
        return;
    }
    RAW_FRAME_INFO Info;
    Info.FrameUseCount = 1;
    Info.StillIndex = Still;
    std::vector<int> const Index{Still};
    if (xSTILL_IS_VALID_Desc->GetBool(VAR_EVT_SRC_INTERNAL, Index))
        LoadNewFrameFromStill(Info, LibraryPath + xSTILL_HASHNAME_Desc->GetString(VAR_EVT_SRC_INTERNAL, Index));
    FrameTable.insert(Still, Info);
    xSTILL_IS_USED_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, Index);
}

void CLASS_FRAME_BANK::RemoveFrameFromBank(unsigned short Still)
{
    auto const Found = FrameTable.find(Still);
    if (Found == FrameTable.end())
    {
        QvTracesLevelError(FRAME_BANK_LOCATION + "FrameBank RemoveFrameFromBank " + QString::number(Still) + " failed",
                           0);
        return;
    }
    RAW_FRAME_INFO &Info = Found.value();
    if (Info.FrameUseCount == 0)
    {
        QvTracesLevelError(
            FRAME_BANK_LOCATION + "FrameBank : " + QString::number(Still) + " has FrameUseCount negative", 0);
        return;
    }
    if (--Info.FrameUseCount != 0)
        return;
    DropFrame(Info);
    FrameTable.erase(Found);
    xSTILL_IS_USED_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {Still});
}

QString CLASS_FRAME_BANK::GetHashFrame(unsigned short Still) const
{
    return FrameTable.value(Still).HashFrame;
}

bool CLASS_FRAME_BANK::GetRawFrameSize(unsigned short Still, QSize &Size)
{
    auto const Found = FrameTable.constFind(Still);
    if (Found == FrameTable.constEnd())
    {
        Size = QSize(0, 0);
        QvTracesLevelError(FRAME_BANK_LOCATION + "FrameBank GetRawFrameSize " + QString::number(Still) + " failed", 0);
        return false;
    }
    Size = QSize(Found.value().Width, Found.value().Height);
    return true;
}

bool CLASS_FRAME_BANK::GetFrameCopyAndScale(unsigned short Still, unsigned int X, unsigned int Y, unsigned int Width,
                                            unsigned int Height, unsigned int OutWidth, unsigned int OutHeight,
                                            QImage &Out)
{
    auto const Found = FrameTable.find(Still);
    if (Found == FrameTable.end())
    {
        QvTracesLevelError(FRAME_BANK_LOCATION + "FrameBank GetFrameCopyAndScale " + QString::number(Still) + " failed",
                           0);
        return false;
    }
    RAW_FRAME_INFO &Info = Found.value();
    QImage FromCache;
    QImage const *Frame = Info.Frame;
    if (Info.IsInCache)
    {
        QString const CacheFile = CachePath + Info.HashFrame;
        if (!ReadPicture(CacheFile, FromCache))
        {
            QvTracesLevelError(FRAME_BANK_LOCATION + "Load slot " + QString::number(Info.StillIndex) + " from " +
                                   CacheFile + " failed",
                               0);
            return false;
        }
        ConvertFrame(FromCache);
        Frame = &FromCache;
    }
    if (Frame == nullptr)
        return false;

    Out =
        Frame->copy(QRect(static_cast<int>(X), static_cast<int>(Y), static_cast<int>(Width), static_cast<int>(Height)));
    if (OutWidth != Width || OutHeight != Height)
        Out = Out.scaled(static_cast<int>(OutWidth), static_cast<int>(OutHeight), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);

    if (Info.IsInCache && Info.FrameSize + UsedMemorySize < MaxMemorySize)
    {
        UsedMemorySize += Info.FrameSize;
        Info.IsInCache = false;
        QFile::remove(CachePath + Info.HashFrame);
        Info.Frame = new QImage(FromCache);
    }
    return true;
}

void CLASS_FRAME_BANK::SLOT_StillValidityHasChanged(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                    QVariant const &Value)
{
    unsigned short const Still = static_cast<unsigned short>(LinearIndex + DIM_STILL_LIBRARY_Desc->GetMinValue());
    auto const Found = FrameTable.find(Still);
    if (Found == FrameTable.end())
        return;
    RAW_FRAME_INFO &Info = Found.value();
    DropFrame(Info);
    if (Value.toBool())
    {
        std::vector<int> const Index{Still};
        LoadNewFrameFromStill(Info, LibraryPath + xSTILL_HASHNAME_Desc->GetString(VAR_EVT_SRC_INTERNAL, Index));
        xSTILL_IS_USED_Desc->SetBool(VAR_EVT_SRC_INTERNAL, Info.FrameUseCount != 0, Index);
    }
    emit SIGNAL_StillValidityHasChanged(Still);
}

void CLASS_FRAME_BANK::SLOT_DebugFrameWriteRequest(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    int const Selected = nDEBUG_FRAME_STILL_LIBRARY_SELECTED_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {});
    ReadFpgaParameters(false);
    unsigned short const Still = static_cast<unsigned short>(Selected);
    // The holder added here stays: the still remains in use.
    LoadFrameInBank(Still);
    if (FrameTable.value(Still).Frame != nullptr)
        return;
    QvTracesLevelError(FRAME_BANK_LOCATION + "Cannot load \"" + QString::number(Selected) + "\" in the frame bank", 0);
}

void CLASS_FRAME_BANK::SLOT_DebugFrameReadRequest(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    nDEBUG_FRAME_STILL_LIBRARY_SELECTED_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {});
    ReadFpgaParameters(true);
}

void CLASS_FRAME_BANK::SLOT_DebugFrameLoadFileRequest(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    nDEBUG_FRAME_FPGA_ADDR_Desc->GetVarUnsigned(VAR_EVT_SRC_INTERNAL, {});
    nDEBUG_FRAME_FPGA_DMA_SELECTED_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {});
    QString const Path = nDEBUG_FRAME_LOAD_FILE_PATH_Desc->GetString(VAR_EVT_SRC_INTERNAL, {});
    QFileInfo const Info(Path);
    if (!Info.exists())
    {
        QvTracesLevelError(FRAME_BANK_LOCATION + "File not found, Cannot transfert file to FPGA", 0);
        return;
    }
    // A device or a pipe would never end or would fill the memory.
    if (!Info.isFile())
    {
        QvTracesLevelError(FRAME_BANK_LOCATION + "Not a regular file, Cannot transfert file to FPGA", 0);
        return;
    }
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return;
    // There is nothing to transfer to: the data is dropped as it is read.
    qint64 Total = 0;
    while (!File.atEnd())
    {
        QByteArray const Chunk = File.read(LOAD_FILE_CHUNK);
        if (Chunk.isEmpty())
            break;
        Total += Chunk.size();
    }
    File.close();
    if (Total == 0)
        QvTracesLevelError(FRAME_BANK_LOCATION + "Empty Data for transfert file to FPGA", 0);
}

#include "moc_FRAME_ClassFrameBank.cpp"
