/*
 * Lists and unpacks zip archives from a seekable device. Listing searches the file's tail for the
 * end record, follows it to the central directory, loads that whole and turns each record into an
 * entry. Unpacking takes one such entry, finds its data through the local header, and copies or
 * inflates it into a new file while computing the CRC. Sizes, method and CRC come from the
 * directory, so listing comes before unpacking. The caller's Room is reduced by each unpacking,
 * which lets one budget cover a whole archive.
 */
#include "SERIALIZER_ArchiveReader.h"

#include <QFile>
#include <QIODevice>

#include <zlib.h>

namespace
{
// Signatures are compared as little-endian numbers: this one is the bytes 50 4b 05 06 in the file.
quint32 const END_SIGNATURE = 0x06054b50u;
quint32 const ZIP64_LOCATOR_SIGNATURE = 0x07064b50u;
quint32 const ZIP64_END_SIGNATURE = 0x06064b50u;
quint32 const CENTRAL_SIGNATURE = 0x02014b50u;
quint32 const LOCAL_SIGNATURE = 0x04034b50u;
// The fixed parts only; names, extra fields and comments follow them with lengths of their own.
int const END_SIZE = 22;
int const CENTRAL_SIZE = 46;
int const LOCAL_SIZE = 30;
// A 32-bit size or offset with this value means the real one is in the Zip64 extra field.
quint32 const ALL_ONES = 0xFFFFFFFFu;
// Bytes read or inflated at a time.
int const CHUNK = 256 * 1024;
// The largest directory read (it is held whole while listed).
qint64 const DIRECTORY_LIMIT = 64 << 20;

// Reads a little-endian number of up to 8 bytes, highest byte first: 34 12 gives 0x1234. The
// caller must have checked that At + Size lies within Bytes.
quint64 Le(QByteArray const &Bytes, int At, int Size)
{
    quint64 Value = 0;
    for (int I = Size - 1; I >= 0; --I)
        Value = (Value << 8) | quint8(Bytes.at(At + I));
    return Value;
}

// Size bytes at Offset; empty when they are not all there.
QByteArray ReadAt(QIODevice &File, qint64 Offset, qint64 Size)
{
    // A negative Offset is an ordinary case: the Zip64 locator is looked for 20 bytes before an
    // end record that may start earlier than that.
    if (Offset < 0 || Size < 0 || Offset + Size > File.size() || !File.seek(Offset))
        return QByteArray();
    QByteArray Bytes = File.read(Size);
    return Bytes.size() == Size ? Bytes : QByteArray();
}

// The central directory's place and its count of entries.
struct T_DIRECTORY
{
    qint64 Offset = 0;
    qint64 Size = 0;
    qint64 Entries = 0;
};

// The end record (the last signature whose comment runs to the end of the
// file), and the Zip64 end record it points to, if any.
bool FindDirectory(QIODevice &File, T_DIRECTORY &Directory, QString &Error)
{
    // The end record is 22 bytes plus a comment of at most 65535, so it must start within the last
    // 65557 bytes.
    qint64 const Tail = qMin<qint64>(File.size(), END_SIZE + 65535);
    QByteArray const End = ReadAt(File, File.size() - Tail, Tail);
    int At = End.size() - END_SIZE;
    // Searches backwards. A signature that merely occurs inside the comment is passed over unless
    // its own comment length also reaches exactly the end of the file. A file under 22 bytes
    // starts with At negative and skips the loop.
    while (At >= 0 && !(Le(End, At, 4) == END_SIGNATURE && At + END_SIZE + int(Le(End, At + 20, 2)) == End.size()))
        --At;
    if (At < 0)
    {
        Error = QStringLiteral("no end record");
        return false;
    }
    // Back from a place in the tail to one in the file: for 100000 bytes without a comment, 100000
    // - 65557 + 65535 = 99978.
    qint64 const EndOffset = File.size() - Tail + At;
    Directory = {qint64(Le(End, At + 16, 4)), qint64(Le(End, At + 12, 4)), qint64(Le(End, At + 10, 2))};
    // Only judged when there is no Zip64 record, which carries disk numbers and counts of its own.
    bool const OneDisk =
        Le(End, At + 4, 2) == 0 && Le(End, At + 6, 2) == 0 && Le(End, At + 8, 2) == Le(End, At + 10, 2);
    QByteArray const Locator = ReadAt(File, EndOffset - 20, 20);
    if (!Locator.isEmpty() && Le(Locator, 0, 4) == ZIP64_LOCATOR_SIGNATURE)
    {
        QByteArray const Zip64 = ReadAt(File, qint64(Le(Locator, 8, 8)), 56);
        // The count, size and offset are compared unsigned, before the casts below, so a huge
        // value cannot slip through as a negative one.
        if (Zip64.isEmpty() || Le(Zip64, 0, 4) != ZIP64_END_SIGNATURE || Le(Locator, 4, 4) != 0 ||
            Le(Locator, 16, 4) > 1 || Le(Zip64, 16, 4) != 0 || Le(Zip64, 20, 4) != 0 ||
            Le(Zip64, 24, 8) != Le(Zip64, 32, 8) || Le(Zip64, 32, 8) > quint64(SERIALIZER_ARCHIVE_ENTRY_LIMIT) ||
            Le(Zip64, 40, 8) > quint64(File.size()) || Le(Zip64, 48, 8) > quint64(File.size()))
        {
            Error = QStringLiteral("a Zip64 end record this reader does not take");
            return false;
        }
        Directory = {qint64(Le(Zip64, 48, 8)), qint64(Le(Zip64, 40, 8)), qint64(Le(Zip64, 32, 8))};
    }
    else if (!OneDisk)
    {
        Error = QStringLiteral("more than one disk");
        return false;
    }
    if (Directory.Entries > SERIALIZER_ARCHIVE_ENTRY_LIMIT)
    {
        Error = QStringLiteral("more than %1 entries").arg(SERIALIZER_ARCHIVE_ENTRY_LIMIT);
        return false;
    }
    if (Directory.Size > DIRECTORY_LIMIT)
    {
        Error = QStringLiteral("a directory over %1 bytes").arg(DIRECTORY_LIMIT);
        return false;
    }
    // The directory has to end at or before the end record.
    if (Directory.Offset + Directory.Size > EndOffset)
    {
        Error = QStringLiteral("a directory outside the file");
        return false;
    }
    return true;
}

// The kind of an entry from its directory record: the Unix mode where Unix
// made it, else a folder by its name's last "/".
char KindOf(QByteArray const &Record, QString const &Name)
{
    // The high byte of the "made by" field names the system; 3 is Unix, and only then are the
    // upper 16 bits of the external attributes read as a mode.
    if (Le(Record, 4, 2) >> 8 == 3)
    {
        // For example mode 040755 masked with 0170000 leaves 0040000, a folder. A regular file
        // matches no case and falls through to the test of the name.
        switch ((Le(Record, 38, 4) >> 16) & 0170000u)
        {
        case 0040000u:
            return 'd';
        case 0120000u:
            return 'l';
        case 0020000u:
            return 'c';
        case 0060000u:
            return 'b';
        case 0010000u:
            return 'p';
        case 0140000u:
            return 's';
        default:
            break;
        }
    }
    return Name.endsWith('/') ? 'd' : '-';
}

// The 64-bit sizes and offset of the Zip64 extra field for the fields at
// all ones, in their order; false when they are not there.
bool ReadZip64(QByteArray const &Extra, T_SERIALIZER_ARCHIVE_ENTRY &Entry, bool WideSize, bool WidePacked,
               bool WideOffset)
{
    // The extra field is a run of blocks, each a 2-byte id, a 2-byte length and its data; other
    // ids are stepped over.
    for (int At = 0; At + 4 <= Extra.size();)
    {
        int const Id = int(Le(Extra, At, 2));
        int const Length = int(Le(Extra, At + 2, 2));
        if (At + 4 + Length > Extra.size())
            return false;
        if (Id == 1)
        {
            int Field = At + 4;
            int const End = Field + Length;
            // The block holds only the values whose 32-bit field was all ones, so Field advances
            // only for those. With just the offset wide, its 8 bytes come first; with both sizes
            // wide, Size is at At + 4 and Packed at At + 12.
            for (auto [Wide, Into] : {std::pair<bool, qint64 *>{WideSize, &Entry.Size},
                                      {WidePacked, &Entry.Packed},
                                      {WideOffset, &Entry.LocalOffset}})
            {
                if (!Wide)
                    continue;
                if (Field + 8 > End)
                    return false;
                *Into = qint64(Le(Extra, Field, 8));
                Field += 8;
            }
            return true;
        }
        At += 4 + Length;
    }
    // Without a Zip64 block the entry is fine only if nothing was referred to it.
    return !WideSize && !WidePacked && !WideOffset;
}

// One directory record at At of Directory: its entry; the next record's
// place in Next. False, the reason in Error, when it is not one this reader takes.
bool ReadRecord(QByteArray const &Directory, int At, qint64 FileSize, T_SERIALIZER_ARCHIVE_ENTRY &Entry, int &Next,
                QString &Error)
{
    // The length is tested first, so the signature is never read past the end of the directory.
    if (At + CENTRAL_SIZE > Directory.size() || Le(Directory, At, 4) != CENTRAL_SIGNATURE)
    {
        Error = QStringLiteral("a directory record cut or out of place");
        return false;
    }
    int const NameSize = int(Le(Directory, At + 28, 2));
    int const ExtraSize = int(Le(Directory, At + 30, 2));
    // Fixed part, name, extra field and comment: a 9-byte name with a 9-byte extra field and no
    // comment puts the next record 64 bytes on.
    Next = At + CENTRAL_SIZE + NameSize + ExtraSize + int(Le(Directory, At + 32, 2));
    if (Next > Directory.size())
    {
        Error = QStringLiteral("a directory record cut");
        return false;
    }
    QByteArray const Record = Directory.mid(At, CENTRAL_SIZE);
    Entry.Name = QString::fromUtf8(Directory.mid(At + CENTRAL_SIZE, NameSize));
    Entry.Kind = KindOf(Record, Entry.Name);
    Entry.Method = quint16(Le(Record, 10, 2));
    Entry.Crc = quint32(Le(Record, 16, 4));
    Entry.Packed = qint64(Le(Record, 20, 4));
    Entry.Size = qint64(Le(Record, 24, 4));
    Entry.LocalOffset = qint64(Le(Record, 42, 4));
    // The three flags are worked out before the call overwrites the fields they are taken from.
    // The tests after it need the final 64-bit values, so this one has to stay first.
    if (!ReadZip64(Directory.mid(At + CENTRAL_SIZE + NameSize, ExtraSize), Entry, Entry.Size == ALL_ONES,
                   Entry.Packed == ALL_ONES, Entry.LocalOffset == ALL_ONES))
        Error = QStringLiteral("a Zip64 field missing");
    else if (NameSize == 0)
        Error = QStringLiteral("an entry without a name");
    else if ((Le(Record, 8, 2) & 1u) != 0)
        Error = QStringLiteral("an encrypted entry");
    else if (Entry.Method != 0 && Entry.Method != 8)
        Error = QStringLiteral("an entry packed with method %1").arg(Entry.Method);
    else if (Le(Record, 34, 2) != 0 || Entry.LocalOffset + LOCAL_SIZE + Entry.Packed > FileSize)
        Error = QStringLiteral("an entry outside the file");
    // Success is read from Error alone, so the caller must pass it in empty.
    return Error.isEmpty();
}

// A raw inflate stream, ended when it goes.
struct T_INFLATE
{
    // Negative window bits select raw deflate, the form zip stores, with no zlib header or
    // checksum; the entry's CRC does that work.
    T_INFLATE() { Ready = inflateInit2(&Stream, -MAX_WBITS) == Z_OK; }
    ~T_INFLATE()
    {
        if (Ready)
            inflateEnd(&Stream);
    }
    T_INFLATE(T_INFLATE const &) = delete;
    T_INFLATE &operator=(T_INFLATE const &) = delete;
    // Zeroed before the constructor body runs, which makes zlib use its default allocator.
    z_stream Stream{};
    bool Ready = false;
};
}

