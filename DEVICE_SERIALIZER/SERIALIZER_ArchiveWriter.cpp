#include "SERIALIZER_ArchiveWriter.h"

#include "SERIALIZER_ArchiveCipher.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Durability.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#define WRITER_LOCATION(Function)                                                                                    \
    (QStringLiteral("DEVICE_SERIALIZER/SERIALIZER_ArchiveWriter " Function "() Line ") + QString::number(__LINE__) + \
     " ")

qint64 const CLASS_SERIALIZER_ARCHIVE_WRITER::DEFAULT_HELD_LIMIT = qint64(64) << 20;

namespace
{
// Bytes read, enciphered and written at a time; a whole number of cipher blocks.
int const BUFFER_SIZE = 1 << 20;
qint64 const ZIP_LIMIT = 0xFFFFFFFF;
int const ENTRY_LIMIT = 0xFFFF;
// Written bytes handed to the disk while the rest is made, so that the final
// flush has little left to wait for.
qint64 const WRITEBACK_STEP = qint64(8) << 20;
int const DEFLATE_LEVEL = 1;

// Stored as they are: the stills (pictures under names without a suffix),
// pictures and archives elsewhere.
QByteArray const STORED_FOLDER = QByteArrayLiteral("FRAMES/");
char const *const STORED_SUFFIXES[] = {".png", ".jpg", ".jpeg", ".zip", ".gz", ".tgz", ".bz2", ".xz", ".zst"};

quint32 const LOCAL_SIGNATURE = 0x04034b50;
quint32 const CENTRAL_SIGNATURE = 0x02014b50;
quint32 const DESCRIPTOR_SIGNATURE = 0x08074b50;
quint32 const END_SIGNATURE = 0x06054b50;
int const LOCAL_SIZE = 30;
int const CENTRAL_SIZE = 46;
int const DESCRIPTOR_SIZE = 16;
int const END_SIZE = 22;
// Extended timestamp: the modification time, in seconds since the epoch.
int const TIME_EXTRA_SIZE = 9;
// Made by Unix, format 3.0: the external attributes hold the file mode.
quint16 const MADE_BY = (3 << 8) | 30;
quint16 const DATA_DESCRIPTOR_FLAG = 1 << 3;
quint32 const DOS_FOLDER = 0x10;

void Put16(QByteArray &Bytes, quint32 Value)
{
    char const Le[2] = {char(Value), char(Value >> 8)};
    Bytes.append(Le, 2);
}

void Put32(QByteArray &Bytes, quint32 Value)
{
    char const Le[4] = {char(Value), char(Value >> 8), char(Value >> 16), char(Value >> 24)};
    Bytes.append(Le, 4);
}

struct T_ENTRY
{
    QByteArray Name; // in the zip; a folder's ends with "/"
    QByteArray Source; // the file read, empty for a folder
    quint32 Mode = 0;
    quint32 Time = 0;
    bool Deflated = false;
    // The CRC is taken while the file is written and follows it.
    bool Descriptor = false;
    quint32 Crc = 0;
    quint32 Size = 0;
    quint32 Packed = 0;
    QByteArray Held; // the data as stored, unless read when written
    quint32 Offset = 0;
};

bool IsFolder(T_ENTRY const &Entry)
{
    return Entry.Source.isEmpty();
}

// DOS date (high half) and time (low half) of Seconds, local time, within
// the years 1980 to 2107 it can tell.
quint32 DosTime(quint32 Seconds)
{
    QDateTime Time = QDateTime::fromSecsSinceEpoch(Seconds);
    if (Time.date().year() < 1980)
        Time = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    if (Time.date().year() > 2107)
        Time = QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58));
    QDate const D = Time.date();
    QTime const T = Time.time();
    return quint32((D.year() - 1980) << 9 | D.month() << 5 | D.day()) << 16 |
           quint32(T.hour() << 11 | T.minute() << 5 | T.second() / 2);
}

