#include "VARSMEMFAT_ClassVarsBankFile.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_AfterStart.h"
#include "QT_UTILS/UTILS_Crc.h"
#include "QT_UTILS/UTILS_LeaveProcessor.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassAbstractVarsMemInfo.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFatInfoFile.h"
#include "VARSMEMFAT_ClassDescriptionForms.h"
#include "VARSMEMFAT_FolderListing.h"

#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QEvent>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

static char const BankPath[] = "MODULES/QT_VARSMEMFAT/FILE/VARSMEMFAT_ClassVarsBankFile";
static QStringList const InternalSources{QStringLiteral("INTERNAL")};
static qint64 const FourteenDaysSecs = 14 * 24 * 3600;

// Where the error lines of a descriptions load are kept as well, so that a
// bank using that load writes them again.
static thread_local QStringList *TraceCapture = nullptr;

// Where the error lines of work done ahead on a helper thread wait, to be
// written in their place by the thread that uses that work.
static thread_local QStringList *TraceDeferral = nullptr;
namespace
{
// Operations of one kind begun and ended so far; a T_COUNTED_SCOPE lasts as
// long as one. A read made ahead is not used once another one began.
struct T_COUNTER
{
    std::atomic<unsigned> Begun{0};
    std::atomic<unsigned> Ended{0};
    // Whether none is under way, with the count begun: ended, then begun,
    // are equal only when none was under way as it is asked.
    bool Quiet(unsigned &BegunSoFar) const
    {
        unsigned const Done = Ended.load();
        BegunSoFar = Begun.load();
        return BegunSoFar == Done;
    }
};
struct T_COUNTED_SCOPE
{
    explicit T_COUNTED_SCOPE(T_COUNTER &Of) : Counter(Of) { Counter.Begun.fetch_add(1); }
    ~T_COUNTED_SCOPE() { Counter.Ended.fetch_add(1); }
    T_COUNTED_SCOPE(T_COUNTED_SCOPE const &) = delete;
    T_COUNTED_SCOPE &operator=(T_COUNTED_SCOPE const &) = delete;
    T_COUNTER &Counter;
};
// Writes into any bank's description folder (see PrefetchDescriptions).
T_COUNTER DescriptionWrites;
// Changes of any bank folder: a file written or removed, a folder erased
// (see PrefetchVarFoldersOf).
T_COUNTER FolderChanges;
}

static void WriteTraceError(QString const &Text)
{
    if (TraceCapture != nullptr)
        TraceCapture->append(Text);
    QvTracesLevelError(Text, TRACES_MESSAGE_TYPE_MESSAGE);
}

static void TraceError(char const *Function, int Line, QString const &Message)
{
    QString const Text = QString::fromLatin1(BankPath) + " " + QString::fromLatin1(Function) + "() Line " +
                         QString::number(Line) + " " + Message;
    if (TraceDeferral != nullptr)
        TraceDeferral->append(Text);
    else
        WriteTraceError(Text);
}

// ---------------------------------------------------------------------------
// File-level helpers

QString BankFileName(QByteArray const &Data)
{
    quint16 const Crc = CLASS_UTILS_CRC::GetIso3309(Data.constData(), size_t(Data.size()));
    return QString::number(Crc) + QStringLiteral(".json");
}

