#include "VARSMEMFAT_BankFiles.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Crc.h"
#include "VARSMEMFAT_FolderListing.h"

#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <vector>

using namespace BankFile;

// The source every error line of the bank names, whichever of its files
// writes it.
static char const BankPath[] = "MODULES/QT_VARSMEMFAT/FILE/VARSMEMFAT_ClassVarsBankFile";
static qint64 const FourteenDaysSecs = 14 * 24 * 3600;

thread_local QStringList *BankFile::TraceCapture = nullptr;
thread_local QStringList *BankFile::TraceDeferral = nullptr;

void BankFile::WriteTraceError(QString const &Text)
{
    if (TraceCapture != nullptr)
        TraceCapture->append(Text);
    QvTracesLevelError(Text, TRACES_MESSAGE_TYPE_MESSAGE);
}

void BankFile::TraceError(char const *Function, int Line, QString const &Message)
{
    QString const Text = QString::fromLatin1(BankPath) + " " + QString::fromLatin1(Function) + "() Line " +
                         QString::number(Line) + " " + Message;
    if (TraceDeferral != nullptr)
        TraceDeferral->append(Text);
    else
        WriteTraceError(Text);
}

QString BankFileName(QByteArray const &Data)
{
    quint16 const Crc = CLASS_UTILS_CRC::GetIso3309(Data.constData(), size_t(Data.size()));
    return QString::number(Crc) + QStringLiteral(".json");
}