// The fields local and central headers share, from the version needed on.
void PutCommon(QByteArray &Bytes, T_ENTRY const &Entry, bool Local)
{
    bool const Blank = Local && Entry.Descriptor;
    Put16(Bytes, Entry.Deflated || Entry.Descriptor ? 20 : 10);
    Put16(Bytes, Entry.Descriptor ? DATA_DESCRIPTOR_FLAG : 0);
    Put16(Bytes, Entry.Deflated ? Z_DEFLATED : 0);
    Put32(Bytes, DosTime(Entry.Time));
    Put32(Bytes, Blank ? 0 : Entry.Crc);
    Put32(Bytes, Blank ? 0 : Entry.Packed);
    Put32(Bytes, Blank ? 0 : Entry.Size);
    Put16(Bytes, quint32(Entry.Name.size()));
    Put16(Bytes, TIME_EXTRA_SIZE);
}

void PutTimeExtra(QByteArray &Bytes, quint32 Time)
{
    Put16(Bytes, 0x5455);
    Put16(Bytes, 5);
    Bytes.append(char(1));
    Put32(Bytes, Time);
}

QByteArray LocalHeader(T_ENTRY const &Entry)
{
    QByteArray Bytes;
    Put32(Bytes, LOCAL_SIGNATURE);
    PutCommon(Bytes, Entry, true);
    Bytes += Entry.Name;
    PutTimeExtra(Bytes, Entry.Time);
    return Bytes;
}

QByteArray CentralHeader(T_ENTRY const &Entry)
{
    QByteArray Bytes;
    Put32(Bytes, CENTRAL_SIGNATURE);
    Put16(Bytes, MADE_BY);
    PutCommon(Bytes, Entry, false);
    Put16(Bytes, 0); // comment
    Put16(Bytes, 0); // disk
    Put16(Bytes, 0); // internal attributes
    Put32(Bytes, Entry.Mode << 16 | (IsFolder(Entry) ? DOS_FOLDER : 0));
    Put32(Bytes, Entry.Offset);
    Bytes += Entry.Name;
    PutTimeExtra(Bytes, Entry.Time);
    return Bytes;
}

QByteArray EndRecord(int Entries, quint32 CentralSize, quint32 CentralOffset, QByteArray const &Comment)
{
    QByteArray Bytes;
    Put32(Bytes, END_SIGNATURE);
    Put16(Bytes, 0);
    Put16(Bytes, 0);
    Put16(Bytes, quint32(Entries));
    Put16(Bytes, quint32(Entries));
    Put32(Bytes, CentralSize);
    Put32(Bytes, CentralOffset);
    Put16(Bytes, quint32(Comment.size()));
    return Bytes + Comment;
}

QByteArray Descriptor(T_ENTRY const &Entry)
{
    QByteArray Bytes;
    Put32(Bytes, DESCRIPTOR_SIGNATURE);
    Put32(Bytes, Entry.Crc);
    Put32(Bytes, Entry.Packed);
    Put32(Bytes, Entry.Size);
    return Bytes;
}

bool IsStored(QByteArray const &Name)
{
    if (Name.startsWith(STORED_FOLDER))
        return true;
    QByteArray const Lower = Name.toLower();
    for (char const *Suffix : STORED_SUFFIXES)
        if (Lower.endsWith(Suffix))
            return true;
    return false;
}

QString Text(QByteArray const &Path)
{
    return QFile::decodeName(Path);
}