bool WriteAndCommitFile(QString const &FolderPath, QByteArray const &Data, QString &FileName, QString const &BankName,
                        bool Quiet)
{
    T_COUNTED_SCOPE const Changing(FolderChanges);
    QString const Name = BankFileName(Data);
    // The content only appears under its name on commit: a kill at any
    // moment leaves the previous file or the new one, never a partial one.
    QSaveFile File(FolderPath + "/" + Name);
    if (!File.open(QIODevice::WriteOnly))
    {
        if (!Quiet)
            TraceError("WriteAndCommitFile", __LINE__,
                       "Can't open file " + File.fileName() + " in FILE bank " + BankName);
        return false;
    }
    if (File.write(Data) < Data.size())
    {
        if (!Quiet)
            TraceError("WriteAndCommitFile", __LINE__,
                       "Can't write file " + File.fileName() + " in FILE bank " + BankName);
        File.cancelWriting();
        return false;
    }
    if (!File.commit())
    {
        if (!Quiet)
            TraceError("WriteAndCommitFile", __LINE__,
                       "Can't commit file " + File.fileName() + " in FILE bank " + BankName);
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

// A bank whose type was changed still holds files of the former encoding
// until each is written again: read those too rather than losing them. A file
// that neither encoding accepts for decoding is unreadable and traced.
static QJsonObject DecodeStored(QString const &FilePath, QByteArray const &Content,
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

// The whole content of the file Name in the open folder DirFd (AT_FDCWD:
// Name is a path), links followed; false when it cannot be opened or read,
// or is a folder (read refuses it). Read through one buffer per thread,
// without asking the size first.
static bool ReadWholeFileAt(int DirFd, char const *Name, QByteArray &Bytes)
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

static bool ReadWholeFile(QString const &Path, QByteArray &Bytes)
{
    return ReadWholeFileAt(AT_FDCWD, QFile::encodeName(Path).constData(), Bytes);
}

// The bytes of the file Name when its name holds their CRC, as
// CheckFileValidity does; otherwise traced as the path TracePath() gives.
template <typename TRACE_PATH>
static bool ValidContent(QByteArray const &Bytes, QString const &FileName, TRACE_PATH TracePath, QByteArray &Content)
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

// CheckFileValidity for the file Name read at Path, traced as TracePath.
static bool ReadValidFile(QString const &Path, QString const &FileName, QString const &TracePath, QByteArray &Content)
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

// CheckVarDirForErase of the folder at the absolute Path; BeforeDelete()
// runs before anything is deleted.
template <typename BEFORE>
static void EraseFolderIfOld(QString const &Path, QString const &BankName, bool Force, BEFORE BeforeDelete)
{
    T_COUNTED_SCOPE const Changing(FolderChanges);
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
    BeforeDelete();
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

void CheckVarDirForErase(QFileInfo const &Folder, QString const &BankName, bool Force)
{
    EraseFolderIfOld(Folder.absoluteFilePath(), BankName, Force, [] {});
}

// The open folder Folder, closed when this ends; -1 when it cannot be opened.
struct T_FOLDER
{
    int Fd;
    // Name in the open folder At (AT_FDCWD: Name is a path).
    T_FOLDER(int At, char const *Name) : Fd(::openat(At, Name, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~T_FOLDER()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    T_FOLDER(T_FOLDER const &) = delete;
    T_FOLDER &operator=(T_FOLDER const &) = delete;
};

// The names of the "*.json" files (any case, not hidden) of the open folder
// Fd, newest first (modification time in milliseconds, as QFileInfo gives
// it; 0 when unknown), then by name: the order of QDir's
// entryInfoList({"*.json"}, QDir::Files, QDir::Time).
static QStringList JsonNamesNewestFirstIn(int Fd)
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

// True when Path is a file holding exactly Data.
static bool SameFileContent(QString const &Path, QByteArray const &Data)
{
    QFile File(Path);
    return File.size() == Data.size() && File.open(QIODevice::ReadOnly) && File.readAll() == Data;
}

// Removes every visible file of the folder except Keep.
static void RemoveOtherFiles(QString const &FolderPath, QString const &Keep)
{
    T_COUNTED_SCOPE const Changing(FolderChanges);
    QDir const Dir(FolderPath);
    for (QString const &Name : Dir.entryList(QStringList{QStringLiteral("*")}, QDir::Files, QDir::NoSort))
        if (Name != Keep)
            QFile::remove(Dir.absoluteFilePath(Name));
}

struct CLASS_VARS_BANK_FILE::T_STORED_DESCRIPTIONS
{
    QString FolderPath;
    T_SAVE_TYPE Type = SAVE_TYPE_NONE;
    bool Usable = false;
    QStringList Traces;
    QHash<QString, CLASS_VARS_ENUM const *> Enums;
    QHash<QString, CLASS_VARS_DIM const *> Dims;
    QHash<QString, CLASS_VARS_INDEX const *> Indexes;
    // Objects of the known forms: not owned.
    QSet<void const *> Known;

    template <typename OBJ> void Release(QHash<QString, OBJ const *> const &Table)
    {
        for (OBJ const *Object : Table)
            if (!Known.contains(Object))
                delete Object;
    }
    ~T_STORED_DESCRIPTIONS()
    {
        Release(Indexes);
        Release(Dims);
        Release(Enums);
    }
};

// ---------------------------------------------------------------------------
// Construction and registration

CLASS_VARS_BANK_FILE::CLASS_VARS_BANK_FILE(QStringList const &SourcesArg, QString const &BankName,
                                           QString const &VarFolderPath, QString const &DimFolderPath,
                                           bool CreateFolders, QString const &VersionArg,
                                           T_RECALL_CALLBACK RecallCallbackArg, T_SAVE_TYPE SaveTypeArg,
                                           QObject *Parent)
    : CLASS_ABSTRACT_VARS_BANK(BankName, Parent), VarFolder(VarFolderPath), DimFolder(DimFolderPath),
      SaveType(SaveTypeArg), Sources(SourcesArg), Version(VersionArg), RecallCallback(std::move(RecallCallbackArg))
{
    if (VarFolder.exists())
        VarFolderUsable = true;
    else if (CreateFolders)
    {
        VarFolderUsable = QDir().mkpath(VarFolder.absolutePath());
        if (!VarFolderUsable)
            TraceError("CLASS_VARS_BANK_FILE", __LINE__,
                       "Can't create Variable Base directory " + VarFolder.absolutePath() + " of bank " + BankName);
    }
    else
        TraceError("CLASS_VARS_BANK_FILE", __LINE__,
                   "Variable Base directory " + VarFolder.absolutePath() + " of bank " + BankName + " do not exist");

    if (DimFolder.exists())
        DimFolderUsable = true;
    else if (CreateFolders)
    {
        DimFolderUsable = QDir().mkpath(DimFolder.absolutePath());
        if (!DimFolderUsable)
            TraceError("CLASS_VARS_BANK_FILE", __LINE__,
                       "Can't create Dimensions Base directory " + DimFolder.absolutePath() + " of bank " + BankName);
    }
    else
        TraceError("CLASS_VARS_BANK_FILE", __LINE__,
                   "Dimensions Base directory " + DimFolder.absolutePath() + " of bank " + BankName + " do not exist");

    BankClock.start();
    SaveTimer = new QTimer(this);
    SaveTimer->setObjectName("TIMER_" + BankName);
    SaveTimer->setInterval(100);
    SaveTimer->setSingleShot(true);
    connect(SaveTimer, &QTimer::timeout, this, &CLASS_VARS_BANK_FILE::SaveVarBackgroundProcess);
    SaveTimer->start();
    connect(this, &CLASS_ABSTRACT_VARS_BANK::EraseAllRequest, this, &CLASS_VARS_BANK_FILE::EraseAll,
            Qt::QueuedConnection);
}

CLASS_VARS_BANK_FILE::~CLASS_VARS_BANK_FILE()
{
    ClearStored();
}

void CLASS_VARS_BANK_FILE::ClearStored(bool AfterStart)
{
    QList<CLASS_VARS *> Copies;
    for (CLASS_VARS *&Stored : StoredCopies)
    {
        if (Stored != nullptr)
            Copies.append(Stored);
        Stored = nullptr;
    }
    // The descriptions move out with the copies, which go first.
    auto Delete = [Copies, Used = std::move(Descriptions), Earlier = std::move(EarlierDescriptions)]() mutable {
        qDeleteAll(Copies);
        Used.reset();
        Earlier.clear();
    };
    if (AfterStart)
        UTILS_AfterStart(std::move(Delete));
    else
        Delete();
}

int CLASS_VARS_BANK_FILE::PositionOf(CLASS_VARS const *Var) const
{
    CLASS_ABSTRACT_VARSMEM_INFO const *Info = Var->GetMemInfo();
    if (Info == nullptr)
        return -1;
    QMutexLocker Locker(&FlagLock);
    int const Id = Info->GetIdentifier(GetBankName());
    if (Id < 0 || Id >= Vars.size() || Vars.at(Id) != Var)
        return -1;
    return Id;
}

bool CLASS_VARS_BANK_FILE::AddVar(CLASS_VARS *Var)
{
    if (!VarFolderUsable || Var == nullptr)
        return false;
    CLASS_ABSTRACT_VARSMEM_INFO *Info = Var->GetMemInfo();
    if (Info == nullptr)
    {
        TraceError("AddVar", __LINE__, "Can't add variable " + Var->GetVarName() + " because it has no MemInfo");
        return false;
    }
    QMutexLocker Locker(&FlagLock);
    int const Position = Vars.size();
    Vars.append(Var);
    FolderReady.append(false);
    SavePending.append(false);
    ErasePending.append(false);
    LastSaveTime.append(BankClock.elapsed());
    StoredCopies.append(nullptr);
    RequestCount.append(0);
    Requested.append(false);
    SaveScheduled.append(false);
    WriteFailing.append(false);
    PositionByFolder.insert(GetVarDirName(Var), Position);
    Info->Register(GetBankName(), Position);
    return true;
}

// ---------------------------------------------------------------------------
// Saving

bool CLASS_VARS_BANK_FILE::NoteSaveRequest(CLASS_VARS *Var)
{
    if (!VarFolderUsable || !GetBankValidity() || Var == nullptr || Var->GetMemInfo() == nullptr)
        return true;
    QMutexLocker Locker(&FlagLock);
    int const Id = Var->GetMemInfo()->GetIdentifier(GetBankName());
    if (Id < 0 || Id >= Vars.size() || Vars.at(Id) != Var)
        return true;
    ++RequestCount[Id];
    Requested[Id] = true;
    Var->GetMemInfo()->SetSaveFlag(GetBankName(), true);
    if (SaveScheduled.at(Id))
        return false;
    // A variable that waits for quiet restarts its wait at every request.
    auto const *FileInfo = dynamic_cast<CLASS_ABSTRACT_VARSMEM_INFO_FILE const *>(Var->GetMemInfo());
    SaveScheduled[Id] = FileInfo == nullptr || !FileInfo->GetWaitIdleBeforeSave();
    return true;
}

void CLASS_VARS_BANK_FILE::NoteEraseRequest(CLASS_VARS *Var)
{
    Unschedule(Var);
}

void CLASS_VARS_BANK_FILE::Unschedule(CLASS_VARS const *Var)
{
    if (Var == nullptr || Var->GetMemInfo() == nullptr)
        return;
    QMutexLocker Locker(&FlagLock);
    int const Id = Var->GetMemInfo()->GetIdentifier(GetBankName());
    if (Id >= 0 && Id < Vars.size() && Vars.at(Id) == Var)
        SaveScheduled[Id] = false;
}

void CLASS_VARS_BANK_FILE::MarkSavePending(int Position)
{
    SavePending[Position] = true;
    QMutexLocker Locker(&FlagLock);
    ++RequestCount[Position];
    Requested[Position] = true;
    Vars.at(Position)->GetMemInfo()->SetSaveFlag(GetBankName(), true);
}

void CLASS_VARS_BANK_FILE::SaveVar(CLASS_VARS *Var)
{
    QMutexLocker Locker(&Lock);
    if (!VarFolderUsable || !GetBankValidity() || Var == nullptr)
    {
        Unschedule(Var);
        emit SaveVarIsDone(GetBankName(), false);
        return;
    }
    CLASS_ABSTRACT_VARSMEM_INFO *Info = Var->GetMemInfo();
    if (Info == nullptr)
    {
        TraceError("SaveVar", __LINE__, "Can't save variable " + Var->GetVarName() + " because it has no MemInfo");
        emit SaveVarIsDone(GetBankName(), false);
        return;
    }
    int const Position = PositionOf(Var);
    if (Position < 0)
        return;
    SavedSinceReport = true;
    auto const *FileInfo = dynamic_cast<CLASS_ABSTRACT_VARSMEM_INFO_FILE const *>(Info);
    if (FileInfo != nullptr && FileInfo->GetWaitIdleBeforeSave())
        LastSaveTime[Position] = BankClock.elapsed();
    // A save asked for after an erase replaces it: the write removes the
    // other files, and the erase must not take the new file away.
    ErasePending[Position] = false;
    MarkSavePending(Position);
    if (!SaveTimer->isActive())
        SaveTimer->start();
}

void CLASS_VARS_BANK_FILE::WriteOne(int Position)
{
    CLASS_VARS *Var = Vars.at(Position);
    quint64 Count;
    {
        QMutexLocker Locker(&FlagLock);
        Count = RequestCount.at(Position);
    }
    CLASS_ABSTRACT_VARSMEM_INFO *Info = Var->GetMemInfo();
    int const Identifier = Info->GetIdentifier(GetBankName());
    bool const Written = Identifier >= 0 && SaveVarIntoFiles(Var, static_cast<unsigned int>(Identifier));
    if (!Written)
    {
        // Stays pending: the next pass tries again.
        WriteFailing[Position] = true;
        return;
    }
    WriteFailing[Position] = false;
    LastSaveTime[Position] = BankClock.elapsed();
    QMutexLocker Locker(&FlagLock);
    // A request that came in while the file was written keeps the save pending.
    if (RequestCount.at(Position) != Count)
        return;
    SavePending[Position] = false;
    Requested[Position] = false;
    SaveScheduled[Position] = false;
    Info->SetSaveFlag(GetBankName(), false);
}

void CLASS_VARS_BANK_FILE::SaveVarBackgroundProcess()
{
    QMutexLocker Locker(&Lock);
    if (!GetBankValidity())
        return;
    qint64 const Now = BankClock.elapsed();
    bool WorkLeft = false;
    for (int i = 0; i < Vars.size(); ++i)
    {
        if (SavePending.at(i))
        {
            WorkLeft = true;
            auto const *Info = dynamic_cast<CLASS_ABSTRACT_VARSMEM_INFO_FILE const *>(Vars.at(i)->GetMemInfo());
            qint64 const Interval = Info != nullptr ? Info->GetSaveInterval() : 0;
            if (LastSaveTime.at(i) + Interval < Now)
                WriteOne(i);
        }
        if (ErasePending.at(i))
        {
            EraseVarFiles(Vars.at(i), static_cast<unsigned int>(i));
            ErasePending[i] = false;
        }
    }
    if (WorkLeft)
    {
        SaveTimer->start();
        return;
    }
    if (SavedSinceReport)
    {
        SavedSinceReport = false;
        emit SaveVarIsDone(GetBankName(), true);
    }
}

void CLASS_VARS_BANK_FILE::SavePendingDescriptions()
{
    QList<CLASS_VARS_ENUM const *> Enums;
    QList<CLASS_VARS_DIM const *> Dims;
    QList<CLASS_VARS_INDEX const *> Indexes;
    {
        QMutexLocker Locker(&Lock);
        if (!DescriptionsPending)
            return;
        DescriptionsPending = false;
        Enums.swap(PendingEnums);
        Dims.swap(PendingDims);
        Indexes.swap(PendingIndexes);
        if (!GetBankValidity())
            return;
    }
    // The three kinds always have their folder, so that a bank without
    // enumerations still has its descriptions read back.
    T_COUNTED_SCOPE const Writing(DescriptionWrites);
    if (DimFolderUsable)
        for (char const *Kind : {"ENUM", "DIM", "INDEX"})
            QDir().mkpath(DimFolder.absolutePath() + "/" + Kind);
    SaveAllEnum(Enums);
    SaveAllDim(Dims);
    SaveAllIndex(Indexes);
}

void CLASS_VARS_BANK_FILE::FlushPendingSaves()
{
    SavePendingDescriptions();
    QMutexLocker Locker(&Lock);
    if (SaveTimer->thread() == QThread::currentThread())
        SaveTimer->stop();
    if (!VarFolderUsable || !GetBankValidity())
        return;
    for (int i = 0; i < Vars.size(); ++i)
    {
        bool Wanted;
        {
            QMutexLocker FlagLocker(&FlagLock);
            Wanted = Requested.at(i);
        }
        if (SavePending.at(i) || Wanted)
        {
            SavePending[i] = true;
            WriteOne(i);
        }
        if (ErasePending.at(i))
        {
            EraseVarFiles(Vars.at(i), static_cast<unsigned int>(i));
            ErasePending[i] = false;
        }
    }
    {
        // The timer may be stopped now: what is still pending (a failed
        // write) is signalled again by the next request.
        QMutexLocker FlagLocker(&FlagLock);
        SaveScheduled.fill(false);
    }
    if (SavedSinceReport)
    {
        SavedSinceReport = false;
        emit SaveVarIsDone(GetBankName(), true);
    }
}

bool CLASS_VARS_BANK_FILE::ValidateVarDirectory(CLASS_VARS const *Var, QDir *Folder)
{
    if (Folder->exists())
        return true;
    if (QDir().mkpath(Folder->absolutePath()))
        return true;
    TraceError("ValidateVarDirectory", __LINE__,
               "Can't create save directory for variable " + Var->GetVarName() + " in FILE bank " + GetBankName());
    return false;
}

bool CLASS_VARS_BANK_FILE::SaveVarIntoFiles(CLASS_VARS *Var, unsigned int Identifier)
{
    QString const FolderPath = VarFolder.absolutePath() + "/" + GetVarDirName(Var);
    if (static_cast<int>(Identifier) >= FolderReady.size())
        return false;
    if (!FolderReady.at(Identifier))
    {
        QDir Folder(FolderPath);
        FolderReady[Identifier] = ValidateVarDirectory(Var, &Folder);
        if (!FolderReady.at(Identifier))
            return false;
    }
    QByteArray const Data = JsonToBankData(Var->ToJson(), SaveType);
    QString FileName = BankFileName(Data);
    // The same content is already on disk under its name (a recalled value
    // saved again): nothing to write.
    QFile Existing(FolderPath + "/" + FileName);
    if (Existing.size() == Data.size() && Existing.open(QIODevice::ReadOnly) && Existing.readAll() == Data)
    {
        Existing.close();
        RemoveOtherFiles(FolderPath, FileName);
        return true;
    }
    bool const Quiet = static_cast<int>(Identifier) < WriteFailing.size() && WriteFailing.at(Identifier);
    if (!WriteAndCommitFile(FolderPath, Data, FileName, GetBankName(), Quiet))
    {
        if (!Quiet)
            TraceError("SaveVarIntoFiles", __LINE__, "Failed to save " + Var->GetVarName());
        // The folder may have gone: check it again on the next attempt.
        FolderReady[Identifier] = false;
        return false;
    }
    RemoveOtherFiles(FolderPath, FileName);
    return true;
}

void CLASS_VARS_BANK_FILE::EraseVar(CLASS_VARS *Var)
{
    QMutexLocker Locker(&Lock);
    if (!VarFolderUsable || !GetBankValidity() || Var == nullptr)
        return;
    if (Var->GetMemInfo() == nullptr)
    {
        TraceError("EraseVar", __LINE__, "Can't erase variable " + Var->GetVarName() + " because it has no MemInfo");
        return;
    }
    int const Position = PositionOf(Var);
    if (Position < 0)
        return;
    ErasePending[Position] = true;
    // A save requested before the erase must not bring the file back later.
    SavePending[Position] = false;
    {
        QMutexLocker FlagLocker(&FlagLock);
        Requested[Position] = false;
        SaveScheduled[Position] = false;
        Var->GetMemInfo()->SetSaveFlag(GetBankName(), false);
    }
    if (!SaveTimer->isActive())
        SaveTimer->start();
}

void CLASS_VARS_BANK_FILE::EraseVarFiles(CLASS_VARS *Var, unsigned int Identifier)
{
    T_COUNTED_SCOPE const Changing(FolderChanges);
    QString const FolderPath = VarFolder.absolutePath() + "/" + GetVarDirName(Var);
    if (!FolderReady.at(Identifier))
    {
        QDir Folder(FolderPath);
        FolderReady[Identifier] = ValidateVarDirectory(Var, &Folder);
        if (!FolderReady.at(Identifier))
            return;
    }
    QDir const Dir(FolderPath);
    for (QString const &Name : Dir.entryList(QStringList{QStringLiteral("*")}, QDir::Files, QDir::NoSort))
        QFile::remove(Dir.absoluteFilePath(Name));
}

bool CLASS_VARS_BANK_FILE::EraseAll()
{
    T_COUNTED_SCOPE const Changing(FolderChanges);
    QMutexLocker Locker(&Lock);
    if (!VarFolderUsable)
    {
        emit EraseAllIsDone(GetBankName(), true);
        return false;
    }
    QDir(VarFolder.absolutePath()).removeRecursively();
    {
        QMutexLocker FlagLocker(&FlagLock);
        for (int i = 0; i < Vars.size(); ++i)
        {
            Vars.at(i)->GetMemInfo()->Unregister(GetBankName());
            FolderReady[i] = false;
            SavePending[i] = false;
            ErasePending[i] = false;
            Requested[i] = false;
            SaveScheduled[i] = false;
        }
    }
    if (DimFolderUsable)
    {
        {
            T_COUNTED_SCOPE const Writing(DescriptionWrites);
            QDir(DimFolder.absolutePath()).removeRecursively();
        }
        SetBankValidity(false);
        emit EraseAllIsDone(GetBankName(), true);
        return true;
    }
    emit EraseAllIsDone(GetBankName(), true);
    return false;
}

// ---------------------------------------------------------------------------
// Descriptions and version file

template <typename OBJ>
void CLASS_VARS_BANK_FILE::SaveDescriptions(QList<OBJ const *> const &List, char const *Kind, char const *Function,
                                            QString const &FailText)
{
    QMutexLocker Locker(&Lock);
    if (!DimFolderUsable || !GetBankValidity() || List.isEmpty())
        return;
    T_COUNTED_SCOPE const Writing(DescriptionWrites);
    for (OBJ const *Object : List)
    {
        QString const FolderPath = DimFolder.absolutePath() + "/" + Kind + "/" + Object->GetName();
        QDir const Folder(FolderPath);
        if (!Folder.exists() && !QDir().mkpath(FolderPath))
        {
            TraceError(Function, __LINE__, FailText + Folder.absolutePath());
            continue;
        }
        QByteArray const *Form = Forms != nullptr && Forms->GetSaveType() == SaveType ? Forms->FormOf(Object) : nullptr;
        QByteArray const Data = Form != nullptr ? *Form : JsonToBankData(Object->ToJson(), SaveType);
        QString FileName = BankFileName(Data);
        // A description already stored with the same content is not written
        // (and synced) again at every start.
        if (SameFileContent(FolderPath + "/" + FileName, Data) ||
            WriteAndCommitFile(FolderPath, Data, FileName, GetBankName()))
            RemoveOtherFiles(FolderPath, FileName);
    }
}

void CLASS_VARS_BANK_FILE::SaveAllEnum(QList<CLASS_VARS_ENUM const *> const &List)
{
    SaveDescriptions(List, "ENUM", "SaveAllEnum",
                     QStringLiteral("Unable to create directory for enumeration at path: "));
}

void CLASS_VARS_BANK_FILE::SaveAllDim(QList<CLASS_VARS_DIM const *> const &List)
{
    SaveDescriptions(List, "DIM", "SaveAllDim", QStringLiteral("Unable to create directory for dimension at path: "));
}

void CLASS_VARS_BANK_FILE::SaveAllIndex(QList<CLASS_VARS_INDEX const *> const &List)
{
    SaveDescriptions(List, "INDEX", "SaveAllIndex",
                     QStringLiteral("Unable to create directory for dimension at path: "));
}

static bool IniUnreadable(QString const &Path)
{
    QFileInfo const Info(Path);
    return Info.exists() && (!Info.isFile() || !Info.isReadable());
}

namespace
{
// A Version.ini as a start finds it: missing, or holding exactly what
// QSettings writes for the two keys (then read without QSettings), or else
// anything QSettings has to read.
struct T_VERSION_INI
{
    bool Missing = false;
    bool Plain = false;
    int Type = 0;
    QString Version;
};
}

// The bytes QSettings writes for a Version.ini of just these two keys, when
// the version needs no escaping in an ini file; empty otherwise.
static QByteArray PlainVersionIni(int Type, QString const &Version)
{
    for (QChar const C : Version)
    {
        ushort const U = C.unicode();
        bool const Plain = (U >= '0' && U <= '9') || (U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z') || U == '.' ||
                           U == '-' || U == '_';
        if (!Plain)
            return QByteArray();
    }
    return "[General]\nTYPE=" + QByteArray::number(Type) + "\nVERSION=" + Version.toLatin1() + "\n";
}

static T_VERSION_INI ReadVersionIni(QString const &Path)
{
    T_VERSION_INI Ini;
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
    {
        Ini.Missing = !QFileInfo::exists(Path);
        return Ini;
    }
    QByteArray const Bytes = File.read(4096);
    static char const Head[] = "[General]\nTYPE=";
    static char const Key[] = "VERSION=";
    int const HeadSize = int(sizeof(Head)) - 1;
    int const TypeEnd = Bytes.indexOf('\n', HeadSize);
    if (!Bytes.startsWith(Head) || TypeEnd < 0 || !Bytes.endsWith('\n'))
        return Ini;
    int const VersionStart = TypeEnd + 1 + int(sizeof(Key)) - 1;
    if (Bytes.mid(TypeEnd + 1, int(sizeof(Key)) - 1) != Key || VersionStart > Bytes.size() - 1)
        return Ini;
    bool Ok = false;
    int const Type = Bytes.mid(HeadSize, TypeEnd - HeadSize).toInt(&Ok);
    QString const Version = QString::fromLatin1(Bytes.constData() + VersionStart, Bytes.size() - 1 - VersionStart);
    // Anything but the exact form (other keys, comments, escapes, spacing) is QSettings' to read.
    if (!Ok || PlainVersionIni(Type, Version) != Bytes)
        return Ini;
    Ini.Plain = true;
    Ini.Type = Type;
    Ini.Version = Version;
    return Ini;
}

void CLASS_VARS_BANK_FILE::SetVersionInIniFile()
{
    QString const Path = VarFolder.absolutePath() + "/Version.ini";
    QSettings Settings(Path, QSettings::IniFormat);
    if (Settings.status() != QSettings::NoError || IniUnreadable(Path))
    {
        TraceError("SetVersionInIniFile", __LINE__, "Invalid ini file, unable to set the updater version");
        return;
    }
    Settings.setValue("VERSION", Version);
}

void CLASS_VARS_BANK_FILE::SetSaveTypeInIniFile()
{
    QString const Path = VarFolder.absolutePath() + "/Version.ini";
    QSettings Settings(Path, QSettings::IniFormat);
    if (Settings.status() != QSettings::NoError || IniUnreadable(Path))
    {
        TraceError("SetSaveTypeInIniFile", __LINE__, "Invalid ini file, unable to set the save type");
        return;
    }
    Settings.setValue("TYPE", static_cast<int>(SaveType));
}

namespace
{
// Work for a bank's thread, queued ahead of the bank's other events (those
// of every bank sharing the thread too), in the order it was posted.
class T_FIRST_WORK : public QEvent
{
public:
    explicit T_FIRST_WORK(std::function<void()> Made) : QEvent(Kind()), Work(std::move(Made)) {}
    static QEvent::Type Kind()
    {
        static QEvent::Type const Type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return Type;
    }
    std::function<void()> const Work;
};

void PostFirst(QObject *Bank, std::function<void()> Work)
{
    QCoreApplication::postEvent(Bank, new T_FIRST_WORK(std::move(Work)), Qt::HighEventPriority);
}
}

bool CLASS_VARS_BANK_FILE::event(QEvent *Event)
{
    if (Event->type() != T_FIRST_WORK::Kind())
        return CLASS_ABSTRACT_VARS_BANK::event(Event);
    static_cast<T_FIRST_WORK *>(Event)->Work();
    return true;
}

void CLASS_VARS_BANK_FILE::WriteVersionAndSaveType()
{
    QString const Path = VarFolder.absolutePath() + "/Version.ini";
    T_VERSION_INI const Ini = ReadVersionIni(Path);
    // Already what the two writes below would leave.
    if (Ini.Plain && Ini.Type == static_cast<int>(SaveType) && Ini.Version == Version)
        return;
    if (Ini.Missing)
    {
        // A new file: one write holds both keys, as the second write would.
        // Written (and synced) by the bank's thread before anything else the
        // bank writes; nothing it could trace.
        bool Usable;
        {
            QSettings const Settings(Path, QSettings::IniFormat);
            Usable = Settings.status() == QSettings::NoError && !IniUnreadable(Path);
        }
        if (Usable)
        {
            QString const Written = Version;
            int const Type = static_cast<int>(SaveType);
            PostFirst(this, [Path, Written, Type] {
                QSettings Settings(Path, QSettings::IniFormat);
                Settings.setValue("VERSION", Written);
                Settings.setValue("TYPE", Type);
            });
            return;
        }
    }
    SetVersionInIniFile();
    SetSaveTypeInIniFile();
}

CLASS_VARS_BANK_FILE::T_SAVE_TYPE CLASS_VARS_BANK_FILE::GetSaveTypeFromIniFile() const
{
    QString const Path = VarFolder.absolutePath() + "/Version.ini";
    T_VERSION_INI const Ini = ReadVersionIni(Path);
    // QSettings reads a missing file as an empty one.
    if (Ini.Missing)
        return SAVE_TYPE_QT_BINARY_JSON;
    int Type = Ini.Type;
    if (!Ini.Plain)
    {
        QSettings Settings(Path, QSettings::IniFormat);
        if (Settings.status() != QSettings::NoError || IniUnreadable(Path))
        {
            TraceError("GetSaveTypeFromIniFile", __LINE__, "Invalid ini file, unable retreive the save type");
            return SAVE_TYPE_NONE;
        }
        if (!Settings.contains("TYPE"))
            return SAVE_TYPE_QT_BINARY_JSON;
        bool Ok = false;
        Type = Settings.value("TYPE").toInt(&Ok);
        if (!Ok)
            return SAVE_TYPE_NONE;
    }
    if (Type > SAVE_TYPE_CBOR)
    {
        TraceError("GetSaveTypeFromIniFile", __LINE__, "Save type unknow (too recent) : " + QString::number(Type));
        return SAVE_TYPE_NONE;
    }
    if (Type < SAVE_TYPE_QT_BINARY_JSON)
        return SAVE_TYPE_NONE;
    return static_cast<T_SAVE_TYPE>(Type);
}

QString CLASS_VARS_BANK_FILE::GetVersionFromIniFile() const
{
    QString const Path = VarFolder.absolutePath() + "/Version.ini";
    T_VERSION_INI const Ini = ReadVersionIni(Path);
    if (Ini.Missing || Ini.Plain)
        return Ini.Version;
    QSettings Settings(Path, QSettings::IniFormat);
    if (Settings.status() != QSettings::NoError || IniUnreadable(Path))
    {
        TraceError("GetVersionFromIniFile", __LINE__, "Invalid ini file, unable retrieve the updater version");
        return QString();
    }
    return Settings.value("VERSION").toString();
}

// ---------------------------------------------------------------------------
// Loading

namespace
{
// A folder of stored files read ahead (when Wanted): its files newest first,
// the first one checked and decoded, with the error lines that work wrote.
struct T_READ_AHEAD
{
    // The folder's name in the open parent folder ParentFd, whose absolute
    // path is *Parent.
    int ParentFd = AT_FDCWD;
    QString const *Parent = nullptr;
    QString Name;
    QString Path() const { return *Parent + "/" + Name; }
    bool Wanted = true;
    // The form of the known object the folder is named after, if any.
    QByteArray const *Form = nullptr;
    // The names of its files.
    QStringList Files;
    bool FirstValid = false;
    // The content of the valid first file until it is settled.
    QByteArray FirstBytes;
    // The first file holds exactly the form: not decoded.
    bool FirstIsForm = false;
    QJsonObject FirstJson;
    QStringList Traces;
    // The variable FirstJson describes, made by the read-ahead when asked
    // (nullptr when it describes none); whoever uses it takes it.
    std::unique_ptr<CLASS_VARS> FirstStored;
};

// Lists the folder and reads its newest file, kept when valid.
void ReadFirst(T_READ_AHEAD &Item)
{
    if (!Item.Wanted)
        return;
    TraceDeferral = &Item.Traces;
    // The folder and its newest file are opened from the folder above.
    T_FOLDER const Folder(Item.ParentFd, QFile::encodeName(Item.Name).constData());
    Item.Files = JsonNamesNewestFirstIn(Folder.Fd);
    if (!Item.Files.isEmpty())
    {
        QString const &Name = Item.Files.first();
        QByteArray Bytes;
        Item.FirstValid = ReadWholeFileAt(Folder.Fd, QFile::encodeName(Name).constData(), Bytes) &&
                          ValidContent(
                              Bytes, Name, [&Item, &Name] { return Item.Path() + "/" + Name; }, Item.FirstBytes);
    }
    TraceDeferral = nullptr;
}

// True when the valid first file read is not exactly the folder's form.
bool MustDecode(T_READ_AHEAD const &Item)
{
    return Item.FirstValid && (Item.Form == nullptr || Item.FirstBytes != *Item.Form);
}

// The first file read compared with the form, decoded when it differs.
void Settle(T_READ_AHEAD &Item, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType)
{
    if (!Item.FirstValid)
        return;
    Item.FirstIsForm = !MustDecode(Item);
    if (!Item.FirstIsForm)
    {
        TraceDeferral = &Item.Traces;
        Item.FirstJson = DecodeStored(Item.Path() + "/" + Item.Files.first(), Item.FirstBytes, SaveType);
        TraceDeferral = nullptr;
    }
    Item.FirstBytes.clear();
}

void ReadAhead(T_READ_AHEAD &Item, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType)
{
    ReadFirst(Item);
    Settle(Item, SaveType);
}

// Reading and decoding the stored files (~600 descriptions, a file per
// stored variable) is most of a load and does not depend on the order: a few
// helper threads read the folders ahead, in order, while the caller walks
// them in order too, each folder once it is read (the caller reads a folder
// itself when no helper has taken it yet). Only reading happens meanwhile:
// whoever deletes a folder first lets every read end (Finish). Reading is
// mostly system calls that wait little on each other: up to one reader per
// processor (8 at most) shortens it. Read ahead, while the caller builds the
// catalogue, up to six: each helper first leaves the caller's processor
// (UTILS_LeaveProcessor), where it would otherwise hold the caller up.
class T_READER
{
    static constexpr int AHEAD_HELPERS = 6;

public:
    // Work(Item) reads one folder.
    enum T_MODE
    {
        // The caller walks the folders at once, helping.
        READ_ALONG,
        // The caller does other work first: helpers read whatever the count.
        READ_AHEAD,
        // Every folder is read already (a read ahead taken).
        ALREADY_READ
    };
    T_READER(std::vector<T_READ_AHEAD> &List, std::function<void(T_READ_AHEAD &)> Work, T_MODE Mode = READ_ALONG)
        : Items(List), Job(std::move(Work)), Count(List.size()), States(new std::atomic<int>[List.size()])
    {
        for (size_t I = 0; I < Count; ++I)
            States[I].store(Mode == ALREADY_READ ? DONE : FREE, std::memory_order_relaxed);
        int const Threads = qBound(1, int(std::thread::hardware_concurrency()), 8);
        int Wanted = 0;
        if (Mode == READ_AHEAD)
            Wanted = int(qMin(size_t(qBound(1, Threads - 1, AHEAD_HELPERS)), Count));
        else if (Mode == READ_ALONG && Threads >= 2 && Count >= 32)
            Wanted = Threads - 1;
        for (int T = 0; T < Wanted; ++T)
            Helpers.emplace_back(UTILS_AwayFromCaller([this] {
                for (size_t I = Next++; I < Count; I = Next++)
                    Read(I);
            }));
    }
    ~T_READER() { Finish(); }
    T_READER(T_READER const &) = delete;
    T_READER &operator=(T_READER const &) = delete;

    // Folder I, read.
    T_READ_AHEAD const &At(size_t I)
    {
        if (States[I].load(std::memory_order_acquire) != DONE && !Read(I))
        {
            std::unique_lock<std::mutex> Locker(DoneLock);
            DoneSignal.wait(Locker, [this, I] { return States[I].load(std::memory_order_acquire) == DONE; });
        }
        return Items[I];
    }
    // Every folder read and every helper ended.
    void Finish()
    {
        for (size_t I = 0; I < Count; ++I)
            At(I);
        for (std::thread &Helper : Helpers)
            Helper.join();
        Helpers.clear();
    }
    // The folders nobody took are left unread; every helper ended.
    void Abandon()
    {
        for (size_t I = 0; I < Count; ++I)
        {
            int Free = FREE;
            States[I].compare_exchange_strong(Free, DONE, std::memory_order_acq_rel);
        }
        Finish();
    }

private:
    enum
    {
        FREE,
        TAKEN,
        DONE
    };
    // Reads folder I unless someone else took it; false then.
    bool Read(size_t I)
    {
        int Free = FREE;
        if (!States[I].compare_exchange_strong(Free, TAKEN, std::memory_order_acq_rel))
            return false;
        Job(Items[I]);
        {
            std::lock_guard<std::mutex> Locker(DoneLock);
            States[I].store(DONE, std::memory_order_release);
        }
        DoneSignal.notify_all();
        return true;
    }

    std::vector<T_READ_AHEAD> &Items;
    std::function<void(T_READ_AHEAD &)> const Job;
    size_t const Count;
    std::unique_ptr<std::atomic<int>[]> States;
    std::atomic<size_t> Next{0};
    std::mutex DoneLock;
    std::condition_variable DoneSignal;
    std::vector<std::thread> Helpers;
};

// The stored variable of the first file a folder read gave, made with the
// given descriptions and handed to the thread Owner (the one that recalls
// it). Making it touches nothing shared but the descriptions, read only.
void MakeStored(T_READ_AHEAD &Item, QHash<QString, CLASS_VARS_INDEX const *> const *Indexes,
                QHash<QString, CLASS_VARS_ENUM const *> const *Enums, QThread *Owner)
{
    if (!Item.Wanted || !Item.FirstValid || Item.FirstJson.isEmpty())
        return;
    Item.FirstStored.reset(CreateVarFromJson(Item.FirstJson, Indexes, Enums));
    if (Item.FirstStored && Item.FirstStored->thread() != Owner)
        Item.FirstStored->moveToThread(Owner);
}

// ReadAhead, then MakeStored.
std::function<void(T_READ_AHEAD &)> ReadAheadAndMakeAs(CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType,
                                                       QHash<QString, CLASS_VARS_INDEX const *> const *Indexes,
                                                       QHash<QString, CLASS_VARS_ENUM const *> const *Enums,
                                                       QThread *Owner)
{
    return [SaveType, Indexes, Enums, Owner](T_READ_AHEAD &Item) {
        ReadAhead(Item, SaveType);
        MakeStored(Item, Indexes, Enums, Owner);
    };
}

// The folders Names of the open folder ParentFd (at *Parent), to read.
void AppendFolders(std::vector<T_READ_AHEAD> &Items, int ParentFd, QString const *Parent, QStringList const &Names)
{
    Items.reserve(Items.size() + size_t(Names.size()));
    for (QString const &Name : Names)
    {
        Items.emplace_back();
        T_READ_AHEAD &Item = Items.back();
        Item.ParentFd = ParentFd;
        Item.Parent = Parent;
        Item.Name = Name;
    }
}

// The description folders of the three kinds, listed (in the kinds' order)
// and read: each folder's newest file, not yet compared with the forms
// nor decoded.
struct T_DESCRIPTION_READ
{
    QString Paths[3];
    bool Exists[3] = {false, false, false};
    QString Parents[3];
    QStringList Listed[3];
    QByteArray Raw[3];
    std::unique_ptr<T_FOLDER> Opened[3];
    std::vector<T_READ_AHEAD> Items;
    size_t Ends[3] = {0, 0, 0};
    // Declared last: ends (and its helpers with it) before the folders close.
    std::unique_ptr<T_READER> Reader;

    explicit T_DESCRIPTION_READ(QDir const *const (&Folders)[3])
    {
        for (int Kind = 0; Kind < 3; ++Kind)
        {
            Paths[Kind] = Folders[Kind]->absolutePath();
            Exists[Kind] = Folders[Kind]->exists();
            if (Exists[Kind])
            {
                Parents[Kind] = Paths[Kind];
                Opened[Kind].reset(new T_FOLDER(AT_FDCWD, QFile::encodeName(Parents[Kind]).constData()));
                Listed[Kind] = BankFolder_ListEntries(Opened[Kind]->Fd, true, &Raw[Kind]);
                AppendFolders(Items, Opened[Kind]->Fd, &Parents[Kind], Listed[Kind]);
            }
            Ends[Kind] = Items.size();
        }
        Reader.reset(new T_READER(Items, ReadFirst));
    }
    // Still what the folders hold: the same kind folders, listing the same
    // description folders.
    bool Matches(QDir const *const (&Folders)[3]) const
    {
        for (int Kind = 0; Kind < 3; ++Kind)
        {
            if (Folders[Kind]->absolutePath() != Paths[Kind] || Folders[Kind]->exists() != Exists[Kind])
                return false;
            if (!Exists[Kind])
                continue;
            T_FOLDER const Again(AT_FDCWD, QFile::encodeName(Paths[Kind]).constData());
            if (!BankFolder_ListsTheSameFolders(Again.Fd, Listed[Kind], Raw[Kind]))
                return false;
        }
        return true;
    }
};

// Description folders read ahead of their load (PrefetchDescriptions), and
// the count of writes into any bank's description folder begun before it,
// none of them under way: a read is not used once another write began.
std::mutex PrefetchLock;
std::unique_ptr<T_DESCRIPTION_READ> Prefetched;
unsigned PrefetchedAt = 0;

// The read made ahead for these folders, if any is still valid; taken.
std::unique_ptr<T_DESCRIPTION_READ> TakePrefetched(QDir const *const (&Folders)[3])
{
    std::unique_ptr<T_DESCRIPTION_READ> Read;
    {
        std::lock_guard<std::mutex> Locker(PrefetchLock);
        Read.swap(Prefetched);
        if (Read && PrefetchedAt != DescriptionWrites.Begun.load())
            Read.reset();
    }
    if (Read)
    {
        Read->Reader->Finish();
        if (!Read->Matches(Folders) || PrefetchedAt != DescriptionWrites.Begun.load())
            Read.reset();
    }
    return Read;
}
}

namespace
{
// A bank's variable folders listed and read ahead of its load: each folder's
// newest file read and decoded (from the start, when the folder was read
// before the tables existed), then made into its variable with the tables
// the load will use; the count of changes of bank folders noted before.
struct T_VAR_FOLDER_READ
{
    QString Path;
    CLASS_VARS_BANK_FILE::T_SAVE_TYPE Type;
    QHash<QString, CLASS_VARS_INDEX const *> const *Indexes = nullptr;
    QHash<QString, CLASS_VARS_ENUM const *> const *Enums = nullptr;
    QThread *Owner = nullptr;
    unsigned ChangesAt;
    QStringList Listed;
    QByteArray Raw;
    std::unique_ptr<T_FOLDER> Opened;
    std::vector<T_READ_AHEAD> Items;
    // Declared last: they end (and their helpers with them) before the folder
    // closes, the makers first, whose work waits for the readers'.
    std::unique_ptr<T_READER> Readers;
    std::unique_ptr<T_READER> Makers;

    // Lists the folder; reads its folders at once when the tables are given,
    // else (Decode) only reads and decodes them until MakeWith.
    T_VAR_FOLDER_READ(QString const &Folder, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType, unsigned Changes)
        : Path(Folder), Type(SaveType), ChangesAt(Changes),
          Opened(new T_FOLDER(AT_FDCWD, QFile::encodeName(Folder).constData()))
    {
        Listed = BankFolder_ListEntries(Opened->Fd, true, &Raw);
        AppendFolders(Items, Opened->Fd, &Path, Listed);
    }
    void Decode()
    {
        Readers.reset(new T_READER(
            Items, [SaveType = Type](T_READ_AHEAD &Item) { ReadAhead(Item, SaveType); }, T_READER::READ_AHEAD));
    }
    void MakeWith(QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                  QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable)
    {
        Indexes = IndexTable;
        Enums = EnumTable;
        Owner = QThread::currentThread();
        if (!Readers)
        {
            Makers.reset(new T_READER(Items, ReadAheadAndMakeAs(Type, Indexes, Enums, Owner), T_READER::READ_AHEAD));
            return;
        }
        // A folder not read yet is read by whoever makes it.
        Makers.reset(new T_READER(
            Items,
            [this](T_READ_AHEAD &Item) {
                Readers->At(size_t(&Item - Items.data()));
                MakeStored(Item, Indexes, Enums, Owner);
            },
            T_READER::READ_AHEAD));
    }
    ~T_VAR_FOLDER_READ()
    {
        if (Makers)
            Makers->Abandon();
        if (Readers)
            Readers->Abandon();
    }
    T_VAR_FOLDER_READ(T_VAR_FOLDER_READ const &) = delete;
    T_VAR_FOLDER_READ &operator=(T_VAR_FOLDER_READ const &) = delete;
    bool Making() const { return Makers != nullptr; }
    void Finish()
    {
        if (Makers)
            Makers->Finish();
        if (Readers)
            Readers->Finish();
    }
};

std::unique_ptr<T_VAR_FOLDER_READ> PrefetchedVars;

// The read made ahead for the variable folder at Path, taken, when it was
// made as the load would (save type, tables, thread), no bank folder changed
// since and the folder still lists the same folders.
std::unique_ptr<T_VAR_FOLDER_READ> TakePrefetchedVars(QString const &Path, CLASS_VARS_BANK_FILE::T_SAVE_TYPE Type,
                                                      QHash<QString, CLASS_VARS_INDEX const *> const *Indexes,
                                                      QHash<QString, CLASS_VARS_ENUM const *> const *Enums)
{
    std::unique_ptr<T_VAR_FOLDER_READ> Read;
    {
        std::lock_guard<std::mutex> Locker(PrefetchLock);
        if (!PrefetchedVars || PrefetchedVars->Path != Path)
            return Read;
        Read.swap(PrefetchedVars);
    }
    if (!Read->Making() || Read->Type != Type || Read->Indexes != Indexes || Read->Enums != Enums ||
        Read->Owner != QThread::currentThread() || Read->Opened->Fd < 0)
        return nullptr;
    Read->Finish();
    if (Read->ChangesAt != FolderChanges.Begun.load())
        return nullptr;
    T_FOLDER const Again(AT_FDCWD, QFile::encodeName(Path).constData());
    if (!BankFolder_ListsTheSameFolders(Again.Fd, Read->Listed, Read->Raw) ||
        Read->ChangesAt != FolderChanges.Begun.load())
        return nullptr;
    return Read;
}

// The save type a bank folder's Version.ini gives in its plain form, if one
// of those that are read ahead.
bool ReadAheadType(QString const &Path, CLASS_VARS_BANK_FILE::T_SAVE_TYPE &Type)
{
    T_VERSION_INI const Ini = ReadVersionIni(Path + "/Version.ini");
    if (!Ini.Plain || Ini.Type < CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON ||
        Ini.Type > CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR)
        return false;
    Type = static_cast<CLASS_VARS_BANK_FILE::T_SAVE_TYPE>(Ini.Type);
    return true;
}
}

void CLASS_VARS_BANK_FILE::PrefetchVarFolders(QString const &VarFolderPath)
{
    // Only when no change is under way as the reading below starts.
    unsigned Changes = 0;
    if (!FolderChanges.Quiet(Changes))
        return;
    QString const Path = QDir(VarFolderPath).absolutePath();
    T_SAVE_TYPE Type = SAVE_TYPE_NONE;
    if (!ReadAheadType(Path, Type))
        return;
    std::unique_ptr<T_VAR_FOLDER_READ> Read(new T_VAR_FOLDER_READ(Path, Type, Changes));
    Read->Decode();
    std::lock_guard<std::mutex> Locker(PrefetchLock);
    PrefetchedVars.swap(Read);
}

void CLASS_VARS_BANK_FILE::PrefetchVarFoldersOf(QString const &VarFolderPath,
                                                QHash<QString, CLASS_VARS_INDEX const *> const *IndexList,
                                                QHash<QString, CLASS_VARS_ENUM const *> const *EnumList) const
{
    QString const Path = QDir(VarFolderPath).absolutePath();
    // The tables a bank that shares this one's descriptions loads with.
    std::shared_ptr<T_STORED_DESCRIPTIONS> Shared;
    {
        QMutexLocker Locker(&Lock);
        Shared = Descriptions;
    }
    if (!Shared || Shared->FolderPath != DimFolder.absolutePath())
        return;
    std::unique_ptr<T_VAR_FOLDER_READ> Read;
    {
        // The folders read since PrefetchVarFolders, if that read this folder.
        std::lock_guard<std::mutex> Locker(PrefetchLock);
        if (PrefetchedVars && PrefetchedVars->Path == Path && !PrefetchedVars->Making())
            Read.swap(PrefetchedVars);
    }
    if (!Read)
    {
        // Only when no change is under way as the reading below starts.
        unsigned Changes = 0;
        T_SAVE_TYPE Type = SAVE_TYPE_NONE;
        if (!FolderChanges.Quiet(Changes) || !ReadAheadType(Path, Type))
            return;
        Read.reset(new T_VAR_FOLDER_READ(Path, Type, Changes));
    }
    if (Shared->Type != Read->Type)
        return;
    Read->MakeWith(Shared->Usable ? &Shared->Indexes : IndexList, Shared->Usable ? &Shared->Enums : EnumList);
    std::lock_guard<std::mutex> Locker(PrefetchLock);
    PrefetchedVars.swap(Read);
}

void CLASS_VARS_BANK_FILE::DropPrefetchedVarFolders()
{
    std::unique_ptr<T_VAR_FOLDER_READ> Read;
    std::lock_guard<std::mutex> Locker(PrefetchLock);
    Read.swap(PrefetchedVars);
}

void CLASS_VARS_BANK_FILE::PrefetchDescriptions(QString const &DimFolderPath)
{
    QString const Root = QDir(DimFolderPath).absolutePath();
    QDir const Enum(Root + "/ENUM"), Dim(Root + "/DIM"), Index(Root + "/INDEX");
    QDir const *const Folders[3] = {&Enum, &Dim, &Index};
    // Only when no write is under way as the reading below starts.
    unsigned Writes = 0;
    if (!DescriptionWrites.Quiet(Writes))
        return;
    std::unique_ptr<T_DESCRIPTION_READ> Read(new T_DESCRIPTION_READ(Folders));
    std::lock_guard<std::mutex> Locker(PrefetchLock);
    Prefetched.swap(Read);
    PrefetchedAt = Writes;
}

// The decoded content of file I of a folder read ahead; false when the file
// is not valid. The first file comes from the read-ahead, its error lines
// written now; the others (older files, rarely needed) are read now.
static bool CandidateJson(T_READ_AHEAD const &Item, int I, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType,
                          QJsonObject &Json)
{
    if (I == 0)
    {
        for (QString const &Text : Item.Traces)
            WriteTraceError(Text);
        if (!Item.FirstValid)
            return false;
        Json = Item.FirstJson;
        return true;
    }
    QString const File = Item.Path() + "/" + Item.Files.at(I);
    QByteArray Content;
    if (!ReadValidFile(File, Item.Files.at(I), File, Content))
        return false;
    Json = DecodeStored(File, Content, SaveType);
    return true;
}

// A description folder read ahead whose first file is the form of a known
// object gives that object when Accept says that decoding the form would
// resolve its references to the very objects it holds; otherwise the form is
// decoded like any file.
template <typename OBJ, typename BUILD, typename ACCEPT>
static bool LoadDescriptionKind(bool FolderExists, std::vector<T_READ_AHEAD> const &Items, size_t First, size_t Last,
                                QHash<QString, OBJ const *> &Table, QSet<void const *> &Known,
                                CLASS_VARS_DESCRIPTION_FORMS const *Forms, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType,
                                BUILD Build, ACCEPT Accept, char const *FailText, int Line)
{
    if (!FolderExists)
        return false;
    auto const Keep = [&Table, &Known](OBJ const *Object, bool Owned) {
        OBJ const *Previous = Table.value(Object->GetName(), nullptr);
        if (Previous != nullptr && !Known.contains(Previous))
            delete Previous;
        Table.insert(Object->GetName(), Object);
        if (!Owned)
            Known.insert(Object);
    };
    for (size_t Position = First; Position < Last; ++Position)
    {
        T_READ_AHEAD const &Item = Items[Position];
        bool Loaded = false;
        for (int I = 0; I < Item.Files.size(); ++I)
        {
            QJsonObject Json;
            if (I == 0 && Item.FirstIsForm)
            {
                QByteArray const *Form = nullptr;
                OBJ const *Object = Forms->Find<OBJ>(Item.Name, &Form);
                if (Object != nullptr && Accept(Object))
                {
                    Keep(Object, false);
                    Loaded = true;
                    break;
                }
                Json = DecodeStored(Item.Path() + "/" + Item.Files.first(), *Item.Form, SaveType);
            }
            else if (!CandidateJson(Item, I, SaveType, Json))
                continue;
            OBJ *Object = Build(Json);
            if (Object->IsValid())
            {
                Keep(Object, true);
                Loaded = true;
                break;
            }
            delete Object;
        }
        if (!Loaded)
        {
            TraceError("LoadAllDimensions", Line, QString::fromLatin1(FailText) + Item.Path());
            return false;
        }
    }
    return true;
}

bool CLASS_VARS_BANK_FILE::LoadAllDimensions(QDir const &EnumFolder, QDir const &DimFolderArg, QDir const &IndexFolder,
                                             T_SAVE_TYPE Type)
{
    if (!DimFolderUsable)
        return false;
    if (!Descriptions)
        Descriptions = std::make_shared<T_STORED_DESCRIPTIONS>();
    T_STORED_DESCRIPTIONS *Into = Descriptions.get();
    CLASS_VARS_DESCRIPTION_FORMS const *const Known =
        Forms != nullptr && Forms->GetSaveType() == Type ? Forms : nullptr;
    // The three kinds' folders, read ahead together (or already, see
    // PrefetchDescriptions); then built kind by kind.
    QDir const *const Folders[3] = {&EnumFolder, &DimFolderArg, &IndexFolder};
    std::unique_ptr<T_DESCRIPTION_READ> Read = TakePrefetched(Folders);
    if (!Read)
    {
        Read.reset(new T_DESCRIPTION_READ(Folders));
        Read->Reader->Finish();
    }
    bool const *const Exists = Read->Exists;
    size_t const *const Ends = Read->Ends;
    std::vector<T_READ_AHEAD> &Items = Read->Items;
    size_t Decodes = 0;
    for (int Kind = 0; Kind < 3; ++Kind)
        for (size_t Position = Kind == 0 ? 0 : Ends[Kind - 1]; Position < Ends[Kind]; ++Position)
        {
            T_READ_AHEAD &Item = Items[Position];
            if (Known != nullptr && Kind == 0)
                Known->Find<CLASS_VARS_ENUM>(Item.Name, &Item.Form);
            else if (Known != nullptr && Kind == 1)
                Known->Find<CLASS_VARS_DIM>(Item.Name, &Item.Form);
            else if (Known != nullptr)
                Known->Find<CLASS_VARS_INDEX>(Item.Name, &Item.Form);
            Decodes += MustDecode(Item) ? 1 : 0;
        }
    // Files that are not the forms are decoded, spread over threads when many.
    if (Decodes < 32)
        for (T_READ_AHEAD &Item : Items)
            Settle(Item, Type);
    else
        T_READER(Items, [Type](T_READ_AHEAD &Item) { Settle(Item, Type); }).Finish();
    if (!LoadDescriptionKind(
            Exists[0], Items, 0, Ends[0], Into->Enums, Into->Known, Known, Type,
            [](QJsonObject const &Json) { return new CLASS_VARS_ENUM(Json); },
            [](CLASS_VARS_ENUM const *) { return true; }, "Error when loading the enum file at path: ", __LINE__))
        return false;
    if (!LoadDescriptionKind(
            Exists[1], Items, Ends[0], Ends[1], Into->Dims, Into->Known, Known, Type,
            [Into](QJsonObject const &Json) { return new CLASS_VARS_DIM(Json, &Into->Enums); },
            [Into](CLASS_VARS_DIM const *Dim) {
                // Decoding looks the enumeration up by name among those read.
                CLASS_VARS_ENUM const *Enum = Dim->GetEnum();
                return Enum == nullptr || Into->Enums.value(Enum->GetName(), nullptr) == Enum;
            },
            "Error when loading the dim file at path: ", __LINE__))
        return false;
    return LoadDescriptionKind(
        Exists[2], Items, Ends[1], Ends[2], Into->Indexes, Into->Known, Known, Type,
        [Into](QJsonObject const &Json) { return new CLASS_VARS_INDEX(Json, &Into->Dims); },
        [Into](CLASS_VARS_INDEX const *Index) {
            // Decoding looks every dimension up by name among those read,
            // and gives no translation functions.
            if (Index->GetExtToInternFct() != nullptr || Index->GetIntToExternFct() != nullptr)
                return false;
            for (unsigned int I = 0; I < Index->GetNumberOfDimensions(); ++I)
                if (Into->Dims.value(Index->GetDim(I)->GetName(), nullptr) != Index->GetDim(I))
                    return false;
            return true;
        },
        "Error when loading the index file at path: ", __LINE__);
}

bool CLASS_VARS_BANK_FILE::LoadAll(QHash<QString, CLASS_VARS_INDEX const *> const *IndexList,
                                   QHash<QString, CLASS_VARS_ENUM const *> const *EnumList)
{
    QMutexLocker Locker(&Lock);
    LoadDone = true;
    if (!VarFolderUsable)
    {
        emit LoadAllIsDone(GetBankName(), true);
        return false;
    }
    T_SAVE_TYPE const Type = GetSaveTypeFromIniFile();
    if (Type == SAVE_TYPE_NONE)
    {
        // Whatever wrote this bank, its files are kept exactly as they are.
        LeftUntouched = true;
        TraceError("LoadAll", __LINE__,
                   "Bank " + GetBankName() + " has no usable save type in " + VarFolder.absolutePath() +
                       "/Version.ini: nothing loaded, nothing deleted, the bank is not written during this run");
        emit LoadAllIsDone(GetBankName(), true);
        return true;
    }
    // Stored copies of an earlier load keep the descriptions they point at.
    if (Descriptions)
        EarlierDescriptions.append(std::move(Descriptions));
    std::shared_ptr<T_STORED_DESCRIPTIONS> Shared;
    if (DescriptionsSource != nullptr)
    {
        QMutexLocker SourceLocker(&DescriptionsSource->Lock);
        Shared = DescriptionsSource->Descriptions;
    }
    if (Shared && Shared->FolderPath == DimFolder.absolutePath() && Shared->Type == Type)
    {
        // The same lines as a load of its own would write.
        Descriptions = Shared;
        for (QString const &Text : qAsConst(Shared->Traces))
            QvTracesLevelError(Text, TRACES_MESSAGE_TYPE_MESSAGE);
    }
    else
    {
        QStringList Traces;
        QStringList *const Outer = TraceCapture;
        TraceCapture = &Traces;
        bool const Usable =
            LoadAllDimensions(QDir(DimFolder.absolutePath() + "/ENUM"), QDir(DimFolder.absolutePath() + "/DIM"),
                              QDir(DimFolder.absolutePath() + "/INDEX"), Type);
        TraceCapture = Outer;
        if (Descriptions)
        {
            Descriptions->FolderPath = DimFolder.absolutePath();
            Descriptions->Type = Type;
            Descriptions->Usable = Usable;
            Descriptions->Traces = Traces;
        }
    }
    SavedDimensionsUsed = Descriptions && Descriptions->Usable;
    QHash<QString, CLASS_VARS_INDEX const *> const *Indexes = SavedDimensionsUsed ? &Descriptions->Indexes : IndexList;
    QHash<QString, CLASS_VARS_ENUM const *> const *Enums = SavedDimensionsUsed ? &Descriptions->Enums : EnumList;

    QString const Parent = VarFolder.absolutePath();
    // The folders read ahead (PrefetchVarFoldersOf), or read now.
    std::unique_ptr<T_VAR_FOLDER_READ> Ahead = TakePrefetchedVars(Parent, Type, Indexes, Enums);
    // Once the reads below end, what was read ahead is freed when the start
    // is over.
    auto const FreeAfterStart = qScopeGuard([&Ahead] {
        if (Ahead)
            UTILS_AfterStart([Held = std::shared_ptr<T_VAR_FOLDER_READ>(std::move(Ahead))] {});
    });
    std::vector<T_READ_AHEAD> Own;
    std::unique_ptr<T_FOLDER> Opened;
    if (!Ahead)
    {
        Opened.reset(new T_FOLDER(AT_FDCWD, QFile::encodeName(Parent).constData()));
        AppendFolders(Own, Opened->Fd, &Parent, BankFolder_ListEntries(Opened->Fd, true));
    }
    std::vector<T_READ_AHEAD> &Items = Ahead ? Ahead->Items : Own;
    // A folder is only ever recalled into the variable it is named after.
    for (T_READ_AHEAD &Item : Items)
        Item.Wanted = PositionByFolder.contains(Item.Name);
    // Each folder is used as soon as it is read; the reads end before a
    // folder is deleted.
    T_READER Reader(Items, ReadAheadAndMakeAs(Type, Indexes, Enums, QThread::currentThread()),
                    Ahead ? T_READER::ALREADY_READ : T_READER::READ_ALONG);
    auto const EndReads = [&Reader] { Reader.Finish(); };
    for (size_t Index = 0; Index < Items.size(); ++Index)
    {
        T_READ_AHEAD const &Item = Reader.At(Index);
        int const Position = PositionByFolder.value(Item.Name, -1);
        if (Position < 0)
        {
            EraseFolderIfOld(Item.Path(), GetBankName(), false, EndReads);
            continue;
        }
        CLASS_VARS *Live = Vars.at(Position);
        delete StoredCopies.at(Position);
        StoredCopies[Position] = nullptr;
        for (int I = 0; I < Item.Files.size(); ++I)
        {
            QJsonObject Json;
            if (!CandidateJson(Item, I, Type, Json) || Json.isEmpty())
                continue;
            CLASS_VARS *Stored = I == 0 ? Items[Index].FirstStored.release() : CreateVarFromJson(Json, Indexes, Enums);
            if (Stored == nullptr)
                continue;
            if (Stored->IsValid() && Stored->GetVarRevision() == Live->GetVarRevision() &&
                Stored->GetVarID() == Live->GetVarID() && Stored->GetVarName() == Live->GetVarName() &&
                Stored->GetItemType() == Live->GetItemType())
            {
                StoredCopies[Position] = Stored;
                break;
            }
            delete Stored;
        }
        if (StoredCopies.at(Position) == nullptr)
            EraseFolderIfOld(Item.Path(), GetBankName(), false, EndReads);
    }
    Reader.Finish();
    emit LoadAllIsDone(GetBankName(), true);
    return true;
}

// ---------------------------------------------------------------------------
// Recall

bool CLASS_VARS_BANK_FILE::RecallSameIndexes(CLASS_VARS *Var, CLASS_VARS *Stored)
{
    int const Position = PositionOf(Var);
    bool MustSave = false;
    for (int i : Stored->GetAllLinearIndexDifferentsFromDefault(QString()))
    {
        QVariant const Value = TranslateVarValue(Var, Stored, i, i, InternalSources);
        if (!Value.isValid())
            continue;
        if (Var->LinearGetValue(InternalSources, i, QString()) != Value)
            MustSave = true;
        Var->LinearSet(Sources, Value, i, QString());
    }
    if (MustSave && Position >= 0)
        MarkSavePending(Position);
    return true;
}

bool CLASS_VARS_BANK_FILE::RecallOtherIndexes(CLASS_VARS *Var, CLASS_VARS *Stored)
{
    int const Position = PositionOf(Var);
    Var->ResetVar(Sources);
    bool Result = true;
    bool MustSave = false;
    for (int k = 0; k < Stored->GetItemCount(); ++k)
    {
        std::vector<int> Positions;
        Stored->GetIndexInList(k, Positions);
        if (Var->GetIndex() != nullptr && Stored->GetIndex() != nullptr)
        {
            bool Skip = false;
            if (!TranslateVarDimensionsValuesIfIndexDifferent(Var, Stored, Positions, Skip))
            {
                Result = false;
                break;
            }
            if (Skip)
                continue;
        }
        bool Ok = false;
        int const LiveIndex = Var->GetLinearIndex(Positions, &Ok);
        if (!Ok || !Var->VerifyLinearIndex(LiveIndex))
            continue;
        QVariant const Value = TranslateVarValue(Var, Stored, LiveIndex, k, InternalSources);
        MustSave = true;
        if (Value.isValid())
            Var->LinearSet(Sources, Value, LiveIndex, QString());
    }
    if (MustSave && Position >= 0)
        MarkSavePending(Position);
    return Result;
}

bool CLASS_VARS_BANK_FILE::RecallVar(CLASS_VARS *Var)
{
    QMutexLocker Locker(&Lock);
    bool Result = false;
    if (!VarFolderUsable || Var == nullptr)
    {
    }
    else if (Var->GetMemInfo() == nullptr)
        TraceError("RecallVar", __LINE__, "Can't recall variable " + Var->GetVarName() + " because it has no MemInfo");
    else if (Var->GetMemInfo()->GetIdentifier(GetBankName()) == -1)
        TraceError("RecallVar", __LINE__,
                   "Can't recall variable " + Var->GetVarName() +
                       " because it has not been identified with this EEPROM bank " + GetBankName());
    else
    {
        int const Id = Var->GetMemInfo()->GetIdentifier(GetBankName());
        CLASS_VARS *Stored = Id < StoredCopies.size() ? StoredCopies.at(Id) : nullptr;
        if (Stored == nullptr)
            Result = true;
        else
        {
            if (RecallCallback)
            {
                QList<CLASS_VARS *> Written;
                RecallCallback(Stored, Written);
                for (CLASS_VARS *Other : qAsConst(Written))
                {
                    int const Position = Other != nullptr ? PositionOf(Other) : -1;
                    if (Position >= 0)
                        MarkSavePending(Position);
                }
            }
            bool SameDimCount = false;
            bool SameIndexes = false;
            GetSameIndexesStatus(Var, Stored, SameDimCount, SameIndexes);
            if (!SameDimCount)
                Result = false;
            else if (SameIndexes)
                Result = RecallSameIndexes(Var, Stored);
            else
                Result = RecallOtherIndexes(Var, Stored);
        }
    }
    emit RecallVarIsDone(GetBankName(), Result);
    return Result;
}

bool CLASS_VARS_BANK_FILE::RecallDone()
{
    if (!LoadDone && VarFolderUsable && GetSaveTypeFromIniFile() == SAVE_TYPE_NONE)
    {
        LeftUntouched = true;
        TraceError("RecallDone", __LINE__,
                   "Bank " + GetBankName() + " has no usable save type in " + VarFolder.absolutePath() +
                       "/Version.ini: the bank is not written during this run");
    }
    {
        QMutexLocker Locker(&Lock);
        ClearStored(true);
    }
    if (!LeftUntouched)
    {
        SetBankValidity(true);
        QList<CLASS_VARS_ENUM const *> Enums;
        QList<CLASS_VARS_DIM const *> Dims;
        QList<CLASS_VARS_INDEX const *> Indexes;
        GetDimIndexEnumFromVarsList(Vars, Enums, Dims, Indexes);
        // The descriptions are written by the bank's thread once it runs (a
        // flush writes them first), off the start-up path, after a new
        // Version.ini (below).
        {
            QMutexLocker Locker(&Lock);
            PendingEnums = Enums;
            PendingDims = Dims;
            PendingIndexes = Indexes;
            DescriptionsPending = true;
        }
    }
    QString OldVersion = VarFolderUsable ? GetVersionFromIniFile() : QString();
    if (OldVersion.isEmpty())
        OldVersion = QStringLiteral("0.0.0");
    emit SIGNAL_RecallDone(OldVersion, SavedDimensionsUsed);
    if (!LeftUntouched && VarFolderUsable)
        WriteVersionAndSaveType();
    if (!LeftUntouched)
        QMetaObject::invokeMethod(
            this, [this] { SavePendingDescriptions(); }, Qt::QueuedConnection);
    // Saves marked during load and recall run once the bank has its event loop.
    if (GetBankValidity() && SavePending.contains(true))
        SaveTimer->start();
    return true;
}