bool SERIALIZER_ArchiveReader_List(QIODevice &Archive, QList<T_SERIALIZER_ARCHIVE_ENTRY> &Entries, qint64 &Content,
                                   QString &Error)
{
    Entries.clear();
    Content = 0;
    Error.clear();
    T_DIRECTORY Place;
    if (!FindDirectory(Archive, Place, Error))
        return false;
    QByteArray const Directory = ReadAt(Archive, Place.Offset, Place.Size);
    // Sizes are compared rather than testing for empty, since an archive without entries has a
    // directory of 0 bytes.
    if (Directory.size() != Place.Size)
    {
        Error = QStringLiteral("a directory cut");
        return false;
    }
    int At = 0;
    for (qint64 N = 0; N < Place.Entries; ++N)
    {
        T_SERIALIZER_ARCHIVE_ENTRY Entry;
        int Next = 0;
        // The directory's start is passed as the file size, so each entry's data must end before
        // the directory begins.
        if (!ReadRecord(Directory, At, Place.Offset, Entry, Next, Error))
        {
            Entries.clear();
            return false;
        }
        At = Next;
        // Adds up declared sizes only; what is really written is counted against Room when
        // unpacking.
        Content += Entry.Size;
        Entries << Entry;
    }
    return true;
}

T_SERIALIZER_UNPACKED SERIALIZER_ArchiveReader_Unpack(QIODevice &Archive, T_SERIALIZER_ARCHIVE_ENTRY const &Entry,
                                                      QString const &Target, qint64 &Room, QString &Error)
{
    QByteArray const Local = ReadAt(Archive, Entry.LocalOffset, LOCAL_SIZE);
    if (Local.isEmpty() || Le(Local, 0, 4) != LOCAL_SIGNATURE)
    {
        Error = QStringLiteral("no local header for ") + Entry.Name;
        return T_SERIALIZER_UNPACKED::FAILED;
    }
    // The name and extra lengths come from the local header because its extra field may differ
    // from the directory's. The sizes there are not used: they may be 0 when a descriptor follows
    // the data.
    qint64 At = Entry.LocalOffset + LOCAL_SIZE + qint64(Le(Local, 26, 2)) + qint64(Le(Local, 28, 2));
    qint64 Left = Entry.Packed;
    if (At + Left > Archive.size() || !Archive.seek(At))
    {
        Error = QStringLiteral("the data of %1 outside the file").arg(Entry.Name);
        return T_SERIALIZER_UNPACKED::FAILED;
    }
    QFile Out(Target);
    // NewOnly makes the opening fail if Target exists, so nothing is overwritten.
    if (!Out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    {
        Error = QStringLiteral("cannot write ") + Target;
        return T_SERIALIZER_UNPACKED::FAILED;
    }
    T_INFLATE Z;
    uLong Crc = crc32(0L, Z_NULL, 0);
    QByteArray Made(CHUNK, Qt::Uninitialized);
    // Writes what was made; OVER once the room would be passed.
    auto const Write = [&](char const *Bytes, qint64 Size) {
        // Tested before writing, so the file never grows past the room; OVER leaves Error
        // untouched.
        if (Size > Room)
            return T_SERIALIZER_UNPACKED::OVER;
        Room -= Size;
        Crc = crc32(Crc, reinterpret_cast<Bytef const *>(Bytes), uInt(Size));
        if (Out.write(Bytes, Size) == Size)
            return T_SERIALIZER_UNPACKED::DONE;
        Error = QStringLiteral("cannot write %1: %2").arg(Target, Out.errorString());
        return T_SERIALIZER_UNPACKED::FAILED;
    };
    bool const Deflated = Entry.Method == 8;
    // The stream is set up for stored entries too, but its failure matters only for deflated ones.
    if (Deflated && !Z.Ready)
    {
        Error = QStringLiteral("no inflate stream");
        return T_SERIALIZER_UNPACKED::FAILED;
    }
    bool Ended = false;
    // A deflate stream marks its own end, so the loop may stop with packed bytes left over.
    while (Left > 0 && !Ended)
    {
        // Reads on from the current position, so nothing else may move Archive during the loop.
        QByteArray const Read = Archive.read(qMin<qint64>(Left, CHUNK));
        if (Read.isEmpty())
        {
            Error = QStringLiteral("the data of %1 cut").arg(Entry.Name);
            return T_SERIALIZER_UNPACKED::FAILED;
        }
        Left -= Read.size();
        if (!Deflated)
        {
            T_SERIALIZER_UNPACKED const Written = Write(Read.constData(), Read.size());
            if (Written != T_SERIALIZER_UNPACKED::DONE)
                return Written;
            continue;
        }
        // The cast is for zlib's non-const field; inflate only reads its input.
        Z.Stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Read.constData()));
        Z.Stream.avail_in = uInt(Read.size());
        do
        {
            Z.Stream.next_out = reinterpret_cast<Bytef *>(Made.data());
            Z.Stream.avail_out = uInt(Made.size());
            int const Result = inflate(&Z.Stream, Z_NO_FLUSH);
            // Z_BUF_ERROR only means that no progress was possible, as when the previous pass
            // filled the buffer exactly and used up the input.
            if (Result != Z_OK && Result != Z_STREAM_END && Result != Z_BUF_ERROR)
            {
                Error = QStringLiteral("the data of %1 does not inflate").arg(Entry.Name);
                return T_SERIALIZER_UNPACKED::FAILED;
            }
            T_SERIALIZER_UNPACKED const Written = Write(Made.constData(), Made.size() - qint64(Z.Stream.avail_out));
            if (Written != T_SERIALIZER_UNPACKED::DONE)
                return Written;
            // A full output buffer may leave more to come from the same input, so the loop repeats
            // until there is room to spare or the stream ends.
            Ended = Result == Z_STREAM_END;
        } while (!Ended && Z.Stream.avail_out == 0);
    }
    // Running out of packed bytes before the stream's end mark is a cut entry; the flush brings
    // out write errors that QFile's buffer still hides.
    if ((Deflated && !Ended) || !Out.flush())
    {
        Error = QStringLiteral("the data of %1 cut").arg(Entry.Name);
        return T_SERIALIZER_UNPACKED::FAILED;
    }
    // Known only once all is written, so a mismatch leaves the finished file at Target for the
    // caller to deal with.
    if (quint32(Crc) != Entry.Crc)
    {
        Error = QStringLiteral("%1 does not match its checksum").arg(Entry.Name);
        return T_SERIALIZER_UNPACKED::FAILED;
    }
    return T_SERIALIZER_UNPACKED::DONE;
}
