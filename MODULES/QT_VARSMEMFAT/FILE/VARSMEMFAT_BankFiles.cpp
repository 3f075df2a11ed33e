/*
 * Names, writes, reads back, decodes and cleans up the stored files of the bank. A file is named
 * after the CRC of its bytes, so a reader can check content against name without further data;
 * ValidContent() does that, and DecodeStored() does not repeat it. Decoding checks the declared
 * sizes before Qt parses, and tries the second encoding when the first gives nothing. Errors pass
 * through TraceError(), which consults per-thread pointers to decide whether a line is written now
 * or kept for later.
 */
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

// Both pointers are separate for each thread and start null, so a list set in one thread receives
// no lines from another. The lists are only appended to here; whoever sets a pointer keeps
// ownership and must reset it before the list dies.
thread_local QStringList *BankFile::TraceCapture = nullptr;
thread_local QStringList *BankFile::TraceDeferral = nullptr;

// Ignores TraceDeferral, so deferred lines can be passed here later without being deferred again.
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
    // Deferral comes first: a deferred line reaches neither the trace output nor TraceCapture
    // until it is handed to WriteTraceError().
    if (TraceDeferral != nullptr)
        TraceDeferral->append(Text);
    else
        WriteTraceError(Text);
}

QString BankFileName(QByteArray const &Data)
{
    // The name depends on the bytes alone: a CRC of 0x1A2B gives "6699.json", and identical data
    // gives the same name again.
    quint16 const Crc = CLASS_UTILS_CRC::GetIso3309(Data.constData(), size_t(Data.size()));
    return QString::number(Crc) + QStringLiteral(".json");
}