namespace
{
QString SystemReason(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

// Data written whole to a fresh name in the folder Folder and closed (synced
// first when Sync): its path, or empty with Reason set.
QByteArray WriteTemporary(QByteArray const &Folder, QByteArray const &Name, QByteArray const &Data, bool Sync,
                          QString &Reason)
{
    static std::atomic<unsigned> Serial{0};
    QByteArray Path;
    int Fd = -1;
    for (int Attempt = 0; Fd < 0 && Attempt < 100; ++Attempt)
    {
        // Not a "*.json" name: a load never takes it; the next store of the
        // variable removes one a kill left.
        Path = Folder + "/" + Name + ".tmp-" + QByteArray::number(qint64(::getpid())) + "-" +
               QByteArray::number(Serial.fetch_add(1));
        Fd = ::open(Path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd < 0 && errno != EEXIST)
            break;
    }
    if (Fd < 0)
    {
        Reason = SystemReason(errno);
        return QByteArray();
    }
    char const *Next = Data.constData();
    qint64 Left = Data.size();
    int Error = 0;
    while (Left > 0)
    {
        ssize_t const Done = ::write(Fd, Next, size_t(Left));
        if (Done < 0 && errno == EINTR)
            continue;
        if (Done <= 0)
        {
            Error = Done < 0 ? errno : ENOSPC;
            break;
        }
        Next += Done;
        Left -= Done;
    }
    if (Error == 0 && Sync && ::fdatasync(Fd) != 0)
        Error = errno;
    if (::close(Fd) != 0 && Error == 0 && errno != EINTR)
        Error = errno;
    if (Error == 0)
        return Path;
    ::unlink(Path.constData());
    Reason = SystemReason(Error);
    return QByteArray();
}

// FUSE does not pass a file system's sync (syncfs) to the storage behind it
// (the kernel answers it alone): there each file and folder is synced.
bool SyncsEachFile(int Fd)
{
    struct statfs Status;
    return ::fstatfs(Fd, &Status) != 0 || Status.f_type == 0x65735546;
}

// The folders of the batch that are still to be synced, one open descriptor
// each, by file system: one sync of each file system stands for all of its
// folders where the file system passes it to its disk.
struct T_FOLDERS
{
    struct T_OPEN
    {
        QByteArray Path;
        int Fd;
        dev_t Device;
        bool EachFile;
    };
    std::vector<T_OPEN> Open;

    // Opens the folder Path (once a batch); false, errno set, when it cannot.
    bool Add(QByteArray const &Path, bool *EachFile)
    {
        for (T_OPEN const &Folder : Open)
            if (Folder.Path == Path)
            {
                *EachFile = Folder.EachFile;
                return true;
            }
        int const Fd = ::open(Path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat Status;
        if (Fd < 0 || ::fstat(Fd, &Status) != 0)
        {
            int const Error = errno;
            if (Fd >= 0)
                ::close(Fd);
            errno = Error;
            return false;
        }
        *EachFile = SyncsEachFile(Fd);
        Open.push_back({Path, Fd, Status.st_dev, *EachFile});
        return true;
    }
    // Syncs them: each folder where the file system wants it, else once per
    // file system; the folders whose sync failed, with the reason.
    QHash<QByteArray, int> Sync(bool FoldersToo) const
    {
        QHash<QByteArray, int> Failed;
        std::vector<dev_t> Done;
        for (T_OPEN const &Folder : Open)
        {
            if (Folder.EachFile)
            {
                if (FoldersToo && ::fsync(Folder.Fd) != 0)
                    Failed.insert(Folder.Path, errno);
                continue;
            }
            if (std::find(Done.begin(), Done.end(), Folder.Device) != Done.end())
                continue;
            Done.push_back(Folder.Device);
            if (::syncfs(Folder.Fd) != 0)
            {
                int const Error = errno;
                for (T_OPEN const &Other : Open)
                    if (!Other.EachFile && Other.Device == Folder.Device)
                        Failed.insert(Other.Path, Error);
            }
        }
        return Failed;
    }
    ~T_FOLDERS()
    {
        for (T_OPEN const &Folder : Open)
            ::close(Folder.Fd);
    }
};
}

void BankFile::CommitFiles(std::vector<T_COMMIT> &Batch)
{
    // Each content takes its name only once it is whole on disk: a full
    // disk, a kill or a power cut leaves the previous file or the new one,
    // never a partial one. The syncs are paid per batch: every content is
    // written, one sync makes them all durable, every name is given, one
    // more sync makes the names durable (a file system's sync, syncfs, for
    // many files at once, as a database's group commit; each file and folder
    // on its own where the file system does not pass that sync on).
    T_FOLDERS Folders;
    std::vector<QByteArray> Temporary(Batch.size());
    for (size_t I = 0; I < Batch.size(); ++I)
    {
        T_COMMIT &File = Batch[I];
        File.Stored = false;
        bool EachFile = true;
        if (!Folders.Add(File.Folder, &EachFile))
        {
            File.Reason = SystemReason(errno);
            continue;
        }
        Temporary[I] = WriteTemporary(File.Folder, File.Name, File.Data, EachFile, File.Reason);
    }
    QHash<QByteArray, int> Failed = Folders.Sync(false);
    for (size_t I = 0; I < Batch.size(); ++I)
    {
        T_COMMIT &File = Batch[I];
        if (Temporary[I].isEmpty())
            continue;
        int Error = Failed.value(File.Folder, 0);
        if (Error == 0 && ::rename(Temporary[I].constData(), (File.Folder + "/" + File.Name).constData()) != 0)
            Error = errno;
        if (Error != 0)
        {
            ::unlink(Temporary[I].constData());
            File.Reason = SystemReason(Error);
            Temporary[I].clear();
        }
    }
    // The new names themselves last a power cut once their folders are synced.
    Failed = Folders.Sync(true);
    for (size_t I = 0; I < Batch.size(); ++I)
    {
        T_COMMIT &File = Batch[I];
        if (Temporary[I].isEmpty())
            continue;
        // The file has its name: a folder whose sync failed is said, as a
        // store that may not last.
        if (int const Error = Failed.value(File.Folder, 0); Error != 0)
            File.Reason = SystemReason(Error);
        else
            File.Stored = true;
    }
}

bool BankFile::GroupSyncs(QString const &FolderPath)
{
    T_FOLDER const Folder(AT_FDCWD, QFile::encodeName(FolderPath).constData());
    return Folder.Fd >= 0 && !SyncsEachFile(Folder.Fd);
}

bool WriteAndCommitFile(QString const &FolderPath, QByteArray const &Data, QString &FileName, QString const &BankName,
                        bool Quiet, QString *Reason)
{
    QString const Name = BankFileName(Data);
    std::vector<BankFile::T_COMMIT> Batch(1);
    Batch[0].Folder = QFile::encodeName(FolderPath);
    Batch[0].Name = QFile::encodeName(Name);
    Batch[0].Data = Data;
    BankFile::CommitFiles(Batch);
    if (!Batch[0].Stored)
    {
        if (!Quiet)
            TraceError("WriteAndCommitFile", __LINE__,
                       "Can't store file " + QFile::decodeName(Batch[0].Folder + "/" + Batch[0].Name) +
                           " in FILE bank " + BankName + ": " + Batch[0].Reason);
        if (Reason != nullptr)
            *Reason = Batch[0].Reason;
        return false;
    }
    FileName = Name;
    return true;
}

QString GetVarDirName(CLASS_VARS const *Var)
{
    // The name, "__" and the identifier in decimal (as QString::number
    // writes it), made in one allocation.
    QString const &Name = Var->GetVarName();
    char16_t Digits[10];
    int Count = 0;
    for (unsigned int Id = Var->GetVarID(); Count == 0 || Id != 0; Id /= 10)
        Digits[Count++] = char16_t(u'0' + Id % 10);
    QString Folder(Name.size() + 2 + Count, Qt::Uninitialized);
    QChar *Out = Folder.data();
    std::copy(Name.constData(), Name.constData() + Name.size(), Out);
    Out += Name.size();
    *Out++ = QLatin1Char('_');
    *Out++ = QLatin1Char('_');
    while (Count > 0)
        *Out++ = QChar(Digits[--Count]);
    return Folder;
}

QByteArray JsonToBankData(QJsonObject const &Json, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType)
{
    if (SaveType == CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR)
        return QCborValue::fromJsonValue(QJsonValue(Json)).toCbor(QCborValue::NoTransformation);
    // Qt 5 binary JSON is the bank's first file format and stays readable.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QJsonDocument(Json).toBinaryData();
    QT_WARNING_POP
}

// Qt trusts the root size of a binary JSON document and reads as far as it
// says: the header must describe a document that lies within the content.
static bool BinaryJsonHeaderFits(QByteArray const &Content)
{
    int const HeaderSize = 8;
    int const BaseSize = 12;
    if (Content.size() < HeaderSize + BaseSize)
        return false;
    uchar const *Bytes = reinterpret_cast<uchar const *>(Content.constData());
    if (qstrncmp(Content.constData(), "qbjs", 4) != 0 || qFromLittleEndian<quint32>(Bytes + 4) != 1)
        return false;
    quint64 const RootSize = qFromLittleEndian<quint32>(Bytes + HeaderSize);
    return RootSize >= quint64(BaseSize) && HeaderSize + RootSize <= quint64(Content.size());
}

// CBOR nesting accepted, as deep as the decoder itself goes.
static int const CborMaxDepth = 1024;

// Walks one CBOR item without building it: every declared length (string
// chunk, array or map count) must fit in the bytes that remain, since the
// decoder allocates what a length declares before reading it.
static bool CborItemFits(QCborStreamReader &Reader, qint64 Size, int Depth)
{
    if (Depth > CborMaxDepth)
        return false;
    switch (Reader.type())
    {
    case QCborStreamReader::ByteArray:
    case QCborStreamReader::String:
        for (;;)
        {
            if (Reader.currentStringChunkSize() > Size - Reader.currentOffset())
                return false;
            QCborStreamReader::StringResultCode const Status =
                Reader.isString() ? Reader.readString().status : Reader.readByteArray().status;
            if (Status == QCborStreamReader::EndOfString)
                return true;
            if (Status == QCborStreamReader::Error)
                return false;
        }
    case QCborStreamReader::Array:
    case QCborStreamReader::Map:
        if (Reader.isLengthKnown() && Reader.length() > quint64(Size - Reader.currentOffset()))
            return false;
        if (!Reader.enterContainer())
            return false;
        while (Reader.lastError() == QCborError::NoError && Reader.hasNext())
            if (!CborItemFits(Reader, Size, Depth + 1))
                return false;
        return Reader.lastError() == QCborError::NoError && Reader.leaveContainer();
    case QCborStreamReader::Tag:
        // The tagged item follows the tag.
        return Reader.next() && CborItemFits(Reader, Size, Depth + 1);
    case QCborStreamReader::Invalid:
        return false;
    default:
        return Reader.next();
    }
}

static bool CborLengthsFit(QByteArray const &Content)
{
    QCborStreamReader Reader(Content);
    return CborItemFits(Reader, Content.size(), 0) && Reader.lastError() == QCborError::NoError;
}

QJsonObject BankDataToJson(QByteArray const &Content, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType, QString *Refusal)
{
    if (SaveType == CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR)
    {
        if (!CborLengthsFit(Content))
        {
            if (Refusal != nullptr)
                *Refusal = QStringLiteral("CBOR item longer than the file");
            return QJsonObject();
        }
        QCborParserError Error;
        QCborValue const Value = QCborValue::fromCbor(Content, &Error);
        if (Error.error != QCborError::NoError || !Value.isMap())
            return QJsonObject();
        return Value.toMap().toJsonObject();
    }
    if (!BinaryJsonHeaderFits(Content))
    {
        if (Refusal != nullptr)
            *Refusal = QStringLiteral("binary JSON header out of the file");
        return QJsonObject();
    }
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QJsonDocument const Document = QJsonDocument::fromBinaryData(Content, QJsonDocument::Validate);
    QT_WARNING_POP
    return Document.isObject() ? Document.object() : QJsonObject();
}

QJsonObject BankFile::DecodeStored(QString const &FilePath, QByteArray const &Content,
                                   CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType)
{
    QString Refusal;
    QJsonObject const Json = BankDataToJson(Content, SaveType, &Refusal);
    if (!Json.isEmpty())
        return Json;
    QString OtherRefusal;
    QJsonObject const Other =
        BankDataToJson(Content,
                       SaveType == CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR ? CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON
                                                                        : CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR,
                       &OtherRefusal);
    if (!Other.isEmpty())
        return Other;
    if (!Refusal.isEmpty() && !OtherRefusal.isEmpty())
        Refusal += ", ";
    Refusal += OtherRefusal;
    if (!Refusal.isEmpty())
        TraceError("DecodeStored", __LINE__,
                   "Unreadable content (" + Refusal + ") in file " + FilePath + ", file not decoded");
    return Other;
}

bool BankFile::ReadWholeFileAt(int DirFd, char const *Name, QByteArray &Bytes)
{
    int const Fd = ::openat(DirFd, Name, O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        return false;
    thread_local std::vector<char> Buffer(size_t(64 * 1024));
    size_t Size = 0;
    bool Ok = true;
    for (;;)
    {
        if (Size == Buffer.size())
            Buffer.resize(Buffer.size() * 2);
        ssize_t const Got = ::read(Fd, Buffer.data() + Size, Buffer.size() - Size);
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0)
        {
            Ok = Got == 0 && Size < size_t(1 << 30);
            break;
        }
        Size += size_t(Got);
    }
    ::close(Fd);
    Bytes = Ok ? QByteArray(Buffer.data(), int(Size)) : QByteArray();
    // A rare large file does not keep its buffer.
    if (Buffer.size() > size_t(1 << 20))
        std::vector<char>(size_t(64 * 1024)).swap(Buffer);
    return Ok;
}

bool BankFile::ReadWholeFile(QString const &Path, QByteArray &Bytes)
{
    return ReadWholeFileAt(AT_FDCWD, QFile::encodeName(Path).constData(), Bytes);
}

bool BankFile::ValidContent(QByteArray const &Bytes, QString const &FileName, std::function<QString()> const &TracePath,
                            QByteArray &Content)
{
    quint16 const Crc = CLASS_UTILS_CRC::GetIso3309(Bytes.constData(), size_t(Bytes.size()));
    QString Name = FileName;
    Name.remove(QStringLiteral(".json"), Qt::CaseSensitive);
    bool Ok = false;
    qlonglong const Number = Name.toLongLong(&Ok);
    if (Ok && (static_cast<quint64>(Number) & 0xFFFF) == Crc)
    {
        Content = Bytes;
        return true;
    }
    TraceError("CheckFileValidity", __LINE__,
               "CRC16 (" + QString::number(Crc) + ") is not coherent for file " + TracePath());
    return false;
}

bool BankFile::ReadValidFile(QString const &Path, QString const &FileName, QString const &TracePath,
                             QByteArray &Content)
{
    QByteArray Bytes;
    return ReadWholeFile(Path, Bytes) && ValidContent(
                                             Bytes, FileName, [&TracePath] { return TracePath; }, Content);
}

bool CheckFileValidity(QFileInfo const &Info, QByteArray &Content)
{
    return ReadValidFile(Info.absoluteFilePath(), Info.fileName(), Info.filePath(), Content);
}

// The modification time in milliseconds, as QFileInfo gives it.
static qint64 ModifiedMSecs(struct stat const &Status)
{
    return qint64(Status.st_mtim.tv_sec) * 1000 + qint64(Status.st_mtim.tv_nsec) / 1000000;
}

void CheckVarDirForErase(QFileInfo const &Folder, QString const &BankName, bool Force)
{
    QString const Path = Folder.absoluteFilePath();
    if (!Force)
    {
        // The instants QDateTime would compare, without its local-time
        // conversions; a folder that cannot be examined counts as old.
        struct stat Status;
        if (::stat(QFile::encodeName(Path).constData(), &Status) == 0)
        {
            if (!(ModifiedMSecs(Status) + FourteenDaysSecs * 1000 < QDateTime::currentMSecsSinceEpoch()))
                return;
        }
    }
    QDir Dir(Path);
    if (!Dir.removeRecursively())
    {
        QDateTime const Now = QDateTime::currentDateTime();
        QDateTime const Modified = QFileInfo(Path).lastModified();
        TraceError("CheckVarDirForErase", __LINE__,
                   "Can't delete directory " + Path + " of bank " + BankName + " (delete because unknown since " +
                       QString::number(Modified.daysTo(Now)) + " days)");
    }
}

QStringList BankFile::JsonNamesNewestFirstIn(int Fd)
{
    QStringList Names;
    for (QString const &Name : BankFolder_ListEntries(Fd, false))
        if (Name.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
            Names.append(Name);
    if (Names.size() < 2)
        return Names;
    struct T_ITEM
    {
        qint64 Modified;
        QString Name;
    };
    std::vector<T_ITEM> Items;
    Items.reserve(static_cast<size_t>(Names.size()));
    for (QString const &Name : qAsConst(Names))
    {
        struct stat Status;
        qint64 Modified = 0;
        if (::fstatat(Fd, QFile::encodeName(Name).constData(), &Status, 0) == 0)
            Modified = ModifiedMSecs(Status);
        Items.push_back({Modified, Name});
    }
    std::sort(Items.begin(), Items.end(), [](T_ITEM const &A, T_ITEM const &B) {
        if (A.Modified != B.Modified)
            return A.Modified > B.Modified;
        return A.Name.compare(B.Name) < 0;
    });
    for (int I = 0; I < Names.size(); ++I)
        Names[I] = Items[size_t(I)].Name;
    return Names;
}

QFileInfoList JsonFilesNewestFirst(QString const &FolderPath)
{
    QString const Path = QDir(FolderPath).path();
    QFileInfoList Files;
    T_FOLDER const Open(AT_FDCWD, QFile::encodeName(Path).constData());
    for (QString const &Name : JsonNamesNewestFirstIn(Open.Fd))
        Files.append(QFileInfo(Path + "/" + Name));
    return Files;
}

bool BankFile::SameFileContent(QString const &Path, QByteArray const &Data)
{
    QFile File(Path);
    return File.size() == Data.size() && File.open(QIODevice::ReadOnly) && File.readAll() == Data;
}

void BankFile::RemoveOtherFiles(QString const &FolderPath, QString const &Keep)
{
    QDir const Dir(FolderPath);
    for (QString const &Name : Dir.entryList(QStringList{QStringLiteral("*")}, QDir::Files, QDir::NoSort))
        if (Name != Keep)
            QFile::remove(Dir.absoluteFilePath(Name));
}