// A regular file open for reading (what took the place of a listed file
// never blocks the opening), closed when it goes.
struct T_INPUT
{
    explicit T_INPUT(QByteArray const &Path) : Fd(open(Path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
        struct stat Status;
        if (Fd >= 0 && (fstat(Fd, &Status) != 0 || !S_ISREG(Status.st_mode)))
        {
            close(Fd);
            Fd = -1;
            errno = EINVAL;
        }
        if (Fd >= 0)
            posix_fadvise(Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    ~T_INPUT()
    {
        if (Fd >= 0)
            close(Fd);
    }
    T_INPUT(T_INPUT const &) = delete;
    T_INPUT &operator=(T_INPUT const &) = delete;
    // Up to Size bytes; -1 on an error.
    ssize_t Read(char *Data, size_t Size)
    {
        ssize_t Got;
        do
            Got = read(Fd, Data, Size);
        while (Got < 0 && errno == EINTR);
        return Got;
    }
    int Fd;
};

// A raw deflate stream, ended when it goes.
struct T_DEFLATE
{
    T_DEFLATE() { Ready = deflateInit2(&Stream, DEFLATE_LEVEL, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~T_DEFLATE()
    {
        if (Ready)
            deflateEnd(&Stream);
    }
    T_DEFLATE(T_DEFLATE const &) = delete;
    T_DEFLATE &operator=(T_DEFLATE const &) = delete;
    z_stream Stream{};
    bool Ready = false;
};
}

struct CLASS_SERIALIZER_ARCHIVE_WRITER::T_STATE
{
    explicit T_STATE(qint64 Limit) : HeldLimit(Limit) {}
    qint64 HeldLimit;
    qint64 Held = 0;
    QList<T_ENTRY> Entries;
    qint64 InnerSize = 0;
    QByteArray Buffer = QByteArray(BUFFER_SIZE, Qt::Uninitialized);

    bool Walk(QByteArray const &Path, QByteArray const &Prefix, QVector<QPair<dev_t, ino_t>> &Chain);
    bool AddFile(QByteArray const &Path, QByteArray const &Name, struct stat const &Status);
    bool Deflate(T_ENTRY &Entry);
};

bool CLASS_SERIALIZER_ARCHIVE_WRITER::T_STATE::Walk(QByteArray const &Path, QByteArray const &Prefix,
                                                    QVector<QPair<dev_t, ino_t>> &Chain)
{
    QList<QByteArray> Names;
    DIR *Folder = opendir(Path.constData());
    if (Folder == nullptr)
    {
        QvTracesLevelError(WRITER_LOCATION("Plan") + "Cannot list " + Text(Path) + ": " + strerror(errno), 0);
        return false;
    }
    while (dirent const *Item = readdir(Folder))
        if (qstrcmp(Item->d_name, ".") != 0 && qstrcmp(Item->d_name, "..") != 0)
            Names << QByteArray(Item->d_name);
    closedir(Folder);
    std::sort(Names.begin(), Names.end());
    for (QByteArray const &Name : Names)
    {
        if (Entries.size() >= ENTRY_LIMIT)
        {
            QvTracesLevelError(
                WRITER_LOCATION("Plan") + "More than " + QString::number(ENTRY_LIMIT) + " entries for the archive", 0);
            return false;
        }
        QByteArray const Full = Path + "/" + Name;
        struct stat Status;
        if (stat(Full.constData(), &Status) != 0)
        {
            if (errno != ENOENT)
            {
                QvTracesLevelError(WRITER_LOCATION("Plan") + "Cannot read " + Text(Full) + ": " + strerror(errno), 0);
                return false;
            }
            QvTracesLevelError(WRITER_LOCATION("Plan") + "Left out " + Text(Full) + ": gone, or a link to nothing", 0);
            continue;
        }
        if (S_ISREG(Status.st_mode))
        {
            if (!AddFile(Full, Prefix + Name, Status))
                return false;
            continue;
        }
        if (!S_ISDIR(Status.st_mode))
        {
            QvTracesLevelError(WRITER_LOCATION("Plan") + "Left out " + Text(Full) + ": neither a folder nor a file", 0);
            continue;
        }
        QPair<dev_t, ino_t> const Identity(Status.st_dev, Status.st_ino);
        if (Chain.contains(Identity))
        {
            QvTracesLevelError(
                WRITER_LOCATION("Plan") + "Left out " + Text(Full) + ": a link back into its own folders", 0);
            continue;
        }
        T_ENTRY Entry;
        Entry.Name = Prefix + Name + "/";
        Entry.Mode = Status.st_mode;
        Entry.Time = quint32(Status.st_mtime);
        Entries << Entry;
        Chain << Identity;
        bool const Walked = Walk(Full, Entry.Name, Chain);
        Chain.removeLast();
        if (!Walked)
            return false;
    }
    return true;
}

bool CLASS_SERIALIZER_ARCHIVE_WRITER::T_STATE::AddFile(QByteArray const &Path, QByteArray const &Name,
                                                       struct stat const &Status)
{
    if (Status.st_size > ZIP_LIMIT)
    {
        QvTracesLevelError(WRITER_LOCATION("Plan") + Text(Path) + " is too large for the archive", 0);
        return false;
    }
    T_ENTRY Entry;
    Entry.Name = Name;
    Entry.Source = Path;
    Entry.Mode = Status.st_mode;
    Entry.Time = quint32(Status.st_mtime);
    Entry.Size = quint32(Status.st_size);
    Entry.Packed = Entry.Size;
    Entry.Crc = crc32(0L, Z_NULL, 0);
    Entry.Descriptor = Entry.Size > 0;
    if (Entry.Size > 0 && !IsStored(Name) && !Deflate(Entry))
        return false;
    Entries << Entry;
    return true;
}

// Deflates the file, as it reads to its end, into Entry.Held while the held
// bytes stay within the limit; otherwise, or when deflating does not make it
// smaller, it is stored: held as it is when one read took it whole, else read
// again when written, at its listed size.
bool CLASS_SERIALIZER_ARCHIVE_WRITER::T_STATE::Deflate(T_ENTRY &Entry)
{
    T_INPUT In(Entry.Source);
    T_DEFLATE Z;
    if (In.Fd < 0 || !Z.Ready)
    {
        QvTracesLevelError(WRITER_LOCATION("Plan") + "Cannot read " + Text(Entry.Source) + ": " + strerror(errno), 0);
        return false;
    }
    QByteArray Out;
    char Chunk[1 << 16];
    uLong Crc = crc32(0L, Z_NULL, 0);
    bool Ended = false;
    int Reads = 0;
    for (;;)
    {
        if (Z.Stream.avail_in == 0 && !Ended)
        {
            ++Reads;
            ssize_t const Got = In.Read(Buffer.data(), size_t(Buffer.size()));
            if (Got < 0)
            {
                QvTracesLevelError(
                    WRITER_LOCATION("Plan") + "Cannot read " + Text(Entry.Source) + ": " + strerror(errno), 0);
                return false;
            }
            Ended = Got == 0;
            Crc = crc32(Crc, reinterpret_cast<Bytef const *>(Buffer.constData()), uInt(Got));
            Z.Stream.next_in = reinterpret_cast<Bytef *>(Buffer.data());
            Z.Stream.avail_in = uInt(Got);
        }
        Z.Stream.next_out = reinterpret_cast<Bytef *>(Chunk);
        Z.Stream.avail_out = sizeof(Chunk);
        int const Result = deflate(&Z.Stream, Ended ? Z_FINISH : Z_NO_FLUSH);
        if (Result == Z_STREAM_ERROR)
            return false;
        Out.append(Chunk, int(sizeof(Chunk) - Z.Stream.avail_out));
        if (Result == Z_STREAM_END)
            break;
        // Stored: no room left to hold it, or it does not shrink (judged
        // from its first mebibyte on).
        bool const Shrinks = Z.Stream.total_in < uLong(BUFFER_SIZE) || Z.Stream.total_out * 20 < Z.Stream.total_in * 19;
        if (Held + Out.size() > HeldLimit || !Shrinks || Z.Stream.total_in > uLong(ZIP_LIMIT))
            return true;
    }
    // A file that does not shrink is held as it is when one read took it whole.
    bool const Deflated = Out.size() < qint64(Z.Stream.total_in);
    if (!Deflated && Reads > 2)
        return true;
    if (!Deflated)
        Out = Buffer.left(int(Z.Stream.total_in));
    if (Held + Out.size() > HeldLimit)
        return true;
    // What was read: a file written meanwhile is taken as it was then.
    Entry.Size = quint32(Z.Stream.total_in);
    Entry.Deflated = Deflated;
    Entry.Descriptor = false;
    Entry.Crc = quint32(Crc);
    Entry.Packed = quint32(Out.size());
    Entry.Held = Out;
    Held += Out.size();
    return true;
}

CLASS_SERIALIZER_ARCHIVE_WRITER::CLASS_SERIALIZER_ARCHIVE_WRITER(qint64 HeldLimit) : State(new T_STATE(HeldLimit)) {}

CLASS_SERIALIZER_ARCHIVE_WRITER::~CLASS_SERIALIZER_ARCHIVE_WRITER() = default;

bool CLASS_SERIALIZER_ARCHIVE_WRITER::Plan(QString const &Folder)
{
    State->Entries.clear();
    State->Held = 0;
    QByteArray const Root = QFile::encodeName(Folder.endsWith('/') ? Folder.chopped(1) : Folder);
    struct stat Status;
    if (stat(Root.constData(), &Status) != 0 || !S_ISDIR(Status.st_mode))
    {
        QvTracesLevelError(WRITER_LOCATION("Plan") + "No folder " + Folder, 0);
        return false;
    }
    QVector<QPair<dev_t, ino_t>> Chain{{Status.st_dev, Status.st_ino}};
    if (!State->Walk(Root, QByteArray(), Chain))
        return false;
    qint64 Size = 0;
    for (T_ENTRY &Entry : State->Entries)
    {
        if (Size > ZIP_LIMIT)
            break;
        Entry.Offset = quint32(Size);
        Size +=
            LOCAL_SIZE + Entry.Name.size() + TIME_EXTRA_SIZE + Entry.Packed + (Entry.Descriptor ? DESCRIPTOR_SIZE : 0);
    }
    for (T_ENTRY const &Entry : State->Entries)
        Size += CENTRAL_SIZE + Entry.Name.size() + TIME_EXTRA_SIZE;
    State->InnerSize = Size + END_SIZE;
    if (MemberSize() > ZIP_LIMIT)
    {
        QvTracesLevelError(WRITER_LOCATION("Plan") + Folder + " is too large for the archive", 0);
        return false;
    }
    return true;
}

qint64 CLASS_SERIALIZER_ARCHIVE_WRITER::MemberSize() const
{
    // PKCS#7: always one block more than the whole blocks.
    return (State->InnerSize / 16 + 1) * 16;
}

namespace
{
// Writes all of Size bytes at the file's position; false with errno set.
bool WriteAll(int Fd, char const *Data, qint64 Size)
{
    while (Size > 0)
    {
        ssize_t const Done = write(Fd, Data, size_t(Size));
        if (Done < 0 && errno == EINTR)
            continue;
        if (Done <= 0)
            return false;
        Data += Done;
        Size -= Done;
    }
    return true;
}

// A buffer of the inner zip on its way: filled, enciphered, stored.
struct T_SLOT
{
    QByteArray Plain = QByteArray(BUFFER_SIZE, Qt::Uninitialized);
    QByteArray Sealed = QByteArray(BUFFER_SIZE + 16, Qt::Uninitialized);
    int Fill = 0;
    int SealedSize = 0;
    // The stream's last buffer (the cipher's final block follows it); when
    // Abort is set too, nothing of it is enciphered or stored.
    bool Last = false;
    bool Abort = false;
};

class CLASS_SLOT_QUEUE
{
public:
    void Push(T_SLOT *Slot)
    {
        {
            std::lock_guard<std::mutex> Lock(Mutex);
            Slots.push_back(Slot);
        }
        Ready.notify_one();
    }
    T_SLOT *Pop()
    {
        std::unique_lock<std::mutex> Lock(Mutex);
        Ready.wait(Lock, [this] { return !Slots.empty(); });
        T_SLOT *const Slot = Slots.front();
        Slots.pop_front();
        return Slot;
    }

private:
    std::mutex Mutex;
    std::condition_variable Ready;
    std::deque<T_SLOT *> Slots;
};

// The inner zip enciphered and written to Fd as it is made, in three stages
// on three threads: this one fills buffers (reading the files and taking
// their CRC), the second enciphers them, the third takes the CRC of the
// enciphered bytes and writes them.
class CLASS_MEMBER_STREAM
{
public:
    CLASS_MEMBER_STREAM(int Fd, qint64 Start, CLASS_ARCHIVE_CIPHER &Cipher)
        : Fd(Fd), Start(Start), Cipher(Cipher), Slots(SLOT_COUNT)
    {
        for (T_SLOT &Slot : Slots)
            Free.Push(&Slot);
        Current = Free.Pop();
        CipherStage = std::thread([this] { Encipher(); });
        StoreStage = std::thread([this] { Store(); });
    }
    ~CLASS_MEMBER_STREAM()
    {
        if (Current != nullptr)
            End(true);
    }
    CLASS_MEMBER_STREAM(CLASS_MEMBER_STREAM const &) = delete;
    CLASS_MEMBER_STREAM &operator=(CLASS_MEMBER_STREAM const &) = delete;

    bool Append(QByteArray const &Bytes)
    {
        for (int At = 0; At < Bytes.size();)
        {
            int const Part = qMin(Bytes.size() - At, BUFFER_SIZE - Current->Fill);
            memcpy(Current->Plain.data() + Current->Fill, Bytes.constData() + At, size_t(Part));
            Current->Fill += Part;
            At += Part;
            if (Current->Fill == BUFFER_SIZE && !Send())
                return false;
        }
        return true;
    }

    // The bytes of the file Entry names, as many as listed, their CRC into Crc.
    bool AppendFile(T_ENTRY const &Entry, quint32 &Crc)
    {
        T_INPUT File(Entry.Source);
        uLong Sum = crc32(0L, Z_NULL, 0);
        qint64 Left = Entry.Size;
        bool Read = File.Fd >= 0;
        while (Read && Left > 0)
        {
            char *const At = Current->Plain.data() + Current->Fill;
            ssize_t const Got = File.Read(At, size_t(qMin<qint64>(Left, BUFFER_SIZE - Current->Fill)));
            Read = Got > 0;
            if (!Read)
                break;
            Sum = crc32(Sum, reinterpret_cast<Bytef const *>(At), uInt(Got));
            Current->Fill += int(Got);
            Left -= Got;
            if (Current->Fill == BUFFER_SIZE && !Send())
                return false;
        }
        char Probe;
        Read = Read && File.Read(&Probe, 1) == 0;
        Crc = quint32(Sum);
        if (!Read)
            QvTracesLevelError(WRITER_LOCATION("Write") + "Cannot read " + Text(Entry.Source) +
                                   " as it was listed: it changed or went",
                               0);
        return Read;
    }

    // The last buffer and the cipher's final block through; false when a stage failed.
    bool Finish() { return End(false); }

    qint64 Produced() const { return Made; }
    // Enciphered bytes written (after Finish).
    qint64 Stored() const { return Sent; }
    quint32 Crc() const { return quint32(Sum); }
    // The errno of a failed write, 0 otherwise.
    int WriteError() const { return Error; }

private:
    static int const SLOT_COUNT = 6;

    bool Send()
    {
        Made += Current->Fill;
        ToCipher.Push(Current);
        Current = Free.Pop();
        Current->Fill = 0;
        return !Failed;
    }

    bool End(bool Abort)
    {
        Made += Current->Fill;
        Current->Last = true;
        Current->Abort = Abort;
        ToCipher.Push(Current);
        Current = nullptr;
        CipherStage.join();
        StoreStage.join();
        return !Failed;
    }

    void CipherOne(T_SLOT *Slot)
    {
        if (Failed || Slot->Abort)
            return;
        int Final = 0;
        bool const Ok = Cipher.Update(Slot->Plain.constData(), Slot->Fill, Slot->Sealed.data(), Slot->SealedSize) &&
                        (!Slot->Last || Cipher.Finish(Slot->Sealed.data() + Slot->SealedSize, Final));
        Slot->SealedSize += Final;
        if (!Ok)
            Failed = true;
    }

    void StoreOne(T_SLOT *Slot)
    {
        if (Failed || Slot->Abort)
            return;
        Sum = crc32(Sum, reinterpret_cast<Bytef const *>(Slot->Sealed.constData()), uInt(Slot->SealedSize));
        if (!WriteAll(Fd, Slot->Sealed.constData(), Slot->SealedSize))
        {
            Error = errno;
            Failed = true;
        }
        Sent += Slot->SealedSize;
        if (Sent - Handed >= WRITEBACK_STEP)
        {
            UTILS_StartWriteBack(Fd, Start + Handed, Sent - Handed);
            Handed = Sent;
        }
    }

    void Encipher()
    {
        for (;;)
        {
            T_SLOT *const Slot = ToCipher.Pop();
            CipherOne(Slot);
            bool const Last = Slot->Last;
            ToStore.Push(Slot);
            if (Last)
                return;
        }
    }

    void Store()
    {
        for (;;)
        {
            T_SLOT *const Slot = ToStore.Pop();
            StoreOne(Slot);
            bool const Last = Slot->Last;
            Slot->Last = false;
            Free.Push(Slot);
            if (Last)
                return;
        }
    }

    int const Fd;
    qint64 const Start;
    CLASS_ARCHIVE_CIPHER &Cipher;
    std::vector<T_SLOT> Slots;
    CLASS_SLOT_QUEUE Free;
    CLASS_SLOT_QUEUE ToCipher;
    CLASS_SLOT_QUEUE ToStore;
    T_SLOT *Current = nullptr;
    std::atomic<bool> Failed{false};
    qint64 Made = 0;
    // Of the store stage: read by the others once it has ended.
    qint64 Sent = 0;
    qint64 Handed = 0;
    uLong Sum = crc32(0L, Z_NULL, 0);
    int Error = 0;
    std::thread CipherStage;
    std::thread StoreStage;
};

}

bool CLASS_SERIALIZER_ARCHIVE_WRITER::Write(QString const &Path, QString const &Member, QByteArray const &Comment,
                                            CLASS_ARCHIVE_CIPHER &Cipher)
{
    QByteArray const Note = SERIALIZER_ArchiveWriter_Comment(Comment);
    if (Note.size() > 0xFFFF)
    {
        QvTracesLevelError(WRITER_LOCATION("Write") + "The archive comment is longer than 65535 bytes", 0);
        return false;
    }
    QSaveFile Out(Path);
    Out.setDirectWriteFallback(false);
    if (!Out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    {
        QvTracesLevelError(WRITER_LOCATION("Write") + "Cannot write " + Path + ": " + Out.errorString(), 0);
        return false;
    }
    // Everything goes straight to the descriptor; the object only places the file once whole.
    int const Fd = Out.handle();
    T_ENTRY Outer;
    Outer.Name = QFile::encodeName(Member);
    Outer.Source = Outer.Name;
    Outer.Mode = S_IFREG | 0644;
    Outer.Time = quint32(QDateTime::currentSecsSinceEpoch());
    Outer.Size = quint32(MemberSize());
    Outer.Packed = Outer.Size;
    QByteArray const Header = LocalHeader(Outer);
    bool Ok = WriteAll(Fd, Header.constData(), Header.size());
    int Error = Ok ? 0 : errno;

    QByteArray Central;
    {
        CLASS_MEMBER_STREAM Stream(Fd, Header.size(), Cipher);
        for (T_ENTRY &Entry : State->Entries)
        {
            Ok = Ok && Stream.Append(LocalHeader(Entry));
            if (Ok && Entry.Descriptor)
                Ok = Stream.AppendFile(Entry, Entry.Crc) && Stream.Append(Descriptor(Entry));
            else if (Ok)
                Ok = Stream.Append(Entry.Held);
            Central += CentralHeader(Entry);
        }
        qint64 const CentralOffset = State->InnerSize - END_SIZE - Central.size();
        Ok = Ok && Stream.Append(Central) &&
             Stream.Append(
                 EndRecord(State->Entries.size(), quint32(Central.size()), quint32(CentralOffset), QByteArray())) &&
             Stream.Finish();
        Error = Error != 0 ? Error : Stream.WriteError();
        if (Ok && (Stream.Produced() != State->InnerSize || Stream.Stored() != MemberSize()))
        {
            QvTracesLevelError(WRITER_LOCATION("Write") + "The archive came out at another size than planned", 0);
            Ok = false;
        }
        Outer.Crc = Stream.Crc();
    }
    if (Ok)
    {
        QByteArray Crc;
        Put32(Crc, Outer.Crc);
        QByteArray const Tail =
            CentralHeader(Outer) + EndRecord(1, quint32(CENTRAL_SIZE + Outer.Name.size() + TIME_EXTRA_SIZE),
                                             quint32(Header.size() + MemberSize()), Note);
        // The member's CRC, known now, into its local header.
        Ok = WriteAll(Fd, Tail.constData(), Tail.size()) && pwrite(Fd, Crc.constData(), 4, 14) == 4;
        Error = Ok ? UTILS_SyncOne(Fd, true) : errno;
        Ok = Ok && Error == 0;
    }
    if (!Ok)
    {
        QvTracesLevelError(WRITER_LOCATION("Write") + "Archive " + Path + " not written" +
                               (Error != 0 ? QString(": ") + strerror(Error) : QString()),
                           0);
        Out.cancelWriting();
        return false;
    }
    if (!Out.commit())
    {
        QvTracesLevelError(WRITER_LOCATION("Write") + "Archive " + Path + " not placed: " + Out.errorString(), 0);
        return false;
    }
    // In place, whole, but its name not known stored: said, the file kept
    // (what it replaced is gone already).
    if (int const Failed = UTILS_SyncNameOf(QFile::encodeName(QFileInfo(Path).absoluteFilePath()).constData()))
    {
        QvTracesLevelError(
            WRITER_LOCATION("Write") + "Archive " + Path + " placed but its name not stored: " + strerror(Failed), 0);
        return false;
    }
    return true;
}

QByteArray SERIALIZER_ArchiveWriter_Comment(QByteArray const &Text)
{
    // zip's own rule: an empty line is a line break, other lines are joined
    // by one, and a line holding a full stop alone ends the comment.
    QByteArray Comment;
    for (int At = 0; At < Text.size();)
    {
        int End = Text.indexOf('\n', At);
        bool const Ended = End >= 0;
        if (!Ended)
            End = Text.size();
        QByteArray const Line = Text.mid(At, End - At);
        At = End + 1;
        if (Ended && Line == ".")
            break;
        if (!Line.isEmpty() && !Comment.isEmpty())
            Comment += "\r\n";
        Comment += Line.isEmpty() ? QByteArray("\r\n") : Line;
    }
    return Comment;
}