bool WriteAndCommitFile(QString const &FolderPath, QByteArray const &Data, QString &FileName, QString const &BankName,
                        bool Quiet, QString *Reason)
{
    QString const Name = BankFileName(Data);
    // Declared before Batch, so it is destroyed after the entry that receives its address.
    BankFile::T_HELD const Folder(QFile::encodeName(FolderPath));
    std::vector<BankFile::T_COMMIT> Batch;
    Batch.emplace_back(&Folder, ".", QFile::encodeName(Name), Data);
    BankFile::CommitFiles(Batch);
    if (!Batch[0].Stored)
    {
        // Quiet silences the trace only; Reason is filled in either case, and FileName keeps its
        // former value on failure.
        if (!Quiet)
            TraceError("WriteAndCommitFile", __LINE__,
                       "Can't store file " + FolderPath + "/" + Name + " in FILE bank " + BankName + ": " +
                           Batch[0].Reason);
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
    // Ten digits are enough for a 32-bit identifier, whose largest value is 4294967295.
    char16_t Digits[10];
    int Count = 0;
    // Digits come out lowest first. The Count == 0 test forces one pass, so identifier 0 gives "0"
    // and not an empty text.
    for (unsigned int Id = Var->GetVarID(); Count == 0 || Id != 0; Id /= 10)
        Digits[Count++] = char16_t(u'0' + Id % 10);
    QString Folder(Name.size() + 2 + Count, Qt::Uninitialized);
    QChar *Out = Folder.data();
    std::copy(Name.constData(), Name.constData() + Name.size(), Out);
    Out += Name.size();
    *Out++ = QLatin1Char('_');
    *Out++ = QLatin1Char('_');
    // Reads the digits backwards to restore their order: name "Speed" with identifier 42 stored
    // '2', '4' and ends as "Speed__42", exactly the 5 + 2 + 2 characters reserved.
    while (Count > 0)
        *Out++ = QChar(Digits[--Count]);
    return Folder;
}

QByteArray JsonToBankData(QJsonObject const &Json, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType)
{
    // Any type other than CBOR falls through to binary JSON. The encoding also affects the file
    // name, since that is computed from the encoded bytes.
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
    // Must come before the reads below, which take the bytes up to offset 12 without further
    // checks.
    if (Content.size() < HeaderSize + BaseSize)
        return false;
    uchar const *Bytes = reinterpret_cast<uchar const *>(Content.constData());
    if (qstrncmp(Content.constData(), "qbjs", 4) != 0 || qFromLittleEndian<quint32>(Bytes + 4) != 1)
        return false;
    // Held in 64 bits so that adding the header size cannot wrap. A root size of 100 needs a
    // content of at least 108 bytes.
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
    // The outermost item has depth 0. The limit also bounds the recursion of this function, and so
    // its use of the stack.
    if (Depth > CborMaxDepth)
        return false;
    switch (Reader.type())
    {
    case QCborStreamReader::ByteArray:
    case QCborStreamReader::String:
        for (;;)
        {
            // Checked again for each chunk, and before the read, because reading a chunk is what
            // allocates it.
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
        // An element takes at least one byte, so an array declaring 1000 elements with 20 bytes
        // left is refused at once. For a map the count is in pairs, which makes this a looser
        // bound; the walk of the members does the rest.
        if (Reader.isLengthKnown() && Reader.length() > quint64(Size - Reader.currentOffset()))
            return false;
        if (!Reader.enterContainer())
            return false;
        // The error is tested as well as hasNext(), so a broken stream ends the loop and is then
        // reported by the return below.
        while (Reader.lastError() == QCborError::NoError && Reader.hasNext())
            if (!CborItemFits(Reader, Size, Depth + 1))
                return false;
        return Reader.lastError() == QCborError::NoError && Reader.leaveContainer();
    // Counts as one level deeper, so a long chain of tags meets the depth limit too.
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
        // Refusal is set only by these checks made ahead of the parser. A parse error, or a root
        // that is not a map, returns an empty object and leaves Refusal untouched.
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
    // Reached when the expected encoding gave an empty object. Its refusal is kept apart, so that
    // a successful second attempt leaves no error line.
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
    // Silent when both attempts failed inside the parsers, since neither then gave a refusal text.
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
    // Kept between calls, so its size is a capacity and Size alone tells how much belongs to this
    // file. The bytes are copied out at the end because the next read on this thread overwrites
    // them.
    thread_local std::vector<char> Buffer(size_t(64 * 1024));
    size_t Size = 0;
    bool Ok = true;
    for (;;)
    {
        // Guarantees room before each read: a request for zero bytes would return 0 and look like
        // the end of the file. A 100 KiB file makes the buffer grow once, from 64 to 128 KiB.
        if (Size == Buffer.size())
            Buffer.resize(Buffer.size() * 2);
        ssize_t const Got = ::read(Fd, Buffer.data() + Size, Buffer.size() - Size);
        // A signal interrupted the read before any data came; the read is simply repeated.
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0)
        {
            // Success needs a real end of file. The bound of 1 GiB keeps the size within the int
            // that QByteArray takes.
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
    // Compares the low 16 bits only: for a CRC of 6699 both "6699.json" and "72235.json" (65536 +
    // 6699) match. A name that is not a number fails through Ok.
    if (Ok && (static_cast<quint64>(Number) & 0xFFFF) == Crc)
    {
        Content = Bytes;
        return true;
    }
    // The path is asked for only here, so callers pay for building it only on a mismatch.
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
    // Nanoseconds are cut, not rounded: 5 s and 123456789 ns give 5123.
    return qint64(Status.st_mtim.tv_sec) * 1000 + qint64(Status.st_mtim.tv_nsec) / 1000000;
}

void CheckVarDirForErase(BankFile::T_HELD const &Parent, QString const &Name, QString const &Path,
                         QString const &BankName, bool Force)
{
    QByteArray const Encoded = QFile::encodeName(Name);
    struct stat Status;
    // A folder's modification time moves when an entry is created, renamed or removed in it, so
    // the age counts from the last such change. Without Force, a folder changed 3 days ago stays
    // and one of 20 days goes.
    bool const Known = ::fstatat(Parent.Fd(), Encoded.constData(), &Status, 0) == 0;
    // The instants QDateTime would compare, without its local-time
    // conversions; a folder that cannot be examined counts as old.
    if (!Force && Known && !(ModifiedMSecs(Status) + FourteenDaysSecs * 1000 < QDateTime::currentMSecsSinceEpoch()))
        return;
    if (BankFile::RemoveTree(Parent, Encoded) != 0)
    {
        qint64 const Days =
            Known ? (QDateTime::currentMSecsSinceEpoch() - ModifiedMSecs(Status)) / (24 * 3600 * 1000) : 0;
        TraceError("CheckVarDirForErase", __LINE__,
                   "Can't delete directory " + Path + " of bank " + BankName + " (delete because unknown since " +
                       QString::number(Days) + " days)");
    }
}

QStringList BankFile::JsonNamesNewestFirstIn(int Fd)
{
    QStringList Names;
    for (QString const &Name : BankFolder_ListEntries(Fd, false))
        if (Name.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
            Names.append(Name);
    // With no order to settle, the file times need not be read.
    if (Names.size() < 2)
        return Names;
    struct T_ITEM
    {
        qint64 Modified;
        QString Name;
    };
    // Times are read once, before sorting: asking for them in the comparison could give changing
    // answers if a file is written meanwhile, and std::sort needs a consistent order.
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
        // Makes the order definite for equal times. Names compare as text, so "10.json" comes
        // before "9.json".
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

bool BankFile::SameFileContent(T_HELD const &At, QByteArray const &Rel, QByteArray const &Data)
{
    QByteArray Bytes;
    // The order matters: the descriptor is used only once the folder is known to be open. A file
    // that cannot be read counts as different.
    return At.IsOpen() && ReadWholeFileAt(At.Fd(), Rel.constData(), Bytes) && Bytes == Data;
}

void BankFile::RemoveOtherFiles(T_HELD const &At, QByteArray const &Folder, QString const &Keep)
{
    // With descriptor -1 a relative Folder cannot be opened, so a parent that is not open ends in
    // the return below.
    T_FOLDER const Open(At.IsOpen() ? At.Fd() : -1, Folder.constData());
    if (Open.Fd < 0)
        return;
    // Keep is compared as a bare file name, without its folder; the folder is put in front only
    // for the removal, which works relative to At.
    for (QString const &Name : BankFolder_ListEntries(Open.Fd, false))
        if (Name != Keep)
            RemoveFile(At, Folder + "/" + QFile::encodeName(Name));
}
